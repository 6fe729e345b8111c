// The keyboard picture drawn into a bitmap, probed at key centres by theme colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include "keyboard/KeyboardPanelBase.h"
#include "keyboard/ui/ToolkitPaint.h"
#include "tests/keyboard/KeyboardFixture.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Theme.h"

namespace KbdTest {
namespace {

using Kbd::SPoint;
using VaskTest::ColourNear;
using VaskTest::PixelAt;
using Widgets::CTheme;

// Wide enough for the whole keyboard at its default key size, with room below the keys.
constexpr int kWidth = 1400;
constexpr int kHeight = 120;

// Draws the keyboard into a bitmap and compares pixels with theme colours. A picture shows the
// layout and not the project, so after a change of zones, focus or selection a test flushes and
// builds the layout before drawing.
class KeyDrawingGuiTest : public CKeyboardFixture {
protected:
    KeyDrawingGuiTest() : m_base(*m_engine)
    {
        // A theme that already exists is used as it is; one is made only when there is none, and
        // then belongs to this fixture.
        if (!CTheme::Get())
            m_theme = std::make_unique<CTheme>();
        G().ComputeShapes();
    }
    ~KeyDrawingGuiTest() override
    {
        // When another theme has taken the place of the one made here, the pointer is given up
        // without deleting the object. Otherwise the member deletes it as usual.
        if (m_theme && CTheme::Get() != m_theme.get())
            static_cast<void>(m_theme.release());
    }
    Kbd::CKeyGeometry& G() { return m_base.GetGeometry(); }
    const Kbd::SKeyShape& S(int key) { return G().GetShape(key); }
    wxBitmap Draw(int width = kWidth, int height = kHeight)
    {
        wxBitmap bitmap(width, height, 24);
        wxMemoryDC dc(bitmap);
        m_base.Draw(dc, width, height);
        // The bitmap is taken out of the DC before it is returned, since a bitmap still selected
        // into one must not be used elsewhere.
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }
    // A point in the lower part of a white key, away from its marker and label.
    SPoint Lower(int key) { return SPoint{(S(key).pt[3].x + S(key).pt[4].x) / 2, S(key).pt[3].y - 18}; }
    // A point in the upper part of a black key, away from its marker.
    SPoint Upper(int key) { return SPoint{(S(key).pt[0].x + S(key).pt[7].x) / 2, S(key).pt[0].y + 4}; }
    static wxColour At(const wxBitmap& b, SPoint p) { return PixelAt(b, p.x, p.y); }
    // How many pixels of a rectangle are near a colour.
    static int CountNear(const wxBitmap& b, const Kbd::SRect& r, const wxColour& colour, int tolerance = 8)
    {
        // The image is fetched once for the whole rectangle. The loops are clipped to the image,
        // so a rectangle that reaches past the edge counts only the part inside, and one fully
        // outside gives 0.
        wxImage image = b.ConvertToImage();
        int n = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, image.GetHeight()); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, image.GetWidth()); ++x)
                if (ColourNear(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), colour,
                               tolerance))
                    ++n;
        return n;
    }
    // The flush delivers the change of focus before the layout is built, so a picture drawn next
    // shows the new state.
    void Focus(int root)
    {
        P().FocusNote(root, false);
        Flush();
        m_engine->BuildLayout(P());
    }

    Kbd::CKeyboardPanelBase m_base;
    std::unique_ptr<CTheme> m_theme;
};

