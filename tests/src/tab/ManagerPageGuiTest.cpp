// The sound manager page in the page harness, driven as the view drives it by the program's
// protocol manager with the real file manager, against the simulated instrument on the
// simulated USB bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "src/tab/TabSynth.h"
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/support/SimTestUtil.h"
#include "tests/support/StrictPlaceholders.h"
#include "widgets/logic/Layouts.h"

namespace {

using Kivo::FileManager::View::CPartitionCtrl;
using Kivo::FileManager::View::SViewSettings;
using SimInstrument::SSimPartition;

// The simulated model's partitions: the sample library and the one after it.
constexpr int32_t kSampLib = 4;
constexpr int32_t kLive = 5;

SimInstrument::SIdentity Model38()
{
    SimInstrument::SIdentity identity = PMTest::Identity();
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

SimInstrument::SSimFile Sample(const std::string& name, uint8_t fill)
{
    SimInstrument::SSimFile file;
    file.name = name;
    file.type = 0x76736D70;  // vsmp
    file.version = 300;
    file.bytes.assign(200, fill);
    return file;
}

int Id(const char* name) { return wxXmlResource::GetXRCID(name); }

class ManagerPage : public PMTest::CRealFileManagerFixture {
protected:
    ManagerPage() : CRealFileManagerFixture(Model38())
    {
        // The view's routing of the manager's notifications to the page.
        m_frame.onContentChanged = [this] { Page().BuildPartitionPanels(m_pm.get(), &m_frame); };
        m_frame.onBusy = [this] { Page().OnInstrumentConnected(); };
        m_frame.onIdle = [this](int32_t result) { Page().OnInstrumentChanged(result); };
        m_frame.onDisconnected = [this] { Page().OnInstrumentDisconnected(); };
        m_host->m_menuItems = {"Manager/Organize"};
    }
    ~ManagerPage() override
    {
        // The instrument goes first, as when the program quits: the manager forgets the
        // panels before they go.
        m_sim.Unplug();
        Rescan();
        m_harness.reset();
    }

    // Settles with the instrument's clock running (erase and format take its time).
    bool RunUntilIdle()
    {
        for (int i = 0; i < 100 && !m_pm->IsIdle(); ++i) {
            m_clock.Advance(100);
            Settle();
        }
        return SettleUntilIdle();
    }
    CTabSynth& Page() { return *static_cast<CTabSynth*>(m_harness->Page()); }
    std::vector<SSimPartition>& Store() { return m_sim.GetFileTransfer()->GetStorage().Partitions(); }

    void Connect()
    {
        Make();
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        SimTest::Pump();
    }

    // The four tools as "download organise delete upload", 1 enabled.
    std::string Tools()
    {
        wxToolBar* bar = Page().GetToolBar();
        std::string out;
        for (const char* tool : {"ID_BUTTON_DOWNLOAD", "ID_BUTTON_ORGANIZE", "ID_BUTTON_DELETE", "ID_BUTTON_UPLOAD"})
            out += bar->GetToolEnabled(Id(tool)) ? '1' : '0';
        return out;
    }
    bool OrganizeToggled() { return Page().GetToolBar()->GetToolState(Id("ID_BUTTON_ORGANIZE")); }
    // The panel windows that exist on the page, without asking the page for a panel.
    size_t PanelWindows()
    {
        const wxWindowList& children = Page().GetChildren();
        return size_t(std::count_if(children.begin(), children.end(),
                                    [](wxWindow* w) { return dynamic_cast<CPartitionCtrl*>(w) != nullptr; }));
    }
    int32_t ReservedPartition()
    {
        auto* adapter = dynamic_cast<Kivo::ProtocolManager::CFileManagerAdapter*>(m_pm->GetFileManager());
        return adapter ? adapter->GetReservedPartition() : -2;
    }
    bool Logged(const std::string& entry)
    {
        return std::find(m_frame.log.begin(), m_frame.log.end(), entry) != m_frame.log.end();
    }
    size_t Boxes()
    {
        return size_t(std::count_if(m_frame.log.begin(), m_frame.log.end(),
                                    [](const std::string& e) { return e.rfind("box ", 0) == 0; }));
    }
    void ClickTool(const char* tool)
    {
        wxCommandEvent click(wxEVT_MENU, Id(tool));
        click.SetEventObject(Page().GetToolBar());
        Page().GetToolBar()->ProcessWindowEvent(click);
    }
    // Selects a row of the first panel's list as a user would; waits for the panel's report.
    void SelectRow(long row)
    {
        CPartitionCtrl* panel = Page().GetFirstPanel();
        ASSERT_NE(nullptr, panel);
        panel->GetList(0)->GetFileList()->Select(row);
        ASSERT_TRUE(VaskTest::YieldUntil([this] { return Page().GetTools().IsDeleteEnabled(); }));
    }

    std::unique_ptr<PageTest::CPageHarness> m_harness = std::make_unique<PageTest::CPageHarness>("CTabSynth");
    WidgetsTest::CScopedHost m_host;
};

struct SBuildCase {
    const char* name;
    std::function<void(std::vector<SSimPartition>&)> alter;
    std::vector<int32_t> panels;  // partition indices, in order
    int32_t shown = -1;           // the partition whose panel shows; -1 none
    bool hideDescriptor = false;  // the model's sample-library descriptor carries the exclusion mark
};

class ManagerPageBuild : public ManagerPage, public testing::WithParamInterface<SBuildCase> {};

// One hidden panel per partition named "Samp Lib" in any case, unless the model's
// descriptor or the instrument's record keeps it off; the connection ends its
// synchronisation with or without a listener.
TEST_P(ManagerPageBuild, PanelsOfTheQualifyingPartitions)
{
    const SBuildCase& c = GetParam();
    Store()[kSampLib].files[{0, 0}] = Sample("Pad", 1);
    c.alter(Store());
    // Organise mode of each panel right after the build, before the ready notification.
    std::vector<bool> organizeAfterBuild;
    m_frame.onContentChanged = [this, &c, &organizeAfterBuild] {
        if (c.hideDescriptor)
            Kivo::Product::GetCurrentProduct()->GetPartition("Samp Lib")->m_hidden = true;
        Page().BuildPartitionPanels(m_pm.get(), &m_frame);
        for (CPartitionCtrl* panel : Page().GetPanels())
            organizeAfterBuild.push_back(panel->IsOrganizeMode());
    };
    Connect();
    EXPECT_EQ(std::vector<bool>(c.panels.size(), false), organizeAfterBuild);
    EXPECT_TRUE(Logged("synced 0"));
    EXPECT_TRUE(Logged("idle 0"));
    EXPECT_EQ(0u, Boxes());

    std::vector<int32_t> panels;
    std::vector<int32_t> shown;
    for (CPartitionCtrl* panel : Page().GetPanels()) {
        panels.push_back(panel->GetList(0)->GetPartitionIndex());
        if (panel->IsShown())
            shown.push_back(panels.back());
        SCOPED_TRACE(panels.back());
        EXPECT_EQ(&Page(), panel->GetParent());
        EXPECT_FALSE(panel->GetList(0)->GetViewSettings().Flag(SViewSettings::kUsedByOthers));
        EXPECT_FALSE(panel->GetLoadMode());
        EXPECT_FALSE(panel->IsDualView());
        // Organise mode was off after the build and came on at the ready notification.
        EXPECT_TRUE(panel->IsOrganizeMode());
        EXPECT_TRUE(panel->IsCompact());
    }
    EXPECT_EQ(c.panels, panels);
    EXPECT_EQ(c.shown < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.shown}, shown);
    EXPECT_EQ(panels.empty() ? nullptr : Page().GetPanels().front(), Page().GetFirstPanel());
    // Nothing selected yet: only download and organise.
    EXPECT_EQ("1100", Tools());

    if (panels.empty()) {
        // Every command does nothing: no question, no transfer, no file gone.
        m_frame.log.clear();
        m_frame.answers = {wxYES, wxYES};
        Page().Upload();
        Page().Download();
        Page().DeleteSelected();
        Page().Refresh();
        Page().CleanDeleted();
        Page().Format();
        Page().SelectAll();
        Page().Load(false);
        Settle();
        EXPECT_TRUE(m_frame.log.empty()) << m_frame.log.front();
        EXPECT_EQ(1u, Store()[kSampLib].files.size());
        EXPECT_EQ("1100", Tools());
    }
}

const SBuildCase kBuildCases[] = {
    {"AsTheModelHasIt", [](std::vector<SSimPartition>&) {}, {kSampLib}, kSampLib},
    {"CapitalName", [](std::vector<SSimPartition>& p) { p[kSampLib].name = "SAMP LIB"; }, {kSampLib}, kSampLib},
    {"OffPageByte", [](std::vector<SSimPartition>& p) { p[kSampLib].flags[4] = true; }, {}},
    {"ExcludedByTheDescriptor", [](std::vector<SSimPartition>&) {}, {}, -1, true},
    {"NoSampleLibrary", [](std::vector<SSimPartition>& p) { p[kSampLib].name = "Samples"; }, {}},
    // Two sample libraries: a panel each, the last one shows.
    {"TwoSampleLibraries", [](std::vector<SSimPartition>& p) { p[0].name = "samp lib"; }, {0, kSampLib}, kSampLib},
    // The last sample library is skipped after the first got its panel: the first shows.
    {"LastOneSkipped",
     [](std::vector<SSimPartition>& p) {
         p[kLive].name = "Samp Lib";
         p[kLive].flags[4] = true;
     },
     {kSampLib}, kSampLib},
};

INSTANTIATE_TEST_SUITE_P(Stores, ManagerPageBuild, testing::ValuesIn(kBuildCases),
                         [](const testing::TestParamInfo<SBuildCase>& info) { return info.param.name; });

// The build hands the model's layout to the file manager and the lists: the partition
// whose files may occupy several locations, the bank-bound flag and the bank display order.
TEST_F(ManagerPage, BuildHandsTheModelsLayoutOn)
{
    struct SCase {
        bool registerIndex;  // gives the view settings' eleventh flag
        bool bankMode;
        bool remap;
    };
    const SCase cases[] = {{false, false, false}, {true, false, false}, {false, true, true}, {true, true, true}};
    Make();
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.registerIndex) + std::to_string(c.bankMode) + std::to_string(c.remap));
        m_frame.onContentChanged = [this, &c] {
            Kivo::Product::SPartition* descriptor = Kivo::Product::GetCurrentProduct()->GetPartition("Samp Lib");
            descriptor->m_registerIndex = c.registerIndex;
            descriptor->m_bankMode = c.bankMode;
            descriptor->m_remap = c.remap;
            descriptor->m_remapTable = {2, 0, 1, 3, 4, 5};
            Page().BuildPartitionPanels(m_pm.get(), &m_frame);
        };
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        CPartitionCtrl* panel = Page().GetFirstPanel();
        ASSERT_NE(nullptr, panel);
        const SViewSettings& view = panel->GetList(0)->GetViewSettings();
        EXPECT_EQ(c.registerIndex, view.Flag(SViewSettings::kSpansLocations));
        EXPECT_EQ(c.registerIndex ? kSampLib : -1, ReservedPartition());
        EXPECT_EQ(c.bankMode, m_pm->GetPartitionConst(kSampLib).IsBankMode());
        for (int list = 0; list < 2; ++list)
            EXPECT_EQ(c.remap, panel->GetList(list)->GetFileList()->HasBankOrder()) << list;
        m_sim.Unplug();
        Rescan();
        ASSERT_EQ(nullptr, Page().GetFirstPanel());
    }
}

