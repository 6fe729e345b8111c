// The keyboard picture of one zone layout, painted on a device context: keys, octave
// labels, zone borders, headers with their handles, sample buttons, modifier marks and the
// rubber band. Every coordinate comes from the geometry's outlines and zone geometry.
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "keyboard/KeyGeometry.h"
#include "keyboard/ZoneLayout.h"
#include "keyboard/ui/ToolkitPaint.h"
#include "kivo/app/GuiHost.h"
#include "widgets/Theme.h"

namespace Kbd {
namespace {

const char* const kDropHint = "Drag Audio Files to Keys for Direct Import";

const wxColour& Theme(int index) { return Widgets::CTheme::GetColour(index); }

// Theme font n, or the toolkit's normal font without a theme.
wxFont ThemeFont(int index)
{
    if (const Widgets::CTheme* theme = Widgets::CTheme::Get())
        if (const wxFont* font = theme->GetFont(index))
            return *font;
    return *wxNORMAL_FONT;
}

// A rounded bar from corner (x1, y1) to corner (x2, y2), both included.
void Bar(wxDC& dc, int x1, int y1, int x2, int y2, double radius)
{
    // Both corners belong to the bar, hence the + 1: from 8 to 12 it is 5 pixels wide.
    dc.DrawRoundedRectangle(x1, y1, x2 - x1 + 1, y2 - y1 + 1, radius);
}

// One line of text at (x, y). A graphics-backed DC measures every text again only to grow
// its bounding box, which the keyboard never reads: its context draws the same text alone.
void Text(wxDC& dc, const wxString& text, int x, int y)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The short way is taken only where it gives the same picture: one non-empty line, no filled
    // text background and plain copying. Anything else needs the DC's own handling.
    if (gc && !text.empty() && text.find('\n') == wxString::npos && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT &&
        dc.GetLogicalFunction() == wxCOPY)
        gc->DrawText(text, x, y);
    else
        dc.DrawText(text, x, y);
}

// True for D, E, G, A and B, the white keys with a black key directly below. C and F follow a
// white key, and black keys answer false.
bool HasBlackBelow(int key)
{
    const int n = key % 12;
    return n == 2 || n == 4 || n == 7 || n == 9 || n == 11;
}

// The lowest key's record speaks for the whole box; a box whose low key is off the keyboard counts
// as unfocused.
bool BoxIsFocused(const CZoneLayout& layout, const SZoneBox& box)
{
    return CZoneLayout::InRange(box.lowKey) && layout.GetKeyZone(box.lowKey).focusedZone;
}

bool BoxIsSelected(const CZoneLayout& layout, const SZoneBox& box)
{
    return CZoneLayout::InRange(box.lowKey) && layout.GetKeyZone(box.lowKey).selectedZone;
}

// The plus sign of the modifier marks; answers the centre's y.
struct SPlus {
    int cx;
    int cy;
    // Half the thickness (a) and half the length (b) of the coloured plus; a2 and b2 are the same
    // for the white plus inside it.
    int a;
    int b;
    int a2;
    int b2;
    // The least distance of the centre from the panel's top; the marks also use it for their lower
    // limit.
    int t;
};

// Sizes grow with the GUI scale f and are cut to whole pixels. At f = 1 the centre lies 12 right
// of and 2 above the mouse, with a = 1, b = 4, a2 = 0, b2 = 3 and t = 4: a coloured plus 9 pixels
// long and 3 thick around a white one 7 long and 1 thick.
SPlus PlusGeometry(SPoint mouse, double f)
{
    SPlus p{};
    p.cx = static_cast<int>(12 * f) + mouse.x;
    p.a = static_cast<int>(2 * f - 1);
    p.b = static_cast<int>(4 * f);
    p.a2 = static_cast<int>(f - 1);
    p.b2 = static_cast<int>(3 * f);
    p.t = static_cast<int>(2 * p.a + f + 1);
    p.cy = mouse.y - static_cast<int>(2 * f);
    return p;
}

void DrawPlus(wxDC& dc, const SPlus& p, double f)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Theme(35)));
    // Both coloured bars come before both white ones; drawn in pairs, the second coloured bar
    // would cut through the white plus.
    Bar(dc, p.cx - p.b, p.cy - p.a, p.cx + p.b, p.cy + p.a, f);
    Bar(dc, p.cx - p.a, p.cy - p.b, p.cx + p.a, p.cy + p.b, f);
    dc.SetBrush(*wxWHITE_BRUSH);
    Bar(dc, p.cx - p.b2, p.cy - p.a2, p.cx + p.b2, p.cy + p.a2, f);
    Bar(dc, p.cx - p.a2, p.cy - p.b2, p.cx + p.a2, p.cy + p.b2, f);
}

