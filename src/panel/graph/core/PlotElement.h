#pragma once
// Plot elements: the play cursor, position lines, start and stop markers, the loop region
// with its ramps, the fade-out ramp, labelled ranges and the selection. Every element spans
// frames and owns three parts (left edge, middle region, right edge). This is the
// element's state, layout, drags and hit tests; the drawing lives in the GUI target
// (src/panel/graph/ElementDraw.h) and writes its rectangles back into the parts.
// GUI thread only.

#include <array>
#include <cstdint>

#include <wx/string.h>

#include "kivo/app/GuiHost.h"
#include "src/framework/colour/ColourConstants.h"
#include "src/panel/graph/core/GraphTypes.h"
#include "src/panel/graph/core/PlotHost.h"

namespace Plot {

using GuiColours::SBrushSpec;
using GuiColours::SPenSpec;
using GuiColours::SRgba;

class CElement;
class CHotPart;

// A point under the mouse: x, y and the channel row (-1 outside every row).
struct SHitPoint {
    int x = 0;
    int y = 0;
    int row = -1;
};

enum ELogicalFunction { kLogicInvert = 2, kLogicCopy = 5 };

class CElementPart {
public:
    CElementPart() = default;
    CElementPart(const CElementPart& other) = default;
    CElementPart& operator=(const CElementPart&) = delete;
    // Destroying the hot part empties its slot.
    ~CElementPart();
    // Leaves the slot it is hot in, if any (its hot flag stays as it is).
    void LeaveHotSlot();

    // Element part 0 is the left pixel, 1 the middle, 2 the right pixel.
    int GetPixel() const;
    // Parts 0 and 1 the start frame, part 2 the end frame.
    int32_t GetFrame() const;
    int OffsetFrom(int x) const { return x - GetPixel(); }
    // (0, 0) for label styles 0 and 4, the measured box for style 3, else (30, 10).
    SSize GetLabelBoxSize(SSize* textSize = nullptr) const;
    int GetLineWidth() const { return m_lineKind == 0 || m_lineKind == 3 ? 1 : 4; }
    // A heap copy of the owner; answers the part with this index in the copy.
    CElementPart* CloneOwner() const;
    // Moves the part's edge, or the whole element for drag mode 2, to pixel x.
    void DragTo(int x);
    // The part under point p after the filter (0 visible, 1 visible and draggable, 2 not
    // both), at the GUI scale.
    bool HitTest(const SHitPoint& p, int filter, double scale = Kivo::GetGuiScale()) const;

    CElement* GetElement() const { return m_owner; }
    int GetIndex() const { return m_index; }
    bool IsVisible() const { return m_visible; }
    bool IsDimmed() const { return m_dimmed; }
    bool IsHot() const { return m_hot; }
    int GetDragMode() const { return m_dragMode; }
    int GetHoverCursor() const { return m_hoverCursor; }
    int GetDragCursor() const { return m_dragCursor; }
    int GetStemTop() const { return m_stemTop; }

    int m_index = 0;
    CElement* m_owner = nullptr;
    bool m_visible = false;
    bool m_dimmed = false;
    bool m_hot = false;
    int m_lineKind = 0;
    int m_labelAnchor = 0;
    int m_labelStyle = 2;
    wxString m_label;
    SSize m_textSize;
    SSize m_boxSize;
    int m_dragMode = 0;
    int m_hoverCursor = 0;
    int m_dragCursor = 0;
    SPenSpec m_pen;
    SBrushSpec m_brush;
    int m_logicalFunction = kLogicCopy;
    int m_font = 1;  // theme font
    std::array<SRect, 2> m_drawnRects{};
    SRect m_labelBox;
    int m_stemTop = 0;

private:
    friend class CHotPart;
    // The slot this part is hot in; a copy of the part is in none.
    struct SHotLink {
        CHotPart* m_slot = nullptr;
        SHotLink() = default;
        SHotLink(const SHotLink&) {}
        SHotLink& operator=(const SHotLink&) = delete;
    };

    bool PassesFilter(int filter) const;
    bool HitRegion(const SHitPoint& p) const;
    bool HitMarker(const SHitPoint& p, double scale) const;