TEST_F(KeyDrawingGuiTest, EmptyProjectShowsHatchedKeysAndTheHint)
{
    // Without zones the layout still has to be built once; it then shows all keys as lying outside
    // every zone.
    m_engine->BuildLayout(P());
    const wxBitmap b = Draw();
    for (int key : {17, 19, 60, 108}) {
        // A field of 9 by 9 pixels and not a single point, because the hatching leaves both the
        // key's colour and the line colour somewhere in it.
        const Kbd::SRect area{Lower(key).x - 4, Lower(key).y - 4, 9, 9};
        EXPECT_GT(CountNear(b, area, CTheme::GetColour(24), 2), 0) << "key colour, key " << key;
        // The hatch lines are smoothed: their darkest pixels come near colour 29.
        EXPECT_GT(CountNear(b, area, CTheme::GetColour(29), 16), 0) << "hatching, key " << key;
    }
    const Kbd::SRect upper{Upper(61).x - 2, Upper(61).y, 5, 9};
    EXPECT_GT(CountNear(b, upper, CTheme::GetColour(25), 2), 0) << "black key colour";
    // With no zone the bar spans all keys, from 17 to 108, and carries the hint.
    const Kbd::SRect bar = G().GetZoneBar(17, 108);
    // The hint's grey is too pale on the bar (2.27:1): it is drawn in a colour that reads.
    const wxColour ground = CTheme::GetColour(23);
    const wxColour hint = CTheme::Readable(CTheme::Darken(CTheme::GetColour(24), 0.9), ground);
    const Kbd::SRect middle{bar.x + bar.width / 2 - 150, bar.y + 1, 300, bar.height - 2};
    EXPECT_GT(CountNear(b, middle, hint, 40), 10) << "the hint in the middle of the bar";
    // The first 40 pixels of the bar hold nothing of the hint's colour. Together with the match in
    // the middle this shows that the text is centred and does not start at the left.
    EXPECT_EQ(0, CountNear(b, Kbd::SRect{bar.x + 2, bar.y + 1, 40, bar.height - 2}, hint, 10)) << "centred";
    // The text's strongest pixel against the bar: the ink itself, where a glyph covers a pixel.
    const wxImage image = b.ConvertToImage();
    // 1.0 is the lowest contrast there is, that of two equal colours. The maximum is searched
    // because the smoothed edges of letters mix with the ground and are paler than the ink.
    double best = 1.0;
    for (int y = middle.y; y < middle.y + middle.height; ++y)
        for (int x = middle.x; x < middle.x + middle.width; ++x)
            best = std::max(best, Widgets::CThemeColours::Contrast(
                                      Widgets::ToRgba(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))),
                                      Widgets::ToRgba(ground)));
    EXPECT_GE(best, CTheme::kLegibleContrast) << "the hint reads on the bar";
}

