// Parameter setters: marker rules, change items, "always" setters and rejections.

#include <cmath>

#include "ProjectFixture.h"
#include "project/SyncScope.h"

namespace ProjectTest {
namespace {

// Checks what the project's parameter setters store and which change notifications they cause.
// Each test starts with one stroke at key 60 whose markers are begin 100, start 150, second start
// 300, loop start 400, stop 4000 and end 5000. An edit with kWithRules may clamp the value and
// move neighbouring markers, while kPlain is used to set up values without those edits.
// Notifications are posted, so a test calls Flush before it looks at the view's list, and Reset to
// start counting afresh.
class ParamEditsTest : public CProjectFixture {
protected:
    ParamEditsTest()
    {
        m_media = AddMedia();
        m_id = AddStrokeAt(60, m_media);
        CStroke& s = Stroke();
        CStrokeHold hold(s);
        // The end is set first because even a plain set holds the loop start at or before the end;
        // the other markers then have room.
        for (auto [id, v] : {std::pair{kStrokeEnd, 5000.0}, {kStrokeBegin, 100.0}, {kStrokeLoopStart, 400.0},
                             {kStrokeStop, 4000.0}, {kStrokeStartSecondary, 300.0}, {kStrokeStart, 150.0}})
            s.SetParam(id, CParamValue::Real(v));
        // Clears the notifications that the setup itself has caused, so that tests count only
        // their own edits.
        Reset();
    }
    // Ties Release to the end of a scope, so each Retain is matched even if the code in between
    // leaves early.
    struct CStrokeHold {
        explicit CStrokeHold(CStroke& s) : m_s(s) { m_s.Retain(); }
        ~CStrokeHold() { m_s.Release(); }
        CStroke& m_s;
    };
    // Looks the stroke up by id on every call instead of keeping a reference. The stroke has to
    // exist, since the result is dereferenced unchecked.
    CStroke& Stroke() { return *m_project->GetStroke(m_id); }
    double Num(int id) { return Stroke().GetNumber(id); }

