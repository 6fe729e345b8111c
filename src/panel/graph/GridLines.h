#pragma once
// The plot's grid: vertical time lines with their labels and horizontal amplitude lines
// with theirs, in the graph's grey. GUI thread only; the two shared pens are made once.

#include <cstdint>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/region.h>
#include <wx/string.h>

#include "src/panel/graph/core/PlotHost.h"

namespace Plot {

class CTimeGridLine {
public:
    // Kind 0: a full line with a label at its top and a tick at the bottom; kind 2: a
    // label only, at the bottom left of the line.
    CTimeGridLine(int kind, int32_t frame, const wxString& label) : m_kind(kind), m_frame(frame), m_label(label) {}

    void UpdatePixel(const IHost& host) { m_pixel = host.FrameToPixel(m_frame); }
    void DrawLine(wxDC& dc, const wxRect& rect) const;
    // ground: the colour under the label's text, which is drawn to read on it; none keeps
    // the grid's grey. The label is clipped to rect, and to within when given (the part of
    // rect that has that ground).
    void DrawLabel(wxDC& dc, const wxRect& rect, const wxColour& ground = wxNullColour,
                   const wxRegion* within = nullptr) const;
    // The grid's grey where it reads on ground, else the theme's nearest colour that does;
    // the grey itself without a ground.
    static wxColour LabelColour(const wxColour& ground);

    int GetKind() const { return m_kind; }
    int32_t GetFrame() const { return m_frame; }
    int GetPixel() const { return m_pixel; }
    const wxString& GetLabel() const { return m_label; }

private:
    int m_kind;
    int32_t m_frame;
    wxString m_label;
    int m_pixel = 0;
};

class CAmplitudeGridLine {
public:
    CAmplitudeGridLine(int row, float amplitude, const wxString& label)
        : m_row(row), m_amplitude(amplitude), m_label(label)
    {
    }

    void UpdatePixel(const IHost& host) { m_pixel = host.AmplitudeToPixel(m_row, m_amplitude); }
    // The line across rect and the label right-aligned 5 pixels left of it, readable on
    // ground as DrawLabel of a time line.
    void Draw(wxDC& dc, const wxRect& rect, const wxColour& ground = wxNullColour) const;

    int GetRow() const { return m_row; }
    float GetAmplitude() const { return m_amplitude; }
    int GetPixel() const { return m_pixel; }

private:
    int m_row;
    float m_amplitude;
    wxString m_label;
    int m_pixel = 0;
};

}  // namespace Plot
