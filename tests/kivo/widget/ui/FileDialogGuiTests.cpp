/*
 * Opens real file dialogs under wxTEST_DIALOG to check the path a save returns, what ShowModal's
 * mode does to queued application events, and what a multiple-selection dialog answers. The event
 * tests queue a callback on wxTheApp and see whether a single ProcessPendingEvents call runs it;
 * while the queue is suspended the callback just waits. The tests share one application object, so
 * a queue left suspended by one of them would reach into the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include "kivo/widget/ui/FileDialog.h"
#include "tests/support/GuiTestSupport.h"

using Kivo::Widget::CFileDialog;
using Kivo::Widget::SFileType;

namespace {
const SFileType kProject(wxS("Project files"), wxS("vsmpproj"));

// A modal hook that throws as the dialog opens.
class CThrowingHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override { throw std::runtime_error("hook"); }
    void Exit(wxDialog*) override {}
};

// Whether an event queued now on the application is handled by ProcessPendingEvents.
bool QueuedEventIsHandledAtOnce(bool& handled)
{
    handled = false;
    // The callback writes through a reference, so the caller's flag must outlive it: with the
    // queue suspended it runs only at a later ProcessPendingEvents.
    wxTheApp->CallAfter([&handled] { handled = true; });
    wxTheApp->ProcessPendingEvents();
    return handled;
}
}  // namespace

TEST(FileDialog, SaveCompletesTheExtension)
{
    CFileDialog dialog(nullptr, wxS("Save"), wxString(), wxString(), kProject, wxFD_SAVE);
    EXPECT_EQ(dialog.GetName(), "filedlg");
    EXPECT_EQ(dialog.GetWildcard(), "Project files (*.vsmpproj)|*.vsmpproj");
    int answer = 0;
    wxTEST_DIALOG(answer = dialog.ShowModal(), wxExpectModal<wxFileDialog>(wxS("/tmp/song")));
    // The chooser takes the path once it has loaded the folder.
    ASSERT_TRUE(VaskTest::WaitUntil([&dialog] { return !dialog.wxFileDialog::GetPath().empty(); }));
    EXPECT_EQ(answer, wxID_OK);
    // The path entered was /tmp/song, without an extension; the project type's vsmpproj is added
    // to it.
    EXPECT_EQ(dialog.GetPath(), "/tmp/song.vsmpproj");
}

TEST(FileDialog, ModeOneHoldsPendingEventsUntilTheDialogCloses)
{
    for (int mode : {0, 1}) {
        CFileDialog dialog(nullptr, wxS("Open"), wxString(), wxString(), kProject, wxFD_OPEN);
        bool handled = false;
        bool handledInside = false;
        wxTEST_DIALOG(dialog.ShowModal(mode), VaskTest::TRunInside<wxFileDialog>(
                                                  [&] { handledInside = QueuedEventIsHandledAtOnce(handled); }));
        EXPECT_EQ(handledInside, mode == 0) << mode;
        // In mode 1 the callback is still queued here and runs now; in mode 0 it already ran
        // inside the dialog.
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(handled) << mode;
    }
}

TEST(FileDialog, ExceptionFromAModalHookResumesPendingEvents)
{
    CFileDialog dialog(nullptr, wxS("Open"), wxString(), wxString(), kProject, wxFD_OPEN);
    CThrowingHook hook;
    hook.Register();
    // Mode 1 is the one that holds events back, so a suspension outliving the throw would leave
    // handled false below.
    EXPECT_THROW(dialog.ShowModal(1), std::runtime_error);
    hook.Unregister();
    bool handled = false;
    EXPECT_TRUE(QueuedEventIsHandledAtOnce(handled));
}

TEST(FileDialog, MultipleSelectionAnswersNoSinglePath)
{
    CFileDialog dialog(nullptr, wxS("Open"), wxString(), wxString(), kProject, wxFD_OPEN | wxFD_MULTIPLE);
    EXPECT_EQ(dialog.GetPath(), "");
}