// Axis-aligned lines of a solid one-pixel pen as filled rectangles: the pixels DrawLine
// gives (the end point left out), without its stroking, which costs five times as much.
void Line(wxDC& dc, int x1, int y1, int x2, int y2)
{
    const wxPen pen = dc.GetPen();
    // Slanted, wide or dashed lines have no such rectangle and go to the DC as they are.
    if ((x1 != x2 && y1 != y2) || pen.GetWidth() > 1 || pen.GetStyle() != wxPENSTYLE_SOLID) {
        dc.DrawLine(x1, y1, x2, y2);
        return;
    }
    if (x1 == x2 && y1 == y2)
        return;
    const wxBrush brush = dc.GetBrush();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(pen.GetColour()));
    // The start pixel is included and the end pixel is not, in either direction: from x = 10 to x
    // = 4 the rectangle starts at 5 and is 6 wide, covering 5 to 10.
    if (y1 == y2)
        dc.DrawRectangle(x1 < x2 ? x1 : x2 + 1, y1, std::abs(x2 - x1), 1);
    else
        dc.DrawRectangle(x1, y1 < y2 ? y1 : y2 + 1, 1, std::abs(y2 - y1));
    // Callers set one pen and draw several lines with it, so the pen and brush must be as before.
    dc.SetPen(pen);
    dc.SetBrush(brush);
}

}  // namespace

// Making a font is costly; a picture needs only these few.
struct SDrawFonts {
    // The label height and the theme the set was made for; Fonts() makes a new set when either
    // differs.
    int labelHeight = -1;
    const Widgets::CTheme* theme = nullptr;
    wxFont small;   // theme font 1
    wxFont large;   // theme font 2
    wxFont label;   // font 1 at the label height
    wxFont marker;  // font 1, capped at the label height
    // These maps are filled while drawing through a const reference. They hold for these fonts
    // alone and go away with the set.
    mutable std::map<int, wxSize> countExtents;  // of the marker counts
    // Of the names and labels, by font (0 small, 1 large, 2 label) and text.
    mutable std::map<std::pair<int, wxString>, wxSize> textExtents;
    // Sample button labels made smaller to fit, by font and room.
    mutable std::map<std::pair<int, int>, wxFont> fittedLabels;
};

namespace {

// The extent of text in font (set on dc), measured once while the fonts last.
wxSize TextExtent(const SDrawFonts& fonts, wxDC& dc, int font, const wxString& text)
{
    if (fonts.textExtents.size() > 4096)
        fonts.textExtents.clear();  // names come and go; the map stays small
    auto [extent, added] = fonts.textExtents.try_emplace(std::make_pair(font, text));
    if (added)
        extent->second = dc.GetTextExtent(text);
    // Returned by value, because a later call may clear the map.
    return extent->second;
}

// Font `font` (0 small, 1 large), or the largest smaller size of it in which `text` takes at
// most `room` pixels.
const wxFont& FittedFont(const SDrawFonts& fonts, wxDC& dc, int font, const wxString& text, int room)
{
    const wxFont& base = font == 0 ? fonts.small : fonts.large;
    dc.SetFont(base);
    // When the text fits, the base font itself is returned, not a copy; DrawSampleButton compares
    // addresses to notice this.
    if (TextExtent(fonts, dc, font, text).GetWidth() <= room)
        return base;
    auto [fitted, added] = fonts.fittedLabels.try_emplace(std::make_pair(font, room), base);
    if (added) {
        int pixels = base.GetPixelSize().GetHeight();
        // Starts at the base font's own height and goes down to 7 pixels. If the text is too wide
        // even then, the 7-pixel font stays; a base of 6 pixels or less is left as it is.
        for (; pixels > 6; --pixels) {
            fitted->second.SetPixelSize(wxSize(0, pixels));
            dc.SetFont(fitted->second);
            if (dc.GetTextExtent(text).GetWidth() <= room)
                break;
        }
    }
    // A std::map does not move its entries, so the reference stays good while other sizes are
    // added.
    return fitted->second;
}

}  // namespace

