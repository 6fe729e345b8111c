// The project document's ids, lookups, copies and modified state.

#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "project/FileResult.h"
#include "project/ParamTables.h"
#include "project/Project.h"

using namespace Project;

namespace {

// A zone at the key with count strokes, added the way the editing operations add them.
CZone* AddZone(CProject& project, int32_t key, int count, bool enabled = true)
{
    CZone* zone = project.InsertZone(std::make_unique<CZone>(key));
    // Ids come from the project's own counters: in a new project the first zone gets 129 and
    // strokes count on from 1 across zones, so the tests can name ids outright.
    zone->SetId(project.NextZoneId());
    zone->SetParam(kZoneIsEnabled, CParamValue::Flag(enabled));
    for (int i = 0; i < count; ++i) {
        CStroke* stroke = zone->AddStroke(std::make_unique<CStroke>(project.NextStrokeId()));
        stroke->SetParamRaw(kStrokeIsEnabled, CParamValue::Flag(true));
        // Every stroke names media id 1, the first id a new project gives out. Tests that add no
        // media file still get strokes, but those strokes then name a file the project does not
        // hold.
        stroke->SetParamRaw(kStrokeFileID, CParamValue::Int(1));
    }
    return zone;
}

}  // namespace

TEST(Project, NewProjectAndIds)
{
    CProject project;
    EXPECT_EQ(project.GetName(), "Instrument");
    EXPECT_EQ(project.GetLastStatus(), 1);
    EXPECT_EQ(project.GetCreatedByProdName(), "Vask Sample Editor");
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(project.NextZoneId(), 129);
    EXPECT_EQ(project.NextStrokeId(), 1);
    EXPECT_EQ(project.NextMediaFileId(), 1);
    // The largest int32_t, so the first strength noted cannot lie above it.
    EXPECT_EQ(project.GetMinStrength(), 2147483647);
}

