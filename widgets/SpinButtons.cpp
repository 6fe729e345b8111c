/*
 * Draws a plus and a minus button on a common rounded body and makes both repeat while held. Each
 * Draw paints the body first, which leaves the pen set for the sign. Clicks and their repetition
 * are left to CWidgetBase.
 */
#include "widgets/SpinButtons.h"

#include <wx/dc.h>

namespace Widgets {

namespace {

// The rounded body both buttons share; then the pen for the sign.
void DrawStepBody(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(1, 1, w - 2, h - 2, 5.0);
    dc.SetPen(wxPen(colours.m_text, 2, wxPENSTYLE_SOLID));
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CButtonPlus, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonMinus, CWidgetBase);

// Dynamic creation uses this constructor, so it must switch on the repeat as the other one does.
CButtonPlus::CButtonPlus() { SetAutoRepeat(true); }

CButtonPlus::CButtonPlus(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
    SetAutoRepeat(true);
}

void CButtonPlus::Draw(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    DrawStepBody(dc, w, h, colours);
    const int a = w - 2;
    const int b = h - 2;
    // The 1 undoes the body's inset. At 25 x 25, a and b are 23, so both strokes run from 6 to 18
    // and cross at 12.
    dc.DrawLine(a / 2 + 1, b / 4 + 1, a / 2 + 1, 3 * b / 4 + 1);
    dc.DrawLine(a / 4 + 1, b / 2 + 1, 3 * a / 4 + 1, b / 2 + 1);
}

CButtonMinus::CButtonMinus() { SetAutoRepeat(true); }

CButtonMinus::CButtonMinus(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
    SetAutoRepeat(true);
}

void CButtonMinus::Draw(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    DrawStepBody(dc, w, h, colours);
    dc.DrawLine((w - 2) / 4 + 1, (h - 2) / 2 + 1, (3 * w - 6) / 4 + 1, (h - 2) / 2 + 1);
}

}  // namespace Widgets
