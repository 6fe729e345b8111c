#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <vector>

#include "FakeProject.h"
#include "audio/AStroke.h"

using namespace NAudio;
using VaskTest::CFakeChanges;
using VaskTest::CFakeProject;
using VaskTest::CMemoryMedia;
using VaskTest::MakeSignal;

namespace {

struct SChain {
    CMemoryMedia media;
    CFakeProject project;
    std::vector<float> samples;
    explicit SChain(double rate = 35002.0, int frames = 200000, int channels = 2)
    {
        samples = MakeSignal(frames, channels);
        media.Add("/media/test.wav", samples, channels, rate);
        project.AddStroke(1, frames);
    }
    std::map<int, double>& P() { return project.strokes[1].params; }
    std::map<int, double>& Zone() { return project.zones[1]; }
};

std::vector<float> Render(CAStroke& s, int32_t first, int32_t n, int32_t chunk = 0)
{
    std::vector<float> out(size_t(n) * 2);
    s.Seek(-1, first);
    if (chunk <= 0)
        chunk = n;
    for (int32_t done = 0; done < n; done += chunk)
        s.Read(std::min(chunk, n - done), out.data() + 2 * size_t(done));
    return out;
}

void LoopWithEqualiser(SChain& c)
{
    auto& p = c.P();
    p[kStrokeBegin] = -0.0;
    p[kStrokeStart] = 1000;
    p[kStrokeLoopEnabled] = 1;
    p[kStrokeLoopStart] = 60000;
    p[kStrokeLoopLengthLong] = 70000;
    p[kStrokeLoopXFadeLengthLong] = 20000;
    p[kStrokeLoopXFModeLong] = 1;
    p[kStrokeFadeInEnable] = 1;
    p[kStrokeFadeInLength] = 500;
    auto& z = c.Zone();
    z[kZoneEqLowCutEnable] = 1;
    z[kZoneEqLowCutFreq] = 80;
    z[kZoneEqMidEnable0] = 1;
    z[kZoneEqMidFreq0] = 900;
    z[kZoneEqMidGain0] = 6;
    z[kZoneEqMidQ0] = 1.2;
    z[kZoneEqMidVarGainEn0 + 0] = 1;
    z[kZoneEqMidVarGainAtcTime0] = 0.05;
    z[kZoneEqMidVarGainDcyTime0] = 0.3;
    z[kZoneEqMidEnable1] = 1;
    z[kZoneEqMidFreq1] = 4000;
    z[kZoneEqMidGain1] = -4;
    z[kZoneEqMidQ1] = 0.7;
    z[kZoneEqHiCutEnable] = 1;
    z[kZoneEqHiCutFreq] = 12000;
    z[kZoneImagingEnable] = 1;
    z[kZoneImagingL] = 0.8;
    z[kZoneImagingR2L] = 0.2;
    z[kZoneImagingL2R] = 0.1;
    z[kZoneImagingR] = 0.9;
    c.project.instrument[kInstEqLowCutEnable] = 1;
    c.project.instrument[kInstEqLowCutFreq] = 40;
    c.project.instrument[kInstEqMidEnable0] = 1;
    c.project.instrument[kInstEqMidFreq0] = 2000;
    c.project.instrument[kInstEqMidGain0] = 3;
    c.project.instrument[kInstEqMidQ0] = 1;
}

}  // namespace