// Connected, ready, selection, a ready without a build, disconnection and reconnection.
TEST_F(ManagerPage, ToolsAndOrganiseModeFollowTheConnection)
{
    EXPECT_EQ("0000", Tools());
    Store()[kSampLib].files[{0, 0}] = Sample("Pad", 1);
    Store()[kSampLib].files[{0, 1}] = Sample("Bass", 2);
    std::vector<std::string> seen;  // the tools at each notification, after the page's handling
    m_frame.onBusy = [this, &seen] {
        Page().OnInstrumentConnected();
        seen.push_back(std::string("busy ").append(Tools()));
    };
    m_frame.onIdle = [this, &seen](int32_t result) {
        Page().OnInstrumentChanged(result);
        seen.push_back(std::string("idle ").append(Tools()));
    };
    Connect();
    // The connection, then the panel's listing as a run of its own after the ready notification.
    EXPECT_EQ((std::vector<std::string>{"busy 0000", "idle 1100", "busy 0000", "idle 1100"}), seen);
    CPartitionCtrl* panel = Page().GetFirstPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->IsOrganizeMode());
    EXPECT_TRUE(OrganizeToggled());
    EXPECT_EQ((std::vector<std::string>{"Manager/Organize=1"}), m_host->m_menuChecks);
    // The panel's lists are filled from the instrument.
    EXPECT_EQ(2u, panel->GetList(0)->GetFiles().GetCount());

    SelectRow(0);
    EXPECT_EQ("1111", Tools());
    // Let the frame reach the screen before it is read back.
    VaskTest::YieldUntil([] { return false; }, 30);
    m_harness->Screenshot("manager-page");

    // Organise mode off by the user; a ready notification without a new build leaves it
    // off, and the selection tools follow the selection then.
    Page().Organize(false);
    EXPECT_FALSE(panel->IsOrganizeMode());
    EXPECT_FALSE(OrganizeToggled());
    seen.clear();
    Page().Refresh();
    ASSERT_TRUE(SettleUntilIdle());
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> selection;
    panel->GetSelection(selection);
    EXPECT_EQ((std::vector<std::string>{"busy 0000", selection.empty() ? "idle 1100" : "idle 1111"}), seen);
    EXPECT_FALSE(panel->IsOrganizeMode());
    EXPECT_FALSE(OrganizeToggled());

    // Disconnection: tools off, panels gone; a late ready notification changes nothing.
    m_sim.Unplug();
    Rescan();
    EXPECT_TRUE(Logged("disconnected"));
    EXPECT_EQ("0000", Tools());
    EXPECT_TRUE(Page().GetPanels().empty());
    EXPECT_EQ(nullptr, Page().GetFirstPanel());
    m_host->m_menuChecks.clear();
    Page().OnInstrumentChanged(0);
    EXPECT_EQ("1100", Tools());
    EXPECT_TRUE(m_host->m_menuChecks.empty());

    // Reconnection: new panels, organise mode on again at the ready notification.
    seen.clear();
    m_sim.Plug();
    Rescan();
    ASSERT_TRUE(SettleUntilIdle());
    ASSERT_NE(nullptr, Page().GetFirstPanel());
    EXPECT_NE(panel, nullptr);
    EXPECT_TRUE(Page().GetFirstPanel()->IsOrganizeMode());
    EXPECT_TRUE(OrganizeToggled());
    EXPECT_EQ((std::vector<std::string>{"Manager/Organize=1"}), m_host->m_menuChecks);
    EXPECT_EQ("1100", Tools());
}