// The keyboard's texts read at 4.5:1 on every ground they take: the octave labels on every
// face a white key takes (either zone colour, outside every zone under the hatch, pressed:
// darkened by 0.8, marked and highlighted: lightened by 1.2 and 1.3), the zone names on every
// header colour (also lightened under the pointer) and the sample counts on their markers.
// Printed as a table; the keys and headers drawn use these colours.
TEST_F(KeyDrawingGuiTest, TextsReadOnTheirGrounds)
{
    // The colour is a theme index and only the wish: TextColour() gets it together with the ground
    // and returns the colour that is really used, which is what gets measured.
    struct SPair {
        std::string what;
        wxColour ground;
        int colour;
    };
    std::vector<SPair> pairs;
    // Each of the three faces gives five pairs, four for the octave label in its states and one
    // for the count on an open marker. With two for each of five headers and four counts the table
    // has 29 rows.
    for (const auto& [what, index] : {std::pair{"first zone colour", 20}, std::pair{"second zone colour", 16},
                                      std::pair{"outside every zone", 24}}) {
        const wxColour face = CTheme::GetColour(index);
        const std::string octave = std::string("octave label, ") + what;
        pairs.push_back({octave, face, 33});
        pairs.push_back({octave + ", pressed", CTheme::Darken(face, 0.8), 33});
        pairs.push_back({octave + ", marked", CTheme::Lighten(face, 1.2), 33});
        pairs.push_back({octave + ", highlighted", CTheme::Lighten(face, 1.3), 33});
        pairs.push_back({std::string("count on an open marker, ") + what, face, 28});
    }
    for (const auto& [what, index] : {std::pair{"focused", 10}, std::pair{"selected", 11}, std::pair{"first colour", 19},
                                      std::pair{"second colour", 15}, std::pair{"no root", 23}}) {
        pairs.push_back({std::string("zone name, ") + what, CTheme::GetColour(index), 33});
        pairs.push_back({std::string("zone name, ") + what + ", pointed at", CTheme::Lighten(CTheme::GetColour(index), 1.2), 33});
    }
    // Here the text index differs from row to row, as counts stand on zone colours as well as on
    // the markers of the root keys.
    for (const auto& [what, index, text] : {std::tuple{"focused", 10, 33}, std::tuple{"selected", 11, 33},
                                            std::tuple{"root", 27, 28}, std::tuple{"focused black root", 28, 28}})
        pairs.push_back({std::string("count, ") + what, CTheme::GetColour(index), text});
    for (const SPair& p : pairs) {
        const wxColour text = Kbd::CKeyGeometry::TextColour(p.ground, p.colour);
        const double contrast = Widgets::CThemeColours::Contrast(Widgets::ToRgba(text), Widgets::ToRgba(p.ground));
        std::printf("%-44s %s on %s %5.2f:1\n", p.what.c_str(), text.GetAsString(wxC2S_HTML_SYNTAX).utf8_str().data(),
                    p.ground.GetAsString(wxC2S_HTML_SYNTAX).utf8_str().data(), contrast);
        // Not fatal, so the whole table is printed and every pair that is too pale is reported in
        // one run.
        EXPECT_GE(contrast, CTheme::kLegibleContrast) << p.what;
    }

    // Drawn: C3 and C5 in the first zone colour, C4 in the second, C2 and C7 outside every zone;
    // the three zones' names on their headers.
    MakeZones({{52, 48, 59}, {66, 60, 71}, {76, 72, 83}});
    m_engine->BuildLayout(P());
    const wxBitmap b = Draw();
    VaskTest::WriteScreenshot(b, "keyboard_texts");
    for (int key : {36, 48, 60, 72, 96}) {
        SCOPED_TRACE(key);
        // The face is read from the layout and not written down here, so the check follows
        // whichever colour the zone was given.
        const wxColour face = CTheme::GetColour(Layout0().GetPaint(key).fill.colour.index);
        // The strip is 13 pixels high, starts 16 above the key's lower edge and stays one pixel
        // inside its sides, which keeps the outline out of the count.
        const Kbd::SRect label{S(key).pt[3].x + 1, S(key).pt[3].y - 16, S(key).pt[4].x - S(key).pt[3].x - 2, 13};
        // Small smoothed letters have few pixels of the pure ink. The wide tolerance of 60 and a
        // demand for only three pixels allow for that.
        EXPECT_GT(CountNear(b, label, Kbd::CKeyGeometry::TextColour(face), 60), 2) << "the octave label in its colour";
    }
    for (const auto& [root, low, high] : {std::tuple{52, 48, 59}, std::tuple{66, 60, 71}, std::tuple{76, 72, 83}}) {
        SCOPED_TRACE(root);
        const Kbd::SRect bar = G().GetZoneBar(low, high);
        const wxColour header = CTheme::GetColour(Layout0().GetPaint(root).header.index);
        EXPECT_GT(CountNear(b, Kbd::SRect{bar.x + 2, bar.y + 1, bar.width - 4, bar.height - 2},
                            Kbd::CKeyGeometry::TextColour(header), 60), 2)
            << "the zone name in its colour";
    }
}

TEST_F(KeyDrawingGuiTest, BlackKeysArePaintedOverTheirWhiteNeighbours)
{
    // The zone covers 58 to 64, so the black key 61 and the white key 62 beside it both lie inside
    // it and take their colours from the same set.
    MakeZones({{60, 58, 64}});
    m_engine->BuildLayout(P());
    const wxBitmap b = Draw();
    // Index 0: the second colour set.
    EXPECT_TRUE(ColourNear(CTheme::GetColour(21), At(b, Upper(61)), 2)) << "C#4 over the C's and D's boxes";
    // The lower part of the white key keeps its own colour, so the black key covers only the upper
    // part of its neighbours.
    EXPECT_TRUE(ColourNear(CTheme::GetColour(20), At(b, Lower(62)), 2));
}