namespace {

// What one key shows, every colour resolved: equal faces paint equal pixels.
struct SKeyFace {
    // The cached key bed redraws a key when its face differs. Whatever DrawKey comes to depend on
    // must therefore be in here or in SKeyBedFrame, or old pixels would stay.
    bool black = false;
    wxColour fill;
    wxColour outline;
    int penWidth = 1;
    EBrushStyle style = EBrushStyle::kSolid;
    // When false, the marker fields below keep their defaults, so leftover marker paint cannot
    // make two faces differ.
    bool marker = false;
    wxColour markerPen;
    int markerPenWidth = 1;
    wxColour markerBrush;
    EBrushStyle markerStyle = EBrushStyle::kSolid;
    int count = 0;
    wxColour text;
    bool operator==(const SKeyFace&) const = default;
};

// More changed keys than this draw the whole key bed again.
constexpr size_t kFewKeys = 8;

// Rectangles that only touch do not meet: x 0 with width 10 against x 10 fails at 10 < 10.
bool Meets(const SRect& a, const SRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

SKeyFace KeyFace(const CZoneLayout& layout, int key, int markKey, bool black)
{
    const SKeyPaint& paint = layout.GetPaint(key);
    SKeyFace face;
    face.black = black;
    face.fill = ToColour(paint.fill.colour);
    // Pressed wins over marked. A marked key is lightened by 1.2, or by 1.3 when it is also the
    // highlight key; being the highlight key alone changes nothing here.
    if (layout.IsPressed(key))
        face.fill = Widgets::CTheme::Darken(face.fill, 0.8);
    else if (key == markKey || layout.IsMarked(key))
        face.fill = Widgets::CTheme::Lighten(face.fill, key == layout.GetHighlightKey() ? 1.3 : 1.2);
    face.outline = ToColour(paint.outline.colour);
    // The cast cuts off fractions: a scale of 1.5 still gives a pen of 1.
    face.penWidth = static_cast<int>(Kivo::GetGuiScale());
    face.style = paint.fill.style;
    face.marker = paint.hasMarker;
    if (!face.marker)
        return face;
    const SKeyZoneInfo& info = layout.GetKeyZone(key);
    face.markerPen = ToColour(paint.markerPen.colour);
    face.markerPenWidth = paint.markerPen.width;
    face.markerStyle = paint.markerBrush.style;
    // An open marker has no fill, so its brush colour stays unset.
    if (face.markerStyle != EBrushStyle::kTransparent)
        face.markerBrush = ToColour(paint.markerBrush.colour);
    face.count = info.disabledRoot ? info.disabledSampleCount : info.sampleCount;
    // The count on the marker's fill, or on the key where the marker is hatched or open.
    const wxColour ground = face.markerStyle == EBrushStyle::kSolid ? face.markerBrush : face.fill;
    face.text = CKeyGeometry::TextColour(ground, info.selectedZone ? 33 : 28);
    return face;
}

}  // namespace

// Everything the background, keys and octave labels are drawn from but the keys' faces.
struct SKeyBedFrame {
    int width = 0;
    int height = 0;
    // Compared by address. Holding the pointer keeps the old set alive, so a new set cannot turn
    // up at the same address and pass for the old one.
    std::shared_ptr<const SDrawFonts> fonts;
    int lowest = 0;
    // Together with lowest 0 this is an empty key range.
    int highest = -1;
    int whiteKeyWidth = 0;
    int markerRadius = 0;
    wxColour ground;
    wxColour label;
    wxColour hatch;
    std::array<SKeyShape, kKeyCount> shapes{};
    bool operator==(const SKeyBedFrame&) const = default;
};

// The background, keys and octave labels as last drawn, and what they showed.
struct SKeyBed {
    SKeyBedFrame frame;
    // Entry i belongs to key lowest + i.
    std::vector<SKeyFace> faces;  // lowest to highest
    wxBitmap bitmap;
    // Declared after the bitmap so that it is destroyed first and lets go of the bitmap.
    std::unique_ptr<wxMemoryDC> dc;
};

const SDrawFonts& CKeyGeometry::Fonts() const
{
    const Widgets::CTheme* theme = Widgets::CTheme::Get();
    if (!m_fonts || m_fonts->labelHeight != m_metrics.labelHeight || m_fonts->theme != theme) {
        // A fresh set is made instead of changing the old one: the cached key bed still holds the
        // old pointer and sees by the difference that it must be redrawn.
        auto fonts = std::make_shared<SDrawFonts>();
        fonts->labelHeight = m_metrics.labelHeight;
        fonts->theme = theme;
        fonts->small = ThemeFont(1);
        fonts->large = ThemeFont(2);
        fonts->label = fonts->small;
        fonts->label.SetPixelSize(wxSize(0, m_metrics.labelHeight));
        fonts->marker = fonts->small;
        // The marker font is only ever made smaller; a theme font already below the label height
        // keeps its size.
        if (fonts->marker.GetPixelSize().GetHeight() >= m_metrics.labelHeight)
            fonts->marker.SetPixelSize(wxSize(0, m_metrics.labelHeight));
        m_fonts = fonts;
    }
    return *m_fonts;
}

void CKeyGeometry::DrawAll(const CZoneLayout& layout, wxDC& dc, int width, int height)
{
    m_panelSize = SSize{width, height};
    // The cached way answers false before it has drawn anything, so the direct drawing starts on
    // an untouched DC.
    if (!m_keyBedCache || !DrawCachedKeyBed(layout, dc, width, height))
        DrawKeyBed(layout, dc, width, height);
    // From here each step paints over the ones before it: borders and headers over the keys, then
    // the buttons, the modifier mark and last the rubber band. None of this is in the cached
    // picture, so it is drawn anew each time.
    DrawZoneBorders(layout, dc);
    DrawZoneHeaders(layout, dc);
    DrawSampleButtons(layout, dc);
    if (m_modifierMark == 1)
        DrawShiftMark(dc, m_markPoint, width, height);
    else if (m_modifierMark == 2)
        DrawCtrlMark(dc, m_markPoint, width, height);
    if (m_rubberBandShown) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_SHORT_DASH));
        dc.DrawRoundedRectangle(m_rubberBand.x, m_rubberBand.y, m_rubberBand.width, m_rubberBand.height,
                                3 * Kivo::GetGuiScale());
    }
}

// The background, the white keys with their octave labels, then the black keys over them;
// with an area, only the keys and labels that reach into it.
void CKeyGeometry::DrawKeyBed(const CZoneLayout& layout, wxDC& dc, int width, int height, const SRect* area) const
{
    // The whole panel is filled even when an area is given; the caller's clipping region keeps the
    // fill inside that area.
    dc.SetPen(wxPen(Theme(7)));
    dc.SetBrush(wxBrush(Theme(7)));
    dc.DrawRectangle(0, 0, width, height);
    const auto reaches = [&](int key) { return !area || Meets(KeyBounds(dc, key), *area); };
    // White keys are drawn at full width up to the top, so the black keys need a second pass over
    // them.
    for (int key = m_keys.lowest; key <= m_keys.highest; ++key) {
        if (IsBlack(key) || !reaches(key))
            continue;
        DrawKey(layout, dc, key);
        // Only the C keys carry a label. It gets the key's present fill as ground, so its colour
        // follows a press or a mark.
        if (key % 12 == 0)
            DrawOctaveLabel(dc, key, KeyFace(layout, key, m_markKey, false).fill);
    }
    for (int key = m_keys.lowest; key <= m_keys.highest; ++key)
        if (IsBlack(key) && reaches(key))
            DrawKey(layout, dc, key);
}

