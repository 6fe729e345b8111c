/*
 * Sets loop parameters for one stroke, the selection or the whole project. Loop decay is held as
 * two instrument values, for the low and the high end of the keyboard; changing either spreads new
 * times over the strokes by their zone's root key. Applying a loop to all samples reads the
 * source's loop once, fits it to a copy of each other stroke's rendering and reports the notes
 * whose loop or stop point had to move. Loop frames are written through LoopCycleHelper, plain
 * flags and modes straight to the project.
 */
#include "src/tab/logic/LoopEdits.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/ProjectAudio.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/NoteNames.h"
#include "src/tab/logic/PageEdits.h"

namespace TabLogic {

namespace {

// The two ends of the decay curve are 84 keys apart.
constexpr int kKeyC1 = 24;
constexpr int kKeyC8 = 108;

void SetFlag(Project::CProject& project, Project::CStroke& stroke, int param, bool on)
{
    project.SetStrokeParam(stroke, param, Project::CParamValue::Flag(on), Project::EStrokeSet::kPlain);
}

// Copies a source parameter as it stands.
void CopyParam(Project::CProject& project, const Project::CStroke& from, Project::CStroke& to, int param)
{
    project.SetStrokeParam(to, param, from.GetParam(param), Project::EStrokeSet::kPlain);
}

}  // namespace

// The exponent 0.02 is one fiftieth, so fifty steps multiply the shortest decay up to the longest.
// Equal steps are equal ratios, not equal numbers of seconds.
double LoopDecayStep()
{
    return std::pow(kLoopDecayMax / kLoopDecayMin, 0.02);
}

double LoopDecayTimeAt(int position)
{
    return kLoopDecayMin * std::pow(LoopDecayStep(), std::clamp(position, 0, kLoopDecayPositions));
}

// The inverse of LoopDecayTimeAt. The early return keeps zero and negative times away from the
// logarithm; the conversion to int cuts off the fraction, so a time between two positions gives
// the lower one.
int LoopDecayPosition(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= kLoopDecayMin)
        return 0;
    const double position = std::log(seconds / kLoopDecayMin) / std::log(LoopDecayStep());
    return std::clamp(int(position), 0, kLoopDecayPositions);
}

double ClampLoopDecay(double seconds)
{
    // NaN needs its own branch, as std::clamp would hand it back unchanged. Positive infinity
    // becomes the maximum, NaN and negative infinity the minimum.
    if (!std::isfinite(seconds))
        return std::isinf(seconds) && seconds > 0 ? kLoopDecayMax : kLoopDecayMin;
    return std::clamp(seconds, kLoopDecayMin, kLoopDecayMax);
}

double LoopDecayForKey(double lo, double hi, int key)
{
    lo = ClampLoopDecay(lo);
    hi = ClampLoopDecay(hi);
    if (key < kKeyC1)
        return lo;
    if (key > kKeyC8)
        return hi;
    // The same ratio applies from key to key, so the curve is exponential. If the limits admit lo
    // = 1 and hi = 4, key 66, which is 42 of the 84 keys up, gets 2.
    const double ratio = std::pow(hi / lo, 1.0 / double(kKeyC8 - kKeyC1));
    return lo * std::pow(ratio, key - kKeyC1);
}

// Reads both ends from the project, so callers write a changed end before calling. The strokes of
// a zone share one time, and each also has its decay flag switched on.
void DistributeLoopDecay(Project::CProject& project)
{
    Project::CSyncScope scope(project);
    const double hi = project.GetInstrumentParam(Project::kInstLoopDecayHi);
    const double lo = project.GetInstrumentParam(Project::kInstLoopDecayLo);
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
        const double decay = LoopDecayForKey(lo, hi, int((*zone)->GetParam(Project::kZoneRootKey).GetNumber()));
        for (const auto& stroke : (*zone)->GetStrokes()) {
            project.SetStrokeParam(*stroke, Project::kStrokeLoopDecay, Project::CParamValue::Real(decay),
                                   Project::EStrokeSet::kPlain);
            SetFlag(project, *stroke, Project::kStrokeLoopDecayEnabled, true);
        }
    }
}

void SetLoopDecayEnabled(Project::CProject& project, bool enabled)
{
    Project::CSyncScope scope(project);
    project.SetInstrumentParamValue(Project::kInstLoopDecayEnabled, Project::CParamValue::Flag(enabled));
    if (enabled) {
        DistributeLoopDecay(project);
        return;
    }
    // Switching off clears the flags but leaves the decay times in the strokes.
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (const auto& stroke : (*zone)->GetStrokes())
            SetFlag(project, *stroke, Project::kStrokeLoopDecayEnabled, false);
}

