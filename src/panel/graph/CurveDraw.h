#pragma once
// Drawing of a waveform curve's row and of its no-data areas. GUI thread only.

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "src/panel/graph/core/Curve.h"

namespace Plot {

// Draws row `row` of the curve with its centre line at the middle of rect.
void DrawCurve(const CCurve& curve, wxDC& dc, int row, const wxRect& rect);
// Fills the curve's two no-data rectangles, offset by rect's origin.
void DrawNoDataAreas(const CCurve& curve, wxDC& dc, const wxRect& rect);

}  // namespace Plot
