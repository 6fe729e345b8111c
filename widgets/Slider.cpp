/*
 * Implements a slider and a volume button that report user changes as queued command events, while
 * values set by the program stay silent. In the slider, press, drag and wheel all end in
 * ChangeByUser, which clamps, posts and repaints. Draw records the width and the thumb rectangle,
 * and the mouse methods rely on these for hit tests and for turning a position into a value, so
 * they work with the geometry of the last paint. The volume button posts its wish on a click but
 * adopts a wheel step at once.
 */
#include "widgets/Slider.h"

#include <wx/dc.h>

#include "widgets/Theme.h"

namespace Widgets {

const char* const kVolumeEventString = "_btn_volume_hack_";

namespace {

// Pen and brush get the same colour, so a shape shows no separate outline.
void FillWith(wxDC& dc, const wxColour& colour)
{
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CSlider, CWidgetBase);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonVolume, CWidgetBase);

// Just the wheel needs an entry here; press, drag, move and leave arrive through the CWidgetBase
// virtuals that the classes override.
wxBEGIN_EVENT_TABLE(CSlider, CWidgetBase)
    EVT_MOUSEWHEEL(CSlider::OnMouseWheel)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CButtonVolume, CWidgetBase)
    EVT_MOUSEWHEEL(CButtonVolume::OnMouseWheel)
wxEND_EVENT_TABLE()

CSlider::CSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style, int maximum)
    : CWidgetBase(parent, id, pos, size, style), m_maximum(maximum)
{
}

void CSlider::Repaint()
{
    if (GetHandle())
        Refresh();
}

void CSlider::SetValue(int value)
{
    m_value = Scale().Clamp(value);
    Repaint();
}

void CSlider::SetThumbHover(bool hover)
{
    // Mouse moves that do not cross the thumb's edge cause no repaint.
    if (hover == m_thumbHover)
        return;
    m_thumbHover = hover;
    // During a drag the drag cursor 8 stays; OnLeftUp then picks 7 or 0 from m_thumbHover, which
    // is kept current meanwhile.
    if (!m_dragging)
        SetThemeCursor(hover ? 7 : 0);
    Repaint();
}

void CSlider::SendValue(int value)
{
    auto* event = new wxCommandEvent(wxEVT_SLIDER, GetId());
    event->SetInt(value);
    // QueueEvent takes ownership of the event and delivers it later, so handlers run after the
    // slider has finished its own change.
    GetEventHandler()->QueueEvent(event);
}

void CSlider::ChangeByUser(int value)
{
    // Stores the clamped value first, so the event carries what GetValue answers. It posts even if
    // the value did not change.
    m_value = Scale().Clamp(value);
    SendValue(m_value);
    Repaint();
}

void CSlider::OnLeftDown()
{
    // The press event's position, in client coordinates.
    const wxPoint at = GetPressPoint();
    // Only a press on the thumb starts a drag at once, but any press moves the value to the
    // pointer.
    if (!m_dragging && m_thumb.Contains(at)) {
        SetThemeCursor(8);
        m_dragging = true;
    }
    ChangeByUser(PositionToValue(at.x));
}

void CSlider::OnDrag(const wxPoint& pressPoint, const wxPoint& pos)
{
    // Tested again with the point of the press, because a press beside the thumb moves the value
    // there. Once that has been painted, m_thumb may cover the point, and the same press can go on
    // as a drag.
    if (!m_dragging && m_thumb.Contains(pressPoint)) {
        SetThemeCursor(8);
        m_dragging = true;
    }
    if (m_dragging)
        ChangeByUser(PositionToValue(pos.x));
}

void CSlider::OnLeftUp()
{
    // Nothing is posted on release, as each step of the drag has already sent its value.
    if (!m_dragging)
        return;
    m_dragging = false;
    SetThemeCursor(m_thumbHover ? 7 : 0);
}

