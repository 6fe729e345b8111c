// The zone map's levels over a small project: the 0 dB reference, the drawing order, which
// zones and strokes count, the focus mark, and the rows at the scale's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/panel/logic/StripGeometry.h"
#include "src/panel/logic/ZoneLevels.h"
#include "tests/project/ProjectFixture.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace Project;

// Checks the path from sample peaks to rows on the zone map: MaxPeak finds the loudest enabled
// sample, Plan divides by it to get each stroke's level, and LevelToY turns the level into a row.
// The fixture builds a project with three zones and replaces the peak lookup by a table, so a test
// sets m_peaks first and then passes the same lookup to both calls. A last test, without the
// fixture, runs the same path with CachedPeak on real audio files.
class ZoneLevelsTest : public ProjectTest::CProjectFixture {
protected:
    // Zones at 48, 60 and 72 with one stroke each; peaks by stroke id.
    void SetUp() override
    {
        m_media = AddMedia();
        // Keeps the stroke ids by root key, since the peak table is keyed by stroke id while the
        // tests think in root keys.
        for (int root : {48, 60, 72})
            m_ids[root] = AddStrokeAt(root, m_media);
        Flush();
    }
    ZoneLevels::PeakOf Peaks() const
    {
        // The lambda captures the fixture and reads m_peaks at each call, so peaks set after it
        // was made still count, but it must not outlive the fixture. A stroke missing from the
        // table is silent.
        return [this](const CStroke& stroke) {
            const auto it = m_peaks.find(stroke.GetId());
            return it == m_peaks.end() ? 0.0 : it->second;
        };
    }
    // Takes the zone's first stroke; a zone must exist at the root key and have one.
    CStroke& StrokeAt(int root) { return **ZoneAt(root).StrokeBegin(); }
    static const ZoneLevels::SZone& At(const std::vector<ZoneLevels::SZone>& plan, int root)
    {
        for (const ZoneLevels::SZone& zone : plan) {
            if (zone.m_rootKey == root)
                return zone;
        }
        // A reference has to be returned even on failure, so the first zone stands in after the
        // failure is recorded. The plan must therefore not be empty, which the tests assert before
        // they call this.
        ADD_FAILURE() << "no zone at " << root;
        return plan.front();
    }
    // Root keys in the project's order.
    std::vector<int> ProjectOrder() const
    {
        std::vector<int> roots;
        for (auto z = m_project->GetZoneBegin(); z != m_project->GetZoneEnd(); ++z)
            roots.push_back((**z).GetInt(kZoneRootKey));
        return roots;
    }

    int m_media = -1;
    std::map<int, int> m_ids;
    std::map<int, double> m_peaks;
};

}  // namespace

TEST_F(ZoneLevelsTest, LevelsAgainstTheLoudestSample)
{
    m_peaks = {{m_ids[48], 0.5}, {m_ids[60], 0.05}, {m_ids[72], 0.5}};
    StrokeAt(72).SetParam(kStrokeGain, CParamValue::Real(6.0));  // +15.6 dB
    // The gain of 6 on stroke 72 does not enter the reference: with it the result would be 3.0,
    // not 0.5.
    const double max = ZoneLevels::MaxPeak(*m_project, Peaks());
    EXPECT_DOUBLE_EQ(0.5, max);
    const std::vector<ZoneLevels::SZone> plan = ZoneLevels::Plan(*m_project, max, Peaks());
    ASSERT_EQ(3u, plan.size());
    // The project's last zone first.
    const std::vector<int> order = ProjectOrder();
    EXPECT_EQ((std::vector<int>{order.rbegin(), order.rend()}),
              (std::vector<int>{plan[0].m_rootKey, plan[1].m_rootKey, plan[2].m_rootKey}));
    for (int h : {50, 100}) {
        const std::array<int, 6> grid = Strip::GridRows(h);
        // Level 0.5 / 0.5 = 1 is 0 dB, the third grid line: row 21 at height 50 and row 41 at
        // height 100.
        EXPECT_EQ(grid[2], Strip::LevelToY(At(plan, 48).m_strokes[0].m_level, h)) << "loudest on the 0 dB line";
        // 0.05 / 0.5 = 0.1 is -20 dB, where the scale ends.
        EXPECT_EQ(h, Strip::LevelToY(At(plan, 60).m_strokes[0].m_level, h)) << "20 dB below at the bottom";
        // 0.5 × 6 / 0.5 = 6 is above the scale's top, so the row is held at 1 instead of going
        // negative.
        EXPECT_EQ(1, Strip::LevelToY(At(plan, 72).m_strokes[0].m_level, h)) << "lifted over 14 dB at the top";
    }
}

