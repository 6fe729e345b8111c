/*
 * Keeps the gain in decibels in m_model; linear factors are converted on the way in and out. Spin
 * steps and typed entries go through SetValue, which stores the number and rewrites the field, and
 * the handlers post the event afterwards. The event table has no entry for text changes, so typing
 * takes effect at Enter.
 */
#include "widgets/SpinCtrldB.h"

#include "src/framework/Limits.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinEvents.h"
#include "widgets/TextAndSpin.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrldB, CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CSpinCtrldB, CPnlCustomBase)
    EVT_TEXT_ENTER(kSpinTextId, CSpinCtrldB::OnTextEnter)
    EVT_SPIN_UP(kSpinButtonId, CSpinCtrldB::OnSpinUp)
    EVT_SPIN_DOWN(kSpinButtonId, CSpinCtrldB::OnSpinDown)
wxEND_EVENT_TABLE()

bool CSpinCtrldB::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    // The limits are copied once here; the two limit setters can replace them later.
    const CLimits& limits = CLimits::GetOrDefault();
    m_model = CSpinDbValue();
    m_model.m_min = limits.GetMinGainDb();
    m_model.m_max = limits.GetMaxGainDb();

    const STextAndSpin children =
        CreateTextAndSpin(this, kSpinTextId, kSpinButtonId, wxS("-12.0 dB"), 8, size == wxDefaultSize);
    m_textCtrl = children.m_text;
    m_spin = children.m_spin;
    // A factor of 1.0 is 0 dB; this write also replaces the sizing text in the field.
    SetValue(DbFromLinear(1.0));
    return true;
}

double CSpinCtrldB::GetLinear() const { return LinearFromDb(m_model.m_value); }

bool CSpinCtrldB::SetValue(double db)
{
    if (!m_model.SetValue(db))
        return false;
    if (m_textCtrl)
        m_textCtrl->SetValue(m_model.GetText());
    return true;
}

bool CSpinCtrldB::SetLinear(double factor) { return SetValue(DbFromLinear(factor)); }

bool CSpinCtrldB::Enable(bool enable)
{
    if (!m_spin || !m_textCtrl)
        return false;
    return m_spin->Enable(enable) && m_textCtrl->Enable(enable);
}

void CSpinCtrldB::OnTextEnter(wxCommandEvent&)
{
    // With an upper limit of 6, typing 9 stores 6, shows "6.0 dB" and still posts.
    double db = 0.0;
    // Bad text stays as typed; the focus stays in the field.
    if (CSpinDbValue::ParseEntry(m_textCtrl->GetValue(), db) && SetValue(db))
        PostSpinEvent(this, EVT_SPINCTRL_DB);
}

void CSpinCtrldB::OnSpinUp(wxSpinEvent&)
{
    // Posts at a limit too, with the value unchanged.
    SetValue(m_model.m_value + m_model.m_step);
    PostSpinEvent(this, EVT_SPINCTRL_DB);
}

void CSpinCtrldB::OnSpinDown(wxSpinEvent&)
{
    // From -3.0 dB one step of 0.1 leads to -3.1 dB.
    SetValue(m_model.m_value - m_model.m_step);
    PostSpinEvent(this, EVT_SPINCTRL_DB);
}

}  // namespace Widgets
