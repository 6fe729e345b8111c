// The plot's full picture: background, channel rules, the empty-state texts, element
// bodies, labelled ranges, labels, curves with their coloured segments, the hover line,
// element decorations, the side captions and the decorator.
#include <algorithm>
#include <utility>
#include <vector>

#include <wx/dc.h>
#include <wx/region.h>

#include "kivo/app/GuiHost.h"
#include "src/framework/NoteNames.h"
#include "src/framework/colour/ColourConstants.h"
#include "src/framework/colour/ui/GuiColours.h"
#include "src/panel/graph/CurveDraw.h"
#include "src/panel/graph/ElementDraw.h"
#include "src/panel/graph/GridLines.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/TextMeasureDc.h"
#include "widgets/Theme.h"

namespace {

const wxColour kRuleGrey(94, 102, 107);
const wxColour kPlotText(213, 225, 233);
const wxColour kBoxFill(31, 36, 39);

double Scale() { return Kivo::GetGuiScale(); }
int Px(double constant) { return Plot::TruncToInt(constant * Scale()); }

wxRect WxRect(const Plot::SRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

struct STextLine {
    wxString text;
    int font = 2;
};

}  // namespace

// The pointers are borrowed from the model's element list, so a caller must not keep them past a
// change to that list.
std::vector<Plot::CElement*> CPnlWavePlot::DrawnElements() const
{
    std::vector<Plot::CElement*> out;
    for (const auto& e : m_model.GetElements())
        out.push_back(e.get());
    return out;
}

void CPnlWavePlot::DrawAll(wxDC& dc)
{
    const wxSize client = GetClientSize();
    // Every pixel anew, so that each redraw gives the same picture (a framed rectangle blended
    // its corner pixels with the last one).
    dc.SetBackground(wxBrush(m_background));
    dc.Clear();
    dc.SetPen(wxPen(m_background));
    dc.SetBrush(wxBrush(m_background));
    // Runs once before the channel loop because it sets the highlight and segments on the shared
    // curve objects that each channel then draws. An empty plot has no curves to prepare.
    if (!m_model.IsEmpty())
        PrepareCurves();
    for (int c = 0; c < m_model.Geometry().GetChannelCount(); ++c)
        DrawChannel(dc, c);
    // Markers wait until every channel is painted and get the whole client area, so a later
    // channel's curves or rules cannot cover them.
    if (!m_model.IsEmpty()) {
        if (!m_model.IsRecordingState() && m_model.GetElementsVisible()) {
            const wxRect all(0, 0, client.x, client.y);
            for (Plot::CElement* e : DrawnElements())
                Plot::DrawMarkers(*e, dc, all);
            // The element under the grabbed handle comes last, which puts its markers on top of
            // any they overlap.
            if (const Plot::CElementPart* grabbed = m_mouse.GetGrabbedHandle())
                Plot::DrawMarkers(*grabbed->GetElement(), dc, all);
        }
        DrawSideCaptions(dc);
    }
    // Runs last and on an empty plot too, so the decorator can paint over everything else. It is
    // given the first channel's rectangle whatever the channel count.
    if (m_decorator)
        m_decorator->Decorate(dc, WxRect(m_model.Geometry().GetRect(0)), 0);
}

// Paints one channel from back to front: rules, element bodies, range bars, labels and grid lines,
// curves, range captions, hover line. The order matters, since each step paints over the ones
// before it; moving the curves ahead of the bodies would let the bodies hide them.
void CPnlWavePlot::DrawChannel(wxDC& dc, int channel)
{
    const Plot::CPlotGeometry& g = m_model.Geometry();
    const wxRect r = WxRect(g.GetRect(channel));
    const bool last = channel == g.GetChannelCount() - 1;
    const bool empty = m_model.IsEmpty();
    const int band = Px(20.0);
    dc.SetPen(wxPen(kRuleGrey, 1));
    const int bottom = r.y + r.height - 1;
    // With r.y 20, height 100 and a scale of 1, bottom is 119. A filled plot has its rule there,
    // an empty one at 0, the top of the band above the channel, and both get the second rule at
    // 143.
    const int ruleY = empty ? r.y - band : bottom;
    dc.DrawLine(r.x, ruleY, r.x + r.width, ruleY);
    dc.DrawLine(r.x, bottom + band + 4, r.x + r.width, bottom + band + 4);
    const wxRect bandRect(r.x - 1, r.y - band, r.width + 2, band);
    if (last && !empty) {
        dc.DrawLine(bandRect.x, bandRect.y, bandRect.x + bandRect.width, bandRect.y);
        dc.DrawLine(bandRect.x, bandRect.y + bandRect.height, bandRect.x + bandRect.width, bandRect.y + bandRect.height);
    }
    // An empty plot still gets its rules in each channel, but the text goes into the first one
    // only. Outside recording it also needs the welcome text to be enabled.
    if (empty) {
        if (channel == 0 && (m_model.IsRecordingState() || m_model.GetWelcomeEnabled()))
            DrawEmptyText(dc, r);
        return;
    }
    // The first curve decides for the whole plot, and the use of front() below depends on this
    // test.
    const bool hasData = m_model.FirstCurveHasData();
    const bool bodies = hasData && m_model.GetElementsVisible();
    if (hasData) {
        Plot::DrawNoDataAreas(*m_model.GetCurves().front().curve, dc, r);
        if (bodies)
            DrawElementBodies(dc, channel, r);
    }
    // First of two passes over the ranges: the bars go under the curves here, the captions over
    // them further down.
    if (!m_model.IsRecordingState() && bodies)
        DrawRanges(dc, channel, r, false);
    if (last)
        DrawTimeLabels(dc, r, bandRect, bodies);
    if (m_model.GetTimeLabelsVisible()) {
        // Keeps the grid lines and their drawing inside the channel. The clip ends with this
        // block, so the amplitude labels after it are not bound by it.
        wxDCClipper clip(dc, r);
        for (const auto& label : m_model.GetTimeLabels()) {
            Plot::CTimeGridLine line(0, label.frame, label.text);
            line.UpdatePixel(*this);
            line.DrawLine(dc, r);
        }
    }
    for (const auto& label : m_model.GetAmplitudeLabels()) {
        if (label.channel != channel)
            continue;
        Plot::CAmplitudeGridLine line(label.channel, label.value, label.text);
        line.UpdatePixel(*this);
        line.Draw(dc, r, m_background);
    }
    DrawCurves(dc, channel, r);
    if (!m_model.IsRecordingState() && hasData)
        DrawRanges(dc, channel, r, true);
    const int hoverX = m_mouse.GetHoverX();
    // A held line shows whatever the pointer does; otherwise it needs the setting, the pointer
    // inside and no drag under way. The position must still fall inside the channel: with x 0 and
    // width 100, column 99 is drawn and 100 is not.
    const bool hover = m_model.GetHoverLineHeld() ||
                       (m_model.GetHoverLineEnabled() && m_mouse.IsPointerInside() && m_mouse.GetDragState() == 0);
    if (hover && hoverX >= r.x && hoverX < r.x + r.width) {
        dc.SetPen(wxPen(kRuleGrey, 1));
        dc.DrawLine(hoverX, r.y, hoverX, r.y + r.height);
    }
}

// Takes elements of layers 1 and 2, and type 9 whatever its layer. The painter and the time labels
// both use this list, so the label colours follow the same bodies in the same order as they are
// drawn.
std::vector<Plot::CElement*> CPnlWavePlot::BodyElements() const
{
    std::vector<Plot::CElement*> bodies;
    for (Plot::CElement* e : DrawnElements()) {
        if (e->GetLayer() == 1 || e->GetLayer() == 2 || e->GetType() == 9)
            bodies.push_back(e);
    }
    if (const Plot::CElementPart* grabbed = m_mouse.GetGrabbedHandle())
        bodies.push_back(grabbed->GetElement());
    return bodies;
}

void CPnlWavePlot::DrawElementBodies(wxDC& dc, int channel, const wxRect& r)
{
    for (Plot::CElement* e : BodyElements())
        Plot::DrawRegion(*e, dc, channel, r);
}

void CPnlWavePlot::DrawTimeLabels(wxDC& dc, const wxRect& r, const wxRect& band, bool bodies)
{
    // Each label pixel in the colour that reads on the ground under it: over a region's body
    // in the band (the loop region's bar) a colour for its fill, elsewhere one for the plot's.
    std::vector<std::pair<wxRegion, wxColour>> grounds;
    wxRegion open(band);
    // Without bodies the loop has nothing to visit, so the whole band stays open ground and the
    // labels are coloured for the plot background.
    for (const Plot::CElement* e : bodies ? BodyElements() : std::vector<Plot::CElement*>()) {
        wxRegion body;
        wxColour fill;
        if (!Plot::RegionBody(*e, r, m_background, body, fill))
            continue;
        // A body drawn later covers the ones before it.
        for (auto& [area, colour] : grounds)
            area.Subtract(body);
        // The areas never overlap, so no label pixel is painted in two colours. With a band of 0
        // to 99, a body at 10 to 39 and a later one at 30 to 59, the first keeps 10 to 29, the
        // second has 30 to 59, and 0 to 9 and 60 to 99 stay open.
        open.Subtract(body);
        grounds.emplace_back(body, fill);
    }
    grounds.emplace_back(open, m_background);
    for (const auto& label : m_model.GetTimeLabels()) {
        Plot::CTimeGridLine line(0, label.frame, label.text);
        line.UpdatePixel(*this);
        // Each label is drawn once per ground, with that ground's area passed along, so a label
        // crossing an edge changes colour there.
        for (const auto& [area, colour] : grounds)
            line.DrawLabel(dc, band, colour, &area);
    }
}

// Called once for the bars and once for the captions. Both calls sort alike and test overlap on
// the bar rectangles, not the caption ones, so the same ranges win in each and a caption does not
// appear for a bar that lost its place.
void CPnlWavePlot::DrawRanges(wxDC& dc, int channel, const wxRect& r, bool captions)
{
    std::vector<Plot::CElement*> ranges;
    for (Plot::CElement* e : DrawnElements()) {
        if (e->GetType() == 12)
            ranges.push_back(e);
    }
    // Higher drawing priority first; a range over one already drawn is skipped.
    std::stable_sort(ranges.begin(), ranges.end(), [](const Plot::CElement* a, const Plot::CElement* b) {
        // The stable sort leaves ranges of equal order in the model's order, so of two that
        // overlap, the earlier one is kept on every redraw.
        return a->GetRangeInfo().m_order > b->GetRangeInfo().m_order;
    });
    std::vector<wxRect> drawn;
    for (Plot::CElement* e : ranges) {
        const wxRect area = Plot::GetRangeBarRect(*e, r);
        if (std::any_of(drawn.begin(), drawn.end(), [&](const wxRect& d) { return d.Intersects(area); }))
            continue;
        drawn.push_back(area);
        if (captions) {
            const wxRect caption = Plot::GetRangeCaptionRect(*e, r);
            Plot::DrawRangeTag(*e, dc, caption);
            Plot::DrawRangeText(*e, dc, caption);
        } else {
            Plot::DrawRange(*e, dc, channel, r, wxRect());
        }
    }
}

// Works out which pixel span counts as active, then cuts the ranges into segments around it and
// hands these to every curve. DrawCurves depends on the result, so this must run again after
// elements or geometry change.
void CPnlWavePlot::PrepareCurves()
{
    // Spans from the elements; a dragged element shows where it is dragged to.
    const Plot::CElementPart* grabbed = m_mouse.GetGrabbedHandle();
    // Looks up an element's pixel edges by type, with a grabbed element of that type taking the
    // place of the stored one. When there is none it answers false and leaves left and right as
    // they were.
    auto span = [&](int type, int& left, int& right) {
        const Plot::CElement* e = m_model.FindElement(type);
        if (grabbed && grabbed->GetElement()->GetType() == type)
            e = grabbed->GetElement();
        if (!e)
            return false;
        left = e->GetLeftPixel();
        right = e->GetRightPixel();
        return true;
    };
    int startX = 0, unused = 0, loopLeft = 0, loopRight = 0, pairLeft = 0, pairRight = 0;
    const bool hasStart = span(8, startX, unused);
    const bool hasLoop = span(10, loopLeft, loopRight);
    const bool hasPair = span(9, pairLeft, pairRight);
    const int width = m_model.Geometry().GetRect(0).width;
    // The left edge comes from type 8, else type 9, else 0; the right edge from type 10, else type
    // 9, else the channel width. With type 8 at 40 and type 10 from 100 to 200, the active span is
    // 40 to 200.
    const int from = hasStart ? startX : hasPair ? pairLeft : 0;
    const int to = hasLoop ? loopRight : hasPair ? pairRight : width;
    std::vector<Plot::SSegment> segments;
    for (Plot::CElement* e : DrawnElements()) {
        if (e->GetType() != 12 || !e->GetRangeInfo().m_showB)
            continue;
        const int a = e->GetLeftPixel();
        const int b = e->GetRightPixel();
        // Only the parts of a range outside the active span become segments of kind 1. For a span
        // of 40 to 200, a range of 20 to 220 gives 20 to 40 and 200 to 220, and one of 210 to 250
        // is kept whole.
        if (b <= from || a >= to) {
            segments.push_back({a, b, 1});
            continue;
        }
        if (a < from)
            segments.push_back({a, from, 1});
        if (b > to)
            segments.push_back({to, b, 1});
    }
    // The active span gets its own segment only if type 8 or 9 set its left edge; type 10 alone
    // does not add one.
    if (hasStart || hasPair)
        segments.push_back({from, to, 3});
    // Puts the segments in order of their left edge before they go to the curves, since they were
    // collected in element order with the active span last.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Plot::SSegment& a, const Plot::SSegment& b) { return a.from < b.from; });
    for (const Plot::SCurveLayer& layer : m_model.GetCurves()) {
        Plot::CCurve& curve = *layer.curve;
        // A curve of mode 2 highlights just the type 10 span, while the others take the whole
        // active span.
        if (curve.GetMode() == 2 && hasLoop)
            curve.SetHighlight(loopLeft, loopRight);
        else
            curve.SetHighlight(from, to);
        // The curves outlive a redraw, so the previous segments are dropped before the new ones
        // are built.
        curve.ClearSegments();
        curve.BuildSegments(segments);
        if (m_model.GetRecordingState() == 3)
            curve.SetColour(GuiColours::CurveColour(2));
    }
}

// Two passes put layer 2 curves over all the others, whatever their order in the model. Curves of
// modes 3 to 5 are drawn in the first channel only.
void CPnlWavePlot::DrawCurves(wxDC& dc, int channel, const wxRect& r)
{
    const auto& curves = m_model.GetCurves();
    auto draw = [&](const Plot::CCurve& curve) {
        const int mode = curve.GetMode();
        if (mode >= 3 && mode <= 5 && channel != 0)
            return;
        Plot::DrawCurve(curve, dc, channel, r);
    };
    for (const Plot::SCurveLayer& layer : curves) {
        if (layer.curve->GetLayer() != 2)
            draw(*layer.curve);
    }
    for (const Plot::SCurveLayer& layer : curves) {
        if (layer.curve->GetLayer() == 2)
            draw(*layer.curve);
    }
}

// Measures every line first, because the height of the whole block is needed to centre it, and
// then draws them from the top down.
void CPnlWavePlot::DrawEmptyText(wxDC& dc, const wxRect& r)
{
    std::vector<STextLine> lines;
    const int state = m_model.GetRecordingState();
    if (state == 0) {
        lines = {{"Welcome to Vask Sample Editor", 4}, {"", 2}, {"Drag Audio Files Here For Automatic Import", 2}};
    } else if (state == 1) {
        lines = {{"Importing...", 4}};
    } else if (state == 2) {
        const int note = m_model.GetRecordingNote();
        // A note of -1 means that none is set, so the bracketed name is left out.
        const wxString first = note == -1 ? wxString("Recording Armed")
                                          : wxString::Format("Recording Armed [%s]", NoteNameFromNumber(note));
        lines = {{first, 4},
                 {"", 3},
                 {"Waiting for Input to Exceed Recording Threshold", 3},
                 {"Press Space or Record to Start Manually", 2},
                 {"Press Esc to Abort", 2}};
    } else {
        lines = {{"Recording", 4}};
    }
    std::vector<wxSize> sizes;
    int block = 0;
    for (const STextLine& line : lines) {
        dc.SetFont(Plot::ThemeFont(line.font));
        // An empty line is as high as a line of its font.
        wxSize size = dc.GetTextExtent(line.text.empty() ? wxString("Ag") : line.text);
        if (line.text.empty())
            size.x = 0;
        sizes.push_back(size);
        block += size.y + 8;
    }
    // A block too tall for the channel starts at its top rather than above it, and a line that is
    // too wide starts at its left edge in the same way.
    int y = block > r.height ? r.y : r.y + (r.height - block) / 2;
    const wxColour red = Widgets::CTheme::Darken(wxColour(255, 0, 0), 0.6);
    for (size_t i = 0; i < lines.size(); ++i) {
        const wxSize& size = sizes[i];
        const int x = size.x > r.width ? r.x : r.x + (r.width - size.x) / 2;
        const bool onRed = i == 0 && (state == 2 || state == 3);
        // The pale text where it reads on its ground, a darker theme colour where it does not.
        dc.SetTextForeground(Widgets::CTheme::Readable(kPlotText, onRed ? red : m_background));
        if (onRed) {
            dc.SetPen(wxPen(red));
            dc.SetBrush(wxBrush(red));
            dc.DrawRoundedRectangle(x - 5, y - 1, size.x + 10, size.y + 2, 2);
            dc.SetBrush(wxBrush(m_background));
        }
        dc.SetFont(Plot::ThemeFont(lines[i].font));
        if (!lines[i].text.empty())
            dc.DrawText(lines[i].text, x, y);
        // Blank spacer lines are logged as well, so the log has one entry per line of the layout.
        if (m_textLog)
            m_textLog->push_back(lines[i].text);
        y += size.y + 8;
    }
}

// Draws the legend only for exactly two curves, one of mode 4 and one of mode 5, in either order.
void CPnlWavePlot::DrawSideCaptions(wxDC& dc)
{
    const auto& curves = m_model.GetCurves();
    if (curves.size() != 2)
        return;
    const Plot::CCurve* left = nullptr;
    const Plot::CCurve* right = nullptr;
    for (const Plot::SCurveLayer& layer : curves) {
        if (layer.curve->GetMode() == 4)
            left = layer.curve.get();
        else if (layer.curve->GetMode() == 5)
            right = layer.curve.get();
    }
    if (!left || !right)
        return;
    const Plot::SRect& r0 = m_model.Geometry().GetRect(0);
    const double s = Scale();
    const int x = Plot::TruncToInt(r0.x + 5 * s);
    // Leaves a gap of 5 under the box of height 40. At a scale of 1, a channel at y 20 with height
    // 200 puts the box at 175 to 215, with the channel ending at 220.
    const int y = Plot::TruncToInt(r0.y + r0.height - 40 * s - 5 * s);
    dc.SetPen(wxPen(kRuleGrey, std::max(Px(1.0), 1)));
    dc.SetBrush(wxBrush(kBoxFill));
    dc.DrawRoundedRectangle(x, y, Px(69.0), Px(40.0), 5 * s);
    dc.SetFont(Plot::ThemeFont(1));
    const int row = Px(20.0);
    const int textX = Plot::TruncToInt(r0.x + 15 * s);
    for (int i = 0; i < 2; ++i) {
        const Plot::CCurve& curve = i == 0 ? *left : *right;
        const wxString caption = i == 0 ? "Left" : "Right";
        const wxSize size = dc.GetTextExtent(caption);
        // Each caption takes the colour of its curve's first pen, so the curve must have at least
        // one.
        dc.SetTextForeground(GuiColours::ToColour(curve.GetPens()[0].m_colour));
        dc.DrawText(caption, textX, y + i * row + (row - size.y) / 2);
        if (m_textLog)
            m_textLog->push_back(caption);
    }
}
