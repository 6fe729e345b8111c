// The single-enabled-stroke rule and the zone checks.

#include "ProjectFixture.h"
#include "project/ZoneRules.h"

namespace ProjectTest {
namespace {

// Tests the rule that a zone has at most one enabled stroke, on one zone at key 60 with three
// strokes. The constructor records the stroke ids in zone order; SetRaw writes a starting pattern
// by those ids and Enabled reads it back in the same order, so patterns compare position by
// position. The mode matters only when no stroke is enabled: 0 leaves the zone silent, 1 enables
// its first stroke.
class ZoneRulesTest : public CProjectFixture {
protected:
    ZoneRulesTest()
    {
        m_media = AddMedia();
        for (int i = 0; i < 3; ++i)
            AddStrokeAt(60, m_media);
        for (auto it = ZoneAt(60).StrokeBegin(); it != ZoneAt(60).StrokeEnd(); ++it)
            m_ids.push_back((*it)->GetId());
        Reset();
    }
    // Sets the enabled flags directly, bypassing every rule.
    void SetRaw(std::vector<bool> enabled)
    {
        // The pattern must have an entry for every recorded id, since it is indexed by position in
        // m_ids.
        for (size_t i = 0; i < m_ids.size(); ++i)
            m_project->GetStroke(m_ids[i])->SetParam(kStrokeIsEnabled, CParamValue::Flag(enabled[i]));
    }
    std::vector<bool> Enabled()
    {
        std::vector<bool> v;
        for (int id : m_ids)
            v.push_back(m_project->GetStroke(id)->GetInt(kStrokeIsEnabled) != 0);
        return v;
    }

    int m_media = -1;
    std::vector<int> m_ids;  // in the zone's order
};

TEST_F(ZoneRulesTest, ApplyToZoneKeepsTheFirstEnabledOrEnablesTheFirstInModeOne)
{
    struct SCase {
        std::vector<bool> before;
        int mode;
        std::vector<bool> after;
    };
    const SCase cases[] = {
        {{true, true, true}, 0, {true, false, false}},
        {{false, true, true}, 1, {false, true, false}},
        {{false, false, false}, 0, {false, false, false}},
        {{false, false, false}, 1, {true, false, false}},
        {{false, false, true}, 1, {false, false, true}},
    };
    for (const SCase& c : cases) {
        SetRaw(c.before);
        const SingleStrokeRule rule{m_project.get(), c.mode};
        rule.ApplyToZone(ZoneAt(60));
        EXPECT_EQ(Enabled(), c.after) << "mode " << c.mode;
    }
}

TEST_F(ZoneRulesTest, EachOperationReturnsItsRuleAndSendsOneNotification)
{
    SetRaw({true, true, true});
    const SingleStrokeRule all = EnforceSingleEnabledStroke(*m_project, 0);
    EXPECT_EQ(all.project, m_project.get());
    EXPECT_EQ(all.mode, 0);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false}));
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    // Two, not three: the first stroke keeps its flag, and only the two switched off count as
    // changed.
    EXPECT_EQ(Count(Last(), kSyncChanged, kSyncStroke), 2);

    SetRaw({false, false, false});
    // Comes after SetRaw so that the next counts start from the pattern just stored.
    Reset();
    const SingleStrokeRule zone = EnforceSingleEnabledStrokeInZone(*m_project, ZoneAt(60).GetId(), 1);
    EXPECT_EQ(zone.mode, 1);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false}));
    EnforceSingleEnabledStrokeInZone(*m_project, 12345, 1);  // no such zone: nothing

    Reset();
    // Takes a stroke id, not a position. The third stroke goes on and the first, enabled by the
    // step before, goes off, both within one info.
    const SingleStrokeRule select = SelectZoneStroke(*m_project, ZoneAt(60).GetId(), m_ids[2]);
    EXPECT_EQ(select.project, m_project.get());
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true}));
    Flush();
    EXPECT_EQ(m_view.m_infos.size(), 1u);
}

TEST_F(ZoneRulesTest, ValidationFindsNoIssueAndChangesNothing)
{
    // A pattern that already satisfies the rule, with exactly one stroke enabled.
    SetRaw({true, false, false});
    Reset();
    const ValidationResult project = ValidateProjectZones(*m_project);
    const ValidationResult zone = ValidateZone(*m_project, ZoneAt(60).GetId());
    EXPECT_FALSE(project.HasIssue());
    EXPECT_FALSE(zone.HasIssue());
    EXPECT_EQ(project.project, m_project.get());
    // An id without a zone gives a result with no issue rather than a failure.
    EXPECT_FALSE(ValidateZone(*m_project, 12345).HasIssue());
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
}

}  // namespace
}  // namespace ProjectTest
