#pragma once
// The template spin controls: a text field showing the value with its unit, a spin button
// beside it and two hidden step buttons. TSpinCtrl<T> (int or double) holds the behaviour
// over the value logic of TSpinValue; the six small subclasses fix unit, range, step and
// initial value and are the names the layouts use. A user's change is posted as
// EVT_SPINCTRL_CHANGED; SetValue sends nothing. GUI thread only.
#include "widgets/ArrowSpinButton.h"
#include <wx/textctrl.h>

#include "widgets/PnlCustomBase.h"
#include "widgets/SpinButtons.h"
#include "widgets/logic/SpinValue.h"

namespace Widgets {

// Child ids inside the composite spin controls.
enum ESpinChildId { kSpinTextId = 30500, kSpinButtonId = 30501, kSpinPlusId = 30502, kSpinMinusId = 30503 };

// The registered base of the template controls: its event table routes the children's
// events to the virtual handlers, which do nothing here.
class CSpinCtrl_ : public CPnlCustomBase {
public:
    CSpinCtrl_() = default;

    virtual void OnTextEnter(wxCommandEvent& event) {}
    virtual void OnSpinUp(wxSpinEvent& event) {}
    virtual void OnSpinDown(wxSpinEvent& event) {}
    virtual void OnPlus(wxCommandEvent& event) {}
    virtual void OnMinus(wxCommandEvent& event) {}
    virtual bool Disable() { return true; }

private:
    wxDECLARE_DYNAMIC_CLASS(CSpinCtrl_);
    wxDECLARE_EVENT_TABLE();
};

template <class T>
class TSpinCtrl : public CSpinCtrl_, public TSpinValue<T> {
public:
    TSpinCtrl() = default;

    // Builds the text field, the spin button and the hidden step buttons; then limits
    // -100 to 100, no unit and the value 1.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    virtual T GetValue() const { return this->m_value; }
    // False and no change outside [m_min, m_max]; shows the stored value. Sends nothing.
    virtual bool SetValue(T value);
    virtual void SetStep(T step) { this->m_step = step; }

    // Re-renders the value and fits the text field to the upper limit's text.
    void SetUnit(const wxString& unit, bool space);
    wxString FormatValue(T value) const { return this->Format(value); }
    // Text extent in the field's font + 12 × its content scale; the height stays.
    static void FitTextWidth(wxTextCtrl* field, const wxString& text);

    bool Disable() override { return Enable(false); }
    // Spin button, text field, plus, minus, stopping at the first that does not change;
    // true only when all four changed. The panel itself keeps its state.
    bool Enable(bool enable = true) override;

    void OnTextEnter(wxCommandEvent& event) override;
    void OnSpinUp(wxSpinEvent& event) override { Step(true); }
    void OnSpinDown(wxSpinEvent& event) override { Step(false); }
    void OnPlus(wxCommandEvent& event) override { Step(true); }
    void OnMinus(wxCommandEvent& event) override { Step(false); }

    CArrowSpinButton* GetSpinButton() const { return m_spin; }
    wxTextCtrl* GetTextCtrl() const { return m_textCtrl; }
    CButtonPlus* GetPlus() const { return m_plus; }
    CButtonMinus* GetMinus() const { return m_minus; }

protected:
    // Limits, unit and value of a subclass, in the order its Create sets them.
    void Configure(T step, T min, T max, const wxString& unit, bool space, T initial);

private:
    void Step(bool up);
    void PostChanged();

    CArrowSpinButton* m_spin = nullptr;
    wxTextCtrl* m_textCtrl = nullptr;
    CButtonPlus* m_plus = nullptr;
    CButtonMinus* m_minus = nullptr;
    bool m_fitToContent = false;
};

extern template class TSpinCtrl<int>;
extern template class TSpinCtrl<double>;

#define VASK_SPIN_SUBCLASS(Name, Type)                                                                              \
    class Name : public TSpinCtrl<Type> {                                                                           \
    public:                                                                                                         \
        bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override; \
                                                                                                                    \
    private:                                                                                                        \
        wxDECLARE_DYNAMIC_CLASS(Name);                                                                              \
    }

// No unit, -100 to 100, step 1, value 1.
VASK_SPIN_SUBCLASS(CSpinCtrl, int);
// "cent", the detune limits, step 1, value 0.
VASK_SPIN_SUBCLASS(CSpinCtrlCent, int);
// "%", 0 to 100, step 1, value 0.
VASK_SPIN_SUBCLASS(CSpinCtrlPercent, int);
// "ms", 0 to 1000, step 5, value 0.
VASK_SPIN_SUBCLASS(CSpinCtrlTimeMs, int);
// No unit, -100.0 to 100.0, step 1.0, value 1.0.
VASK_SPIN_SUBCLASS(CSpinCtrlDouble, double);

#undef VASK_SPIN_SUBCLASS

// A gain in dB, -9.0 to 9.0 in steps of 0.5, value 0.0.
class CSpinCtrldB2 : public TSpinCtrl<double> {
public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    // 10 ^ (value / 20).
    virtual double GetLinear() const;
    // SetValue of 20 × log10(factor): a negative or NaN factor answers false, 0 (-inf dB)
    // is out of range.
    virtual bool SetLinear(double factor);

private:
    wxDECLARE_DYNAMIC_CLASS(CSpinCtrldB2);
};

}  // namespace Widgets