TEST_F(KeyDrawingGuiTest, PressedAndMarkedKeysChangeTheirFill)
{
    MakeZones({{60, 58, 64}});
    Focus(60);
    // The focus alone is not enough for this test: the engine is told of a change directly, with
    // an empty description, and the next line makes sure the highlight key is 60 before the rows
    // rely on it.
    m_engine->OnProjectChanged(P(), Project::CSyncInfo());
    ASSERT_EQ(60, Layout0().GetHighlightKey());
    const wxColour fill = CTheme::GetColour(20);
    // A pressed key is darkened whatever marks it has. Without a press, a mark or the mark key
    // lightens by 1.2, or by 1.3 on the highlight key. Both kinds of mark give the same result.
    const struct {
        const char* what;
        int key;
        bool pressed;
        bool marked;
        int markKey;
        wxColour expected;
    } cases[] = {
        {"plain", 62, false, false, -1, fill},
        {"pressed", 62, true, false, -1, CTheme::Darken(fill, 0.8)},
        {"pressed and the mark key", 62, true, false, 62, CTheme::Darken(fill, 0.8)},
        {"the mark key", 62, false, false, 62, CTheme::Lighten(fill, 1.2)},
        {"the mark key on the highlight key", 60, false, false, 60, CTheme::Lighten(fill, 1.3)},
        {"marked", 64, false, true, -1, CTheme::Lighten(fill, 1.2)},
        {"marked highlight key", 60, false, true, -1, CTheme::Lighten(fill, 1.3)},
        {"pressed and marked", 64, true, true, -1, CTheme::Darken(fill, 0.8)},
    };
    for (const auto& c : cases) {
        // Pressed and marked keys stay in the engine between rows. All of them are cleared first
        // so that each picture shows only its own row.
        m_engine->SetAllKeysPressed(false);
        for (int key = 0; key < Kbd::kKeyCount; ++key)
            m_engine->SetKeyMarked(key, false);
        m_engine->SetKeyPressed(c.key, c.pressed);
        m_engine->SetKeyMarked(c.key, c.marked);
        m_base.SetMarkKey(c.markKey);
        const wxBitmap b = Draw();
        // Taken four pixels above the lower edge, in the middle of the key's width, where the
        // plain fill is expected.
        const wxColour got = At(b, SPoint{Lower(c.key).x, S(c.key).pt[3].y - 4});
        EXPECT_TRUE(ColourNear(c.expected, got, 2))
            << c.what << ": " << got.GetAsString(wxC2S_HTML_SYNTAX) << " wanted "
            << c.expected.GetAsString(wxC2S_HTML_SYNTAX);
    }
}

TEST_F(KeyDrawingGuiTest, HandlesOnlyForOneSelectedZone)
{
    MakeZones({{60, 58, 62}, {66, 63, 68}});
    Focus(60);
    const wxColour handle = CTheme::GetColour(28);
    const Kbd::SRect bar = G().GetZoneBar(58, 62);
    const int s = G().GetZoneBarHeight();
    // The low handle is a square left of the bar, as wide as the bar is high. Two pixels are left
    // out on each side, so with a bar height of 13 the probe is 9 by 9 and does not touch the
    // outline.
    const Kbd::SRect lowHandle{bar.x - s + 2, bar.y + 2, s - 4, s - 4};
    ASSERT_EQ(1u, P().GetSelection(Project::ESelection::kZones).size()) << "focusing selects the zone";
    wxBitmap b = Draw();
    EXPECT_GT(CountNear(b, lowHandle, handle, 2), 10) << "the low handle of the one selected zone";

    // Adds the second zone to the selection and leaves the focus on 60, so the number of selected
    // zones alone makes the handles go.
    P().Select(Project::ESelection::kZones, ZoneAt(66).GetId());
    Flush();
    m_engine->BuildLayout(P());
    b = Draw();
    EXPECT_EQ(0, CountNear(b, lowHandle, handle, 2)) << "no handles with two selected zones";
}

