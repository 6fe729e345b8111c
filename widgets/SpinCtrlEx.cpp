/*
 * Runs a text field with three spin buttons below it, all changing one limited value, and a
 * frequency version of it in Hz. The event table sits on the base that is not a template and sends
 * the children's events to its handlers. An entry that parses and a value passed to Apply both go
 * through SetValue, which stores the value and rewrites the text, and then post EVT_SPINCTRL_EX;
 * calling SetValue alone posts nothing. Limits should be set before the unit, because the field's
 * width is measured on the upper limit.
 */
#include "widgets/SpinCtrlEx.h"

#include <wx/sizer.h>

#include "kivo/app/GuiHost.h"
#include "widgets/PlatformStyle.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinEvents.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlEx_, CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CSpinCtrlEx_, CPnlCustomBase)
    EVT_TEXT_ENTER(kSpinTextId, CSpinCtrlEx_::OnTextEnter)
    EVT_SPIN_UP(kSpinExCoarseId, CSpinCtrlEx_::OnCoarseUp)
    EVT_SPIN_DOWN(kSpinExCoarseId, CSpinCtrlEx_::OnCoarseDown)
    EVT_SPIN_UP(kSpinExSemitoneId, CSpinCtrlEx_::OnSemitoneUp)
    EVT_SPIN_DOWN(kSpinExSemitoneId, CSpinCtrlEx_::OnSemitoneDown)
    EVT_SPIN_UP(kSpinExFineId, CSpinCtrlEx_::OnFineUp)
    EVT_SPIN_DOWN(kSpinExFineId, CSpinCtrlEx_::OnFineDown)
wxEND_EVENT_TABLE()

template <class T>
bool CSpinCtrlEx<T>::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    m_model.m_value = 0.0;
    m_fitToContent = size == wxDefaultSize;
    // The width given loses 40 for the field, so 120 leaves 80; without a width the field gets 55.
    const wxSize fieldSize(size.x > 0 ? size.x - 40 : 55, size.y > 0 ? size.y : -1);
    m_textCtrl = new wxTextCtrl(this, kSpinTextId, wxString(), wxDefaultPosition, fieldSize,
                                wxTE_CENTRE | wxTE_PROCESS_ENTER, wxDefaultValidator, wxS("text"));
    UseCompactPadding(m_textCtrl);
    if (size.x > 0 && size.y > 0) {
        // Sized from the font rather than from the toolkit's measure, which depends on when
        // the font reaches the field.
        const int frame = m_textCtrl->GetSizeFromTextSize(10, -1).y - m_textCtrl->GetCharHeight();
        UseFieldFont(m_textCtrl, wxFont(wxFontInfo(16).Family(wxFONTFAMILY_DEFAULT)));
        m_fieldHeight = m_textCtrl->GetCharHeight() + frame;
    }
    const int h = m_textCtrl->GetSize().y;
    auto spin = [this, h](int childId) {
        // Wrapping keeps the arrows working at both ends of the range. The button's own position
        // is not read here; its up and down events are what count.
        auto* button = new CArrowSpinButton(this, childId, wxDefaultPosition, wxSize(40, h - 5),
                                            wxSP_HORIZONTAL | wxSP_WRAP);
        button->SetRange(0, 100);
        return button;
    };
    m_coarse = spin(kSpinExCoarseId);
    m_semitone = spin(kSpinExSemitoneId);
    m_fine = spin(kSpinExFineId);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_textCtrl, 0);
    sizer->Add(m_coarse, 0, wxTOP, 2);
    sizer->Add(m_semitone, 0);
    sizer->Add(m_fine, 0);
    SetSizer(sizer);
    if (size == wxDefaultSize)
        Fit();
    Layout();

    // The text stays empty after this, since neither call writes it; the first SetValue does.
    SetLimits(-100.0, 100.0);
    SetUnit(wxString(), false);
    return true;
}

template <class T>
bool CSpinCtrlEx<T>::SetValue(T value)
{
    // The text is made from the stored value and not from the argument, so a clamped input shows
    // the limit.
    m_model.SetValue(value);
    if (m_textCtrl)
        m_textCtrl->SetValue(FormatValue(m_model.m_value));
    return true;
}

template <class T>
void CSpinCtrlEx<T>::SetUnit(const wxString& unit, bool space)
{
    m_model.m_unit = unit;
    m_model.m_unitSpace = space;
    if (!m_textCtrl)
        return;
    // Room for the upper limit with its unit, plus a margin: a text of 50 at scale 1.5 gives 62.
    // The text on show is not rewritten, so a new unit appears with the next SetValue.
    const int width =
        m_textCtrl->GetTextExtent(FormatValue(m_model.m_max)).x + static_cast<int>(8 * Kivo::GetGuiScale());
    m_textCtrl->SetSize(width, m_textCtrl->GetSize().y);
    m_textCtrl->SetMinSize(wxSize(width, m_fieldHeight));
    if (m_fitToContent)
        Fit();
    Layout();
}

template <class T>
void CSpinCtrlEx<T>::SetLimits(T min, T max)
{
    // Neither the stored value nor the field's width is adjusted to the new limits.
    m_model.m_min = min;
    m_model.m_max = max;
}

template <class T>
bool CSpinCtrlEx<T>::Enable(bool enable)
{
    if (!m_coarse || !m_semitone || !m_fine || !m_textCtrl)
        return false;
    wxWindow* const children[] = {m_coarse, m_semitone, m_fine, m_textCtrl};
    // Stops at the first child that reports no change, and the ones after it keep their state;
    // true means that all four changed.
    for (wxWindow* child : children) {
        if (!child->Enable(enable))
            return false;
    }
    return true;
}

template <class T>
void CSpinCtrlEx<T>::OnTextEnter(wxCommandEvent&)
{
    T value{};
    // Whole numbers only; bad text stays as typed.
    if (m_textCtrl && m_model.ParseEntry(m_textCtrl->GetValue(), value)) {
        SetValue(value);
        PostSpinEvent(this, EVT_SPINCTRL_EX);
    }
    Kivo::GetGuiHost().FocusCurrentTab();
}

template <class T>
void CSpinCtrlEx<T>::Apply(T value)
{
    // SetValue always accepts: a step at a limit posts the unchanged value.
    SetValue(value);
    PostSpinEvent(this, EVT_SPINCTRL_EX);
}

// The member bodies are in this source file, so another value type needs its own instantiation
// here.
template class CSpinCtrlEx<double>;

wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlFreq, CSpinCtrlEx_);

bool CSpinCtrlFreq::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // The base sets its general limits first; they are then replaced, the field is measured on
    // 20000 with its unit, and the value is written last so that it is clamped and shown with both
    // in place.
    if (!CSpinCtrlEx<double>::Create(parent, id, pos, size, style))
        return false;
    SetLimits(20.0, 20000.0);
    SetUnit(wxS("Hz"), false);
    // Clamped to 20.
    SetValue(0.0);
    return true;
}

}  // namespace Widgets
