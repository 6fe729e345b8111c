#include "src/panel/strips/PnlMapView.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Zone.h"
#include "src/panel/logic/StripGeometry.h"
#include "src/panel/strips/KeyLayout.h"
#include "widgets/Theme.h"

CPnlMapView::CPnlMapView() = default;

CPnlMapView::~CPnlMapView() = default;

void CPnlMapView::SetKeyboard(Kbd::CKeyboardPanelBase* keyboard)
{
    m_ownLayout = keyboard ? std::make_unique<Strip::CKeyboardLayout>(*keyboard) : nullptr;
    m_keyboard = m_ownLayout.get();
}

void CPnlMapView::SetKeyLayout(const Strip::IKeyLayout* layout)
{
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

const char* const kGridLabels[6] = {"+12 dB", "+6 dB", "0 dB", "-6 dB", "-12 dB", "-18 dB"};

unsigned char Darker(unsigned char channel)
{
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
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    Draw(dc, size.x, size.y);
}

void CPnlMapView::Draw(wxDC& dc, int w, int h)
{
    m_gridY = Strip::GridRows(h);
    const wxColour& ground = Widgets::CTheme::GetColour(1);
    dc.SetPen(wxPen(ground, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(ground, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, w, h);
    const Project::CProject* project = Project();
    if (!m_keyboard)
        return;
    const int x0 = m_keyboard->GetKeyLeft(m_keyboard->GetLowNote());
    const int x1 = m_keyboard->GetKeyRight(m_keyboard->GetHighNote()) - 1;
    dc.SetPen(wxPen(wxColour(125, 125, 125), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(x0, 1, x1, 1);
    dc.DrawLine(x0, h - 2, x1, h - 2);
    dc.DrawLine(x0, 1, x0, h - 2);
    dc.DrawLine(x1, 1, x1, h - 2);
    for (int y : m_gridY)
        dc.DrawLine(x0, y, x1, y);

    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(MapTools().m_brushB);
    dc.SetFont(*wxSMALL_FONT);
    for (size_t i = 0; i < m_gridY.size(); ++i) {
        const wxString label = kGridLabels[i];
        const int x = x0 - 2 - dc.GetTextExtent(label).x;
        dc.DrawText(label, x > 0 ? x : 0, m_gridY[i] - 4);
    }
    if (!project)
        return;
    for (const ZoneLevels::SZone& zone : ZoneLevels::Plan(*project, m_maxPeak, Peaks()))
        DrawZone(dc, zone, h);
}

void CPnlMapView::DrawZone(wxDC& dc, const ZoneLevels::SZone& zone, int h)
{
    const SMapTools& tools = MapTools();
    const int xl = m_keyboard->GetKeyLeft(zone.m_btmNote);
    const int xr = m_keyboard->GetKeyRight(zone.m_topNote);
    const wxBrush keyBrush = m_keyboard->GetKey(zone.m_rootKey);
    for (const ZoneLevels::SStroke& stroke : zone.m_strokes) {
        const wxBrush* brush = nullptr;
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

void CPnlMapView::OnLeftDown(wxMouseEvent& event)
{
    Project::CProject* project = Project();
    int key = -1;
    if (!project || !m_keyboard || !m_keyboard->GetKeyAt(event.GetPosition(), key))
        return;
    const Project::CZone* zone = project->GetZoneAtNote(key);
    if (zone && zone->GetInt(Project::kZoneIsEnabled) != 0)
        project->FocusZone(zone->GetId());
}