void StepLoopDecay(Project::CProject& project, bool hi, bool up)
{
    Project::CSyncScope scope(project);
    const int param = hi ? Project::kInstLoopDecayHi : Project::kInstLoopDecayLo;
    // Clamping first makes a stored value outside the range step from the nearest limit.
    const double value = ClampLoopDecay(project.GetInstrumentParam(param));
    const double next = up ? std::min(value * LoopDecayStep(), kLoopDecayMax)
                           : std::max(value / LoopDecayStep(), kLoopDecayMin);
    project.SetInstrumentParamValue(param, Project::CParamValue::Real(next));
    DistributeLoopDecay(project);
}

void SetLoopDecayPosition(Project::CProject& project, bool hi, int position)
{
    Project::CSyncScope scope(project);
    const int param = hi ? Project::kInstLoopDecayHi : Project::kInstLoopDecayLo;
    const double time = LoopDecayTimeAt(position);
    // The same position computes the same time again, so the exact comparison stops a repeated
    // call before it rewrites the strokes.
    if (time == project.GetInstrumentParam(param))
        return;
    project.SetInstrumentParamValue(param, Project::CParamValue::Real(time));
    DistributeLoopDecay(project);
}

RandomSource TimeSeededRandom()
{
    // The engine is held by a shared pointer so that copies of the returned function go on with
    // one sequence instead of each replaying it from the same state.
    auto engine = std::make_shared<std::minstd_rand>(
        uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine] { return uint32_t((*engine)()); };
}

// Each list adds its section only when it has notes, and the blank lines between come only when
// both do. Two empty lists give an empty text, meaning nothing to report.
wxString ComposeApplyLoopReport(const wxString& movedNotes, const wxString& undeterminedNotes)
{
    wxString report;
    if (!movedNotes.empty()) {
        report << "Could not apply settings for note(s):\n\n" << movedNotes << "\n\nMoved loops (and altered lengths)...";
    }
    if (!undeterminedNotes.empty()) {
        if (!report.empty())
            report << "\n\n\n";
        report << "Could not determine cycle time for note(s):\n\n"
               << undeterminedNotes << "\n\nReverted to nominal loop lengths...";
    }
    return report;
}