    int m_media = -1, m_id = -1;
};

TEST_F(ParamEditsTest, StartBelowBeginIsClamped)
{
    // 50 lies before the begin marker at 100, so the start stops there. The second start and the
    // loop start are already later and stay put.
    m_project->SetStrokeParam(Stroke(), kStrokeStart, CParamValue::Real(50), EStrokeSet::kWithRules);
    EXPECT_EQ(Num(kStrokeStart), 100);
    EXPECT_EQ(Num(kStrokeStartSecondary), 300);
    EXPECT_EQ(Num(kStrokeLoopStart), 400);
}

TEST_F(ParamEditsTest, StartBeyondTheLoopMovesTheDependentMarkers)
{
    {
        // The scope gathers all changes made inside it into one notification. Its block must end
        // before Flush, or there would be nothing complete to deliver.
        CSyncScope scope(*m_project);
        m_project->SetStrokeParam(Stroke(), kStrokeStart, CParamValue::Real(450), EStrokeSet::kWithRules);
    }
    EXPECT_EQ(Num(kStrokeStart), 450);
    EXPECT_GE(Num(kStrokeStartSecondary), 450);
    EXPECT_GE(Num(kStrokeLoopStart), 450);
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    // A start of 450 passes both the second start at 300 and the loop start at 400. Each is pushed
    // along, which makes three change items for the one stroke.
    EXPECT_EQ(Count(m_view.m_infos[0], kSyncChanged, kSyncStroke), 3);
}

TEST_F(ParamEditsTest, WithoutAnEnclosingScopeEachValueNotifies)
{
    // This is the same edit as in the test before, but with no scope around it the three changed
    // markers arrive as three separate notifications.
    m_project->SetStrokeParam(Stroke(), kStrokeStart, CParamValue::Real(450), EStrokeSet::kWithRules);
    Flush();
    EXPECT_EQ(m_view.m_infos.size(), 3u);
}

TEST_F(ParamEditsTest, LoopStartBeyondTheEndPullsTheStop)
{
    // The value is first cut to the end marker, 9000 becoming 5000, and then the stop is raised
    // from 4000 so that it does not lie before the loop start.
    m_project->SetStrokeParam(Stroke(), kStrokeLoopStart, CParamValue::Real(9000), EStrokeSet::kWithRules);
    EXPECT_EQ(Num(kStrokeLoopStart), 5000);
    EXPECT_EQ(Num(kStrokeStop), 5000);
}

TEST_F(ParamEditsTest, SecondStartPushesTheLoopOnlyWhenTheLoopIsOff)
{
    // With the loop on, the second start may pass the loop start, which stays at 400. With it off,
    // the move to 1200 takes the loop start along.
    m_project->SetStrokeParam(Stroke(), kStrokeLoopEnabled, CParamValue::Flag(true), EStrokeSet::kWithRules);
    m_project->SetStrokeParam(Stroke(), kStrokeStartSecondary, CParamValue::Real(1000), EStrokeSet::kWithRules);
    EXPECT_EQ(Num(kStrokeLoopStart), 400);
    m_project->SetStrokeParam(Stroke(), kStrokeLoopEnabled, CParamValue::Flag(false), EStrokeSet::kWithRules);
    m_project->SetStrokeParam(Stroke(), kStrokeStartSecondary, CParamValue::Real(1200), EStrokeSet::kWithRules);
    EXPECT_EQ(Num(kStrokeLoopStart), 1200);
    EXPECT_EQ(Num(kStrokeStartSecondary), 1200);
}

TEST_F(ParamEditsTest, ShorterLoopShortensTheCrossFade)
{
    // The cross fade may not be longer than the loop, so shortening the loop to 200 cuts the fade
    // from 300 to 200. The fade is set plainly to prepare the case.
    m_project->SetStrokeParam(Stroke(), kStrokeLoopXFadeLengthLong, CParamValue::Real(300), EStrokeSet::kPlain);
    m_project->SetStrokeParam(Stroke(), kStrokeLoopLengthLong, CParamValue::Real(200), EStrokeSet::kWithRules);
    EXPECT_EQ(Num(kStrokeLoopLengthLong), 200);
    EXPECT_EQ(Num(kStrokeLoopXFadeLengthLong), 200);
}

TEST_F(ParamEditsTest, AlwaysSettersRecordEvenWithoutAChange)
{
    m_project->SetMediaFileEnabled(m_media, true);
    EXPECT_EQ(Count(Last(), kSyncChanged, kSyncMediaFile), 1);
    // Drops the media file's item, so that the empty list below speaks for the instrument setter
    // alone. That setter compares first: the gain is already 1.0, so it returns false and posts
    // nothing.
    Reset();
    EXPECT_FALSE(m_project->SetInstrumentParam(kInstGain, CParamValue::Real(1.0)));
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
}

TEST_F(ParamEditsTest, MissingObjectsAndNaNSendNothing)
{
    // Without a focus, SetFocusNoteParam further down has no note to work on. The Reset removes
    // anything that clearing the focus has posted.
    m_project->ClearFocus();
    Reset();
    // NaN has to be refused explicitly: it compares false with every bound, and clamping would
    // pass it through unchanged.
    const CParamValue nan = CParamValue::Real(std::nan(""));
    m_project->SetMediaFileParam(99, kMediaIsEnabled, CParamValue::Flag(false));
    m_project->SetNoteParam(5, kNoteGain, CParamValue::Real(2));
    m_project->SetNoteParam(60, kNoteGain, nan);
    m_project->SetPresetParam(kPresetRelease, CParamValue::Int(std::nan("")));
    m_project->SetStrokeParam(Stroke(), kStrokeGain, nan, EStrokeSet::kPlain);
    // The rules path is tried as well as the plain one, because it adjusts the value before
    // storing it.
    m_project->SetStrokeParam(Stroke(), kStrokeStart, nan, EStrokeSet::kWithRules);
    m_project->SetZoneParam(ZoneAt(60), kZoneTopNote, nan);
    m_project->SetZoneParam(ZoneAt(60), kZoneEqHiCutFreq, nan);
    m_project->SetFocusNoteParam(kNoteGain, CParamValue::Real(2));
    Flush();
    EXPECT_TRUE(m_view.m_infos.empty());
    EXPECT_EQ(Stroke().GetNumber(kStrokeGain), 1);
    EXPECT_EQ(m_project->GetNote(60)->GetParam(kNoteGain).GetNumber(), 1);
}

TEST_F(ParamEditsTest, SelectedStrokesAgreeOrNot)
{
    const int b = AddStrokeAt(60, m_media);
    const int c = AddStrokeAt(60, m_media);
    // The query returns true only when the selected strokes share one value. Two strokes at gain 1
    // agree; adding the third at gain 2 makes it return false.
    m_project->SetSelection(ESelection::kStrokes, {m_id, b});
    CParamValue value;
    EXPECT_TRUE(m_project->GetSelectedStrokesParam(kStrokeGain, value));
    EXPECT_EQ(value.GetNumber(), 1);
    m_project->SetStrokeParam(*m_project->GetStroke(c), kStrokeGain, CParamValue::Real(2), EStrokeSet::kPlain);
    m_project->SetSelection(ESelection::kStrokes, {m_id, b, c});
    EXPECT_FALSE(m_project->GetSelectedStrokesParam(kStrokeGain, value));
    m_project->SetSelectedStrokesParam(kStrokeGain, CParamValue::Real(0.5), EStrokeSet::kPlain);
    EXPECT_TRUE(m_project->GetSelectedStrokesParam(kStrokeGain, value));
    EXPECT_EQ(value.GetNumber(), 0.5);
    // Resetting restores the default gain of 1 rather than the value the stroke had before the
    // group edit, which was 2.
    m_project->ResetSelectedStrokesParam(kStrokeGain, EStrokeSet::kPlain);
    EXPECT_EQ(m_project->GetStroke(c)->GetNumber(kStrokeGain), 1);
}

TEST_F(ParamEditsTest, SystemValuesAreSharedAndReported)
{
    EXPECT_FALSE(m_project->SetSystemParam(kSystemInstHiNote, CParamValue::Int(63)));
    EXPECT_TRUE(m_project->SetSystemParam(kSystemVolume, CParamValue(EParamType::kFloat, 0.5)));
    EXPECT_EQ(Count(Last(), kSyncChanged, kSyncSystem), 1);
    // A second project sees the new volume because system values belong to one shared object, not
    // to a project.
    CProject other("Other");
    EXPECT_EQ(other.GetSystemParam(kSystemVolume).GetNumber(), 0.5);
    // Restores the default of 0.75, since the shared value would otherwise carry over into other
    // tests.
    m_project->SetSystemParam(kSystemVolume, CParamValue(EParamType::kFloat, 0.75));
}

}  // namespace
}  // namespace ProjectTest
