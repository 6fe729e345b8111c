// The focus record: selection rules and how focusing moves the selection.

#include "ProjectFixture.h"

namespace ProjectTest {
namespace {

// Checks how selecting, deselecting and focusing act on one shared focus record, which holds a
// zone selection, a stroke selection and a focused zone, stroke, media file and note. The
// constructor builds strokes in three zones over two media files and keeps their ids, so tests can
// compare selections as plain id lists. Tests change the record through the focus object and read
// the outcome back, some also checking the returned change bits, where 0 means that nothing
// changed.
class FocusTest : public CProjectFixture {
protected:
    FocusTest()
    {
        m_media = AddMedia();
        m_other = AddMedia();
        // Zone at 60 with strokes a, b, c; zone at 72 with d; disabled zone at 66 with e.
        m_a = AddStrokeAt(60, m_media);
        m_b = AddStrokeAt(60, m_media);
        m_c = AddStrokeAt(60, m_other);
        m_d = AddStrokeAt(72, m_media);
        m_e = AddStrokeAt(66, m_media);
        m_z60 = ZoneAt(60).GetId();
        m_z72 = ZoneAt(72).GetId();
        m_z66 = ZoneAt(66).GetId();
        SetRangeRaw(66, 66, 66, false);
        // Clearing comes last so that nothing selected while building is carried into a test.
        // Exact results such as {m_b} after an adding Select depend on this.
        m_project->ClearFocus();
    }
    // Looked up through m_project on each call, so it follows a test that replaces the project; a
    // reference kept from before would belong to the old one.
    CFocus& Focus() { return m_project->GetFocus(); }
    std::vector<int> Sel(ESelection kind) { return Focus().GetSelection(kind); }
    std::vector<int> StrokesOf(int root)
    {
        std::vector<int> ids;
        for (auto it = ZoneAt(root).StrokeBegin(); it != ZoneAt(root).StrokeEnd(); ++it)
            ids.push_back((*it)->GetId());
        return ids;
    }