// Every pixel the key and its octave label may touch: outline, pen, marker and text, with
// room for smoothing.
SRect CKeyGeometry::KeyBounds(wxDC& dc, int key) const
{
    // Point 3 is the lower left corner, point 4 the lower right, point 0 gives the top and point 8
    // is the marker's centre. The marker is 2r + 1 pixels wide, hence the + 1 on its right and
    // lower side.
    const SKeyShape& s = m_shapes[static_cast<size_t>(key)];
    int left = std::min(s.pt[3].x, s.pt[8].x - m_markerRadius);
    int top = std::min(s.pt[0].y, s.pt[8].y - m_markerRadius);
    int right = std::max(s.pt[4].x, s.pt[8].x + m_markerRadius + 1);
    int bottom = std::max(s.pt[4].y, s.pt[8].y + m_markerRadius + 1);
    // Repeats the placing in DrawOctaveLabel. The two must change together, or a redrawn key would
    // leave parts of its label behind.
    if (!IsBlack(key) && key % 12 == 0) {
        dc.SetFont(Fonts().label);
        const wxSize extent = TextExtent(Fonts(), dc, 2, wxString::Format("C%d", key / 12 - 1));
        const int x = s.pt[3].x + (m_metrics.whiteKeyWidth / 2 - 1) - extent.GetWidth() / 2;
        const int y = s.pt[3].y - 2 - extent.GetHeight() - 2;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + extent.GetWidth());
        bottom = std::max(bottom, y + extent.GetHeight());
    }
    // At scale 1 this is 1 + 3 = 4 pixels on each side.
    const int room = static_cast<int>(Kivo::GetGuiScale()) + 3;
    return SRect{left - room, top - room, right - left + 2 * room, bottom - top + 2 * room};
}

// The key bed from its last picture. Keys whose face changed are drawn again inside their
// bounds (over the background, with every neighbour that reaches in); anything else that
// changed draws it all again. Answers false, drawing nothing, where a copy would not land
// pixel for pixel.
bool CKeyGeometry::DrawCachedKeyBed(const CZoneLayout& layout, wxDC& dc, int width, int height) const
{
    // An empty panel has no bitmap to draw on, and on a scaled display a copied picture would not
    // match one drawn directly.
    if (width <= 0 || height <= 0 || dc.GetContentScaleFactor() != 1.0)
        return false;
    // Refuses a shifted or scaled DC. Measuring 1000 units shows small scales that a single unit
    // would lose in rounding: 1.001 gives 1001.
    if (dc.LogicalToDeviceX(0) != 0 || dc.LogicalToDeviceY(0) != 0 || dc.LogicalToDeviceXRel(1000) != 1000 ||
        dc.LogicalToDeviceYRel(1000) != 1000)
        return false;
    SKeyBedFrame frame;
    frame.width = width;
    frame.height = height;
    // Called for its effect: it renews m_fonts if needed, before the pointer is copied into the
    // frame.
    Fonts();
    frame.fonts = m_fonts;
    frame.lowest = m_keys.lowest;
    frame.highest = m_keys.highest;
    frame.whiteKeyWidth = m_metrics.whiteKeyWidth;
    frame.markerRadius = m_markerRadius;
    // The colours are stored resolved, so a changed theme colour makes the frame differ.
    frame.ground = Theme(7);
    frame.label = Theme(33);
    frame.hatch = Theme(29);
    frame.shapes = m_shapes;
    std::vector<SKeyFace> faces;
    faces.reserve(static_cast<size_t>(std::max(0, m_keys.highest - m_keys.lowest + 1)));
    for (int key = m_keys.lowest; key <= m_keys.highest; ++key)
        faces.push_back(KeyFace(layout, key, m_markKey, IsBlack(key)));
    if (!m_keyBed)
        m_keyBed = std::make_shared<SKeyBed>();
    SKeyBed& bed = *m_keyBed;
    bool current = false;
    // Equal frames mean the same key range, so both face lists have the same length and order.
    if (bed.dc && bed.frame == frame) {
        // A few keys changed (a press, a mark): each one's bounds again.
        std::vector<int> changed;
        for (size_t i = 0; i < faces.size(); ++i)
            if (!(faces[i] == bed.faces[i]))
                changed.push_back(m_keys.lowest + static_cast<int>(i));
        // With no changed key the loop does nothing and the old picture is simply copied.
        if (changed.size() <= kFewKeys) {
            wxMemoryDC& bedDc = *bed.dc;
            for (int key : changed) {
                const SRect area = KeyBounds(bedDc, key);
                // Setting a clipping region narrows the one already set, so it has to be destroyed
                // before the next key gets its own.
                bedDc.SetClippingRegion(area.x, area.y, area.width, area.height);
                bedDc.SetPen(*wxTRANSPARENT_PEN);
                bedDc.SetBrush(wxBrush(frame.ground));
                // Wipes the old pixels first. The fill reaches 2 pixels past the area on each
                // side, and the clipping cuts the surplus off.
                bedDc.DrawRectangle(area.x - 2, area.y - 2, area.width + 4, area.height + 4);
                // Draws the neighbours that reach into the area too; otherwise the wipe would
                // leave holes in them.
                DrawKeyBed(layout, bedDc, width, height, &area);
                bedDc.DestroyClippingRegion();
            }
            // The new faces are moved only on this path, so with too many changes they are still
            // whole for the full redraw below.
            bed.faces = std::move(faces);
            current = true;
        }
    }
    if (!current) {
        // A bitmap of the right size is used again. Otherwise the DC goes first, since the bitmap
        // is still selected into it.
        if (!bed.dc || bed.frame.width != width || bed.frame.height != height) {
            bed.dc.reset();
            bed.bitmap = wxBitmap(width, height, 24);
            bed.dc = std::make_unique<wxMemoryDC>(bed.bitmap);
        }
        // The background's outline blends its far corners with what lies under it: on a
        // panel, the last picture's background.
        bed.dc->SetBackground(wxBrush(frame.ground));
        bed.dc->Clear();
        DrawKeyBed(layout, *bed.dc, width, height);
        // Stored after the drawing, so that frame and faces describe what the bitmap now shows.
        bed.frame = std::move(frame);
        bed.faces = std::move(faces);
    }
    dc.Blit(0, 0, width, height, bed.dc.get(), 0, 0);
    return true;
}

