#pragma once
// The loop page's edits on the whole instrument, without a window: the loop decay scale and
// its distribution over the keys, the decay switch, and copying the focused sample's loop
// or stop to every other sample ("Apply Loop"). Each runs in one change scope, so the views
// get one notification and the undo history one step. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>

namespace NAudio {
class CAStroke;
}
namespace Project {
class CProject;
}

namespace TabLogic {

// The decay slider's scale: 51 positions from the shortest to the longest time.
constexpr double kLoopDecayMin = 0.05;
constexpr double kLoopDecayMax = 40.0;
constexpr int kLoopDecayPositions = 50;
// The ratio between two neighbouring positions, (40 / 0.05) ^ (1 / 50).
double LoopDecayStep();
double LoopDecayTimeAt(int position);
// The position showing seconds (truncated), within 0..50; 0 for a time that is not finite.
int LoopDecayPosition(double seconds);
// A decay time from a file or a text within the scale's range (not finite: the shortest).
double ClampLoopDecay(double seconds);

// The decay time of a zone on key: lo below C1 (24), hi above C8 (108), between them
// growing by the same factor from key to key. Both times are clamped to the scale first.
double LoopDecayForKey(double lo, double hi, int key);

// Writes every stroke's decay time by its zone's root key and sets its decay flag.
void DistributeLoopDecay(Project::CProject& project);
// The instrument's decay switch; on distributes the times, off clears every stroke's flag
// and keeps the times.
void SetLoopDecayEnabled(Project::CProject& project, bool enabled);
// The instrument's time at C8 (hi) or C1 one scale step up or down, within the scale's
// range, then distributed.
void StepLoopDecay(Project::CProject& project, bool hi, bool up);
// The time of a slider position; set and distributed only when it differs.
void SetLoopDecayPosition(Project::CProject& project, bool hi, int position);

// The focused stroke's short-loop tuning (0 by hand, 1 by pitch estimate, 2 by root key) in
// one change scope; a tuned short loop is then fitted to whole cycles of the page's
// rendering, with the fit's message. Nothing without a focused stroke.
void SetLoopAlgorithm(Project::CProject& project, int mode, const std::shared_ptr<NAudio::CAStroke>& rendering);
// The loop type on every selected stroke in one change scope: 0 off, 1 long, 2 short.
void SetLoopType(Project::CProject& project, int type);
// Whether the loop page's graph shows the sample trimmed.
void SetLoopTrimView(Project::CProject& project, bool trim);

// A whole random number (not negative) per call.
using RandomSource = std::function<uint32_t()>;
// A source seeded with the current time.
RandomSource TimeSeededRandom();

// Where "Apply Loop" reports its course.
struct SApplyLoopProgress {
    std::function<void(const wxString&)> text;
    std::function<void(int32_t)> percent;
};

// Copies the loop (or the stop and fade-out) of the sample that source renders to every
// other sample: the long loop's length varied by up to variation percent either way, a
// loop moved (and shortened) where the sample is too short. Answers the composed report,
// empty when no sample had to be moved. Nothing happens without a source of the project.
// The walk is one change (one notification, one undo step); oneChange false leaves every
// parameter set its own, for comparison.
wxString ApplyLoopToAll(Project::CProject& project, const std::shared_ptr<NAudio::CAStroke>& source,
                        int32_t variation, const RandomSource& random, const SApplyLoopProgress& progress,
                        bool oneChange = true);

// The report on the notes whose loops were moved and those without a cycle time; empty
// when both lists are.
wxString ComposeApplyLoopReport(const wxString& movedNotes, const wxString& undeterminedNotes);

}  // namespace TabLogic
