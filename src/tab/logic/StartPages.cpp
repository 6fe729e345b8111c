/*
 * Converts between slider places, source positions and frames, and writes the results to the
 * project. The first half is plain arithmetic without project access; the second half applies it
 * to strokes and the preset. A second start goes through a quiet-frame search before it is stored,
 * so the stored position can differ from the one asked for. The search works on frames of a
 * rendering while parameters hold source positions, so values are converted there and back. Edits
 * made of several writes are grouped in one CSyncScope or one CStrokeEdit.
 */
#include "src/tab/logic/StartPages.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/string.h>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/LoopSearch.h"
#include "audio/ProjectAudio.h"
#include "project/EmbeddedPreset.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/StrokeEdit.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/globalprogress/Progress.h"

namespace TabLogic {

std::optional<int> StartSliderDelta(int position, int sliderMin, int sliderMax, double begin, double end, double start)
{
    const int range = sliderMax - sliderMin;
    if (range <= 0)
        return std::nullopt;
    // On a slider 0..100 over 1000..5000, place 25 is 1000 + 25 * 4000 / 100 = 2000. From a start
    // of 1500.5 the delta is 499.5, cut to 499.
    const double target = begin + double(position) * (end - begin) / double(range);
    const double delta = std::trunc(target - start);
    // Clamping leaves a NaN as it is, and casting that to int is undefined, so it is refused
    // first.
    if (!std::isfinite(delta))
        return std::nullopt;
    // The bounds are symmetric, one short of the lowest int, so the delta can be negated without
    // overflow.
    return int(std::clamp(delta, -2147483647.0, 2147483647.0));
}

int StartSliderPosition(int sliderMin, int sliderMax, double begin, double end, double start)
{
    const double length = end - begin;
    // The negated test also catches a NaN length, which a plain "length <= 0.0" would let through.
    if (!(length > 0.0))
        return 0;
    // Adding half a place before the cut rounds to the nearest place: on 0..100 a start two thirds
    // along gives 66.67 + 0.5, cut to 67.
    const double position = double(sliderMax - sliderMin) * (start - begin) / length + 0.5;
    return int(std::trunc(std::clamp(position, double(sliderMin), double(sliderMax))));
}

double FadeInSliderLength(int position, int sliderMin, int sliderMax, double oneSecond)
{
    const int range = sliderMax - sliderMin;
    if (range <= 0)
        return 0.0;
    // With one second of 44100 units and a slider 0..200, place 50 is a fade of 11025 units.
    return double(position) * oneSecond / double(range);
}

int FadeInSliderPosition(int sliderMin, int sliderMax, double length, double oneSecond)
{
    if (!(oneSecond > 0.0))
        return 0;
    // A fade longer than one second rests at the slider's end: two seconds on 0..200 give 400.5,
    // held at 200.
    const double position = length / oneSecond * double(sliderMax - sliderMin) + 0.5;
    return int(std::trunc(std::clamp(position, double(sliderMin), double(sliderMax))));
}

int64_t SecondStartLimit(bool loopEnabled, int64_t loopStartFrame, int64_t stopFrame)
{
    // A loop starting at frame 0 or a stop at frame 1 gives a limit of 0, which the two slider
    // functions below answer with nullopt and 0.
    return loopEnabled ? loopStartFrame : stopFrame - 1;
}

std::optional<int64_t> SecondStartSliderFrame(int position, int sliderMax, int64_t limit)
{
    if (limit <= 0 || sliderMax <= 0)
        return std::nullopt;
    // Place 50 of 200 with a limit of 1001 is 250.25, cut to frame 250.
    return int64_t(std::trunc(double(position) / double(sliderMax) * double(limit)));
}

int SecondStartSliderPosition(int sliderMax, int64_t frame, int64_t limit)
{
    if (limit <= 0)
        return 0;
    const double position = double(sliderMax) * (double(frame) / double(limit));
    // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined for
    // bounds in the wrong order.
    return int(std::trunc(std::clamp(position, 0.0, double(std::max(sliderMax, 0)))));
}

double SecondStartStep(double current, int delta, bool loopEnabled, double start, double loopStart)
{
    double d = current + delta;
    // Two separate tests stay defined even if start lies past loopStart, where std::clamp would
    // not. With a start of 100 and a loop start of 500, 499 stepped by 3 gives 500.
    if (loopEnabled) {
        if (d < start)
            d = start;
        else if (d > loopStart)
            d = loopStart;
    }
    return d;
}

namespace {

// Indexed by the release value itself, so order and count must match 0..kReleaseMax; a text too
// few would leave a null pointer at the end. Neighbours can share a text, as 97 and 98 both read
// "11 s", so a value cannot be found back from its text.
const char* const kReleaseTexts[kReleaseMax + 1] = {
    "3.0 ms", "3.5 ms", "4.0 ms", "4.6 ms", "5.3 ms", "6.0 ms", "6.9 ms", "7.9 ms", "9.0 ms", "10 ms",
    "12 ms",  "13 ms",  "15 ms",  "17 ms",  "19 ms",  "21 ms",  "23 ms",  "26 ms",  "29 ms",  "33 ms",
    "36 ms",  "41 ms",  "45 ms",  "50 ms",  "55 ms",  "61 ms",  "68 ms",  "75 ms",  "82 ms",  "91 ms",
    "100 ms", "110 ms", "120 ms", "132 ms", "144 ms", "158 ms", "173 ms", "188 ms", "206 ms", "224 ms",
    "244 ms", "265 ms", "288 ms", "313 ms", "340 ms", "368 ms", "399 ms", "432 ms", "467 ms", "505 ms",
    "545 ms", "588 ms", "634 ms", "683 ms", "736 ms", "792 ms", "851 ms", "915 ms", "983 ms", "1.05 s",
    "1.13 s", "1.21 s", "1.30 s", "1.39 s", "1.49 s", "1.59 s", "1.70 s", "1.82 s", "1.94 s", "2.07 s",
    "2.21 s", "2.36 s", "2.51 s", "2.67 s", "2.85 s", "3.03 s", "3.22 s", "3.42 s", "3.64 s", "3.86 s",
    "4.10 s", "4.35 s", "4.61 s", "4.89 s", "5.18 s", "5.49 s", "5.81 s", "6.15 s", "6.50 s", "6.88 s",
    "7.27 s", "7.68 s", "8.11 s", "8.57 s", "9.04 s", "9.54 s", "10 s",   "11 s",   "11 s",   "12 s",
    "12 s",   "13 s",   "14 s",   "14 s",   "15 s",   "16 s",   "17 s",   "18 s",   "19 s",   "20 s",
    "20 s",   "22 s",   "23 s",   "24 s",   "25 s",   "26 s",   "27 s",   "29 s",   "30 s",   "31 s",
    "33 s",   "34 s",   "36 s",   "38 s",   "39 s",   "41 s",   "43 s",   "45 s",
};

}  // namespace

const char* ReleaseText(int value)
{
    if (value < 0 || value > kReleaseMax)
        return "";
    return kReleaseTexts[value];
}

int ReleaseButtonIndex(int value)
{
    // Only an exact match counts: 23 gives index 1, while 24 gives -1 although it lies beside it.
    for (size_t i = 0; i < kReleaseButtonValues.size(); ++i)
        if (kReleaseButtonValues[i] == value)
            return int(i);
    return -1;
}

// The index into the set is also the index into kReleaseButtonValues, so both arrays must keep the
// same length and order.
int ReleaseFromButtons(const std::array<bool, 10>& set)
{
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i])
            return kReleaseButtonValues[i];
    return kReleaseButtonValues[0];
}