wxColour CKeyGeometry::TextColour(const wxColour& ground, int colour)
{
    return Widgets::CTheme::Lifted(Theme(colour), ground);
}

void CKeyGeometry::DrawOctaveLabel(wxDC& dc, int key, const wxColour& ground) const
{
    const SKeyShape& s = m_shapes[static_cast<size_t>(key)];
    dc.SetFont(Fonts().label);
    dc.SetTextForeground(TextColour(ground));
    const wxString text = wxString::Format("C%d", key / 12 - 1);
    const wxSize extent = TextExtent(Fonts(), dc, 2, text);
    const wxCoord tw = extent.GetWidth();
    const wxCoord th = extent.GetHeight();
    // Centred on half a white key from the left edge, ending 4 pixels above the lower edge. With
    // the corner at (100, 200), a key width of 20 and text of 14 by 10, x is 100 + 9 - 7 = 102 and
    // y is 200 - 2 - 10 - 2 = 186.
    Text(dc, text, s.pt[3].x + (m_metrics.whiteKeyWidth / 2 - 1) - tw / 2, s.pt[3].y - 2 - th - 2);
}

void CKeyGeometry::DrawKey(const CZoneLayout& layout, wxDC& dc, int key) const
{
    // Uses the same KeyFace as the cache's comparison, so what is drawn is what was compared.
    const SKeyFace face = KeyFace(layout, key, m_markKey, IsBlack(key));
    const SKeyShape& s = m_shapes[static_cast<size_t>(key)];
    const int w = face.penWidth;
    const wxPen pen(face.outline, w, wxPENSTYLE_SOLID);
    // Points 3 and 0 give the upper left corner. The width is the plain difference, so point 4
    // lies just past the key's last pixel.
    const SRect box{s.pt[3].x, s.pt[0].y, s.pt[4].x - s.pt[3].x, s.pt[4].y - s.pt[0].y};
    dc.SetPen(pen);
    wxBrush brush(face.fill, wxBRUSHSTYLE_SOLID);
    if (face.style != EBrushStyle::kSolid) {
        // Outside every zone: the key's colour under a hatch.
        dc.SetBrush(brush);
        // A hatch brush paints only its lines, so the plain fill has to lie under it before the
        // same rectangle is drawn again.
        dc.DrawRoundedRectangle(box.x, box.y, box.width, box.height, w + 1);
        brush = face.style == EBrushStyle::kForwardHatch ? wxBrush(Theme(29), wxBRUSHSTYLE_FDIAGONAL_HATCH)
                                                         : *wxTRANSPARENT_BRUSH;
    }
    dc.SetBrush(brush);
    dc.DrawRoundedRectangle(box.x, box.y, box.width, box.height, w + 1);
    // A straight line over the rounded top. It starts one pen width later on the lowest key and is
    // one pen width shorter on the highest, which spares the outer corners there.
    const int x1 = box.x + (key == m_keys.lowest ? w : 0);
    const int length = box.width - (key == m_keys.highest ? w : 0);
    Line(dc, x1, s.pt[0].y, x1 + length, s.pt[0].y);
    if (!face.marker)
        return;

    const int r = m_markerRadius;
    const SPoint c = s.pt[8];
    dc.SetPen(wxPen(face.markerPen, face.markerPenWidth, wxPENSTYLE_SOLID));
    switch (face.markerStyle) {
    case EBrushStyle::kForwardHatch:
        dc.SetBrush(wxBrush(face.markerBrush, wxBRUSHSTYLE_FDIAGONAL_HATCH));
        break;
    case EBrushStyle::kTransparent:
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        break;
    case EBrushStyle::kSolid:
        dc.SetBrush(wxBrush(face.markerBrush, wxBRUSHSTYLE_SOLID));
        break;
    }
    // The side of 2r + 1 puts the centre pixel exactly on point 8.
    dc.DrawRoundedRectangle(c.x - r, c.y - r, 2 * r + 1, 2 * r + 1, 3);
    const int count = face.count;
    dc.SetTextForeground(face.text);
    dc.SetFont(Fonts().marker);
    const wxString text = wxString::Format("%d", count);
    // Each count is measured once per font set; the marker font must already be set on the DC, as
    // it is above.
    auto [extent, added] = Fonts().countExtents.try_emplace(count);
    if (added)
        extent->second = dc.GetTextExtent(text);
    const int tw = extent->second.GetWidth();
    const int th = extent->second.GetHeight();
    // Small markers sit the digits lower; the font's side bearings want a nudge there.
    int b = c.y + r;
    // The tests add up: radius 9 or more moves the digits up by 2, 8 by 1 and 7 by none; radius 6
    // moves them down by 1, 5 by 2 and 4 or less by 3.
    if (r >= 9)
        b -= 1;
    if (r >= 8)
        b -= 1;
    if (r <= 6)
        b += 1;
    if (r <= 5)
        b += 1;
    if (r <= 4)
        b += 1;
    int x = c.x - tw / 2;
    // Moves single counts by one pixel: 2 up to radius 6, and 3 up to radius 4.
    if (r <= 6 && count == 2)
        x += 1;
    if (r <= 4 && count == 3)
        x += 1;
    Text(dc, text, x, b - th - 2);
}

