/*
 * Paints a partition's used, deleted and free shares as a bar or a circle. SetValues stores the
 * percentages in the base class and invalidates the window; the base's event table then routes the
 * paint to the virtual OnPaint, so one table serves both gauges. Each override hands its DC to
 * Draw, which takes positions from the geometry helpers and only does the drawing.
 */
#include "kivo/filemanager/view/ui/UsageGauge.h"

#include <memory>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "kivo/filemanager/view/logic/UsageGeometry.h"

namespace Kivo::FileManager::View {

wxIMPLEMENT_DYNAMIC_CLASS(CUsageBase, wxPanel);

wxBEGIN_EVENT_TABLE(CUsageBase, wxPanel)
    EVT_PAINT(CUsageBase::OnPaintEvent)
    EVT_SIZE(CUsageBase::OnSize)
wxEND_EVENT_TABLE()

namespace {

wxColour Colour(const SRgb& rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

}  // namespace

CUsageBase::CUsageBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool CUsageBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return wxPanel::Create(parent, id, pos, size, style, wxS("panel"));
}

void CUsageBase::SetValues(double free, double deleted, double used)
{
    m_free = free;
    m_deleted = deleted;
    m_used = used;
    Refresh(false);
}

// A wxPaintDC has to be created even when nothing is drawn: on Windows it validates the damaged
// region, and without it paint events would keep arriving.
void CUsageBase::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

void CUsageBase::OnSize(wxSizeEvent& event)
{
    Refresh(true);
    // Skip lets the panel's own size handling run as well.
    event.Skip();
}

void CUsageBar::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    // A bitmap cannot be created with an empty side, so a collapsed window stops here, after the
    // paint DC exists.
    if (size.x <= 0 || size.y <= 0)
        return;
    // Drawn off screen and copied in one step: no flicker while segments overlap.
    wxBitmap bitmap(size.x, size.y);
    {
        // The inner scope destroys the memory DC, which releases the bitmap before it is drawn to
        // the window.
        wxMemoryDC memory(bitmap);
        Draw(memory, size);
    }
    dc.DrawBitmap(bitmap, 0, 0, false);
}

void CUsageBar::Draw(wxDC& dc, const wxSize& size)
{
    const int w = size.x;
    const int h = size.y;
    const wxColour background = GetBackgroundColour();
    dc.SetBrush(wxBrush(background));
    dc.SetPen(wxPen(background, 1));
    dc.DrawRectangle(0, 0, w, h);

    const SBarGeometry g = ComputeBarGeometry(m_free, m_deleted, m_used, m_merge, w);
    const auto segment = [&](const SBarSegment& s, EShare share) {
        if (!s.shown)
            return;
        const wxColour c = Colour(GetShareColour(share, m_vivid));
        dc.SetBrush(wxBrush(c));
        dc.SetPen(wxPen(c, 1));
        dc.DrawRectangle(s.x, 0, s.width, h);
        if (s.line) {
            dc.SetPen(wxPen(Colour(kGaugeLine), 1));
            dc.DrawLine(s.x, 0, s.x, h);
        }
    };
    // Order matters where segments overlap: free is painted last and covers the others.
    segment(g.used, EShare::kUsed);
    segment(g.deleted, EShare::kDeleted);
    segment(g.free, EShare::kFree);

    dc.SetPen(wxPen(Colour(kGaugeBorder), 1));
    dc.DrawLine(0, 0, w, 0);
    dc.DrawLine(0, h - 1, w, h - 1);
    // DrawLine leaves out its end point; the bottom line has already set the corner pixel at h -
    // 1.
    dc.DrawLine(0, 0, 0, h - 1);
    dc.DrawLine(w - 1, 0, w - 1, h - 1);
}

void CUsageCircle::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc, GetClientSize());
}

void CUsageCircle::Draw(wxDC& dc, const wxSize& size)
{
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (!gc)
        return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const int w = size.x;
    const int h = size.y;
    const SCircleGeometry g = ComputeCircleGeometry(m_free, m_deleted, m_used, w, h);
    const wxColour grey = Colour(kCircleGrey);
    gc->SetPen(wxPen(grey, 1));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawEllipse(g.boxX, g.boxY, g.boxSize, g.boxSize);
    if (!g.shares)
        return;
    // Box (1, 1, w - 2, w - 2); angles counter-clockwise from three o'clock, y up.
    const double cx = 1 + (w - 2) / 2.0;
    const double cy = 1 + (w - 2) / 2.0;
    const double r = (w - 2) / 2.0;
    // wxGraphicsPath angles grow clockwise because y points down, so the sign is flipped: 90
    // degrees becomes -pi/2, the top of the circle.
    const auto rad = [](double degrees) { return -degrees * M_PI / 180.0; };
    wxGraphicsPath arc = gc->CreatePath();
    arc.AddArc(cx, cy, r, rad(90), rad(90 + g.angle), false);
    gc->StrokePath(arc);
    if (g.usedSector) {
        wxGraphicsPath sector = gc->CreatePath();
        sector.MoveToPoint(cx, cy);
        // Runs on from the arc's end back to the top, as 450 is 90 plus a full turn. With g.angle
        // 90 the arc spans 90 to 180 and the sector 180 to 450.
        sector.AddArc(cx, cy, r, rad(90 + g.angle), rad(450), false);
        sector.CloseSubpath();
        gc->SetBrush(wxBrush(grey));
        gc->FillPath(sector);
        gc->StrokePath(sector);
    }
}

}  // namespace Kivo::FileManager::View
