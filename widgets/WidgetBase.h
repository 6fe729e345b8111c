#pragma once
// The base of every owner-drawn widget: a plain window that paints double-buffered and
// anti-aliased in one of four colour sets chosen by its state, turns mouse events into
// hooks, reports a completed left click as wxEVT_BUTTON and can repeat clicks while the
// button is held (the shared button state machine, with its timers on the clock seam).
// While it holds a focus that Tab moved there, it shows its ring and the keys of its role
// click it (Space presses a button); a focus that a click or a page command placed leaves
// every key to the page and the frame (Space plays).
// Registered by name ("CWidgetBase"), like every widget class, for the layout handler.
// GUI thread only.
#include <array>
#include <memory>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

#include "kivo/widget/ButtonMachine.h"
#include "widgets/logic/ButtonRules.h"

class wxDC;
class wxKeyEvent;

namespace Widgets {

enum EWidgetState { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

struct SWidgetColours {
    wxColour m_background;  // fill of the whole client area
    wxColour m_frame;       // outline of a widget body
    wxColour m_face;        // fill of a widget body
    wxColour m_symbol;      // symbols and marks; outline of the base body
    wxColour m_text;        // label text
};

class CWidgetBase : public wxWindow {
public:
    // Two-step creation: the window comes with Create.
    CWidgetBase();
    CWidgetBase(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    // Releases a mouse capture still held and stops the repeat: a click handler may
    // destroy the widget while it is pressed.
    ~CWidgetBase() override;

    // Creates the window, named "panel".
    virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0);

    // Hiding ends hover, press and repeat without a click.
    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;
    // The background of all four colour sets.
    bool SetBackgroundColour(const wxColour& colour) override;
    // Keeps a copy as the widget's drawing font.
    bool SetFont(const wxFont& font) override;

    // Tab and Shift+Tab stop at the widgets the user acts on; decorations answer false.
    bool AcceptsFocusFromKeyboard() const override { return true; }
    // Gives window the focus as Tab or Shift+Tab does: a widget there shows its focus ring
    // and takes the keys of its role for as long as it holds that focus.
    static void FocusFromTab(wxWindow& window);
    // Holds the focus that Tab or Shift+Tab last gave, and no mouse press on a widget came
    // since: the ring shows, the keys of the widget's role click it.
    bool HasKeyboardFocus() const;
    // text itself when it reads at minimum contrast on ground, else the nearest theme colour
    // that does (black or white when none does).
    static wxColour Legible(const wxColour& text, const wxColour& ground, double minimum);

    // Reports a click as wxEVT_BUTTON, processed at once, unless AcceptClick refuses.
    void SendClick() { m_machine->Click(); }
    void SetAutoRepeat(bool on) { m_machine->SetAutoRepeat(on); }
    void StopRepeat() { m_machine->StopRepeat(); }
    // Disabled on the widget's own flag (a disabled parent does not count), then pressed,
    // hover, normal.
    EWidgetState GetState() const;
    // The face colour of the normal set.
    void SetColour(const wxColour& colour);
    void SetThemeCursor(int index);
    // 5 × the GUI scale factor.
    double GetCornerRadius() const;
    static double GetScale();

    const std::array<SWidgetColours, 4>& GetColourSets() const { return m_colours; }
    const wxFont& GetWidgetFont() const { return m_font; }
    bool IsHover() const { return m_machine->IsHover(); }
    bool IsPressed() const { return m_machine->IsPressed(); }
    bool IsRepeatRunning() const { return m_machine->IsRepeatRunning(); }
    int GetRepeatCount() const { return m_machine->GetRepeatCount(); }
    wxPoint GetPressPoint() const;

    // Paints into the cached bitmap (made anew when the client size changed) and answers
    // it; the paint handler copies it onto the window.
    const wxBitmap& PaintToCache();
    const wxBitmap* GetCachedBitmap() const { return m_bitmap.get(); }
    // Paints into the cache and copies it onto dc at (0, 0), plainly.
    void PaintOnto(wxDC& dc);

protected:
    virtual void OnMouse(wxMouseEvent& event);
    virtual void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnEraseBackground(wxEraseEvent& event) {}
    virtual void DrawBackground(wxDC& dc, int width, int height, const SWidgetColours& colours);
    virtual void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours);
    // Drawn over the widget while it holds a focus that Tab or Shift+Tab moved there: a ring
    // in the normal set's symbol colour, at 3:1 or more on the background.
    virtual void DrawFocusRing(wxDC& dc, int width, int height);
    virtual void OnMouseEnter() {}
    // Also when hidden and when the capture is lost.
    virtual void OnMouseLeave() {}
    // Left press and left double click.
    virtual void OnLeftDown() {}
    virtual void OnLeftUp() {}
    virtual void OnRightDown() {}
    virtual void OnRightUp() {}
    // False refuses the click; widgets that change their value on a click do it here.
    virtual bool AcceptClick() { return true; }
    // The keys that click the widget while it holds the keyboard focus; the rest go on to
    // the page and the frame.
    virtual EKeyRole GetKeyRole() const { return EKeyRole::kNone; }
    virtual void OnLeftDClick() {}
    // Motion with no button held.
    virtual void OnMouseMove(const wxPoint& pos) {}
    // Any event while pressed whose position differs from the press point.
    virtual void OnDrag(const wxPoint& pressPoint, const wxPoint& pos) {}

    // Centres text in rect (halves truncated toward zero), shifted by xOffset, in the
    // widget's font and the given colour.
    void DrawLabel(wxDC& dc, const wxRect& rect, const wxColour& colour, const wxString& text, int xOffset = 0);
    void InitColours();
    // Reports one click (also each repeat) as wxEVT_BUTTON, processed at once.
    virtual void DoSendClick();

    std::array<SWidgetColours, 4> m_colours;
    wxFont m_font;

private:
    class CHost;
    friend class CHost;
    void Init();
    void OnFocusChange(wxFocusEvent& event);
    // Before the frame's keys: a key of the widget's role clicks it and goes no further.
    void OnCharHook(wxKeyEvent& event);

    std::unique_ptr<CHost> m_host;
    std::unique_ptr<Kivo::Widget::CButtonMachine> m_machine;
    std::unique_ptr<wxBitmap> m_bitmap;
    wxSize m_bitmapSize;

    wxDECLARE_DYNAMIC_CLASS(CWidgetBase);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
