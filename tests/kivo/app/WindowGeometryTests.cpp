/*
 * Runs CWindowGeometry against a made-up display list and a settings file in a scratch folder, so
 * the results do not depend on the real screen. Restoring reads the keys under /Window, fits the
 * size to the display that holds the position, and falls back to 800 x 600 when the stored values
 * are missing or incomplete. Saving applies the limits before it writes. Each test starts with an
 * empty store and one 1920 x 1080 display at the origin.
 */
#include <gtest/gtest.h>

#include <memory>
#include <wx/fileconf.h>

#include "kivo/app/WindowGeometry.h"
#include "tests/support/TestSupport.h"

using Kivo::CWindowGeometry;
using Kivo::SPoint;
using Kivo::SRect;
using Kivo::SSize;

namespace {
// Returns whatever rects holds at the time of the call, so a test can add or remove displays
// between two restores.
class CFakeDisplays : public Kivo::IDisplayList {
public:
    std::vector<SRect> rects;
    std::vector<SRect> GetDisplays() const override { return rects; }
};

class WindowGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        const wxString file = (m_dir / "settings.ini").string();
        // Only the local file is used, so no system-wide settings can mix into the results.
        m_config = std::make_unique<wxFileConfig>("App", "Vendor", file, "", wxCONFIG_USE_LOCAL_FILE);
        m_displays.rects = {{0, 0, 1920, 1080}};
    }
    // Writes position and size but not IsMaximized, which tests set separately.
    void Store(long x, long y, long w, long h)
    {
        m_config->Write("/Window/PosX", x);
        m_config->Write("/Window/PosY", y);
        m_config->Write("/Window/SizeX", w);
        m_config->Write("/Window/SizeY", h);
    }

    // Declared before m_config so that it is destroyed after it: wxFileConfig writes unsaved
    // changes in its destructor and needs the folder to exist.
    VaskTest::CScratchDir m_dir;
    std::unique_ptr<wxFileConfig> m_config;
    CFakeDisplays m_displays;
    CWindowGeometry m_geom;
};
}  // namespace

TEST_F(WindowGeometry, FirstStartIsCentredAndLeavesMaximizedAlone)
{
    // A deliberately odd starting position: the restore must overwrite it. Centring gives (1920 -
    // 800) / 2 = 560 and (1080 - 600) / 2 = 240. The stored maximized flag is ignored because no
    // complete geometry goes with it.
    SPoint pos{-5, -5};
    SSize size;
    bool maximized = false;
    m_config->Write("/Window/IsMaximized", true);
    m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, &maximized);
    EXPECT_EQ(size, (SSize{800, 600}));
    EXPECT_EQ(pos, (SPoint{560, 240}));
    EXPECT_FALSE(maximized);
}

TEST_F(WindowGeometry, NegativePositionCountsAsIncomplete)
{
    // One negative coordinate is enough to discard the whole record, including the valid size and
    // the maximized flag.
    Store(-1, 10, 1000, 700);
    m_config->Write("/Window/IsMaximized", true);
    SPoint pos;
    SSize size;
    bool maximized = false;
    EXPECT_FALSE(CWindowGeometry::HasWindowGeometry(*m_config));
    m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, &maximized);
    EXPECT_EQ(size, (SSize{800, 600}));
    EXPECT_EQ(pos, (SPoint{560, 240}));
    EXPECT_FALSE(maximized);
}

TEST_F(WindowGeometry, RestoreTable)
{
    struct Case {
        const char* what;
        long x, y, w, h;
        SPoint pos;
        SSize size;
    };
    // Size is limited to the display and to at least 100 x 50, while a position on a display is
    // kept even if the window then hangs over the edge. An x of 2500 is past the only display, so
    // the window moves to the origin; its width of 3000 is cut to 1920 and its height of 900
    // stays.
    const Case cases[] = {
        {"plain", 100, 50, 1000, 700, {100, 50}, {1000, 700}},
        {"too large", 10, 10, 5000, 5000, {10, 10}, {1920, 1080}},
        {"below minimum", 10, 10, 50, 20, {10, 10}, {100, 50}},
        {"removed display", 2500, 100, 1200, 900, {0, 0}, {1200, 900}},
        {"removed display, large", 2500, 100, 3000, 900, {0, 0}, {1920, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.x, c.y, c.w, c.h);
        m_config->Write("/Window/IsMaximized", true);
        SPoint pos;
        SSize size;
        bool maximized = false;
        ASSERT_TRUE(CWindowGeometry::HasWindowGeometry(*m_config));
        m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, &maximized);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(size, c.size);
        EXPECT_TRUE(maximized);
    }
}

