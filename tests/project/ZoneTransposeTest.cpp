// Moving and transposing zones.

#include <cmath>
#include <memory>

#include "ProjectFixture.h"

namespace ProjectTest {
namespace {

// Covers moving a single zone through the key-range object, moving many through the project's
// TransposeZones, and moving one by setting its root key as a parameter. A move changes the key
// under which a zone is found, so afterwards ZoneAt, Btm and Top are given the new root, while
// Root looks the zone up by its id, which the move keeps. Refused moves must leave the zones alone
// and send nothing.
class ZoneTransposeTest : public CKeyRangeFixture {
protected:
    // The zone must still exist, because GetZone gives null for the id of a removed zone.
    int Root(int zoneId) { return m_project->GetZone(zoneId)->GetInt(kZoneRootKey); }
};

TEST_F(ZoneTransposeTest, MoveZoneRootInsideTheRangeKeepsTheRange)
{
    SetUpZones({60});
    SetRangeRaw(60, 55, 66);
    Ranges().MoveZoneRoot(ZoneAt(60), 62, false, false);
    EXPECT_EQ(Btm(62), 55);
    EXPECT_EQ(Top(62), 66);
}

TEST_F(ZoneTransposeTest, MoveZoneRootOutsideTheRangeStretchesIt)
{
    SetUpZones({60});
    SetRangeRaw(60, 55, 66);
    const int id = ZoneAt(60).GetId();
    // Key 70 lies above the old top of 66, so the top is raised just far enough to hold the new
    // root and the bottom stays at 55.
    Ranges().MoveZoneRoot(ZoneAt(60), 70, false, false);
    EXPECT_EQ(Root(id), 70);
    EXPECT_EQ(Btm(70), 55);
    EXPECT_EQ(Top(70), 70);
    const CSyncInfo& info = Last();
    EXPECT_EQ(Count(info, kSyncMoved, kSyncZone), 1);
    EXPECT_EQ(Count(info, kSyncMoved, kSyncStroke), 1);
}

TEST_F(ZoneTransposeTest, StretchKeepsClosedEdgesWhenMovingAwayFromThem)
{
    SetUpZones({72, 60, 48});
    SetRangesRaw({{48, 30, 54}, {60, 55, 66}, {72, 67, 90}});
    // The bottom at 55 touches zone 48, and the move leads away from it, so it stays put instead
    // of opening a gap. The top travels with the root, 66 + 2 = 68, and pushes the bottom of 72 to
    // 69.
    Ranges().TransposeZone(ZoneAt(60), 62, false, true);
    EXPECT_EQ(Btm(62), 55);
    EXPECT_EQ(Top(62), 68);
    EXPECT_EQ(Btm(72), 69);
}

TEST_F(ZoneTransposeTest, JumpOverTheUpperNeighbourHandsOverTheKeys)
{
    SetUpZones({80, 72, 60});
    SetRangesRaw({{60, 50, 66}, {72, 67, 75}, {80, 78, 100}});
    // The zone leaves 50 to 66 and lands beyond 72, which inherits those keys: its bottom drops
    // from 67 to 50.
    Ranges().TransposeZone(ZoneAt(60), 76, false, false);
    EXPECT_EQ(Btm(72), 50);
    EXPECT_EQ(m_project->GetZoneByRootKey(60), nullptr);
    ASSERT_NE(m_project->GetZoneByRootKey(76), nullptr);
}

// A single transpose leaves the zones up to date: updating them again changes nothing,
// for moves inside the range, jumps over neighbours, runs of joined zones and stretches.
TEST_F(ZoneTransposeTest, TransposeLeavesTheZonesUpToDate)
{
    struct Case {
        int from, to;
        bool keepOrigin, stretch;
    } const cases[] = {
        {60, 62, false, false}, {60, 62, false, true}, {60, 76, false, false}, {60, 76, true, false},
        {60, 40, false, false}, {60, 40, false, true}, {72, 58, false, false}, {48, 100, true, true},
        {60, 72, false, false},
    };
    for (const Case& c : cases) {
        SetUpZones({80, 72, 60, 48});
        SetRangesRaw({{48, 30, 54}, {60, 55, 66}, {72, 67, 75}, {80, 78, 100}});
        Ranges().TransposeZone(ZoneAt(c.from), c.to, c.keepOrigin, c.stretch);
        // Only the clone is updated again, so a difference from the original means the transpose
        // left work undone.
        std::unique_ptr<CProject> again(m_project->Clone());
        again->UpdateZones();
        EXPECT_FALSE(again->DiffersFrom(*m_project)) << c.from << " -> " << c.to << " keep " << c.keepOrigin
                                                     << " stretch " << c.stretch;
        // The view leaves the old project before that is destroyed and joins the new one, which
        // starts the next case without zones from this one.
        m_project->RemoveView(&m_view);
        m_project = std::make_unique<CProject>(wxString("Test"));
        m_project->AddView(&m_view);
    }
}

TEST_F(ZoneTransposeTest, TransposeZonesMovesEveryZoneInOneNotification)
{
    SetUpZones({72, 60, 48});
    // A second stroke at 60 makes four strokes in three zones, so the zone and stroke counts below
    // cannot be mistaken for each other.
    AddStrokeAt(60, m_media);
    Reset();
    m_project->TransposeZones(2, -1);
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    const CSyncInfo& info = m_view.m_infos[0];
    EXPECT_EQ(Count(info, kSyncMoved, kSyncZone), 3);
    EXPECT_EQ(Count(info, kSyncMoved, kSyncStroke), 4);
    EXPECT_NE(m_project->GetZoneByRootKey(74), nullptr);
    EXPECT_NE(m_project->GetZoneByRootKey(62), nullptr);
    EXPECT_NE(m_project->GetZoneByRootKey(50), nullptr);
    EXPECT_EQ(m_project->GetZoneCount(), 3);
}

TEST_F(ZoneTransposeTest, RefusedAtTheKeyboardEnds)
{
    SetUpZones({108, 60});
    // Zone 108 is already at the top key, and one zone without room refuses the move for all.
    EXPECT_FALSE(Ranges().CanTranspose(1));
    m_project->TransposeZones(1, -1);
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
    EXPECT_NE(m_project->GetZoneByRootKey(108), nullptr);

    // Going down 60 would put zone 60 on key 0. Zone 108 would fit at 48, but the move is all or
    // nothing.
    m_project->TransposeZones(-60, -1);
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
    EXPECT_NE(m_project->GetZoneByRootKey(60), nullptr);
}

TEST_F(ZoneTransposeTest, RecordingZoneNeitherMovesNorBlocks)
{
    SetUpZones({126, 60});
    // Zone 126 already lies above 108, where an ordinary zone would block the move, yet it must
    // not count.
    EXPECT_TRUE(Ranges().CanTranspose(1));
    m_project->TransposeZones(1, -1);
    EXPECT_NE(m_project->GetZoneByRootKey(126), nullptr);
    EXPECT_NE(m_project->GetZoneByRootKey(61), nullptr);
    m_project->TransposeZones(-1, -1);
    EXPECT_NE(m_project->GetZoneByRootKey(126), nullptr);
    EXPECT_NE(m_project->GetZoneByRootKey(60), nullptr);
    EXPECT_FALSE(Ranges().IsInTransposeSet(ZoneAt(126), -1, -1));
}

TEST_F(ZoneTransposeTest, FromKeySelectsTheZonesToMove)
{
    // The direction decides which side of key 60 moves. Down 12 moves only the zone below it, 48
    // to 36; up 12 moves 60 and above, to 72 and 84. Zone 60 itself therefore stays on the way
    // down.
    struct {
        int semitones;
        std::vector<int> expected;
    } cases[] = {
        {-12, {72, 60, 36}},
        {12, {84, 72, 48}},
    };
    for (const auto& c : cases) {
        m_project = std::make_unique<CProject>("T");
        SetUpZones({72, 60, 48});
        m_project->TransposeZones(c.semitones, 60);
        for (int root : c.expected)
            EXPECT_NE(m_project->GetZoneByRootKey(root), nullptr) << c.semitones << " " << root;
        EXPECT_EQ(m_project->GetZoneCount(), 3);
    }
}

TEST_F(ZoneTransposeTest, RootKeyThroughTheZoneSetterMovesTheZone)
{
    SetUpZones({60});
    const int id = ZoneAt(60).GetId();
    // Setting this parameter has to act as a move, which the kSyncMoved entry shows, and not
    // merely store a number.
    m_project->SetZoneParam(ZoneAt(60), kZoneRootKey, CParamValue::Int(65));
    EXPECT_EQ(Root(id), 65);
    EXPECT_EQ(Count(Last(), kSyncMoved, kSyncZone), 1);

    Reset();
    SetRangeRaw(65, 50, 80);
    // None of these may do anything: 65 is the root already, 200 and -3 are not keys, and NaN is
    // not a number. The range stored above would reveal a move, and even a message counts as a
    // failure.
    for (double root : {65.0, 200.0, -3.0, std::nan("")})
        m_project->SetZoneParam(ZoneAt(65), kZoneRootKey, CParamValue::Int(root));
    EXPECT_EQ(Root(id), 65);
    EXPECT_EQ(Btm(65), 50);
    EXPECT_EQ(Top(65), 80);
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
}

}  // namespace
}  // namespace ProjectTest