// Draws the line that parts a key from the one below it, with the current pen. It follows the
// visible outline, so it bends where a black key overlaps a white one. Right and lower points lie
// one past the last pixel, hence the - 1.
void CKeyGeometry::DrawKeyLeftEdge(wxDC& dc, int key) const
{
    const SKeyShape& s = m_shapes[static_cast<size_t>(key)];
    if (IsBlack(key)) {
        const SKeyShape& n = m_shapes.at(static_cast<size_t>(key + 1));
        // Black key: down its left side, along its lower edge to the next white key's left edge,
        // then down that edge to the bottom.
        Line(dc, s.pt[0].x, s.pt[0].y, s.pt[3].x, s.pt[3].y - 1);
        Line(dc, s.pt[3].x, s.pt[3].y - 1, n.pt[2].x, s.pt[3].y - 1);
        Line(dc, n.pt[2].x, s.pt[3].y - 1, n.pt[3].x, n.pt[3].y - 1);
    } else if (key > m_keys.lowest && HasBlackBelow(key)) {
        const SKeyShape& l = m_shapes[static_cast<size_t>(key - 1)];
        // White key above a black one: down the black key's right side, back along its lower edge,
        // then down the white key's own edge. On the lowest shown key the black neighbour is not
        // in the picture, so the plain case below applies.
        Line(dc, l.pt[7].x - 1, l.pt[7].y - 1, l.pt[4].x - 1, l.pt[4].y - 1);
        Line(dc, l.pt[4].x - 1, l.pt[4].y - 1, s.pt[3].x, l.pt[4].y - 1);
        Line(dc, s.pt[3].x, l.pt[4].y - 1, s.pt[3].x, s.pt[3].y - 1);
    } else {
        Line(dc, s.pt[0].x, s.pt[0].y, s.pt[3].x, s.pt[3].y - 1);
    }
}

void CKeyGeometry::DrawZoneBorders(const CZoneLayout& layout, wxDC& dc) const
{
    const int g = m_margin;
    dc.SetPen(wxPen(Theme(14)));
    for (const SZoneBox& box : layout.GetZoneBoxes()) {
        // Cut to the keys shown: a box that begins below the lowest one gets no left edge, and one
        // that ends above the highest gets no right edge.
        for (int k = std::max(box.lowKey, m_keys.lowest); k <= std::min(box.highKey, m_keys.highest); ++k) {
            const SKeyShape& s = m_shapes[static_cast<size_t>(k)];
            if (k == box.lowKey)
                DrawKeyLeftEdge(dc, k);
            if (!IsBlack(k))
                Line(dc, s.pt[3].x, s.pt[3].y - g, s.pt[4].x - g, s.pt[4].y - g);
            if (k == box.highKey) {
                // The right border is the next key's left edge, so both sides of a zone bend
                // alike. A zone from 60 to 64 gets the left edges of 60 and 65; after the last
                // shown key a plain line takes that place.
                if (k < m_keys.highest)
                    DrawKeyLeftEdge(dc, k + 1);
                else
                    Line(dc, s.pt[7].x - g, s.pt[7].y - g, s.pt[4].x - g, s.pt[4].y - g);
            }
        }
    }
}

