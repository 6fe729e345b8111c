// The zero-crossing searches and the cycle measurement against a reference that reads every
// 0.2 s window afresh (the searches' first form), on strokes over files sox makes: the
// results must be the same bit for bit, whether the search cuts its windows from one
// rendered region or, with a filter running on from read to read, reads them in order.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AStroke.h"
#include "audio/BlockBuffer.h"
#include "audio/ProjectAudio.h"
#include "audio/SearchBuffers.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamSet.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "tests/support/TestAudio.h"

using namespace NAudio;

namespace {

// The reference: one window rendered per search, as Seek and Read give it.
std::vector<float> ReadWindow(CAStroke& s, int32_t first, int32_t n)
{
    std::vector<float> buf(static_cast<size_t>(n));
    s.Seek(0, first);
    s.Read(n, buf.data());
    s.EndRead();
    return buf;
}

// Each pass cuts a window starting at the current frame, takes its first crossing and continues
// from the frame after it, so count 4 walks to the fourth crossing. When a window holds none, the
// walk ends early and the last crossing found is returned, or the start frame itself if there was
// none.
double RefForward(CAStroke& s, int32_t frame, unsigned count)
{
    double result = frame;
    const int32_t n = SearchWindowFrames(s.GetSampleRate());
    int32_t from = frame;
    for (unsigned c = 0; c < count && n >= 2; ++c) {
        const std::vector<float> buf = ReadWindow(s, from, n);
        int32_t j = 0;
        // The test needs a pair, so a zero in the window's last slot is not noticed. A pair whose
        // right sample is exactly zero has product zero and is caught one step later, as the left
        // sample.
        for (; j + 1 < n; ++j)
            if (buf[j] * buf[j + 1] < 0.0f || buf[j] == 0.0f)
                break;
        if (j + 1 >= n)
            break;
        const float x0 = buf[j], x1 = buf[j + 1];
        // The fraction is a straight line between the two samples, computed in double: with j =
        // 10, x0 = 0.2 and x1 = -0.6 it gives 10 + 0.2 / 0.8 = 10.25. An exact zero needs no
        // fraction. Another order of operations could change the last bit and fail the comparison.
        result = from + (x0 * x1 < 0.0f ? j - double(x0) / (double(x1) - double(x0)) : double(j));
        // Continuing at the right-hand sample of the pair keeps the same crossing from being found
        // twice.
        from = FrameNumber(double(from) + j + 1);
    }
    return result;
}

// Mirror of the forward walk: the window ends at the current frame, so buf[n - 1] is that frame
// and j counts back from it. The pair under test is the frames from + j and from + j + 1,
// beginning with the start frame and its predecessor.
double RefBackward(CAStroke& s, int32_t frame, unsigned count)
{
    double result = frame;
    const int32_t n = SearchWindowFrames(s.GetSampleRate());
    int32_t from = frame;
    for (unsigned c = 0; c < count && n >= 2; ++c) {
        const std::vector<float> buf = ReadWindow(s, FrameNumber(double(from) - n + 1), n);
        int32_t j = -1;
        // Zero is tested on the earlier sample of the pair, so a zero lying exactly on the start
        // frame is not reported.
        for (; j >= -(n - 1); --j)
            if (buf[n + j] * buf[n - 1 + j] < 0.0f || buf[n - 1 + j] == 0.0f)
                break;
        if (j < -(n - 1))
            break;
        const float f = buf[n - 1 + j], e = buf[n + j];
        // Here f is the earlier sample and e the later one: j = -3, f = -0.1 and e = 0.3 give -3 +
        // 0.1 / 0.4 = -2.75, a position 2.75 frames before the start.
        result = from + (e * f < 0.0f ? j - double(f) / (double(e) - double(f)) : double(j));
        // The earlier sample becomes the later one of the next first pair, so neither a sign
        // change nor an exact zero is counted again.
        from = FrameNumber(double(from) + j);
    }
    return result;
}

// The two searches start three frames beyond the target on either side and so overlap around it.
// -1.0 marks a target past the end frame. On a tie the forward result wins.
double RefNearest(CAStroke& s, int32_t frame)
{
    if (frame > s.GetEndFrame())
        return -1.0;
    // The backward window is read before the forward one. With a filter whose state runs on,
    // swapping the two calls would change the samples both of them see.
    const double back = RefBackward(s, FrameNumber(double(frame) + 3), 1);
    const double fwd = RefForward(s, FrameNumber(double(frame) - 3), 1);
    // A search that finds nothing returns its own start, which still competes at distance 3. Over
    // silent frames the searches stop at frame + 2 and frame - 3, so the backward result is taken.
    return std::abs(fwd - frame) > std::abs(back - frame) ? back : fwd;
}

// Follows the signal cycle by cycle: it steps one nominal period on from the last crossing, snaps
// to the nearest crossing there, and averages the plausible intervals. At most 49 crossings are
// added to the start.
bool RefMeasure(CAStroke& s, double period, double start, double& average)
{
    average = period;
    // The accepted band is just under a semitone either way: a period of 100 frames admits
    // intervals from about 94.4 to 105.9.
    const double low = std::pow(2.0, -0.0825) * period, high = std::pow(2.0, 0.0825) * period;
    std::vector<double> pos{start};
    for (int i = 1; i < 50; ++i) {
        const int32_t d = FrameNumber(period + pos.back());
        if (d > s.GetEndFrame())
            break;
        const double x = RefNearest(s, d);
        if (x == -1.0)
            break;
        pos.push_back(x);
    }
    double sum = 0.0;
    int used = 0;
    // The bound leaves out the last interval, so 50 positions give 48 candidates and two positions
    // give none.
    for (size_t k = 1; k + 1 < pos.size(); ++k) {
        const double interval = pos[k] - pos[k - 1];
        if (interval >= low && interval <= high) {
            sum += interval;
            ++used;
        }
    }
    // On failure the average keeps the nominal period assigned at the top, which the test compares
    // too.
    if (pos.size() <= 2 || used == 0)
        return false;
    average = sum / used;
    return true;
}

// std::to_string prints six decimals, so two values differing in the last bit would look alike;
// the integer shows the difference.
std::string Bits(double v)
{
    return std::to_string(v) + " (" + std::to_string(std::bit_cast<uint64_t>(v)) + ")";
}

struct SSignal {
    const char* name;
    int rate;
    int channels;
    const char* synth;  // sox's synth arguments
    double frequency;   // the nominal pitch the cycle measurement is given
};

struct SSettings {
    const char* name;
    SRenderSettings settings;
    bool lowCut;       // the zone's low cut on
    bool framesAlone;  // RendersFramesAlone expected
};

// The arguments are positional in the table below. The "DC remover" row differs from "length
// search" in keepDc alone, and the "low cut" row has the same settings and differs through the
// zone.
SRenderSettings Settings(int rateMode, int keepDc, int noLoop, int noLoopTuning, int noEqualizer)
{
    SRenderSettings s;
    s.rateMode = rateMode;
    s.keepDc = keepDc;
    s.noLoop = noLoop;
    s.noLoopTuning = noLoopTuning;
    s.noEqualizer = noEqualizer;
    return s;
}

}  // namespace