    int m_media, m_other, m_a, m_b, m_c, m_d, m_e, m_z60, m_z72, m_z66;
};

TEST_F(FocusTest, SelectingAZoneSelectsItsStrokes)
{
    const CFocusChange bits = Focus().Select(ESelection::kZones, m_z60, false);
    EXPECT_EQ(bits.GetBits(), CFocusChange::kSelection);
    EXPECT_EQ(Sel(ESelection::kZones), std::vector<int>{m_z60});
    EXPECT_EQ(Sel(ESelection::kStrokes), StrokesOf(60));
}

TEST_F(FocusTest, SelectingAStrokeSelectsOnlyItsZone)
{
    Focus().Select(ESelection::kStrokes, m_b, false);
    EXPECT_EQ(Sel(ESelection::kZones), std::vector<int>{m_z60});
    EXPECT_EQ(Sel(ESelection::kStrokes), std::vector<int>{m_b});
}

TEST_F(FocusTest, TheLastSelectedItemIsNeverDeselected)
{
    Focus().Select(ESelection::kStrokes, m_b, false);
    const int counter = Focus().GetSelectionCounter();
    Focus().Deselect(ESelection::kStrokes, m_b);
    EXPECT_EQ(Sel(ESelection::kStrokes), std::vector<int>{m_b});
    EXPECT_EQ(Focus().GetSelectionCounter(), counter);
}

TEST_F(FocusTest, DeselectingTheLastStrokeOfAZoneDeselectsTheZone)
{
    Focus().Select(ESelection::kStrokes, m_b, false);
    Focus().Select(ESelection::kStrokes, m_d, false);
    // Stroke d is the only one in zone 72, so that zone leaves the selection with it, while zone
    // 60 stays because b is still selected.
    Focus().Deselect(ESelection::kStrokes, m_d);
    EXPECT_EQ(Sel(ESelection::kZones), std::vector<int>{m_z60});
    EXPECT_EQ(Sel(ESelection::kStrokes), std::vector<int>{m_b});
}

TEST_F(FocusTest, StaleZoneSelectionDoesNotRecurse)
{
    Focus().SetSelection(ESelection::kZones, {m_z72});
    Focus().SetSelection(ESelection::kStrokes, {m_b});
    // Setting the zones again last leaves zone 72 selected beside stroke b, which lies in zone 60.
    // The two selections disagree, and deselecting b must still end with the zone selection
    // untouched.
    Focus().SetSelection(ESelection::kZones, {m_z72});
    Focus().Deselect(ESelection::kStrokes, m_b);
    EXPECT_EQ(Sel(ESelection::kZones), std::vector<int>{m_z72});
}

TEST_F(FocusTest, FocusingWithinTheSelectionKeepsIt)
{
    Focus().FocusStroke(ZoneAt(60), *m_project->GetStroke(m_a), -1);
    // Passing false adds to the selection, giving {a, c}. Focusing c then only moves the focus and
    // its media file, whereas focusing b, which is outside the selection, collapses it to b alone.
    Focus().Select(ESelection::kStrokes, m_c, false);
    Focus().FocusStroke(ZoneAt(60), *m_project->GetStroke(m_c), -1);
    EXPECT_EQ(Sel(ESelection::kStrokes), (std::vector<int>{m_a, m_c}));
    EXPECT_EQ(Focus().GetMediaId(), m_other);

    Focus().FocusStroke(ZoneAt(60), *m_project->GetStroke(m_b), -1);
    EXPECT_EQ(Sel(ESelection::kStrokes), std::vector<int>{m_b});
    EXPECT_EQ(Sel(ESelection::kZones), std::vector<int>{m_z60});
}

TEST_F(FocusTest, RefocusingTheSameStrokeChangesOnlyTheNote)
{
    Focus().FocusStroke(ZoneAt(60), *m_project->GetStroke(m_a), -1);
    const CFocusChange bits = Focus().FocusStroke(ZoneAt(60), *m_project->GetStroke(m_a), 64);
    EXPECT_EQ(bits.GetBits(), CFocusChange::kNote);
    EXPECT_EQ(Focus().GetNoteKey(), 64);
}

TEST_F(FocusTest, FocusNoteCases)
{
    struct {
        int key;
        int zoneRoot;
    } cases[] = {{60, 60}, {72, 72}, {66, 72}, {17, 60}};
    // Key 17 tests the low edge of zone 60. Key 66 lies one key above 65 and one below 67, and its
    // own zone is disabled, so the tie goes to the higher root, 72.
    SetRangeRaw(60, 17, 65);
    SetRangeRaw(72, 67, 96);
    for (const auto& c : cases) {
        Focus().FocusNote(c.key);
        EXPECT_EQ(Focus().GetZoneId(), ZoneAt(c.zoneRoot).GetId()) << c.key;
        EXPECT_EQ(Focus().GetNoteKey(), c.key);
    }
}

TEST_F(FocusTest, FocusNoteTieTakesTheHigherRoot)
{
    m_project = std::make_unique<CProject>("T");
    const int media = AddMedia();
    AddZones({62, 60, 58}, media);
    // With zone 60 disabled, key 60 is two keys from zone 62 (62 to 70) and two from zone 58 (40
    // to 58).
    SetRangeRaw(60, 59, 61, false);
    SetRangeRaw(62, 62, 70);
    SetRangeRaw(58, 40, 58);
    Focus().FocusNote(60);
    EXPECT_EQ(Focus().GetZoneId(), ZoneAt(62).GetId());
    EXPECT_EQ(Focus().GetNoteKey(), 60);
}

TEST_F(FocusTest, FocusNoteOnAnEmptyZoneChangesNothing)
{
    Focus().FocusStroke(ZoneAt(60), *m_project->GetStroke(m_a), -1);
    m_project->AddZone(CZone(90), EZoneJoin::kFit);
    // The new zone covers key 90 but has no stroke to focus, so the call returns no bits and even
    // the note key keeps its earlier value.
    SetRangeRaw(90, 85, 100);
    const CFocusState before = Focus().GetState();
    EXPECT_EQ(Focus().FocusNote(90).GetBits(), 0);
    EXPECT_EQ(Focus().GetNoteKey(), before.m_noteKey);
    EXPECT_EQ(Focus().GetZoneId(), before.m_zoneId);
}

TEST_F(FocusTest, FocusNoteWithEveryZoneDisabledClearsFocus)
{
    Focus().Select(ESelection::kZones, m_z60, false);
    for (int root : {60, 66, 72})
        SetRangeRaw(root, root, root, false);
    Focus().FocusNote(60);
    EXPECT_EQ(Focus().GetZoneId(), -1);
    EXPECT_TRUE(Sel(ESelection::kZones).empty());
    EXPECT_TRUE(Sel(ESelection::kStrokes).empty());
}

TEST_F(FocusTest, MediaFileWithoutStrokesFocusesOnlyTheMedia)
{
    const int unused = AddMedia();
    Focus().FocusMediaFile(unused);
    EXPECT_TRUE(Focus().IsOnlyMediaFocused());
    EXPECT_EQ(Focus().GetStrokeId(), -1);
    // Only stroke c uses this media file, so focusing the file lands on c.
    Focus().FocusMediaFile(m_other);
    EXPECT_EQ(Focus().GetStrokeId(), m_c);
    EXPECT_EQ(Focus().FocusZoneById(12345).GetBits(), 0);
}

TEST_F(FocusTest, RangeSelectionReplacesTheLastRange)
{
    CProject empty("E");
    CFocus focus(empty);
    focus.SetSelection(ESelection::kZones, {140, 150});
    focus.SelectRange(ESelection::kZones, {130, 131, 132}, false);
    // The second range takes the place of 130 to 132 instead of joining it, so 132 drops out. The
    // earlier 140 and 150 stay in front, as ids keep the order of selection and are not sorted.
    focus.SelectRange(ESelection::kZones, {130, 131}, false);
    EXPECT_EQ(focus.GetSelection(ESelection::kZones), (std::vector<int>{140, 150, 130, 131}));
}

TEST_F(FocusTest, PrevSelectedAndStateRoundTrip)
{
    Focus().SetSelection(ESelection::kStrokes, {m_a, m_c});
    // The first selected stroke has no predecessor and answers itself, as does d, which is not
    // selected.
    EXPECT_EQ(Focus().GetPrevSelected(ESelection::kStrokes, m_a), m_a);
    EXPECT_EQ(Focus().GetPrevSelected(ESelection::kStrokes, m_c), m_a);
    EXPECT_EQ(Focus().GetPrevSelected(ESelection::kStrokes, m_d), m_d);
    const CFocusState state = Focus().GetState();
    CFocus copy(*m_project);
    copy.SetState(state);
    std::vector<int32_t> ids;
    copy.Diff(Focus(), ids);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace ProjectTest
