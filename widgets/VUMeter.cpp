/*
 * Paints a level meter and turns mouse input on its threshold handle into slider events. Levels
 * collect in m_model; each timer tick advances the model and repaints at once, which reaches Draw
 * through the base class. Draw stores the geometry and the threshold painter stores the handle
 * rectangle, and the mouse handlers test against these, so hit testing follows what was last
 * painted. The threshold is not kept here: painting reads it from the GUI host, and a change only
 * goes out as a queued event for the page to apply.
 */
#include "widgets/VUMeter.h"

#include <algorithm>
#include <wx/dc.h>

#include "kivo/app/GuiHost.h"
#include "widgets/Theme.h"

namespace Widgets {

namespace {

constexpr int kCursorArrow = 0;
constexpr int kCursorOverHandle = 17;
constexpr int kCursorDragging = 18;

// A rectangle between two included corners, pen and brush in one colour.
void FillCorners(wxDC& dc, const wxColour& colour, int x0, int y0, int x1, int y1)
{
    // Reversed corners mean an empty zone and draw nothing. Both corners are included, so x0 = 10
    // and x1 = 19 give a width of 10.
    if (x1 < x0 || y1 < y0)
        return;
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

wxColour Unlit(int index) { return CTheme::Darken(CTheme::GetColour(index), 0.3); }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CVUMeter, CWidgetBase);

wxBEGIN_EVENT_TABLE(CVUMeter, CWidgetBase)
    EVT_MOUSEWHEEL(CVUMeter::OnMouseWheel)
wxEND_EVENT_TABLE()

CVUMeter::CVUMeter() { Init(); }

CVUMeter::CVUMeter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
    Init();
}

// The timer's callback holds this, so the timer goes first, while everything OnTick uses still
// exists.
CVUMeter::~CVUMeter() { m_timer.reset(); }

void CVUMeter::Init()
{
    m_timer = Kivo::GetClock().CreateTimer([this] { OnTick(); });
}

void CVUMeter::SetActive(bool active)
{
    // Set before Reset, which repaints synchronously: DrawBars reads the flag to choose between
    // the zones and the plain inactive bar.
    m_active = active;
    if (active) {
        Reset();
        m_timer->StartPeriodic(CVUMeterModel::kRefreshMs);
        return;
    }
    m_timer->Stop();
    Reset();
    OnTick();
}

void CVUMeter::Reset()
{
    m_model.Reset();
    RepaintNow();
}

void CVUMeter::OnTick()
{
    m_model.Tick();
    RepaintNow();
}

void CVUMeter::RepaintNow()
{
    // A default-constructed meter has no native window until Create, yet Reset or a tick may
    // already come here.
    if (GetHandle() == nullptr)
        return;
    Refresh();
    // Refresh only marks the window as dirty; Update paints it now instead of waiting for the next
    // paint event.
    Update();
}

void CVUMeter::SendThreshold(float level)
{
    // Queued, without an event object: the page reads only the id and the integer.
    auto* event = new wxCommandEvent(wxEVT_SLIDER, GetId());
    event->SetInt(CVUMeterModel::ToTenths(level));
    // QueueEvent takes ownership of the event, so it must not be deleted or used after this.
    GetEventHandler()->QueueEvent(event);
}

void CVUMeter::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    // Recomputed at each paint, so a resize needs no handler of its own. It comes before the early
    // return below, which lets the mouse handlers see that a small meter has no bars.
    m_geometry = CVUMeterModel::Geometry(width, height);
    const CVUMeterModel::SGeometry& g = m_geometry;
    const CTheme* theme = CTheme::Get();
    dc.SetFont(theme ? *theme->GetFont(1) : m_font);
    dc.SetPen(wxPen(CTheme::GetColour(50), 1));
    dc.DrawLine(0, 39, width, 39);
    dc.DrawLine(0, height - 22, width, height - 22);