// A delta of 0 makes this a plain clamp, which SetPresetChoices relies on.
int StepRelease(int value, int delta) { return std::clamp(value + delta, 0, kReleaseMax); }

}  // namespace TabLogic


namespace TabLogic {

std::optional<double> SnappedSecondStart(Project::CProject& project, const Project::CStroke& stroke, double position)
{
    const std::shared_ptr<NAudio::CAStroke> audio = NAudio::GetAudioStroke(project, stroke);
    if (!audio)
        return std::nullopt;
    // The position becomes a frame of this stroke's own rendering for the search, and the frame
    // found is turned back into a source position for the parameter.
    const int32_t frame = audio->ToFrame(position);
    return audio->ToSourcePos(NAudio::FindNearestQuietFrame(*audio, frame).GetFrame());
}

int SetSecondStartsSnapped(Project::CProject& project, const std::function<double(const Project::CStroke&)>& target,
                           Progress::CProgress* progress)
{
    if (progress) {
        progress->SetText(wxS("Applying alternate starts..."));
        progress->SetProgress(0);
    }
    const int32_t count = project.GetStrokeCount();
    int32_t done = 0;
    int written = 0;
    {
        // The block closes the scope before the final text is set, so the message appears only
        // after the grouped change has ended.
        Project::CSyncScope scope(project);
        for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
            for (const auto& stroke : (*zone)->GetStrokes()) {
                if (const std::optional<double> snapped = SnappedSecondStart(project, *stroke, target(*stroke))) {
                    // Each stroke is written directly, without regard to focus or selection. The
                    // write happens while the zone's strokes are being walked, so it must not add
                    // or remove strokes.
                    project.SetStrokeParam(*stroke, Project::kStrokeStartSecondary, Project::CParamValue::Real(*snapped),
                                           Project::EStrokeSet::kPlain);
                    ++written;
                }
                // Skipped strokes count as well, so the percentage follows the strokes visited and
                // not those written: 3 of 8 shows 37.
                ++done;
                if (progress)
                    progress->SetProgress(count > 0 ? int(double(done) / count * 100.0) : 100);
            }
        }
    }
    if (progress)
        progress->SetText(wxS("Alternate starts applied."));
    return written;
}

// The value is written as given, so a caller with an unchecked number must clamp it first, as
// StepPresetRelease does.
void SetPresetRelease(Project::CProject& project, int value)
{
    project.SetPresetParam(Project::kPresetRelease, Project::CParamValue::Int(value));
}

