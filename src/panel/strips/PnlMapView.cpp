/*
 * Plans the zone boxes from the project and paints them over a frame, a dB grid and its labels.
 * Draw first computes the grid rows, then tries to compose the picture in a pixel buffer, and
 * falls back to separate dc calls in the same stacking order when DrawBuffered declines. The two
 * paths have to stay in step: a change to a colour, an edge or the order in one belongs in the
 * other as well. RefreshLevels sets the reference peak that Draw merely reads, so it has to run
 * after the samples change.
 */
#include "src/panel/strips/PnlMapView.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Zone.h"
#include "src/panel/logic/PixelCanvas.h"
#include "src/panel/logic/StripGeometry.h"
#include "src/panel/strips/KeyLayout.h"
#include "widgets/Theme.h"

CPnlMapView::CPnlMapView() = default;

CPnlMapView::~CPnlMapView() = default;

void CPnlMapView::SetKeyboard(Kbd::CKeyboardPanelBase* keyboard)
{
    // The adapter made here is owned by m_ownLayout, and m_keyboard is a plain pointer to it. A
    // null keyboard clears both, after which the map shows its ground alone.
    m_ownLayout = keyboard ? std::make_unique<Strip::CKeyboardLayout>(*keyboard) : nullptr;
    m_keyboard = m_ownLayout.get();
}

void CPnlMapView::SetKeyLayout(const Strip::IKeyLayout* layout)
{
    // This may free the object m_keyboard points to; the next line replaces that pointer before
    // anything can read it.
    m_ownLayout.reset();
    m_keyboard = layout;
}

