// Focus and selection operations of the project: notifications, navigation,
// range selection, selection growth and queries.

#include "ProjectFixture.h"

namespace ProjectTest {
namespace {

// Gives each test a fresh project with zones at 48, 60 and 72 holding one, three and two strokes,
// all from one media file. The id vectors keep the order of adding, which need not be the order of
// strokes inside a zone.
class ProjectFocusTest : public CProjectFixture {
protected:
    ProjectFocusTest()
    {
        m_media = AddMedia();
        for (int i = 0; i < 3; ++i)
            m_s60.push_back(AddStrokeAt(60, m_media));
        m_s72 = {AddStrokeAt(72, m_media), AddStrokeAt(72, m_media)};
        m_s48 = {AddStrokeAt(48, m_media)};
        // Drops the notifications of the setup so that tests see only their own.
        Reset();
    }
    int ZoneId(int root) { return ZoneAt(root).GetId(); }
    bool Enabled(int strokeId) { return m_project->GetStroke(strokeId)->GetInt(kStrokeIsEnabled) != 0; }
    std::vector<int> Sel(ESelection kind) { return m_project->GetSelection(kind); }

    int m_media = -1;
    std::vector<int> m_s60, m_s72, m_s48;
};

TEST_F(ProjectFocusTest, FocusStrokeMakesItTheZonesOnlyEnabledStroke)
{
    // Focus starts on another stroke of the zone, so the call under test has a real change to make
    // and an enabled stroke to switch off.
    m_project->FocusStroke(m_s60[0], true);
    Reset();
    EXPECT_TRUE(m_project->FocusStroke(m_s60[2], false));
    EXPECT_TRUE(Enabled(m_s60[2]));
    EXPECT_FALSE(Enabled(m_s60[0]));
    // Last returns a const reference into the recorder, so the test works on a copy when it calls
    // SetAnyId.
    CSyncInfo info = Last();
    info.SetAnyId(kSyncStroke);
    EXPECT_TRUE(info.IsFocusChanged(kFocusStrokeID));
    EXPECT_TRUE(info.IsStrokeChanged(kStrokeIsEnabled));

    Reset();
    // Focusing the stroke that already has focus must return false and post nothing. The Flush
    // that follows is needed, since without it the recorder would be empty even if something had
    // been posted.
    EXPECT_FALSE(m_project->FocusStroke(m_s60[2], true));
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
}

TEST_F(ProjectFocusTest, FocusNoteReportsSelectionBeforeNote)
{
    m_project->FocusStroke(m_s60[0], true);
    m_project->Select(ESelection::kZones, ZoneId(72));
    Reset();
    m_project->FocusNote(61, false);
    const CSyncInfo& info = Last();
    // ASSERT ends the test here if there are fewer than two items; front and back would otherwise
    // be the same item, or not exist at all.
    ASSERT_GE(info.GetItems().size(), 2u);
    EXPECT_EQ(info.GetItems().front().m_param, kFocusSelection);
    EXPECT_EQ(info.GetItems().back().m_param, kFocusNoteID);
}

TEST_F(ProjectFocusTest, MoveFocusStepsAcrossZones)
{
    const int last72 = ZoneAt(72).StrokeRBegin()->get()->GetId();
    m_project->FocusStroke(last72, true);
    // Offset +1 on the last stroke of 72: no higher zone, focus stays.
    m_project->MoveFocus(1, false);
    EXPECT_EQ(m_project->GetFocusStrokeId(), last72);

    // From the last stroke of 60, a step of +1 runs out of strokes and lands on the first stroke
    // of the next higher zone, 72.
    m_project->FocusStroke(ZoneAt(60).StrokeRBegin()->get()->GetId(), true);
    m_project->MoveFocus(1, false);
    EXPECT_EQ(m_project->GetFocusZoneId(), ZoneId(72));
    EXPECT_EQ(m_project->GetFocusStrokeId(), ZoneAt(72).StrokeBegin()->get()->GetId());

    // The mirror case: -1 from the first stroke of 60 drops to zone 48.
    m_project->FocusStroke(ZoneAt(60).StrokeBegin()->get()->GetId(), true);
    m_project->MoveFocus(-1, false);
    EXPECT_EQ(m_project->GetFocusZoneId(), ZoneId(48));

    // 48 is the lowest zone and has a single stroke, so another step down leaves the focus there,
    // and the zone selection still holds just that zone.
    m_project->MoveFocus(-1, false);
    EXPECT_EQ(m_project->GetFocusZoneId(), ZoneId(48));
    EXPECT_EQ(Sel(ESelection::kZones), std::vector<int>{ZoneId(48)});
}

TEST_F(ProjectFocusTest, ExtendSelectionGrowsThenShrinks)
{
    // Reads the ids in the zone's own iteration order, because extension follows that order and
    // not the order of adding.
    std::vector<int> order;
    for (auto it = ZoneAt(60).StrokeBegin(); it != ZoneAt(60).StrokeEnd(); ++it)
        order.push_back((*it)->GetId());
    m_project->FocusStroke(order[0], true);
    m_project->ClearSelection();
    // Starting at order[0] with a cleared selection, two steps must cover all three strokes, the
    // focused one included. The step back then drops order[2] only.
    m_project->ExtendSelection(1);
    m_project->ExtendSelection(1);
    EXPECT_EQ(Sel(ESelection::kStrokes), order);
    m_project->ExtendSelection(-1);
    EXPECT_EQ(Sel(ESelection::kStrokes), (std::vector<int>{order[0], order[1]}));
}

TEST_F(ProjectFocusTest, ExtendSelectionNeedsASelectedFocusStroke)
{
    std::vector<int> order;
    for (auto it = ZoneAt(60).StrokeBegin(); it != ZoneAt(60).StrokeEnd(); ++it)
        order.push_back((*it)->GetId());
    m_project->FocusStroke(order[1], true);
    // Focus is on order[1] while only order[0] is selected. With the focused stroke outside the
    // selection, extending either way must leave the selection as it was.
    m_project->SetSelection(ESelection::kStrokes, {order[0]});
    for (int direction : {1, -1}) {
        m_project->ExtendSelection(direction);
        EXPECT_EQ(Sel(ESelection::kStrokes), std::vector<int>{order[0]});
    }
}

TEST_F(ProjectFocusTest, ExtendSelectionAtZoneLevel)
{
    // Zone 48 has one stroke, so there is no neighbour to extend to within it; the selection grows
    // by whole zones instead, first taking in 60 and then giving it up.
    m_project->FocusStroke(m_s48[0], true);
    m_project->ClearSelection();
    m_project->ExtendSelection(1);
    EXPECT_TRUE(m_project->IsSelected(ESelection::kZones, ZoneId(60)));
    m_project->ExtendSelection(-1);
    EXPECT_FALSE(m_project->IsSelected(ESelection::kZones, ZoneId(60)));
}

TEST_F(ProjectFocusTest, SelectRangeOfZonesByRootKey)
{
    m_project->FocusStroke(m_s48[0], true);
    // Both ends belong to the range, while 72 lies above it and stays unselected.
    m_project->SelectRange(ESelection::kZones, ZoneId(48), ZoneId(60));
    EXPECT_TRUE(m_project->IsSelected(ESelection::kZones, ZoneId(60)));
    EXPECT_TRUE(m_project->IsSelected(ESelection::kZones, ZoneId(48)));
    EXPECT_FALSE(m_project->IsSelected(ESelection::kZones, ZoneId(72)));
}

TEST_F(ProjectFocusTest, SelectRangeOfStrokesEitherWay)
{
    std::vector<int> order;
    for (auto it = ZoneAt(60).StrokeBegin(); it != ZoneAt(60).StrokeEnd(); ++it)
        order.push_back((*it)->GetId());
    m_project->FocusStroke(order[0], true);
    // The ends are passed in reverse, later stroke first, and both must still be selected.
    m_project->SelectRange(ESelection::kStrokes, order[2], order[1]);
    EXPECT_TRUE(m_project->IsSelected(ESelection::kStrokes, order[1]));
    EXPECT_TRUE(m_project->IsSelected(ESelection::kStrokes, order[2]));
}

TEST_F(ProjectFocusTest, SelectionContiguity)
{
    // The extra zone gives the roots 48, 55, 60 and 72. Selecting 60 and 48 skips 55 and is not
    // contiguous; 60 and 55 are neighbours and pass, although the keys 56 to 59 between them have
    // no zone root. Contiguity is thus counted in zones, not keys.
    AddStrokeAt(55, m_media);
    m_project->FocusStroke(m_s60[0], true);
    EXPECT_TRUE(m_project->IsSelectionContiguous(ESelection::kZones));
    m_project->SetSelection(ESelection::kZones, {ZoneId(60), ZoneId(48)});
    EXPECT_FALSE(m_project->IsSelectionContiguous(ESelection::kZones));
    m_project->SetSelection(ESelection::kZones, {ZoneId(60), ZoneId(55)});
    EXPECT_TRUE(m_project->IsSelectionContiguous(ESelection::kZones));
}

TEST_F(ProjectFocusTest, SelectAllIsOneNotification)
{
    m_project->FocusStroke(m_s60[0], true);
    // Clears the notification of the focus change, so the count of one below belongs to SelectAll
    // alone.
    Reset();
    m_project->SelectAll();
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    EXPECT_EQ(Sel(ESelection::kZones).size(), 3u);
    // Three strokes at 60, two at 72 and one at 48 make six.
    EXPECT_EQ(Sel(ESelection::kStrokes).size(), 6u);
    EXPECT_TRUE(m_project->IsNoteInSelectedZone(60));
}

TEST_F(ProjectFocusTest, NavigationBetweenZonesAndNotes)
{
    m_project->FocusStroke(m_s60[0], true);
    // Previous means the higher root: 60 goes to 72, and two steps to the next zone lead back
    // through 60 to 48.
    m_project->FocusPrevZone(false);
    EXPECT_EQ(m_project->GetFocusZoneId(), ZoneId(72));
    m_project->FocusNextZone(false);
    m_project->FocusNextZone(false);
    EXPECT_EQ(m_project->GetFocusZoneId(), ZoneId(48));
    // The focus is already on the lowest zone, so nothing changes and the call returns false.
    EXPECT_FALSE(m_project->FocusLastZone());
    // Moves the note from 48 to 49, a key with no zone rooted at it; the project must still report
    // a focus.
    m_project->FocusNoteUp();
    EXPECT_EQ(m_project->GetFocusNoteKey(), 49);
    EXPECT_TRUE(m_project->HasFocus());
    EXPECT_EQ(m_project->GetFocusState().m_noteKey, 49);
}

}  // namespace
}  // namespace ProjectTest