void StepPresetRelease(Project::CProject& project, int delta)
{
    const int current = project.GetPreset().GetParam(Project::kPresetRelease).AsInt();
    SetPresetRelease(project, StepRelease(current, delta));
}

void SetPresetChoices(Project::CProject& project, int attack, int decay, std::optional<int> release,
                      const std::vector<std::pair<int32_t, int>>& others)
{
    Project::CSyncScope scope(project);
    const auto write = [&project](int32_t param, int value) {
        project.SetPresetParam(param, Project::CParamValue::Int(value));
    };
    write(Project::kPresetAtkVelocityAmount, attack);
    write(Project::kPresetDecay, decay);
    // A given release passes through StepRelease with a delta of 0 just for the clamp, so 130
    // becomes 127. Without one, the stored value is written back unchanged.
    write(Project::kPresetRelease,
          release ? StepRelease(*release, 0) : project.GetPreset().GetParam(Project::kPresetRelease).AsInt());
    // These writes come last, so a pair naming one of the three parameters above replaces the
    // value just written, and of two pairs with the same parameter the later one stands.
    for (const auto& [param, value] : others)
        write(param, value);
}

bool CopyFadeInToAll(Project::CProject& project)
{
    // The focused stroke is asked for only once the focus is known to be valid; both failures end
    // up as the same null.
    const Project::CStroke* focused = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    if (!focused)
        return false;
    Project::CSyncScope scope(project);
    // Both values are copied before the loop, so the writes below cannot alter what is being
    // handed out.
    const Project::CParamValue enable = focused->GetParam(Project::kStrokeFadeInEnable);
    const Project::CParamValue length = focused->GetParam(Project::kStrokeFadeInLength);
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
        if (!(*zone)->GetParam(Project::kZoneIsEnabled).AsBool())
            continue;
        for (const auto& stroke : (*zone)->GetStrokes()) {
            // The focused stroke is recognised by its id and left out, as it already holds both
            // values.
            if (!stroke->GetParam(Project::kStrokeIsEnabled).AsBool() || stroke->GetId() == focused->GetId())
                continue;
            project.SetStrokeParam(*stroke, Project::kStrokeFadeInEnable, enable, Project::EStrokeSet::kPlain);
            project.SetStrokeParam(*stroke, Project::kStrokeFadeInLength, length, Project::EStrokeSet::kPlain);
        }
    }
    return true;
}

// Does the same search and conversion as SnappedSecondStart, but on a rendering the caller already
// holds, so there is no lookup and no empty answer.
double SnappedRenderedPosition(NAudio::CAStroke& rendered, int32_t frame)
{
    return rendered.ToSourcePos(NAudio::FindNearestQuietFrame(rendered, frame).GetFrame());
}

void SetSecondStartFrame(Project::CProject& project, const std::shared_ptr<NAudio::CAStroke>& rendered, int32_t frame)
{
    Project::CStroke* stroke = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    if (!stroke || !rendered)
        return;
    // The helper supplies the loop start as a frame, so it can be compared with the frame passed
    // in.
    NAudio::LoopCycleHelper helper(project, rendered);
    // The page's rendering leaves the loop out, so the stroke's own loop flag decides.
    if (helper.IsLoopEnabled() && frame >= helper.m_loopStart)
        return;
    // Opened after the last early return, so a refused frame starts no edit. Both writes below
    // belong to this one edit.
    Project::CStrokeEdit edit(project, *stroke);
    // This is reached only with the loop off. With a loop start at frame 800 and a call for frame
    // 1000, the loop start goes to the position of frame 1000 itself, and the second start to that
    // of the quiet frame nearest to it.
    if (frame >= helper.m_loopStart)
        edit.SetParam(Project::kStrokeLoopStart, Project::CParamValue::Real(rendered->ToSourcePos(frame)));
    const double snapped = SnappedRenderedPosition(*rendered, frame);
    edit.SetParam(Project::kStrokeStartSecondary, Project::CParamValue::Real(snapped));
}

void StepSecondStart(Project::CProject& project, const std::shared_ptr<NAudio::CAStroke>& rendered, int delta)
{
    const Project::CStroke* stroke = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    if (!stroke || !rendered)
        return;
    // All four inputs come from the focused stroke and are source positions or its loop flag; the
    // frame conversion follows only after the step.
    const double d = SecondStartStep(stroke->GetParam(Project::kStrokeStartSecondary).GetNumber(), delta,
                                     stroke->GetParam(Project::kStrokeLoopEnabled).AsBool(),
                                     stroke->GetParam(Project::kStrokeStart).GetNumber(),
                                     stroke->GetParam(Project::kStrokeLoopStart).GetNumber());
    // The quiet frame is found once, in the rendering passed in, and its source position goes to
    // the whole selection.
    const double snapped = SnappedRenderedPosition(*rendered, rendered->ToFrame(d));
    project.SetSelectedStrokesParam(Project::kStrokeStartSecondary, Project::CParamValue::Real(snapped),
                                    Project::EStrokeSet::kWithRules);
}

}  // namespace TabLogic
