// Import warnings of strokes and the single-enabled-stroke rules.

#include "ProjectFixture.h"
#include "kivo/app/Services.h"
#include "project/AudioCaches.h"
#include "project/ZoneRules.h"
#include "project/StrokeWarnings.h"

namespace ProjectTest {
namespace {

// Checks how stroke warning levels are read and cleared, how zones are held to one enabled stroke,
// and how an installed audio cache service replaces the default. The fixture puts two strokes with
// levels 1 and 2 on key 60 and one without a warning on key 72. It then calls Reset, so later
// change counts cover only what the test does. Warnings are cleared either by direct calls or by
// passing hand-built sync infos to OnProjectSync.
class StrokeWarningsTest : public CProjectFixture {
protected:
    // The warnings object receives a getter for the project, not a pointer to it.
    StrokeWarningsTest() : m_warnings([this] { return m_project.get(); })
    {
        m_media = AddMedia();
        m_a = AddStrokeAt(60, m_media);
        m_b = AddStrokeAt(60, m_media);
        m_c = AddStrokeAt(72, m_media);
        SetLevel(m_a, 1);
        SetLevel(m_b, 2);
        Reset();
    }
    // Writes the parameter straight into the stroke, which must exist.
    void SetLevel(int strokeId, int level)
    {
        m_project->GetStroke(strokeId)->SetParam(kStrokeStrokeWarnInfo, CParamValue::Int(level));
    }

