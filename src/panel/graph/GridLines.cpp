#include "src/panel/graph/GridLines.h"

#include <wx/pen.h>

#include "kivo/app/GuiHost.h"
#include "src/framework/colour/ui/GuiColours.h"
#include "src/panel/graph/TextMeasureDc.h"
#include "widgets/Theme.h"

namespace Plot {

namespace {

wxColour Grey() { return GuiColours::ToColour(GuiColours::NamedColour(14)); }

// The full-height and full-width line pens, made on first use (a thread-safe static).
const wxPen& TimeLinePen()
{
    static const wxPen pen(Grey(), 1, wxPENSTYLE_SOLID);
    return pen;
}

const wxPen& AmplitudeLinePen()
{
    static const wxPen pen(Grey(), 1, wxPENSTYLE_SOLID);
    return pen;
}

const wxFont& DefaultFont()
{
    const Widgets::CTheme* theme = Widgets::CTheme::Get();
    return theme && theme->GetDefaultFont() ? *theme->GetDefaultFont() : *wxNORMAL_FONT;
}

// Clips dc to a region (device coordinates) while it lives; the clipping box before comes back.
class CRegionClip {
public:
    CRegionClip(wxDC& dc, const wxRegion& region) : m_dc(dc), m_restore(dc.GetClippingBox(m_old))
    {
        dc.SetDeviceClippingRegion(region);
    }
    ~CRegionClip()
    {
        m_dc.DestroyClippingRegion();
        if (m_restore)
            m_dc.SetClippingRegion(m_old);
    }
    CRegionClip(const CRegionClip&) = delete;
    CRegionClip& operator=(const CRegionClip&) = delete;

private:
    wxDC& m_dc;
    wxRect m_old;
    bool m_restore;
};

}  // namespace

wxColour CTimeGridLine::LabelColour(const wxColour& ground)
{
    return ground.IsOk() ? Widgets::CTheme::Readable(Grey(), ground) : Grey();
}

void CTimeGridLine::DrawLine(wxDC& dc, const wxRect& rect) const
{
    if (m_kind != 0)
        return;
    dc.SetPen(TimeLinePen());
    dc.DrawLine(m_pixel, rect.y, m_pixel, rect.y + rect.height);
}

void CTimeGridLine::DrawLabel(wxDC& dc, const wxRect& rect, const wxColour& ground, const wxRegion* within) const
{
    if (m_kind == 0) {
        wxRegion area(rect);
        if (within)
            area.Intersect(*within);
        if (area.IsEmpty())
            return;
        // The plot's contexts move their origin at most; they do not scale.
        area.Offset(dc.LogicalToDevice(wxPoint(0, 0)));
        // The region itself: the toolkit's clipper object would clip to its bounding box.
        CRegionClip clip(dc, area);
        const double scale = Kivo::GetGuiScale();
        dc.SetFont(DefaultFont());
        dc.SetTextForeground(CTimeGridLine::LabelColour(ground));
        // A label that would be cut at the right edge is left out; its tick stays.
        const int x = TruncToInt(m_pixel + 5 * scale);
        if (x + dc.GetTextExtent(m_label).x <= rect.x + rect.width)
            dc.DrawText(m_label, x, TruncToInt(rect.y + 3 * scale));
        dc.SetPen(wxPen(Grey(), 1));
        dc.DrawLine(m_pixel, rect.y + rect.height - rect.height / 2 - 1, m_pixel, rect.y + rect.height - 1);
    } else if (m_kind == 2) {
        dc.SetFont(DefaultFont());
        const wxColour saved = dc.GetTextForeground();
        dc.SetTextForeground(CTimeGridLine::LabelColour(ground));
        const wxSize text = dc.GetTextExtent(m_label);
        dc.DrawText(m_label, m_pixel - text.x - 2, rect.y + rect.height - text.y - 1);
        dc.SetTextForeground(saved);
    }
}

void CAmplitudeGridLine::Draw(wxDC& dc, const wxRect& rect, const wxColour& ground) const
{
    dc.SetPen(AmplitudeLinePen());
    dc.DrawLine(rect.x, m_pixel, rect.x + rect.width, m_pixel);
    dc.SetFont(DefaultFont());
    dc.SetTextForeground(CTimeGridLine::LabelColour(ground));
    const wxSize text = dc.GetTextExtent(m_label);
    dc.DrawText(m_label, rect.x - text.x - 5, m_pixel - text.y / 2);
}

}  // namespace Plot
