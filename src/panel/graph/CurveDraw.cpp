/*
 * Paints one row of a curve as connected lines, and the areas without data as filled rectangles.
 * The curve supplies points relative to the row's centre line, and the drawing adds the origin.
 * Its mode selects between two envelope lines and runs of segments with a pen each.
 */
#include "src/panel/graph/CurveDraw.h"

#include <vector>

#include <wx/graphics.h>

#include "src/framework/colour/ui/GuiColours.h"

namespace Plot {

namespace {

// Turns a graphics context's anti-aliasing and interpolation off, and back on leaving.
class CCrispScope {
public:
    // A DC without a graphics context gives null here, and both constructor and destructor then do
    // nothing.
    explicit CCrispScope(wxDC& dc) : m_gc(dc.GetGraphicsContext())
    {
        if (!m_gc)
            return;
        m_antialias = m_gc->GetAntialiasMode();
        m_interpolation = m_gc->GetInterpolationQuality();
        m_gc->SetAntialiasMode(wxANTIALIAS_NONE);
        m_gc->SetInterpolationQuality(wxINTERPOLATION_NONE);
    }
    ~CCrispScope()
    {
        if (!m_gc)
            return;
        m_gc->SetAntialiasMode(m_antialias);
        m_gc->SetInterpolationQuality(m_interpolation);
    }

private:
    wxGraphicsContext* m_gc;
    wxAntialiasMode m_antialias = wxANTIALIAS_DEFAULT;
    wxInterpolationQuality m_interpolation = wxINTERPOLATION_DEFAULT;
};

void DrawPoints(wxDC& dc, const SPoint* points, int count, const wxPoint& origin)
{
    // A line needs two points; wxDC::DrawLines is not meant for fewer.
    if (count < 2)
        return;
    std::vector<wxPoint> line(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        line[size_t(i)] = wxPoint(points[i].x, points[i].y);
    dc.DrawLines(count, line.data(), origin.x, origin.y);
}

}  // namespace

void DrawCurve(const CCurve& curve, wxDC& dc, int row, const wxRect& rect)
{
    if (curve.Count() == 0)
        return;
    const auto& pens = curve.GetPens();
    dc.SetPen(GuiColours::ToPen(pens[0]));
    CCrispScope crisp(dc);
    // Integer division puts the centre of a rect at y 10 with height 101 at 10 + 50 = 60.
    const wxPoint origin(rect.x, rect.y + rect.height / 2);
    const int mode = curve.GetMode();
    if (mode == 1 || mode == 2) {
        // Both envelope lines use pens[0], set above; the low one is drawn first.
        for (bool high : {false, true}) {
            const std::vector<SPoint> run = curve.EnvelopeRun(row, high);
            DrawPoints(dc, run.data(), int(run.size()), origin);
        }
        return;
    }
    // Only mode 0 follows the requested row; the remaining modes read row 0.
    const int r = mode == 0 ? row : 0;
    for (const SRun& run : curve.SegmentRuns(r)) {
        dc.SetPen(GuiColours::ToPen(pens[size_t(run.pen)]));
        DrawPoints(dc, curve.RowPoints(r) + run.first, run.count, origin);
    }
}

void DrawNoDataAreas(const CCurve& curve, wxDC& dc, const wxRect& rect)
{
    const wxColour ink = GuiColours::ToColour(GuiColours::NamedColour(1));
    dc.SetPen(wxPen(ink, 1));
    dc.SetBrush(wxBrush(ink));
    for (const SRect& r : {curve.GetLeftNoData(), curve.GetRightNoData()}) {
        if (!r.IsEmpty())
            dc.DrawRectangle(rect.x + r.x, rect.y + r.y, r.width, r.height);
    }
}

}  // namespace Plot
