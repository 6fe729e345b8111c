// The loop start's legal range: the rule's edges, and the model's two setters that follow it.

#include <cmath>
#include <cstdint>
#include <limits>

#include "ProjectFixture.h"
#include "project/LoopStart.h"

namespace ProjectTest {
namespace {

TEST(LoopStartRule, HoldsTheStartBetweenItsBounds)
{
    struct SCase {
        double value, lower, upper, expected;
        const char* what;
    };
    const SCase cases[] = {
        {50, 100, 900, 100, "below: the lower bound"},     {100, 100, 900, 100, "at the lower bound"},
        {400.5, 100, 900, 400.5, "inside: unchanged"},     {900, 100, 900, 900, "at the upper bound"},
        {901, 100, 900, 900, "above: the upper bound"},    {-1, 0, 900, 0, "never before the first frame"},
        {7, 300, 300, 300, "equal bounds: that one"},      {50, 500, 200, 500, "crossed, below: the lower"},
        {350, 500, 200, 500, "crossed, below the lower: it"}, {800, 500, 200, 200, "crossed, above both: the upper"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ClampLoopStart(c.value, c.lower, c.upper), c.expected) << c.what;
    EXPECT_TRUE(std::isnan(ClampLoopStart(std::nan(""), 0.0, 10.0))) << "no number stays no number";

    // Frames: the same rule over 64-bit counts that a 32-bit frame must hold.
    const int64_t most = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(ClampLoopStart<int64_t>(-5, 0, most), 0);
    EXPECT_EQ(ClampLoopStart<int64_t>(most + 1, 0, most), most);
    EXPECT_EQ(ClampLoopStart<int64_t>(1234, 0, most), 1234);
}

// Markers: begin 100, start 150, second start 300, stop 4000, end 5000.
class LoopStartModel : public CProjectFixture {
protected:
    LoopStartModel()
    {
        const int media = AddMedia();
        m_id = AddStrokeAt(60, media);
    }
    CStroke& Stroke() { return *m_project->GetStroke(m_id); }
    void Place()
    {
        CStroke& s = Stroke();
        s.Retain();
        for (auto [id, v] : {std::pair{kStrokeEnd, 5000.0}, {kStrokeBegin, 100.0}, {kStrokeLoopStart, 400.0},
                             {kStrokeStop, 4000.0}, {kStrokeStartSecondary, 300.0}, {kStrokeStart, 150.0}})
            s.SetParam(id, CParamValue::Real(v));
        s.Release();
    }
    int m_id = -1;
};

TEST_F(LoopStartModel, BothSettersKeepTheRule)
{
    struct SCase {
        double value;
        double ordered;    // a plain set: from the second start to the end
        double withRules;  // an edit with rules: from the start to the end, the second start pulled along
                           // but kept 92 after the start, so never before 242
    };
    const SCase cases[] = {
        {-10, 300, 242},    {150, 300, 242},    {242, 300, 242},    {243, 300, 243},      {299, 300, 299},
        {300, 300, 300},    {2500, 2500, 2500}, {5000, 5000, 5000}, {5001, 5000, 5000}, {1e12, 5000, 5000},
    };
    for (const SCase& c : cases) {
        Place();
        Stroke().SetParam(kStrokeLoopStart, CParamValue::Real(c.value));
        EXPECT_EQ(Stroke().GetNumber(kStrokeLoopStart), c.ordered) << "plain " << c.value;

        Place();
        m_project->SetStrokeParam(Stroke(), kStrokeLoopStart, CParamValue::Real(c.value), EStrokeSet::kWithRules);
        const CStroke& s = Stroke();
        EXPECT_EQ(s.GetNumber(kStrokeLoopStart), c.withRules) << "with rules " << c.value;
        // The neighbours give way: the second start never after, the stop never before.
        EXPECT_LE(s.GetNumber(kStrokeStartSecondary), s.GetNumber(kStrokeLoopStart)) << c.value;
        EXPECT_GE(s.GetNumber(kStrokeStop), s.GetNumber(kStrokeLoopStart)) << c.value;
    }
}

}  // namespace
}  // namespace ProjectTest
