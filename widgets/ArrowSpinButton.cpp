/*
 * Keeps a position within a range and changes it by one per click, in the direction given by the
 * half of the window that was pressed. The widget base calls DoSendClick and Draw; both use IsUpAt
 * on the press point, so the arrow shown as held is the one that counts. GetArrowRect splits the
 * window at the same middle line as IsUpAt, and the two must stay in step.
 */
#include "widgets/ArrowSpinButton.h"

#include <algorithm>
#include <wx/dc.h>

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CArrowSpinButton, CWidgetBase);

CArrowSpinButton::CArrowSpinButton() { SetAutoRepeat(true); }

CArrowSpinButton::CArrowSpinButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
{
    SetAutoRepeat(true);
    // The qualified name states that this class's own Create runs; virtual dispatch would not
    // reach a derived override from a constructor.
    CArrowSpinButton::Create(parent, id, pos, size, style);
}

bool CArrowSpinButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!CWidgetBase::Create(parent, id, pos, size, style))
        return false;
    SetName(wxS("wxSpinButton"));
    return true;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
void CArrowSpinButton::SetValue(int value) { m_value = std::clamp(value, m_min, std::max(m_min, m_max)); }

void CArrowSpinButton::SetRange(int min, int max)
{
    m_min = min;
    // A reversed range collapses to its minimum: SetRange(10, 5) gives 10 to 10.
    m_max = std::max(min, max);
    // Brings the old position into the new range, for example 80 to 50 after SetRange(0, 50). No
    // event is sent.
    SetValue(m_value);
}

bool CArrowSpinButton::IsUpAt(const wxPoint& pos) const
{
    const wxSize size = GetClientSize();
    return IsVertical() ? pos.y < size.y / 2 : pos.x >= size.x / 2;
}

wxRect CArrowSpinButton::GetArrowRect(bool up) const
{
    const wxSize size = GetClientSize();
    if (IsVertical()) {
        const int half = size.y / 2;
        // The lower half takes the odd pixel: a height of 21 gives 10 rows for up and 11 for down.
        return up ? wxRect(0, 0, size.x, half) : wxRect(0, half, size.x, size.y - half);
    }
    const int half = size.x / 2;
    return up ? wxRect(half, 0, size.x - half, size.y) : wxRect(0, 0, half, size.y);
}

void CArrowSpinButton::DoSendClick()
{
    const bool up = IsUpAt(GetPressPoint());
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, GetId());
    event.SetEventObject(this);
    // In a range of 0 to 100, a step up from 100 gives 0 with wxSP_WRAP and stays at 100 without
    // it. The event is sent in both cases.
    int next = m_value + (up ? 1 : -1);
    if (next > m_max)
        next = HasFlag(wxSP_WRAP) ? m_min : m_max;
    else if (next < m_min)
        next = HasFlag(wxSP_WRAP) ? m_max : m_min;
    // The event carries the proposed position, while GetValue still returns the old one inside a
    // handler.
    event.SetPosition(next);
    // A handler's veto keeps the position.
    if (GetEventHandler()->ProcessEvent(event) && !event.IsAllowed())
        return;
    m_value = next;
}

void CArrowSpinButton::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    const bool pressed = GetState() == kPressed;
    const bool pressedUp = pressed && IsUpAt(GetPressPoint());
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    // The corner radius is a fifth of the shorter side, at most 3: 2 for 10 pixels, 3 from 15 up.
    dc.DrawRoundedRectangle(0, 0, width, height, std::min(3.0, 0.2 * std::min(width, height)));
    // The held arrow's half is drawn in the symbol colour's face.
    for (const bool up : {true, false}) {
        wxRect rect = GetArrowRect(up);
        const bool held = pressed && pressedUp == up;
        if (held) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(colours.m_frame, wxBRUSHSTYLE_SOLID));
            // Deflate changes the rectangle it is called on, so a copy is used and the arrow below
            // is still placed in the full half.
            dc.DrawRectangle(wxRect(rect).Deflate(1));
        }
        // Leaves about three pixels on each side: a half of 16 by 12 gives side 6 and h 3. The
        // minimums keep a visible arrow in a tiny window.
        const int side = std::max(3, std::min(rect.width, rect.height) - 6);
        const int cx = rect.x + rect.width / 2;
        const int cy = rect.y + rect.height / 2;
        const int h = std::max(2, side / 2);
        wxPoint tri[3];
        if (IsVertical()) {
            const int dir = up ? -1 : 1;
            tri[0] = wxPoint(cx - side / 2, cy - dir * h / 2);
            // Adds the odd pixel lost by the division: side 7 spans from -3 to +4.
            tri[1] = wxPoint(cx + side / 2 + side % 2, cy - dir * h / 2);
            tri[2] = wxPoint(cx, cy + dir * (h - h / 2));
        } else {
            const int dir = up ? 1 : -1;
            tri[0] = wxPoint(cx - dir * h / 2, cy - side / 2);
            tri[1] = wxPoint(cx - dir * h / 2, cy + side / 2 + side % 2);
            tri[2] = wxPoint(cx + dir * (h - h / 2), cy);
        }
        const wxColour& arrow = held ? colours.m_face : colours.m_symbol;
        dc.SetPen(wxPen(arrow, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(arrow, wxBRUSHSTYLE_SOLID));
        dc.DrawPolygon(3, tri);
    }
    // The line between the arrows.
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    if (IsVertical())
        dc.DrawLine(2, height / 2, width - 2, height / 2);
    else
        dc.DrawLine(width / 2, 2, width / 2, height - 2);
}

}  // namespace Widgets
