// Zone and media-file edits.

#include "ProjectFixture.h"
#include <wx/app.h>

#include "project/MediaFile.h"

namespace ProjectTest {
namespace {

// Checks zone and media-file edits made through the project: what a call returns, how zones,
// strokes, ranges and focus stand afterwards, and what a view is told. The constructor registers
// one media file, whose id the tests give to the strokes they add; adding a stroke at a key is
// also what brings the zone there into being. Where messages are counted, the order matters: set
// up, Reset, edit, Flush, then read m_view.m_infos, so that the setup's messages stay out of the
// count.
class ZoneEditsTest : public CProjectFixture {
protected:
    ZoneEditsTest() { m_media = AddMedia(); }
    int m_media = -1;
};

TEST_F(ZoneEditsTest, AddZoneTakesId129AndDoesNotSort)
{
    // Uses a project of its own, with nothing added before the first zone, because the exact ids
    // 129 and 130 are checked.
    CProject project("P");
    CRecorder view;
    project.AddView(&view);
    CZone* low = project.AddZone(CZone(40), EZoneJoin::kFit);
    CZone* high = project.AddZone(CZone(80), EZoneJoin::kFit);
    EXPECT_EQ(low->GetId(), 129);
    EXPECT_EQ(high->GetId(), 130);
    // A zone update puts higher roots first, which would bring 80 ahead of 40. The zone with root
    // 40 still being in front shows that AddZone leaves the sorting to a later update.
    EXPECT_EQ((*project.GetZoneBegin()).get(), low);
    // Notifications wait as pending wx events, so they are run before counting. The two AddZone
    // calls arrive as two infos, not merged into one.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    ASSERT_EQ(view.m_infos.size(), 2u);
    EXPECT_EQ(Count(view.m_infos[0], kSyncAdded, kSyncZone), 1);
    // The view is declared after the project and so is destroyed first; taking it off here keeps
    // the project from holding a pointer to a dead view.
    project.RemoveView(&view);
}

TEST_F(ZoneEditsTest, CopyZoneToKeyGivesNewIdsAndLeavesTheSource)
{
    AddStrokeAt(60, m_media);
    AddStrokeAt(60, m_media);
    AddStrokeAt(60, m_media);
    CZone& source = ZoneAt(60);
    std::vector<int> sourceIds;
    for (auto it = source.StrokeBegin(); it != source.StrokeEnd(); ++it)
        sourceIds.push_back((*it)->GetId());
    // One success, then three refusals: key 40 now has a zone, the source is null, and 200 is not
    // a key. The final count of two zones shows that the refusals left nothing behind.
    EXPECT_TRUE(m_project->CopyZoneToKey(&source, 40));
    EXPECT_FALSE(m_project->CopyZoneToKey(&ZoneAt(60), 40));
    EXPECT_FALSE(m_project->CopyZoneToKey(nullptr, 30));
    EXPECT_FALSE(m_project->CopyZoneToKey(&ZoneAt(60), 200));
    CZone& copy = ZoneAt(40);
    EXPECT_NE(copy.GetId(), ZoneAt(60).GetId());
    ASSERT_EQ(copy.GetStrokeCount(), 3);
    for (auto it = copy.StrokeBegin(); it != copy.StrokeEnd(); ++it)
        EXPECT_GT((*it)->GetId(), sourceIds.back());
    EXPECT_EQ(ZoneAt(60).GetStrokeCount(), 3);
    EXPECT_EQ(m_project->GetZoneCount(), 2);
}

TEST_F(ZoneEditsTest, CopySelectedZonesKeepsTheirDistance)
{
    AddStrokeAt(62, m_media);
    AddStrokeAt(60, m_media);
    m_project->FocusZone(ZoneAt(60).GetId());
    m_project->Select(ESelection::kZones, ZoneAt(62).GetId());
    ASSERT_TRUE(m_project->HasMultipleSelected(ESelection::kZones));
    // Zone 60 lands on 50, a shift of -10, and the same shift takes 62 to 52.
    EXPECT_TRUE(m_project->CopySelectedZonesToKey(50));
    EXPECT_NE(m_project->GetZoneByRootKey(50), nullptr);
    EXPECT_NE(m_project->GetZoneByRootKey(52), nullptr);
    // The sources stay where they are but must drop out of the selection.
    EXPECT_FALSE(m_project->IsSelected(ESelection::kZones, ZoneAt(60).GetId()));
    EXPECT_FALSE(m_project->IsSelected(ESelection::kZones, ZoneAt(62).GetId()));
}

TEST_F(ZoneEditsTest, MoveSelectedZonesOntoAnUnselectedZoneMergesTheirStrokes)
{
    AddStrokeAt(70, m_media);
    AddStrokeAt(62, m_media);
    AddStrokeAt(60, m_media);
    m_project->FocusZone(ZoneAt(60).GetId());
    m_project->Select(ESelection::kZones, ZoneAt(62).GetId());
    // Both selected zones end on key 70, not on 70 and 72. With the stroke already there that
    // makes three strokes in the one zone left.
    EXPECT_TRUE(m_project->MoveSelectedZones(70, EZoneMove::kTranspose, false, false));
    EXPECT_EQ(ZoneAt(70).GetStrokeCount(), 3);
    EXPECT_EQ(m_project->GetZoneCount(), 1);
}

TEST_F(ZoneEditsTest, RemoveZoneAtKeyRecordsZoneAndStrokes)
{
    AddStrokeAt(72, m_media);
    AddStrokeAt(60, m_media);
    AddStrokeAt(60, m_media);
    // Read before the removal, since afterwards there is no zone at key 60 to ask.
    const int zoneId = ZoneAt(60).GetId();
    m_project->FocusZone(ZoneAt(72).GetId());
    const int focusedStroke = m_project->GetFocusStrokeId();
    Reset();
    EXPECT_TRUE(m_project->RemoveZoneAtKey(60, ERefocus::kNote, EMediaPurge::kKeep, false));
    const CSyncInfo& info = Last();
    EXPECT_EQ(Count(info, kSyncRemoved, kSyncZone), 1);
    EXPECT_EQ(Count(info, kSyncRemoved, kSyncStroke), 2);
    EXPECT_EQ(m_project->GetZone(zoneId), nullptr);
    EXPECT_EQ(m_project->GetFocusStrokeId(), focusedStroke);  // not focused: focus stays
    EXPECT_FALSE(m_project->RemoveZoneAtKey(60, ERefocus::kNote, EMediaPurge::kKeep, false));
}

TEST_F(ZoneEditsTest, RemoveZoneWithPurgeRemovesItsMediaFile)
{
    const int other = AddMedia();
    AddStrokeAt(72, m_media);
    // The second file is used by zone 60 alone, so kUnused purges it along with that zone, while
    // m_media is still used at 72 and must stay.
    AddStrokeAt(60, other);
    m_project->FocusZone(ZoneAt(60).GetId());
    EXPECT_TRUE(m_project->RemoveZoneAtKey(60, ERefocus::kNote, EMediaPurge::kUnused, false));
    EXPECT_EQ(m_project->GetMediaFile(other), nullptr);
    EXPECT_NE(m_project->GetMediaFile(m_media), nullptr);
}

TEST_F(ZoneEditsTest, DisabledZoneStaysQuietOnRawDisable)
{
    AddStrokeAt(60, m_media);
    // Stores the zone as already disabled. Disabling it again is then no change, and must send
    // nothing even with the last argument true.
    SetRangeRaw(60, 50, 70, false);
    Reset();
    m_project->SetZoneEnabledRaw(ZoneAt(60), false, true);
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
    m_project->SetZoneEnabledRaw(ZoneAt(60), true, false);
    EXPECT_EQ(ZoneAt(60).GetInt(kZoneIsEnabled), 1);
}

TEST_F(ZoneEditsTest, DisablingWithJoinHandsTheKeysToTheNeighbour)
{
    AddStrokeAt(60, m_media);
    AddStrokeAt(48, m_media);
    // The ranges touch at 54 and 55, which makes 48 the neighbour that can take over the freed
    // keys.
    SetRangeRaw(48, 17, 54);
    SetRangeRaw(60, 55, 70);
    m_project->SetZoneEnabled(ZoneAt(60), false, true);
    // Zone 48 takes over 55 to 70. Its top may reach 24 keys above its root, 72, so nothing is cut
    // off.
    EXPECT_EQ(Top(48), 70);
    // Enabling without a join still has to end with the two ranges meeting; the test leaves open
    // at which key.
    m_project->SetZoneEnabled(ZoneAt(60), true, false);
    EXPECT_EQ(ZoneAt(60).GetInt(kZoneIsEnabled), 1);
    EXPECT_EQ(Top(48) + 1, Btm(60));
}

TEST_F(ZoneEditsTest, AddMediaFileTwiceGivesMinusOne)
{
    // The path need not lead to a file: adding it is expected to succeed all the same.
    CMediaFile media("/nonexistent/twice.wav", 44100);
    const int id = m_project->AddMediaFile(media);
    EXPECT_GT(id, 0);
    Reset();
    EXPECT_EQ(m_project->AddMediaFile(media), -1);
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
    // Two are the constructor's file and this one; the refused second add changes neither the
    // count nor the media focus.
    EXPECT_EQ(m_project->GetMediaFileCount(), 2);
    EXPECT_EQ(m_project->GetFocusMediaId(), id);
}

TEST_F(ZoneEditsTest, RemoveMediaFileWithTwoStrokesIsOneNotification)
{
    const int other = AddMedia();
    AddStrokeAt(72, other);
    AddStrokeAt(60, m_media);
    AddStrokeAt(48, m_media);
    Reset();
    // Strokes that use the file go with it, here from two zones, and all of it reaches the view as
    // one info. The stroke at 72 uses the other file and is the one that remains.
    EXPECT_TRUE(m_project->RemoveMediaFile(m_media));
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    const CSyncInfo& info = m_view.m_infos[0];
    EXPECT_EQ(Count(info, kSyncRemoved, kSyncMediaFile), 1);
    EXPECT_EQ(Count(info, kSyncRemoved, kSyncStroke), 2);
    EXPECT_EQ(m_project->GetStrokeCount(), 1);
    EXPECT_EQ(m_project->GetMediaFile(m_media), nullptr);
    EXPECT_FALSE(m_project->RemoveMediaFile(m_media));
}

TEST_F(ZoneEditsTest, RangeForwardersNeedACompleteFocus)
{
    AddStrokeAt(60, m_media);
    AddStrokeAt(48, m_media);
    m_project->ClearFocus();
    // Naming the key is not enough: without a focus the call is refused although zone 60 exists.
    EXPECT_FALSE(m_project->DetachZoneBelow(60));
    m_project->FocusZone(ZoneAt(60).GetId());
    EXPECT_TRUE(m_project->DetachZoneBelow(60));
    EXPECT_EQ(Btm(60), 60);
    EXPECT_TRUE(m_project->JoinZoneBelow(60));
    EXPECT_EQ(Top(48) + 1, Btm(60));
    // No zone has its root at 61, so there is nothing to join even with the focus set.
    EXPECT_FALSE(m_project->JoinZoneAbove(61));
}

}  // namespace
}  // namespace ProjectTest