TEST(ResampleVector, RatiosBanksAndTuning)
{
    struct SCase {
        double rate;
        int bank;
        double ratio;
    } cases[] = {{44100, 0, 44100.0 / 35002}, {48000, 1, 48000.0 / 35002},
                 {96000, 2, 96000.0 / 35002}, {22050, 0, 22050.0 / 35002}};
    for (const auto& k : cases) {
        SChain c(k.rate, 1000);
        CVectorMedia m("/media/test.wav");
        CVectorResample r(&m);
        r.UpdateFromProject(SUpdate(c.project, CChangeAll(), 1));
        EXPECT_EQ(r.GetBankIndex(), k.bank);
        EXPECT_DOUBLE_EQ(r.GetRatio(), k.ratio);
        EXPECT_NEAR(r.GetSampleRate(), 35002.0, 1e-9);
    }
    EXPECT_NEAR(44100.0 / 35002, 1.2599280, 1e-7);

    SChain c(44100, 10000);
    c.P()[kStrokeLoopEnabled] = 1;
    c.P()[kStrokeShortLoopEnabled] = 1;
    c.P()[kStrokeLoopLengthShort] = 100;
    CAStroke s(c.project, 1);
    EXPECT_NEAR(s.GetSampleRate(), 34839.0, 0.05);
    EXPECT_NEAR(s.FramesToLength(1), 1.2658228, 1e-7);
    EXPECT_EQ(s.LengthToFrames(100), 79);
    EXPECT_EQ(s.LengthToFrames(-5), 0);
    SRenderSettings noTune;
    noTune.noLoopTuning = 1;
    s.SetRenderSettings(noTune);
    EXPECT_DOUBLE_EQ(s.GetSampleRate(), 35002.0);

    // A loop shorter than half an output frame is not tuned (it would give a rate of 0).
    c.P()[kStrokeLoopLengthShort] = 0.5;
    CAStroke tiny(c.project, 1);
    EXPECT_DOUBLE_EQ(tiny.GetSampleRate(), 35002.0);
    std::vector<float> buf(2 * 100);
    tiny.Seek(-1, 0);
    EXPECT_EQ(tiny.Read(100, buf.data()), 0);
    for (float v : buf)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(ResampleVector, SourceRateCopiesFramesAndConversionsRound)
{
    SChain c(44100, 10000);
    c.P()[kStrokeStart] = 1000;
    c.P()[kStrokeStop] = 20000;
    CAStroke s(c.project, 1);
    SRenderSettings native;
    native.rateMode = 1;
    s.SetRenderSettings(native);
    EXPECT_DOUBLE_EQ(s.GetSampleRate(), 44100.0);
    const auto out = Render(s, 100, 50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(out[2 * i], c.samples[2 * (1100 + i)]);
    EXPECT_EQ(s.ToFrame(1100.5), 101);
    EXPECT_EQ(s.ToFrame(999.5), -1);  // -0.5 rounds away from zero
    EXPECT_EQ(s.ToSourcePos(-5), 995.0);
}

TEST(ResampleVector, FramesBeforeTheFileReadAsSilenceAtTheEdge)
{
    SChain c(44100, 5000);
    c.P()[kStrokeBegin] = 0;
    c.P()[kStrokeStart] = 0;
    CAStroke s(c.project, 1);
    const auto out = Render(s, 0, 200);
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(FadeVector, MarkersAndGains)
{
    SChain c(35002.0, 20000, 2);
    auto& p = c.P();
    p[kStrokeStop] = 10000;
    p[kStrokeFadeOutEnable] = 1;
    p[kStrokeFadeOutLength] = 1000;
    CAStroke s(c.project, 1);
    EXPECT_EQ(s.GetPlayEndFrame(), 10127);
    const auto out = Render(s, 0, 12000);
    EXPECT_NEAR(out[2 * 9500], c.samples[2 * 9500] * 0.5f, 1e-7);
    for (int i = 10001; i < 12000; ++i)
        ASSERT_EQ(out[2 * i], 0.0f);

    // With the fade-out switched off the frames after the stop are still cut.
    p[kStrokeFadeOutEnable] = 0;
    CAStroke cut(c.project, 1);
    const auto out2 = Render(cut, 0, 12000);
    EXPECT_EQ(out2[2 * 9500], c.samples[2 * 9500]);
    EXPECT_EQ(out2[2 * 10001], 0.0f);

    // Fade-in: only exactly 1.0 enables it; negative frames silent when it is on.
    p[kStrokeBegin] = -0.0;
    p[kStrokeStart] = 1000;
    p[kStrokeFadeInLength] = 100;
    p[kStrokeFadeInEnable] = 0.5;
    CAStroke half(c.project, 1);
    const auto h = Render(half, -10, 100);
    EXPECT_EQ(h[0], c.samples[2 * 990]);
    p[kStrokeFadeInEnable] = 1;
    CAStroke in(c.project, 1);
    const auto fi = Render(in, -10, 100);
    EXPECT_EQ(fi[0], 0.0f);
    EXPECT_NEAR(fi[2 * (10 + 50)], c.samples[2 * 1050] * 0.5f, 1e-7);
}

TEST(FadeVector, LoopEndClampAndShortLoopCrossFade)
{
    SChain c(35002.0, 5000);
    auto& p = c.P();
    p[kStrokeEnd] = 4000;
    p[kStrokeLoopEnabled] = 1;
    p[kStrokeLoopStart] = 1000;
    p[kStrokeLoopLengthLong] = 5000;
    CAStroke s(c.project, 1);
    EXPECT_EQ(s.GetLoopLength(), 3000);
    EXPECT_EQ(s.GetPlayEndFrame(), 4000);

    // A looped stroke has no fade-out even when looping is switched off.
    SRenderSettings noLoop;
    noLoop.noLoop = 1;
    p[kStrokeStop] = 2000;
    CAStroke nl(c.project, 1);
    nl.SetRenderSettings(noLoop);
    EXPECT_FALSE(nl.IsLoopActive());
    EXPECT_EQ(nl.GetPlayEndFrame(), 4000);
    const auto out = Render(nl, 0, 3000);
    EXPECT_EQ(out[2 * 2500], c.samples[2 * 2500]);

    SChain sc(44100.0, 5000);
    sc.P()[kStrokeLoopEnabled] = 1;
    sc.P()[kStrokeShortLoopEnabled] = 1;
    sc.P()[kStrokeLoopLengthShort] = 200;
    sc.P()[kStrokeLoopXFadeShort] = 10;
    CAStroke shortLoop(sc.project, 1);
    // 20.005 source frames at the tuned rate.
    EXPECT_EQ(shortLoop.GetLoopXFadeFrames(), shortLoop.LengthToFrames(20.005));
}

TEST(FadeVector, CrossFadeGainsByMode)
{
    // A constant left signal in the loop and zeros one loop earlier show the gain of A.
    for (int mode : {0, 1, 2}) {
        CMemoryMedia media;
        CFakeProject project;
        std::vector<float> samples(2 * 4000, 0.0f);
        for (int i = 2000; i < 4000; ++i)
            samples[2 * i] = 1.0f;
        media.Add("/media/test.wav", samples, 2, 35002.0);
        auto& p = project.AddStroke(1, 4000).params;
        p[kStrokeLoopEnabled] = 1;
        p[kStrokeLoopStart] = 2000;
        p[kStrokeLoopLengthLong] = 2000;
        p[kStrokeLoopXFadeLengthLong] = 1000;
        p[kStrokeLoopXFModeLong] = mode;
        CAStroke s(project, 1);
        const auto out = Render(s, 0, 4000);
        const double expected[] = {0.5, 0.570, 0.666};
        EXPECT_NEAR(out[2 * 3500], expected[mode], 0.001) << "mode " << mode;
    }
}

// The same stroke rendered whole and in 16384-frame pieces gives identical frames.
TEST(Chain, LoopedEqualisedStrokeIsIndependentOfChunking)
{
    SChain c(44100.0, 200000);
    LoopWithEqualiser(c);
    CAStroke whole(c.project, 1);
    CAStroke chunked(c.project, 1);
    const int32_t n = whole.GetPlayEndFrame() + 50000;
    const auto a = Render(whole, -500, n);
    const auto b = Render(chunked, -500, n, 16384);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "frame " << int(i / 2) - 500;
}

// A streaming (window) stroke read forward gives the frames of a whole render. (At a loop
// jump a window continues its filters as they are, rather than filtering from frame 0 again.)
TEST(Chain, StreamingForwardReadMatchesWholeRender)
{
    SChain c(44100.0, 100000);
    LoopWithEqualiser(c);
    c.P()[kStrokeLoopEnabled] = 0;
    CAStroke whole(c.project, 1);
    CAStroke streaming(c.project, 1);
    streaming.SetStreaming();
    EXPECT_EQ(Render(streaming, -500, 60000, 3000), Render(whole, -500, 60000));
}

// Render windows (one read from the start, as an export does) give the frames of a whole
// render, past the loop and after a jump back too, and hold less than the whole chain.
TEST(Chain, RenderWindowsGiveTheWholeRenderAndHoldLess)
{
    const struct {
        const char* name;
        void (*setup)(SChain&);
    } cases[] = {
        {"plain", [](SChain&) {}},
        {"loop, cross-fade, equalisers", [](SChain& c) { LoopWithEqualiser(c); }},
        {"equalisers, fade-out, no loop", [](SChain& c) {
             LoopWithEqualiser(c);
             c.P()[kStrokeLoopEnabled] = 0;
             c.P()[kStrokeFadeOutEnable] = 1;
             c.P()[kStrokeFadeOutLength] = 20000;
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SChain c(44100.0, 200000);
        k.setup(c);
        CAStroke whole(c.project, 1);
        CAStroke windowed(c.project, 1);
        windowed.UseRenderWindows();
        const int32_t n = whole.GetPlayEndFrame() + 30000;
        // Room reserved up front, as an export makes it.
        whole.Reserve({0, n});
        windowed.Reserve({0, n});
        const auto expected = Render(whole, 0, n);
        EXPECT_EQ(Render(windowed, 0, n, 16384), expected);
        // At most two stroke-sized buffers (the output and, for a cross-fade, the loop's
        // second) besides windows of a few pieces.
        const uint64_t strokeBytes = uint64_t(n) * 8;
        EXPECT_LE(windowed.GetMemorySize(), 2 * strokeBytes + 8 * 65536 * 8);
        EXPECT_LT(windowed.GetMemorySize(), whole.GetMemorySize());
        // Reads that do not follow on give the same frames (the equaliser takes its whole
        // buffer back): a jump back, and a first read from the middle.
        const auto again = Render(windowed, 5000, 40000, 7000);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin() + 2 * 5000));
        CAStroke late(c.project, 1);
        late.UseRenderWindows();
        const auto middle = Render(late, 20000, 40000, 7000);
        EXPECT_TRUE(std::equal(middle.begin(), middle.end(), expected.begin() + 2 * 20000));
    }
}

// A player's streaming copy reserves its windows ahead (so that the audio thread does not
// grow them); only a single pass's windows reserve nothing.
TEST(Chain, StreamingWindowsReserveAheadAndSinglePassWindowsDoNot)
{
    SChain c(44100.0, 200000);
    const SFrameRange range{0, 150000};
    const uint64_t stage = uint64_t(range.GetLength()) * 8;
    CAStroke streaming(c.project, 1);
    streaming.SetStreaming();
    streaming.Reserve(range);
    // Media, resample, equaliser (main and second) and fade.
    EXPECT_GE(streaming.GetMemorySize(), 5 * stage);
    CAStroke pass(c.project, 1);
    pass.UseRenderWindows();
    pass.Reserve(range);
    // The equaliser's second buffer and the fade only.
    EXPECT_LT(pass.GetMemorySize(), 3 * stage);
}

TEST(Chain, HighCutAboveTheRateStaysFinite)
{
    SChain c(44100.0, 50000);
    c.Zone()[kZoneEqHiCutEnable] = 1;
    c.Zone()[kZoneEqHiCutFreq] = 20000;  // above 0.49 x 35002 Hz
    c.Zone()[kZoneEqMidEnable0] = 1;
    c.Zone()[kZoneEqMidFreq0] = 19000;
    c.Zone()[kZoneEqMidGain0] = 6;
    c.Zone()[kZoneEqMidQ0] = 0;
    CAStroke s(c.project, 1);
    for (float v : Render(s, 0, 40000))
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 8.0f);
}

TEST(EqualizerVector, ElementsInOrderFromTheStrokesOwnZone)
{
    SChain c(35002.0, 1000);
    c.project.AddStroke(2, 1000, 0.0, 7);  // another zone, equaliser on
    c.project.zones[7][kZoneEqLowCutEnable] = 1;
    c.project.zones[7][kZoneEqLowCutFreq] = 50;
    c.project.zones[7][kZoneEqMidEnable1] = 1;
    c.project.zones[7][kZoneEqMidVarGainEn0 + 1] = 1;
    c.project.zones[7][kZoneEqMidVarGainAtcTime0 + 1] = 0.1;
    c.project.zones[7][kZoneEqMidVarGainDcyTime0 + 1] = 0.5;
    c.project.zones[7][kZoneEqMidFreq1] = 500;
    c.project.instrument[kInstEqMidEnable1] = 1;
    c.project.instrument[kInstEqMidFreq1] = 300;

    CVectorMedia m("/media/test.wav");
    CVectorResample r(&m);
    CVectorEqualizer e(&r);
    e.UpdateFromProject(SUpdate(c.project, CChangeAll(), 2));
    ASSERT_TRUE(e.IsProcessing());
    const auto& l = e.GetElements();
    ASSERT_EQ(l.GetCount(), 4u);
    EXPECT_NE(dynamic_cast<CLowCut*>(l.GetElement(0)), nullptr);
    EXPECT_NE(dynamic_cast<CLowCut*>(l.GetElement(1)), nullptr);
    auto* tv = dynamic_cast<CBandTimeVaryingGain*>(l.GetElement(2));
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->GetAttackEnd(), 3500);
    EXPECT_EQ(tv->GetDecayEnd(), 21001);
    EXPECT_NE(dynamic_cast<CBand*>(l.GetElement(3)), nullptr);

    // Stroke 1's zone has no flag on: its frames pass unchanged, whatever zone 7 does.
    c.project.instrument.clear();
    CAStroke plain(c.project, 1);
    const auto out = Render(plain, 100, 800);
    for (int i = 0; i < 800; ++i)
        ASSERT_EQ(out[2 * i + 1], c.samples[2 * (100 + i) + 1]);
    // Without the equaliser only the DC remover runs when asked.
    SRenderSettings dc;
    dc.keepDc = 0;
    plain.SetRenderSettings(dc);
    EXPECT_EQ(Render(plain, 0, 1)[0], 0.0f);
}

// An equaliser edit keeps the filter objects and sets their coefficients to what a new
// equaliser builds; an edit that changes which filters run keeps those of the same kind.
TEST(EqualizerVector, EditsKeepTheFilterObjects)
{
    SChain c(44100.0, 1000);
    LoopWithEqualiser(c);
    CVectorMedia m("/media/test.wav");
    CVectorResample r(&m);
    CVectorEqualizer e(&r);
    e.UpdateFromProject(SUpdate(c.project, CChangeAll(), 1));
    const CElementList& l = e.GetElements();
    std::vector<const CElement*> before;
    for (size_t i = 0; i < l.GetCount(); ++i)
        before.push_back(l.GetElement(i));
    const auto sameAsNew = [&](const char* what) {
        SCOPED_TRACE(what);
        CVectorMedia freshMedia("/media/test.wav");
        CVectorResample freshResample(&freshMedia);
        CVectorEqualizer fresh(&freshResample);
        fresh.UpdateFromProject(SUpdate(c.project, CChangeAll(), 1));
        const CElementList& f = fresh.GetElements();
        ASSERT_EQ(l.GetCount(), f.GetCount());
        for (size_t i = 0; i < l.GetCount(); ++i) {
            ASSERT_EQ(typeid(*l.GetElement(i)), typeid(*f.GetElement(i))) << i;
            const auto* a = dynamic_cast<const CBiquadBase*>(l.GetElement(i));
            const auto* b = dynamic_cast<const CBiquadBase*>(f.GetElement(i));
            for (int k = 0; a && b && k < 6; ++k) {
                EXPECT_EQ(a->GetCoefficients()[k], b->GetCoefficients()[k]) << i << " " << k;
            }
        }
    };
    // The zone's second band is the fifth element (image, two low cuts, the varying band).
    const auto* band = dynamic_cast<const CBiquadBase*>(l.GetElement(4));
    ASSERT_NE(band, nullptr);
    const float b0 = band->GetCoefficients()[3];
    c.Zone()[kZoneEqMidGain1] = 5;
    CFakeChanges gain;
    gain.zone.insert(kZoneEqMidGain1);
    EXPECT_EQ(e.UpdateFromProject(SUpdate(c.project, gain, 1)), 1);
    ASSERT_EQ(l.GetCount(), before.size());
    for (size_t i = 0; i < l.GetCount(); ++i)
        EXPECT_EQ(l.GetElement(i), before[i]) << i;
    EXPECT_NE(band->GetCoefficients()[3], b0);
    sameAsNew("band gain");

    // The varying band off: a fixed band takes its place; the elements after it are kept.
    c.Zone()[kZoneEqMidVarGainEn0] = 0;
    CFakeChanges varying;
    varying.zone.insert(kZoneEqMidVarGainEn0);
    e.UpdateFromProject(SUpdate(c.project, varying, 1));
    ASSERT_EQ(l.GetCount(), before.size());
    EXPECT_EQ(l.GetElement(0), before[0]);
    EXPECT_EQ(l.GetElement(4), before[4]);
    EXPECT_NE(dynamic_cast<const CBand*>(l.GetElement(3)), nullptr);
    sameAsNew("varying band off");

    // Fewer filters, then more again.
    c.Zone()[kZoneEqHiCutEnable] = 0;
    CFakeChanges hiCut;
    hiCut.zone.insert(kZoneEqHiCutEnable);
    e.UpdateFromProject(SUpdate(c.project, hiCut, 1));
    EXPECT_EQ(l.GetCount(), before.size() - 2);
    sameAsNew("high cut off");
    c.Zone()[kZoneEqHiCutEnable] = 1;
    e.UpdateFromProject(SUpdate(c.project, hiCut, 1));
    EXPECT_EQ(l.GetCount(), before.size());
    sameAsNew("high cut on");
}

// Incremental re-render after one parameter edit equals a fresh render of the edited stroke.
TEST(Chain, SingleEditsRerenderLikeAFreshStroke)
{
    struct SEdit {
        const char* name;
        int param;
        double value;
        bool zone;
    } edits[] = {
        {"end clamps the loop", kStrokeEnd, 115000, false},
        {"end shortens more", kStrokeEnd, 100000, false},
        {"end grows", kStrokeEnd, 190000, false},
        {"loop start", kStrokeLoopStart, 58000, false},
        {"loop length", kStrokeLoopLengthLong, 50000, false},
        {"cross-fade length", kStrokeLoopXFadeLengthLong, 9000, false},
        {"cross-fade mode", kStrokeLoopXFModeLong, 2, false},
        {"loop off", kStrokeLoopEnabled, 0, false},
        {"stop", kStrokeStop, 150000, false},
        {"fade-out length", kStrokeFadeOutLength, 3000, false},
        {"fade-out on", kStrokeFadeOutEnable, 1, false},
        {"fade-in length", kStrokeFadeInLength, 900, false},
        {"fade-in off", kStrokeFadeInEnable, 0, false},
        {"start", kStrokeStart, 1500, false},
        {"second start", kStrokeStartSecondary, 3000, false},
        {"zone band gain", kZoneEqMidGain1, 2, true},
        {"zone high cut", kZoneEqHiCutFreq, 20000, true},
        {"zone low cut", kZoneEqLowCutFreq, 120, true},
        {"varying band attack", kZoneEqMidVarGainAtcTime0, 0.1, true},
        {"varying band off", kZoneEqMidVarGainEn0, 0, true},
        {"zone band off", kZoneEqMidEnable1, 0, true},
        {"zone third band on", kZoneEqMidEnable2, 1, true},
        {"image", kZoneImagingL, 0.5, true},
        {"imaging off", kZoneImagingEnable, 0, true},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        SChain c(44100.0, 200000);
        LoopWithEqualiser(c);
        c.P()[kStrokeFadeOutLength] = 2000;
        CAStroke s(c.project, 1);
        const int32_t n = 170000;
        Render(s, 0, n, 16384);
        (e.zone ? c.Zone() : c.P())[e.param] = e.value;
        CFakeChanges changes;
        (e.zone ? changes.zone : changes.stroke).insert(e.param);
        s.UpdateFromProject(c.project, changes);
        CAStroke fresh(c.project, 1);
        const auto a = Render(s, 0, n, 16384);
        const auto b = Render(fresh, 0, n);
        ASSERT_EQ(s.GetPlayEndFrame(), fresh.GetPlayEndFrame());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i], b[i]) << "frame " << i / 2;
    }
}
