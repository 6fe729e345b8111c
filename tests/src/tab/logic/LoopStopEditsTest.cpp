// The loop page's loop and stop edits without a window, on samples at the playback rate (so
// rendered frames are source frames): the long loop's length steps and texts, the cross-fade
// the marker rules shorten, the fade-out's text range and its slider at other source rates,
// the zero-crossing snap of a short loop, the graph's clicks and drags, and texts or steps
// that must change nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/ProjectAudio.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "src/tab/logic/LoopStopEdits.h"
#include "tests/src/tab/logic/EngineProject.h"

namespace {

using namespace Project;
using TabLogic::CLoopStopEdits;
using EStep = CLoopStopEdits::ELengthStep;

struct SStopProject : TabLogicTest::SEngineProject {
    int id = -1;

    // frames of a 440 Hz sine at rate on key 60, a long loop from loopStart.
    explicit SStopProject(int frames = 70000, int rate = 35002, double loopStart = 1000.0, double loopLength = 500.0)
    {
        std::vector<int32_t> samples(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[size_t(i)] = int32_t(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
        const auto wav = dir / "take.wav";
        VaskTest::WriteWav(wav, samples, 1, 16, uint32_t(rate));
        const int media = Get().AddMediaFile(CMediaFile(wxString::FromUTF8(wav.string())));
        const double n = frames;
        id = Get().CreateStroke(media, 0.5, 60, 0, 0.0, n, 0.0, n, true, loopStart, loopLength, true, ESearch::kUp,
                                true);
        EXPECT_GE(id, 0);
    }
    CStroke& Stroke() { return *Get().GetStroke(id); }
    double Param(int param) { return Stroke().GetNumber(param); }
    void Set(int param, double value)
    {
        Get().SetStrokeParam(Stroke(), param, CParamValue::Real(value), EStrokeSet::kPlain);
    }
    std::shared_ptr<NAudio::CAStroke> Render()
    {
        auto copy = NAudio::GetAudioStrokeCopy(Get(), Stroke());
        NAudio::SRenderSettings settings = copy->GetRenderSettings();
        settings.rateMode = 0;
        copy->SetRenderSettings(settings);
        return copy;
    }
    // A fresh edit on a fresh rendering, as each handler makes.
    CLoopStopEdits Edits() { return CLoopStopEdits(Get(), Render()); }
};

TEST(LoopStopEdits, LongLengthSteps)
{
    struct SCase {
        EStep step;
        double from, to;
    };
    const SCase cases[] = {
        {EStep::kCoarseDown, 500, 500}, {EStep::kCoarseUp, 500, 1500}, {EStep::kCoarseDown, 1500, 500},
        {EStep::kOneUp, 500, 499},      {EStep::kOneDown, 500, 501},   {EStep::kTenUp, 500, 490},
        {EStep::kTenDown, 500, 510},    {EStep::kOneUp, 0, 0},         {EStep::kTenUp, 5, 0},
    };
    for (const SCase& c : cases) {
        SStopProject p;
        p.Set(kStrokeLoopLengthLong, c.from);
        p.Edits().StepLongLength(c.step);
        EXPECT_NEAR(p.Param(kStrokeLoopLengthLong), c.to, 0.5) << int(c.step) << " from " << c.from;
    }
}

// A drag on the graph ends a long loop there (not before its start, never a short loop); a
// click moves the loop start of a looped sample and the stop of an unlooped one.
TEST(LoopStopEdits, GraphClicksAndDrags)
{
    SStopProject p;
    const double start = p.Param(kStrokeLoopStart);
    const double length = p.Param(kStrokeLoopLengthLong);
    p.Edits().DragLoopEnd(int32_t(start) - 10);
    EXPECT_DOUBLE_EQ(length, p.Param(kStrokeLoopLengthLong)) << "before the loop start";
    p.Edits().DragLoopEnd(int32_t(start) + 700);
    EXPECT_NEAR(700.0, p.Param(kStrokeLoopLengthLong), 0.5);

    const auto flag = [&p](int param, bool on) {
        p.Get().SetStrokeParam(p.Stroke(), param, CParamValue::Flag(on), EStrokeSet::kPlain);
    };
    flag(kStrokeShortLoopEnabled, true);
    const double shortLength = p.Param(kStrokeLoopLengthShort);
    p.Edits().DragLoopEnd(int32_t(start) + 900);
    EXPECT_NEAR(700.0, p.Param(kStrokeLoopLengthLong), 0.5) << "a short loop keeps its lengths";
    EXPECT_DOUBLE_EQ(shortLength, p.Param(kStrokeLoopLengthShort));
    flag(kStrokeShortLoopEnabled, false);

    p.Edits().ClickAt(3000);
    EXPECT_NEAR(3000.0, p.Param(kStrokeLoopStart), 0.5);
    flag(kStrokeLoopEnabled, false);
    const double loopStart = p.Param(kStrokeLoopStart);
    p.Edits().ClickAt(20000);
    EXPECT_NEAR(20000.0, p.Param(kStrokeStop), 1.0);
    EXPECT_DOUBLE_EQ(loopStart, p.Param(kStrokeLoopStart)) << "unlooped: the stop alone";
}

TEST(LoopStopEdits, LengthTextsAndSlider)
{
    struct SCase {
        const char* text;
        bool frameText;
        double length;  // expected afterwards (500 unchanged)
    };
    const SCase cases[] = {
        {"250ms", false, 8750}, {"1 s", false, 35002}, {"2 s", false, 500} /* past the end */,
        {"nan", false, 500},    {"-1s", false, 500},  {"1e999s", false, 500}, {"69999", true, 69000} /* held within the end */,
        {"  1200 frames", true, 1200}, {"x12", true, 500}, {"-5", true, 500}, {"70000", true, 500},
    };
    for (const SCase& c : cases) {
        SStopProject p;
        CLoopStopEdits edits = p.Edits();
        if (c.frameText)
            edits.SetLongLengthFramesText(c.text);
        else
            edits.SetLongLengthText(c.text);
        EXPECT_NEAR(p.Param(kStrokeLoopLengthLong), c.length, 0.5) << c.text;
    }

    // The marker rules shorten a longer cross-fade to the new length.
    SStopProject p;
    p.Set(kStrokeLoopLengthLong, 5000);
    p.Set(kStrokeLoopXFadeLengthLong, 3000);
    const int32_t end = NAudio::LoopCycleHelper(p.Get(), p.Render()).m_end;
    // The slider position of 2000 frames over the end marker's frame.
    const int span = end;
    p.Edits().SetLongLengthPosition(2000, span);
    EXPECT_NEAR(p.Param(kStrokeLoopLengthLong), 2000, 0.5);
    EXPECT_NEAR(p.Param(kStrokeLoopXFadeLengthLong), 2000, 0.5);
}

TEST(LoopStopEdits, StopAndFadeOutTexts)
{
    struct SCase {
        const char* text;
        double fadeOut;  // 100 unchanged
    };
    const SCase cases[] = {{"1.5s", 100}, {"500ms", 17501}, {"1s", 100}, {"inf", 100}, {"", 100}, {"0ms", 0}};
    for (const SCase& c : cases) {
        SStopProject p;
        p.Set(kStrokeFadeOutLength, 100);
        p.Edits().SetFadeOutText(c.text);
        EXPECT_NEAR(p.Param(kStrokeFadeOutLength), c.fadeOut, 0.5) << c.text;
    }
    SStopProject p;
    const double stop = p.Param(kStrokeStop);
    EXPECT_FALSE(p.Edits().SetStopText("3s"));  // past the end
    EXPECT_FALSE(p.Edits().SetStopText("nan"));
    EXPECT_DOUBLE_EQ(p.Param(kStrokeStop), stop);
    EXPECT_TRUE(p.Edits().SetStopText("1s"));
    EXPECT_NEAR(p.Param(kStrokeStop), 35002, 0.5);
}

TEST(LoopStopEdits, FadeOutSliderStaysWherePutAtAnyRate)
{
    for (int rate : {35002, 44100, 48000}) {
        SStopProject p(60000, rate);
        for (int position : {0, 1, 333, 500, 999, 1000}) {
            TabLogic::SetFadeOutFromSlider(p.Get(), p.Stroke(), position, 1000);
            EXPECT_EQ(TabLogic::FadeOutSliderPosition(p.Get(), p.Stroke(), 1000), position) << rate;
        }
    }
}

TEST(LoopStopEdits, NegativeStepsKeepTheLoopStartWithinTheMarkers)
{
    SStopProject p(70000, 35002, 300.0, 500.0);
    for (int i = 0; i < 3; ++i)
        p.Edits().StepLoopStart(false, true);
    const double start = p.Param(kStrokeLoopStart);
    EXPECT_GE(start, p.Param(kStrokeStart));
    EXPECT_TRUE(std::isfinite(start));
    p.Edits().SetLoopStart(-50);
    EXPECT_GE(p.Param(kStrokeLoopStart), p.Param(kStrokeStart));
    p.Edits().StepLoopStart(true, false);
    EXPECT_GT(p.Param(kStrokeLoopStart), start - 1.0);
}

TEST(LoopStopEdits, ShortLoopStartSnapsToTheNextZeroCrossing)
{
    SStopProject p;
    p.Get().SetStrokeParam(p.Stroke(), kStrokeShortLoopEnabled, CParamValue::Flag(true), EStrokeSet::kPlain);
    p.Set(kStrokeLoopLengthShort, 35002.0 / 440.0);
    p.Set(kStrokeLoopStart, 1000.0);
    p.Edits().StepLoopStart(true, false);
    const double snapped = p.Param(kStrokeLoopStart);
    // A 440 Hz sine at 35002 Hz crosses zero every 39.8 frames, at multiples of that.
    const double half = 35002.0 / 880.0;
    EXPECT_GE(snapped, 1002.0);
    EXPECT_LT(snapped, 1002.0 + half + 1.0);
    EXPECT_NEAR(std::remainder(snapped, half), 0.0, 1.0);

    // Near the end the loop would run past it: the start stays.
    SStopProject end(70000, 35002, 69900.0, 0.0);
    end.Get().SetStrokeParam(end.Stroke(), kStrokeShortLoopEnabled, CParamValue::Flag(true), EStrokeSet::kPlain);
    end.Set(kStrokeLoopLengthShort, 95.0);
    const double before = end.Param(kStrokeLoopStart);
    end.Edits().StepLoopStart(true, false);
    EXPECT_DOUBLE_EQ(end.Param(kStrokeLoopStart), before);
}

TEST(LoopStopEdits, WithoutARenderingNothingHappens)
{
    SStopProject p;
    CLoopStopEdits edits(p.Get(), nullptr);
    EXPECT_FALSE(edits.IsUsable());
    edits.StepLongLength(EStep::kCoarseUp);
    edits.SetStopPosition(500, 1000);
    EXPECT_FALSE(edits.SetFadeOutText("500ms"));
    EXPECT_NEAR(p.Param(kStrokeLoopLengthLong), 500, 0.5);
}

TEST(LoopStopEdits, FrameTexts)
{
    struct SCase {
        const char* text;
        bool ok;
        int64_t frames;
    };
    const SCase cases[] = {{"12", true, 12}, {"  7xyz", true, 7}, {"+3", true, 3}, {"-4", true, -4},
                           {"", false, 0},   {"abc", false, 0},   {"99999999999999999999999", false, 0}};
    for (const SCase& c : cases) {
        int64_t frames = 0;
        EXPECT_EQ(TabLogic::ParseFrameText(c.text, frames), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(frames, c.frames) << c.text;
        }
    }
}

}  // namespace
