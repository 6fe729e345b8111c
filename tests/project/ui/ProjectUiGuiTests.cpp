// The program's shell services: title on the main frame, temporary folder, busy cursor,
// and the save panel.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "project/ui/PnlSaveExtra.h"
#include "project/ui/WxAppShell.h"

namespace {

using namespace Project;

TEST(WxAppShellTest, TitleGoesToTheTopFrame)
{
    CWxAppShell shell("/tmp/vask-app");
    wxWindow* old = wxTheApp->GetTopWindow();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "before");
    wxTheApp->SetTopWindow(frame);
    EXPECT_TRUE(shell.SetWindowTitle("Strings - Vask Sample Editor"));
    EXPECT_EQ(frame->GetTitle(), "Strings - Vask Sample Editor");
    wxTheApp->SetTopWindow(old);
    frame->Destroy();
}

TEST(WxAppShellTest, TemporaryFolderAndRecentFiles)
{
    std::vector<wxString> recent;
    CWxAppShell shell("/tmp/vask-app", [&recent](const wxString& p) { recent.push_back(p); });
    EXPECT_TRUE(shell.IsInTempFolder("/tmp/vask-app/rec.wav"));
    EXPECT_TRUE(shell.IsInTempFolder("/tmp/vask-app"));
    EXPECT_TRUE(shell.IsInTempFolder("/tmp/other/../vask-app/x/y.wav"));
    EXPECT_FALSE(shell.IsInTempFolder("/tmp/vask-apple/rec.wav"));
    EXPECT_FALSE(shell.IsInTempFolder(""));
    EXPECT_FALSE(CWxAppShell("").IsInTempFolder("/tmp/x"));
    shell.AddRecentFile("/p/a.vsmpproj");
    EXPECT_EQ(recent, (std::vector<wxString>{"/p/a.vsmpproj"}));
}

TEST(WxAppShellTest, BusyCursorIsBalanced)
{
    {
        CWxAppShell shell("");
        shell.SetCursorIdle(false);
        shell.SetCursorIdle(false);
        EXPECT_TRUE(wxIsBusy());
        shell.SetCursorIdle(true);
        EXPECT_FALSE(wxIsBusy());
        shell.SetCursorIdle(false);
    }
    EXPECT_FALSE(wxIsBusy());  // released with the shell
}

TEST(PnlSaveExtraTest, BoxesStartClear)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    auto* panel = static_cast<CPnlSaveExtra*>(CPnlSaveExtra::Create(frame));
    EXPECT_FALSE(panel->GetConsolidate());
    EXPECT_FALSE(panel->GetCreateProjectFolder());
    frame->Destroy();
}

}  // namespace