// The instrument is ready once it is synchronised: the hidden panel's window is made and its
// partition listed afterwards as queued work, also when a command of the user came first,
// and the instrument's change notices for it are on.
TEST_F(ManagerPage, ReadyBeforeTheHiddenPanelsListing)
{
    struct SCase {
        const char* name;
        bool deleteFirst;  // a command of the user starts at the ready notification
    };
    Make();
    for (const SCase& c : {SCase{"alone", false}, SCase{"a delete first", true}}) {
        SCOPED_TRACE(c.name);
        Store()[kSampLib].files.clear();
        Store()[kSampLib].files[{0, 0}] = Sample("Pad", 1);
        Store()[kSampLib].files[{0, 1}] = Sample("Bass", 2);
        int readies = 0;
        size_t listedAtReady = 99;
        bool followedAtReady = true;
        size_t windowsAtBuild = 99;
        size_t windowsAtReady = 99;
        m_frame.onContentChanged = [&] {
            Page().BuildPartitionPanels(m_pm.get(), &m_frame);
            windowsAtBuild = PanelWindows();
        };
        m_frame.onIdle = [&](int32_t result) {
            if (readies == 0)
                windowsAtReady = PanelWindows();
            // The page is current in the harness: it makes its panel to focus it.
            Page().OnInstrumentChanged(result);
            if (++readies > 1)
                return;
            CPartitionCtrl* panel = Page().GetFirstPanel();
            ASSERT_NE(nullptr, panel);
            listedAtReady = panel->GetList(0)->GetFiles().GetCount();
            followedAtReady = !Page().IsFollowPending();
            if (c.deleteFirst) {
                ASSERT_EQ(0, m_pm->Delete({{kSampLib, 0, 1}}));
            }
        };
        m_frame.log.clear();
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        EXPECT_TRUE(Logged("synced 0"));
        EXPECT_EQ(0u, windowsAtBuild);
        EXPECT_EQ(0u, windowsAtReady);
        EXPECT_EQ(1u, PanelWindows());
        EXPECT_EQ(0u, listedAtReady);
        EXPECT_FALSE(followedAtReady);
        EXPECT_FALSE(Page().IsFollowPending());
        // The delete's run, then the listing's; nothing is lost and the list is whole.
        EXPECT_EQ(c.deleteFirst ? 3 : 2, readies);
        CPartitionCtrl* panel = Page().GetFirstPanel();
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(c.deleteFirst ? 1u : 2u, panel->GetList(0)->GetFiles().GetCount());
        EXPECT_TRUE(m_pm->GetPartitionConst(kSampLib).IsSynchronised());
        EXPECT_EQ(0u, Boxes());
        // A file the instrument itself adds is announced to the program.
        Store()[kSampLib].files[{0, 2}] = Sample("Lead", 3);
        EXPECT_TRUE(m_sim.GetFileTransfer()->ChangedOnInstrument(kSampLib, 0, 2));
        Settle();
        m_clock.Advance(1000);  // the notices settle before the refresh
        ASSERT_TRUE(RunUntilIdle());
        SimTest::Pump();
        EXPECT_EQ(c.deleteFirst ? 2u : 3u, panel->GetList(0)->GetFiles().GetCount());
        m_sim.Unplug();
        Rescan();
        m_frame.onIdle = [this](int32_t result) { Page().OnInstrumentChanged(result); };
        m_frame.onContentChanged = [this] { Page().BuildPartitionPanels(m_pm.get(), &m_frame); };
        ASSERT_TRUE(Page().GetPanels().empty());
    }
}