namespace {

// The shared pens and brushes, made from the theme on first use.
struct SMapTools {
    wxPen m_penA;
    wxBrush m_brushL;
    wxBrush m_brushB;
    wxPen m_penF;
    wxBrush m_brushF;
    wxPen m_penG;
    wxBrush m_brushG;
};

const SMapTools& MapTools()
{
    // Built once at the first call and kept until the program ends, so theme colours are read at
    // that moment and a later change of theme does not reach these tools.
    static const SMapTools tools = [] {
        using Widgets::CTheme;
        return SMapTools{wxPen(CTheme::GetColour(37), 1, wxPENSTYLE_SOLID),
                         wxBrush(CTheme::GetColour(40), wxBRUSHSTYLE_SOLID),
                         wxBrush(CTheme::GetColour(1), wxBRUSHSTYLE_SOLID),
                         wxPen(CTheme::GetColour(36), 1, wxPENSTYLE_SOLID),
                         wxBrush(CTheme::GetColour(39), wxBRUSHSTYLE_SOLID),
                         wxPen(CTheme::GetColour(38), 1, wxPENSTYLE_SOLID),
                         wxBrush(CTheme::GetColour(41), wxBRUSHSTYLE_SOLID)};
    }();
    return tools;
}

// Matched by index to the six rows of m_gridY, from top to bottom in steps of 6 dB.
const char* const kGridLabels[6] = {"+12 dB", "+6 dB", "0 dB", "-6 dB", "-12 dB", "-18 dB"};

unsigned char Darker(unsigned char channel)
{
    // Subtracts 35 and stops at 0 instead of wrapping round: 200 becomes 165, 36 becomes 1, and 35
    // or less becomes 0.
    return channel < 36 ? 0 : static_cast<unsigned char>(channel - 35);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CPnlMapView, Widgets::CPnlCustomBase);

// clang-format off
wxBEGIN_EVENT_TABLE(CPnlMapView, Widgets::CPnlCustomBase)
    EVT_ERASE_BACKGROUND(CPnlMapView::OnEraseBackground)
    EVT_LEFT_DOWN(CPnlMapView::OnLeftDown)
    EVT_PAINT(CPnlMapView::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

bool CPnlMapView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return wxPanel::Create(parent, id, pos, size, style, "panel");
}

Project::CProject* CPnlMapView::Project() const
{
    return m_project ? m_project : Project::GetCurrentProject();
}

ZoneLevels::PeakOf CPnlMapView::Peaks() const
{
    if (m_peakOf)
        return m_peakOf;
    // The returned function keeps this raw pointer and dereferences it on each call. Both callers
    // therefore check for a null project first and use the function at once, while the project is
    // alive.
    const Project::CProject* project = Project();
    return [project](const Project::CStroke& stroke) { return ZoneLevels::CachedPeak(*project, stroke); };
}

void CPnlMapView::RefreshLevels()
{
    const Project::CProject* project = Project();
    m_maxPeak = project ? ZoneLevels::MaxPeak(*project, Peaks()) : 0.0;
    Refresh();
}

void CPnlMapView::DestroyChildren()
{
    wxWindow::DestroyChildren();
}

int CPnlMapView::LevelToY(double ratio, int h)
{
    return Strip::LevelToY(ratio, h);
}

void CPnlMapView::OnPaint(wxPaintEvent&)
{
    // Must be constructed even if nothing is drawn: on Windows the paint DC is what validates the
    // region, and without it paint messages would keep coming.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    Draw(dc, size.x, size.y);
}

void CPnlMapView::Draw(wxDC& dc, int w, int h)
{
    // Has to come before both drawing paths, as the frame, the labels and the boxes all read these
    // rows.
    m_gridY = Strip::GridRows(h);
    m_lastBuffered = false;
    const Project::CProject* project = Project();
    std::vector<ZoneLevels::SZone> zones;
    // Without a project the plan stays empty, yet a known key layout still gets its frame, grid
    // and labels.
    if (m_keyboard && project)
        zones = ZoneLevels::Plan(*project, m_maxPeak, Peaks());
    if (m_buffered && DrawBuffered(dc, w, h, zones)) {
        m_lastBuffered = true;
        return;
    }
    const wxColour& ground = Widgets::CTheme::GetColour(1);
    dc.SetPen(wxPen(ground, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(ground, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, w, h);
    if (!m_keyboard)
        return;
    const int x0 = m_keyboard->GetKeyLeft(m_keyboard->GetLowNote());
    // The right edge is taken as one past the key's last pixel, hence the 1 subtracted. A last key
    // with its right edge at 732 puts the frame's right side at 731.
    const int x1 = m_keyboard->GetKeyRight(m_keyboard->GetHighNote()) - 1;
    DrawFrame(dc, w, h, x0, x1);
    DrawLabels(dc, x0);
    for (const ZoneLevels::SZone& zone : zones)
        DrawZone(dc, zone, h);
}

void CPnlMapView::DrawFrame(wxDC& dc, int, int h, int x0, int x1)
{
    dc.SetPen(wxPen(wxColour(125, 125, 125), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(x0, 1, x1, 1);
    dc.DrawLine(x0, h - 2, x1, h - 2);
    dc.DrawLine(x0, 1, x0, h - 2);
    dc.DrawLine(x1, 1, x1, h - 2);
    for (int y : m_gridY)
        dc.DrawLine(x0, y, x1, y);
}

void CPnlMapView::DrawLabels(wxDC& dc, int x0)
{
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(MapTools().m_brushB);
    dc.SetFont(*wxSMALL_FONT);
    for (size_t i = 0; i < m_gridY.size(); ++i) {
        const wxString label = kGridLabels[i];
        // Right-aligned to end 2 pixels before the frame. With x0 at 30 and a text 40 wide this
        // gives -12, which is clamped to 0, so the text then runs to 40 and into the boxes' area.
        // Draw paints the zones afterwards, so they cover it.
        const int x = x0 - 2 - dc.GetTextExtent(label).x;
        dc.DrawText(label, x > 0 ? x : 0, m_gridY[i] - 4);
    }
}

void CPnlMapView::DrawZone(wxDC& dc, const ZoneLevels::SZone& zone, int h)
{
    const SMapTools& tools = MapTools();
    const int xl = m_keyboard->GetKeyLeft(zone.m_btmNote);
    const int xr = m_keyboard->GetKeyRight(zone.m_topNote);
    // A copy held for the whole loop, because brush may point to it.
    const wxBrush keyBrush = m_keyboard->GetKey(zone.m_rootKey);
    for (const ZoneLevels::SStroke& stroke : zone.m_strokes) {
        const wxBrush* brush = nullptr;
        // Focus decides first, then playability. An unfocused stroke that is not playable gets
        // m_brushB, which has the same theme colour as the ground, so its box looks like an empty
        // outline.
        if (stroke.m_focused) {
            dc.SetPen(stroke.m_playable ? tools.m_penF : tools.m_penG);
            brush = stroke.m_playable ? &tools.m_brushF : &tools.m_brushG;
        } else {
            dc.SetPen(tools.m_penA);
            brush = stroke.m_playable ? &keyBrush : &tools.m_brushB;
        }
        dc.SetBrush(*brush);
        dc.DrawRectangle(xl, 1, xr - xl, h - 2);
        const wxColour colour = brush->GetColour();
        dc.SetPen(wxPen(wxColour(Darker(colour.Red()), Darker(colour.Green()), Darker(colour.Blue())), 1,
                        wxPENSTYLE_SOLID));
        // The fill has just covered the grid, so its rows are drawn again in a darker shade of
        // that fill. wxDC leaves out a line's end point, so these reach xr - 1, the box's last
        // column, while the level line below stops one pixel earlier.
        for (int y : m_gridY)
            dc.DrawLine(xl, y, xr, y);
        // A NaN level (a silent sample without any reference) has no line.
        const int y = LevelToY(stroke.m_level, h);
        if (y == Strip::kNoRow)
            continue;
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(xl, y, xr - 1, y);
    }
}

// The picture of the calls above set in a pixel buffer, drawn to dc at once. Answers false,
// drawing nothing, where the buffer would not give the same pixels.
bool CPnlMapView::DrawBuffered(wxDC& dc, int w, int h, const std::vector<ZoneLevels::SZone>& zones)
{
    // The canvas sets one image pixel per logical pixel, so a scaled dc is refused, as are an
    // empty area and a strip less than 5 rows high.
    if (!m_keyboard || w <= 0 || h < 5 || dc.GetContentScaleFactor() != 1.0)
        return false;
    // One logical pixel must be one pixel of dc, at the same place.
    if (dc.LogicalToDeviceX(0) != 0 || dc.LogicalToDeviceY(0) != 0 || dc.LogicalToDeviceXRel(1000) != 1000 ||
        dc.LogicalToDeviceYRel(1000) != 1000)
        return false;
    const SMapTools& tools = MapTools();
    const auto solid = [](const wxBrush& brush) { return brush.IsOk() && brush.GetStyle() == wxBRUSHSTYLE_SOLID; };
    // Each zone's box and the brush of its playable, unfocused strokes.
    struct SBox {
        int xl;
        int xr;
        wxBrush key;
    };
    std::vector<SBox> boxes;
    boxes.reserve(zones.size());
    // Starting at w means that, with no strokes to draw, no label can count as reaching a box,
    // since labelsEnd is clamped to w further down.
    int leftmost = w;
    for (const ZoneLevels::SZone& zone : zones) {
        SBox box{m_keyboard->GetKeyLeft(zone.m_btmNote), m_keyboard->GetKeyRight(zone.m_topNote),
                 m_keyboard->GetKey(zone.m_rootKey)};
        // The canvas fills with a single colour, so a patterned brush cannot be reproduced.
        // Returning here is harmless because nothing has been drawn to dc yet.
        if (box.xr - box.xl < 2 || !solid(box.key))
            return false;
        if (!zone.m_strokes.empty())
            leftmost = std::min(leftmost, box.xl);
        boxes.push_back(box);
    }
    const int x0 = m_keyboard->GetKeyLeft(m_keyboard->GetLowNote());
    const int x1 = m_keyboard->GetKeyRight(m_keyboard->GetHighNote()) - 1;
    // Set before measuring, so that the widths agree with the ones DrawLabels will get.
    dc.SetFont(*wxSMALL_FONT);
    int labelsEnd = 0;
    for (const char* label : kGridLabels) {
        // Repeats the placement in DrawLabels. With x0 at 60 and a width of 40 the end is 18 + 40
        // + 2 = 60; with x0 at 30 it is 0 + 40 + 2 = 42, which passes a box starting at 30.
        const int tw = dc.GetTextExtent(label).x;
        // A glyph may reach a pixel or two beyond its advance.
        labelsEnd = std::max(labelsEnd, std::max(x0 - 2 - tw, 0) + tw + 2);
    }
    labelsEnd = std::min(labelsEnd, w);

    const auto rgb = [](const wxColour& c) { return Strip::SRgb{c.Red(), c.Green(), c.Blue()}; };
    // Not cleared, as the Fill below sets every pixel. The canvas works directly on the image's
    // own bytes, so the image has to outlive it.
    wxImage image(w, h, false);
    Strip::CPixelCanvas canvas(image.GetData(), w, h);
    // The far corners of the ground's outline blend with what lies under it: the last
    // picture's ground.
    const Strip::SRgb ground = rgb(Widgets::CTheme::GetColour(1));
    canvas.Fill(0, 0, w, h, ground);
    canvas.Rectangle(0, 0, w, h, ground, ground);
    const Strip::SRgb grey{125, 125, 125};
    canvas.Line(x0, 1, x1, 1, grey);
    canvas.Line(x0, h - 2, x1, h - 2, grey);
    canvas.Line(x0, 1, x0, h - 2, grey);
    canvas.Line(x1, 1, x1, h - 2, grey);
    for (int y : m_gridY)
        canvas.Line(x0, y, x1, y, grey);

    // Labels the boxes reach go under them: set in the buffer through a DC of their own.
    const bool labelsUnder = labelsEnd > leftmost;
    if (labelsUnder) {
        wxBitmap strip(image.GetSubImage(wxRect(0, 0, labelsEnd, h)), 24);
        {
            // The inner scope ends this DC and so releases the bitmap, which must not be selected
            // in a DC while it is converted to an image.
            wxMemoryDC stripDc(strip);
            stripDc.SetTextForeground(dc.GetTextForeground());
            stripDc.SetTextBackground(dc.GetTextBackground());
            stripDc.SetBackgroundMode(dc.GetBackgroundMode());
            DrawLabels(stripDc, x0);
        }
        const wxImage drawn = strip.ConvertToImage();
        const size_t rowBytes = static_cast<size_t>(labelsEnd) * 3;
        // Copied row by row because the widths differ: a strip 42 wide has rows of 126 bytes,
        // while the image's rows are w * 3 bytes long.
        for (int y = 0; y < h; ++y)
            std::copy_n(drawn.GetData() + static_cast<size_t>(y) * rowBytes, rowBytes,
                        image.GetData() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3);
    }

    const Strip::SRgb black{0, 0, 0};
    // The same order as the direct path, so where boxes overlap the later zone lies on top in
    // both.
    for (size_t z = 0; z < zones.size(); ++z) {
        const SBox& box = boxes[z];
        for (const ZoneLevels::SStroke& stroke : zones[z].m_strokes) {
            const wxPen& pen = stroke.m_focused ? (stroke.m_playable ? tools.m_penF : tools.m_penG) : tools.m_penA;
            const wxBrush& brush = stroke.m_focused ? (stroke.m_playable ? tools.m_brushF : tools.m_brushG)
                                                    : (stroke.m_playable ? box.key : tools.m_brushB);
            const Strip::SRgb fill = rgb(brush.GetColour());
            canvas.Rectangle(box.xl, 1, box.xr - box.xl, h - 2, rgb(pen.GetColour()), fill);
            const Strip::SRgb dark{Darker(fill.r), Darker(fill.g), Darker(fill.b)};
            for (int y : m_gridY)
                canvas.Line(box.xl, y, box.xr, y, dark);
            const int y = LevelToY(stroke.m_level, h);
            if (y != Strip::kNoRow)
                canvas.Line(box.xl, y, box.xr - 1, y, black);
        }
    }
    dc.DrawBitmap(wxBitmap(image), 0, 0, false);
    // Labels clear of the boxes are drawn straight to dc, which has to follow the bitmap because
    // that covers the whole strip.
    if (!labelsUnder)
        DrawLabels(dc, x0);
    return true;
}

void CPnlMapView::OnLeftDown(wxMouseEvent& event)
{
    Project::CProject* project = Project();
    int key = -1;
    // The click is passed on unchanged as keyboard coordinates, so this window has to start at the
    // same x as the keyboard.
    if (!project || !m_keyboard || !m_keyboard->GetKeyAt(event.GetPosition(), key))
        return;
    // A key without a zone, or with a disabled one, leaves the focus as it was.
    const Project::CZone* zone = project->GetZoneAtNote(key);
    if (zone && zone->GetInt(Project::kZoneIsEnabled) != 0)
        project->FocusZone(zone->GetId());
}
