#pragma once
// The three-arrow spin control: a text field above three horizontal spin buttons for
// coarse linear steps, semitone steps and tenth-of-a-semitone steps. CSpinCtrlEx<double>
// holds the behaviour over CSpinExValue; CSpinCtrlFreq is the frequency in Hz. Every
// arrow and every accepted entry posts EVT_SPINCTRL_EX (also at a limit); SetValue sends
// nothing. GUI thread only.
#include <type_traits>
#include "widgets/ArrowSpinButton.h"
#include <wx/textctrl.h>

#include "widgets/PnlCustomBase.h"
#include "widgets/logic/SpinExValue.h"

namespace Widgets {

enum ESpinExChildId { kSpinExCoarseId = 30501, kSpinExSemitoneId = 30502, kSpinExFineId = 30503 };

// The registered base: its event table routes the children's events to the virtual
// handlers, which do nothing here.
class CSpinCtrlEx_ : public CPnlCustomBase {
public:
    CSpinCtrlEx_() = default;

    virtual void OnTextEnter(wxCommandEvent& event) {}
    virtual void OnCoarseUp(wxSpinEvent& event) {}
    virtual void OnCoarseDown(wxSpinEvent& event) {}
    virtual void OnSemitoneUp(wxSpinEvent& event) {}
    virtual void OnSemitoneDown(wxSpinEvent& event) {}
    virtual void OnFineUp(wxSpinEvent& event) {}
    virtual void OnFineDown(wxSpinEvent& event) {}
    virtual bool Disable() { return true; }

private:
    wxDECLARE_DYNAMIC_CLASS(CSpinCtrlEx_);
    wxDECLARE_EVENT_TABLE();
};

template <class T>
class CSpinCtrlEx : public CSpinCtrlEx_ {
    static_assert(std::is_same_v<T, double>);

public:
    CSpinCtrlEx() = default;

    // The text field is (width - 40) wide, or 55 without a width, with a 16-point font
    // when both sides are given; the spin buttons are 40 × (field height - 5). Limits
    // -100 to 100, no unit.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    bool Disable() override { return Enable(false); }
    // Coarse, semitone and fine buttons, then the text field, stopping at the first that
    // does not change; true only when all four changed.
    bool Enable(bool enable = true) override;

    void OnTextEnter(wxCommandEvent& event) override;
    void OnCoarseUp(wxSpinEvent& event) override { Apply(CSpinExValue::CoarseUp(m_model.m_value)); }
    void OnCoarseDown(wxSpinEvent& event) override { Apply(CSpinExValue::CoarseDown(m_model.m_value)); }
    void OnSemitoneUp(wxSpinEvent& event) override { Apply(m_model.m_value * CSpinExValue::kSemitone); }
    void OnSemitoneDown(wxSpinEvent& event) override { Apply(m_model.m_value / CSpinExValue::kSemitone); }
    void OnFineUp(wxSpinEvent& event) override { Apply(m_model.m_value * CSpinExValue::kFine); }
    void OnFineDown(wxSpinEvent& event) override { Apply(m_model.m_value / CSpinExValue::kFine); }

    virtual T GetValue() const { return m_model.m_value; }
    // Clamped into the limits and shown; always true. Sends nothing.
    virtual bool SetValue(T value);
    virtual wxString FormatValue(T value) const { return m_model.FormatValue(value); }

    // Fits the text field to the upper limit's text + 8 × the GUI scale; does not
    // re-render the value.
    void SetUnit(const wxString& unit, bool space);

    // The lowest and highest value; neither clamps nor re-renders the current value.
    void SetLimits(T min, T max);

    wxTextCtrl* GetTextCtrl() const { return m_textCtrl; }
    CArrowSpinButton* GetCoarse() const { return m_coarse; }
    CArrowSpinButton* GetSemitone() const { return m_semitone; }
    CArrowSpinButton* GetFine() const { return m_fine; }

private:
    void Apply(T value);

    CArrowSpinButton* m_coarse = nullptr;
    CArrowSpinButton* m_semitone = nullptr;
    CArrowSpinButton* m_fine = nullptr;
    wxTextCtrl* m_textCtrl = nullptr;
    CSpinExValue m_model;
    bool m_fitToContent = false;
    // The large field's height, -1 for the toolkit's own.
    int m_fieldHeight = -1;
};

extern template class CSpinCtrlEx<double>;

// A frequency from 20 to 20000 Hz, shown as "20Hz".
class CSpinCtrlFreq : public CSpinCtrlEx<double> {
public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CSpinCtrlFreq);
};

}  // namespace Widgets
