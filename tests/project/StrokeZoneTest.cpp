// Marker ordering of strokes, edit holds, and the relative strengths of a zone.

#include <set>

#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "project/ParamTables.h"
#include "project/StrokeEdit.h"
#include "project/Zone.h"

using namespace Project;

namespace {

// Checks that a stroke keeps its markers in order and that a zone derives distinct relative
// strengths for its strokes. The stroke tests lay out markers with raw writes, change one through
// the checked setter and read back what was stored, either at once or after the last hold is
// released. The zone tests add small strokes, run a rebuild and read the results from the strokes
// themselves.
CParamValue Real(double v)
{
    return CParamValue::Real(v);
}

// A free stroke with begin 0, end 5000, start 100, second start 300, loop start 1000.
CStroke MarkedStroke()
{
    CStroke s(1);
    s.SetParamRaw(kStrokeEnd, Real(5000));
    s.SetParamRaw(kStrokeLoopStart, Real(1000));
    s.SetParamRaw(kStrokeStart, Real(100));
    s.SetParamRaw(kStrokeStartSecondary, Real(300));
    return s;
}

// The media id stays at its default in these strokes, so the start alone decides their order after
// a rebuild.
std::unique_ptr<CStroke> StrokeWith(int32_t id, int32_t strength, double start, int32_t type = 0)
{
    auto s = std::make_unique<CStroke>(id);
    s->SetParamRaw(kStrokeStrength, CParamValue::Int(strength));
    s->SetParamRaw(kStrokeStart, Real(start));
    s->SetParamRaw(kStrokeStrokeType, CParamValue::Int(type));
    return s;
}

}  // namespace

TEST(Stroke, NewStrokeDefaults)
{
    CStroke s;
    EXPECT_EQ(s.GetId(), -1);
    EXPECT_EQ(s.GetNumber(kStrokePitch), -1);
    EXPECT_EQ(s.GetNumber(kStrokeLoopLengthLong), 4100);
    EXPECT_EQ(s.GetNumber(kStrokeFadeInLength), 9600);
    EXPECT_EQ(s.GetNumber(kStrokeVelocityMax), 127);
    EXPECT_EQ(s.GetNumber(kStrokeIsEnabled), 0);
    EXPECT_STREQ(CStroke::GetParamName(kStrokeGain), "m_gain");
    EXPECT_STREQ(CStroke::GetParamName(42), "UNKNOWN stroke param");
}

// The neighbours in the marked stroke give the bounds. The second start must lie at least 92 above
// the start, so 150 becomes 100 + 92 = 192. A loop length may reach from loop start to end, which
// limits it to 5000 - 1000 = 4000.
TEST(Stroke, MarkerRules)
{
    struct {
        const char* name;
        int32_t id;
        double value;
        double stored;
    } cases[] = {
        {"start below begin", kStrokeStart, -5, 0},
        {"start above loop start", kStrokeStart, 2000, 1000},
        {"start inside", kStrokeStart, 500, 500},
        {"second start too close", kStrokeStartSecondary, 150, 192},
        {"loop start below second start", kStrokeLoopStart, 250, 300},
        {"stop above end", kStrokeStop, 6000, 5000},
        {"long loop too long", kStrokeLoopLengthLong, 6000, 4000},
        {"long loop fits", kStrokeLoopLengthLong, 3000, 3000},
        {"short loop too long", kStrokeLoopLengthShort, 4500, 4000},
        {"end is free", kStrokeEnd, 10, 10},
        {"gain is no marker", kStrokeGain, 7, 7},
    };
    for (const auto& c : cases) {
        // A fresh stroke per row keeps one stored value from moving the bounds of the next row.
        CStroke s = MarkedStroke();
        EXPECT_EQ(s.SetParam(c.id, Real(c.value)), kSetChanged) << c.name;
        EXPECT_EQ(s.GetNumber(c.id), c.stored) << c.name;
    }
    // When the lower bound lies above the upper one, the lower bound wins.
    CStroke s = MarkedStroke();
    // Begin 2000 now lies above loop start 1000, so the range for the start is inverted and the
    // request for 50 ends at 2000.
    s.SetParamRaw(kStrokeBegin, Real(2000));
    s.SetParam(kStrokeStart, Real(50));
    EXPECT_EQ(s.GetNumber(kStrokeStart), 2000);
}

