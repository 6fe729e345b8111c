// Every registered class of the widgets is creatable by its name with the base its design
// gives it, and a placeholder of each takes the setters without an assertion.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "widgets/Placeholder.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"

namespace {

// Looks up each class name of a table in the wxWidgets run-time class information, compares its
// base, builds a hidden placeholder of it on one shared page, then calls the general window
// setters and those of its own C++ type. The rows do not depend on each other, so their order is
// free. A further class needs a row here and, if it has value setters of its own, a branch in
// CallValueSetters, or it passes without those calls.
struct SRegistered {
    const char* m_name;
    // The direct base as the class information names it; a more distant ancestor does not match.
    const char* m_base;
};

// Chains are checked link by link: CButtonZoom names CButton, whose own row names CWidgetBase,
// whose row names wxWindow.
const SRegistered kRegistered[] = {
    {"CLine", "CWidgetBase"},
    {"CButton", "CWidgetBase"},
    {"CButtonBitmap", "CWidgetBase"},
    {"CCombo", "CWidgetBase"},
    {"CCheckBox", "CWidgetBase"},
    {"CButtonSymbol", "CButton"},
    {"CButtonZoom", "CButton"},
    {"CBitmap", "CWidgetBase"},
    {"CButtonPlay", "CWidgetBase"},
    {"CButtonRecord", "CWidgetBase"},
    {"CSlider", "CWidgetBase"},
    {"CTextCtrl", "CWidgetBase"},
    {"CVUMeter", "CWidgetBase"},
    {"CButtonFadeIn", "CButtonToggle"},
    {"CButtonFadeOut", "CButtonToggle"},
    {"CButtonLoop", "CButtonToggle"},
    {"CButtonUnpitched", "CButtonToggle"},
    {"CButtonSelectZone", "CButtonToggle"},
    {"CButtonSelectZoneAll", "CButtonToggle"},
    {"CButtonRemoveZone", "CButtonToggle"},
    {"CButtonToolbar", "CPnlCustomBase"},
    {"CButtonSegment3", "CPnlCustomBase"},
    {"CProgress", "CPnlCustomBase"},
    {"CSpinCtrl", "CSpinCtrl_"},
    {"CSpinCtrlCent", "CSpinCtrl_"},
    {"CSpinCtrlCustom", "CPnlCustomBase"},
    {"CSpinCtrlDouble", "CSpinCtrl_"},
    {"CSpinCtrlFreq", "CSpinCtrlEx_"},
    {"CSpinCtrlNote", "CPnlCustomBase"},
    {"CSpinCtrldB", "CPnlCustomBase"},
    {"CText", "CWidgetBase"},
    {"CButtonSegment", "CButton"},
    {"CButtonToggle", "CWidgetBase"},
    {"CButtonShowFile", "CButtonToggle"},
    {"CCheckBoxSymbol", "CWidgetBase"},
    {"CButtonVolume", "CWidgetBase"},
    {"CSpinCtrl_", "CPnlCustomBase"},
    {"CSpinCtrlPercent", "CSpinCtrl_"},
    {"CSpinCtrlTimeMs", "CSpinCtrl_"},
    {"CSpinCtrldB2", "CSpinCtrl_"},
    {"CButtonPlus", "CWidgetBase"},
    {"CButtonMinus", "CWidgetBase"},
    {"CButtonSegment2", "CButton"},
    {"CSpinCtrlEx_", "CPnlCustomBase"},
    {"CWidgetBase", "wxWindow"},
    {"CPnlCustomBase", "wxPanel"},
};

// The setters that the value controls of this family offer, on a placeholder.
void CallValueSetters(wxWindow* window)
{
    using namespace Widgets;
    // The branch is chosen by C++ type, not by name, and only the first match runs. A window that
    // matches no branch is left alone.
    if (auto* i = dynamic_cast<TSpinCtrl<int>*>(window)) {
        i->SetValue(3);
        i->SetStep(2);
        i->SetUnit(wxS("x"), true);
    } else if (auto* d = dynamic_cast<TSpinCtrl<double>*>(window)) {
        d->SetValue(0.5);
        d->SetStep(0.5);
        d->SetUnit(wxS("x"), false);
    } else if (auto* custom = dynamic_cast<CSpinCtrlCustom*>(window)) {
        // Setup comes first, so that the value 1.0 is set within a known range of -9 to 9.
        custom->Setup(2, -9.0, 9.0, 0.5, false, 1);
        custom->SetValue(1.0);
        custom->SetNoValue();
        custom->SetMenuItem(0, wxS("Reanalyze"), true);
        custom->SetControlSize(wxSize(100, 20));
        custom->SetValueFont(*wxNORMAL_FONT);
    } else if (auto* db = dynamic_cast<CSpinCtrldB*>(window)) {
        db->SetValue(1.0);
        // A factor of 2 is 20 × log10(2), about 6.02 dB, which lies below the control's upper
        // limit of 9.
        db->SetLinear(2.0);
        db->SetLowerLimit(-3.0);
    } else if (auto* ex = dynamic_cast<CSpinCtrlEx<double>*>(window)) {
        ex->SetValue(100.0);
        ex->SetUnit(wxS("Hz"), true);
    } else if (auto* note = dynamic_cast<CSpinCtrlNote*>(window)) {
        note->SetValue(60);
        note->SelectNote(61);
    } else if (auto* text = dynamic_cast<CTextCtrl*>(window)) {
        text->SetValue(wxS("name"));
        text->MoveCaretToEnd();
    }
}

}  // namespace

TEST(Registry, EveryWidgetClassIsCreatableByNameWithItsBase)
{
    // The host, the clock and the theme are in place before the first window is built.
    WidgetsTest::CScopedHost host;
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> useClock(clock);
    Widgets::CTheme theme;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("registry"));
    auto* page = new wxPanel(frame);
    for (const SRegistered& entry : kRegistered) {
        const wxString name = wxString::FromAscii(entry.m_name);
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        // An assertion that ends the test, because the next lines dereference info.
        ASSERT_NE(info, nullptr) << entry.m_name;
        EXPECT_STREQ(wxString(info->GetBaseClassName1()).utf8_str().data(), entry.m_base) << entry.m_name;
        // A second name would mean that the class was registered with two bases.
        EXPECT_EQ(info->GetBaseClassName2(), nullptr) << entry.m_name;
        wxWindow* placeholder = Widgets::CreateDummyControl(page, name);
        ASSERT_NE(placeholder, nullptr) << entry.m_name;
        // A class has a single wxClassInfo object, so equal addresses prove that the window is of
        // exactly this class and not of a base.
        EXPECT_EQ(placeholder->GetClassInfo(), info) << entry.m_name;
        EXPECT_FALSE(placeholder->IsShown()) << entry.m_name;
        placeholder->SetBackgroundColour(*wxRED);
        placeholder->SetFont(*wxNORMAL_FONT);
        placeholder->SetLabel(wxS("label"));
        placeholder->SetSize(wxSize(50, 20));
        // The value setters below therefore run on a control that is switched off as well as
        // childless.
        placeholder->Enable(false);
        CallValueSetters(placeholder);
    }
    // The page and the placeholders are children of the frame and go with it.
    frame->Destroy();
}
