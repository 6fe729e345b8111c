// Stroke edits: create, add, move, remove and enable strokes.

#include "ProjectFixture.h"
#include "src/framework/Limits.h"

namespace ProjectTest {
namespace {

// Exercises stroke creation, moving, copying, enabling and removal on a project, and checks the
// returned ids, the status codes, the enabled flags and the reported changes. Before a test body
// runs, the fixture adds one media file and hands the project a listener that records ids in the
// order they arrive. Create fills in fixed markers, so most tests vary only the key, the direction
// and the exact flag. Tests that inspect change items call Reset after their setup, so that the
// setup's own edits stay out of the result.
class CProjMan : public IProjMan {
public:
    void OnMediaAdded(int32_t id) override { m_media.push_back(id); }
    void OnStrokeAdded(int32_t id) override { m_added.push_back(id); }
    void OnStrokeRemoved(int32_t id) override { m_removed.push_back(id); }
    std::vector<int> m_media, m_added, m_removed;
};

class StrokeEditsTest : public CProjectFixture {
protected:
    StrokeEditsTest()
    {
        // The project gets the address of the member, so the ids it reports land in the object
        // that the tests read.
        m_project->SetProjMan(&m_projMan);
        m_media = AddMedia();
    }
    int Create(int key, ESearch direction = ESearch::kUp, bool exact = false)
    {
        // The stop marker is 1000, and the -1 arguments leave markers to be derived: the first
        // test finds a loop start of 750 that no argument supplies.
        return m_project->CreateStroke(m_media, 1.0, key, 0, 0, 1000, -1, -1, true, -1, -1, false, direction, exact);
    }
    // The id must belong to a live stroke, because GetStroke returns null for a removed one and
    // the result is dereferenced unchecked.
    bool Enabled(int strokeId) { return m_project->GetStroke(strokeId)->GetInt(kStrokeIsEnabled) != 0; }

