#pragma once
// The owner-drawn one-line text editor over CTextEditModel: draws the text, the selection
// band and a blinking caret (500 ms on the clock seam), types the allowed characters,
// talks to the clipboard through its seam, and posts a wxEVT_TEXT with the whole text for
// every change by the user. SetValue posts nothing. Its editing keys (Home, End, arrows,
// Backspace, Delete, Ctrl+A/C/X/V) are its own while it has the focus; Tab moves on.
// GUI thread only.
#include <memory>
#include <wx/timer.h>

#include "kivo/app/Clock.h"
#include "widgets/WidgetBase.h"
#include "widgets/logic/TextEditModel.h"

namespace Widgets {

class CTextCtrl : public CWidgetBase {
public:
    static constexpr int kBlinkMs = 500;

    CTextCtrl();
    CTextCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
    ~CTextCtrl() override;

    const wxString& GetValue() const { return m_model.GetValue(); }
    // Caret and selection stay, clamped to the new text.
    void SetValue(const wxString& text);
    void MoveCaretToEnd();
    void SetCaret(int index);
    bool SetFont(const wxFont& font) override;

    int MoveCaret(bool right) { return m_model.MoveCaret(right); }
    int ExtendSelection(bool right) { return m_model.ExtendSelection(right); }
    bool InsertChar(wxUniChar character) { return m_model.InsertChar(character); }
    bool DeleteBackward() { return m_model.DeleteBackward(); }
    bool DeleteForward() { return m_model.DeleteForward(); }
    void Copy();
    bool Cut();
    // Inserts the clipboard's allowed characters, each posting its own wxEVT_TEXT.
    void Paste();
    void SelectAll() { m_model.SelectAll(); }
    void SetSelection(int anchor, int end) { m_model.SetSelection(anchor, end); }
    void ClearSelection() { m_model.ClearSelection(); }
    wxString GetSelectedText() const { return m_model.GetSelectedText(); }
    int PositionToX(int n) const { return m_model.PositionToX(n); }
    int XToPosition(int x) const { return m_model.XToPosition(x); }

    const CTextEditModel& GetModel() const { return m_model; }
    bool IsCaretVisible() const { return m_caretVisible; }
    // Focused: enabled (with its parents) and holding the keyboard focus.
    bool IsFocused() const;
    // Also starts the caret's blink when the focus is there at once.
    void SetFocus() override;

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    // The focused field's frame is its focus mark.
    void DrawFocusRing(wxDC&, int, int) override {}
    void OnMouse(wxMouseEvent& event) override;
    void OnMouseEnter() override { SetThemeCursor(16); }
    void OnMouseLeave() override { SetThemeCursor(0); }
    void OnLeftUp() override;
    void OnLeftDClick() override;
    void OnDrag(const wxPoint& pressPoint, const wxPoint& pos) override;

private:
    void Init();
    void OnCharHook(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    // One key through the key table, with its effects on the window; answers whether the
    // table used it.
    bool ApplyKey(const SKeyPress& key);
    // withCharacter false leaves the Unicode character out: only the key code counts.
    static SKeyPress KeyPress(const wxKeyEvent& event, bool withCharacter);
    void OnCaretTimer(wxTimerEvent& event) { ToggleCaret(); }
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void ToggleCaret();
    void RestartCaretBlink();
    void PostText();
    void UpdateMeasure();

    CTextEditModel m_model;
    std::unique_ptr<Kivo::ITimer> m_caretTimer;
    bool m_caretVisible = true;
    bool m_dragging = false;
    bool m_doubleClicked = false;
    // Where the last mouse event happened, in client coordinates.
    wxPoint m_mouse;

    wxDECLARE_DYNAMIC_CLASS(CTextCtrl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
