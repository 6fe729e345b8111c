#pragma once
// Owner-drawn buttons. CButtonBase draws a rounded rectangle through an off-screen bitmap
// and runs the hover/press/capture/auto-repeat/flash behaviour of CButtonMachine; CButton
// adds a centred label. GUI thread.
#include <memory>
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

#include "kivo/widget/ButtonColours.h"
#include "kivo/widget/ButtonMachine.h"

namespace Kivo::Widget {

wxColour ToColour(const SRgba& rgba);

class CButtonBase : public wxControl {
public:
    CButtonBase();
    CButtonBase(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    // Releases a mouse capture the button still holds and stops both timers: a click
    // handler may close the window while the button is pressed.
    ~CButtonBase() override;

    virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0);

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;
    void SetFrameColour(const wxColour& colour);
    void SetTextColour(const wxColour& colour);

    void SetAutoRepeat(bool on) { m_machine->SetAutoRepeat(on); }
    // The pressed look for 250 ms.
    void Flash() { m_machine->Flash(); }
    // 3 disabled, 2 pressed, 1 hover, 0 normal.
    int GetState() const { return m_machine->GetState(); }
    // The text's extent in the button's font, at the window's content scale.
    wxSize GetTextSize(const wxString& text) const;
    void DrawCentredText(wxDC& dc, const wxRect& rect, const wxColour& colour, const wxString& text,
                         int xOffset = 0) const;
    // A wxEVT_BUTTON with the button's id and the toggle flag, unless IsClickable refuses.
    void SendClick() { m_machine->Click(); }

    const TColourSets& GetColourSets() const { return m_colours; }
    const wxFont& GetDrawFont() const { return m_font; }
    // The dark-appearance flag, read from the system once at construction.
    bool IsDarkAppearance() const { return m_dark; }
    void SetDarkAppearance(bool dark);
    // Paints the button into its cached bitmap (made anew when the client size changed)
    // and answers it; the paint handler copies it onto the window.
    const wxBitmap& PaintToCache();
    const wxBitmap* GetCachedBitmap() const { return m_bitmap.get(); }
    const CButtonMachine& GetMachine() const { return *m_machine; }

protected:
    virtual void OnMouse(wxMouseEvent& event);
    virtual void OnCaptureLost(wxMouseCaptureLostEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnEraseBackground(wxEraseEvent& event) {}
    virtual void UpdateColours() {}
    virtual void DrawButton(wxDC& dc, int width, int height, const TColourSet& colours);
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void OnPress() {}
    virtual void OnRelease() {}
    virtual void OnRightDown() {}
    virtual void OnRightUp() {}
    virtual bool IsClickable() { return true; }
    virtual void OnDoubleClick() {}
    virtual void OnMotion(const wxPoint& pos) {}
    virtual void OnDrag(const wxPoint& from, const wxPoint& to) {}

    TColourSets m_colours;
    wxFont m_font;
    unsigned char m_toggle = 0;

private:
    class CHost;
    friend class CHost;
    void Init();
    void OnChar(wxKeyEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event) {}
    void DoSendClick();

    std::unique_ptr<CHost> m_host;
    std::unique_ptr<CButtonMachine> m_machine;
    std::unique_ptr<wxBitmap> m_bitmap;
    wxSize m_bitmapSize;
    bool m_dark = false;

    wxDECLARE_EVENT_TABLE();
};

class CButton : public CButtonBase {
public:
    CButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = 0);
    void SetLabel(const wxString& label) override;
    wxString GetButtonLabel() const { return m_label; }

protected:
    void DrawButton(wxDC& dc, int width, int height, const TColourSet& colours) override;

    wxString m_label;
};

// The tab of the librarian's tab bar: a bold label, a dark red look when active and a
// tinted transparent one when not, and an accessible text that says so.
class CTabBarButton : public CButton {
public:
    CTabBarButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    // Repaints only when the value changes.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // The extra description of the accessible text.
    void SetAccessibleLabel(const wxString& text);
    // "<label> <description> button", and " (active)": the window text and help text.
    void UpdateAccessibleName();
    void UpdateColours() override;
    // The font's pixel height: 12 scaled twice by the display scale, truncated each time.
    static int FontPixelHeight();

private:
    bool m_active = false;
    wxString m_title;
};

}  // namespace Kivo::Widget