    SHotLink m_hotLink;
};

// The one part of a plot under the pointer, held by the plot's mouse handler. Either side may
// go first: a destroyed part empties the slot, a destroyed slot lets go of its part.
class CHotPart {
public:
    CHotPart() = default;
    CHotPart(const CHotPart&) = delete;
    CHotPart& operator=(const CHotPart&) = delete;
    ~CHotPart() { Clear(); }

    // Marks part as the one under the pointer; clears the previous one.
    void Set(CElementPart& part);
    void Clear();
    CElementPart* Get() const { return m_part; }

private:
    friend class CElementPart;
    CElementPart* m_part = nullptr;
};

// What a labelled range (type 12) shows.
struct SRangeInfo {
    std::array<SRgba, 3> m_colours{};  // first text, second text, tag fill
    wxString m_firstText;
    wxString m_secondText;
    int m_order = 0;
    bool m_showA = true;
    bool m_showB = false;  // the curves draw the range's span in their second pen
    int m_value = 0;
};

class CElement {
public:
    CElement();
    // Keeps type, host, frames, limits, visibility, layer, pixels and the hot flag; the
    // range fields start over and the parts are re-owned with their label boxes cleared.
    CElement(const CElement& other);
    CElement& operator=(const CElement&) = delete;

    // The labelled region types draw and hit their middle part in a strip above the rows.
    static bool IsLabelledRegion(int type) { return type == 6 || type == 7 || type == 9 || type == 10 || type == 11; }

    // On the current part: anchor, line kind, style and text, then the measured box.
    void SetLabel(int anchor, int lineKind, int style, const wxString& text);
    void SetRangeStyle(const SPenSpec& pen, const SBrushSpec& brush, const SRangeInfo& info);

    void UpdateLayout();
    // Mode 0 moves the left edge, 1 the whole element, 2 the right edge to pixel x.
    void MoveTo(int x, int mode);
    CElementPart* HitTest(const SHitPoint& p, int filter, double scale = Kivo::GetGuiScale());
    // The visible edge part nearest to x; part 0 on a tie.
    CElementPart* FindNearestEdge(int x);

    int GetType() const { return m_type; }
    int GetLayer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    IHost* GetHost() const { return m_host; }
    CElementPart& GetPart(int index) { return m_parts[size_t(index)]; }
    const CElementPart& GetPart(int index) const { return m_parts[size_t(index)]; }
    int32_t GetStart() const { return m_start; }
    int32_t GetEnd() const { return m_end; }
    void SetRange(int32_t start, int32_t end)
    {
        m_start = start;
        m_end = end;
    }
    void SetLimits(int32_t lower, int32_t upper)
    {
        m_lower = lower;
        m_upper = upper;
    }
    int32_t GetLowerLimit() const { return m_lower; }
    int32_t GetUpperLimit() const { return m_upper; }
    bool IsVisible() const { return m_visible; }
    int GetLeftPixel() const { return m_left; }
    int GetRightPixel() const { return m_right; }
    int GetCurrentPart() const { return m_currentPart; }
    // The part the factory configures; 3 selects none.
    void SetCurrentPart(int index) { m_currentPart = index; }
    bool HasHotPart() const { return m_hasHotPart; }
    const SRangeInfo& GetRangeInfo() const { return m_range; }

private:
    friend class CElementPart;
    friend class CHotPart;
    friend void CreatePlotElement(CElement& element, int type, IHost* host);

    void MoveEdge(int32_t f, bool right);
    // Back to the state before the factory's table: type, host, limits, fresh parts.
    void Reset(int type, IHost* host);

    int m_type = 0;
    IHost* m_host = nullptr;
    std::array<CElementPart, 3> m_parts;
    int32_t m_start = 0;
    int32_t m_end = 0;
    int32_t m_lower = INT32_MIN;
    int32_t m_upper = INT32_MAX;
    bool m_visible = false;
    int m_layer = 0;
    int m_left = 0;
    int m_right = 0;
    int m_currentPart = 0;
    bool m_hasHotPart = false;
    SRangeInfo m_range;
};

// Builds an element of type 1..13 in place; any other type gives three invisible parts.
void CreatePlotElement(CElement& element, int type, IHost* host);

}  // namespace Plot
