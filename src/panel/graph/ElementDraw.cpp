/*
 * Paints a graph's elements: region bodies, hatched ranges, and the markers at their edges with
 * tabs or label boxes. Part 1 of an element is its body, parts 0 and 2 are its markers. For each
 * part the raster mode is set for the scope, a style mode is turned into pen and brush, and the
 * shape is drawn inside a clip. Drawing also writes back to the parts where things ended up, so
 * those positions are only as fresh as the last paint. The rectangle functions at the end compute
 * places for a range's bar and texts without painting.
 */
#include "src/panel/graph/ElementDraw.h"

#include <algorithm>
#include <cmath>

#include "kivo/app/GuiHost.h"
#include "src/framework/colour/ui/GuiColours.h"
#include "src/panel/graph/TextMeasureDc.h"
#include "widgets/Theme.h"

namespace Plot {

namespace {

// Converts a length given for scale 1 into pixels: 20 at a GUI scale of 1.5 gives 30.
int Scaled(double constant) { return TruncToInt(constant * Kivo::GetGuiScale()); }

wxRasterOperationMode ToRasterMode(int function) { return function == kLogicInvert ? wxINVERT : wxCOPY; }

SRect FromWx(const wxRect& r) { return SRect{r.x, r.y, r.width, r.height}; }

wxColour WithAlpha(const wxColour& c, unsigned char alpha) { return wxColour(c.Red(), c.Green(), c.Blue(), alpha); }

// A pen's or brush's colour in a part's style mode: hot (1) lightened by factor, dimmed (2)
// at half opacity.
wxColour StyledColour(const wxColour& colour, int mode, double factor)
{
    if (mode == 1)
        return Widgets::CTheme::Lighten(colour, factor);
    if (mode == 2)
        return WithAlpha(colour, 127);
    return colour;
}

// How much a region's hot body is lightened.
constexpr double kRegionHotFactor = 1.2;

// Saves the raster mode and sets the part's; restores it on leaving.
class CLogicScope {
public:
    // The initialiser reads the DC's current mode before the body replaces it. The DC must outlive
    // this object.
    CLogicScope(wxDC& dc, int function) : m_dc(dc), m_saved(dc.GetLogicalFunction())
    {
        dc.SetLogicalFunction(ToRasterMode(function));
    }
    ~CLogicScope() { m_dc.SetLogicalFunction(m_saved); }

private:
    wxDC& m_dc;
    wxRasterOperationMode m_saved;
};

// A negative mode means that the part's own state decides; DrawRange passes 3 to force the hatch.
void ApplyStyle(wxDC& dc, const CElementPart& part, double factor, int mode = -1)
{
    ApplyPartStyle(dc, GuiColours::ToBrush(part.m_brush), GuiColours::ToPen(part.m_pen),
                   mode < 0 ? PartStyleMode(part) : mode, factor);
}

void DrawTriangle(wxDC& dc, const wxPoint (&points)[4])
{
    wxPoint copy[4] = {points[0], points[1], points[2], points[3]};
    dc.DrawPolygon(4, copy, 0, 0, wxODDEVEN_RULE);
}

// "Loop 12" gives "12"; a text without a blank gives an empty string.
wxString AfterFirstBlank(const wxString& text)
{
    const int blank = text.Find(' ');
    return blank == wxNOT_FOUND ? wxString() : text.Mid(size_t(blank) + 1);
}

}  // namespace

// Dimmed wins over hot. Hot needs both the part's flag and an owner that reports a hot part, so a
// flag left set has no effect alone. Mode 3 is never returned from here.
int PartStyleMode(const CElementPart& part)
{
    if (part.m_dimmed)
        return 2;
    if (part.m_owner && part.m_owner->HasHotPart() && part.m_hot)
        return 1;
    return 0;
}

void ApplyPartStyle(wxDC& dc, const wxBrush& brush, const wxPen& pen, int mode, double factor)
{
    // The changes go to copies. wx separates shared pen and brush data on SetColour, so the
    // caller's objects keep their colours.
    wxPen p = pen;
    wxBrush b = brush;
    switch (mode) {
    case 1:
    case 2:
        if (p.IsOk())
            p.SetColour(StyledColour(p.GetColour(), mode, factor));
        if (b.IsOk())
            b.SetColour(StyledColour(b.GetColour(), mode, factor));
        break;
    // Replaces the part's brush altogether, whatever its colour, and keeps the pen.
    case 3:
        b = wxBrush(Widgets::CTheme::GetColour(5), wxBRUSHSTYLE_FDIAGONAL_HATCH);
        break;
    default:
        break;
    }
    // An invalid pen or brush becomes a transparent one, so nothing from an earlier drawing step
    // stays selected.
    dc.SetPen(p.IsOk() ? p : *wxTRANSPARENT_PEN);
    dc.SetBrush(b.IsOk() ? b : *wxTRANSPARENT_BRUSH);
}

namespace {

// Where a region's body lies: its area (the labelled strip above rect for the labelled kinds,
// else rect), its left edge and width, top and height, and the triangles' inset.
struct SRegionGeometry {
    wxRect area;
    int left = 0;
    int w = 0;
    int y = 0;
    int h = 0;
    int s = 0;
    int h2 = 0;
};

// The single source of the body's shape for DrawRegion and RegionBody, which must agree. For a
// labelled kind at scale 1, a rect at y 100 yields an area at y 80 with height 20, directly above
// it.
SRegionGeometry RegionGeometry(const CElement& element, const wxRect& rect)
{
    SRegionGeometry g;
    g.area = rect;
    if (CElement::IsLabelledRegion(element.GetType())) {
        const int strip = Scaled(20);
        g.area = wxRect(rect.x, rect.y - strip, rect.width, strip);
    }
    g.left = element.GetLeftPixel();
    // A region whose edges fall on the same pixel is still 2 pixels wide and so stays visible.
    g.w = std::max(2, element.GetRightPixel() - g.left);
    g.y = g.area.y;
    g.h = g.area.height;
    if (Kivo::GetGuiScale() > 1.0)
        g.h += 1;
    g.s = Scaled(2);
    g.h2 = g.h - g.s;
    return g;
}

// The corners of a triangular body (kinds 6 and 11); false for the other kinds.
bool TriangleCorners(int type, const SRegionGeometry& g, wxPoint (&corners)[3])
{
    const int left = g.left;
    const int y = g.y;
    // Rises to the right: with left 10, w 40, y 0, s 2 and h2 18 the corners are (10, 18), (48,
    // 18) and (48, 0).
    if (type == 6) {
        corners[0] = {left, y + g.h2};
        corners[1] = {left + g.w - g.s, y + g.h2};
        corners[2] = {left + g.w - g.s, y};
        return true;
    }
    // Falls to the right, and unlike kind 6 uses the full width w without the inset.
    if (type == 11) {
        corners[0] = {left, y};
        corners[1] = {left, y + g.h2};
        corners[2] = {left + g.w, y + g.h2};
        return true;
    }
    return false;
}

}  // namespace

void DrawRegion(CElement& element, wxDC& dc, int row, const wxRect& rect)
{
    if (!element.IsVisible())
        return;
    const SRegionGeometry g = RegionGeometry(element, rect);
    wxDCClipper clip(dc, g.area);
    CElementPart& part = element.GetPart(1);
    if (!part.IsVisible())
        return;
    // Records the area rather than the body, and does so before the return for kind 7, which
    // therefore has a rectangle although no body is painted. There are two slots; a row above 1
    // lands in slot 1.
    part.m_drawnRects[size_t(std::clamp(row, 0, 1))] = FromWx(g.area);
    CLogicScope logic(dc, part.m_logicalFunction);
    ApplyStyle(dc, part, kRegionHotFactor);
    if (g.w <= 0 || g.area.height <= 0 || element.GetType() == 7)
        return;
    wxPoint c[3];
    if (TriangleCorners(element.GetType(), g, c))
        DrawTriangle(dc, {c[0], c[1], c[2], c[0]});
    else
        dc.DrawRectangle(g.left, g.y, g.w, g.h);
}

// Gives the body as a region with one opaque colour, the result DrawRegion would have over a plain
// background. An inverting part is refused because its colour depends on the pixels beneath. On
// false, body and fill may be unset or partly changed and are not to be used.
bool RegionBody(const CElement& element, const wxRect& rect, const wxColour& background, wxRegion& body,
                wxColour& fill)
{
    const CElementPart& part = element.GetPart(1);
    if (!element.IsVisible() || !part.IsVisible() || element.GetType() == 7 ||
        part.m_logicalFunction == kLogicInvert)
        return false;
    const wxBrush brush = GuiColours::ToBrush(part.m_brush);
    if (!brush.IsOk() || brush.IsTransparent())
        return false;
    const SRegionGeometry g = RegionGeometry(element, rect);
    if (g.w <= 0 || g.area.height <= 0)
        return false;
    wxPoint c[3];
    body = TriangleCorners(element.GetType(), g, c) ? wxRegion(3, c) : wxRegion(wxRect(g.left, g.y, g.w, g.h));
    body.Intersect(g.area);
    if (body.IsEmpty())
        return false;
    // As DrawRegion paints it, over the ground.
    fill = StyledColour(brush.GetColour(), PartStyleMode(part), kRegionHotFactor);
    // Blends by opacity: at alpha 127 a channel of 200 over 100 becomes 200 * 0.498 + 100 * 0.502,
    // rounded to 150.
    const double alpha = fill.Alpha() / 255.0;
    const auto mix = [alpha](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(std::lround(a * alpha + b * (1.0 - alpha)));
    };
    fill = wxColour(mix(fill.Red(), background.Red()), mix(fill.Green(), background.Green()),
                    mix(fill.Blue(), background.Blue()));
    return true;
}

void DrawRange(CElement& element, wxDC& dc, int row, const wxRect& rect, const wxRect& excluded)
{
    if (!element.IsVisible() || element.GetType() != 12)
        return;
    wxDCClipper clip(dc, rect);
    CElementPart& part = element.GetPart(1);
    CLogicScope logic(dc, part.m_logicalFunction);
    ApplyStyle(dc, part, 1.2, 3);
    const int x = element.GetLeftPixel();
    const int w = std::max(2, element.GetRightPixel() - x);
    const int h = rect.height + (Kivo::GetGuiScale() > 1.0 ? 1 : 0);
    const int y = rect.y;
    const int hr = h - 1;
    if (w <= 0 || h <= 0 || rect.width <= 0 || rect.height <= 0)
        return;
    const wxRect& e = excluded;
    // Leaves the excluded rectangle unpainted by drawing up to two pieces beside it. With x 10, w
    // 100 and an exclusion at 40 of width 30, the left piece covers 10 to 39 and the right one
    // starts at 70, 41 wide.
    if (wxRect(x, y, w, hr).Intersects(e)) {
        if (x < e.x)
            dc.DrawRectangle(x, y, e.x - x, e.y + e.height - y);
        if (x + w - 1 > e.x + e.width - 1)
            dc.DrawRectangle(e.x + e.width, e.y, x + w + 1 - e.x - e.width, y + hr - e.y);
    } else {
        dc.DrawRectangle(x, y, w, hr);
    }
}

namespace {

// The stem rectangle after the label's share is taken off, as the marker draws it.
wxRect StemRect(const CElementPart& part, const wxRect& stem)
{
    const int style = part.m_labelStyle;
    // Styles 0 and 4 reserve no height, style 3 takes its box's height, and the others a fixed 10.
    const int labelHeight = style == 0 || style == 4 ? 0 : style == 3 ? part.m_boxSize.height : 10;
    const int s8 = Scaled(8);
    const bool shortBottom = part.m_lineKind == 2 || part.m_lineKind == 3;
    wxRect c = stem;
    // Line kinds 2 and 3 with anchor 0 or 2 are shortened at the bottom only. Anchor 1 takes the
    // last branch whatever the kind. There, style 1 at scale 1 turns y 0, height 200 into y 11,
    // height 170, and the final trim makes that y 12, height 168.
    if (shortBottom && part.m_labelAnchor == 0) {
        c.height -= labelHeight + s8 + 1;
    } else if (shortBottom && part.m_labelAnchor == 2) {
        c.height -= labelHeight + s8;
    } else if (part.m_labelAnchor >= 0 && part.m_labelAnchor <= 2) {
        c.Deflate(0, labelHeight + 1);
        c.height -= s8;
    }
    if (style == 4) {
        const double scale = Kivo::GetGuiScale();
        c.y = TruncToInt(c.y + 57 * scale);
        c.height = TruncToInt(c.height - 75 * scale);
    }
    c.y += 1;
    c.height -= 2;
    return c;
}

void DrawTabs(wxDC& dc, const CElementPart& part, const wxRect& c)
{
    // The tab's points are offsets from x. Anchor 0 starts at the stem's right edge and points
    // right; the others start at its left edge and point left, by 15 for anchor 1 and 30
    // otherwise.
    int x = c.x;
    wxPoint tab[3] = {{0, 0}, {30, 5}, {0, 10}};
    if (part.m_labelAnchor == 0) {
        x = c.x + c.width - 1;
    } else if (part.m_labelAnchor == 1) {
        tab[1] = {-15, 5};
    } else {
        tab[1] = {-30, 5};
    }
    dc.DrawPolygon(3, tab, x, c.y, wxODDEVEN_RULE);
    dc.DrawPolygon(3, tab, x, c.y + c.height - 12, wxODDEVEN_RULE);
}

void DrawMarker(CElementPart& part, wxDC& dc, const wxRect& r)
{
    const CElement& element = *part.GetElement();
    if (!part.IsVisible() || part.m_labelStyle == 0)
        return;
    const int32_t frame = part.GetFrame();
    const SGraphRange view = element.GetHost()->GetVisibleRange();
    // The visible range is half open: with last at 1000, a marker on frame 1000 is not drawn.
    if (frame < view.first || frame >= view.last)
        return;
    const int lineWidth = part.GetLineWidth();
    // Stems stand outside the element: part 2 starts at the right pixel, while part 0 ends just
    // before its own, so pixel 100 with width 3 covers 97 to 99.
    const int x = part.GetIndex() == 2 ? element.GetRightPixel() : part.GetPixel() - lineWidth;
    const wxRect stem(x, r.y, lineWidth, r.height - Scaled(18));
    CLogicScope logic(dc, part.m_logicalFunction);
    ApplyStyle(dc, part, 1.3);
    wxRect c = StemRect(part, stem);
    if (part.m_labelStyle == 4) {
        const wxPen current = dc.GetPen();
        dc.SetPen(wxPen(current.GetColour(), 1, wxPENSTYLE_DOT));
        dc.DrawLine(c.x, c.y, c.x, c.y + c.height);
        dc.SetPen(current);
    } else {
        dc.DrawRectangle(c);
    }
    // Undoes the one-pixel trim made at each end by StemRect, so tabs and label box meet the
    // untrimmed ends.
    c.y -= 1;
    c.height += 2;
    if (part.m_labelStyle == 1)
        DrawTabs(dc, part, c);
    else if (part.m_labelStyle == 2 || part.m_labelStyle == 3)
        DrawLabelBox(part, dc, c, part.m_labelStyle == 3, r);
    // A second pass uses the brush's colour for the outline too. It is inset by 1 pixel at the
    // sides and 10 at the ends, which for a 3-pixel stem leaves the middle column.
    const wxBrush brush = GuiColours::ToBrush(part.m_brush);
    ApplyPartStyle(dc, brush, wxPen(brush.GetColour(), 1, wxPENSTYLE_SOLID), PartStyleMode(part), 1.3);
    dc.DrawRectangle(wxRect(c).Deflate(1, 10));
    // Set only when the marker was really drawn; after an early return the previous value remains.
    part.m_stemTop = c.y;
}

}  // namespace

void DrawMarkers(CElement& element, wxDC& dc, const wxRect& rect)
{
    wxDCClipper clip(dc, rect);
    DrawMarker(element.GetPart(0), dc, rect);
    DrawMarker(element.GetPart(2), dc, rect);
}

void DrawLabelBox(CElementPart& part, wxDC& dc, const wxRect& stem, bool withText, const wxRect& within)
{
    const SSize box = part.m_labelStyle == 3 ? part.m_boxSize : SSize{30, 10};
    int x = stem.x;
    // For a stem at 100 of width 3 and a box 30 wide, anchor 0 gives 73, anchor 1 gives 87, and
    // any other stays at 100. The clamp below is skipped for a box wider than the plot, since
    // std::clamp needs its lower bound not to exceed its upper one.
    if (part.m_labelAnchor == 0)
        x = stem.x + stem.width - box.width;
    else if (part.m_labelAnchor == 1)
        x = stem.x + (stem.width - box.width) / 2;
    // A marker near an edge of the plot keeps its whole flag inside, over its stem: a flag
    // cut by the edge cannot be read (the start of a sample shown from its first frame).
    if (!within.IsEmpty() && box.width <= within.width)
        x = std::clamp(x, within.x, within.x + within.width - box.width);
    dc.DrawRoundedRectangle(x, stem.y, box.width, box.height, 2.0);
    // Stored after the clamp, so it matches the box on screen.
    part.m_labelBox = {x, stem.y, box.width, box.height};
    if (!withText)
        return;
    dc.SetFont(ThemeFont(part.m_font));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(part.m_label, x + (box.width - part.m_textSize.width) / 2 - 1,
                stem.y + (box.height - part.m_textSize.height) / 2);
}

void DrawRangeText(const CElement& element, wxDC& dc, const wxRect& rect)
{
    if (!element.IsVisible() || element.GetType() != 12)
        return;
    const SRangeInfo& info = element.GetRangeInfo();
    dc.SetFont(ThemeFont(1));
    dc.SetTextForeground(GuiColours::ToColour(info.m_colours[0]));
    dc.SetPen(wxPen(GuiColours::ToColour(GuiColours::NamedColour(14)), 1));
    const int s2 = Scaled(2);
    // The text is dropped whole when it does not fit: a rect of 100 at scale 1 takes only texts
    // narrower than 98.
    if (dc.GetTextExtent(info.m_firstText).x < std::max(2, rect.width) - s2)
        dc.DrawText(info.m_firstText, rect.x + s2, rect.y);
}

void DrawRangeTag(const CElement& element, wxDC& dc, const wxRect& rect)
{
    if (!element.IsVisible() || element.GetType() != 12)
        return;
    const SRangeInfo& info = element.GetRangeInfo();
    dc.SetFont(ThemeFont(1));
    dc.SetTextForeground(GuiColours::ToColour(info.m_colours[1]));
    dc.SetPen(wxPen(GuiColours::ToColour(GuiColours::NamedColour(15)), 1));
    const int s2 = Scaled(2);
    const int w = std::max(rect.width, 2);
    const int h = TruncToInt(rect.height - 4 - 2 * Kivo::GetGuiScale() + 1);
    // Paints the box before testing the text, so the box appears even when the text is too wide;
    // the result tells whether the text was drawn.
    auto tag = [&](const wxString& text) {
        dc.SetBrush(wxBrush(GuiColours::ToColour(info.m_colours[2])));
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawRoundedRectangle(rect.x, rect.y, w, h, 0);
        if (dc.GetTextExtent(text).x >= w - 2 * s2)
            return false;
        dc.DrawText(text, rect.x + 1 + s2, rect.y + 1 + s2);
        return true;
    };
    // The second try paints over the first box with a shorter text. If that is too wide as well,
    // the empty box remains.
    if (!tag(info.m_secondText))
        tag(AfterFirstBlank(info.m_secondText));
}

// Cuts the bar to the plot's width: edges at -20 and 500 in a rect 300 wide give x 0 and width
// 300. A range entirely out of view gives a width of zero or less.
wxRect GetRangeBarRect(const CElement& element, const wxRect& rect)
{
    const int x = std::max(element.GetLeftPixel(), 0);
    return wxRect(x, rect.y + 1, std::min(element.GetRightPixel(), rect.width) - x, rect.height);
}

wxRect GetRangeCaptionRect(const CElement& element, const wxRect& rect)
{
    const int x = std::max(element.GetLeftPixel(), 0);
    return wxRect(x, rect.y + rect.height + 1 + TruncToInt(Kivo::GetGuiScale() + 1.0),
                  std::min(element.GetRightPixel(), rect.width) - x, Scaled(26));
}

wxRect GetRangeTextRect(const CElement& element, wxDC& dc, const wxRect& rect)
{
    // Measures in the same font DrawRangeText uses, so both agree on the width. The DC keeps this
    // font afterwards.
    dc.SetFont(ThemeFont(1));
    const int left = std::max(element.GetLeftPixel(), 0);
    const int x = left + Scaled(2);
    // A text 50 wide at scale 1 needs 2 + 50 + 1 = 53; unless the visible part of the range is
    // wider than that, the result is an empty rectangle.
    const int w = TruncToInt(2 * Kivo::GetGuiScale() + dc.GetTextExtent(element.GetRangeInfo().m_firstText).x + 1);
    if (w < std::min(element.GetRightPixel(), rect.width) - left)
        return wxRect(x, rect.y + rect.height + 26 + Scaled(2), w, Scaled(26));
    return wxRect();
}

}  // namespace Plot