void CKeyGeometry::DrawZoneHeaders(const CZoneLayout& layout, wxDC& dc) const
{
    const int g = m_margin;
    const int s = m_zoneBarHeight;
    // The bar over the whole keyboard is the ground the zones' bars are painted on, so gaps
    // between zones show it.
    const SRect whole = GetZoneBar(m_keys.lowest, m_keys.highest);
    dc.SetPen(wxPen(Theme(34)));
    dc.SetBrush(wxBrush(Theme(23)));
    dc.DrawRectangle(whole.x, whole.y, whole.width, whole.height);
    const std::vector<SZoneBox>& boxes = layout.GetZoneBoxes();
    if (boxes.empty()) {
        dc.SetFont(Fonts().small);
        dc.SetTextForeground(Widgets::CTheme::Readable(Widgets::CTheme::Darken(Theme(24), 0.9), Theme(23)));
        wxCoord tw = 0;
        wxCoord th = 0;
        dc.GetTextExtent(kDropHint, &tw, &th);
        Text(dc, kDropHint, whole.x + (whole.width - tw) / 2, whole.y + (whole.height - th) / 2);
    }
    // Counted before the bars are drawn, because the room for names and the handles below both
    // depend on it.
    int selected = 0;
    for (const SZoneBox& box : boxes)
        if (BoxIsSelected(layout, box))
            ++selected;
    SRect focusBar;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const SZoneBox& box = boxes[i];
        const SRect bar = GetZoneBar(box.lowKey, box.highKey);
        const int font = bar.height < 20 ? 0 : 1;
        dc.SetFont(font == 0 ? Fonts().small : Fonts().large);
        // The root key's paint supplies the colour for the whole bar; a root off the keyboard has
        // no paint, so the ground colour stands in.
        wxColour colour = CZoneLayout::InRange(box.rootKey) ? ToColour(layout.GetPaint(box.rootKey).header)
                                                             : Theme(23);
        if (m_hoverKey >= box.lowKey && m_hoverKey <= box.highKey)
            colour = Widgets::CTheme::Lighten(colour, 1.2);
        if (BoxIsFocused(layout, box))
            focusBar = bar;
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(bar.x, bar.y, bar.width, bar.height);
        dc.SetTextForeground(TextColour(colour));
        // Room for the focused neighbour's handle, unless several zones are selected.
        int left = i > 0 && BoxIsFocused(layout, boxes[i - 1]) ? s : 0;
        int right = i + 1 < boxes.size() && BoxIsFocused(layout, boxes[i + 1]) ? s : 0;
        // With several zones selected no handles are drawn, so the names get the full room.
        if (selected > 1)
            left = right = 0;
        const wxString name = wxString::FromUTF8(box.name);
        const wxSize extent = TextExtent(Fonts(), dc, font, name);
        const wxCoord tw = extent.GetWidth();
        const wxCoord th = extent.GetHeight();
        // A name that does not fit is left out, not cut. With a bar of 60, g = 1 and one handle of
        // 20 the limit is 38: a name of 37 pixels is drawn, one of 38 is not.
        if (tw >= bar.width - 2 * g - left - right)
            continue;
        int x = bar.x + (bar.width - tw) / 2;
        // A name centred on the whole bar may run into a handle and is then centred in the free
        // part. With a bar from 0 to 60, left = 20 and a name of 30, x is 15 at first and becomes
        // 20 + (40 - 30) / 2 = 25.
        if (x <= bar.x + left || x >= bar.x + bar.width - right - tw)
            x = bar.x + left + ((bar.width - left - right) - tw) / 2;
        Text(dc, name, x, bar.y + (bar.height - th) / 2);
    }
    // The handles reach into the neighbouring bars, so they come after the loop; a later bar would
    // paint over them.
    if (focusBar.width > 0 && selected == 1) {
        DrawBorderHandle(dc, focusBar.x + g, focusBar.y, 0);
        DrawBorderHandle(dc, focusBar.x + focusBar.width - g, focusBar.y, 1);
    }
}

void CKeyGeometry::DrawBorderHandle(wxDC& dc, int x, int y, int side) const
{
    const int s = m_zoneBarHeight;
    const int g = m_margin;
    // Side 0 lies to the left of x and side 1 to the right, so both handles stand outside the
    // focused zone.
    const int x0 = side == 0 ? x - s : x;
    const int y0 = y;
    wxColour fill = Theme(28);
    if (m_hoverBorder == side)
        fill = Widgets::CTheme::Lighten(fill, 1.2);
    dc.SetPen(wxPen(Theme(29)));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRoundedRectangle(x0, y0, s, s, 4);
    // Square inner corners, towards the zone.
    dc.SetPen(wxPen(fill));
    // Moves the two squares to the edge that faces the zone. With g = 1 and x = 100 they start at
    // 95 for side 0 and at 101 for side 1.
    const int shift = side == 0 ? -(4 + 2 * g) : 0;
    dc.DrawRectangle(x + g + shift, y + g, 4, 4);
    dc.DrawRectangle(x + g + shift, y + s - g - 4, 4, 4);
    dc.SetPen(wxPen(Theme(30), 2));
    // The arrow's points at a third, half and two thirds of the side: s = 18 gives 6, 9 and 12.
    // The arrow on side 1 points right, the one on side 0 left.
    const int a = s / 3;
    const int b = (2 * s) / 3;
    const int m = s / 2;
    if (side == 1) {
        dc.DrawLine(x0 + a, y0 + a, x0 + b, y0 + m);
        dc.DrawLine(x0 + b, y0 + m, x0 + a, y0 + b);
    } else {
        dc.DrawLine(x0 + b, y0 + a, x0 + a, y0 + m);
        dc.DrawLine(x0 + a, y0 + m, x0 + b, y0 + b);
    }
}

void CKeyGeometry::DrawSampleButtons(const CZoneLayout& layout, wxDC& dc) const
{
    SSampleButtonRow row;
    if (!GetSampleButtons(layout, row))
        return;
    // The row belongs to a disabled box when no playable box is focused.
    const SZoneBox* box = nullptr;
    bool disabled = false;
    for (const SZoneBox& b : layout.GetZoneBoxes())
        if (!box && BoxIsFocused(layout, b))
            box = &b;
    if (!box) {
        for (const SZoneBox& b : layout.GetDisabledBoxes()) {
            // AddDisabledZone refuses roots off the keyboard, so this lookup by root key stays in
            // range.
            if (!box && layout.GetKeyZone(b.rootKey).disabledRootFocused) {
                box = &b;
                disabled = true;
            }
        }
    }
    if (!box)
        return;
    // The row and the box's samples may differ in number; the smaller one keeps both indices
    // valid.
    const int n = std::min(static_cast<int>(box->samples.size()), row.count);
    for (int i = 0; i < n; ++i) {
        const bool hovered = i == m_hoverButton;
        DrawSampleButton(dc, row.buttons[static_cast<size_t>(i)], i, box->samples[static_cast<size_t>(i)], hovered,
                         hovered && m_hoverIndicator, disabled);
    }
}