TEST_F(KeyDrawingGuiTest, NameThatDoesNotFitBesideAFocusedNeighbourIsNotDrawn)
{
    // B3..C4 named "B3", beside a focused zone whose handle takes room in its bar.
    MakeZones({{59, 59, 60}, {62, 61, 64}});
    // Two keys give a short bar, with room for a name only as long as nothing reaches into it from
    // the right.
    const Kbd::SRect bar = G().GetZoneBar(59, 60);
    // Left of where the neighbour's handle reaches in.
    const Kbd::SRect inside{bar.x + 1, bar.y + 1, bar.width - 2 - G().GetZoneBarHeight(), bar.height - 2};
    // The name's colour on the header the zone has now.
    const auto text = [this] { return Kbd::CKeyGeometry::TextColour(CTheme::GetColour(Layout0().GetPaint(59).header.index)); };
    P().ClearFocus();
    Flush();
    m_engine->BuildLayout(P());
    EXPECT_GT(CountNear(Draw(), inside, text(), 60), 0) << "drawn while it fits";
    // Zone 62 is now the one selected zone, so its low handle stands over the end of this bar and
    // the name has to go.
    Focus(62);
    EXPECT_EQ(0, CountNear(Draw(), inside, text(), 60)) << "no room beside the handle";
    // The selection of 59 also changes its header, which is why the text colour is worked out anew
    // at each check. The name returns because two selected zones have no handles.
    P().Select(Project::ESelection::kZones, ZoneAt(59).GetId());
    Flush();
    m_engine->BuildLayout(P());
    EXPECT_GT(CountNear(Draw(), inside, text(), 60), 0) << "two selected zones: no handles, no room kept";
}

TEST_F(KeyDrawingGuiTest, DisabledRootShowsItsOwnSampleCount)
{
    const Kbd::SRect marker{S(40).pt[8].x - G().GetMarkerRadius(), S(40).pt[8].y - G().GetMarkerRadius(),
                            2 * G().GetMarkerRadius() + 1, 2 * G().GetMarkerRadius() + 1};
    // Draws the same disabled zone with a given number of strokes and returns only the
    // surroundings of its marker. The number must be at least 1, since the first stroke creates
    // the zone that is then disabled.
    auto drawWith = [&](int strokes) {
        m_manager->ResetProject(0);
        // The reset project no longer has the media file, so the next stroke must add one.
        m_media = -1;
        for (int i = 0; i < strokes; ++i)
            AddStrokeAt(40);
        SetRangeRaw(40, 40, 40, false);
        Flush();
        // With no focus neither sample buttons nor the focused zone's colours appear, and the
        // count on the marker is left as the difference between the pictures.
        P().ClearFocus();
        m_engine->BuildLayout(P());
        EXPECT_TRUE(Layout0().GetKeyZone(40).disabledRoot);
        return Draw().GetSubBitmap(wxRect(marker.x - 4, marker.y - 12, marker.width + 8, marker.height + 16))
            .ConvertToImage();
    };
    const wxImage one = drawWith(1);
    const wxImage three = drawWith(3);
    // Both cuts have the same size, so the bytes can be compared directly, three for each pixel.
    EXPECT_NE(0, memcmp(one.GetData(), three.GetData(), static_cast<size_t>(one.GetWidth() * one.GetHeight() * 3)))
        << "the count differs with the zone's own strokes";
}

TEST_F(KeyDrawingGuiTest, ModifierMarksAtScaleOne)
{
    WidgetsTest::CScopedHost host;
    // The scale is fixed because the expected positions and sizes are in pixels.
    host->m_scale = 1.0;
    m_engine->BuildLayout(P());
    for (int kind : {1, 2}) {
        m_base.SetModifierMark(kind, SPoint{300, 60});
        const wxBitmap b = Draw();
        // Kind 0 takes the mark away. The second picture is otherwise the same, so each pixel that
        // differs belongs to the mark, whatever lies beneath it.
        m_base.SetModifierMark(0, SPoint{});
        const wxBitmap plain = Draw();
        const wxImage with = b.ConvertToImage();
        const wxImage without = plain.ConvertToImage();
        // The plus: cx = 312, cy = 58; its horizontal bar 9 wide, its arms 3 thick.
        auto changed = [&](int x, int y) {
            return with.GetRed(x, y) != without.GetRed(x, y) || with.GetGreen(x, y) != without.GetGreen(x, y) ||
                   with.GetBlue(x, y) != without.GetBlue(x, y);
        };
        int width = 0;
        // Row 58 runs through the middle of the plus. A bar of 9 pixels around x 312 covers 308 to
        // 316, well inside the range searched.
        for (int x = 300; x < 325; ++x)
            width += changed(x, 58) ? 1 : 0;
        int thickness = 0;
        // Column 309 crosses the horizontal bar but not the vertical one, which covers 311 to 313.
        // Only the 3 rows from 57 to 59 may differ; at x 312 the full height of the plus would be
        // counted.
        for (int y = 50; y < 66; ++y)
            thickness += changed(309, y) ? 1 : 0;
        EXPECT_EQ(9, width) << "kind " << kind;
        EXPECT_EQ(3, thickness) << "kind " << kind << ": the horizontal arm seen from beside the vertical one";
    }
}

