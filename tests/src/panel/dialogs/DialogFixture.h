#pragma once
// The dialogs of these tests in a harness: the layouts registered, the theme, settings held
// in memory and a scripted prompt for the choosers.
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "kivo/app/Services.h"
#include "src/main/settings/Settings.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/widgets/LayoutSupport.h"
#include "widgets/Combo.h"
#include "widgets/Theme.h"

namespace VaskTest {

class CDialogFixture : public ::testing::Test {
protected:
    CDialogFixture()
    {
        WidgetsTest::RegisterLayoutsOnce();
        m_frame->Show();
    }
    ~CDialogFixture() override { m_frame->Destroy(); }

    // A user picks entry index of combo: the selection moves and the combo reports it.
    static void Choose(Widgets::CCombo* combo, int index)
    {
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, combo->GetId());
        event.SetEventObject(combo);
        event.SetInt(index);
        combo->GetEventHandler()->ProcessEvent(event);
    }
    // A click on an owner-drawn button or check box as its window reports it.
    static void Click(wxWindow* control)
    {
        wxCommandEvent event(wxEVT_BUTTON, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    static std::vector<wxString> Items(const Widgets::CCombo* combo)
    {
        const wxArrayString& items = combo->GetStrings();
        return std::vector<wxString>(items.begin(), items.end());
    }

    // Shows window (not modal) and copies it from the screen once it and every shown
    // descendant have painted.
    static wxBitmap ShowAndRender(wxWindow* window)
    {
        std::vector<wxWindow*> windows;
        CollectShown(window, windows);
        auto painted = std::make_shared<std::set<wxWindow*>>();
        for (wxWindow* w : windows) {
            w->Bind(wxEVT_PAINT, [painted, w](wxPaintEvent& event) {
                painted->insert(w);
                event.Skip();
            });
        }
        window->Show();
        ParkPointer();
        EXPECT_TRUE(YieldUntil([&] { return window->IsShownOnScreen() && painted->size() >= windows.size(); }));
        return RenderWindow(window);
    }
    static void CollectShown(wxWindow* window, std::vector<wxWindow*>& windows)
    {
        if (!window->IsShown() || !window->GetHandle())
            return;
        windows.push_back(window);
        for (wxWindow* child : window->GetChildren())
            CollectShown(child, windows);
    }

    Widgets::CTheme m_theme;
    CSettings m_settings;
    CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, "harness", wxPoint(0, 0), wxSize(900, 700));
};

}  // namespace VaskTest