// Tool clicks arrive as the toolbar's menu events; with no panel organise and load switch on.
TEST_F(ManagerPage, ToolClicksWithoutAndWithAPanel)
{
    // The layout's row: the four tools in order, the special button hidden and off.
    wxToolBar* bar = Page().GetToolBar();
    ASSERT_EQ(5u, bar->GetToolsCount());
    const char* const order[] = {"ID_BUTTON_ORGANIZE", nullptr, "ID_BUTTON_UPLOAD", "ID_BUTTON_DOWNLOAD",
                                 "ID_BUTTON_DELETE"};
    for (size_t i = 0; i < 5; ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(int(i));
        ASSERT_NE(nullptr, tool);
        EXPECT_EQ(order[i] == nullptr, tool->IsSeparator()) << i;
        if (order[i]) {
            EXPECT_EQ(Id(order[i]), tool->GetId()) << order[i];
        }
    }
    EXPECT_TRUE(bar->FindById(Id("ID_BUTTON_ORGANIZE"))->CanBeToggled());
    EXPECT_EQ("Save + Gen", Page().GetSpecialButton()->GetLabel());
    EXPECT_FALSE(Page().GetSpecialButton()->IsShown());
    EXPECT_FALSE(Page().GetSpecialButton()->IsEnabled());

    ClickTool("ID_BUTTON_ORGANIZE");
    EXPECT_TRUE(OrganizeToggled());
    ClickTool("ID_BUTTON_LOAD");
    // The load tool and its menu item exist nowhere: the mark is looked for and not found.
    EXPECT_EQ((std::vector<std::string>{"Manager/Organize=1", "Manager/Load On Arrowkeys=1"}), m_host->m_menuChecks);
    EXPECT_EQ(nullptr, Page().GetToolBar()->FindById(Id("ID_BUTTON_LOAD")));
    for (const char* tool : {"ID_BUTTON_DELETE", "ID_BUTTON_UPLOAD", "ID_BUTTON_DOWNLOAD"})
        ClickTool(tool);
    EXPECT_TRUE(m_frame.log.empty());

    Store()[kSampLib].files[{0, 0}] = Sample("Pad", 1);
    Connect();
    CPartitionCtrl* panel = Page().GetFirstPanel();
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(panel->IsOrganizeMode());
    ClickTool("ID_BUTTON_ORGANIZE");
    EXPECT_FALSE(panel->IsOrganizeMode());
    EXPECT_FALSE(OrganizeToggled());
    ClickTool("ID_BUTTON_LOAD");
    EXPECT_TRUE(panel->GetLoadMode());
    ClickTool("ID_BUTTON_LOAD");
    EXPECT_FALSE(panel->GetLoadMode());

    // Delete asks first; No keeps the file, Yes deletes it on the instrument.
    SelectRow(0);
    m_frame.log.clear();
    m_frame.answers = {wxNO};
    ClickTool("ID_BUTTON_DELETE");
    ASSERT_EQ(1u, Boxes());
    EXPECT_EQ(0u, m_frame.log.front().rfind("box Delete: ", 0)) << m_frame.log.front();
    EXPECT_EQ(1u, Store()[kSampLib].files.size());
    m_frame.answers = {wxYES};
    ClickTool("ID_BUTTON_DELETE");
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Store()[kSampLib].files.empty());
    // The download tool opens the chooser (answered with cancel by the recorder).
    m_frame.log.clear();
    ClickTool("ID_BUTTON_DOWNLOAD");
    Settle();
    EXPECT_TRUE(std::none_of(m_frame.log.begin(), m_frame.log.end(),
                             [](const std::string& e) { return e == "busy"; }));
}

