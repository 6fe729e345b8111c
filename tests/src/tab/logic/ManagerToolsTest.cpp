// The sound manager page's rules without a window: which partitions get a panel, which
// panel is shown, and the tools across connect, ready, selection and disconnect.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "src/tab/logic/ManagerTools.h"

using TabLogic::CManagerTools;
using TabLogic::EManagerPartition;

namespace {

TEST(ManagerPartitions, OnlyTheSampleLibraryInAnyCaseAndNotExcluded)
{
    struct SCase {
        const char* name;
        bool hidden;
        bool offPage;
        EManagerPartition expected;
    };
    const SCase cases[] = {
        {"Samp Lib", false, false, EManagerPartition::kPanel},
        {"SAMP LIB", false, false, EManagerPartition::kPanel},
        {"samp lib", false, false, EManagerPartition::kPanel},
        {"Samp Lib", true, false, EManagerPartition::kExcluded},
        {"Samp Lib", false, true, EManagerPartition::kExcluded},
        {"SAMP LIB", true, true, EManagerPartition::kExcluded},
        {"Samp Lib (Native)", false, false, EManagerPartition::kOtherName},
        {"SampLib", false, false, EManagerPartition::kOtherName},
        {" Samp Lib", false, false, EManagerPartition::kOtherName},
        {"Program", false, false, EManagerPartition::kOtherName},
        {"", false, false, EManagerPartition::kOtherName},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.hidden ? " hidden" : "") + (c.offPage ? " off-page" : ""));
        Kivo::FileManager::SPartitionInfo record;
        record.m_flags[4] = c.offPage;
        EXPECT_EQ(c.expected, TabLogic::ClassifyManagerPartition(wxString::FromUTF8(c.name), c.hidden, record));
    }
    // Only the fifth flag byte keeps a partition off the page; the others are permissions.
    for (size_t byte = 0; byte < 14; ++byte) {
        SCOPED_TRACE(byte);
        Kivo::FileManager::SPartitionInfo record;
        record.m_flags[byte] = true;
        EXPECT_EQ(byte == 4 ? EManagerPartition::kExcluded : EManagerPartition::kPanel,
                  TabLogic::ClassifyManagerPartition("Samp Lib", false, record));
    }
}

TEST(ManagerPartitions, ShownPanelNeverIndexesPastTheList)
{
    struct SCase {
        size_t chosen;
        size_t count;
        std::optional<size_t> expected;
    };
    const SCase cases[] = {
        {0, 0, std::nullopt},  // no partition qualifies
        {3, 0, std::nullopt},  // sample libraries were found, all excluded
        {0, 1, 0},             // the one panel
        {1, 2, 1},             // the last panel created
        {1, 1, 0},             // the last sample library was skipped after one got a panel
        {7, 3, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.chosen) + " of " + std::to_string(c.count));
        EXPECT_EQ(c.expected, TabLogic::PanelToShow(c.chosen, c.count));
    }
}

// The four tools as "download organise delete upload", 1 on, 0 off.
std::string Tools(const CManagerTools& t)
{
    std::string out;
    for (bool on : {t.IsDownloadEnabled(), t.IsOrganizeEnabled(), t.IsDeleteEnabled(), t.IsUploadEnabled()})
        out += on ? '1' : '0';
    return out;
}

TEST(ManagerTools, FollowTheConnectionAndTheSelection)
{
    // Steps of a session as the view and the panel drive the page; after each, the tools
    // and whether organise mode is switched on at that step.
    enum class EStep { kBuilt, kConnected, kReady, kSelection, kDisconnected };
    struct SStep {
        EStep step;
        std::optional<bool> selection;  // nullopt: no panel
        const char* tools;
        bool organize;
    };
    const std::vector<SStep> steps = {
        {EStep::kBuilt, false, "0000", false},
        {EStep::kConnected, false, "0000", false},
        {EStep::kReady, false, "1100", true},       // organise mode once after the build
        {EStep::kSelection, true, "1111", false},   // a row selected
        {EStep::kReady, true, "1111", false},       // no new build: organise mode left alone
        {EStep::kSelection, false, "1100", false},  // selection cleared
        {EStep::kConnected, true, "0000", false},   // busy: every tool off, whatever the selection
        {EStep::kReady, true, "1111", false},
        {EStep::kDisconnected, std::nullopt, "0000", false},
        {EStep::kReady, std::nullopt, "1100", false},  // a late ready without panels
        {EStep::kSelection, std::nullopt, "1100", false},
        // Reconnection: a new build, organise mode due again.
        {EStep::kBuilt, true, "1111", false},
        {EStep::kConnected, true, "0000", false},
        {EStep::kReady, true, "1111", true},
        {EStep::kReady, true, "1111", false},
        // A build without any panel still arms organise mode (it then changes nothing).
        {EStep::kDisconnected, std::nullopt, "0000", false},
        {EStep::kBuilt, std::nullopt, "0000", false},
        {EStep::kReady, std::nullopt, "1100", true},
    };
    CManagerTools tools;
    tools.Reset();
    EXPECT_EQ("0000", Tools(tools));
    EXPECT_FALSE(tools.IsOrganizePending());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const SStep& s = steps[i];
        bool organize = false;
        switch (s.step) {
        case EStep::kBuilt:
            tools.OnPanelsBuilt(s.selection);
            EXPECT_TRUE(tools.IsOrganizePending());
            break;
        case EStep::kConnected:
            organize = tools.SetInstrumentTools(false, s.selection);
            break;
        case EStep::kReady:
            organize = tools.SetInstrumentTools(true, s.selection);
            EXPECT_FALSE(tools.IsOrganizePending());
            break;
        case EStep::kSelection:
            tools.UpdateSelectionTools(s.selection);
            break;
        case EStep::kDisconnected:
            organize = tools.SetInstrumentTools(false, s.selection);
            break;
        }
        EXPECT_EQ(s.tools, Tools(tools));
        EXPECT_EQ(s.organize, organize);
    }
}

}  // namespace