void CSlider::OnMouseMove(const wxPoint& pos) { SetThumbHover(m_thumb.Contains(pos)); }

void CSlider::OnMouseLeave()
{
    if (!m_thumbHover)
        return;
    m_thumbHover = false;
    // If the pointer leaves during a drag, the cursor is reset by OnLeftUp instead.
    if (!m_dragging)
        SetThemeCursor(0);
    Repaint();
}

void CSlider::OnMouseWheel(wxMouseEvent& event)
{
    if (!IsThisEnabled())
        return;
    const std::optional<int> value = Scale().Wheel(m_value, event.GetWheelRotation(), event.GetWheelDelta());
    // An empty answer means no change, so nothing is posted.
    if (value)
        ChangeByUser(*value);
}

void CSlider::Draw(wxDC& dc, int width, int height, const SWidgetColours& given)
{
    // Hover and press do not recolour the slider.
    const EWidgetState state = GetState();
    const SWidgetColours& colours = state == kHover || state == kPressed ? m_colours[kNormal] : given;
    // Must come before the thumb is placed: Scale() reads m_lastWidth, and so do later conversions
    // between position and value.
    m_lastWidth = width;
    m_lastHeight = height;
    const int t = width - 2 * m_margin;
    m_thumb = wxRect(Scale().ThumbX(m_value, m_thumbWidth), m_thumbInset, m_thumbWidth, height - 2 * m_thumbInset);

    // The track is a wedge with its tip at the left, at height g. With height 25 the thumb is 23
    // high, g is 13 and l is 7.67, so the right edge runs from 7 to 17.
    const float g = height * 0.5f + 0.5f;
    const float l = m_thumb.height / 3.0f;
    FillWith(dc, CTheme::Darken(colours.m_face, 0.6));
    const wxPoint track[] = {{m_margin, static_cast<int>(g)},
                             {m_margin + t, static_cast<int>(l)},
                             {m_margin + t, static_cast<int>(height - l)},
                             {m_margin, static_cast<int>(g)}};
    dc.DrawPolygon(4, track, 0, 0, wxODDEVEN_RULE);

    // Guards the division by t in a window no wider than its margins.
    if (t > 0) {
        const float xc = m_thumb.x + m_thumbWidth * 0.5f;
        // Half the wedge's height at the thumb's centre, by similar triangles. With width 150, t
        // is 140; for a centre at 75, k is 5.33 / 140 * 75 = 2.86, so the filled part ends between
        // 10 and 16.
        const float k = (g - l) / t * xc;
        FillWith(dc, colours.m_face);
        const wxPoint level[] = {{m_margin, static_cast<int>(g)},
                                 {static_cast<int>(xc + 0.5f), static_cast<int>(g + k + 0.5f)},
                                 {static_cast<int>(xc + 0.5f), static_cast<int>(g - k + 0.5f)},
                                 {m_margin, static_cast<int>(g)}};
        dc.DrawPolygon(4, level, 0, 0, wxODDEVEN_RULE);
    }

    FillWith(dc, colours.m_background);
    // Lines in the background colour cut the wedge into segments one thumb wide: 140 / 9 gives 15
    // lines, at 14, 23 and so on up to 140. They come before the thumb, which has to stay whole.
    const int cuts = m_thumbWidth > 0 ? t / m_thumbWidth : 0;
    for (int i = 1; i <= cuts; ++i)
        dc.DrawLine(i * m_thumbWidth + m_margin, 0, i * m_thumbWidth + m_margin, height);

    FillWith(dc, m_thumbHover || m_dragging ? CTheme::Lighten(colours.m_symbol, 1.2) : colours.m_symbol);
    dc.DrawRoundedRectangle(m_thumb, 2.0);
}

CButtonVolume::CButtonVolume(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
}

void CButtonVolume::SetVolume(int volume)
{
    m_volume = volume;
    if (GetHandle())
        Refresh();
}