wxString ApplyLoopToAll(Project::CProject& project, const std::shared_ptr<NAudio::CAStroke>& source,
                        int32_t variation, const RandomSource& random, const SApplyLoopProgress& progress,
                        bool oneChange)
{
    // The source is looked up by id, so a rendering whose stroke the project no longer has ends
    // the call with an empty report and no progress.
    Project::CStroke* sourceStroke = source ? project.GetStroke(int32_t(source->GetStrokeId())) : nullptr;
    if (!sourceStroke)
        return {};
    const int32_t count = project.GetStrokeCount();
    int32_t done = 0;
    if (progress.text)
        progress.text("Applying loop settings to all samples...");
    if (progress.percent)
        progress.percent(0);
    // The cap of 99 keeps varied lengths positive: the largest reduction is 50 * 1.98 / 100, or 99
    // percent, of the source's length.
    variation = std::clamp(variation, 0, 99);

    const NAudio::LoopCycleHelper sourceLoop(project, source);
    const int32_t loopStart = sourceLoop.m_loopStart;
    const int32_t loopLength = sourceLoop.m_loopLengthLong;
    const int32_t stop = sourceLoop.m_stop;
    const double rate = source->GetSampleRate();
    const double rootFrequency = source->GetRootFrequency();
    const bool loopOn = sourceStroke->GetNumber(Project::kStrokeLoopEnabled) != 0.0;
    const bool shortLoop = sourceStroke->GetNumber(Project::kStrokeShortLoopEnabled) != 0.0;
    const double cyclesShort = sourceStroke->GetNumber(Project::kStrokeLoopCyclesShort);

    wxString moved;
    // The optional lets the scope outlive the if and span all the writes below. Without oneChange
    // this function opens none of its own.
    std::optional<Project::CSyncScope> scope;
    if (oneChange)
        scope.emplace(project);
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
        const int rootKey = int((*zone)->GetParam(Project::kZoneRootKey).GetNumber());
        for (const auto& strokePtr : (*zone)->GetStrokes()) {
            Project::CStroke& target = *strokePtr;
            // The source stroke keeps its own settings, though it still counts towards the
            // progress.
            if (&target != sourceStroke) {
                // d runs from -50 to 49; without a random source it is 0 and the length stays
                // nominal. With length 1000, variation 20 and d = 25, the change is 1000 * 25 *
                // 0.4 / 100 = 100, giving 1100.
                const int64_t d = int64_t(random ? random() % 100u : 50u) - 50;
                int64_t length = loopLength + int64_t(double(loopLength) * double(d) * (2.0 * variation / 100.0) / 100.0);
                std::shared_ptr<NAudio::CAStroke> copy = NAudio::GetAudioStrokeCopy(project, target);
                bool wasMoved = false;
                // A stroke without audio is left unchanged, since there is no end frame to fit the
                // loop to.
                if (copy) {
                    NAudio::SRenderSettings settings = copy->GetRenderSettings();
                    settings.rateMode = 0;
                    copy->SetRenderSettings(settings);
                    NAudio::LoopCycleHelper targetLoop(project, copy);
                    const int64_t end = copy->GetEndFrame();
                    CopyParam(project, *sourceStroke, target, Project::kStrokeShortLoopEnabled);
                    CopyParam(project, *sourceStroke, target, Project::kStrokeLoopEnabled);
                    if (loopOn) {
                        int64_t start = loopStart;
                        if (shortLoop) {
                            // Room for the short loop plus two more cycles, in frames. For 8
                            // cycles at 44100 Hz and a root of 441 Hz that is 10 * 100 = 1000; a
                            // start of 5000 in a sample ending at 5500 moves back to 4500. An
                            // unknown root frequency gives 0 and avoids the division.
                            const double span = rootFrequency > 0.0 ? (cyclesShort + 2.0) * rate / rootFrequency : 0.0;
                            if (double(start) + span > double(end)) {
                                start = std::max<int64_t>(0, int64_t(double(end) - span));
                                wasMoved = true;
                            }
                            targetLoop.SetLoopStart(int32_t(start));
                            CopyParam(project, *sourceStroke, target, Project::kStrokeLoopXFadeShort);
                            // The fit comes last, when the start and the crossfade are already in
                            // place.
                            targetLoop.FitLoopToCycles(false);
                        } else {
                            // Moving the start is tried first, as it keeps the length. With end
                            // 1000 and length 600, a start of 500 becomes 399. A length of 1200
                            // cannot fit at all, so the loop becomes start 1, length 998.
                            if (start + length > end) {
                                wasMoved = true;
                                if (end - 1 - length >= 0) {
                                    start = end - 1 - length;
                                } else {
                                    start = 1;
                                    length = std::max<int64_t>(0, end - 2);
                                }
                            }
                            targetLoop.SetLoopStart(int32_t(start));
                            targetLoop.SetLoopLength(int32_t(std::max<int64_t>(0, length)));
                            targetLoop.SetLoopXFade(sourceLoop.m_loopXFadeLong);
                        }
                        // Copied for short and long loops alike.
                        CopyParam(project, *sourceStroke, target, Project::kStrokeLoopXFModeLong);
                    } else {
                        // With looping off, the source's stop point and fade-out are carried over
                        // instead, the stop held to the target's end.
                        if (stop > end) {
                            targetLoop.SetStop(int32_t(end));
                            wasMoved = true;
                        } else {
                            targetLoop.SetStop(stop);
                        }
                        targetLoop.SetFadeOutLength(sourceLoop.m_fadeOutLength);
                    }
                }
                if (wasMoved) {
                    if (!moved.empty())
                        moved << ", ";
                    // Added once per moved stroke, so a zone with two of them has its root note
                    // listed twice.
                    moved << NoteNameFromNumber(rootKey);
                }
            }
            ++done;
            // The product is formed in 64 bits so that a large stroke count cannot overflow it.
            if (progress.percent && count > 0)
                progress.percent(int32_t(int64_t(done) * 100 / count));
        }
    }
    if (progress.text)
        progress.text("Apply all completed.");
    return ComposeApplyLoopReport(moved, wxString());
}

// The mode is stored before the helper is built, so the fit works with the new one. Fitting is
// left out for mode 0, for a stroke without a short loop and when no rendering is given.
void SetLoopAlgorithm(Project::CProject& project, int mode, const std::shared_ptr<NAudio::CAStroke>& rendering)
{
    Project::CStroke* stroke = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    if (!stroke)
        return;
    Project::CSyncScope scope(project);
    project.SetStrokeParam(*stroke, Project::kStrokeShortLoopUsesPitch, Project::CParamValue::Int(mode),
                           Project::EStrokeSet::kPlain);
    if (mode != 0 && stroke->GetNumber(Project::kStrokeShortLoopEnabled) != 0.0 && rendering)
        NAudio::LoopCycleHelper(project, rendering).FitLoopToCycles(true);
}

void SetLoopType(Project::CProject& project, int type)
{
    Project::CSyncScope scope(project);
    SetSelectedStrokes(&project, Project::kStrokeLoopEnabled, Project::CParamValue::Flag(type != 0),
                       Project::EStrokeSet::kPlain);
    // Type 0 is off, 2 is the short loop and other values the long one. Switching off leaves the
    // short-loop flag alone, so the strokes keep their last kind of loop.
    if (type != 0)
        SetSelectedStrokes(&project, Project::kStrokeShortLoopEnabled, Project::CParamValue::Flag(type == 2),
                           Project::EStrokeSet::kPlain);
}

void SetLoopTrimView(Project::CProject& project, bool trim)
{
    // A system parameter, so no stroke is changed and a valid focus is not needed.
    project.SetSystemParam(Project::kSystemLoopTrim, Project::CParamValue::Flag(trim));
}

}  // namespace TabLogic