TEST(Project, LookupsAndPlayability)
{
    CProject project;
    CMediaFile* media = project.InsertMediaFile(std::make_unique<CMediaFile>("/m/a.wav", 44100));
    media->SetId(project.NextMediaFileId());
    // The strokes are numbered in the order of these calls: 1 and 2 in low, 3 in off, 4 in rec.
    CZone* low = AddZone(project, 48, 2);
    CZone* off = AddZone(project, 60, 1, false);
    CZone* rec = AddZone(project, CProject::kRecordingRootKey, 1);
    low->SetParam(kZoneBtmNote, CParamValue::Int(40));
    low->SetParam(kZoneTopNote, CParamValue::Int(55));
    off->SetParam(kZoneBtmNote, CParamValue::Int(50));
    off->SetParam(kZoneTopNote, CParamValue::Int(70));
    // Both ranges, 40 to 55 and 50 to 70, cover note 52; the disabled zone is passed over, so the
    // overlap gives low.
    EXPECT_EQ(project.GetZoneAtNote(52), low);
    EXPECT_EQ(project.GetZoneAtNote(65), nullptr);  // the covering zone is disabled
    // Unlike the lookup by note, the lookup by root key also finds a disabled zone.
    EXPECT_EQ(project.GetZoneByRootKey(60), off);
    EXPECT_EQ(project.GetStrokeZone(2), low);
    EXPECT_EQ(project.GetStroke(3), off->FindStroke(3));
    EXPECT_EQ(project.GetFirstStrokeAtKey(48)->GetId(), 1);
    EXPECT_EQ(project.GetStrokeMediaFile(1), media);
    EXPECT_EQ(project.FindMediaFile("/m/a.wav"), media);
    // Paths are compared with case.
    EXPECT_EQ(project.FindMediaFile("/m/A.wav"), nullptr);
    std::vector<int32_t> ids;
    project.GetMediaFileStrokes(1, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
    // The old entry shows that the call replaces the list instead of adding to it.
    std::vector<wxString> folders{"stale"};
    EXPECT_EQ(project.GetMediaFolders(folders), 1);
    EXPECT_EQ(folders, (std::vector<wxString>{"/m"}));
    EXPECT_EQ(project.GetStrokeCount(), 4);
    EXPECT_EQ(project.GetEnabledZoneCount(), 2);
    // All four strokes have their own flag on, but stroke 3 sits in the disabled zone and is not
    // counted.
    EXPECT_EQ(project.GetEnabledStrokeCount(), 3);
    EXPECT_TRUE(project.IsZonePlayable(*low));
    EXPECT_FALSE(project.IsZonePlayable(*off));
    // This zone is enabled; its root key alone keeps it from being playable.
    EXPECT_FALSE(project.IsZonePlayable(*rec));
    // Disabling the media file is enough to silence stroke 1, though its zone and its own flag
    // stay on.
    media->SetParam(kMediaIsEnabled, CParamValue::Flag(false));
    EXPECT_FALSE(project.IsStrokePlayable(1));
}

TEST(Project, FindFreeRootKey)
{
    CProject project;
    // Sixteen strokes fill a zone. Keys 60 and 61 are full, 62 has room for more.
    AddZone(project, 60, 16);
    AddZone(project, 61, 16);
    AddZone(project, 62, 3);
    AddZone(project, 108, 16);
    // With false a zone with room will do, so the search stops at 62; with true its three strokes
    // rule it out and 63 is the answer.
    EXPECT_EQ(project.FindFreeRootKey(60, ESearch::kUp, false), 62);
    EXPECT_EQ(project.FindFreeRootKey(60, ESearch::kUp, true), 63);
    EXPECT_EQ(project.FindFreeRootKey(61, ESearch::kDown, false), 59);
    // The start key is full and the upward search offers nothing above 108.
    EXPECT_EQ(project.FindFreeRootKey(108, ESearch::kUp, false), -1);
    EXPECT_EQ(project.FindFreeRootKey(5, ESearch::kUp, false), 5);
    // A direction outside the enum gives -1, not a search in some default direction.
    EXPECT_EQ(project.FindFreeRootKey(60, static_cast<ESearch>(2), false), -1);
}

TEST(Project, CopiesKeepIdsAndCounters)
{
    ProjectTest::CClockGuard clock;
    CProject project("Mine");
    AddZone(project, 60, 2);
    // The caller owns the copy and deletes it at the end.
    CProject* copy = project.Clone();
    EXPECT_EQ(copy->GetName(), "Mine");
    EXPECT_EQ(copy->GetZone(129)->GetStrokeCount(), 2);
    // Each call advances its own project's counter. Both give 3 after two strokes, which a shared
    // counter could not do.
    EXPECT_EQ(copy->NextStrokeId(), project.NextStrokeId());
    EXPECT_EQ(copy->NextZoneId(), 130);
    copy->GetStroke(1)->SetParam(kStrokeGain, CParamValue::Real(3));
    EXPECT_EQ(project.GetStroke(1)->GetNumber(kStrokeGain), 1);
    delete copy;
}

TEST(Project, MediaFilesDoNotMoveTheDate)
{
    ProjectTest::CClockGuard clock(1000000);
    CProject project;
    AddZone(project, 60, 1);
    CMediaFile* media = project.InsertMediaFile(std::make_unique<CMediaFile>());
    // Clears the flag set by building the project, so that only the media change can set it again.
    project.SetModified(false);
    int64_t date = project.GetModifyDate();
    clock.Clock().SetWallMillis(9000000);
    media->SetParam(kMediaSampleRate, CParamValue::Int(48000));
    EXPECT_EQ(project.GetModifyDate(), date);
    EXPECT_TRUE(project.IsModified());
    // Marking the project itself does move the date: 9000000 ms is stored as 9000 s.
    project.SetModified(true);
    EXPECT_EQ(project.GetModifyDate(), 9000);
}

// Marking the project marks every zone and stroke with one reading of the clock; that
// reading is not kept for later marks.
TEST(Project, MarkingTheTreeStampsEveryObjectAtTheTimeOfTheMark)
{
    ProjectTest::CClockGuard clock(1000000);
    CProject project;
    AddZone(project, 60, 3);
    AddZone(project, 72, 2);
    // Checks the project, its zones and their strokes against one time in seconds.
    const auto expectStamps = [&](int64_t seconds) {
        for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z) {
            EXPECT_EQ((**z).GetOwnModifyDate(), seconds);
            for (const auto& stroke : (**z).GetStrokes())
                EXPECT_EQ(stroke->GetOwnModifyDate(), seconds);
        }
        EXPECT_EQ(project.GetOwnModifyDate(), seconds);
    };
    clock.Clock().SetWallMillis(5000000);
    project.SetModified(true);
    expectStamps(5000);
    clock.Clock().SetWallMillis(7000000);
    CStroke& stroke = **(**project.GetZoneBegin()).StrokeBegin();
    stroke.SetParam(kStrokeGain, CParamValue::Real(2));
    // Only this stroke was changed, so it now carries a later time than the mark of 5000.
    EXPECT_EQ(stroke.GetOwnModifyDate(), 7000);
    clock.Clock().SetWallMillis(8000000);
    (**project.GetZoneBegin()).SetModified(true);
    // Marking a zone stamps its strokes again, over the 7000 the stroke got from its own change.
    EXPECT_EQ(stroke.GetOwnModifyDate(), 8000);
    clock.Clock().SetWallMillis(9000000);
    project.SetModified(true);
    expectStamps(9000);
}

TEST(FileResult, TextsAndAdvice)
{
    EXPECT_EQ(GetFileResultText(0), "Success");
    EXPECT_EQ(GetFileResultAdvice(0), "Be happy");
    EXPECT_EQ(GetFileResultText(4), "File parse error");
    // Codes 8 and 9 share one advice.
    EXPECT_EQ(GetFileResultAdvice(9), GetFileResultAdvice(8));
    EXPECT_EQ(GetFileResultText(10), "Obsolete beta project version");
    // Codes past 10 and below 0 give a text holding the number instead of reading outside the
    // table.
    EXPECT_EQ(GetFileResultText(11), "Undefined error: 11");
    EXPECT_EQ(GetFileResultAdvice(-3), "Undefined error: -3");
}
