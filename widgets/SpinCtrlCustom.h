#pragma once
// The unit-aware spin control: one bar of three owner-drawn segments, a minus on the left,
// the value with its unit in the middle and a plus on the right. The value changes by the
// side segments (repeating while held), the mouse wheel and a drag on the middle segment
// (one undo step); a right click offers "Reset" and up to two page commands, a double
// click asks for a reset. A click on the middle segment gives it the keyboard focus: the
// number is typed there (CSpinTextEntry), Up/Down/PageUp/PageDown step, Return applies,
// Escape reverts. Every user action is posted as a CSpinCtrlCustomEvent; the shown value
// changes only through SetValue and SetNoValue. GUI thread only.
#include <array>

#include <wx/weakref.h>

#include "widgets/Button.h"
#include "widgets/PnlCustomBase.h"
#include "widgets/logic/SpinCustomValue.h"
#include "widgets/logic/SpinTextEntry.h"

namespace Widgets {

enum ESpinCustomChildId { kSegmentLeftId = 30510, kSegmentRightId = 30511, kSegmentMiddleId = 30512 };

// One segment of the bar: 0 left (minus), 1 middle (label), 2 right (plus).
class CButtonSegment2 : public CButton {
public:
    enum ESegment { kLeft = 0, kMiddle = 1, kRight = 2 };

    CButtonSegment2() = default;
    CButtonSegment2(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);

    void SetSegment(int segment) { m_segment = segment; }
    int GetSegment() const { return m_segment; }
    // The middle segment of a spin control draws the typed text while the entry is active.
    void SetEntry(const CSpinTextEntry* entry) { m_entry = entry; }
    bool IsTyping() const { return m_entry && m_entry->IsActive(); }
    // Only the middle segment of a spin control is a Tab stop.
    bool AcceptsFocusFromKeyboard() const override;
    // The middle segment's value text in the segment's state: on its ground at rest, on its
    // face when hovered or pressed; a disabled value dimmed.
    wxColour ValueColour() const;

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    // The release gives the page the focus first; a middle segment that types takes it back.
    void OnLeftUp() override;
    void DrawFocusRing(wxDC& dc, int width, int height) override;
    // The middle segment's keys are the spin control's: typing and stepping.
    EKeyRole GetKeyRole() const override { return EKeyRole::kNone; }

private:
    void DrawSide(wxDC& dc, int width, int height, const SWidgetColours& colours);
    // Hovered or pressed while enabled: the middle segment's face is filled.
    bool IsFilled() const;
    void DrawEntry(wxDC& dc, int width, int height);

    int m_segment = kLeft;
    const CSpinTextEntry* m_entry = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CButtonSegment2);
};

class CSpinCtrlCustom : public CPnlCustomBase {
public:
    // Menu entry ids of the right-click menu.
    enum EMenuId { kMenuReset = 1, kMenuFirst = 2, kMenuSecond = 3 };

    CSpinCtrlCustom() = default;

    // The side segments are w / 5 wide, the middle one the rest.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // Kind, limits, step, reset and mark mode; shows nothing new until SetValue.
    void Setup(int unitKind, double min, double max, double step, bool noReset, int markMode);
    // Clamped; leaves the no-value state and shows the value. Sends nothing.
    void SetValue(double value);
    void SetNoValue();
    double GetValue() const { return m_model.m_value; }
    bool IsNoValue() const { return m_model.m_noValue; }
    // Index 0 or 1; others are ignored.
    void SetMenuItem(int index, const wxString& text, bool enabled);
    wxString FormatValue() const { return m_model.FormatValue(); }
    double GetStep() const { return m_model.GetStep(); }
    void Increment() { m_model.Increment(); }
    void Decrement() { m_model.Decrement(); }
    void SetValueFont(const wxFont& font);
    void SetControlSize(const wxSize& size);

    // The three segments; true only when all three changed. The panel keeps its state.
    bool Enable(bool enable = true) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    // The middle segment's label.
    void SetLabel(const wxString& label) override;

    CButtonSegment2* GetLeft() const { return m_left; }
    CButtonSegment2* GetRight() const { return m_right; }
    CButtonSegment2* GetMiddle() const { return m_middle; }
    const CSpinCustomValue& GetModel() const { return m_model; }
    bool IsDragging() const { return m_drag.IsDragging(); }
    const CSpinTextEntry& GetEntry() const { return m_entry; }
    // The window is a spin control's middle segment with the keyboard focus: its keys are
    // typing, not the page's shortcuts.
    static bool IsTypingIn(const wxObject* window);

private:
    void OnLeft(wxCommandEvent& event);
    void OnRight(wxCommandEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnMiddleMouse(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    // Takes the typed number when it reads as one and differs from the value.
    void ApplyTyped();
    // Ends typing: the focus goes back where it was before the field took it.
    void LeaveField();
    void Send(int kind, bool dragMove = false);

    CButtonSegment2* m_left = nullptr;
    CButtonSegment2* m_right = nullptr;
    CButtonSegment2* m_middle = nullptr;
    bool m_enabled = true;
    std::array<bool, 2> m_menuItemEnabled{};
    std::array<wxString, 2> m_menuItemText;
    CSpinCustomValue m_model;
    CSpinDrag m_drag;
    CSpinTextEntry m_entry;
    // Where the focus was before the field took it; Return and Escape give it back there.
    wxWeakRef<wxWindow> m_focusBefore;

    wxDECLARE_DYNAMIC_CLASS(CSpinCtrlCustom);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