TEST_F(KeyDrawingGuiTest, ToolkitBrushesMatchTheKeys)
{
    // Key 62 is inside the zone and has a solid colour, while key 40 is outside every zone and
    // must get a hatched brush.
    MakeZones({{60, 58, 62}});
    Focus(60);
    m_engine->OnProjectChanged(P(), Project::CSyncInfo());
    EXPECT_EQ(CTheme::GetColour(20), m_base.GetKey(62).GetColour());
    EXPECT_EQ(CTheme::GetColour(22), m_base.GetKeyPen(62).GetColour());
    EXPECT_EQ(wxBRUSHSTYLE_FDIAGONAL_HATCH, m_base.GetKey(40).GetStyle());
    ASSERT_EQ(60, m_base.GetHighlightKey());
    // The highlight key's brush has the plain fill colour; the lightening seen in the pictures is
    // not part of it.
    EXPECT_EQ(CTheme::GetColour(20), m_base.GetHighlightKeyBrush().GetColour());
}

// The key bed kept as one picture between draws is the picture of drawing every key, pixel
// for pixel, after each change in turn (so a stale picture shows), on a memory DC and on a
// graphics DC over one as the panel paints.
TEST_F(KeyDrawingGuiTest, KeptKeyBedEqualsDrawingEveryKey)
{
    WidgetsTest::CScopedHost host;
    host->m_scale = 1.0;
    MakeZones({{60, 58, 64}, {66, 65, 68}});
    Focus(60);
    // Each step carries its own picture size, as some of them change the size and not the state.
    struct SStep {
        const char* what;
        std::function<void()> change;
        int width;
        int height;
    };
    const auto rebuild = [&] {
        Flush();
        m_engine->BuildLayout(P());
    };
    // The steps build on each other and nothing is reset between them, so their order is part of
    // the test. Each change has to be noticed by a kept picture made for the step before; the
    // unchanged second step lets it be used as it is.
    const SStep steps[] = {
        {"first draw", [] {}, kWidth, kHeight},
        {"again, unchanged", [] {}, kWidth, kHeight},
        {"a key pressed", [&] { m_engine->SetKeyPressed(62, true); }, kWidth, kHeight},
        {"keys pressed at both ends, a black key and a C under its label",
         [&] {
             // The lowest and highest key, a black key that lies over its neighbours, and a key
             // with a label: places where redrawing a single key could touch something next to it.
             for (int key : {17, 108, 61, 72})
                 m_engine->SetKeyPressed(key, true);
         },
         kWidth, kHeight},
        {"released again", [&] { m_engine->SetAllKeysPressed(false); }, kWidth, kHeight},
        {"released and another marked",
         [&] {
             // Key 62 was already released by the step before, so the mark on 64 is what changes
             // here.
             m_engine->SetKeyPressed(62, false);
             m_engine->SetKeyMarked(64, true);
         },
         kWidth, kHeight},
        {"the mark key", [&] { m_base.SetMarkKey(61); }, kWidth, kHeight},
        {"the mark key on the highlight key", [&] { m_base.SetMarkKey(60); }, kWidth, kHeight},
        {"the other zone focused", [&] { Focus(66); }, kWidth, kHeight},
        {"a sample more in a zone",
         [&] {
             AddStrokeAt(66);
             rebuild();
         },
         kWidth, kHeight},
        {"a new zone on hatched keys",
         [&] {
             AddStrokeAt(40);
             rebuild();
         },
         kWidth, kHeight},
        {"hover, a sample hovered and a modifier mark",
         [&] {
             m_base.SetHoverKey(66);
             m_base.SetHoverStroke(0, true);
             m_base.SetModifierMark(2, SPoint{500, 60});
         },
         kWidth, kHeight},
        {"a smaller panel", [] {}, 900, 100},
        {"fitted to another width",
         [&] {
             // Fitting is repeated because new metrics can change what fits. It stops when
             // FitToWidth() finds nothing more to change, or after three rounds.
             Kbd::SKeyMetrics m;
             Kbd::SSize fitted;
             for (int i = 0; i < 3 && m_base.FitToWidth(Kbd::SSize{1200, 200}, m, fitted); ++i)
                 m_base.ApplyMetrics(m);
         },
         kWidth, 200},
        {"scale 2", [&] { host->m_scale = 2.0; }, kWidth, 200},
    };
    const auto image = [&](bool kept, bool graphics, int width, int height) {
        // Switches between the kept picture and drawing each key before anything is drawn, so both
        // ways run through the same code below.
        m_base.GetGeometry().SetKeyBedCache(kept);
        wxBitmap bitmap(width, height, 24);
        {
            // The inner block ends the DCs before the bitmap is read. The graphics DC goes first,
            // which brings its drawing into the bitmap, and the memory DC then lets go of the
            // bitmap.
            wxMemoryDC memory(bitmap);
            // Over the background, as the panel's buffer holds it after its first picture.
            memory.SetBackground(wxBrush(CTheme::GetColour(7)));
            memory.Clear();
            if (graphics) {
                wxGCDC gc(memory);
                m_base.Draw(gc, width, height);
            } else {
                m_base.Draw(memory, width, height);
            }
        }
        return bitmap.ConvertToImage();
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (bool graphics : {false, true}) {
            // The kept variant is drawn first, straight after the change and before the full
            // drawing of the same state.
            const wxImage kept = image(true, graphics, step.width, step.height);
            const wxImage drawn = image(false, graphics, step.width, step.height);
            const size_t bytes = static_cast<size_t>(step.width) * static_cast<size_t>(step.height) * 3;
            int differ = 0;
            std::string where;
            for (size_t i = 0; i < bytes; ++i) {
                // The counter goes up for each differing byte, but only the first eight are
                // written out, as x,y:kept/drawn. At a width of 1400, byte 4206 is pixel 1402 and
                // so appears as 2,1.
                if (kept.GetData()[i] != drawn.GetData()[i] && differ++ < 8) {
                    where += ' ';
                    where += std::to_string(i / 3 % static_cast<size_t>(step.width));
                    where += ',';
                    where += std::to_string(i / 3 / static_cast<size_t>(step.width));
                    where += ':';
                    where += std::to_string(kept.GetData()[i]);
                    where += '/';
                    where += std::to_string(drawn.GetData()[i]);
                }
            }
            EXPECT_EQ(0, differ) << (graphics ? "graphics DC" : "memory DC") << where;
        }
    }
    m_base.GetGeometry().SetKeyBedCache(true);
}

