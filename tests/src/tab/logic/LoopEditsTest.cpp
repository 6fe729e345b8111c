// The loop page's whole-instrument edits without a window: the decay scale and its spread
// over the keys (with times a project file may hold), the decay switch, the decay steps at
// their limits, and "Apply Loop" with an injected random sequence: the varied lengths, the
// loops moved into short samples, the stop of an unlooped source, the report and progress,
// and one notification for the whole walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include <wx/app.h>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/ProjectAudio.h"
#include "project/EditLimits.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Zone.h"
#include "src/tab/logic/LoopEdits.h"
#include "tests/src/tab/logic/EngineProject.h"
#include "tests/support/NumberedName.h"

namespace {

using namespace Project;

// Samples at the playback rate, so that rendered frames are source frames.
constexpr int kLoopTestRate = 35002;

struct SLoopProject : TabLogicTest::SEngineProject {
    // A 440 Hz sine of frames in a zone of its own with that root key (placed on the
    // keyboard's next free key when the key lies off it); loop as given. Answers the stroke id.
    int Add(int key, int frames, bool loop, double loopStart = 0.0, double loopLength = 0.0)
    {
        const int place = Project::InKeyboard(key) ? key : Project::LowKey() + m_offKeyboard++;
        std::vector<int32_t> samples(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[size_t(i)] = int32_t(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / kLoopTestRate));
        const auto wav = dir / VaskTest::NumberedName("k", key, ".wav");
        VaskTest::WriteWav(wav, samples, 1, 16, kLoopTestRate);
        const int media = Get().AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        EXPECT_GE(media, 0);
        const double n = frames;
        const int id = Get().CreateStroke(media, 0.5, place, 0, 0.0, n, 0.0, n, loop, loopStart, loopLength, true,
                                          ESearch::kUp, true);
        EXPECT_GE(id, 0);
        if (place != key)
            Get().SetZoneParamValue(*Get().GetZoneByRootKey(place), kZoneRootKey, CParamValue::Int(key));
        return id;
    }
    CStroke& Stroke(int id) { return *Get().GetStroke(id); }
    int m_offKeyboard = 0;
    double Param(int id, int param) { return Stroke(id).GetNumber(param); }
    int Deliver()
    {
        const int before = view.m_syncs;
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        return view.m_syncs - before;
    }
    std::shared_ptr<NAudio::CAStroke> Render(int id)
    {
        auto copy = NAudio::GetAudioStrokeCopy(Get(), Stroke(id));
        NAudio::SRenderSettings settings = copy->GetRenderSettings();
        settings.rateMode = 0;
        copy->SetRenderSettings(settings);
        return copy;
    }
};

// Answers the given numbers in turn, then 50 (no variation).
TabLogic::RandomSource Sequence(std::vector<uint32_t> values)
{
    auto queue = std::make_shared<std::deque<uint32_t>>(values.begin(), values.end());
    return [queue] {
        if (queue->empty())
            return 50u;
        const uint32_t v = queue->front();
        queue->pop_front();
        return v;
    };
}

TEST(LoopDecayScale, PositionsAndTimes)
{
    struct SCase {
        double seconds;
        int position;
    };
    // The top of the scale truncates to 49: the slider never quite reaches its end.
    const SCase cases[] = {{40.0, 49}, {20.0, 44}, {1.0, 22}, {0.05, 0}, {0.01, 0}, {1e9, 50},
                           {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(TabLogic::LoopDecayPosition(c.seconds), c.position) << c.seconds;
    EXPECT_NEAR(TabLogic::LoopDecayStep(), 1.14304, 1e-5);
    EXPECT_NEAR(TabLogic::LoopDecayTimeAt(0), 0.05, 1e-12);
    EXPECT_NEAR(TabLogic::LoopDecayTimeAt(50), 40.0, 1e-9);
    EXPECT_NEAR(TabLogic::LoopDecayTimeAt(25), std::sqrt(0.05 * 40.0), 1e-9);
}

TEST(LoopDecayScale, TimeByKey)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase {
        double lo, hi;
        int key;
        double expected;
    };
    const SCase cases[] = {
        {1.0, 4.0, 66, 2.0},   {1.0, 4.0, 12, 1.0},  {1.0, 4.0, 120, 4.0}, {1.0, 4.0, 24, 1.0},
        {1.0, 4.0, 108, 4.0},  {0.0, 4.0, 12, 0.05}, {-3.0, 4.0, 24, 0.05}, {nan, 4.0, 24, 0.05},
        {1.0, 1e6, 108, 40.0}, {1.0, nan, 108, 0.05},
    };
    for (const SCase& c : cases) {
        const double t = TabLogic::LoopDecayForKey(c.lo, c.hi, c.key);
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.expected, 1e-9) << c.lo << " " << c.hi << " key " << c.key;
    }
}

TEST(LoopDecay, SwitchDistributesAndClearsInOneNotification)
{
    SLoopProject p;
    const int looped = p.Add(66, 4000, true, 1000.0, 500.0);
    const int plain = p.Add(12, 4000, false);
    p.Get().SetInstrumentParamValue(kInstLoopDecayLo, CParamValue::Real(1.0));
    p.Get().SetInstrumentParamValue(kInstLoopDecayHi, CParamValue::Real(4.0));
    p.Deliver();

    TabLogic::SetLoopDecayEnabled(p.Get(), true);
    EXPECT_EQ(p.Deliver(), 1);
    EXPECT_EQ(p.Get().GetInstrumentParam(kInstLoopDecayEnabled), 1.0);
    EXPECT_NEAR(p.Param(looped, kStrokeLoopDecay), 2.0, 1e-9);
    EXPECT_NEAR(p.Param(plain, kStrokeLoopDecay), 1.0, 1e-9);
    EXPECT_EQ(p.Param(looped, kStrokeLoopDecayEnabled), 1.0);
    EXPECT_EQ(p.Param(plain, kStrokeLoopDecayEnabled), 1.0);

    TabLogic::SetLoopDecayEnabled(p.Get(), false);
    EXPECT_EQ(p.Deliver(), 1);
    EXPECT_EQ(p.Get().GetInstrumentParam(kInstLoopDecayEnabled), 0.0);
    EXPECT_EQ(p.Param(looped, kStrokeLoopDecayEnabled), 0.0);
    EXPECT_EQ(p.Param(plain, kStrokeLoopDecayEnabled), 0.0);
    EXPECT_NEAR(p.Param(looped, kStrokeLoopDecay), 2.0, 1e-9);
    EXPECT_NEAR(p.Param(plain, kStrokeLoopDecay), 1.0, 1e-9);
}

// The loop type on every selected stroke in one notification: off leaves the short flag
// as it was; the tuning mode goes to the focused stroke alone.
TEST(LoopType, OnTheSelectionInOneNotification)
{
    SLoopProject p;
    const int a = p.Add(60, 4000, false);
    const int b = p.Add(62, 4000, true, 1000.0, 500.0);
    p.Get().FocusStroke(a, true);
    p.Get().SetSelection(ESelection::kStrokes, {a, b});
    p.Get().SetStrokeParam(p.Stroke(b), kStrokeShortLoopEnabled, CParamValue::Flag(true), EStrokeSet::kPlain);
    p.Deliver();
    struct SCase {
        int type;
        double loop;
        double shortLoop[2];
    };
    const SCase cases[] = {{0, 0.0, {0.0, 1.0}}, {2, 1.0, {1.0, 1.0}}, {1, 1.0, {0.0, 0.0}}};
    for (const SCase& c : cases) {
        TabLogic::SetLoopType(p.Get(), c.type);
        EXPECT_EQ(p.Deliver(), 1) << c.type;
        for (int i : {0, 1}) {
            const int id = i == 0 ? a : b;
            EXPECT_EQ(p.Param(id, kStrokeLoopEnabled), c.loop) << c.type;
            EXPECT_EQ(p.Param(id, kStrokeShortLoopEnabled), c.shortLoop[i]) << c.type << " " << i;
        }
    }
    const double other = p.Param(b, kStrokeShortLoopUsesPitch);
    ASSERT_NE(other, 2.0);
    TabLogic::SetLoopAlgorithm(p.Get(), 2, nullptr);
    EXPECT_EQ(p.Deliver(), 1);
    EXPECT_EQ(p.Param(a, kStrokeShortLoopUsesPitch), 2.0);
    EXPECT_EQ(p.Param(b, kStrokeShortLoopUsesPitch), other) << "the focused stroke alone";
    p.Get().ClearFocus();
    TabLogic::SetLoopAlgorithm(p.Get(), 1, nullptr);
    EXPECT_EQ(p.Param(a, kStrokeShortLoopUsesPitch), 2.0) << "no focus: nothing";
}

TEST(LoopDecay, FileTimesOutsideTheScaleAreClamped)
{
    SLoopProject p;
    const int low = p.Add(12, 4000, false);
    const int high = p.Add(120, 4000, false);
    p.Get().SetInstrumentParamValue(kInstLoopDecayLo, CParamValue::Real(0.0));
    p.Get().SetInstrumentParamValue(kInstLoopDecayHi, CParamValue::Real(1e6));
    TabLogic::DistributeLoopDecay(p.Get());
    EXPECT_DOUBLE_EQ(p.Param(low, kStrokeLoopDecay), 0.05);
    EXPECT_DOUBLE_EQ(p.Param(high, kStrokeLoopDecay), 40.0);
}

TEST(LoopDecay, StepsAndSliderStayOnTheScale)
{
    SLoopProject p;
    const int id = p.Add(108, 4000, true, 1000.0, 500.0);
    struct SCase {
        bool hi, up;
        double from, to;
    };
    const double step = TabLogic::LoopDecayStep();
    const SCase cases[] = {{true, true, 40.0, 40.0},   {true, false, 0.05, 0.05}, {false, true, 1.0, step},
                           {false, false, 1.0, 1.0 / step}, {true, true, 39.0, 40.0}};
    for (const SCase& c : cases) {
        const int param = c.hi ? kInstLoopDecayHi : kInstLoopDecayLo;
        p.Get().SetInstrumentParamValue(param, CParamValue::Real(c.from));
        TabLogic::StepLoopDecay(p.Get(), c.hi, c.up);
        EXPECT_NEAR(p.Get().GetInstrumentParam(param), c.to, 1e-12) << c.from << (c.up ? " up" : " down");
    }
    p.Deliver();
    TabLogic::SetLoopDecayPosition(p.Get(), true, 25);
    EXPECT_EQ(p.Deliver(), 1);
    EXPECT_NEAR(p.Get().GetInstrumentParam(kInstLoopDecayHi), TabLogic::LoopDecayTimeAt(25), 1e-12);
    EXPECT_NEAR(p.Param(id, kStrokeLoopDecay), TabLogic::LoopDecayTimeAt(25), 1e-9);
    TabLogic::SetLoopDecayPosition(p.Get(), true, 25);
    EXPECT_EQ(p.Deliver(), 0);
}

TEST(ApplyLoop, VariationVariesTheLongLengthWithinItsRange)
{
    struct SCase {
        int variation;
        std::vector<uint32_t> random;
        std::vector<double> factors;
    };
    // Draws 0 and 99 are the ends of the range; 50 is the middle (no change).
    const SCase cases[] = {
        {0, {0, 99, 50}, {1.0, 1.0, 1.0}},
        {25, {0, 99, 50}, {0.75, 1.245, 1.0}},
        {10, {100, 199}, {0.9, 1.098}},
    };
    for (const SCase& c : cases) {
        SLoopProject p;
        const int source = p.Add(60, 20000, true, 2000.0, 1000.0);
        std::vector<int> targets;
        for (size_t i = 0; i < c.factors.size(); ++i)
            targets.push_back(p.Add(61 + int(i), 20000, false));
        auto rendering = p.Render(source);
        const int32_t length = NAudio::LoopCycleHelper(p.Get(), rendering).m_loopLengthLong;
        ASSERT_GT(length, 0);
        const wxString report = TabLogic::ApplyLoopToAll(p.Get(), rendering, c.variation, Sequence(c.random), {});
        EXPECT_TRUE(report.empty()) << report;
        // The draws go to the samples in the project's zone order: compare the lengths as a set.
        std::vector<int32_t> expected, lengths;
        for (size_t i = 0; i < targets.size(); ++i) {
            const NAudio::LoopCycleHelper target(p.Get(), p.Render(targets[i]));
            EXPECT_TRUE(target.m_loopEnabled);
            lengths.push_back(target.m_loopLengthLong);
            expected.push_back(int32_t(length * c.factors[i]));
        }
        std::sort(lengths.begin(), lengths.end());
        std::sort(expected.begin(), expected.end());
        for (size_t i = 0; i < lengths.size(); ++i)
            EXPECT_NEAR(lengths[i], expected[i], 1) << "variation " << c.variation;
    }
}

TEST(ApplyLoop, LoopsMovedIntoShortSamplesAreReported)
{
    SLoopProject p;
    const int source = p.Add(60, 20000, true, 1000.0, 500.0);
    const int tiny = p.Add(62, 300, false);
    const int shorter = p.Add(64, 1200, false);
    const int roomy = p.Add(66, 20000, false);
    auto rendering = p.Render(source);
    const NAudio::LoopCycleHelper src(p.Get(), rendering);
    p.Deliver();

    std::vector<int32_t> percents;
    std::vector<wxString> texts;
    TabLogic::SApplyLoopProgress progress{[&](const wxString& t) { texts.push_back(t); },
                                          [&](int32_t v) { percents.push_back(v); }};
    const wxString report = TabLogic::ApplyLoopToAll(p.Get(), rendering, 0, Sequence({}), progress);
    EXPECT_EQ(p.Deliver(), 1);

    // Too short for the loop at all: asked for frame 1 to two frames before the end; the
    // stroke keeps its loop behind the second start (92 frames after the start), so the
    // loop begins there and runs to the end.
    const int32_t tinyEnd = p.Render(tiny)->GetEndFrame();
    const NAudio::LoopCycleHelper t1(p.Get(), p.Render(tiny));
    EXPECT_NEAR(t1.m_loopStart, 92, 1);
    EXPECT_NEAR(t1.m_loopStart + t1.m_loopLengthLong, tinyEnd, 1);
    // Room for the length, not at the source's start: moved to end at the last frame.
    const int32_t shorterEnd = p.Render(shorter)->GetEndFrame();
    const NAudio::LoopCycleHelper t2(p.Get(), p.Render(shorter));
    EXPECT_NEAR(t2.m_loopStart, shorterEnd - 1 - src.m_loopLengthLong, 1);
    EXPECT_NEAR(t2.m_loopLengthLong, src.m_loopLengthLong, 1);
    const NAudio::LoopCycleHelper t3(p.Get(), p.Render(roomy));
    EXPECT_NEAR(t3.m_loopStart, src.m_loopStart, 1);

    // In the project's zone order (highest key first).
    EXPECT_EQ(report.ToStdString(), "Could not apply settings for note(s):\n\nE4, D4\n\nMoved loops (and altered lengths)...");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.front(), "Applying loop settings to all samples...");
    EXPECT_EQ(texts.back(), "Apply all completed.");
    // One step per sample, the source included; 100 only after the last.
    ASSERT_EQ(percents.size(), 5u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    for (size_t i = 1; i + 1 < percents.size(); ++i)
        EXPECT_LT(percents[i], 100);
}

// The walk in one change and with every parameter set a change of its own (the comparison
// the benchmark times) write the same loops, from a long-loop and a short-loop source.
TEST(ApplyLoop, OneChangeAndOneChangePerSetWriteTheSameLoops)
{
    for (const bool shortLoop : {false, true}) {
        SCOPED_TRACE(shortLoop ? "short loop" : "long loop");
        std::vector<std::vector<double>> written;
        std::vector<int> notifications;
        for (const bool oneChange : {true, false}) {
            SLoopProject p;
            const int source = p.Add(60, 20000, true, 4000.0, 900.0);
            p.Get().SetStrokeParam(p.Stroke(source), kStrokeShortLoopEnabled, CParamValue::Flag(shortLoop),
                                   EStrokeSet::kPlain);
            std::vector<int> targets;
            for (const auto& [key, frames] : {std::pair{62, 20000}, std::pair{64, 3000}, std::pair{66, 9000}})
                targets.push_back(p.Add(key, frames, false));
            auto rendering = p.Render(source);
            p.Deliver();
            TabLogic::ApplyLoopToAll(p.Get(), rendering, 25, Sequence({10, 90, 40}), {}, oneChange);
            notifications.push_back(p.Deliver());
            std::vector<double> values;
            for (const int id : targets)
                for (const int param : {kStrokeLoopEnabled, kStrokeShortLoopEnabled, kStrokeLoopStart,
                                        kStrokeLoopLengthLong, kStrokeLoopLengthShort, kStrokeLoopXFadeLengthLong})
                    values.push_back(p.Param(id, param));
            written.push_back(values);
        }
        EXPECT_EQ(written[0], written[1]);
        EXPECT_EQ(notifications[0], 1);
        EXPECT_GT(notifications[1], 3);
    }
}

TEST(ApplyLoop, UnloopedSourceCopiesItsStop)
{
    SLoopProject p;
    const int source = p.Add(60, 20000, false);
    p.Get().SetStrokeParam(p.Stroke(source), kStrokeStop, CParamValue::Real(15000.0), EStrokeSet::kPlain);
    p.Get().SetStrokeParam(p.Stroke(source), kStrokeFadeOutLength, CParamValue::Real(700.0), EStrokeSet::kPlain);
    const int looped = p.Add(62, 20000, true, 1000.0, 500.0);
    const int shorter = p.Add(64, 8000, false);
    auto rendering = p.Render(source);
    const NAudio::LoopCycleHelper src(p.Get(), rendering);
    const wxString report = TabLogic::ApplyLoopToAll(p.Get(), rendering, 25, Sequence({0, 0}), {});

    EXPECT_EQ(p.Param(looped, kStrokeLoopEnabled), 0.0);
    const NAudio::LoopCycleHelper t1(p.Get(), p.Render(looped));
    EXPECT_NEAR(t1.m_stop, src.m_stop, 1);
    EXPECT_NEAR(t1.m_fadeOutLength, src.m_fadeOutLength, 1);
    const NAudio::LoopCycleHelper t2(p.Get(), p.Render(shorter));
    EXPECT_NEAR(t2.m_stop, p.Render(shorter)->GetEndFrame(), 1);
    EXPECT_EQ(report.ToStdString(), "Could not apply settings for note(s):\n\nE4\n\nMoved loops (and altered lengths)...");
}

TEST(ApplyLoop, WithoutASourceNothingHappens)
{
    SLoopProject p;
    const int id = p.Add(60, 4000, false);
    int calls = 0;
    TabLogic::SApplyLoopProgress progress{[&](const wxString&) { ++calls; }, [&](int32_t) { ++calls; }};
    EXPECT_TRUE(TabLogic::ApplyLoopToAll(p.Get(), nullptr, 0, Sequence({}), progress).empty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p.Param(id, kStrokeLoopEnabled), 0.0);
}

TEST(ApplyLoop, ReportJoinsBothLists)
{
    EXPECT_EQ(TabLogic::ComposeApplyLoopReport("", ""), "");
    EXPECT_EQ(TabLogic::ComposeApplyLoopReport("C4", "D4"),
              "Could not apply settings for note(s):\n\nC4\n\nMoved loops (and altered lengths)...\n\n\n"
              "Could not determine cycle time for note(s):\n\nD4\n\nReverted to nominal loop lengths...");
}

}  // namespace
