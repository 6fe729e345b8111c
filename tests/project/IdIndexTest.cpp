// The id index of the project document: every lookup by id answers what a scan of the
// zones and media files finds, after every kind of edit.

#include <vector>

#include "ProjectFixture.h"
#include "project/ProjectFile.h"
#include "tests/support/TestSupport.h"

namespace ProjectTest {
namespace {

// What a scan finds for an id: the first object in list order.
CStroke* ScanStroke(const CProject& project, int id, CZone** zoneOut = nullptr)
{
    for (auto zit = project.GetZoneBegin(); zit != project.GetZoneEnd(); ++zit) {
        if (CStroke* stroke = (**zit).FindStroke(id)) {
            if (zoneOut)
                *zoneOut = zit->get();
            return stroke;
        }
    }
    return nullptr;
}

CZone* ScanZone(const CProject& project, int id)
{
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it)
        if ((**it).GetId() == id)
            return it->get();
    return nullptr;
}

CMediaFile* ScanMedia(const CProject& project, int id)
{
    for (auto it = project.MediaFileBegin(); it != project.MediaFileEnd(); ++it)
        if ((**it).GetId() == id)
            return it->get();
    return nullptr;
}

// The index agrees with a scan before it is used again, and every id up to the counters
// (and the ids in gone, which must have left) answers what the scan answers.
void ExpectIndexRight(const CProject& project, const std::vector<int>& gone = {})
{
    EXPECT_TRUE(project.IsIdIndexConsistent());
    for (int id = -1; id <= project.GetMaxStrokeId() + 1; ++id) {
        CZone* zone = nullptr;
        CStroke* stroke = ScanStroke(project, id, &zone);
        EXPECT_EQ(project.GetStroke(id), stroke) << "stroke " << id;
        EXPECT_EQ(project.GetStrokeZone(id), zone) << "stroke " << id;
        const CMediaFile* media = stroke ? ScanMedia(project, stroke->GetInt(kStrokeFileID)) : nullptr;
        EXPECT_EQ(project.GetStrokeMediaFile(id), media) << "stroke " << id;
    }
    for (int id = CZone::GetFirstZoneId() - 1; id <= project.GetMaxZoneId() + 1; ++id)
        EXPECT_EQ(project.GetZone(id), ScanZone(project, id)) << "zone " << id;
    for (int id = -1; id <= project.GetMaxMediaFileId() + 1; ++id)
        EXPECT_EQ(project.GetMediaFile(id), ScanMedia(project, id)) << "media " << id;
    for (int id : gone)
        EXPECT_EQ(project.GetStroke(id), nullptr) << "removed stroke " << id;
    EXPECT_TRUE(project.IsIdIndexConsistent());
}

class IdIndexTest : public CProjectFixture {
protected:
    IdIndexTest()
    {
        m_a = AddMedia();
        m_b = AddMedia();
        AddZones({72, 60, 48}, m_a);
        AddStrokeAt(60, m_b, false, 12000);
        AddStrokeAt(60, m_a, false, 6000);
        Flush();
        // Every test starts from an index in use, so a missed change shows as a stale answer.
        ExpectIndexRight(*m_project);
    }