TEST_F(KeyDrawingGuiTest, ScreenshotsOfTwelveZonesWithAFocusedZoneOfEightSamples)
{
    // The roots are 7 keys apart and each zone reaches 3 to either side, so the zones join without
    // gap or overlap: 21 to 27, 28 to 34, and so on up to 104.
    const int roots[12] = {24, 31, 38, 45, 52, 59, 66, 73, 80, 87, 94, 101};
    for (int root : roots)
        AddStrokeAt(root);
    // The ranges are set after all strokes have been added, so adding a zone cannot change a range
    // that is already set.
    for (int root : roots)
        SetRangeRaw(root, root - 3, root + 3);
    // Seven more strokes make eight for zone 59. The one added at i = 3 is disabled, so the
    // picture also shows the button of a disabled sample.
    for (int i = 0; i < 7; ++i)
        AddStrokeAt(59, i != 3);
    Flush();
    Focus(59);
    const auto& strokes = ZoneAt(59).GetStrokes();
    // The picture shows one focused sample, index 2, and another that is selected, index 5, along
    // with a hovered zone, a hovered sample and a pressed key.
    P().FocusStroke(strokes[2]->GetId(), true);
    P().Select(Project::ESelection::kStrokes, strokes[5]->GetId());
    Flush();
    m_engine->OnProjectChanged(P(), Project::CSyncInfo());
    m_base.SetHoverKey(80);
    m_base.SetHoverStroke(1, false);
    m_engine->SetKeyPressed(70, true);
    const Kbd::SSize size{S(108).pt[7].x + 40, 100};
    VaskTest::WriteScreenshot(Draw(size.width, size.height), "keyboard-default");

    Kbd::SKeyMetrics m;
    Kbd::SSize fitted;
    for (int i = 0; i < 3 && m_base.FitToWidth(Kbd::SSize{1400, 200}, m, fitted); ++i)
        m_base.ApplyMetrics(m);
    const wxBitmap b = Draw(fitted.width, fitted.height);
    VaskTest::WriteScreenshot(b, "keyboard-fitted");
    Kbd::SSampleButtonRow row;
    ASSERT_TRUE(G().GetSampleButtons(Layout0(), row));
    EXPECT_EQ(8, row.count);
    // The buttons are in the order of the strokes, so button 2 belongs to the stroke focused
    // above. Only its left part is probed, six pixels wide.
    const Kbd::SRect& focused = row.buttons[2];
    EXPECT_GT(CountNear(b, Kbd::SRect{focused.x + 2, focused.y + 2, 6, focused.height - 4}, CTheme::GetColour(10), 2),
              0)
        << "the focused sample's button";
}