TEST_F(WindowGeometry, SecondDisplayAndMaximum)
{
    // The second display covers x from 1920 to 3199, so the point 2000, 20 lies on it and its 1280
    // x 1024 is the limit, not the size of the first.
    m_displays.rects.push_back({1920, 0, 1280, 1024});
    Store(2000, 20, 1500, 1500);
    SPoint pos;
    SSize size;
    m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, nullptr);
    EXPECT_EQ(pos, (SPoint{2000, 20}));
    EXPECT_EQ(size, (SSize{1280, 1024}));

    // The maximum frame size is smaller than the display here, so it decides. Passing null for
    // maximized skips that value.
    m_geom.SetMaxFrameSize({1000, 900});
    m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, nullptr);
    EXPECT_EQ(size, (SSize{1000, 900}));
}

TEST_F(WindowGeometry, NoDisplayAtAllUsesDefaults)
{
    m_displays.rects.clear();
    SPoint pos{3, 3};
    SSize size;
    m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, nullptr);
    EXPECT_EQ(pos, (SPoint{0, 0}));  // default position, not centred
    EXPECT_EQ(size, (SSize{800, 600}));
    // Even a complete record is not used when there is no display to hold it.
    Store(10, 10, 500, 400);
    m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, nullptr);
    EXPECT_EQ(pos, (SPoint{0, 0}));
    EXPECT_EQ(size, (SSize{800, 600}));  // off every display: the default size
}

TEST_F(WindowGeometry, SaveKeepsTheWindowOnADisplay)
{
    // The position is off every display and becomes 0, 0. The width is cut from 2500 to 1920 and
    // the height raised from 40 to the minimum of 50.
    m_geom.SaveWindowGeometry(*m_config, m_displays, {-3000, 5}, {2500, 40}, true);
    long x = -1, y = -1, w = -1, h = -1;
    bool maximized = false;
    m_config->Read("/Window/PosX", &x);
    m_config->Read("/Window/PosY", &y);
    m_config->Read("/Window/SizeX", &w);
    m_config->Read("/Window/SizeY", &h);
    m_config->Read("/Window/IsMaximized", &maximized);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 50);
    EXPECT_TRUE(maximized);

    // Saved and restored through the file again.
    m_config->Flush();
    SPoint pos;
    SSize size;
    m_geom.RestoreWindowGeometry(*m_config, m_displays, pos, size, nullptr);
    EXPECT_EQ(pos, (SPoint{0, 0}));
    EXPECT_EQ(size, (SSize{1920, 50}));
}

TEST_F(WindowGeometry, CentreAndKeepOnDisplay)
{
    SPoint pos{1, 1};
    // (1920 - 1024) / 2 = 448 and (1080 - 720) / 2 = 180.
    m_geom.CentreOnDisplay(m_displays, pos, {1024, 720});
    EXPECT_EQ(pos, (SPoint{448, 180}));
    // Centring leaves a position with a negative coordinate alone; KeepOnDisplay is what brings it
    // back to the origin.
    pos = {-1, 7};
    m_geom.CentreOnDisplay(m_displays, pos, {1024, 720});
    EXPECT_EQ(pos, (SPoint{-1, 7}));
    CWindowGeometry::KeepOnDisplay(m_displays, pos);
    EXPECT_EQ(pos, (SPoint{0, 0}));
    // A window wider than its display: (1000 - 1001) / 2 rounds toward zero.
    m_displays.rects = {{0, 0, 1000, 1000}};
    pos = {0, 0};
    // The height gives (1000 - 1003) / 2 = -1.5, cut to -1; rounding down would give -2.
    m_geom.CentreOnDisplay(m_displays, pos, {1001, 1003});
    EXPECT_EQ(pos, (SPoint{0, -1}));
}