void CKeyGeometry::DrawSampleButton(wxDC& dc, const SRect& button, int index, const SZoneSample& sample,
                                    bool hovered, bool indicatorHovered, bool disabledZone) const
{
    wxColour fill;
    wxColour outline;
    wxColour text;
    // Focus takes precedence when a sample is both focused and selected. The outline is set after
    // the lightening so that it matches the fill.
    if (sample.flags & (SZoneSample::kFocused | SZoneSample::kSelected)) {
        fill = Theme(sample.flags & SZoneSample::kFocused ? 10 : 11);
        text = Theme(65);
        if (hovered)
            fill = Widgets::CTheme::Lighten(fill, 1.2);
        outline = fill;
    } else {
        fill = outline = Theme(hovered ? 54 : 50);
        text = Theme(hovered ? 57 : 53);
    }
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(wxPen(outline));
    const SRect r{button.x + 1, button.y + 1, button.width - 2, button.height - 2};
    dc.DrawRoundedRectangle(r.x, r.y, r.width, r.height, 2);
    const int font = button.height < 20 ? 0 : 1;
    // Half the dot's width. For a height of 18 it is 36 / 6 - 1 = 5: the dot is 10 wide and starts
    // 15 before the right edge, which leaves 5 free.
    const int e = (2 * r.height) / 6 - 1;
    const int dotX = r.x + r.width - 3 * e;
    dc.SetTextForeground(text);
    const wxString label = wxString::Format("Sample %d", index + 1);
    // The label stays left of the dot: a narrow button takes a smaller font.
    const wxFont& labelFont = FittedFont(Fonts(), dc, font, label, dotX - 2 - (r.x + 4));
    // Needed even after FittedFont, which leaves the base font on the DC when it returns a smaller
    // one made earlier.
    dc.SetFont(labelFont);
    // The stored extents belong to the base fonts, so a smaller font has to be measured by itself.
    const bool own = &labelFont == (font == 0 ? &Fonts().small : &Fonts().large);
    const wxCoord th = own ? TextExtent(Fonts(), dc, font, label).GetHeight() : dc.GetTextExtent(label).GetHeight();
    Text(dc, label, r.x + 4, r.y + (r.height - th) / 2);

    dc.SetPen(wxPen(Theme(7), 3));
    wxColour dot;
    // In a disabled zone the dot shows as off even when the sample itself is enabled.
    if ((sample.flags & SZoneSample::kEnabled) && !disabledZone)
        dot = indicatorHovered ? Widgets::CTheme::Lighten(Theme(28), 1.2) : Theme(28);
    else
        dot = Theme(indicatorHovered ? 51 : 7);
    dc.SetBrush(wxBrush(dot));
    dc.DrawEllipse(dotX, r.y + r.height / 2 - e, 2 * e, 2 * e);
}

void CKeyGeometry::DrawShiftMark(wxDC& dc, SPoint mouse, int, int height) const
{
    const double f = Kivo::GetGuiScale();
    SPlus p = PlusGeometry(mouse, f);
    // Keeps the plus inside the panel vertically; sideways it follows the mouse. At scale 1 and
    // height 100, t is 4 and the centre stays within 4 to 95.
    p.cy = p.cy < p.t ? p.t : std::min(p.cy, height - p.t - 1);
    DrawPlus(dc, p, f);
}

void CKeyGeometry::DrawCtrlMark(wxDC& dc, SPoint mouse, int, int height) const
{
    const double f = Kivo::GetGuiScale();
    SPlus p = PlusGeometry(mouse, f);
    const int h = static_cast<int>(5 * f);
    // Leaves room below for the slash and the minus sign. At scale 1, h is 5, so at height 100 the
    // centre goes no lower than 100 - 14 = 86; the minus, centred 12 below, then ends on row 99,
    // the last one.
    p.cy = p.cy < p.t ? p.t : std::min(p.cy, height - (p.t + 2 * h));
    DrawPlus(dc, p, f);
    const int bigX = p.cx + h;
    const int bigY = p.cy + h;
    // At scale 1 the slash runs from 3 right and 9 below the plus's centre up to 10 right and 2
    // below it.
    const int x1 = static_cast<int>(bigX - 2 * f);
    const int y1 = static_cast<int>(bigY + 4 * f);
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.DrawLine(x1, y1, static_cast<int>(x1 + 7 * f), static_cast<int>(y1 - 7 * f));
    const int x2 = static_cast<int>(bigX + h + 2 * f);
    const int y2 = static_cast<int>(bigY + h + 2 * f);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Theme(35)));
    // The minus is the plus's horizontal bar alone, again with the coloured one under the white.
    Bar(dc, x2 - p.b, y2 - p.a, x2 + p.b, y2 + p.a, f);
    dc.SetBrush(*wxWHITE_BRUSH);
    Bar(dc, x2 - p.b2, y2 - p.a2, x2 + p.b2, y2 + p.a2, f);
}

}  // namespace Kbd
