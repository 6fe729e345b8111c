// Plot elements: the factory's table, labels, copies and the hot part.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/panel/graph/core/PlotElement.h"
#include "tests/src/panel/graph/core/FakeHost.h"

namespace {

using GuiColours::EBrushStyle;
using GuiColours::EPenStyle;
using GuiColours::SRgba;
using Plot::CElement;
using Plot::CElementPart;

// Alpha is left out, so two colours that differ only in alpha give the same text and pass the
// table below.
std::string Rgb(const SRgba& c) { return std::to_string(c.m_r) + "," + std::to_string(c.m_g) + "," + std::to_string(c.m_b); }

// "r,g,b" of a solid pen, "transparent", or "-" for the empty pen.
std::string PenText(const Plot::SPenSpec& pen)
{
    if (pen.m_style == EPenStyle::kTransparent)
        return "transparent";
    if (pen.m_style == EPenStyle::kNone)
        return "-";
    // The trailing "?" marks a pen that is not solid or not one pixel wide. No expected text holds
    // a "?", so each coloured pen in the table is also checked for width 1 and the solid style.
    return Rgb(pen.m_colour) + (pen.m_width == 1 && pen.m_style == EPenStyle::kSolid ? "" : "?");
}

std::string BrushText(const Plot::SBrushSpec& brush)
{
    return brush.m_style == EBrushStyle::kSolid ? Rgb(brush.m_colour) : "-";
}

// One visible part: "index brush/pen label anchor/line/style drag mode/hover/drag logic".
std::string PartText(const CElementPart& p)
{
    std::string s = std::to_string(p.GetIndex()) + " " + BrushText(p.m_brush) + "/" + PenText(p.m_pen) + " \"" +
                    p.m_label.ToStdString() + "\" " + std::to_string(p.m_labelAnchor) + "/" +
                    std::to_string(p.m_lineKind) + "/" + std::to_string(p.m_labelStyle);
    if (p.m_dragMode != 0)
        s += " drag " + std::to_string(p.m_dragMode) + "/" + std::to_string(p.m_hoverCursor) + "/" +
             std::to_string(p.m_dragCursor);
    if (p.m_logicalFunction != Plot::kLogicCopy)
        s += " logic " + std::to_string(p.m_logicalFunction);
    return s;
}

std::string ElementText(const CElement& e)
{
    std::string s = "layer " + std::to_string(e.GetLayer());
    for (int i = 0; i < 3; ++i)
        if (e.GetPart(i).IsVisible())
            s += " | " + PartText(e.GetPart(i));
    return s;
}

// Runs each test with a fake text measure registered as the service and one host for the elements.
// The expected pixels equal the frames, such as frame 100 at pixel 100.
class PlotElementTest : public ::testing::Test {
protected:
    VaskTest::CFakeHost m_host{0, 1000};
    VaskTest::CFakeMeasure m_measure;
    // Declared after m_measure, so it is destroyed first and the registration ends while the fake
    // still exists.
    Kivo::TScopedService<Plot::ITextMeasure> m_guard{m_measure};
};

TEST_F(PlotElementTest, FactoryTable)
{
    const std::string pale = "213,225,233", paleDark = "127,135,139", steel = "94,102,107";
    const std::string thinXFade = "0 56,61,64/75,81,85 \"Thin XFade Line\" 0/0/4";
    const std::string start = "0 " + pale + "/transparent \"START\" 0/0/3 drag 1/4/4";
    const std::string stop = "2 " + pale + "/transparent \"STOP\" 2/0/3 drag 1/4/4";
    const std::string bar = "1 " + paleDark + "/" + paleDark + " \"\" 2/0/2 drag 1/7/8";
    // Indexed by the type itself; entry 0 only fills the gap, as the loop starts at 1. A new type
    // needs an entry here and a wider loop.
    const std::string expected[14] = {
        "",
        "layer 0 | 1 0,240,0/0,240,0 \"\" 2/0/1 logic 2",
        "layer 0 | 0 " + pale + "/transparent \"\" 0/0/1",
        "layer 0 | 0 0,140,0/0,140,0 \"\" 0/0/2",
        "layer 0 | 2 " + pale + "/transparent \"\" 2/0/1",
        "layer 2 | 1 " + pale + "/" + pale + " \"\" 2/0/2",
        "layer 2 | " + thinXFade + " | 1 " + paleDark + "/" + paleDark + " \"\" 2/0/2",
        "layer 2 | " + thinXFade,
        "layer 0 | " + start,
        "layer 0 | " + start + " | " + bar + " | " + stop,
        "layer 2 | 0 " + pale + "/transparent \"LOOP\" 0/3/3 drag 1/4/4 | " + bar + " | " + stop,
        "layer 2 | 0 56,61,64/75,81,85 \"Thin FadeOut Line\" 0/0/4 | 1 " + paleDark + "/170,180,186 \"\" 2/0/2",
        "layer 2 | 1 -/- \"\" 2/0/2",
        "layer 2 | 1 " + steel + "/" + steel + " \"SELECTION\" 1/0/0 drag 1/3/3 | 2 -/- \"\" 0/0/0 drag 1/3/3",
    };
    for (int type = 1; type <= 13; ++type) {
        CElement e;
        Plot::CreatePlotElement(e, type, &m_host);
        EXPECT_EQ(e.GetType(), type);
        EXPECT_EQ(e.GetHost(), &m_host);
        EXPECT_EQ(ElementText(e), expected[type]) << "type " << type;
        EXPECT_EQ(e.GetLowerLimit(), INT32_MIN);
        EXPECT_EQ(e.GetUpperLimit(), INT32_MAX);
        EXPECT_FALSE(e.IsVisible());
    }
    // Types just outside the table and a negative one do not fail: they leave an element in layer
    // 0 with no visible part.
    for (int type : {0, 14, -3}) {
        CElement e;
        Plot::CreatePlotElement(e, type, &m_host);
        EXPECT_EQ(ElementText(e), "layer 0") << "type " << type;
    }
}

TEST_F(PlotElementTest, LabelBoxes)
{
    CElement e;
    Plot::CreatePlotElement(e, 8, &m_host);
    const CElementPart& start = e.GetPart(0);
    // "START": 50 x 13 measured, so the box is 58 x 17.
    Plot::SSize text;
    EXPECT_EQ(start.GetLabelBoxSize(&text), (Plot::SSize{58, 17}));
    EXPECT_EQ(text, (Plot::SSize{50, 13}));
    struct SCase {
        const char* text;
        int height;
        Plot::SSize box;
    } cases[] = {{"ab", 13, {30, 17}}, {"abcdefghijk", 2, {118, 10}}, {"", 0, {30, 10}}, {"abcdefghijklmnopqrstuv", 6, {228, 10}}};
    // The width is 10 per character plus 8, the height the measured one plus 4, and the box never
    // gets smaller than 30 x 10. "ab" gives 28, raised to 30; "abcdefghijk" gives 110 + 8 = 118,
    // and its height of 2 + 4 = 6 is raised to 10.
    for (const SCase& c : cases) {
        m_measure.m_height = c.height;
        e.SetLabel(0, 0, 3, c.text);
        EXPECT_EQ(start.GetLabelBoxSize(), c.box) << c.text;
    }
    // Other styles: a fixed 30 x 10, or nothing for the line styles.
    e.SetLabel(0, 0, 1, "long label text");
    EXPECT_EQ(start.GetLabelBoxSize(), (Plot::SSize{30, 10}));
    e.SetLabel(0, 0, 4, "long label text");
    EXPECT_EQ(start.GetLabelBoxSize(), (Plot::SSize{0, 0}));
    EXPECT_EQ(start.GetLineWidth(), 1);
    e.SetLabel(0, 2, 0, "");
    EXPECT_EQ(start.GetLineWidth(), 4);
}

// Fills an element with values that differ from the defaults, then checks what a copy takes over:
// type, host, range, limits, pixels and the pen are kept, while the range info and the label boxes
// start over.
TEST_F(PlotElementTest, CopyStartsTheRangeFieldsOver)
{
    CElement e;
    Plot::CreatePlotElement(e, 12, &m_host);
    e.SetRange(100, 300);
    e.SetLimits(10, 900);
    e.UpdateLayout();
    Plot::SRangeInfo info;
    info.m_firstText = "first";
    info.m_secondText = "second";
    info.m_order = 5;
    info.m_showA = false;
    info.m_showB = true;
    info.m_value = 7;
    info.m_colours[0] = {1, 2, 3, 255};
    e.SetRangeStyle(GuiColours::SolidPen({9, 9, 9, 255}), GuiColours::SolidBrush({8, 8, 8, 255}), info);
    e.GetPart(1).m_labelBox = {1, 2, 3, 4};
    Plot::CHotPart slot;
    slot.Set(e.GetPart(1));

    CElement copy(e);
    EXPECT_EQ(copy.GetType(), 12);
    EXPECT_EQ(copy.GetHost(), &m_host);
    EXPECT_EQ(copy.GetStart(), 100);
    EXPECT_EQ(copy.GetEnd(), 300);
    EXPECT_EQ(copy.GetLowerLimit(), 10);
    EXPECT_EQ(copy.GetUpperLimit(), 900);
    EXPECT_TRUE(copy.IsVisible());
    EXPECT_EQ(copy.GetLayer(), 2);
    EXPECT_EQ(copy.GetLeftPixel(), 100);
    EXPECT_EQ(copy.GetRightPixel(), 300);
    // The hot state is copied with the element although the slot was set with the original's part
    // only. HasHotPart alone therefore does not prove that a slot points to this element.
    EXPECT_TRUE(copy.HasHotPart());
    EXPECT_EQ(copy.GetCurrentPart(), 3);
    const Plot::SRangeInfo& r = copy.GetRangeInfo();
    EXPECT_TRUE(r.m_firstText.empty());
    EXPECT_TRUE(r.m_secondText.empty());
    EXPECT_EQ(r.m_order, 0);
    EXPECT_TRUE(r.m_showA);
    EXPECT_FALSE(r.m_showB);
    EXPECT_EQ(r.m_value, 0);
    EXPECT_EQ(r.m_colours[0], SRgba{});
    for (int i = 0; i < 3; ++i) {
        // Each part has to point back to its new owner. A pointer copied as it stands would lead
        // to the original, which may be destroyed first.
        EXPECT_EQ(copy.GetPart(i).GetElement(), &copy);
        EXPECT_EQ(copy.GetPart(i).m_labelBox, Plot::SRect{});
    }
    EXPECT_EQ(copy.GetPart(1).m_pen.m_colour, (SRgba{9, 9, 9, 255}));

    // A copy can also start from a part: CloneOwner duplicates the whole element around it. The
    // caller owns the result, so the unique_ptr takes it over.
    std::unique_ptr<CElement> clone(e.GetPart(1).CloneOwner()->GetElement());
    EXPECT_NE(clone.get(), &e);
    EXPECT_EQ(clone->GetStart(), 100);
    EXPECT_EQ(clone->GetPart(1).GetElement(), clone.get());
    // The copies are in no slot: the original stays the hot part when they go.
    clone.reset();
    EXPECT_EQ(slot.Get(), &e.GetPart(1));
}

TEST_F(PlotElementTest, HotPart)
{
    Plot::CHotPart slot;
    // On the heap, unlike b, so that it can be destroyed while the slot still points into it.
    auto a = std::make_unique<CElement>();
    CElement b;
    Plot::CreatePlotElement(*a, 9, &m_host);
    Plot::CreatePlotElement(b, 9, &m_host);
    CElementPart& a0 = a->GetPart(0);
    slot.Set(a0);
    EXPECT_EQ(slot.Get(), &a0);
    EXPECT_TRUE(a->HasHotPart());
    // Setting the part already held must leave it hot. Marking the new part and then clearing the
    // old one would switch it off.
    slot.Set(a0);
    EXPECT_TRUE(a0.IsHot());
    EXPECT_EQ(slot.Get(), &a0);
    slot.Set(b.GetPart(2));
    EXPECT_FALSE(a0.IsHot());
    EXPECT_FALSE(a->HasHotPart());
    EXPECT_TRUE(b.HasHotPart());
    slot.Set(a->GetPart(1));
    EXPECT_FALSE(b.HasHotPart());
    // Destroying the element with the hot part empties the slot.
    a.reset();
    EXPECT_EQ(slot.Get(), nullptr);
    slot.Set(b.GetPart(0));
    slot.Clear();
    EXPECT_FALSE(b.GetPart(0).IsHot());
    EXPECT_FALSE(b.HasHotPart());
    EXPECT_EQ(slot.Get(), nullptr);
    // A reset element leaves the slot.
    slot.Set(b.GetPart(1));
    // Running the factory again on a used element is the reset. The part stays the same object,
    // yet the slot has to forget it.
    Plot::CreatePlotElement(b, 9, &m_host);
    EXPECT_EQ(slot.Get(), nullptr);
}

// Each plot has its own slot, and either the slot or its part may go first.
TEST_F(PlotElementTest, HotPartSlotsAreIndependent)
{
    CElement a;
    CElement b;
    Plot::CreatePlotElement(a, 9, &m_host);
    Plot::CreatePlotElement(b, 9, &m_host);
    // Declared after a and b, so it is destroyed before them; the slot in the inner block also
    // ends while both elements live.
    Plot::CHotPart first;
    {
        Plot::CHotPart second;
        first.Set(a.GetPart(0));
        second.Set(b.GetPart(2));
        EXPECT_TRUE(a.GetPart(0).IsHot());
        EXPECT_TRUE(b.GetPart(2).IsHot());
        // Made hot in the other slot, a part leaves its first one.
        second.Set(a.GetPart(0));
        EXPECT_EQ(first.Get(), nullptr);
        EXPECT_FALSE(b.GetPart(2).IsHot());
    }
    EXPECT_FALSE(a.GetPart(0).IsHot()) << "the slot let go of its part";
    EXPECT_FALSE(a.HasHotPart());
    first.Set(b.GetPart(1));
    {
        // The reverse order: the element ends while the slot lives on, so the part has to reach
        // its slot to empty it.
        CElement gone;
        Plot::CreatePlotElement(gone, 9, &m_host);
        first.Set(gone.GetPart(0));
    }
    EXPECT_EQ(first.Get(), nullptr) << "the part emptied the slot";
}

TEST_F(PlotElementTest, PixelsAndFrames)
{
    CElement e;
    Plot::CreatePlotElement(e, 9, &m_host);
    e.SetRange(101, 200);
    e.UpdateLayout();
    EXPECT_EQ(e.GetPart(0).GetPixel(), 101);
    // Halfway between the edges, rounded down: (101 + 200) / 2 = 150.5 gives 150.
    EXPECT_EQ(e.GetPart(1).GetPixel(), 150);
    EXPECT_EQ(e.GetPart(2).GetPixel(), 200);
    EXPECT_EQ(e.GetPart(0).GetFrame(), 101);
    // The middle part reports the start of the range as its frame, although its pixel lies in the
    // middle.
    EXPECT_EQ(e.GetPart(1).GetFrame(), 101);
    EXPECT_EQ(e.GetPart(2).GetFrame(), 200);
    // The given pixel minus the part's own, 190 - 200 = -10, so a negative offset is left of the
    // part.
    EXPECT_EQ(e.GetPart(2).OffsetFrom(190), -10);
}

}  // namespace