TEST(CrossingWindows, SearchesMatchWindowByWindowReadsBitForBit)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const SSignal signals[] = {
        {"sine", 44100, 1, "2 sine 441", 441.0},
        {"square", 48000, 1, "2 square 220 gain -6", 220.0},
        {"slow square", 44100, 1, "2 square 7 gain -6", 7.0},  // crossings far apart: swept
        {"noise", 44100, 1, "2 whitenoise gain -12", 300.0},
        {"silence", 44100, 1, "2 sine 441 vol 0", 441.0},
        {"pluck", 22050, 1, "2 pluck 110", 110.0},
        {"stereo", 44100, 2, "2 sine 300 sine 500", 300.0},
        {"short file", 44100, 1, "0.1 sine 1000", 1000.0},
    };
    // The short-loop length search, the loop-start search, a looping rendering, and two with
    // a filter: the DC remover, and the zone's low cut, whose state runs on from read to read
    // (windows are then read in the searches' order).
    const SSettings settingsTable[] = {
        {"length search", Settings(1, 1, 1, 1, 0), false, true},
        {"begin search", Settings(0, 1, 1, 0, 1), false, true},
        {"looping", Settings(1, 1, 0, 0, 1), false, true},
        {"DC remover", Settings(1, 0, 1, 1, 0), false, false},
        {"low cut", Settings(1, 1, 1, 1, 0), true, false},
    };
    bool resampled = false;
    for (const SSignal& sig : signals) {
        VaskTest::CScratchDir dir;
        const std::filesystem::path wav = dir / "tone.wav";
        std::string args = "-n -r " + std::to_string(sig.rate) + " -b 16 -c " + std::to_string(sig.channels) + " '";
        args += wav.string();
        args += "' synth ";
        args += sig.synth;
        ASSERT_TRUE(VaskTest::RunSox(args)) << sig.name;
        Project::CProject project;
        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        // std::stod reads the leading duration and stops at the waveform name: "2 pluck 110" at
        // 22050 Hz gives 44100 frames. A synth string must therefore begin with its length in
        // seconds.
        const double frames = std::floor(sig.rate * std::stod(sig.synth));
        const int id = project.CreateStroke(media, 0.5, 60, 0, 0.0, frames, -1.0, -1.0, true, frames / 3.0,
                                            frames / 3.0, true, Project::ESearch::kUp, true);
        Project::CStroke& stroke = *project.GetStroke(id);
        // A tuned short loop: the length search renders at a rate other than the file's.
        for (auto [param, value] : {std::pair{Project::kStrokeShortLoopEnabled, 1.0},
                                    std::pair{Project::kStrokeLoopLengthShort, 100.3}})
            ASSERT_NE(project.SetStrokeParamValue(stroke, param,
                                                  Project::CParamValue(stroke.GetParam(param).GetType(), value)),
                      Project::kSetRejected);

        for (const SSettings& set : settingsTable) {
            SCOPED_TRACE(testing::Message() << sig.name << ", " << set.name);
            Project::CZone& zone = *project.GetStrokeZone(id);
            // The project is shared by the rows of the table, so the flag is written for false as
            // well as true.
            project.SetZoneParam(zone, Project::kZoneEqLowCutEnable, Project::CParamValue::Flag(set.lowCut));
            project.SetZoneParam(zone, Project::kZoneEqLowCutFreq, Project::CParamValue::Real(150.0));
            const std::shared_ptr<CAStroke> base = GetAudioStrokeCopy(project, stroke);
            base->SetStreaming();
            base->SetRenderSettings(set.settings);
            // Pins down which way of reading a row exercises; otherwise a row could pass without
            // testing the path it is there for.
            ASSERT_EQ(base->RendersFramesAlone(), set.framesAlone);
            resampled = resampled || base->GetSampleRate() != base->GetSourceSampleRate();
            const int32_t end = base->GetEndFrame();
            const int32_t n = SearchWindowFrames(base->GetSampleRate());
            // The list covers starts before frame 0, at both edges and past the end. For the
            // nearest search, 3 puts the forward start on frame 0, end - 3 puts the backward start
            // on the end frame, and end + 1 must give -1.0.
            const int32_t positions[] = {-9000, 0,       3,       72, end / 2, base->GetLoopStart(),
                                         end - n, end - 3, end, end + 1, end + 10000};
            // Each comparison starts both from the same state (a filter's state included).
            auto check = [&](const char* what, int32_t at, auto&& fast, auto&& ref) {
                const std::shared_ptr<CAStroke> a = base->Clone(), b = base->Clone();
                const double x = fast(*a), y = ref(*b);
                // Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 count as
                // different.
                EXPECT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y))
                    << what << " at " << at << ": " << Bits(x) << " against " << Bits(y);
            };
            for (int32_t at : positions) {
                for (unsigned count : {1u, 4u}) {
                    check("forward", at, [&](CAStroke& s) { return s.FindZeroCrossingForward(at, count); },
                          [&](CAStroke& s) { return RefForward(s, at, count); });
                    check("backward", at, [&](CAStroke& s) { return s.FindZeroCrossingBackward(at, count); },
                          [&](CAStroke& s) { return RefBackward(s, at, count); });
                }
                check("nearest", at, [&](CAStroke& s) { return s.FindNearestZeroCrossing(at); },
                      [&](CAStroke& s) { return RefNearest(s, at); });
            }
            // Searches from every frame up to 1100 frames before and after a crossing that
            // stands alone: it lies at each place a window can hold it.
            if (sig.frequency < 20.0 && &set == &settingsTable[0]) {
                // The crossing lies between c and c + 1. At 44100 Hz a 7 Hz square changes sign
                // about every 3150 frames, so 1100 steps to either side do not reach a neighbour.
                const int32_t c = int32_t(std::floor(RefForward(*base->Clone(), end / 2, 1)));
                for (int32_t k = 1; k <= 1100; ++k) {
                    check("forward sweep", c - k, [&](CAStroke& s) { return s.FindZeroCrossingForward(c - k, 1); },
                          [&](CAStroke& s) { return RefForward(s, c - k, 1); });
                    check("backward sweep", c + 1 + k,
                          [&](CAStroke& s) { return s.FindZeroCrossingBackward(c + 1 + k, 1); },
                          [&](CAStroke& s) { return RefBackward(s, c + 1 + k, 1); });
                }
            }
            const double period = base->GetSampleRate() / sig.frequency;
            // The fraction makes the start resemble an interpolated crossing, so the conversion of
            // start plus period to a frame number is exercised as well.
            for (double start : {double(end / 2) + 0.37}) {
                bool okFast = false, okRef = false;
                check("cycle", int32_t(start),
                      [&](CAStroke& s) {
                          double avg = 0.0;
                          okFast = s.MeasureCycleLength(period, start, avg);
                          return avg;
                      },
                      [&](CAStroke& s) {
                          double avg = 0.0;
                          okRef = RefMeasure(s, period, start, avg);
                          return avg;
                      });
                EXPECT_EQ(okFast, okRef) << "cycle from " << start;
            }
            // The crossing nearest a frame and the measurement from it, as the short-loop length
            // search asks for them.
            for (int32_t at : {base->GetLoopStart(), end - 3}) {
                double startFast = 0.0, startRef = 0.0;
                check("nearest, then cycle", at,
                      [&](CAStroke& s) {
                          double avg = 0.0;
                          startFast = s.MeasureCycleLengthNear(at, period, avg);
                          return avg;
                      },
                      [&](CAStroke& s) {
                          // Both steps run on the same clone, so a filter's state passes from the
                          // nearest search into the measurement.
                          startRef = RefNearest(s, at);
                          double avg = 0.0;
                          RefMeasure(s, period, startRef, avg);
                          return avg;
                      });
                EXPECT_EQ(std::bit_cast<uint64_t>(startFast), std::bit_cast<uint64_t>(startRef)) << "near " << at;
            }
        }
        // Runs once the signal's stroke copies are released and before its project and folder are
        // destroyed; the next signal's file is again called tone.wav.
        ClearAudioCaches();
    }
    EXPECT_TRUE(resampled) << "no case rendered through the resampler";
}
