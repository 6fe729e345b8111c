// The auto delete dialog and page on screen: states in restore and wizard mode, how each
// button ends the dialog, the report from the dialog's own copy of the plan, screenshots.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "kivo/filemanager/util/Restore.h"
#include "kivo/filemanager/util/autodelete/ui/AutoDeleteDialog.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/kivo/filemanager/util/RestoreFakes.h"
#include "tests/kivo/filemanager/util/autodelete/AutoDeleteTestModel.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RecordingDocumentOpener.h"

using namespace AutoDeleteTest;
using namespace FmUtilTest;
using namespace Kivo::FileManager::Util;

namespace {

// A label as set, before wrapping broke its lines (the texts hold single spaces only).
wxString Unwrapped(wxStaticText* text)
{
    wxString label = text->GetLabel();
    // Wrapping puts a line break where a space stood, so swapping each break for one space gives
    // back the text that was set, and the tests need not depend on font or window width.
    label.Replace("\n", " ");
    return label;
}

// Joins a real CRestore and a real suggestion list to the simulated instrument, so the dialog
// under test shows a plan computed from the sounds below. Each test calls Plan() first and then
// creates the dialog or page, because the constructor leaves no plan behind.
class AutoDeleteDialogTest : public ::testing::Test {
protected:
    AutoDeleteDialogTest()
    {
        // 2 KiB are free. In allocation units of 1 KiB the sounds take 3, 2 and 1 KiB, so deleting
        // all three frees 6 KiB.
        m_model.SetRoom(kSampLib, 2);
        m_model.Sound({kSampLib, 0, 0}, "Pad", 3000);
        m_model.Sound({kSampLib, 0, 1}, "Strings", 2000);
        m_model.Sound({kSampLib, 1, 0}, "Choir", 1000);
        m_model.User({kProgram, 0, 0}, "Song", {{kSampLib, "Pad"}});
        m_restore.SetCommand(&m_model.m_command);
    }

    // Short by 4 KiB (covered) or by 10 KiB (more than every candidate frees).
    void Plan(bool covered)
    {
        // The partition is analysed before files are suggested, even with no names to exclude,
        // since the picks come from the candidates that analysis collects. Wanting 6 KiB against 2
        // KiB free leaves 4 KiB, within the 6 KiB the sounds can free; wanting 12 KiB leaves 10
        // KiB, which they cannot.
        m_restore.Clear();
        m_restore.ExcludeFromSuggestions(m_model.Partition(kSampLib), {});
        m_restore.SuggestFiles(kSampLib, {}, covered ? 6 * kKiB : 12 * kKiB);
    }

    std::unique_ptr<CAutoDeleteDialog> MakeDialog(const wxString& fileNoun = "samples")
    {
        // The dialog gets a clone of the plan, so call this after Plan(); later changes to the
        // restore's list do not reach it.
        return std::make_unique<CAutoDeleteDialog>(m_restore, m_restore.GetSuggestedFiles().Clone(), "program",
                                                   fileNoun);
    }

    // Runs the dialog modally; action runs inside the modal loop once it is on screen.
    int RunModal(CAutoDeleteDialog& dialog, std::function<void()> action)
    {
        // Queued before ShowModal() because that call blocks until the dialog ends; the modal loop
        // then runs the lambda. The action has to end the dialog, otherwise ShowModal() does not
        // return and the test hangs.
        dialog.CallAfter([&dialog, action] {
            VaskTest::YieldUntil([&dialog] { return dialog.IsShownOnScreen(); });
            action();
        });
        return dialog.ShowModal();
    }

    // Writes the dialog's picture once what is queued has been drawn, then closes it.
    static void Screenshot(CAutoDeleteDialog& dialog, const char* name)
    {
        // The condition is never true, so this keeps handling events until the limit of 50 runs
        // out, which gives pending paints time to finish.
        VaskTest::YieldUntil([] { return false; }, 50);
        VaskTest::WriteScreenshot(VaskTest::RenderWindow(&dialog), name);
        dialog.Close();
    }