TEST(Stroke, HoldsDeferTheMarkerCheck)
{
    ProjectTest::CClockGuard clock;
    CStroke s = MarkedStroke();
    s.SetModified(false);
    s.Retain();
    s.Retain();
    EXPECT_EQ(s.SetParam(kStrokeStart, Real(3000)), kSetChanged);
    EXPECT_EQ(s.GetNumber(kStrokeStart), 3000);
    EXPECT_TRUE(s.IsMarkerCheckPending());
    CStroke copy(s);
    EXPECT_EQ(copy.GetHoldCount(), 2);
    EXPECT_TRUE(copy.IsMarkerCheckPending());
    EXPECT_FALSE(copy.IsModified());
    s.Release();
    EXPECT_EQ(s.GetNumber(kStrokeStart), 3000);
    // Cleared again so that the flag seen after the last release can come only from the deferred
    // correction, which lowers the start from 3000 to loop start 1000.
    s.SetModified(false);
    s.Release();
    EXPECT_EQ(s.GetNumber(kStrokeStart), 1000);
    EXPECT_TRUE(s.IsModified());

    CStroke other = MarkedStroke();
    {
        CStrokeEdit edit(other);
        edit.SetParam(kStrokeGain, Real(2));
        EXPECT_FALSE(other.IsMarkerCheckPending());
    }
    EXPECT_EQ(other.GetNumber(kStrokeGain), 2);
}

TEST(Stroke, RejectedAndUnchangedValuesLeaveTheStamp)
{
    ProjectTest::CClockGuard clock(5000);
    CStroke s;
    // Neither a refused value nor one equal to the present gain of 1 may touch the flag or the
    // stamp, which is 0 until the first change.
    EXPECT_EQ(s.SetParam(kStrokeIsEnabled, CParamValue::Int(1)), kSetRejected);
    EXPECT_EQ(s.SetParam(kStrokeGain, Real(1)), kSetUnchanged);
    EXPECT_FALSE(s.IsModified());
    EXPECT_EQ(s.GetModifyDate(), 0);
    EXPECT_EQ(s.SetParam(kStrokeGain, Real(2)), kSetChanged);
    EXPECT_EQ(s.GetModifyDate(), 5);
}

TEST(Zone, StrengthPositions)
{
    // Positions 0 and 32768 stand for below and above the range; strengths inside it map to 1
    // through 32767. For 20 in 10 to 30 that is 1 + 10 * 32766 / 20 = 16384.
    EXPECT_EQ(CZone::StrengthToPosition(10, 30, 5), 0);
    EXPECT_EQ(CZone::StrengthToPosition(10, 30, 31), 32768);
    EXPECT_EQ(CZone::StrengthToPosition(10, 30, 10), 1);
    EXPECT_EQ(CZone::StrengthToPosition(10, 30, 20), 16384);
    EXPECT_EQ(CZone::StrengthToPosition(10, 30, 30), 32767);
    // With equal bounds the span is 0, so the result must come without dividing by it.
    EXPECT_EQ(CZone::StrengthToPosition(7, 7, 7), 1);
    // This span does not fit in a 32-bit int, so the scaling needs a wider type.
    EXPECT_EQ(CZone::StrengthToPosition(-2147483647 - 1, 2147483647, 2147483647), 32767);
    CZone empty;
    int32_t lo, hi;
    empty.GetStrengthRange(lo, hi);
    EXPECT_EQ(lo, 16777215);
    EXPECT_EQ(hi, -16777215);
}

TEST(Zone, RebuildDerivesRelativeStrengths)
{
    CZone zone(60);
    // Sorted by media id and start, not by strength.
    zone.AddStroke(StrokeWith(3, 30, 300));
    zone.AddStroke(StrokeWith(1, 10, 100));
    zone.AddStroke(StrokeWith(2, 20, 200));
    zone.Rebuild();
    std::vector<int32_t> order, rel, top;
    for (const auto& s : zone.GetStrokes()) {
        order.push_back(s->GetId());
        rel.push_back(s->GetInt(kStrokeRelStrength));
        // The expected tops are (1 + 32767) / 2 = 16384, (16384 + 1) / 2 = 8192 and (32767 +
        // 16384) / 2 = 24575, rounded down.
        top.push_back(s->GetInt(kStrokeRelStrengthTop));
    }
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(rel, (std::vector<int32_t>{1, 16384, 32767}));
    // The first top lies half way to 32767, the next ones half way to the previous stroke.
    EXPECT_EQ(top, (std::vector<int32_t>{16384, 8192, 24575}));
}

