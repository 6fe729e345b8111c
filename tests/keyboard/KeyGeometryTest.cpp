// The key table, metrics, outlines and key hit tests, against the independent model in
// data/key_outlines.py (its output is data/key_outlines.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "KeyboardFixture.h"
#include "keyboard/KeyboardPanelBase.h"
#include "kivo/app/Services.h"

namespace KbdTest {
namespace {

using Kbd::SKeyMetrics;
using Kbd::SPoint;
using Kbd::SSize;

// Checks the key table, the key outlines and the hit tests of the key geometry. ComputeShapes lays
// the keys out from the current metrics, while FitToWidth proposes metrics for a width and
// ApplyMetrics puts them in force. A second round of these two can be needed, because the left
// margin depends on a bar size that the first round changes. Results are compared with fixed
// numbers and with the metrics, outlines and hits read from the model's text file.
class KeyGeometryTest : public CKeyboardFixture {
protected:
    // m_engine is dereferenced while the test object is being built, so the fixture has to create
    // the engine in its constructor; SetUp would run too late.
    KeyGeometryTest() : m_base(*m_engine) {}
    Kbd::CKeyGeometry& G() { return m_base.GetGeometry(); }
    // Fits and applies until the metrics settle; answers how many applies it took.
    int FitUntilStable(int width)
    {
        SKeyMetrics m;
        SSize size;
        int applies = 0;
        // FitToWidth answers false once the metrics fit, so a result of 0 means nothing was left
        // to do. The limit of five keeps metrics that never settle from looping for ever.
        while (applies < 5 && m_base.FitToWidth(SSize{width, 300}, m, size)) {
            m_base.ApplyMetrics(m);
            ++applies;
        }
        return applies;
    }
    Kbd::CKeyboardPanelBase m_base;
};

// The model's output by panel width, where width 0 stands for the default metrics; outlines are
// keyed by width and key number.
struct SModel {
    std::map<int, SKeyMetrics> metrics;
    std::map<std::pair<int, int>, Kbd::SKeyShape> outlines;
    struct SHit {
        int width, mode, x, y, key;
    };
    std::vector<SHit> hits;
};

SModel ReadModel()
{
    SModel model;
    std::ifstream in(std::string(VASK_TEST_DATA_DIR) + "/key_outlines.txt");
    // A missing file is only recorded here, since ASSERT needs a function returning void. The
    // empty model then fails the caller's check for three widths.
    EXPECT_TRUE(in.good()) << "key_outlines.txt missing";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        int width = 0;
        s >> tag >> width;
        if (tag == "metrics") {
            SKeyMetrics m;
            // Fields are read by position, so this order must match the columns of the file.
            s >> m.leftMargin >> m.headerHeight >> m.zoneBarHeight >> m.whiteKeyHeight >> m.blackKeyHeight >>
                m.whiteKeyWidth >> m.labelHeight;
            model.metrics[width] = m;
        } else if (tag == "outline") {
            int key = 0;
            s >> key;
            Kbd::SKeyShape shape;
            for (auto& p : shape.pt)
                s >> p.x >> p.y;
            model.outlines[{width, key}] = shape;
        } else if (tag == "keyat") {
            SModel::SHit hit{width, 0, 0, 0, 0};
            s >> hit.mode >> hit.x >> hit.y >> hit.key;
            model.hits.push_back(hit);
        }
    }
    return model;
}

TEST_F(KeyGeometryTest, KeyTableHoldsTheKeyboardsWhiteAndBlackKeys)
{
    const Kbd::SKeyRange& keys = m_engine->GetKeyRange();
    EXPECT_EQ(17, keys.lowest);
    EXPECT_EQ(108, keys.highest);
    int white = 0;
    int black = 0;
    for (int key = keys.lowest; key <= keys.highest; ++key)
        (m_engine->GetKeyInfo(key).kind == 1 ? black : white) += 1;
    EXPECT_EQ(54, white);
    EXPECT_EQ(38, black);
    // Positions go up by two per white key, so the 54th, key 108, has 53 * 2 = 106. A black key
    // takes the position of the white key just below it: 25 follows 24, the fifth white key, and
    // gets 8.
    const struct {
        int key, kind, position;
    } cases[] = {{17, 0, 0}, {19, 0, 2}, {21, 0, 4}, {108, 0, 106}, {18, 1, 0}, {20, 1, 2}, {22, 1, 4}, {25, 1, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ((Kbd::SKeyInfo{c.kind, c.position}), m_engine->GetKeyInfo(c.key)) << "key " << c.key;
    }
}

TEST_F(KeyGeometryTest, OutlinesAtTheDefaultMetrics)
{
    G().ComputeShapes();
    const auto& f0 = G().GetShape(17);
    const auto& g0 = G().GetShape(19);
    const auto& fs0 = G().GetShape(18);
    EXPECT_EQ(35, f0.pt[3].x);
    EXPECT_EQ(50, f0.pt[4].x);
    // White keys are 14 apart, 35 to 49, yet F0 ends at 50, so neighbouring outlines overlap by
    // one. The black key from 45 to 55 straddles that border.
    EXPECT_EQ(49, g0.pt[3].x);
    EXPECT_EQ(64, g0.pt[4].x);
    EXPECT_EQ(45, fs0.pt[3].x);
    EXPECT_EQ(55, fs0.pt[4].x);
    EXPECT_EQ(31, f0.pt[0].y);
    EXPECT_EQ(31, fs0.pt[0].y);
    EXPECT_EQ(95, f0.pt[3].y);
    EXPECT_EQ(67, fs0.pt[3].y);
    EXPECT_EQ(3, G().GetMarkerRadius());
    EXPECT_EQ(13, G().GetZoneBarHeight());
}

TEST_F(KeyGeometryTest, RangeStartingOnABlackKeyShiftsTheWhiteKeys)
{
    m_engine->SetKeyRange(18, 108);
    G().ComputeShapes();
    EXPECT_EQ(37, G().GetShape(18).pt[0].x);
    EXPECT_EQ(43, G().GetShape(19).pt[3].x);
    // Key 19 is now the first white key and has position 0, but it starts at 43, not at the 35 of
    // key 17 in the default range, because the black key 18 needs room at the left end.
    EXPECT_EQ((Kbd::SKeyInfo{0, 0}), m_engine->GetKeyInfo(19));
}

TEST_F(KeyGeometryTest, OutlinesAndMetricsMatchTheIndependentModel)
{
    const SModel model = ReadModel();
    ASSERT_EQ(3u, model.metrics.size());
    // The map runs by ascending width, so width 0 comes first, while the default metrics are still
    // in force. After a FitUntilStable they would be gone.
    for (const auto& [width, metrics] : model.metrics) {
        if (width == 0) {
            G().ComputeShapes();
        } else {
            FitUntilStable(width);
        }
        EXPECT_EQ(metrics, G().GetMetrics()) << "width " << width;
        for (int key = 17; key <= 108; ++key) {
            const auto it = model.outlines.find({width, key});
            ASSERT_NE(it, model.outlines.end());
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(it->second.pt[i], G().GetShape(key).pt[i])
                    << "width " << width << " key " << key << " pt" << i << " model (" << it->second.pt[i].x << ", "
                    << it->second.pt[i].y << ") code (" << G().GetShape(key).pt[i].x << ", "
                    << G().GetShape(key).pt[i].y << ")";
            }
        }
        int checked = 0;
        for (const auto& hit : model.hits) {
            if (hit.width != width)
                continue;
            // -2 is neither a key nor the -1 of a miss, so a hit that leaves key unwritten shows
            // up.
            int key = -2;
            const bool found = G().KeyAt(SPoint{hit.x, hit.y}, hit.mode, key);
            EXPECT_EQ(hit.key, found ? key : -1)
                << "width " << width << " mode " << hit.mode << " at (" << hit.x << ", " << hit.y << ")";
            ++checked;
        }
        // Without this a width that has no hit lines in the file would pass unnoticed.
        EXPECT_GT(checked, 0);
    }
}

TEST_F(KeyGeometryTest, FitToWidthEvensTheKeyWidthAndSettlesOnTheSecondApply)
{
    // 54 white keys and two for the margins: 15 x 56 = 840.
    SKeyMetrics m;
    SSize size;
    ASSERT_TRUE(m_base.FitToWidth(SSize{840, 200}, m, size));
    // 840 / 56 is 15, and the odd width goes down to 14. That leaves 840 - 784 = 56 pixels, 28 for
    // either side.
    EXPECT_EQ(14, m.whiteKeyWidth);
    EXPECT_EQ(0 + (840 - 14 * 56) / 2, m.leftMargin) << "no outline computed yet: no bar width";
    EXPECT_EQ((SSize{840, m.headerHeight + m.zoneBarHeight + m.whiteKeyHeight}), size);
    m_base.ApplyMetrics(m);
    EXPECT_EQ(1, m_panel.m_invalidations);
    // The first apply produced a bar width where there was none before, and the margin grows with
    // it. So the second fit still reports a change, and the third has none left.
    ASSERT_TRUE(m_base.FitToWidth(SSize{840, 200}, m, size)) << "the left margin follows the new bar width";
    EXPECT_EQ(static_cast<int>(G().GetBarSize().width * 1.25f) + 28, m.leftMargin);
    m_base.ApplyMetrics(m);
    EXPECT_FALSE(m_base.FitToWidth(SSize{840, 200}, m, size));
    EXPECT_EQ(0, FitUntilStable(840));
}

TEST_F(KeyGeometryTest, TopWindowCapsBothKeyHeights)
{
    const struct {
        int topHeight;
        int white;
        int black;
    } cases[] = {
        {-1, 73, 41},   // no top window: no cap
        {600, 73, 41},  // a sixth is 100
        {360, 59, 33},  // 73 / 60 in single precision, its reciprocal applied to both (truncated)
        {5, 73, 41},    // too low for one pixel per sixth: no cap
    };
    for (const auto& c : cases) {
        CFakeTopWindow top(c.topHeight);
        // Declared after top, so it is uninstalled before the fake it refers to is destroyed.
        Kivo::TScopedService<Kbd::ITopWindowHeight> install(top);
        // For 360 the cap is 60 and the divisor 73 / 60, about 1.217. The black height 41 becomes
        // 33.7, cut to 33, and the white one comes out just under 60, hence 59.
        const SKeyMetrics m = G().MetricsForKeyWidth(16, 0);
        EXPECT_EQ(c.white, m.whiteKeyHeight) << "top " << c.topHeight;
        EXPECT_EQ(c.black, m.blackKeyHeight) << "top " << c.topHeight;
        EXPECT_GT(m.whiteKeyHeight, 0);
    }
}

TEST_F(KeyGeometryTest, TinyTopWindowAndNarrowWidthStillGiveKeys)
{
    CFakeTopWindow top(5);
    Kivo::TScopedService<Kbd::ITopWindowHeight> install(top);
    SKeyMetrics m;
    SSize size;
    ASSERT_TRUE(m_base.FitToWidth(SSize{100, 50}, m, size));
    // 100 / 56 gives 1, and going down to an even width would leave 0, so the width stops at 2
    // even though 56 * 2 = 112 exceeds the panel.
    EXPECT_EQ(2, m.whiteKeyWidth);
    EXPECT_GT(m.whiteKeyHeight, 0);
    EXPECT_GT(m.blackKeyHeight, 0);
    m_base.ApplyMetrics(m);
    EXPECT_GE(G().GetMarkerRadius(), 0);
    for (int key = 18; key <= 108; ++key)
        EXPECT_GE(G().GetShape(key).pt[4].x, G().GetShape(key).pt[3].x) << key;
}

TEST_F(KeyGeometryTest, KeyAtAnswersNoKeyOutsideTheRowsAndEndKeysBesideInModeOne)
{
    G().ComputeShapes();
    const int lowX = G().GetShape(17).pt[0].x;
    const int highX = G().GetShape(108).pt[7].x;
    const struct {
        SPoint p;
        int mode0;
        int mode1;
    } cases[] = {
        {{42, 19}, -1, -1},         // sample-button row
        {{42, 20}, 17, 17},         // first row of the zone strip
        {{42, 95}, -1, -1},         // the white keys' bottom row
        {{lowX - 1, 60}, -1, 17},   // left of the keyboard
        {{highX + 1, 60}, -1, 108}, // right of it
        {{lowX - 1, 96}, -1, -1},   // beside it, below the keys
    };
    for (const auto& c : cases) {
        // The return value is ignored here: key itself must become -1 on a miss, and the starting
        // 0 would show if it were not written.
        int key = 0;
        G().KeyAt(c.p, 0, key);
        EXPECT_EQ(c.mode0, key) << c.p.x << "," << c.p.y;
        G().KeyAt(c.p, 1, key);
        EXPECT_EQ(c.mode1, key) << c.p.x << "," << c.p.y;
    }
    // Point 8 is the centre of the key's marker. The default radius is 3, so a point 4 below it is
    // outside.
    EXPECT_TRUE(G().IsOnKeyMarker(G().GetShape(60).pt[8]));
    EXPECT_FALSE(G().IsOnKeyMarker(SPoint{G().GetShape(60).pt[8].x, G().GetShape(60).pt[8].y + 4}));
}

}  // namespace
}  // namespace KbdTest
