// Auto-mapping the strokes of one file onto keys, and enabling zones by interval.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "SineProject.h"
#include "audio/ZoneMapping.h"
#include "project/SyncScope.h"
#include "project/Zone.h"

using namespace NAudio;
using VaskTest::CSyncCounter;

namespace {

// Holds a project with two media files and a view that counts the change notifications. Whatever
// the setup causes is taken from the counter at once, so a test's own Take sees just the calls
// under test.
class CMapFixture {
public:
    CMapFixture()
    {
        m_project.AddView(&m_views);
        m_fileA = m_project.AddMediaFile(Project::CMediaFile("/media/a.wav"));
        m_fileB = m_project.AddMediaFile(Project::CMediaFile("/media/b.wav"));
        m_views.Take();
    }
    // m_views is declared after m_project and so is destroyed first; without this call the project
    // would still have a dead view registered while it is torn down.
    ~CMapFixture() { m_project.RemoveView(&m_views); }

    // A stroke of the file at the key whose m_start is `start`.
    int Add(int media, int key, double start)
    {
        const int id = m_project.CreateStroke(media, 0.5, key, 0, 0.0, 400000.0, start, -1.0, false, -1.0, -1.0,
                                              true, Project::ESearch::kUp, true);
        EXPECT_GE(id, 0) << key;
        // Drops the notifications of the creation, so they don't add to the count a test checks.
        m_views.Take();
        return id;
    }
    // Key -> the m_start values of the strokes there.
    std::map<int, std::vector<double>> Layout() const
    {
        // The values keep the order of the strokes within their zone, so comparing two layouts
        // also notices a reordering inside a key.
        std::map<int, std::vector<double>> keys;
        for (auto z = m_project.GetZoneBegin(); z != m_project.GetZoneEnd(); ++z)
            for (auto s = (**z).StrokeBegin(); s != (**z).StrokeEnd(); ++s)
                keys[(**z).GetInt(Project::kZoneRootKey)].push_back((**s).GetNumber(Project::kStrokeStart));
        return keys;
    }
    std::vector<int> EnabledKeys() const
    {
        std::vector<int> keys;
        for (auto z = m_project.GetZoneBegin(); z != m_project.GetZoneEnd(); ++z)
            if ((**z).GetInt(Project::kZoneIsEnabled) != 0)
                keys.push_back((**z).GetInt(Project::kZoneRootKey));
        // The project's zone order need not be ascending by key, so the keys are sorted to compare
        // with a plain list.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    Project::CProject m_project;
    CSyncCounter m_views;
    int m_fileA = -1, m_fileB = -1;
};

}  // namespace

TEST(AutoMapZones, PlacesStrokesInTheOrderOfTheirStart)
{
    CMapFixture f;
    f.Add(f.m_fileA, 60, 88200.0);
    f.Add(f.m_fileA, 61, 22050.0);
    const int inPlace = f.Add(f.m_fileA, 50, 44100.0);
    const AutoMapResult r = AutoMapZones(f.m_project, f.m_fileA, 48, 2);
    EXPECT_TRUE(r.IsSuccess());
    EXPECT_EQ(r.message, "Success");
    using L = std::map<int, std::vector<double>>;
    // Sorted by start, 22050, 44100 and 88200 go to 48, 48 + 2 and 48 + 4, whatever keys they came
    // from.
    EXPECT_EQ(f.Layout(), (L{{48, {22050.0}}, {50, {44100.0}}, {52, {88200.0}}}));
    EXPECT_NE(f.m_project.GetStroke(inPlace), nullptr);  // already on its key: not moved
    // Two strokes moved, but the mapping announces itself as one change.
    EXPECT_EQ(f.m_views.Take(), 1u);

    // Nothing of the file: nothing to do.
    const AutoMapResult none = AutoMapZones(f.m_project, 999, 48, 2);
    EXPECT_TRUE(none.IsSuccess());
    EXPECT_EQ(none.message, "Success");
}

// Every refusal comes before the first move: the project stays as it was, unannounced.
TEST(AutoMapZones, RefusalsLeaveTheProjectAsItWas)
{
    struct SCase {
        int startKey, interval;
        const char* message;
    };
    // Four strokes need the keys from startKey to startKey + 3 * interval, so the first two cases
    // fail only at their last stroke. Start 10 is already below F0, which is 17 when C4 is 60. In
    // the last case the third stroke would land on 56 + 2 * 2 = 60.
    const SCase cases[] = {
        {104, 2, "Mapping will not fit, decrease interval or start note."},  // 104, 106, 108, 110
        {22, -2, "Mapping will not fit, decrease interval or start note."},  // ..., 16 below F0
        {10, 1, "Mapping will not fit, decrease interval or start note."},
        {56, 2, "Zone C4 blocks reassign for this file."},  // 60 holds file B
    };
    for (const SCase& c : cases) {
        CMapFixture f;
        for (int i = 0; i < 4; ++i)
            f.Add(f.m_fileA, 40 + i, 1000.0 * i);
        f.Add(f.m_fileB, 60, 0.0);
        const auto before = f.Layout();
        const AutoMapResult r = AutoMapZones(f.m_project, f.m_fileA, c.startKey, c.interval);
        EXPECT_FALSE(r.IsSuccess()) << c.startKey;
        EXPECT_EQ(r.message, c.message) << c.startKey;
        EXPECT_EQ(f.Layout(), before) << c.startKey;
        EXPECT_EQ(f.m_views.Take(), 0u) << c.startKey;
    }
}

// The second stroke's target zone is full; the first stroke's move would have succeeded.
TEST(AutoMapZones, AFullZoneFailsBeforeAnythingMoves)
{
    // By start, the stroke on 40 goes to 60 and the one on 41 to 61, where 16 strokes already sit.
    // Those 16 are of the same file and due to move on to 62 and above, yet they still count as
    // filling the zone. In the message 41 is F2 and 61 is C#4.
    CMapFixture f;
    f.Add(f.m_fileA, 40, 0.0);
    const int second = f.Add(f.m_fileA, 41, 10.0);
    for (int i = 0; i < 16; ++i)
        f.Add(f.m_fileA, 61, 100.0 + i);
    const auto before = f.Layout();
    const AutoMapResult r = AutoMapZones(f.m_project, f.m_fileA, 60, 1);
    EXPECT_FALSE(r.IsSuccess());
    EXPECT_EQ(r.message, wxString::Format("Moving of sample %d from F2 to C#4 failed", second));
    EXPECT_EQ(f.Layout(), before);
    EXPECT_EQ(f.m_views.Take(), 0u);
}

TEST(EnableZonesByInterval, OneZonePerGroupOfKeys)
{
    struct SCase {
        std::vector<int> zones;
        int interval;
        std::vector<int> enabled;
    };
    std::vector<int> octave;
    for (int k = 36; k <= 47; ++k)
        octave.push_back(k);
    // Each group keeps its highest zone. With interval 6 the groups are 33..38, 39..44 and 45..50:
    // the first keeps 36, the last keeps 47, and 45 also stays on for the empty group between
    // them. An interval of 0 or less turns every zone off, and 1 makes each key a group of its
    // own.
    const SCase cases[] = {
        {octave, 12, {41, 47}},  // groups 30..41 and 42..53
        {octave, 0, {}},
        {octave, -3, {}},
        {octave, 1, octave},
        {{36, 45, 46, 47}, 6, {36, 45, 47}},  // 39..44 is empty: 45..50 lends its lowest
        {{36, 47}, 6, {36, 47}},              // 45..50 has one zone: nothing lent
    };
    for (const SCase& c : cases) {
        CMapFixture f;
        for (int key : c.zones)
            f.Add(f.m_fileA, key, 0.0);
        EnableZonesByInterval(f.m_project, c.interval);
        EXPECT_EQ(f.EnabledKeys(), c.enabled) << c.interval;
        // One notification however many zones change, and also when the interval is 0 or negative.
        // The project without zones below sends none.
        EXPECT_EQ(f.m_views.Take(), 1u) << c.interval;
    }
    CMapFixture empty;
    EnableZonesByInterval(empty.m_project, 12);
    EXPECT_EQ(empty.m_views.Take(), 0u);
}

TEST(EnableZonesByInterval, RangesFollowTheEnabledZones)
{
    CMapFixture f;
    for (int key = 36; key <= 47; ++key)
        f.Add(f.m_fileA, key, 0.0);
    {
        // The scope gathers the changes of both calls into one notification, sent when it closes.
        // The count is therefore taken after the block.
        Project::CSyncScope scope(f.m_project, 0);
        EnableZonesByInterval(f.m_project, 12);
        RecomputeZoneRanges(f.m_project);
    }
    EXPECT_EQ(f.m_views.Take(), 1u);
    const Project::CZone* low = f.m_project.GetZoneByRootKey(41);
    const Project::CZone* high = f.m_project.GetZoneByRootKey(47);
    // Both pointers are dereferenced below, so a missing zone has to end the test here.
    ASSERT_TRUE(low && high);
    // The two enabled zones share the keyboard between them without a gap or an overlap.
    EXPECT_LE(low->GetInt(Project::kZoneBtmNote), 41);
    EXPECT_GE(high->GetInt(Project::kZoneTopNote), 47);
    EXPECT_EQ(low->GetInt(Project::kZoneTopNote) + 1, high->GetInt(Project::kZoneBtmNote));
}
