// The import page's edits of the project without a window: the split of a sample at the
// cursor (its parts, the zones it moves up, and each refusal changing nothing), the files'
// switches over a selection where the first file decides, and the removals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>

#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/tab/logic/ImportPageLogic.h"
#include "tests/src/tab/logic/EngineProject.h"
#include "tests/support/TestAudio.h"

namespace {

using namespace Project;

// A file of one second at 44100 Hz with a sample over all of it, looped from 0.5 s for a
// quarter second.
struct SSplitProject : TabLogicTest::SEngineProject {
    // Returns the id of the new stroke; the tests check that it is not negative before they use
    // it.
    int AddSecond(const std::string& name, int key)
    {
        const auto wav = dir / (name + ".wav");
        VaskTest::WriteWav(wav, std::vector<int32_t>(44100, 3000), 1, 16, 44100);
        const int media = Get().AddMediaFile(CMediaFile(wxString::FromUTF8(wav.string())));
        const int id = Get().CreateStroke(media, 0.5, key, 0, 0.0, 44100.0, 0.0, 44100.0, true, 22050.0, 11025.0, true,
                                          ESearch::kUp, true);
        // SplitAtCursor takes no stroke id and works on the focused one, so the sample added last
        // is the one that gets split.
        Get().FocusStroke(id, true);
        return id;
    }
    // With withFile false m_peak stays an empty function, which is what brings the "Unable to get
    // focused file." refusal. Otherwise each range has the same peak, 0.25.
    ImportPage::SSplitSource Source(bool withFile = true)
    {
        ImportPage::SSplitSource source;
        if (withFile)
            source.m_peak = [](int32_t, int32_t) { return 0.25f; };
        // At this rate the tenth of a second by which the two parts reach over the cursor is 4410
        // frames.
        source.m_frames = 44100;
        source.m_rate = 44100.0;
        return source;
    }
    const CStroke& Stroke(int id) { return *Get().GetStroke(id); }
    int Zones() { return int(Get().GetZoneEnd() - Get().GetZoneBegin()); }
};

TEST(ImportPageEdits, SplitAtTheCursorCutsTheSampleAndPlacesTheSecondPartAbove)
{
    SSplitProject p;
    const int id = p.AddSecond("long", 70);
    ASSERT_GE(id, 0);
    // A null answer means the split was done; otherwise the answer is the text of the refusal.
    ASSERT_EQ(nullptr, ImportPage::SplitAtCursor(p.Get(), 22050, p.Source()));
    const CZone* above = p.Get().GetZoneByRootKey(71);
    ASSERT_NE(nullptr, above) << "the second part on the key above";
    const CStroke& second = *above->GetStrokes().front();
    // The second part starts a tenth before the cursor, at 17640, and the first ends a tenth after
    // the frame before it, at 26459. The parts therefore share the 8820 frames from 17640 to
    // 26459.
    EXPECT_DOUBLE_EQ(22050.0 - 4410.0, second.GetNumber(kStrokeBegin));
    EXPECT_DOUBLE_EQ(44100.0, second.GetNumber(kStrokeEnd));
    EXPECT_EQ(second.GetId(), p.Get().GetFocusStrokeId()) << "the second part takes the focus";
    const CStroke& first = p.Stroke(id);
    EXPECT_DOUBLE_EQ(22049.0 + 4410.0, first.GetNumber(kStrokeEnd));
    EXPECT_LE(first.GetNumber(kStrokeStop), first.GetNumber(kStrokeEnd)) << "the stop inside";
    // The loop ran from 22050 to 33075, beyond the new end at 26459, so the split has to change it
    // along with the end.
    EXPECT_LE(first.GetNumber(kStrokeLoopStart) + first.GetNumber(kStrokeLoopLengthLong), first.GetNumber(kStrokeEnd))
        << "the loop inside";
}

TEST(ImportPageEdits, SplitMovesTheZonesAboveUpOneKey)
{
    SSplitProject p;
    // This one is added first so that the focus ends up on "long"; the other way round the split
    // would cut the wrong sample.
    const int above = p.AddSecond("above", 71);
    const int id = p.AddSecond("long", 70);
    ASSERT_GE(above, 0);
    ASSERT_GE(id, 0);
    ASSERT_EQ(nullptr, ImportPage::SplitAtCursor(p.Get(), 22050, p.Source()));
    // Key 71 is taken, so its zone goes to 72 before the second part can have 71. The stroke's id
    // still finds the zone after the move.
    EXPECT_EQ(72, p.Get().GetStrokeZone(above)->GetInt(kZoneRootKey)) << "the zone that held the key moved up";
    EXPECT_EQ(p.Get().GetFocusStrokeId(), p.Get().GetZoneByRootKey(71)->GetStrokes().front()->GetId());
}

TEST(ImportPageEdits, RefusedSplitsChangeNothing)
{
    struct SCase {
        int key;
        int blocker;  // a zone of its own on this key, or -1
        int32_t cursor;
        bool withFile;
        const char* why;
    };
    // Frames 0 and 44100 are the two ends of the sample, and 50000 lies outside it, hence the
    // other text. From key 108 the second part would need 109. From 107 it needs 108, whose zone
    // would have to go to 109.
    const SCase cases[] = {
        {70, -1, 0, true, "Cursor is not inside the selected sample."},
        {70, -1, 44100, true, "Cursor is not inside the selected sample."},
        {70, -1, 50000, true, "No sample selected."},
        {70, -1, 22050, false, "Unable to get focused file."},
        {108, -1, 22050, true, "Sample assign failed."},
        {107, 108, 22050, true, "No free key above the sample."},
    };
    for (const SCase& c : cases) {
        // Each case has its own project, so what one case leaves behind cannot decide the next.
        SSplitProject p;
        if (c.blocker >= 0) {
            // The blocker goes in before the sample under test, which then takes the focus from
            // it.
            ASSERT_GE(p.AddSecond("blocker", c.blocker), 0);
        }
        const int id = p.AddSecond("long", c.key);
        ASSERT_GE(id, 0) << c.key;
        // Counted after the blocker is in place, so the comparison below shows just what the split
        // did.
        const int zones = p.Zones();
        const char* why = ImportPage::SplitAtCursor(p.Get(), c.cursor, p.Source(c.withFile));
        // Stops the test on null, as the text comparison below needs a refusal to compare.
        ASSERT_NE(nullptr, why) << c.cursor;
        EXPECT_STREQ(c.why, why) << c.cursor;
        EXPECT_DOUBLE_EQ(44100.0, p.Stroke(id).GetNumber(kStrokeEnd)) << "the first part is not cut";
        EXPECT_EQ(zones, p.Zones()) << c.cursor;
        EXPECT_EQ(c.key, p.Get().GetStrokeZone(id)->GetInt(kZoneRootKey)) << "no zone moved";
    }
}

TEST(ImportPageEdits, FileSwitchesFollowTheFirstFileAndRemovalsNotifyOnce)
{
    TabLogicTest::SEngineProject p;
    CProject& project = p.Get();
    std::vector<int32_t> ids;
    // The paths lead nowhere: the switches and removals here need entries in the project, not
    // audio.
    for (const char* name : {"/nonexistent/a.wav", "/nonexistent/b.wav", "/nonexistent/c.wav"})
        ids.push_back(project.AddMediaFile(CMediaFile(name, 44100)));
    const auto enabled = [&](int32_t id) { return project.GetMediaFile(id)->GetParam(kMediaIsEnabled).AsInt(); };
    // Makes the selection mixed: the first file is on and the second off, so both go off when the
    // first decides.
    project.SetMediaFileEnabled(ids[1], false);
    // Over a mixed selection the first file decides, and a file that is gone is skipped.
    ImportPage::ToggleMediaFilesEnabled(project, {ids[0], ids[1], 999});
    EXPECT_EQ(0, enabled(ids[0]));
    EXPECT_EQ(0, enabled(ids[1]));
    // Now the first of the pair is off and the second on, so both go on; flipping each by itself
    // would have switched the last one off.
    ImportPage::ToggleMediaFilesEnabled(project, {ids[1], ids[2]});
    EXPECT_EQ(1, enabled(ids[1]));
    EXPECT_EQ(1, enabled(ids[2]));
    // Had the next file in the list decided instead, ids[0] would have gone from off to on.
    ImportPage::ToggleMediaFilesEnabled(project, {999, ids[0]});
    EXPECT_EQ(0, enabled(ids[0])) << "the first file gone: nothing";
    // An empty selection has no first file to ask; the call just has to return.
    ImportPage::ToggleMediaFilesEnabled(project, {});

    // Notifications wait as pending events. Those of the edits above are delivered first, or they
    // would be counted with the removal's.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    const int before = p.view.m_syncs;
    ImportPage::RemoveMediaFiles(project, {ids[0], ids[2]});
    // The counter moves when the events are handled, so it is read after this.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(1, p.view.m_syncs - before) << "one notification for two files";
    EXPECT_EQ(1, int(project.MediaFileEnd() - project.MediaFileBegin()));
}

TEST(ImportPageEdits, DeassigningNeedsAFocus)
{
    TabLogicTest::SEngineProject p;
    ASSERT_TRUE(p.AddFocusedStroke("a", 60));
    const int id = p.Get().GetFocusStrokeId();
    // Frame 4410 still finds the sample and 4411 finds none, so the end frame counts as part of
    // it.
    EXPECT_EQ(id, ImportPage::StrokeAtFrame(p.Get(), 4410)) << "the end is inside";
    EXPECT_EQ(-1, ImportPage::StrokeAtFrame(p.Get(), 4411));
    p.Get().ClearFocus();
    // No value says there was no focused stroke to work on, which differs from a value of false;
    // the stroke itself stays.
    EXPECT_EQ(std::nullopt, ImportPage::DeassignFocusedStroke(p.Get()));
    EXPECT_NE(nullptr, p.Get().GetStroke(id));
    p.Get().FocusStroke(id, true);
    EXPECT_EQ(std::optional<bool>(true), ImportPage::DeassignFocusedStroke(p.Get()));
    EXPECT_EQ(nullptr, p.Get().GetStroke(id));
}

}  // namespace