// Refresh, clean and format of the main frame reach the first panel's partition.
TEST_F(ManagerPage, MainFrameCommandsReachTheFirstPanel)
{
    Store()[kSampLib].files[{0, 0}] = Sample("Pad", 1);
    Store()[kSampLib].files[{0, 1}] = Sample("Bass", 2);
    Store()[kSampLib].deleted = 3;  // space of files deleted earlier
    Connect();
    CPartitionCtrl* panel = Page().GetFirstPanel();
    ASSERT_NE(nullptr, panel);

    Page().SelectAll();
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> selection;
    panel->GetSelection(selection);
    EXPECT_EQ(2u, selection.size());

    // A file that appeared on the instrument shows after a refresh.
    Store()[kSampLib].files[{0, 2}] = Sample("Lead", 3);
    Page().Refresh();
    ASSERT_TRUE(SettleUntilIdle());
    SimTest::Pump();
    EXPECT_EQ(3u, panel->GetList(0)->GetFiles().GetCount());

    m_sim.ClearLog();
    m_frame.log.clear();
    Page().CleanDeleted();
    ASSERT_TRUE(RunUntilIdle()) << ::testing::PrintToString(m_frame.log);
    EXPECT_EQ(0u, Store()[kSampLib].deleted);

    // Format asks; Yes empties the partition.
    m_frame.log.clear();
    m_frame.answers = {wxYES};
    Page().Format();
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_GE(Boxes(), 1u);
    EXPECT_NE(std::string::npos, m_frame.log.front().find("format the Samp Lib partition")) << m_frame.log.front();
    EXPECT_TRUE(Store()[kSampLib].files.empty());
}

}  // namespace