void CButtonVolume::SendVolume(int value)
{
    auto* event = new wxCommandEvent(wxEVT_BUTTON, GetId());
    event->SetInt(value);
    // Ordinary button clicks share the event type, so receivers need this string to recognise a
    // volume event.
    event->SetString(wxString::FromUTF8(kVolumeEventString));
    GetEventHandler()->QueueEvent(event);
}

bool CButtonVolume::AcceptClick()
{
    // m_volume stays as it is; the owner answers the event and calls SetVolume.
    SendVolume(SVolumeSteps::ClickAnswer(m_volume));
    return true;
}

void CButtonVolume::OnMouseWheel(wxMouseEvent& event)
{
    if (!IsThisEnabled())
        return;
    const std::optional<int> volume = SVolumeSteps::Wheel(m_volume, event.GetWheelRotation(), event.GetWheelDelta());
    if (!volume)
        return;
    // Stored at once, unlike a click, so that further wheel steps count from the new value even
    // before the owner has handled the queued event.
    m_volume = *volume;
    SendVolume(m_volume);
}

void CButtonVolume::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    wxColour k = colours.m_face;
    // Pressed takes precedence over hover.
    if (IsPressed())
        k = m_colours[kNormal].m_symbol;
    else if (IsHover())
        k = CTheme::Lighten(colours.m_face, 1.3);
    dc.SetPen(wxPen(k, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int cx = width / 2;
    const int cy = height / 2;
    const double t = width / 5.0;
    const double radii[] = {3.5, 2.5, 1.5};
    const int thresholds[] = {75, 50, 0};
    // Whole circles, cut down to arcs below. The limits are exclusive: 80 draws three, 75 two, 50
    // one and 0 none.
    for (int i = 0; i < 3; ++i)
        if (m_volume > thresholds[i])
            dc.DrawCircle(cx, cy, static_cast<int>(width * radii[i] * 0.125));
    if (m_volume > 0) {
        // Leaves only the arcs' pieces in the wedge that opens to the right.
        FillWith(dc, colours.m_background);
        // With width 25, t is 5 and the rectangle hides the circles up to x = 15; the two
        // triangles then cut away what lies above and below the wedge.
        dc.DrawRectangle(0, 0, static_cast<int>(3.1 * t), height);
        const wxPoint upper[] = {{cx, cy}, {width, 0}, {cx, 0}};
        const wxPoint lower[] = {{cx, cy}, {width, height}, {cx, height}};
        dc.DrawPolygon(3, upper, 0, 0, wxODDEVEN_RULE);
        dc.DrawPolygon(3, lower, 0, 0, wxODDEVEN_RULE);
    } else {
        dc.SetPen(wxPen(k, 1, wxPENSTYLE_SOLID));
        dc.DrawLine(static_cast<int>(3.5 * t), static_cast<int>(2 * t), static_cast<int>(4.5 * t),
                    static_cast<int>(height - 2 * t));
        dc.DrawLine(static_cast<int>(3.5 * t), static_cast<int>(height - 2 * t), static_cast<int>(4.5 * t),
                    static_cast<int>(2 * t));
    }
    // Drawn last, because the rectangle above would cover the loudspeaker, which spans t to 2.3 t.
    FillWith(dc, k);
    const wxPoint speaker[] = {{static_cast<int>(t), static_cast<int>(1.8 * t)},
                               {static_cast<int>(1.5 * t), static_cast<int>(1.8 * t)},
                               {static_cast<int>(2.3 * t), static_cast<int>(t)},
                               {static_cast<int>(2.3 * t), static_cast<int>(height - t)},
                               {static_cast<int>(1.5 * t), static_cast<int>(height - 1.8 * t)},
                               {static_cast<int>(t), static_cast<int>(height - 1.8 * t)},
                               {static_cast<int>(t), static_cast<int>(1.8 * t)}};
    dc.DrawPolygon(7, speaker, 0, 0, wxODDEVEN_RULE);
}

}  // namespace Widgets