    static void Click(wxButton* button)
    {
        // The event goes straight to the button's handlers, with no mouse or focus involved. A
        // disabled button would react to it as well, so the tests check IsEnabled() separately.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    static void Choose(wxRadioButton* option)
    {
        // SetValue() moves the selection without sending an event, so the radio button event is
        // sent by hand; without it the page would not learn of the new choice.
        option->SetValue(true);
        wxCommandEvent changed(wxEVT_RADIOBUTTON, option->GetId());
        changed.SetEventObject(option);
        changed.SetInt(1);
        option->ProcessWindowEvent(changed);
    }

    // Declaration order matters: the library uses the scratch directory's path, and the restore
    // holds pointers to the owner and the library. The restore therefore comes last, to be built
    // after them and destroyed before them.
    CModel m_model;
    VaskTest::CScratchDir m_dir;
    Kivo::SoundLibrary::CSoundLibrary m_library{wxString::FromUTF8(m_dir.Path().string()),
                                                "http://127.0.0.1:9/index.xml"};
    CRestoreOwner m_owner;
    // "Pad" is left out of the names the library holds, and "Song" uses it, so both rules raise
    // its deletion key.
    CRestore m_restore{&m_owner, m_model.MakeList({"Strings", "Choir"}), nullptr, &m_library};
};

// One dialog is run modally four times, and the option chosen on its page carries over from one
// run to the next.
TEST_F(AutoDeleteDialogTest, CoveredPlanInRestoreMode)
{
    Plan(true);
    ASSERT_FALSE(m_restore.GetSuggestedFiles().GetFiles().empty());
    auto dialog = MakeDialog("piano/sample lib");
    CAutoDeletePage* page = dialog->GetPage();
    EXPECT_EQ(wxString("Restore Programs"), dialog->GetTitle());
    // Only letters at the start of a space-separated word are capitalised: "piano/sample lib"
    // becomes "Piano/sample Lib", with the "s" after the slash left small.
    EXPECT_EQ(wxString("Manually remove Piano/sample Lib"), page->GetOption(1)->GetLabel());
    EXPECT_EQ(wxString("Automatically remove the suggested Piano/sample Lib"), page->GetOption(2)->GetLabel());
    EXPECT_TRUE(page->IsOption1Selected());
    EXPECT_EQ(kIconHint, page->GetIconIndex());
    EXPECT_TRUE(dialog->GetButton(CAutoDeleteDialog::kIdOk)->IsEnabled());
    EXPECT_FALSE(dialog->GetButton(CAutoDeleteDialog::kIdShowList)->IsEnabled());
    EXPECT_TRUE(page->GetOption(1)->IsEnabled());
    EXPECT_TRUE(page->GetOption(2)->IsEnabled());
    EXPECT_TRUE(page->GetInstructionText()->IsShown());
    EXPECT_TRUE(page->GetAmountsText()->IsShown());
    // The plan deals in a few KiB, far below 0.05 MB, so the amount rounds to 0.0.
    EXPECT_EQ(wxString("Samp lib: 0.0 MB"), page->GetAmountsText()->GetLabel());
    EXPECT_NE(wxNOT_FOUND, Unwrapped(page->GetInstructionText()).Find("Manually remove Piano/sample Lib until"));
    EXPECT_FALSE(page->IsDownloadOnlyChosen());

    // Ok with the manual removal: the restore is cancelled.
    EXPECT_EQ(wxID_CANCEL, RunModal(*dialog, [&] { Click(dialog->GetButton(CAutoDeleteDialog::kIdOk)); }));

    // The automatic removal: the list may be shown, Ok accepts.
    Choose(page->GetOption(2));
    EXPECT_TRUE(dialog->GetButton(CAutoDeleteDialog::kIdShowList)->IsEnabled());
    EXPECT_NE(wxNOT_FOUND, Unwrapped(page->GetInstructionText()).Find("Automatically remove the the content"));
    EXPECT_EQ(wxID_OK, RunModal(*dialog, [&] { Click(dialog->GetButton(CAutoDeleteDialog::kIdOk)); }));
    // Cancel and closing end with the cancel result.
    EXPECT_EQ(wxID_CANCEL, RunModal(*dialog, [&] { Click(dialog->GetButton(CAutoDeleteDialog::kIdCancel)); }));
    EXPECT_EQ(wxID_CANCEL, RunModal(*dialog, [&] { dialog->Close(); }));

    // Chosen before it is shown, so no switching is under way in the picture.
    auto shot = MakeDialog("piano/sample lib");
    Choose(shot->GetPage()->GetOption(2));
    RunModal(*shot, [&] { Screenshot(*shot, "auto-delete-covered"); });
}

TEST_F(AutoDeleteDialogTest, UncoveredPlanInRestoreMode)
{
    Plan(false);
    auto dialog = MakeDialog();
    CAutoDeletePage* page = dialog->GetPage();
    EXPECT_EQ(kIconWarning, page->GetIconIndex());
    // With the shortfall beyond what all candidates free, neither option can help, so cancelling
    // is the only way out.
    EXPECT_FALSE(dialog->GetButton(CAutoDeleteDialog::kIdOk)->IsEnabled());
    EXPECT_FALSE(dialog->GetButton(CAutoDeleteDialog::kIdShowList)->IsEnabled());
    EXPECT_FALSE(page->GetOption(1)->IsEnabled());
    EXPECT_FALSE(page->GetOption(2)->IsEnabled());
    EXPECT_FALSE(page->GetInstructionText()->IsShown());
    EXPECT_FALSE(page->GetAmountsText()->IsShown());
    EXPECT_TRUE(Unwrapped(page->GetTitleText()).StartsWith(
        "The total size of the Samples required for restoring the selected Programs exceeds"));
    EXPECT_EQ(wxID_CANCEL, RunModal(*dialog, [&] { Screenshot(*dialog, "auto-delete-uncovered"); }));
}

TEST_F(AutoDeleteDialogTest, TheReportShowsThePlanAsBuilt)
{
    Plan(true);
    // At least two files are planned, as the largest frees 3 KiB of the 4 KiB missing, so the loop
    // at the end has names to check. These pointers are read after the restore is cleared, so the
    // files must outlive its list.
    const std::vector<const Kivo::Protocol::FileTransfer::CFile*> planned = m_restore.GetSuggestedFiles().GetFiles();
    auto dialog = MakeDialog();
    m_restore.Clear();  // the restore's own list changes afterwards
    Choose(dialog->GetPage()->GetOption(2));
    VaskTest::CRecordingDocumentOpener opener;
    // Must be in place before the click, so that the report's path is recorded instead of being
    // opened on the desktop.
    Kivo::TScopedService<Kivo::IDocumentOpener> guard(opener);
    Click(dialog->GetButton(CAutoDeleteDialog::kIdShowList));
    ASSERT_EQ(1u, opener.m_paths.size());
    EXPECT_EQ(dialog->GetLastReport(), opener.m_paths[0]);
    wxString html;
    ASSERT_TRUE(wxFile(opener.m_paths[0]).ReadAll(&html));
    for (const auto* file : planned)
        EXPECT_NE(wxNOT_FOUND, html.Find("<td>" + file->GetName() + "</td>")) << file->GetName();
}

TEST_F(AutoDeleteDialogTest, TheRestoreShowsTheDialogThroughItsSeam)
{
    Plan(true);
    CAutoDeleteDialogShower shower;
    wxString title;
    int answer = 0;
    // The hook answers in place of a user: it runs the lambda while the dialog is being shown
    // modally, then ends it with wxID_OK.
    wxTEST_DIALOG(answer = shower.ShowModal(m_restore, m_restore.GetSuggestedFiles().Clone(), "sample", "samples"),
                  VaskTest::TRunInside<CAutoDeleteDialog>(
                      [&] {
                          // The active window depends on focus, which a test run may not have, so
                          // the top-level windows are searched as a fallback. If no dialog is
                          // found, the title stays empty and the last check fails.
                          auto* dialog = dynamic_cast<CAutoDeleteDialog*>(wxGetActiveWindow());
                          if (!dialog) {
                              for (wxWindow* window : wxTopLevelWindows)
                                  if ((dialog = dynamic_cast<CAutoDeleteDialog*>(window)))
                                      break;
                          }
                          if (dialog)
                              title = dialog->GetTitle();
                      },
                      wxID_OK));
    EXPECT_EQ(wxID_OK, answer);
    EXPECT_EQ(wxString("Restore Samples"), title);
}

// The page in wizard mode, hosted by a recorder of what it reports.
class CHost : public IAutoDelete {
public:
    // Keeps every report in order, repeats included, so a test can tell a second false from no
    // report at all.
    void SetCanProceed(bool canProceed) override { m_canProceed.push_back(canProceed); }
    void OnOptionChanged() override { ++m_changes; }
    std::vector<bool> m_canProceed;
    int m_changes = 0;
};

TEST_F(AutoDeleteDialogTest, WizardModeFollowsTheOption)
{
    Plan(false);
    CHost host;
    // Created with new because wxWidgets windows are deleted through Destroy(); the page is a
    // child of the frame and goes with it.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "wizard");
    auto* page = new CAutoDeletePage(kAutoDeleteWizard, &host, frame, m_restore, 10, wxSize(500, 330), "program",
                                     "piano/sample lib");
    EXPECT_TRUE(host.m_canProceed.empty());  // not recalculated until the host asks
    page->Recalculate();
    EXPECT_EQ(std::vector<bool>{false}, host.m_canProceed);
    EXPECT_EQ(kIconHint, page->GetIconIndex());
    EXPECT_EQ(wxString("Download only the Programs included in the Bundle and manually Restore the Programs"),
              Unwrapped(page->GetInstructionText()));
    EXPECT_TRUE(page->IsDownloadOnlyChosen());
    // Unlike restore mode, the wizard leaves the second option selectable although the plan is not
    // covered, and explains the problem once it is chosen.
    EXPECT_TRUE(page->GetOption(2)->IsEnabled());

    Choose(page->GetOption(2));
    EXPECT_EQ(1, host.m_changes);
    // The second false comes from the option change itself; the test does not call Recalculate()
    // again.
    EXPECT_EQ((std::vector<bool>{false, false}), host.m_canProceed);
    EXPECT_EQ(kIconWarning, page->GetIconIndex());
    EXPECT_EQ(wxString("The total size of the Piano/sample Lib included in the Bundle exceeds the capacity of your "
                       "Vask Keyboard"),
              Unwrapped(page->GetInstructionText()));
    EXPECT_FALSE(page->IsDownloadOnlyChosen());
    frame->Destroy();
}

}  // namespace
