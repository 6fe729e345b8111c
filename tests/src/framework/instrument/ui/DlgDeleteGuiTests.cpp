// The sample-memory delete dialog over a scripted partition: its texts and Delete button by
// selection, the delayed recomputation, the ways it ends and the list's size.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/view/ui/FileListSimple.h"
#include "kivo/product/ProductFactory.h"
#include "src/framework/instrument/ui/DlgDelete.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tests/support/GuiTestSupport.h"

using namespace FmUtilTest;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// Runs the dialog on a three-sample partition with time under the test's control. Make builds a
// dialog on the model's command object, Select sets the rows and moves the manual clock on by the
// update delay, and the tests then read the recomputed texts and button state. The clock and the
// sniffed-names store reach the dialog's surroundings through service slots that the fixture fills
// for its lifetime. The debounce test works the list and the clock directly, because Select would
// let the update run.
class DlgDelete : public ::testing::Test {
protected:
    DlgDelete()
    {
        // Bound by reference, so these assignments change the partition itself. ListSizeByBanks
        // relies on the same access to turn it into a two-bank memory.
        Kivo::FileManager::SPartitionInfo& info = SampLib().GetBanks();
        info.m_blockSize = 1024;
        info.m_fileOverhead = 64;
        info.m_bankCount = 1;
        // 2000 bytes: ceil(2064 / 1024) = 3 blocks; 900 bytes: 1 block; 5000 bytes: 5 blocks.
        Add(0, 0, "Alpha", 2000);
        Add(0, 1, "Beta", 900);
        Add(0, 2, "Gamma", 5000);
    }

    Kivo::FileManager::CPartition& SampLib() { return m_model.m_command.GetPartition(kSampLib); }
    void Add(int32_t bank, int32_t location, const wxString& name, int32_t size)
    {
        SampLib().AddFile(Kivo::Protocol::FileTransfer::CFile(SFileLocation(kSampLib, bank, location), name, 0, size,
                                                               Kivo::FileStream::CTag("vsmp"), 0, 0, 300, 1, 0));
    }
    // The dialog gets a plain pointer to the fixture's command object, so it must not outlive the
    // fixture; the tests hold it in a local variable.
    std::unique_ptr<CDlgDelete> Make(int32_t requiredBlocks, bool browse)
    {
        return std::make_unique<CDlgDelete>(&m_model.m_command, kSampLib, requiredBlocks, browse);
    }
    // Selects exactly rows and lets the delayed update run.
    void Select(CDlgDelete& dialog, std::initializer_list<long> rows)
    {
        auto* list = dialog.GetList();
        // Rows not named are deselected too, so a test can call this repeatedly on one dialog
        // without an earlier selection adding to the next.
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->Select(i, std::find(rows.begin(), rows.end(), i) != rows.end());
        // The manual clock moves only when told to. Without this step the texts and the button
        // would still show the previous selection.
        m_clock.Advance(CDlgDelete::kUpdateDelayMs);
    }
    // The size text of blocks as the current model shows it.
    static wxString Size(uint64_t blocks)
    {
        // The expected text comes from the product's own formatter, so the tests fix block counts
        // and not the wording of units. The factor must equal m_blockSize: 4 blocks are formatted
        // as 4096 bytes.
        return Kivo::Product::GetCurrentProduct()->GetPartitionAt(kSampLib)->FormatSize(blocks * 1024);
    }
    static std::string Text(wxWindow* window) { return window->GetLabel().ToStdString(); }
    // Shows the dialog (not modal) and draws it once it is on screen and painted.
    static void Shoot(CDlgDelete& dialog, const char* name)
    {
        dialog.Show();
        VaskTest::ParkPointer();
        VaskTest::YieldUntil([&dialog] { return dialog.IsShownOnScreen(); });
        dialog.FindWindow(1)->SetFocus();
        // The condition never holds, so this handles events until the limit of 50 runs out, giving
        // the dialog time to paint before it is rendered.
        VaskTest::YieldUntil([] { return false; }, 50);
        VaskTest::WriteScreenshot(VaskTest::RenderWindow(&dialog), name);
        dialog.Hide();
    }

    // Members are built in this order and destroyed in reverse: the clock exists before the model
    // and outlives it, and m_dir must come before m_names, whose file path it supplies.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScratchDir m_dir;
    Kivo::FileManager::Util::CSniffedNames m_names{wxString::FromUTF8((m_dir.Path() / "sniffed_names.xml").string())};
    Kivo::TScopedService<Kivo::FileManager::Util::CSniffedNames> m_install{m_names};
    CUtilModel m_model;
};