TEST_F(ZoneLevelsTest, DisabledZonesAndStrokes)
{
    // The disabled ones get the two highest peaks, so counting either by mistake would change the
    // maximum.
    m_peaks = {{m_ids[48], 0.9}, {m_ids[60], 0.4}, {m_ids[72], 0.8}};
    ZoneAt(72).SetParam(kZoneIsEnabled, CParamValue::Flag(false));
    StrokeAt(48).SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
    // Neither the disabled zone nor the disabled stroke counts.
    EXPECT_DOUBLE_EQ(0.4, ZoneLevels::MaxPeak(*m_project, Peaks()));
    const std::vector<ZoneLevels::SZone> plan = ZoneLevels::Plan(*m_project, 0.4, Peaks());
    // The two switches act differently: a disabled zone drops out of the plan, while a disabled
    // stroke stays in it, marked unplayable.
    ASSERT_EQ(2u, plan.size()) << "a disabled zone is not drawn";
    EXPECT_TRUE(At(plan, 60).m_strokes[0].m_playable);
    EXPECT_FALSE(At(plan, 48).m_strokes[0].m_playable) << "a disabled stroke is unplayable";
}

TEST_F(ZoneLevelsTest, FocusedStroke)
{
    // Equal peaks leave the focus as the only intended difference between the strokes.
    m_peaks = {{m_ids[48], 0.5}, {m_ids[60], 0.5}, {m_ids[72], 0.5}};
    ASSERT_TRUE(m_project->FocusZone(ZoneAt(60).GetId()));
    const std::vector<ZoneLevels::SZone> plan = ZoneLevels::Plan(*m_project, 0.5, Peaks());
    for (const ZoneLevels::SZone& zone : plan)
        EXPECT_EQ(zone.m_rootKey == 60, zone.m_strokes[0].m_focused) << zone.m_rootKey;
}

// No enabled sample: the reference is 0, a silent stroke's level is NaN and has no row; a
// sounding one is infinite and goes to the top row.
TEST_F(ZoneLevelsTest, NoReference)
{
    // The strokes are disabled and not the zones, so all three zones stay in the plan while
    // nothing is left for the reference.
    for (int root : {48, 60, 72})
        StrokeAt(root).SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
    m_peaks = {{m_ids[48], 0.0}, {m_ids[60], 0.3}};
    const double max = ZoneLevels::MaxPeak(*m_project, Peaks());
    EXPECT_EQ(0.0, max);
    const std::vector<ZoneLevels::SZone> plan = ZoneLevels::Plan(*m_project, max, Peaks());
    ASSERT_EQ(3u, plan.size());
    // 0.0 / 0.0 gives NaN, whereas 0.3 / 0.0 for zone 60 gives infinity. The division must stay in
    // floating point and unguarded for the rows below to hold.
    EXPECT_TRUE(std::isnan(At(plan, 48).m_strokes[0].m_level));
    EXPECT_EQ(Strip::kNoRow, Strip::LevelToY(At(plan, 48).m_strokes[0].m_level, 50));
    EXPECT_EQ(1, Strip::LevelToY(At(plan, 60).m_strokes[0].m_level, 50));
}

// The program's own peak lookup over strokes made from sox files: a take at half scale is
// the 0 dB reference, one 20 dB below sits at the bottom row.
TEST(ZoneLevelsFromFiles, CachedPeakOfSoxTakes)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    VaskTest::CScratchDir dir;
    Project::CProject project;
    struct STake {
        const char* name;
        const char* volume;
        int root;
        double peak;
    };
    const STake takes[] = {{"loud", "0.5", 48, 0.5}, {"quiet", "0.05", 60, 0.05}};
    std::map<int, int> strokes;
    for (const STake& take : takes) {
        const std::string path = (dir / (std::string(take.name) + ".wav")).string();
        ASSERT_TRUE(VaskTest::RunSox("-n -r 22050 -b 16 -c 1 -t wavpcm '" + path + "' synth 0.2 sine 441 vol " +
                                     take.volume));
        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(path)));
        // 0.2 seconds at 22050 Hz, the length of each generated file.
        const double frames = 4410;
        const int id = project.CreateStroke(media, 0.5, take.root, 0, 0.0, frames, -1.0, -1.0, false, -1.0, -1.0,
                                            true, Project::ESearch::kUp, true);
        ASSERT_GE(id, 0) << take.name;
        strokes[take.root] = id;
    }
    // Holds the project by reference, so it may be used only while the project exists.
    const ZoneLevels::PeakOf cached = [&project](const Project::CStroke& stroke) {
        return ZoneLevels::CachedPeak(project, stroke);
    };
    // At 441 Hz a period is exactly 50 samples and the crest falls between two of them, so the
    // highest sample is about 0.998 of the volume: 0.499 for the loud take, well within the
    // tolerance.
    for (const STake& take : takes)
        EXPECT_NEAR(take.peak, cached(*project.GetStroke(strokes[take.root])), 0.002) << take.name;
    const double max = ZoneLevels::MaxPeak(project, cached);
    EXPECT_NEAR(0.5, max, 0.002);
    const std::vector<ZoneLevels::SZone> plan = ZoneLevels::Plan(project, max, cached);
    ASSERT_EQ(2u, plan.size());
    for (const ZoneLevels::SZone& zone : plan) {
        ASSERT_EQ(1u, zone.m_strokes.size());
        const int y = Strip::LevelToY(zone.m_strokes[0].m_level, 100);
        // At height 100 a row is 0.34 dB, so the small error of the measured peaks does not move
        // either take off its row.
        EXPECT_EQ(zone.m_rootKey == 48 ? Strip::GridRows(100)[2] : 100, y) << zone.m_rootKey;
    }
}
