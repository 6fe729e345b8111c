// The program's shell services: title on the main frame, temporary folder, busy cursor,
// and the save panel.

#include <gtest/gtest.h>

#include <vector>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "project/ui/PnlSaveExtra.h"
#include "project/ui/WxAppShell.h"

namespace {

using namespace Project;

TEST(WxAppShellTest, TitleGoesToTheTopFrame)
{
    CWxAppShell shell("/tmp/vask-app");
    // The current top window is kept so that it can be restored below. The application object is
    // shared by all tests in the process, and a later one must not find this test's frame there.
    wxWindow* old = wxTheApp->GetTopWindow();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "before");
    wxTheApp->SetTopWindow(frame);
    EXPECT_TRUE(shell.SetWindowTitle("Strings - Vask Sample Editor"));
    EXPECT_EQ(frame->GetTitle(), "Strings - Vask Sample Editor");
    wxTheApp->SetTopWindow(old);
    // Destroy is how wx deletes a top-level window; it may put off the real deletion until pending
    // events are handled.
    frame->Destroy();
}

TEST(WxAppShellTest, TemporaryFolderAndRecentFiles)
{
    std::vector<wxString> recent;
    // The callback holds a reference to the vector, so the vector is declared first and outlives
    // the shell.
    CWxAppShell shell("/tmp/vask-app", [&recent](const wxString& p) { recent.push_back(p); });
    EXPECT_TRUE(shell.IsInTempFolder("/tmp/vask-app/rec.wav"));
    EXPECT_TRUE(shell.IsInTempFolder("/tmp/vask-app"));
    // The path is normalised before it is compared: the ".." cancels "other", which leaves
    // /tmp/vask-app/x/y.wav.
    EXPECT_TRUE(shell.IsInTempFolder("/tmp/other/../vask-app/x/y.wav"));
    // A bare prefix test would accept this path, because "/tmp/vask-app" is also the start of
    // "/tmp/vask-apple". The match has to end at a folder boundary.
    EXPECT_FALSE(shell.IsInTempFolder("/tmp/vask-apple/rec.wav"));
    EXPECT_FALSE(shell.IsInTempFolder(""));
    // With no folder set nothing counts as temporary, although an empty string is a prefix of any
    // path.
    EXPECT_FALSE(CWxAppShell("").IsInTempFolder("/tmp/x"));
    shell.AddRecentFile("/p/a.vsmpproj");
    EXPECT_EQ(recent, (std::vector<wxString>{"/p/a.vsmpproj"}));
}

TEST(WxAppShellTest, BusyCursorIsBalanced)
{
    {
        CWxAppShell shell("");
        shell.SetCursorIdle(false);
        // wx counts nested busy cursors, so passing both calls on would leave the cursor busy
        // after the single idle call below. The shell must hold at most one.
        shell.SetCursorIdle(false);
        EXPECT_TRUE(wxIsBusy());
        shell.SetCursorIdle(true);
        EXPECT_FALSE(wxIsBusy());
        // Left busy on purpose, so that the end of the block has something to release.
        shell.SetCursorIdle(false);
    }
    EXPECT_FALSE(wxIsBusy());  // released with the shell
}

TEST(PnlSaveExtraTest, OneBoxThatStartsClearAndFollowsItsClicks)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    // SetValue changes the box without sending an event, so the click is built by hand and sent
    // through the box's own handler. The event carries the new state as its int, as a real click
    // does.
    auto click = [](CPnlSaveExtra* panel, bool on) {
        auto* box = wxDynamicCast(panel->FindWindow("check"), wxCheckBox);
        ASSERT_NE(nullptr, box);
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    };
    // The first round ends with the box checked, so the second would notice a value carried over
    // from one panel to the next.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* panel = static_cast<CPnlSaveExtra*>(CPnlSaveExtra::Create(frame));
        EXPECT_EQ("panel", panel->GetName());
        std::vector<wxCheckBox*> boxes;
        for (wxWindow* child : panel->GetChildren())
            if (auto* box = wxDynamicCast(child, wxCheckBox))
                boxes.push_back(box);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("check", boxes[0]->GetName());
        EXPECT_EQ("Create Project Folder", boxes[0]->GetLabel());
        // A new panel starts unchecked, whatever the last one held.
        EXPECT_FALSE(boxes[0]->GetValue());
        EXPECT_FALSE(panel->GetCreateProjectFolder());
        click(panel, true);
        EXPECT_TRUE(panel->GetCreateProjectFolder());
        // Unchecking is tried in the last round only; in the first it would hide a carried-over
        // value.
        if (round == 1) {
            click(panel, false);
            EXPECT_FALSE(panel->GetCreateProjectFolder());
        }
    }
    auto* preset = new CPnlSaveExtra(frame, true);
    EXPECT_TRUE(preset->GetCreateProjectFolder());
    frame->Destroy();
}

}  // namespace