    CProjMan m_projMan;
    int m_media = -1;
};

TEST_F(StrokeEditsTest, CreateStrokeDerivesMarkersAndLoop)
{
    const int id = Create(60);
    // Stops the test here on failure, since the next lines dereference the stroke.
    ASSERT_NE(id, -1);
    EXPECT_EQ(m_project->GetLastStatus(), 0);
    const CStroke& s = *m_project->GetStroke(id);
    EXPECT_EQ(s.GetNumber(kStrokeStart), 0);
    EXPECT_EQ(s.GetNumber(kStrokeStop), 1000);
    // The loop takes the last quarter of the 1000 range: 750 + 250 ends at the stop marker. The
    // crossfade of 37.5 is 15% of 250, and the secondary start of 187.5 is a quarter of 750.
    EXPECT_EQ(s.GetNumber(kStrokeLoopStart), 750);
    EXPECT_EQ(s.GetNumber(kStrokeLoopLengthLong), 250);
    EXPECT_EQ(s.GetNumber(kStrokeLoopXFadeLengthLong), 37.5);
    EXPECT_EQ(s.GetNumber(kStrokeLoopDecay), 20);
    EXPECT_EQ(s.GetNumber(kStrokeStartSecondary), 187.5);
    EXPECT_EQ(s.GetInt(kStrokeStrength), 0);
    EXPECT_TRUE(Enabled(id));  // the new zone's active stroke
    // Comparing the whole vector also proves that the listener was told exactly once.
    EXPECT_EQ(m_projMan.m_added, std::vector<int>{id});
}

TEST_F(StrokeEditsTest, CreateStrokeWithAnEmptySampleKeepsTheLoopStart)
{
    const int id = m_project->CreateStroke(m_media, 10.0, 60, 0, 0, 0, -1, -1, true, -1, -1, false, ESearch::kUp, false);
    const CStroke& s = *m_project->GetStroke(id);
    EXPECT_GE(s.GetNumber(kStrokeLoopStart), 0);  // -1 is below the row's bound
    // Even with a stop marker of 0 the loop keeps a length of 1, not 0.
    EXPECT_EQ(s.GetNumber(kStrokeLoopLengthLong), 1);
    // Strength is stored on a logarithmic scale: 20 * log10(10) * 1000 = 20000, while the 1.0 used
    // by Create gives 0.
    EXPECT_EQ(s.GetInt(kStrokeStrength), 20000);
}

TEST_F(StrokeEditsTest, CreateStrokeStatusCases)
{
    struct {
        int key;
        ESearch direction;
        bool exact;
        int status;
    } cases[] = {
        {126, ESearch::kUp, false, 0},
        {12, ESearch::kUp, false, 2},
        {109, ESearch::kUp, false, 2},
        {60, static_cast<ESearch>(7), false, 2},  // no such direction
    };
    for (const auto& c : cases) {
        const int id = Create(c.key, c.direction, c.exact);
        EXPECT_EQ(m_project->GetLastStatus(), c.status) << c.key;
        // The id is -1 exactly when the status is nonzero, so callers may test either one.
        EXPECT_EQ(id == -1, c.status != 0) << c.key;
    }
    // An unknown media id has its own status, 4, distinct from the 2 given when no key can be
    // used.
    EXPECT_EQ(m_project->CreateStroke(99, 1.0, 60, 0, 0, 1000, -1, -1, true, -1, -1, false, ESearch::kUp, false), -1);
    EXPECT_EQ(m_project->GetLastStatus(), 4);
    // NaN and non-positive strengths have no logarithm: the stroke keeps strength 0.
    const int id = m_project->CreateStroke(m_media, 0.0, 64, 0, 0, 1000, -1, -1, true, -1, -1, false, ESearch::kUp, false);
    EXPECT_EQ(m_project->GetStroke(id)->GetInt(kStrokeStrength), 0);
}

TEST_F(StrokeEditsTest, CreateStrokeOnAFullZoneGoesUpOrFails)
{
    // Sixteen strokes fill a zone, so the next one has to go elsewhere or fail.
    for (int i = 0; i < 16; ++i)
        Create(60);
    EXPECT_EQ(ZoneAt(60).GetStrokeCount(), 16);
    const int up = Create(60);
    EXPECT_EQ(m_project->GetStrokeZone(up)->GetInt(kZoneRootKey), 61);
    // With exact set the search may not leave key 60, so a full zone gives status 3 instead of a
    // stroke on 61.
    EXPECT_EQ(Create(60, ESearch::kUp, true), -1);
    EXPECT_EQ(m_project->GetLastStatus(), 3);
    // Here exact is false, but the true flag just before the direction also keeps the stroke from
    // going to another key.
    EXPECT_EQ(m_project->CreateStroke(m_media, 1, 60, 0, 0, 1000, -1, -1, true, -1, -1, true, ESearch::kUp, false), -1);
    EXPECT_EQ(m_project->GetLastStatus(), 3);
}

// A full zone on every key of the keyboard is the most strokes a project holds: the next
// stroke finds no free key either way, and no key outside the keyboard takes one.
TEST_F(StrokeEditsTest, TheProjectHoldsAFullZoneOnEveryKeyAndNoMore)
{
    int made = 0;
    for (int key = CLimits::kLowKey; key <= CLimits::kHighKey; ++key)
        for (int i = 0; i < CLimits::kMaxStrokesPerZone; ++i)
            made += Create(key, ESearch::kUp, true) >= 0;
    EXPECT_EQ(made, CLimits::kMaxStrokes);
    EXPECT_EQ(m_project->GetStrokeCount(), CLimits::kMaxStrokes);
    // Starting at the lowest key going up, and then at the highest going down, covers the whole
    // keyboard in both directions. The status is 2 and not 3 because these searches may leave
    // their first key.
    EXPECT_EQ(Create(CLimits::kLowKey), -1);
    EXPECT_EQ(m_project->GetLastStatus(), 2);
    EXPECT_EQ(Create(CLimits::kHighKey, ESearch::kDown), -1);
    EXPECT_EQ(m_project->GetLastStatus(), 2);
    EXPECT_EQ(Create(CLimits::kLowKey - 1), -1);
    EXPECT_EQ(Create(CLimits::kHighKey + 1), -1);
    EXPECT_EQ(m_project->GetStrokeCount(), CLimits::kMaxStrokes);
}

TEST_F(StrokeEditsTest, SecondStrokeArrivesDisabled)
{
    const int first = Create(60);
    const int second = Create(60);
    EXPECT_TRUE(Enabled(first));
    EXPECT_FALSE(Enabled(second));
    CStroke disabled;
    disabled.SetParam(kStrokeFileID, CParamValue::Int(m_media));
    // Key 70 has no zone yet, where CreateStroke would have enabled its stroke. Adding a
    // ready-made stroke skips that step.
    const int inNewZone = m_project->AddStrokeAndUpdate(70, disabled, true);
    EXPECT_FALSE(Enabled(inNewZone));  // keeps the template's value
}

TEST_F(StrokeEditsTest, RemovingTheActiveStrokeEnablesTheFirstRemaining)
{
    const int a = Create(60), b = Create(60), c = Create(60);
    // Focusing a stroke also makes it the enabled one of its zone, which switches off the first.
    m_project->FocusStroke(b, false);
    EXPECT_TRUE(Enabled(b));
    EXPECT_FALSE(Enabled(a));
    EXPECT_TRUE(m_project->RemoveStroke(b, ERefocus::kNote));
    EXPECT_TRUE(Enabled(a));
    EXPECT_FALSE(Enabled(c));
    EXPECT_EQ(m_projMan.m_removed, std::vector<int>{b});
    // The id is gone after the first removal, so a second attempt reports failure.
    EXPECT_FALSE(m_project->RemoveStroke(b, ERefocus::kNote));
}

TEST_F(StrokeEditsTest, RemovingTheLastStrokeRemovesTheZone)
{
    Create(48);
    const int id = Create(60);
    Create(72);
    // The zone id has to be read now, because the zone disappears together with its only stroke.
    const int zoneId = ZoneAt(60).GetId();
    Reset();
    EXPECT_TRUE(m_project->RemoveStroke(id, ERefocus::kNote));
    EXPECT_EQ(m_project->GetZoneByRootKey(60), nullptr);
    EXPECT_EQ(m_project->GetZoneCount(), 2);
    const CSyncInfo& info = Last();
    EXPECT_EQ(Count(info, kSyncRemoved, kSyncStroke), 1);
    EXPECT_EQ(Count(info, kSyncRemoved, kSyncZone), 1);
    Create(60);
    // A recreated zone gets a higher id, so an old id can't come to mean the new zone.
    EXPECT_GT(ZoneAt(60).GetId(), zoneId);
}

TEST_F(StrokeEditsTest, MovingAnOnlyStrokeMovesItsZone)
{
    const int id = Create(60);
    const int zoneId = ZoneAt(60).GetId();
    // With no other stroke in the zone, the zone itself changes key, and both the stroke id and
    // the zone id survive.
    EXPECT_TRUE(m_project->MoveStroke(id, 64, false));
    EXPECT_EQ(m_project->GetStrokeZone(id)->GetId(), zoneId);
    EXPECT_EQ(ZoneAt(64).GetId(), zoneId);

    const int second = Create(64);
    EXPECT_TRUE(m_project->MoveStroke(second, 40, false));
    // Moving one stroke out of a shared zone gives it a new id, so ids held by callers go stale.
    // The stroke left behind stays enabled.
    EXPECT_EQ(m_project->GetStroke(second), nullptr);
    EXPECT_EQ(ZoneAt(40).GetStrokeCount(), 1);
    EXPECT_EQ(ZoneAt(64).GetStrokeCount(), 1);
    EXPECT_TRUE(Enabled(id));
}

TEST_F(StrokeEditsTest, MoveIntoAFullZoneFails)
{
    for (int i = 0; i < 16; ++i)
        Create(60);
    const int id = Create(50);
    // A second stroke at 50 makes this a move out of a shared zone, not a move of the whole zone.
    Create(50);
    EXPECT_FALSE(m_project->MoveStroke(id, 60, false));
    // A refused move must leave the source stroke in place, so room at the target has to be
    // settled before anything is removed.
    EXPECT_NE(m_project->GetStroke(id), nullptr);
}

TEST_F(StrokeEditsTest, RemoveMediaFileStrokesListsRemovedIds)
{
    const int other = AddMedia();
    const int a = Create(60);
    m_project->CreateStroke(other, 1.0, 60, 0, 0, 1000, -1, -1, true, -1, -1, false, ESearch::kUp, false);
    const int b = Create(72);
    // The 99 shows that the list is replaced, not appended to.
    std::vector<int> removed{99};
    m_project->RemoveMediaFileStrokes(m_media, ERefocus::kNote, &removed);
    // The stroke at 72 goes before the one at 60, and the listener sees the same order. The stroke
    // of the other media file stays.
    EXPECT_EQ(removed, (std::vector<int>{b, a}));
    EXPECT_EQ(m_projMan.m_removed, (std::vector<int>{b, a}));
    EXPECT_EQ(m_project->GetStrokeCount(), 1);
}

// Emptying zones while their strokes go must not touch a stale zone walk.
TEST_F(StrokeEditsTest, RemovingStrokesOfEveryZoneEmptiesTheProject)
{
    std::vector<int> ids;
    for (int key : {40, 50, 60, 70, 80})
        ids.push_back(Create(key));
    for (int id : ids)
        EXPECT_TRUE(m_project->RemoveStroke(id, ERefocus::kStrokeOfMedia));
    EXPECT_EQ(m_project->GetZoneCount(), 0);
}

TEST_F(StrokeEditsTest, SetStrokeEnabledRecordsItsChanges)
{
    const int a = Create(60), b = Create(60);
    Reset();
    // This was the only enabled stroke, so the zone is switched off with it.
    m_project->SetStrokeEnabled(a, false);
    // A copy is taken because SetAnyId alters the info. The two queries below name a parameter but
    // no id.
    CSyncInfo info = Last();
    info.SetAnyId(kSyncStroke);
    info.SetAnyId(kSyncZone);
    EXPECT_TRUE(info.IsStrokeChanged(kStrokeIsEnabled));
    EXPECT_TRUE(info.IsZoneChanged(kZoneIsEnabled));
    EXPECT_EQ(ZoneAt(60).GetInt(kZoneIsEnabled), 0);

    Reset();
    m_project->SetStrokeEnabled(b, true);
    info = Last();
    EXPECT_TRUE(Enabled(b));
    EXPECT_FALSE(Enabled(a));
    EXPECT_EQ(ZoneAt(60).GetInt(kZoneIsEnabled), 1);
    // Only the newly enabled stroke is reported, since the other one was already off.
    EXPECT_EQ(Count(info, kSyncChanged, kSyncStroke), 1);
    EXPECT_EQ(Count(info, kSyncChanged, kSyncZone), 1);

    Reset();
    m_project->SetStrokeEnabled(999, true);
    // Flushing first gives any pending change the chance to arrive, so an empty list means that
    // the unknown id changed nothing.
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
}

TEST_F(StrokeEditsTest, CopyStrokeToKeyGivesANewId)
{
    const int id = Create(60);
    EXPECT_TRUE(m_project->CopyStrokeToKey(id, 62, false));
    // Must hold before the first stroke of the zone is dereferenced below.
    ASSERT_EQ(ZoneAt(62).GetStrokeCount(), 1);
    EXPECT_NE((*ZoneAt(62).StrokeBegin())->GetId(), id);
    EXPECT_FALSE(m_project->CopyStrokeToKey(999, 62, false));
}

}  // namespace
}  // namespace ProjectTest
