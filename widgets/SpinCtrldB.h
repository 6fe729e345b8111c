#pragma once
// The decibel spin control: a gain with one decimal within the key limits' gain range, a
// text field taking typed decimals and a spin button stepping 0.1 dB. Posts EVT_SPINCTRL_DB
// for the user's changes (also at a limit); SetValue sends nothing. GUI thread only.
#include "widgets/ArrowSpinButton.h"
#include <wx/textctrl.h>

#include "widgets/PnlCustomBase.h"
#include "widgets/logic/SpinDbValue.h"

namespace Widgets {

class CSpinCtrldB : public CPnlCustomBase {
public:
    CSpinCtrldB() = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    double GetValue() const { return m_model.m_value; }
    double GetLinear() const;
    // Clamped, zero below the step, shown as "%.1f dB"; NaN answers false and changes
    // nothing, every other value true.
    bool SetValue(double db);
    bool SetLinear(double factor);
    // Neither tests nor re-renders the current value.
    void SetLowerLimit(double db) { m_model.m_min = db; }
    void SetUpperLimit(double db) { m_model.m_max = db; }

    bool Disable() { return Enable(false); }
    // Spin button, then text field, stopping at the first that does not change.
    bool Enable(bool enable = true) override;

    CArrowSpinButton* GetSpinButton() const { return m_spin; }
    wxTextCtrl* GetTextCtrl() const { return m_textCtrl; }

private:
    void OnTextEnter(wxCommandEvent& event);
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);

    CArrowSpinButton* m_spin = nullptr;
    wxTextCtrl* m_textCtrl = nullptr;
    CSpinDbValue m_model;

    wxDECLARE_DYNAMIC_CLASS(CSpinCtrldB);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
