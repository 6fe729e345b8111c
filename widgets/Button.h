#pragma once
// The rounded push button with a centred label, and its segment, symbol and zoom variants.
// Each draws its body into the widget base's buffer; the base reports the click.
// GUI thread only.
#include "widgets/WidgetBase.h"

namespace Widgets {

class CButton : public CWidgetBase {
public:
    // The layout path: an empty label.
    CButton() = default;
    // The label starts as the window's name, "panel".
    CButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = 0);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kButton; }

    wxString m_label;

private:
    wxDECLARE_DYNAMIC_CLASS(CButton);
};

// One segment of a joined bar: 0 left, 1 middle, 2 right; other positions draw no body.
class CButtonSegment : public CButton {
public:
    CButtonSegment() = default;
    CButtonSegment(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0);

    // No refresh: the owner repaints the segments whose flag changed.
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    void SetSegmentPosition(int position) { m_position = position; }
    int GetSegmentPosition() const { return m_position; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    bool m_selected = false;
    int m_position = 0;

    wxDECLARE_DYNAMIC_CLASS(CButtonSegment);
};

// A button with a symbol instead of its label; repeats its click while held.
class CButtonSymbol : public CButton {
public:
    enum ESymbol { kNone = 0, kMinus = 1, kPlus = 2, kLeftArrow = 3, kRightArrow = 4 };

    CButtonSymbol();
    CButtonSymbol(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);

    // Shows on the next repaint.
    void SetSymbol(int kind) { m_symbol = kind; }
    int GetSymbol() const { return m_symbol; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    int m_symbol = kNone;

    wxDECLARE_DYNAMIC_CLASS(CButtonSymbol);
};

// A labelled button with a magnifier on its left: 0 none, 1 fit, 2 zoom in, 3 zoom out.
class CButtonZoom : public CButton {
public:
    CButtonZoom() = default;
    CButtonZoom(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    // Shows on the next repaint.
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    void DrawMagnifier(wxDC& dc, const wxRect& rect, const SWidgetColours& colours) const;

    int m_mode = 0;

    wxDECLARE_DYNAMIC_CLASS(CButtonZoom);
};

}  // namespace Widgets
