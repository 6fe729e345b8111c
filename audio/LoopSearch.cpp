/*
 * Searches a stroke's audio for loop points: a quiet frame, a zero crossing for the short loop's
 * start, and a short-loop length built from measured cycles. The quiet-frame search reads the
 * stroke it is given and ends the read afterwards. The other two fetch a copy, put their own
 * render settings on it and measure there, then compare the loop with the stroke's end marker and
 * report the outcome in pastEnd.
 */
#include "audio/LoopSearch.h"

#include <algorithm>
#include <cmath>

#include "audio/AStroke.h"
#include "audio/BlockBuffer.h"
#include "audio/ProjectAudio.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Stroke.h"

namespace NAudio {

namespace {

// Frames before which the quiet-frame search never lands (the ramp at the stroke start).
constexpr int32_t kFirstQuietFrame = 72;

int32_t Rounded(double x)
{
    return FrameNumber(x + 0.5);
}

int32_t QuietFrameMono(CAStroke& stroke, int32_t target)
{
    target = std::max(target, kFirstQuietFrame);
    int32_t r = Rounded(stroke.FindNearestZeroCrossing(target));
    // The nearest crossing may lie before the target: for target 80 it can be 60, inside the ramp,
    // and then the search goes forward from 80.
    if (r < kFirstQuietFrame)
        r = Rounded(stroke.FindZeroCrossingForward(target, 1));
    return r;
}

// The first frame of the lowest level (largest absolute sample over the channels).
int32_t QuietFrameMulti(CAStroke& stroke, int32_t target, int32_t limit)
{
    const int64_t c = stroke.GetCycleLength();
    const auto bound = [limit](int64_t v) {
        return int32_t(v < kFirstQuietFrame ? kFirstQuietFrame : std::min<int64_t>(v, limit));
    };
    // Five cycles to each side, within 72 and the limit: target 1000, cycle 100 and limit 1300
    // give 500 to 1300. With limit and target at 50, lo is 72 and hi 50, so nothing is searched.
    const int32_t lo = bound(target - 5 * c), hi = bound(target + 5 * c);
    if (lo > hi)
        return 0;
    // Above full scale, so the first frame read normally wins; the strict comparison below keeps
    // the earlier of two equal frames.
    float best = 2.0f;
    int32_t bestFrame = lo;
    float frame[2] = {0.0f, 0.0f};
    stroke.Seek(-1, lo);
    const int channels = std::clamp(stroke.GetChannelCount(), 1, 2);
    for (int32_t f = lo; f <= hi; ++f) {
        stroke.Read(1, frame);
        float level = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
            level = std::max(level, std::abs(frame[ch]));
        if (level < best) {
            best = level;
            bestFrame = f;
        }
    }
    return bestFrame;
}

double StrokeValue(const Project::CStroke& stroke, int param)
{
    return stroke.GetNumber(param);
}

}  // namespace

StrokeFramePos FindNearestQuietFrame(CAStroke& stroke, int32_t frame)
{
    // The last frame before the loop start, or before the stop when no loop is active.
    const int32_t limit =
        FrameNumber(double(stroke.IsLoopActive() ? stroke.GetLoopStart() : stroke.GetStopFrame()) - 1);
    const int32_t target = std::min(frame, limit);
    StrokeFramePos pos;
    pos.frame = stroke.GetChannelCount() > 1 ? QuietFrameMulti(stroke, target, limit)
                                             : QuietFrameMono(stroke, target);
    stroke.EndRead();
    return pos;
}

ShortLoopBeginResult FindShortLoopBegin(const Project::CProject& project, const Project::CStroke& stroke,
                                        int kind, unsigned count)
{
    const std::shared_ptr<CAStroke> copy = GetAudioStrokeCopy(project, stroke);
    copy->SetStreaming();
    // Names all changes for any stroke, so the copy is updated from the project before its loop
    // start is read.
    Project::CSyncInfo all(Project::ESync::kAll);
    all.SetAnyId(Project::kSyncStroke);
    copy->UpdateFromProject(CProjectAccess(project), CSyncChanges(all));
    SRenderSettings settings;
    settings.rateMode = 0;
    settings.keepDc = 1;
    settings.noLoop = 1;
    settings.noLoopTuning = 0;
    settings.noEqualizer = 1;
    copy->SetRenderSettings(settings);

    const int32_t ls = copy->GetLoopStart();
    int32_t frame = ls;
    switch (kind) {
    case kLoopBeginNearest: frame = Rounded(copy->FindNearestZeroCrossing(ls)); break;
    // Starting two frames away keeps a crossing at the loop start from being found again: from
    // 1000 the search begins at 998, or at 1002 for the next one.
    case kLoopBeginPrevious:
        frame = Rounded(copy->FindZeroCrossingBackward(FrameNumber(double(ls) - 2), count));
        break;
    case kLoopBeginNext:
        frame = Rounded(copy->FindZeroCrossingForward(FrameNumber(double(ls) + 2), count));
        break;
    default: break;
    }
    ShortLoopBeginResult r;
    r.loopStart = copy->ToSourcePos(frame);
    // Back in source frames, the unit of both parameters. A loop ending exactly on the end marker
    // still fits.
    const double loopEnd = r.loopStart + StrokeValue(stroke, Project::kStrokeLoopLengthShort);
    r.pastEnd = loopEnd <= StrokeValue(stroke, Project::kStrokeEnd) ? 0 : 1;
    return r;
}

ShortLoopLengthResult FindShortLoopLength(const Project::CProject& project, const Project::CStroke& stroke,
                                          int cycles, double frequency)
{
    ShortLoopLengthResult r;
    // Failure until proved otherwise, so an unusable frequency returns as past the end.
    r.pastEnd = 1;
    if (!(frequency > 0.0) || !std::isfinite(frequency))
        return r;
    const std::shared_ptr<CAStroke> copy = GetAudioStrokeCopy(project, stroke);
    copy->SetStreaming();
    SRenderSettings settings;
    settings.rateMode = 1;
    settings.keepDc = 1;
    settings.noLoop = 1;
    settings.noLoopTuning = 1;
    settings.noEqualizer = 0;
    copy->SetRenderSettings(settings);

    const double period = copy->GetSampleRate() / frequency;
    // The nominal period stands if the measurement writes nothing.
    double average = period;
    copy->MeasureCycleLengthNear(copy->GetLoopStart(), period, average);
    // Fractions are kept: 3 cycles of 100.5 frames give 301.5.
    r.length = cycles * average;
    r.pastEnd = StrokeValue(stroke, Project::kStrokeLoopStart) + r.length >
                        StrokeValue(stroke, Project::kStrokeEnd)
                    ? 1
                    : 0;
    return r;
}

ShortLoopLengthResult FindShortLoopLength(const Project::CStroke& stroke, int cycles, double frequency)
{
    const Project::CProject* project = Project::GetCurrentProject();
    // A missing project is reported like any other failed search.
    if (!project)
        return ShortLoopLengthResult{1, 0.0};
    return FindShortLoopLength(*project, stroke, cycles, frequency);
}

}  // namespace NAudio