TEST_F(DlgDelete, MemoryFullTextsBySelection)
{
    auto dialog = Make(4, false);
    EXPECT_EQ("Sample Memory Full", dialog->GetTitle());
    ASSERT_NE(nullptr, dialog->GetMessageText());
    EXPECT_EQ("The Sample memory is full. Please select which sample(s) to delete, to fit your generated sample.",
              Text(dialog->GetMessageText()));
    EXPECT_EQ(Size(4), dialog->GetRequiredText()->GetLabel());
    EXPECT_EQ("Please select the sample(s) you wish to delete.", Text(dialog->GetSelectedText()));
    EXPECT_EQ("Delete", Text(dialog->GetDeleteButton()));
    EXPECT_FALSE(dialog->GetDeleteButton()->IsEnabled());

    // Four blocks are required. Alpha alone gives 3 and leaves 1; Alpha and Beta give 3 + 1 = 4,
    // which just suffices; all three give 3 + 1 + 5 = 9. The last case drops back to 1 block, so
    // the button must also become disabled again.
    const struct {
        std::initializer_list<long> rows;
        std::string selected;
        std::string button;
        bool enabled;
    } cases[] = {
        {{0}, (Size(3) + " (" + Size(1) + " left to select)").ToStdString(), "Delete 1 Sample", false},
        {{0, 1}, (Size(4) + " (press delete to continue)").ToStdString(), "Delete 2 Samples", true},
        {{0, 1, 2}, (Size(9) + " (press delete to continue)").ToStdString(), "Delete 3 Samples", true},
        {{1}, (Size(1) + " (" + Size(3) + " left to select)").ToStdString(), "Delete 1 Sample", false},
    };
    for (const auto& c : cases) {
        Select(*dialog, c.rows);
        EXPECT_EQ(c.selected, Text(dialog->GetSelectedText()));
        EXPECT_EQ(c.button, Text(dialog->GetDeleteButton()));
        EXPECT_EQ(c.enabled, dialog->GetDeleteButton()->IsEnabled()) << c.button;
    }
    // The last case left only Beta selected, so the two rows are chosen again for the picture and
    // for GetSelection.
    Select(*dialog, {0, 1});
    Shoot(*dialog, "dlg-delete-memory-full");
    std::vector<SFileLocation> chosen;
    dialog->GetSelection(chosen);
    EXPECT_EQ((std::vector<SFileLocation>{SFileLocation(kSampLib, 0, 0), SFileLocation(kSampLib, 0, 1)}), chosen);
}

// With no free location the memory may suffice (nothing required): Delete still wants a row.
TEST_F(DlgDelete, NothingRequiredNeedsARow)
{
    auto dialog = Make(0, false);
    EXPECT_FALSE(dialog->GetDeleteButton()->IsEnabled());
    Select(*dialog, {1});
    EXPECT_TRUE(dialog->GetDeleteButton()->IsEnabled());
    EXPECT_EQ((Size(1) + " (press delete to continue)").ToStdString(), Text(dialog->GetSelectedText()));
}

TEST_F(DlgDelete, BrowseMode)
{
    auto dialog = Make(0, true);
    EXPECT_EQ("Browse Samples", dialog->GetTitle());
    EXPECT_EQ(nullptr, dialog->GetMessageText());
    EXPECT_EQ(nullptr, dialog->GetRequiredText());
    EXPECT_FALSE(dialog->GetDeleteButton()->IsEnabled());
    Select(*dialog, {2});
    EXPECT_TRUE(dialog->GetDeleteButton()->IsEnabled());
    EXPECT_EQ("Delete 1 Sample", Text(dialog->GetDeleteButton()));
    Shoot(*dialog, "dlg-delete-browse");
}

// Rapid selection changes recompute once, the delay after the last.
TEST_F(DlgDelete, SelectionChangesAreDebounced)
{
    auto dialog = Make(4, false);
    // Counts are compared with this starting value, so updates made while the dialog was built do
    // not matter.
    const int before = dialog->GetUpdateCount();
    auto* list = dialog->GetList();
    for (int i = 0; i < 5; ++i) {
        // The last pass (i = 4) selects row 1, which pass 1 left unselected, so it is a real
        // change that restarts the delay.
        list->Select(i % 3, i % 2 == 0);
        m_clock.Advance(20);
    }
    EXPECT_EQ(before, dialog->GetUpdateCount());
    // The loop ended 20 ms after the last change. Adding the delay less 21 reaches 1 ms before the
    // deadline, and the next single millisecond meets it. This needs a delay longer than 20 ms, or
    // the loop itself would trigger updates.
    m_clock.Advance(CDlgDelete::kUpdateDelayMs - 21);
    EXPECT_EQ(before, dialog->GetUpdateCount());
    m_clock.Advance(1);
    EXPECT_EQ(before + 1, dialog->GetUpdateCount());
}

// Escape and the close box cancel; Delete ends with OK.
TEST_F(DlgDelete, EndsOfTheModalRun)
{
    const struct {
        const char* name;
        std::function<void(CDlgDelete&)> act;
        int answer;
    } cases[] = {
        {"escape",
         [](CDlgDelete& d) {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(&d);
             d.ProcessWindowEvent(key);
         },
         wxID_CANCEL},
        {"close box", [](CDlgDelete& d) { d.Close(); }, wxID_CANCEL},
        {"delete",
         [](CDlgDelete& d) {
             // The event carries the button's id and is sent through the button; as a command
             // event it can travel up to a handler in the dialog.
             wxCommandEvent click(wxEVT_BUTTON, d.GetDeleteButton()->GetId());
             click.SetEventObject(d.GetDeleteButton());
             d.GetDeleteButton()->ProcessWindowEvent(click);
         },
         wxID_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One block is required and Alpha frees three, so Delete is enabled before the action
        // runs.
        auto dialog = Make(1, false);
        Select(*dialog, {0});
        CDlgDelete* raw = dialog.get();
        // Queued before ShowModal, which blocks until the dialog ends; the modal event loop then
        // runs the action. The raw pointer stays valid because the unique_ptr outlives that call.
        dialog->CallAfter([raw, &c] { c.act(*raw); });
        EXPECT_EQ(c.answer, dialog->ShowModal());
    }
}

TEST_F(DlgDelete, ListSizeByBanks)
{
    auto one = Make(1, false);
    EXPECT_EQ(wxSize(600, 300), one->GetList()->GetMinSize()) << "its asked size; the sizer may widen it";
    // Raised before the second dialog is made, so that its list is created for two banks.
    SampLib().GetBanks().m_bankCount = 2;
    auto two = Make(1, false);
    EXPECT_EQ(wxSize(700, 350), two->GetList()->GetMinSize());
}

}  // namespace