    int m_a = -1;
    int m_b = -1;
};

TEST_F(IdIndexTest, StrokeEditsKeepLookupsRight)
{
    const int created = m_project->CreateStroke(m_b, 1.0, 60, 0, 0, 1000, -1, -1, true, -1, -1, false,
                                                ESearch::kUp, false);
    ASSERT_GT(created, 0);
    ExpectIndexRight(*m_project);
    ASSERT_TRUE(m_project->CopyStrokeToKey(created, 50, true));
    ExpectIndexRight(*m_project);
    ASSERT_TRUE(m_project->MoveStroke(created, 84, true));
    ExpectIndexRight(*m_project, {created});
    ASSERT_TRUE(m_project->RemoveStroke(m_project->GetFirstStrokeAtKey(50)->GetId(), ERefocus::kNote));
    ExpectIndexRight(*m_project);
    std::vector<int> removed;
    m_project->RemoveMediaFileStrokes(m_b, ERefocus::kKeep, &removed);
    EXPECT_FALSE(removed.empty());
    ExpectIndexRight(*m_project, removed);
}

TEST_F(IdIndexTest, ZoneAndMediaEditsKeepLookupsRight)
{
    const int doomed = m_project->GetFirstStrokeAtKey(72)->GetId();
    ASSERT_TRUE(m_project->RemoveZoneAtKey(72, ERefocus::kNote, EMediaPurge::kUnused, false));
    ExpectIndexRight(*m_project, {doomed});
    CZone* added = m_project->AddZone(CZone(90), EZoneJoin::kFit);
    ASSERT_NE(added, nullptr);
    ExpectIndexRight(*m_project);
    ASSERT_TRUE(m_project->CopyZoneToKey(&ZoneAt(60), 30));
    ExpectIndexRight(*m_project);
    ASSERT_TRUE(m_project->MoveZone(30, 40, EZoneMove::kTranspose, false, false));
    ExpectIndexRight(*m_project);
    ASSERT_TRUE(m_project->MoveZone(40, 48, EZoneMove::kTranspose, false, false));  // merges into 48
    ExpectIndexRight(*m_project);
    const int media = m_project->AddMediaFile(CMediaFile("/nowhere/new.wav", 44100));
    ASSERT_GT(media, 0);
    ExpectIndexRight(*m_project);
    ASSERT_TRUE(m_project->RemoveMediaFile(m_a));
    ExpectIndexRight(*m_project);
    EXPECT_EQ(m_project->GetMediaFile(m_a), nullptr);
}

TEST_F(IdIndexTest, PasteFromAnotherProjectGivesFreshIds)
{
    CProject other;
    const std::unique_ptr<CProject> source(m_project->Clone());
    ASSERT_TRUE(other.AddZoneCopyAtKey(source->GetZoneByRootKey(60), 64));
    ExpectIndexRight(other);
    // Pasting back into the source project renumbers the copied strokes.
    const int before = m_project->GetMaxStrokeId();
    ASSERT_TRUE(m_project->AddZoneCopyAtKey(other.GetZoneByRootKey(64), 66));
    EXPECT_GT(m_project->GetMaxStrokeId(), before);
    ExpectIndexRight(*m_project);
}

TEST_F(IdIndexTest, ClonesAndRestoredSnapshotsAnswerFromTheirOwnObjects)
{
    const std::unique_ptr<CProject> snapshot(m_project->Clone());
    ExpectIndexRight(*snapshot);
    EXPECT_NE(snapshot->GetStroke(1), m_project->GetStroke(1));
    // Editing the original leaves the snapshot's answers alone, and the other way round.
    ASSERT_TRUE(m_project->RemoveZoneAtKey(60, ERefocus::kKeep, EMediaPurge::kKeep, false));
    ExpectIndexRight(*m_project);
    ExpectIndexRight(*snapshot);
    ASSERT_NE(snapshot->GetZoneByRootKey(60), nullptr);
    // The snapshot taken back (as undo does) keeps answering after its own edits.
    m_project.reset(snapshot->Clone());
    ASSERT_TRUE(m_project->RemoveStroke(m_project->GetFirstStrokeAtKey(48)->GetId(), ERefocus::kNote));
    ExpectIndexRight(*m_project);
}

TEST_F(IdIndexTest, ChangesMadeThroughTheObjectsReachTheIndex)
{
    CZone& zone = ZoneAt(60);
    // A stroke appended to a zone directly, then given a new id, then removed.
    CStroke* extra = zone.AddStroke(std::make_unique<CStroke>(m_project->NextStrokeId()));
    ExpectIndexRight(*m_project);
    const int oldId = extra->GetId();
    extra->SetId(m_project->NextStrokeId());
    ExpectIndexRight(*m_project, {oldId});
    EXPECT_EQ(m_project->GetStroke(extra->GetId()), extra);
    const int extraId = extra->GetId();
    ASSERT_TRUE(zone.RemoveStroke(extraId));
    ExpectIndexRight(*m_project, {extraId});
    // A zone and a media file renumbered in place.
    const int zoneId = zone.GetId();
    zone.SetId(m_project->NextZoneId());
    ExpectIndexRight(*m_project);
    EXPECT_EQ(m_project->GetZone(zoneId), nullptr);
    CMediaFile* media = m_project->GetMediaFile(m_b);
    media->SetParam(kMediaId, CParamValue::Int(m_project->NextMediaFileId()));
    ExpectIndexRight(*m_project);
    EXPECT_EQ(m_project->GetMediaFile(m_b), nullptr);
    media->SetId(m_project->NextMediaFileId());
    ExpectIndexRight(*m_project);
    zone.ClearStrokes();
    ExpectIndexRight(*m_project);
}

TEST_F(IdIndexTest, RepeatedIdsAnswerTheFirstInListOrder)
{
    // Two zones holding a stroke of the same id, as a damaged file can: the first zone in
    // list order wins, also after the zones are sorted again.
    const int shared = m_project->GetFirstStrokeAtKey(72)->GetId();
    CZone* low = m_project->InsertZone(std::make_unique<CZone>(20));
    low->SetId(m_project->NextZoneId());
    low->AddStroke(std::make_unique<CStroke>(shared));
    ExpectIndexRight(*m_project);
    EXPECT_EQ(m_project->GetStrokeZone(shared), &ZoneAt(72));
    m_project->UpdateZones();
    ExpectIndexRight(*m_project);
}

// The update's new orders of zones and of strokes within a zone, and a zone removed, with ids
// unique and repeated: the index answers what a scan finds afterwards.
TEST_F(IdIndexTest, NewOrdersAndRemovalsKeepLookupsRight)
{
    const auto raiseRoot = [](CZone& zone, int root) { zone.SetParamUnmarked(kZoneRootKey, CParamValue::Int(root)); };
    const struct {
        const char* what;
        bool repeatAcrossZones;
        bool repeatWithinZone;
    } cases[] = {
        {"unique ids", false, false},
        {"an id in two zones", true, false},
        {"an id twice in one zone", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_project = std::make_unique<CProject>(wxString("Test"));
        const int media = AddMedia();
        AddZones({72, 60, 48}, media);
        CZone& low = ZoneAt(48);
        if (c.repeatAcrossZones)
            low.AddStroke(std::make_unique<CStroke>(m_project->GetFirstStrokeAtKey(72)->GetId()));
        CStroke* twin = nullptr;
        if (c.repeatWithinZone) {
            const CStroke& first = *m_project->GetFirstStrokeAtKey(60);
            twin = ZoneAt(60).AddStroke(std::make_unique<CStroke>(first.GetId()));
            twin->SetParam(kStrokeFileID, CParamValue::Int(AddMedia()));
        }
        m_project->UpdateZones();
        ExpectIndexRight(*m_project);
        // The lowest zone becomes the highest; the twin moves ahead of its namesake.
        raiseRoot(low, 90);
        if (twin) {
            ZoneAt(60).GetStrokes().front()->SetParam(kStrokeFileID, twin->GetParam(kStrokeFileID));
            twin->SetParam(kStrokeFileID, CParamValue::Int(media));
        }
        m_project->UpdateZones();
        EXPECT_EQ(m_project->GetZoneBegin()->get(), &low);
        if (twin) {
            EXPECT_EQ(ZoneAt(60).GetStrokes().front().get(), twin);
        }
        ExpectIndexRight(*m_project);
        // The front zone leaves; a stroke id it shared now answers from the zone that is left.
        const int gone = low.GetStrokes().front()->GetId();
        ASSERT_TRUE(m_project->RemoveZoneAtKey(90, ERefocus::kKeep, EMediaPurge::kKeep, true));
        ExpectIndexRight(*m_project, c.repeatAcrossZones ? std::vector<int>{} : std::vector<int>{gone});
        if (c.repeatAcrossZones) {
            EXPECT_EQ(m_project->GetStrokeZone(m_project->GetFirstStrokeAtKey(72)->GetId()), &ZoneAt(72));
        }
    }
}

TEST_F(IdIndexTest, ReadingAFileIndexesWhatWasRead)
{
    VaskTest::CScratchDir dir;
    const wxString path((dir / "p.vsmpproj").string());
    ASSERT_EQ(WriteProjectFile(path, *m_project), 0);
    CProject read;
    ASSERT_EQ(read.GetStroke(1), nullptr);  // an index in use before the read
    ASSERT_EQ(ReadProjectFile(path, read), 0);
    ExpectIndexRight(read);
    EXPECT_EQ(read.GetStrokeCount(), m_project->GetStrokeCount());
    EXPECT_NE(read.GetStroke(1), nullptr);
}

}  // namespace
}  // namespace ProjectTest
