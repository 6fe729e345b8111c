/*
 * Builds numeric entry controls from a text field, arrow buttons and a hidden pair of minus and
 * plus buttons. Every change of the value goes through SetValue, which lets Store accept or refuse
 * it and then rewrites the field. Typed entries and steps also post EVT_SPINCTRL_CHANGED, while
 * values set by the program do not. The concrete controls first run the template's Create and then
 * Configure to replace its provisional step, limits and unit.
 */
#include "widgets/SpinCtrl.h"

#include <cmath>
#include <wx/sizer.h>

#include "kivo/app/GuiHost.h"
#include "kivo/app/ui/ContentScale.h"
#include "src/framework/Limits.h"
#include "widgets/PlatformStyle.h"
#include "widgets/SpinEvents.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrl_, CPnlCustomBase);

// The table belongs to the non-template base, so one set of entries serves both the int and the
// double controls.
wxBEGIN_EVENT_TABLE(CSpinCtrl_, CPnlCustomBase)
    EVT_TEXT_ENTER(kSpinTextId, CSpinCtrl_::OnTextEnter)
    EVT_SPIN_UP(kSpinButtonId, CSpinCtrl_::OnSpinUp)
    EVT_SPIN_DOWN(kSpinButtonId, CSpinCtrl_::OnSpinDown)
    EVT_BUTTON(kSpinMinusId, CSpinCtrl_::OnMinus)
    EVT_BUTTON(kSpinPlusId, CSpinCtrl_::OnPlus)
wxEND_EVENT_TABLE()

template <class T>
bool TSpinCtrl<T>::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    // Only a control created without an explicit size is resized later, when SetUnit changes the
    // field's width.
    m_fitToContent = size == wxDefaultSize;
    this->m_value = T(0);
    this->m_step = T(1);
    // The text is a placeholder, replaced by the SetValue at the end of Create.
    m_textCtrl = new wxTextCtrl(this, kSpinTextId, wxS("50 cents"), wxDefaultPosition, wxDefaultSize,
                                wxTE_RIGHT | wxTE_PROCESS_ENTER, wxDefaultValidator, wxS("text"));
    UseCompactPadding(m_textCtrl);
    const wxSize textSize = m_textCtrl->GetSize();
    const int spinWidth = static_cast<int>(16 * Kivo::GetContentScale(this));
    m_spin = new CArrowSpinButton(this, kSpinButtonId, wxDefaultPosition, wxSize(spinWidth, textSize.y),
                                  wxSP_VERTICAL | wxSP_WRAP);
    // Wraps so that it never stops sending at an end; its position means nothing.
    m_spin->SetRange(0, 100);
    // Rounded to the nearest pixel: a scale of 1.5 gives 37.5 and so 38.
    const int side = static_cast<int>(std::lround(25 * Kivo::GetGuiScale()));
    m_plus = new CButtonPlus(this, kSpinPlusId, wxDefaultPosition, wxSize(side, side), wxBORDER_NONE);
    m_minus = new CButtonMinus(this, kSpinMinusId, wxDefaultPosition, wxSize(side, side), wxBORDER_NONE);
    // A sizer gives hidden windows no room, so the layout is that of the field and the arrows
    // until the buttons are shown.
    m_plus->Hide();
    m_minus->Hide();

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_textCtrl, 0, wxALIGN_CENTER_VERTICAL);
    sizer->AddSpacer(2);
    sizer->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(m_minus, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(m_plus, 0, wxALIGN_CENTER_VERTICAL);
    SetSizer(sizer);
    Layout();

    // The limits must be set before SetUnit, which measures the text of m_max, and before the
    // value is stored.
    this->m_min = T(-100);
    this->m_max = T(100);
    SetUnit(wxString(), false);
    SetValue(T(1));
    return true;
}

template <class T>
bool TSpinCtrl<T>::SetValue(T value)
{
    // On a refusal the field is left untouched; it is for the caller to decide what it should
    // show.
    if (!this->Store(value))
        return false;
    // The field's own wxEVT_TEXT (id 30500) is handled by nobody.
    if (m_textCtrl)
        m_textCtrl->SetValue(FormatValue(this->m_value));
    return true;
}

template <class T>
void TSpinCtrl<T>::SetUnit(const wxString& unit, bool space)
{
    this->m_unit = unit;
    this->m_unitSpace = space;
    // Stores the same value again just to rewrite the text with the new unit.
    SetValue(this->m_value);
    if (!m_textCtrl)
        return;
    // The width comes from the maximum's text, not the current one, so the field does not change
    // size as the value does.
    FitTextWidth(m_textCtrl, FormatValue(this->m_max));
    if (m_fitToContent)
        Fit();
    Layout();
}

