// The librarian's restores of missing dependencies over a command fake with catalogue
// partitions: which sounds and files each restore passes on, the question about dropped
// files, the automatic flag and the restore queue's life.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/app.h>
#include <wx/file.h>
#include <wx/frame.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/filemanager/view/ui/FileListCtrl.h"
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tests/support/ScriptedPrompt.h"

using namespace Kivo::FileManager::View;
using FmUtilTest::CFakeCommand;
using Kivo::FileManager::Util::CRestoreQueue;
using Kivo::Protocol::FileTransfer::CFile;
using Tumo::Protocol::FileTransfer::SDepSpec;

namespace {

SDepSpec SoundRecord(int32_t partition, const char* name)
{
    SDepSpec spec;
    spec.m_state = 0;
    spec.m_partition = partition;
    spec.m_mode = 0;
    spec.SetName(name, uint32_t(std::strlen(name)));
    return spec;
}

struct SRestoreCall {
    CLibrarianCtrl::TMissing missing;
    CLibrarianCtrl::TSelected files;
    int32_t current = -1;
};

// A librarian over the program partition: "Strings" misses "Violin", "Brass" misses "Horn"
// and "Tuba", "Solo" has every sample it uses.
class LibrarianRestore : public ::testing::Test {
protected:
    LibrarianRestore()
    {
        CRestoreQueue::Get().Clear();
        m_frame = new wxFrame(nullptr, wxID_ANY, "librarian restore", wxDefaultPosition, wxSize(900, 500));
        m_librarian = new CLibrarianCtrl(m_frame);
        m_librarian->SetPartitionIndex(FmUtilTest::kProgram);
        m_librarian->SetCommandEx(&m_model.m_command);
        m_librarian->SetRestoreRun([this](const auto& missing, const auto& files, int32_t current) {
            m_calls.push_back({missing, files, current});
            return 0;
        });
        Add({FmUtilTest::kSampLib, 0, 0}, "Pad", {});
        Add({FmUtilTest::kProgram, 0, 0}, "Strings",
            {SoundRecord(FmUtilTest::kSampLib, "Pad"), SoundRecord(FmUtilTest::kSampLib, "Violin")});
        Add({FmUtilTest::kProgram, 0, 1}, "Brass",
            {SoundRecord(FmUtilTest::kSampLib, "Horn"), SoundRecord(FmUtilTest::kSampLib, "Tuba")});
        Add({FmUtilTest::kProgram, 0, 2}, "Solo", {SoundRecord(FmUtilTest::kSampLib, "Pad")});
        m_frame->Show();
        Refresh();
    }
    ~LibrarianRestore() override
    {
        delete m_frame;
        wxTheApp->ProcessPendingEvents();
        m_files.DeleteAll();
        CRestoreQueue::Get().Clear();
        CSelectionDependencies::Get().Clear();
    }
    void Add(const SFileLocation& at, const wxString& name, std::vector<SDepSpec> deps)
    {
        CFile file = CFakeCommand::MakeFile(at, name);
        file.SetDependencies(deps);
        file.SetValidity(0);
        m_model.m_command.GetPartition(at.m_partition).AddFile(file);
        if (at.m_partition == FmUtilTest::kProgram)
            (void)m_files.Insert(std::make_unique<CFile>(file));
    }
    // A partition state as the file manager sends it; queued events are handled.
    void Refresh()
    {
        const auto& info = m_model.m_command.GetPartitionConst(FmUtilTest::kProgram).GetDescriptor();
        m_librarian->OnPartitionState(FmUtilTest::kProgram, 0, info, m_files, wxString(), 0);
        wxTheApp->ProcessPendingEvents();
    }
    // Dropped local files by name, as a drop leaves them in the queue.
    void Drop(std::initializer_list<const char*> names, bool automatic = false)
    {
        Kivo::FileManager::CLocalFileCollection files;
        for (const char* name : names) {
            const wxString path = wxString::FromUTF8((m_dir.Path() / (std::string(name) + ".vt4p")).string());
            wxFile(path, wxFile::write).Write("program");
            files.Add(path);
        }
        CRestoreQueue::Get().Set(files);
        if (automatic)
            CRestoreQueue::Get().SetAutoRestore();
    }
    void Select(std::initializer_list<int32_t> locations)
    {
        std::vector<SFileLocation> rows;
        for (const int32_t location : locations)
            rows.emplace_back(FmUtilTest::kProgram, 0, location);
        m_librarian->GetFileList()->DeselectAll();
        m_librarian->GetFileList()->SelectLocations(rows);
    }
    static CLibrarianCtrl::TMissing Sounds(std::initializer_list<const char*> names)
    {
        CLibrarianCtrl::TMissing out;
        for (const char* name : names)
            out.emplace(name, FmUtilTest::kSampLib);
        return out;
    }
    static CLibrarianCtrl::TSelected Files(std::initializer_list<int32_t> locations)
    {
        CLibrarianCtrl::TSelected out;
        for (const int32_t location : locations)
            out.insert(SFileLocation(FmUtilTest::kProgram, 0, location));
        return out;
    }
    const std::vector<VaskTest::CScriptedPrompt::SBox>& Boxes() const { return m_prompt.m_prompt.m_boxes; }
    void Restore(int kind)
    {
        wxCommandEvent event(EVT_FILE_LIST_RESTORE, m_librarian->GetId());
        event.SetInt(kind);
        m_librarian->GetEventHandler()->ProcessEvent(event);
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    VaskTest::CScopedPrompt m_prompt;
    VaskTest::CScratchDir m_dir;
    FmUtilTest::CUtilModel m_model;
    CFileMap m_files;
    wxFrame* m_frame = nullptr;
    CLibrarianCtrl* m_librarian = nullptr;
    std::vector<SRestoreCall> m_calls;
};

TEST_F(LibrarianRestore, RestoreEntryTakesDroppedThenSelectionThenAll)
{
    EXPECT_EQ(m_librarian->GetMissingAll(), Sounds({"Violin", "Horn", "Tuba"}));

    // Nothing selected, nothing dropped: every missing sound of the partition.
    Restore(0);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].missing, Sounds({"Violin", "Horn", "Tuba"}));
    EXPECT_TRUE(m_calls[0].files.empty());
    EXPECT_EQ(m_calls[0].current, FmUtilTest::kProgram);