    CStrokeWarnings m_warnings;
    int m_media = -1, m_a = -1, m_b = -1, m_c = -1;
};

TEST_F(StrokeWarningsTest, TheFirstWarnedStrokeDecides)
{
    // The order within the zone is read back, not assumed to follow creation. Level 1 then goes to
    // the first stroke and 2 to the second, so a result of 1 shows that position decides and not
    // the highest level.
    std::vector<int> order;
    for (auto it = ZoneAt(60).StrokeBegin(); it != ZoneAt(60).StrokeEnd(); ++it)
        order.push_back((*it)->GetId());
    SetLevel(order[0], 1);
    SetLevel(order[1], 2);
    EXPECT_EQ(m_warnings.GetZoneWarning(60), 1);
    EXPECT_TRUE(m_warnings.ZoneHasWarning(60));
    EXPECT_FALSE(m_warnings.ZoneHasWarning(72));
    // A key without a zone and an unknown stroke id both count as having no warning.
    EXPECT_FALSE(m_warnings.ZoneHasWarning(30));
    EXPECT_TRUE(m_warnings.StrokeHasWarning(m_b));
    EXPECT_FALSE(m_warnings.StrokeHasWarning(999));
}

TEST_F(StrokeWarningsTest, ClearingSendsItemsOnlyForChanges)
{
    // Key 30 has no zone and key 72 has no warning, so neither call has anything to report.
    m_warnings.ClearZone(30);
    m_warnings.ClearZone(72);
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
    m_warnings.ClearAll();
    // Two items for three strokes: the one at 72 had no level to clear.
    EXPECT_EQ(Count(Last(), kSyncChanged, kSyncStroke), 2);
    EXPECT_FALSE(m_warnings.ZoneHasWarning(60));
}

TEST_F(StrokeWarningsTest, FocusZoneWarningByIndex)
{
    m_project->FocusStroke(m_a, true);
    const int count = ZoneAt(60).GetStrokeCount();
    // Either stroke may come first, so only a nonzero level is expected.
    EXPECT_NE(m_warnings.GetFocusZoneWarning(0), 0);
    // An index equal to the stroke count is one past the end and gives 0, as does having no focus.
    EXPECT_EQ(m_warnings.GetFocusZoneWarning(count), 0);
    m_project->ClearFocus();
    EXPECT_EQ(m_warnings.GetFocusZoneWarning(0), 0);
}

TEST_F(StrokeWarningsTest, MovingTheFocusedZoneClearsItsWarnings)
{
    m_project->FocusStroke(m_a, true);
    CSyncInfo added;
    // A moved item doesn't clear warnings when the same info also says that the zone was added.
    added.Add(CSyncItem::Object(kSyncZone, kSyncAdded, ZoneAt(60).GetId()));
    added.Add(CSyncItem::Object(kSyncZone, kSyncMoved, ZoneAt(60).GetId()));
    m_warnings.OnProjectSync(*m_project, added);
    EXPECT_TRUE(m_warnings.ZoneHasWarning(60));

    CSyncInfo other;
    // This key range change belongs to a zone that isn't focused, so the focused zone keeps its
    // warnings.
    other.Add(CSyncItem::Zone(ZoneAt(72).GetId(), kZoneTopNote));
    m_warnings.OnProjectSync(*m_project, other);
    EXPECT_TRUE(m_warnings.ZoneHasWarning(60));

    CSyncInfo moved;
    // A changed bottom note on the focused zone counts as a move, even without a kSyncMoved item.
    moved.Add(CSyncItem::Zone(ZoneAt(60).GetId(), kZoneBtmNote));
    m_warnings.OnProjectSync(*m_project, moved);
    EXPECT_FALSE(m_warnings.ZoneHasWarning(60));
}

TEST_F(StrokeWarningsTest, SingleEnabledStrokeRules)
{
    for (int id : {m_a, m_b})
        m_project->GetStroke(id)->SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
    EnforceSingleEnabledStrokeInZone(*m_project, ZoneAt(60).GetId(), 0);
    EXPECT_EQ(ZoneAt(60).GetEnabledStrokeCount(), 1);

    for (auto it = ZoneAt(60).StrokeBegin(); it != ZoneAt(60).StrokeEnd(); ++it)
        (*it)->SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
    // With 0 a zone may stay entirely disabled, while 1 makes the same call enable a stroke.
    EnforceSingleEnabledStroke(*m_project, 0);
    EXPECT_EQ(ZoneAt(60).GetEnabledStrokeCount(), 0);
    EnforceSingleEnabledStroke(*m_project, 1);
    EXPECT_EQ(ZoneAt(60).GetEnabledStrokeCount(), 1);

    Reset();
    SelectZoneStroke(*m_project, ZoneAt(60).GetId(), m_b);
    EXPECT_EQ(m_project->GetStroke(m_b)->GetInt(kStrokeIsEnabled), 1);
    EXPECT_EQ(ZoneAt(60).GetEnabledStrokeCount(), 1);
    Flush();
    // Switching strokes reaches the view as one info, not one per stroke.
    EXPECT_EQ(m_view.m_infos.size(), 1u);
    SelectZoneStroke(*m_project, 12345, m_b);  // no such zone: nothing
}

// Both clear methods share one counter, so a stray call to either would show up in the final
// count.
class CFakeCaches : public IAudioCaches {
public:
    void ClearAudioCaches() override { ++m_cleared; }
    void ClearPitchCache() override { ++m_cleared; }
    void RemoveFromPitchCache(int strokeId) override { m_removed.push_back(strokeId); }
    void FindStroke(const CStroke&) override {}
    void GetThumbFile(const CMediaFile&) override {}
    int m_cleared = 0;
    std::vector<int> m_removed;
};

TEST(AudioCachesTest, InstalledCachesAnswerUntilRemoved)
{
    CFakeCaches fake;
    GetAudioCaches().RemoveFromPitchCache(3);  // the do-nothing default
    {
        // The fake is installed only for this block, and it is declared outside so that it
        // outlives the installation.
        Kivo::TScopedService<IAudioCaches> install(fake);
        GetAudioCaches().RemoveFromPitchCache(3);
        GetAudioCaches().ClearAudioCaches();
    }
    // This call no longer reaches the fake, so its count stays at 1 from the call inside the
    // block.
    GetAudioCaches().ClearPitchCache();
    EXPECT_EQ(fake.m_removed, std::vector<int>{3});
    EXPECT_EQ(fake.m_cleared, 1);
}

}  // namespace
}  // namespace ProjectTest
