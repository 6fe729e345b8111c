// Key ranges: neighbours, clamps, fits, joins, detaches, gaps and the derivation.

#include "ProjectFixture.h"

namespace ProjectTest {
namespace {

// Pins down how zones share the keyboard. A case creates zones by root key, stores ranges raw so
// that no rule alters them first, runs an operation of the key-range object and reads the bottoms
// and tops back. Across the cases an enabled zone's range holds its own root, stops short of its
// neighbours' roots, reaches at most 24 keys above its root and stays within 17 to 108. Disabled
// zones and the recording zone at 126 are passed over when neighbours are sought.
class ZoneKeyRangeTest : public CKeyRangeFixture {};

TEST_F(ZoneKeyRangeTest, UpdateDerivesRangesFromRoots)
{
    SetUpZones({60, 48});
    SetRangesRaw({{60, 0, 0}, {48, 0, 0}});
    // The stored zeros lie outside what is permitted, so the roots alone decide: a top rises to
    // its root, a bottom to the key after the next lower root (48 + 1 = 49), or to 17 where no
    // zone lies below.
    Ranges().Update();
    EXPECT_EQ(Btm(48), 17);
    EXPECT_EQ(Top(48), 48);
    EXPECT_EQ(Btm(60), 49);
    EXPECT_EQ(Top(60), 60);
}

TEST_F(ZoneKeyRangeTest, UpdateLeavesDisabledAndRecordingZonesAlone)
{
    SetUpZones({126, 100, 48});
    // The range 5 to 7 misses root 126, and 30 to 40 below misses root 48, so a derivation applied
    // to either zone would show.
    SetRangesRaw({{126, 5, 7}, {100, 90, 100}});
    SetRangeRaw(48, 30, 40, false);
    Ranges().Update();
    EXPECT_EQ(Btm(126), 5);
    EXPECT_EQ(Top(126), 7);
    EXPECT_EQ(Btm(48), 30);
    EXPECT_EQ(Top(48), 40);
    // For contrast, an ordinary enabled zone is corrected: 125 is cut to 108.
    SetRangeRaw(100, 90, 125);
    Ranges().Update();
    EXPECT_EQ(Top(100), 108);
}

TEST_F(ZoneKeyRangeTest, RecordingZoneIsNobodysNeighbour)
{
    SetUpZones({126, 100});
    SetRangeRaw(126, 3, 4);
    // If 126 counted as the upper neighbour, its bottom would be pushed to 109; it keeps its
    // stored 3 to 4 instead.
    Ranges().SetZoneKeyParam(ZoneAt(100), kZoneTopNote, 200);
    EXPECT_EQ(Top(100), 108);
    EXPECT_EQ(Btm(126), 3);
    EXPECT_EQ(Top(126), 4);
    CZone *lower, *upper;
    Ranges().FindNeighbours(100, lower, upper);
    EXPECT_EQ(upper, nullptr);
}

TEST_F(ZoneKeyRangeTest, FitZoneTakesHalfTheDistanceAndPushes)
{
    SetUpZones({72, 60, 48});
    SetRangesRaw({{72, 70, 90}, {48, 17, 50}, {60, 0, 0}});
    // The neighbours leave 51 to 69 free. That reaches past the halfway points 54 and 66, and the
    // zone takes all of it.
    Ranges().FitZone(ZoneAt(60), EZoneJoin::kFit);
    EXPECT_EQ(Btm(60), 51);
    EXPECT_EQ(Top(60), 69);

    // Now 48 reaches past the middle, so the zone claims its half: (48 + 60) / 2 = 54 becomes its
    // bottom and 48 is pushed back to 53.
    SetRangeRaw(48, 17, 58);
    Ranges().FitZone(ZoneAt(60), EZoneJoin::kFit);
    EXPECT_EQ(Btm(60), 54);
    EXPECT_EQ(Top(48), 53);
}

TEST_F(ZoneKeyRangeTest, ClampTopCases)
{
    SetUpZones({100, 90, 70, 60});
    struct {
        // An upperRoot of -1 means no upper zone. The limits that decide are, in order, the
        // keyboard's 108, the key below the upper root (70 - 1), the root plus 24 (84, lower than
        // 89), and the zone's own root as the least a top can be.
        int root, upperRoot, value, expected;
    } cases[] = {
        {100, -1, 200, 108},
        {60, 70, 200, 69},
        {60, 90, 200, 84},
        {60, 70, 40, 60},
    };
    for (const auto& c : cases) {
        const CZone* upper = c.upperRoot == -1 ? nullptr : &ZoneAt(c.upperRoot);
        EXPECT_EQ(ClampTop(ZoneAt(c.root), upper, c.value), c.expected) << c.root << " " << c.upperRoot;
    }
    // Bottoms mirror this: one above the lower root, 17 with no lower zone, and no higher than the
    // zone's own root.
    EXPECT_EQ(ClampBottom(ZoneAt(70), &ZoneAt(60), 10), 61);
    EXPECT_EQ(ClampBottom(ZoneAt(60), nullptr, 10), 17);
    EXPECT_EQ(ClampBottom(ZoneAt(60), nullptr, 65), 60);
}

TEST_F(ZoneKeyRangeTest, NeighboursSkipDisabledZonesAndTheKeyItself)
{
    SetUpZones({72, 66, 60, 48});
    SetRangeRaw(66, 66, 66, false);
    CZone *lower, *upper;
    Ranges().FindNeighbours(60, lower, upper);
    EXPECT_EQ(lower, &ZoneAt(48));
    EXPECT_EQ(upper, &ZoneAt(72));
    // The key asked about needs no zone of its own. Every root lies above 30, so there is no lower
    // neighbour.
    Ranges().FindNeighbours(30, lower, upper);
    EXPECT_EQ(lower, nullptr);
    EXPECT_EQ(upper, &ZoneAt(48));
}

TEST_F(ZoneKeyRangeTest, DetachBelowLeavesAGap)
{
    SetUpZones({60, 48});
    SetRangesRaw({{48, 17, 54}, {60, 55, 84}});
    // Both sides draw back to their roots, which leaves 49 to 59 without a zone.
    Ranges().DetachBelow(ZoneAt(60));
    EXPECT_EQ(Btm(60), 60);
    EXPECT_EQ(Top(48), 48);
    for (int key = 49; key < 60; ++key)
        EXPECT_EQ(m_project->GetZoneAtNote(key), nullptr) << key;
    EXPECT_FALSE(Ranges().IsEdgeClosed(60, CZoneKeyRange::kBottom));
}

TEST_F(ZoneKeyRangeTest, JoinClosesTheGap)
{
    SetUpZones({60, 48});
    SetRangesRaw({{48, 17, 48}, {60, 60, 84}});
    Ranges().JoinBelow(ZoneAt(60));
    EXPECT_EQ(Top(48) + 1, Btm(60));
    EXPECT_TRUE(Ranges().IsEdgeClosed(60, CZoneKeyRange::kBottom));
    EXPECT_TRUE(Ranges().IsGapClosed(55));
}

TEST_F(ZoneKeyRangeTest, CloseGapGivesTheKeysToTheTouchingNeighbour)
{
    SetUpZones({90, 60, 48});
    SetRangeRaw(48, 17, 54);
    SetRangeRaw(60, 55, 70, false);
    SetRangeRaw(90, 80, 108);
    // The disabled zone frees 55 to 70. Zone 48 touches that gap at 54, whereas 90 starts only at
    // 80, so 48 grows to 70.
    Ranges().CloseGap(60);
    EXPECT_EQ(Top(48), 70);

    SetRangeRaw(48, 17, 54);
    SetRangeRaw(60, 55, 80, false);
    SetRangeRaw(90, 85, 108);
    Ranges().CloseGap(60);
    EXPECT_EQ(Top(48), 72);  // root + 24
}

TEST_F(ZoneKeyRangeTest, CloseGapBetweenTwoTouchingNeighbours)
{
    SetUpZones({72, 60, 48});
    SetRangeRaw(48, 17, 54);
    SetRangeRaw(60, 55, 66, false);
    SetRangeRaw(72, 67, 96);
    // Both neighbours touch the gap here. They must meet without a free key between them, at
    // whichever key that is.
    Ranges().CloseGap(60);
    EXPECT_EQ(Top(48) + 1, Btm(72));
}

TEST_F(ZoneKeyRangeTest, SetZoneKeyParamClampsAndPushes)
{
    SetUpZones({72, 60});
    SetRangesRaw({{60, 40, 66}, {72, 67, 90}});
    // The value is cut to 71, below the upper root, and the zone above gives way from 67 to 72.
    Ranges().SetZoneKeyParam(ZoneAt(60), kZoneTopNote, 200);
    EXPECT_EQ(Top(60), 71);
    EXPECT_EQ(Btm(72), 72);
    // NaN names no key, so the call must leave the top as it was.
    Ranges().SetZoneKeyParam(ZoneAt(60), kZoneTopNote, std::nan(""));
    EXPECT_EQ(Top(60), 71);
}

TEST_F(ZoneKeyRangeTest, DragOfASharedEdgeMovesBothZones)
{
    SetUpZones({72, 60});
    SetRangesRaw({{60, 40, 66}, {72, 67, 90}});
    // Tops and bottoms at 66 and 67 form one shared edge, so dragging either side carries the
    // other along, upwards and downwards.
    Ranges().DragZoneEdge(ZoneAt(60), kZoneTopNote, 68, false);
    EXPECT_EQ(Top(60), 68);
    EXPECT_EQ(Btm(72), 69);
    Ranges().DragZoneEdge(ZoneAt(72), kZoneBtmNote, 65, false);
    EXPECT_EQ(Btm(72), 65);
    EXPECT_EQ(Top(60), 64);
}

TEST_F(ZoneKeyRangeTest, BatchDefersUpdateAndUpdateStillWorksAfterIt)
{
    SetUpZones({60, 48});
    Ranges().BeginBatch();
    SetRangeRaw(48, 0, 0);
    // Within the batch the stored 0 stays; EndBatch then runs the derivation, which lifts the top
    // to 48.
    Ranges().Update();
    EXPECT_EQ(Top(48), 0);
    Ranges().FitZone(ZoneAt(60), EZoneJoin::kFit);
    Ranges().EndBatch();
    EXPECT_EQ(Top(48), 48);

    // A refit inside a batch must not switch the derivation off for good.
    SetRangeRaw(48, 0, 0);
    Ranges().Update();
    EXPECT_EQ(Btm(48), 17);
    EXPECT_EQ(Top(48), 48);
}

TEST_F(ZoneKeyRangeTest, OneNotificationPerRangeEdit)
{
    SetUpZones({72, 60, 48});
    SetRangesRaw({{48, 17, 50}, {72, 70, 90}, {60, 0, 0}});
    Reset();
    Ranges().FitZone(ZoneAt(60), EZoneJoin::kFit);
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    EXPECT_GE(Count(m_view.m_infos[0], kSyncChanged, kSyncZone), 2);
}

}  // namespace
}  // namespace ProjectTest
