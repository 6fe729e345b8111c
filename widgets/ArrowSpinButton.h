#pragma once
// An owner-drawn spin button: an up and a down arrow (left and right with wxSP_HORIZONTAL)
// that report wxEVT_SPIN_UP and wxEVT_SPIN_DOWN, repeated while held. It keeps a position in
// a range like the toolkit's spin button, wrapping with wxSP_WRAP, and stands in for it in
// the spin controls so that the arrows fit a narrow column. GUI thread only.
#include <wx/spinbutt.h>

#include "widgets/WidgetBase.h"

namespace Widgets {

class CArrowSpinButton : public CWidgetBase {
public:
    CArrowSpinButton();
    // Named "wxSpinButton", like the toolkit's control it replaces.
    CArrowSpinButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxSP_VERTICAL | wxSP_WRAP);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxSP_VERTICAL | wxSP_WRAP) override;

    int GetValue() const { return m_value; }
    void SetValue(int value);
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    void SetRange(int min, int max);
    bool IsVertical() const { return !HasFlag(wxSP_HORIZONTAL); }

    // The arrow the press point lies on: true for up (the upper or the right half).
    bool IsUpAt(const wxPoint& pos) const;
    wxRect GetArrowRect(bool up) const;

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    void DoSendClick() override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;

    wxDECLARE_DYNAMIC_CLASS(CArrowSpinButton);
};

}  // namespace Widgets