template <class T>
void TSpinCtrl<T>::FitTextWidth(wxTextCtrl* field, const wxString& text)
{
    const int width = field->GetTextExtent(text).x + static_cast<int>(12 * Kivo::GetContentScale(field));
    field->SetSize(width, field->GetSize().y);
    // The sizer lays the field out by its minimum size, so SetSize alone would be lost at the next
    // Layout. The -1 leaves the height open.
    field->SetMinSize(wxSize(width, -1));
}

template <class T>
bool TSpinCtrl<T>::Enable(bool enable)
{
    // The children do not exist before Create.
    if (!m_spin || !m_textCtrl || !m_plus || !m_minus)
        return false;
    wxWindow* const children[] = {m_spin, m_textCtrl, m_plus, m_minus};
    for (wxWindow* child : children) {
        if (!child->Enable(enable))
            return false;
    }
    return true;
}

template <class T>
void TSpinCtrl<T>::OnTextEnter(wxCommandEvent&)
{
    // Parse, SetValue and the event form a chain: a text that cannot be read, or a value that is
    // refused, posts nothing. The focus moves on in either case.
    T value{};
    // A refused entry keeps what the user typed.
    if (m_textCtrl && this->Parse(m_textCtrl->GetValue(), value) && SetValue(value))
        PostChanged();
    Kivo::GetGuiHost().FocusCurrentTab();
}

template <class T>
void TSpinCtrl<T>::Step(bool up)
{
    T target{};
    // No target means that there is no step to take, so neither text nor value is touched.
    if (!this->StepTarget(up, target))
        return;
    // The event follows the stored value, so a handler reading the control finds the new one.
    if (SetValue(target)) {
        PostChanged();
    } else if (m_textCtrl) {
        // Refused at a limit: the value stays, and so does the text that shows it.
        m_textCtrl->ChangeValue(FormatValue(this->m_value));
    }
}

template <class T>
void TSpinCtrl<T>::PostChanged()
{
    PostSpinEvent(this, EVT_SPINCTRL_CHANGED);
}

template <class T>
void TSpinCtrl<T>::Configure(T step, T min, T max, const wxString& unit, bool space, T initial)
{
    // Step and limits come first, because SetUnit sizes the field by m_max. The initial value
    // comes last, so that it is checked against the new limits and shown with the new unit. No
    // event is posted.
    SetStep(step);
    this->m_max = max;
    this->m_min = min;
    SetUnit(unit, space);
    SetValue(initial);
}

// The template's definitions are in this source file, so other files can link only against the
// types instantiated here. A control over another type needs its own line.
template class TSpinCtrl<int>;
template class TSpinCtrl<double>;

wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrl, CSpinCtrl_);
wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlCent, CSpinCtrl_);
wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlPercent, CSpinCtrl_);
wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlTimeMs, CSpinCtrl_);
wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlDouble, CSpinCtrl_);
wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrldB2, CSpinCtrl_);

bool CSpinCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!TSpinCtrl<int>::Create(parent, id, pos, size, style))
        return false;
    Configure(1, -100, 100, wxString(), false, 1);
    return true;
}

bool CSpinCtrlCent::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!TSpinCtrl<int>::Create(parent, id, pos, size, style))
        return false;
    // The limits are read once, at creation; later changes to them do not reach an existing
    // control.
    const CLimits& limits = CLimits::GetOrDefault();
    Configure(1, limits.GetMinDetuneCents(), limits.GetMaxDetuneCents(), wxS("cent"), true, 0);
    return true;
}

bool CSpinCtrlPercent::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!TSpinCtrl<int>::Create(parent, id, pos, size, style))
        return false;
    Configure(1, 0, 100, wxS("%"), true, 0);
    return true;
}

bool CSpinCtrlTimeMs::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!TSpinCtrl<int>::Create(parent, id, pos, size, style))
        return false;
    // One step is 5 ms, so going from 0 to 1000 takes 200 steps.
    Configure(5, 0, 1000, wxS("ms"), true, 0);
    return true;
}

bool CSpinCtrlDouble::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!TSpinCtrl<double>::Create(parent, id, pos, size, style))
        return false;
    Configure(1.0, -100.0, 100.0, wxString(), false, 1.0);
    return true;
}

bool CSpinCtrldB2::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!TSpinCtrl<double>::Create(parent, id, pos, size, style))
        return false;
    // Half-decibel steps need the double variant; from -9 to 9 there are 36 of them.
    Configure(0.5, -9.0, 9.0, wxS("dB"), true, 0.0);
    return true;
}

// The control stores decibels; the linear factor is computed anew at each call.
double CSpinCtrldB2::GetLinear() const { return LinearFromDb(m_value); }

// Converts first, so the limits apply to the decibel value, and passes on SetValue's answer.
bool CSpinCtrldB2::SetLinear(double factor) { return SetValue(DbFromLinear(factor)); }

}  // namespace Widgets