    const wxString caption = wxS("THRESHOLD");
    // Where the toolkit's font is wider than the meter, the caption takes a smaller size
    // (down to 5 points) so that it shows whole, clear of both edges.
    const wxFont font = dc.GetFont();
    wxFont captionFont = font;
    wxSize captionSize = dc.GetTextExtent(caption);
    // Each pass takes half a point off. The point size test ends the loop on a meter too narrow
    // for any size: from 6 points it tries 5.5 and 5, then stops.
    while (captionSize.x > width - 8 && captionFont.GetFractionalPointSize() > 5.0) {
        captionFont.SetFractionalPointSize(captionFont.GetFractionalPointSize() - 0.5);
        dc.SetFont(captionFont);
        captionSize = dc.GetTextExtent(caption);
    }
    dc.SetTextForeground(CTheme::Readable(CTheme::GetColour(kCaptionColour), colours.m_background));
    // Subtracting the text height keeps the caption's bottom at row 36, just above the line at 39,
    // whatever size the loop chose.
    dc.DrawText(caption, (width - captionSize.x) / 2 - 2, 36 - captionSize.y);
    // The threshold value is drawn later with the font left in dc, so the reduced caption font
    // must not stay selected.
    dc.SetFont(font);

    const int frameWidth = 2 * g.m_halfWidth + 27;
    const int frameHeight = g.m_barBottom - 49;
    if (frameWidth > 0 && frameHeight > 0) {
        dc.SetBrush(wxBrush(colours.m_background));
        dc.DrawRoundedRectangle(12, g.m_barTop - 8, frameWidth, frameHeight, 4.0 * GetScale());
    }
    // Without bar height the scale has no room: no bars, peaks or threshold.
    if (!g.HasBars())
        return;
    for (int channel = 0; channel < m_model.GetChannelCount(); ++channel) {
        DrawBars(dc, channel);
        DrawPeak(dc, channel);
    }
    DrawThreshold(dc, width);
}

void CVUMeter::DrawBars(wxDC& dc, int channel)
{
    const CVUMeterModel::SGeometry& g = m_geometry;
    const int left = g.ChannelLeft(channel);
    const int right = g.ChannelRight(channel);
    const int bottom = g.m_barBottom;
    if (!m_active) {
        FillCorners(dc, CTheme::GetColour(50), left, g.m_y6 + 1, right, bottom - 1);
        return;
    }
    // The three dim zones meet without overlap: each starts one row below its upper boundary and
    // ends on the row where the next one up begins, m_y6 or m_y1.
    FillCorners(dc, Unlit(68), left, g.m_y6 + 1, right, bottom - 1);
    FillCorners(dc, Unlit(69), left, g.m_y1 + 1, right, g.m_y6);
    FillCorners(dc, Unlit(70), left, g.m_y0 + 1, right, g.m_y1);

    const float level = std::max(m_model.GetChannel(channel).m_bar, CVUMeterModel::kScaleBottom);
    const int top = g.LevelY(level);
    if (level >= CVUMeterModel::kScaleTop) {
        FillCorners(dc, CTheme::GetColour(70), left, std::max(top, g.m_y0), right, bottom + 1);
        return;
    }
    const int zone = CVUMeterModel::GetZone(level);
    // Rows grow downward, so the max stops each zone at its upper boundary or at the level,
    // whichever is lower on screen. With m_y6 = 100, m_y1 = 60 and top = 80, the level is in zone
    // 2: the first fill runs from 100 down, the second from 80 to 100, and the third is left out.
    if (zone >= 1)
        FillCorners(dc, CTheme::GetColour(68), left, std::max(top, g.m_y6), right, bottom + 1);
    if (zone >= 2)
        FillCorners(dc, CTheme::GetColour(69), left, std::max(top, g.m_y1), right, g.m_y6);
    if (zone == 3)
        FillCorners(dc, CTheme::GetColour(70), left, std::max(top, g.m_y0), right, g.m_y1);
}

void CVUMeter::DrawPeak(wxDC& dc, int channel)
{
    const CVUMeterModel::SGeometry& g = m_geometry;
    const float level = std::max(m_model.GetChannel(channel).m_peak, CVUMeterModel::kScaleBottom);
    const int zone = CVUMeterModel::GetZone(level);
    if (zone == 0)
        return;
    const int colour = zone >= 3 ? 70 : zone == 2 ? 69 : 68;
    // A peak above the scale stays at the top of the bar instead of leaving the frame.
    const int y = std::max(g.LevelY(level), g.m_barTop);
    dc.SetPen(wxPen(CTheme::GetColour(colour), 1));
    const int left = g.ChannelLeft(channel);
    const int right = g.ChannelRight(channel);
    dc.DrawLine(left, y, right, y);
    dc.DrawLine(left, y + 1, right, y + 1);
}