    // A selection: only the sounds of the selected files, which are kept from deletion.
    Select({1, 2});
    Restore(0);
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[1].missing, Sounds({"Horn", "Tuba"}));
    EXPECT_EQ(m_calls[1].files, Files({1, 2}));

    // Dropped files that miss nothing: the queue empties and the selection is restored.
    Drop({"Solo"});
    Restore(0);
    ASSERT_EQ(m_calls.size(), 3u);
    EXPECT_EQ(m_calls[2].missing, Sounds({"Horn", "Tuba"}));
    EXPECT_EQ(CRestoreQueue::Get().Size(), 0u);
    EXPECT_TRUE(Boxes().empty());

    // Dropped files that miss sounds come first, after the question.
    m_prompt.m_prompt.m_answers = {wxYES};
    Drop({"Strings"});
    Restore(0);
    ASSERT_EQ(m_calls.size(), 4u);
    EXPECT_EQ(m_calls[3].missing, Sounds({"Violin"}));
    EXPECT_EQ(m_calls[3].files, Files({0}));
    EXPECT_EQ(CRestoreQueue::Get().Size(), 0u);
}

TEST_F(LibrarianRestore, ASoundRestoredMeanwhileLeavesThePerFileSets)
{
    const auto missingOf = [this](int32_t location) {
        const auto& byFile = m_librarian->GetMissingByFile();
        const auto found = byFile.find(SFileLocation(FmUtilTest::kProgram, 0, location));
        return found == byFile.end() ? CLibrarianCtrl::TMissing() : found->second;
    };
    EXPECT_EQ(missingOf(0), Sounds({"Violin"}));
    EXPECT_EQ(missingOf(1), Sounds({"Horn", "Tuba"}));

    // Violin and Horn arrive on the instrument; the next update no longer lists them, neither
    // for the partition nor for the programs that use them, so a restore does not fetch them.
    Add({FmUtilTest::kSampLib, 0, 1}, "Violin", {});
    Add({FmUtilTest::kSampLib, 0, 2}, "Horn", {});
    Refresh();
    EXPECT_EQ(m_librarian->GetMissingAll(), Sounds({"Tuba"}));
    EXPECT_TRUE(missingOf(0).empty());
    EXPECT_EQ(missingOf(1), Sounds({"Tuba"}));
    Select({0, 1});
    Restore(0);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].missing, Sounds({"Tuba"}));
}

TEST_F(LibrarianRestore, DroppedFilesQuestionAndAutomaticFlag)
{
    struct SCase {
        const char* name;
        bool automatic;
        int answer;
        bool asked;
        bool restored;
    };
    const SCase cases[] = {
        {"No empties the queue", false, wxNO, true, false},
        {"Yes restores the dropped file's sounds", false, wxYES, true, true},
        {"the automatic flag restores unasked", true, wxNO, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.clear();
        m_prompt.m_prompt.m_boxes.clear();
        m_prompt.m_prompt.m_answers = {c.answer};
        Drop({"Strings"}, c.automatic);
        EXPECT_TRUE(m_librarian->RestoreDroppedFiles());
        if (c.asked) {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].m_text,
                      "The dropped files have missing dependencies. Do you want to try to restore them?");
            EXPECT_EQ(Boxes()[0].m_title, "Restore missing files");
            EXPECT_EQ(Boxes()[0].m_style, long(wxYES_NO | wxICON_QUESTION));
        } else {
            EXPECT_TRUE(Boxes().empty());
        }
        ASSERT_EQ(m_calls.size(), c.restored ? 1u : 0u);
        if (c.restored) {
            EXPECT_EQ(m_calls[0].missing, Sounds({"Violin"}));
            EXPECT_EQ(m_calls[0].files, Files({0}));
        }
        EXPECT_EQ(CRestoreQueue::Get().Size(), 0u);
        EXPECT_FALSE(CRestoreQueue::Get().IsAutoRestore());

        // A later refresh does not ask again for the same drop.
        m_prompt.m_prompt.m_boxes.clear();
        m_calls.clear();
        Refresh();
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(m_calls.empty());
    }
}

TEST_F(LibrarianRestore, ListUpdateAsksOnceAndRestoresOnlyTheDroppedFiles)
{
    // The refresh after the drop's download queues one restore of the dropped files.
    m_prompt.m_prompt.m_answers = {wxYES};
    Drop({"Brass"});
    Refresh();
    ASSERT_EQ(Boxes().size(), 1u);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].missing, Sounds({"Horn", "Tuba"}));
    EXPECT_EQ(m_calls[0].files, Files({1}));
    Refresh();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(m_calls.size(), 1u);

    // The queued event for dropped files that (meanwhile) miss nothing restores nothing
    // else, where the list's own "Restore" entry would go on to the whole partition.
    m_calls.clear();
    Drop({"Solo"});
    Restore(CLibrarianCtrl::kRestoreDroppedOnly);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(CRestoreQueue::Get().Size(), 0u);
    Restore(0);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].missing, Sounds({"Violin", "Horn", "Tuba"}));
}

}  // namespace
