#pragma once
// The instrument page's commands on the whole project, without a window: normalising and
// resetting the samples' gains, resetting detune and the keyboard gain, and enabling zones
// by an interval. Each runs in one change scope, so the views get one notification and the
// undo history one step. GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "project/EditModes.h"

namespace Project {
class CProject;
class CStroke;
}  // namespace Project

namespace TabLogic {

// The peak level (0 to 1) of a sample; 0 when it has no audio.
using StrokePeak = std::function<float(const Project::CStroke&)>;

// The peaks of the audio engine's cached renderings of the project's samples.
StrokePeak CachedStrokePeaks(const Project::CProject& project);

// What normalising decides before it writes: the mean peak of every sample, the loudest
// peak among the enabled samples of enabled zones, and whether both allow a result.
struct SNormalizeLevels {
    float average = 0.0f;
    float loudest = 0.0f;
    int32_t count = 0;
    bool IsUsable() const { return average > 0.0f && loudest > 0.0f; }
};
// peaks, when given, receives every sample's peak (0 for silence or no audio) in the
// project's zone and stroke order, so that the peaks are read once.
SNormalizeLevels MeasureNormalizeLevels(const Project::CProject& project, const StrokePeak& peakOf,
                                        std::vector<float>* peaks = nullptr);

// The gain of a sample of that peak: average / peak within the key limits (±9 dB); NaN
// when the peak is 0 or less (the sample is left as it is).
double NormalizedGain(float average, float peak);

// Sets every sample's gain from its peak and the instrument gain to loudest / average,
// reading each peak once. Silence (no usable levels) changes nothing and answers false; a
// silent sample keeps its gain.
bool NormalizeStrokeGains(Project::CProject& project, const StrokePeak& peakOf);
// The instrument gain and every sample's gain back to 1.
void ResetStrokeGains(Project::CProject& project);
// The instrument detune to 0 and every sample's detune to its default.
void ResetStrokeDetunes(Project::CProject& project);
// The eight keyboard-gain points to 1 and every note's gain to its default.
void ResetKeyboardGain(Project::CProject& project);
// Keeps one enabled zone per interval of keys and recomputes the key ranges.
void MapZonesByInterval(Project::CProject& project, int32_t interval);
// The focused note's detune plus step; nothing without a valid focus.
void StepFocusNoteDetune(Project::CProject& project, int32_t step);

// Every zone moved by semitones.
void TransposeInstrument(Project::CProject& project, int32_t semitones);
// The play mode (0 pitched, 1 unpitched) of the selected zones, where the sample format
// (sampleFormat, 1 excepted, up to 4) has one; nothing without a valid focus.
void SetZonesPlayMode(Project::CProject& project, int32_t mode, int sampleFormat);
// The sound category and sub-category, each in its parameter's own type, in one change scope.
void SetSoundCategory(Project::CProject& project, double category, double subCategory);
// The focused sample moved to the first free root key from note on in direction; nothing
// when that is its zone's root key already or no key is free.
void MoveFocusStrokeToKey(Project::CProject& project, int32_t note, Project::ESearch direction);
// The focused zone's top note; nothing without a valid focus.
void SetFocusZoneTopNote(Project::CProject& project, int32_t note);
// Whether the focused sample plays; nothing without a valid focus.
void SetFocusStrokeEnabled(Project::CProject& project, bool enabled);

}  // namespace TabLogic