void CVUMeter::DrawThreshold(wxDC& dc, int width)
{
    const Kivo::IGuiHost& host = Kivo::GetGuiHost();
    // The threshold line, handle and value appear only while the host's record trigger is 1.
    if (host.GetRecordTrig() != 1)
        return;
    const CVUMeterModel::SGeometry& g = m_geometry;
    const float level = std::max(host.GetRecordThreshold(), -CVUMeterModel::kThresholdRange);
    const int y = g.LevelY(level);
    wxColour colour = CTheme::GetColour(28);
    if (m_handleHover)
        colour = CTheme::Lighten(colour, 1.1);
    dc.SetPen(wxPen(colour, 2));
    dc.SetBrush(wxBrush(colour));
    const int a = g.m_halfWidth;
    dc.DrawLine(13, y, 2 * a + 38, y);
    // The corners are inclusive and reach six rows to either side of the line, so a 2 pixel line
    // is easy to grab: y = 100 gives rows 94 to 106.
    m_handleRect = wxRect(wxPoint(6, y - 6), wxPoint(2 * a + 44, y + 6));
    dc.DrawRoundedRectangle(4, y - 9, 7, 18, 1.0);
    const wxString value = ThresholdLabel(level);
    const wxSize size = dc.GetTextExtent(value);
    dc.SetTextForeground(CTheme::Readable(CTheme::GetColour(kCaptionColour), m_colours[kNormal].m_background));
    dc.DrawText(value, (width - size.x) / 2 - 2, 54 - size.y);
}

wxString CVUMeter::ThresholdLabel(float setting)
{
    // Clamped here too, since callers other than DrawThreshold may pass the raw setting: -72.3
    // gives "-60.0 dB", -12.34 gives "-12.3 dB".
    const float level = std::max(setting, -CVUMeterModel::kThresholdRange);
    return wxString::Format(wxS("%2.1lf dB"), static_cast<double>(level));
}

void CVUMeter::OnMouseMove(const wxPoint& pos)
{
    const bool hover = m_handleRect.Contains(pos);
    if (hover == m_handleHover)
        return;
    m_handleHover = hover;
    // During a drag the dragging cursor stays, even off the handle; OnLeftUp then picks the cursor
    // from the hover state kept here.
    if (!m_dragging)
        SetThemeCursor(hover ? kCursorOverHandle : kCursorArrow);
    Refresh();
}

void CVUMeter::OnMouseLeave()
{
    if (!m_handleHover)
        return;
    m_handleHover = false;
    if (!m_dragging)
        SetThemeCursor(kCursorArrow);
    Refresh();
}

void CVUMeter::OnLeftDown()
{
    // The press point is the event's client position.
    if (m_active && !m_dragging && m_handleRect.Contains(GetPressPoint()) && m_geometry.HasBars()) {
        SetThemeCursor(kCursorDragging);
        m_dragging = true;
    }
}

void CVUMeter::OnDrag(const wxPoint& pressPoint, const wxPoint& pos)
{
    if (!m_geometry.HasBars())
        return;
    if (!m_dragging && m_handleRect.Contains(pressPoint)) {
        SetThemeCursor(kCursorDragging);
        m_dragging = true;
    }
    if (!m_dragging)
        return;
    // DragLevel may yield no level; then no event goes out, but the drag continues.
    if (const auto level = CVUMeterModel::DragLevel(m_geometry, pos.y))
        SendThreshold(*level);
    Refresh();
}

void CVUMeter::OnLeftUp()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    SetThemeCursor(m_handleHover ? kCursorOverHandle : kCursorArrow);
}

void CVUMeter::OnMouseWheel(wxMouseEvent& event)
{
    // Skipped first, so that every path below leaves the wheel event to further handlers too.
    event.Skip();
    if (!IsEnabled())
        return;
    // The step starts from the host's current setting, not from a value remembered here, so
    // changes made elsewhere are respected.
    const auto level =
        CVUMeterModel::WheelLevel(Kivo::GetGuiHost().GetRecordThreshold(), event.GetWheelRotation(), event.GetWheelDelta());
    if (!level)
        return;
    SendThreshold(*level);
    RepaintNow();
}

}  // namespace Widgets
