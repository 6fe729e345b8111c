#pragma once
// Drawing of the plot elements: middle regions, labelled ranges with their captions, and
// edge markers with their label boxes. Drawing writes the drawn rectangles, label boxes
// and stem tops back into the parts, where the hit tests read them. Pixel constants are
// scaled by the GUI scale factor and truncated. GUI thread only, inside the plot's paint.

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/region.h>

#include "src/panel/graph/core/PlotElement.h"

namespace Plot {

// 2 for a dimmed part, 1 for the hot part of an element that has one, else 0.
int PartStyleMode(const CElementPart& part);
// Mode 0 as given, 1 lightened by factor, 2 at alpha 127, 3 the pen with a hatched brush.
void ApplyPartStyle(wxDC& dc, const wxBrush& brush, const wxPen& pen, int mode, double factor);

void DrawRegion(CElement& element, wxDC& dc, int row, const wxRect& rect);
// The part of the area that DrawRegion fills for the element (rect, or the labelled strip
// above it) and the colour it shows there over background; false for an element without a
// filled body (hidden, transparent, drawn inverted).
bool RegionBody(const CElement& element, const wxRect& rect, const wxColour& background, wxRegion& body,
                wxColour& fill);
void DrawRange(CElement& element, wxDC& dc, int row, const wxRect& rect, const wxRect& excluded);
void DrawMarkers(CElement& element, wxDC& dc, const wxRect& rect);
// within: the plot's rectangle, which the box is kept inside when it fits (empty: anywhere).
void DrawLabelBox(CElementPart& part, wxDC& dc, const wxRect& stem, bool withText, const wxRect& within);
void DrawRangeText(const CElement& element, wxDC& dc, const wxRect& rect);
void DrawRangeTag(const CElement& element, wxDC& dc, const wxRect& rect);
wxRect GetRangeBarRect(const CElement& element, const wxRect& rect);
wxRect GetRangeCaptionRect(const CElement& element, const wxRect& rect);
wxRect GetRangeTextRect(const CElement& element, wxDC& dc, const wxRect& rect);

}  // namespace Plot