namespace {

// Without its layout the page holds placeholders of the toolbar and the button: it still
// builds its panels, and its commands and tool handling are safe.
TEST_F(ManagerPage, WorksWithoutItsLayout)
{
    const wxString original = wxString(Widgets::CLayoutNames::kMemoryPrefix) + Widgets::CLayoutNames::kFolder +
                              wxString::FromUTF8(Widgets::CLayoutNames::StoredDocument("respnlSynth"));
    m_harness.reset();
    ASSERT_TRUE(wxXmlResource::Get()->Unload(original));
    {
        VaskTest::CAllowPlaceholders quiet;
        wxLogNull noLog;  // the missing document's message
        m_harness = std::make_unique<PageTest::CPageHarness>("CTabSynth");
    }
    ASSERT_NE(nullptr, Page().GetHandle());
    EXPECT_NE(nullptr, Page().GetToolBar());
    EXPECT_FALSE(Page().GetToolBar()->IsShown());
    EXPECT_FALSE(Page().GetSpecialButton()->IsShown());
    Store()[kSampLib].files[{0, 0}] = Sample("Pad", 1);
    Connect();
    ASSERT_NE(nullptr, Page().GetFirstPanel());
    EXPECT_TRUE(Page().GetFirstPanel()->IsOrganizeMode());
    EXPECT_TRUE(Page().GetTools().IsDownloadEnabled());
    Page().Organize(false);
    Page().Load(true);
    EXPECT_TRUE(Page().GetFirstPanel()->GetLoadMode());
    SelectRow(0);
    EXPECT_TRUE(Page().GetTools().IsUploadEnabled());
    EXPECT_TRUE(wxXmlResource::Get()->Load(original));
}

}  // namespace