// A narrow button's label ends left of its dot, at every keyboard width.
TEST_F(KeyDrawingGuiTest, SampleButtonLabelsStayLeftOfTheirDots)
{
    AddStrokeAt(60);
    AddStrokeAt(60, true);
    // A range of 21 keys gives a bar with ample room, so the two buttons are not squeezed by a
    // narrow zone.
    SetRangeRaw(60, 50, 70);
    Flush();
    Focus(60);
    // The metrics of one width stay in place as the starting point for fitting the next, from
    // narrow to wide.
    for (const int width : {700, 1100, 1400, 2000}) {
        Kbd::SKeyMetrics m;
        Kbd::SSize fitted;
        for (int i = 0; i < 3 && m_base.FitToWidth(Kbd::SSize{width, 200}, m, fitted); ++i)
            m_base.ApplyMetrics(m);
        const wxBitmap b = Draw(fitted.width, fitted.height);
        Kbd::SSampleButtonRow row;
        ASSERT_TRUE(G().GetSampleButtons(Layout0(), row));
        ASSERT_EQ(2, row.count);
        for (int i = 0; i < row.count; ++i) {
            const Kbd::SRect& button = row.buttons[static_cast<size_t>(i)];
            const Kbd::SRect r{button.x + 1, button.y + 1, button.width - 2, button.height - 2};
            // The dot is scaled from the inner height of the button. With r.height 12, e is 24 / 6
            // - 1 = 3 and the dot begins 9 pixels left of the inner right edge.
            const int e = (2 * r.height) / 6 - 1;
            const int dotX = r.x + r.width - 3 * e;
            // The fill is read from the button itself, near its left edge, so the check holds for
            // focused and other buttons alike.
            const wxColour fill = At(b, SPoint{r.x + 2, r.y + r.height / 2});
            // The column between the label's room and the dot's outline holds only the fill.
            const Kbd::SRect gap{dotX - 2, r.y + 2, 1, r.height - 4};
            // Every pixel of the column must be near the fill, so its full height is expected: 8
            // pixels for an inner height of 12. A label that ran on towards the dot would lower
            // the count.
            EXPECT_EQ(gap.height, CountNear(b, gap, fill, 30))
                << "width " << width << ", button " << i + 1;
        }
    }
}

}  // namespace
}  // namespace KbdTest
