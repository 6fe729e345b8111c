#pragma once
// Draws on top of a plot after everything else (the graph panel's vertical-zoom badge).
#include <wx/dc.h>
#include <wx/gdicmn.h>

class IPlotDecorator {
public:
    virtual ~IPlotDecorator() = default;
    // rect: the plot's first channel rectangle; flag 0 for the plot's own paint.
    virtual void Decorate(wxDC& dc, const wxRect& rect, int flag) = 0;
};
