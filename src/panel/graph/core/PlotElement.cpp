/*
 * Builds, resets and copies plot elements, and keeps track of the part under the pointer.
 * CreatePlotElement first resets the element, then picks a recipe by type in which a small builder
 * switches parts on and gives them colours, labels and drag modes; a part the recipe does not name
 * stays invisible. Positions come later, through SetRange and UpdateLayout. A hot part and its
 * slot point at each other, so whichever goes first has to undo both ends.
 */
#include "src/panel/graph/core/PlotElement.h"

#include <algorithm>

#include "src/panel/graph/core/TextMeasure.h"
#include "widgets/logic/ThemeColours.h"

namespace Plot {

namespace {

constexpr SRgba Rgb(int r, int g, int b) { return SRgba{uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

// Numbers the parts and ties them to owner. A member-wise copy of the array still points at the
// source element, so the copy constructor needs this as much as the default one.
void ResetParts(std::array<CElementPart, 3>& parts, CElement* owner)
{
    for (int i = 0; i < 3; ++i) {
        CElementPart& part = parts[size_t(i)];
        part.m_index = i;
        part.m_owner = owner;
    }
}

// A part as created: invisible, label style 2, no drag, empty pen, default brush, copy.
void ResetPart(CElementPart& part, CElement* owner)
{
    // Without this the slot would go on naming a part whose hot flag is cleared below.
    part.LeaveHotSlot();
    const int index = part.m_index;
    part.m_owner = owner;
    part.m_visible = part.m_dimmed = part.m_hot = false;
    part.m_lineKind = 0;
    // Reads m_index, so ResetParts has to run first. In the hit test, anchor 0 puts the label box
    // left of the pixel and 2 right of it.
    part.m_labelAnchor = index == 0 ? 0 : 2;
    part.m_labelStyle = 2;
    part.m_label.clear();
    part.m_textSize = part.m_boxSize = {};
    part.m_dragMode = part.m_hoverCursor = part.m_dragCursor = 0;
    part.m_pen = {};
    part.m_brush = {};
    part.m_logicalFunction = kLogicCopy;
    part.m_font = 1;
    part.m_drawnRects = {};
    part.m_labelBox = {};
    part.m_stemTop = 0;
}

}  // namespace

CElementPart::~CElementPart() { LeaveHotSlot(); }

void CElementPart::LeaveHotSlot()
{
    if (m_hotLink.m_slot && m_hotLink.m_slot->m_part == this)
        m_hotLink.m_slot->m_part = nullptr;
    m_hotLink.m_slot = nullptr;
}

void CHotPart::Set(CElementPart& part)
{
    // Both tests are needed: copying an element copies the hot flag but not the slot link, so a
    // copy can be flagged hot without being in this slot.
    if (part.m_hot && m_part == &part)
        return;
    // Clearing comes first because the old and new part may share an owner: the other way round,
    // Clear would reset the m_hasHotPart set below.
    Clear();
    // A part hot in another plot's slot leaves it first.
    part.LeaveHotSlot();
    part.m_hot = true;
    part.m_hotLink.m_slot = this;
    m_part = &part;
    if (part.m_owner)
        part.m_owner->m_hasHotPart = true;
}

void CHotPart::Clear()
{
    if (!m_part)
        return;
    m_part->m_hot = false;
    if (m_part->m_owner)
        m_part->m_owner->m_hasHotPart = false;
    m_part->m_hotLink.m_slot = nullptr;
    m_part = nullptr;
}

int CElementPart::GetPixel() const
{
    if (m_index == 0)
        return m_owner->m_left;
    // The sum is taken in 64 bits so that two large pixel values cannot overflow; left 10 and
    // right 21 give 15.
    if (m_index == 1)
        return int((int64_t(m_owner->m_left) + m_owner->m_right) / 2);
    return m_owner->m_right;
}

int32_t CElementPart::GetFrame() const { return m_index == 2 ? m_owner->m_end : m_owner->m_start; }

SSize CElementPart::GetLabelBoxSize(SSize* textSize) const
{
    if (m_labelStyle == 0 || m_labelStyle == 4)
        return {0, 0};
    if (m_labelStyle == 3) {
        if (textSize)
            *textSize = m_textSize;
        return m_boxSize;
    }
    return {30, 10};
}

CElementPart* CElementPart::CloneOwner() const
{
    // The caller owns the copy and reaches it through GetElement() of the returned part; the part
    // lives inside the element and must not be deleted on its own.
    CElement* copy = new CElement(*m_owner);
    return &copy->GetPart(m_index);
}

// Outside drag mode 2 the part index doubles as the MoveTo mode: part 0 moves the left edge, 2 the
// right edge and 1 the whole element.
void CElementPart::DragTo(int x) { m_owner->MoveTo(x, m_dragMode == 2 ? 1 : m_index); }

CElement::CElement()
{
    ResetParts(m_parts, this);
    for (CElementPart& part : m_parts)
        ResetPart(part, this);
}

CElement::CElement(const CElement& other)
    : m_type(other.m_type), m_host(other.m_host), m_parts(other.m_parts), m_start(other.m_start),
      m_end(other.m_end), m_lower(other.m_lower), m_upper(other.m_upper), m_visible(other.m_visible),
      m_layer(other.m_layer), m_left(other.m_left), m_right(other.m_right), m_currentPart(3),
      m_hasHotPart(other.m_hasHotPart)
{
    ResetParts(m_parts, this);
    for (CElementPart& part : m_parts)
        part.m_labelBox = {};
}

void CElement::SetLabel(int anchor, int lineKind, int style, const wxString& text)
{
    // A copied element has current part 3, which the clamp turns into part 2; call SetCurrentPart
    // first to label another.
    CElementPart& part = m_parts[size_t(std::clamp(m_currentPart, 0, 2))];
    part.m_labelAnchor = anchor;
    part.m_lineKind = lineKind;
    part.m_labelStyle = style;
    part.m_label = text;
    part.m_textSize = MeasureText(text, part.m_font);
    // Padding of 8 by 4 with a floor of 30 by 10: text of 20 by 12 gives a box of 30 by 16.
    part.m_boxSize = {std::max(part.m_textSize.width + 8, 30), std::max(part.m_textSize.height + 4, 10)};
}

void CElement::SetRangeStyle(const SPenSpec& pen, const SBrushSpec& brush, const SRangeInfo& info)
{
    m_parts[1].m_pen = pen;
    m_parts[1].m_brush = brush;
    m_range = info;
}

namespace {

int LayerOf(int type) { return type == 5 || type == 6 || type == 7 || type >= 10 ? 2 : 0; }

// The factory's steps on the element's current part, and the part settings that several
// types share.
class CBuilder {
public:
    explicit CBuilder(CElement& element) : m_element(element) {}

    CBuilder& Part(int index)
    {
        // Pen, Brush, Logic and Drag write through m_part, Label through the element's current
        // part. Both are set here, so Part must come first in each chain.
        m_part = &m_element.GetPart(index);
        m_part->m_visible = true;
        m_element.SetCurrentPart(index);
        return *this;
    }
    CBuilder& Pen(const SPenSpec& pen)
    {
        m_part->m_pen = pen;
        return *this;
    }
    CBuilder& Brush(const SRgba& colour)
    {
        m_part->m_brush = GuiColours::SolidBrush(colour);
        return *this;
    }
    CBuilder& BrushAndPen(const SRgba& colour) { return Brush(colour).Pen(GuiColours::SolidPen(colour)); }
    CBuilder& Logic(int function)
    {
        m_part->m_logicalFunction = function;
        return *this;
    }
    CBuilder& Drag(int mode, int hover, int drag)
    {
        m_part->m_dragMode = mode;
        m_part->m_hoverCursor = hover;
        m_part->m_dragCursor = drag;
        return *this;
    }
    CBuilder& Label(int anchor, int lineKind, int style, const wxString& text)
    {
        m_element.SetLabel(anchor, lineKind, style, text);
        return *this;
    }
    void StartMarker(const wxString& text, int lineKind)
    {
        Part(0).Brush(GuiColours::NamedColour(4)).Pen(GuiColours::TransparentPen(0)).Label(0, lineKind, 3, text);
        Drag(1, 4, 4);
    }
    void StopMarker()
    {
        Part(2).Brush(GuiColours::NamedColour(5)).Pen(GuiColours::TransparentPen(1)).Label(2, 0, 3, "STOP");
        Drag(1, 4, 4);
    }
    void MiddleBar() { Part(1).BrushAndPen(m_paleDark).Drag(1, 7, 8); }
    void ThinLine(const wxString& text) { Part(0).Brush(m_steelDark).Pen(m_steelPen).Label(0, 0, 4, text); }

    const SRgba m_pale = GuiColours::NamedColour(2);
    // Built from m_pale, so it has to stay declared after it: members are initialised in
    // declaration order.
    const SRgba m_paleDark = Widgets::CThemeColours::Darken(m_pale, 0.6);  // (127, 135, 139)
    const SRgba m_steelDark = Widgets::CThemeColours::Darken(GuiColours::NamedColour(6), 0.6);  // (56, 61, 64)
    const SPenSpec m_steelPen =
        GuiColours::SolidPen(Widgets::CThemeColours::Darken(GuiColours::NamedColour(6), 0.8));  // (75, 81, 85)

private:
    CElement& m_element;
    CElementPart* m_part = nullptr;
};

}  // namespace

void CElement::Reset(int type, IHost* host)
{
    m_type = type;
    m_host = host;
    m_start = m_end = 0;
    m_lower = INT32_MIN;
    m_upper = INT32_MAX;
    m_visible = false;
    // The range test keeps types above 13 on layer 0, where LayerOf alone would answer 2.
    m_layer = type >= 1 && type <= 13 ? LayerOf(type) : 0;
    m_currentPart = 0;
    m_range = SRangeInfo();
    for (CElementPart& part : m_parts)
        ResetPart(part, this);
}

void CreatePlotElement(CElement& element, int type, IHost* host)
{
    using GuiColours::NamedColour;
    using GuiColours::TransparentPen;
    element.Reset(type, host);
    CBuilder b(element);
    switch (type) {
    case 1:
        b.Part(1).BrushAndPen(NamedColour(8)).Logic(kLogicInvert).Label(2, 0, 1, "");
        break;
    case 2:
        b.Part(0).Brush(b.m_pale).Pen(TransparentPen(0)).Label(0, 0, 1, "");
        break;
    case 3:
        b.Part(0).BrushAndPen(NamedColour(3));
        break;
    case 4:
        b.Part(2).Brush(b.m_pale).Pen(TransparentPen(2)).Label(2, 0, 1, "");
        break;
    case 5:
        b.Part(1).BrushAndPen(b.m_pale);
        break;
    case 6:
        b.Part(1).BrushAndPen(b.m_paleDark);
        b.ThinLine("Thin XFade Line");
        break;
    case 7:
        b.ThinLine("Thin XFade Line");
        break;
    case 8:
        b.StartMarker("START", 0);
        break;
    case 9:
    case 10:
        b.StartMarker(type == 9 ? "START" : "LOOP", type == 9 ? 0 : 3);
        b.StopMarker();
        b.MiddleBar();
        break;
    case 11:
        b.Part(1).Brush(b.m_paleDark).Pen(GuiColours::SolidPen(Widgets::CThemeColours::Darken(b.m_pale, 0.8)));
        b.ThinLine("Thin FadeOut Line");
        break;
    case 12:
        // Only made visible here; pen, brush and texts come afterwards from SetRangeStyle.
        b.Part(1);
        break;
    case 13:
        // Part 0 stays invisible: part 1 drags the whole selection and part 2 its end.
        b.Part(1).BrushAndPen(NamedColour(7)).Drag(1, 3, 3).Label(1, 0, 0, "SELECTION");
        b.Part(2).Drag(1, 3, 3).Label(0, 0, 0, "");
        break;
    default:
        break;
    }
}

}  // namespace Plot