// Equal strengths map to 1, which is also the value set by hand on stroke 2. Stroke 1 moves to 2,
// stroke 2 finds 1 and 2 in use and moves to 3, and stroke 3 can then keep 1. The edited mark does
// not protect a value from being raised.
TEST(Zone, RebuildMakesEqualStrengthsUnique)
{
    CZone zone(60);
    zone.AddStroke(StrokeWith(1, 5, 1));
    zone.AddStroke(StrokeWith(2, 5, 2));
    zone.AddStroke(StrokeWith(3, 5, 3));
    zone.FindStroke(2)->SetParamRaw(kStrokeRelStrengthEdited, CParamValue::Flag(true));
    zone.FindStroke(2)->SetParamRaw(kStrokeRelStrength, CParamValue(EParamType::kInt16, 1));
    zone.Rebuild();
    EXPECT_EQ(zone.FindStroke(1)->GetInt(kStrokeRelStrength), 2);
    EXPECT_EQ(zone.FindStroke(2)->GetInt(kStrokeRelStrength), 3);
    EXPECT_EQ(zone.FindStroke(3)->GetInt(kStrokeRelStrength), 1);
}

// Strokes that share an id never clash with each other: only the other stroke is raised.
TEST(Zone, RebuildIgnoresClashesWithinOneId)
{
    CZone zone(60);
    zone.AddStroke(StrokeWith(7, 5, 1));
    zone.AddStroke(StrokeWith(7, 5, 2));
    zone.AddStroke(StrokeWith(8, 5, 3));
    zone.Rebuild();
    std::vector<int32_t> ids, rel;
    for (const auto& s : zone.GetStrokes()) {
        ids.push_back(s->GetId());
        rel.push_back(s->GetInt(kStrokeRelStrength));
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 7, 8}));
    EXPECT_EQ(rel, (std::vector<int32_t>{2, 2, 1}));
}

// Two user-set strengths at the top of the range: the walk ends with a free lower value.
TEST(Zone, RebuildEndsAtTheTopOfTheRange)
{
    CZone zone(60);
    for (int32_t id = 1; id <= 3; ++id) {
        zone.AddStroke(StrokeWith(id, 5, id));
        zone.FindStroke(id)->SetParamRaw(kStrokeRelStrengthEdited, CParamValue::Flag(true));
        // There is no room above 65535, so two of the strokes must move down. The set below pins
        // the values, not which stroke gets which.
        zone.FindStroke(id)->SetParamRaw(kStrokeRelStrength, CParamValue(EParamType::kInt16, 65535));
    }
    zone.Rebuild();
    std::set<int32_t> values;
    for (const auto& s : zone.GetStrokes()) {
        values.insert(s->GetInt(kStrokeRelStrength));
    }
    EXPECT_EQ(values, (std::set<int32_t>{65533, 65534, 65535}));
}

TEST(Zone, ModifiedStateAndCopies)
{
    ProjectTest::CClockGuard clock(7000);
    CZone plain(64);
    EXPECT_FALSE(plain.IsModified());
    CZone zone(60);
    EXPECT_TRUE(zone.IsModified());
    EXPECT_EQ(zone.GetModifyDate(), 7);
    CStroke* s = zone.AddStroke(StrokeWith(1, 5, 0));
    // With the zone's own flag cleared, a change made directly on the stroke must still make the
    // zone report modified, with the stroke's later stamp.
    zone.SetModified(false);
    EXPECT_FALSE(zone.IsModified());
    clock.Clock().Advance(2000);
    s->SetParam(kStrokeGain, Real(3));
    EXPECT_TRUE(zone.IsModified());
    EXPECT_EQ(zone.GetModifyDate(), 9);
    clock.Clock().Advance(2000);
    EXPECT_EQ(zone.SetParam(kZoneIsEnabled, CParamValue::Flag(true)), kSetChanged);
    EXPECT_EQ(s->GetModifyDate(), 11);  // the zone stamps its strokes

    // The copy keeps the zone's date, but its strokes are separate objects that start with stamp
    // 0, so removing one leaves the original untouched.
    CZone copy(zone);
    EXPECT_EQ(copy.GetModifyDate(), 11);
    EXPECT_EQ((*copy.StrokeBegin())->GetModifyDate(), 0);
    EXPECT_EQ(copy.GetId(), zone.GetId());
    EXPECT_TRUE(copy.RemoveStroke(1));
    EXPECT_FALSE(copy.RemoveStroke(1));
    EXPECT_EQ(zone.GetStrokeCount(), 1);
}
