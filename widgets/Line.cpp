/*
 * Paints one straight line through the middle of the control, its direction chosen by the stored
 * kind at each paint.
 */
#include "widgets/Line.h"

#include <wx/dc.h>

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CLine, CWidgetBase);

CLine::CLine(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
}

void CLine::SetKind(int kind)
{
    // Before the native window exists there is nothing to repaint; the first paint reads the
    // stored kind.
    m_kind = kind;
    if (GetHandle())
        Refresh();
}

void CLine::Draw(wxDC& dc, int width, int height, const SWidgetColours&)
{
    const wxColour& face = m_colours[kNormal].m_face;
    dc.SetPen(wxPen(face, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(face, wxBRUSHSTYLE_SOLID));
    if (m_kind == 0)
        dc.DrawLine(0, height / 2, width, height / 2);
    else
        dc.DrawLine(width / 2, 0, width / 2, height);
}

}  // namespace Widgets
