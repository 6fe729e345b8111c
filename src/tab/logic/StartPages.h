#pragma once
// The arithmetic of the start, second-start and preset pages: slider positions against
// stroke positions, the second start's slider limit, the release scale, and the second
// start written on every stroke. No window.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TabLogic {

// Start slider: the whole-number delta (cut toward zero) that moves `start` to the slider's
// place over [begin, end]; nullopt for an empty slider range.
std::optional<int> StartSliderDelta(int position, int sliderMin, int sliderMax, double begin, double end, double start);
// Slider position of `start` over [begin, end]; 0 for a zero-length sample.
int StartSliderPosition(int sliderMin, int sliderMax, double begin, double end, double start);

// Fade-in slider: the length for a slider position, one second being `oneSecond` source units.
double FadeInSliderLength(int position, int sliderMin, int sliderMax, double oneSecond);
// Slider position of a fade-in length; 0 when one second is not positive.
int FadeInSliderPosition(int sliderMin, int sliderMax, double length, double oneSecond);

// Second start slider: the limit frame is the loop start while looping, else the stop frame
// minus 1.
int64_t SecondStartLimit(bool loopEnabled, int64_t loopStartFrame, int64_t stopFrame);
// The frame for a slider position (cut toward zero); nullopt when the limit or the slider
// maximum is not positive.
std::optional<int64_t> SecondStartSliderFrame(int position, int sliderMax, int64_t limit);
// Slider position of a second start frame; 0 when the limit is not positive.
int SecondStartSliderPosition(int sliderMax, int64_t frame, int64_t limit);
// The unsnapped second start after a spin step, in source frames: kept within
// [start, loopStart] while the loop is on.
double SecondStartStep(double current, int delta, bool loopEnabled, double start, double loopStart);

// Release scale of the preset page.
constexpr int kReleaseMax = 127;
constexpr std::array<int, 10> kReleaseButtonValues = {17, 23, 30, 40, 49, 59, 72, 83, 96, 104};
// Display text of a release value 0..127 (empty outside).
const char* ReleaseText(int value);
// The release button standing for a value, or -1.
int ReleaseButtonIndex(int value);
// The value of the first set release button; the first button's value when none is set.
int ReleaseFromButtons(const std::array<bool, 10>& set);
// A spin step of the release, held within 0..127.
int StepRelease(int value, int delta);

}  // namespace TabLogic

namespace NAudio {
class CAStroke;
}
namespace Project {
class CProject;
class CStroke;
}  // namespace Project
namespace Progress {
class CProgress;
}

namespace TabLogic {

// Every stroke of every zone gets as its second start the source position `target` gives it,
// moved to the nearest quiet frame of the stroke's shared rendering, all in one change scope;
// "Applying alternate starts..." and "Alternate starts applied." with the percentage between.
// Strokes without a rendering are left alone. Answers the strokes written.
int SetSecondStartsSnapped(Project::CProject& project, const std::function<double(const Project::CStroke&)>& target,
                           Progress::CProgress* progress);
// The snapped second start of one stroke for a source position, or nullopt without a
// rendering.
std::optional<double> SnappedSecondStart(Project::CProject& project, const Project::CStroke& stroke, double position);

// The preset's release set, or stepped within the scale.
void SetPresetRelease(Project::CProject& project, int value);
void StepPresetRelease(Project::CProject& project, int delta);
// The preset page's choices in one change scope, in this order: the attack, the decay, the
// release (held within the scale; the stored one when none is given), then the other
// groups' (parameter, value) pairs.
void SetPresetChoices(Project::CProject& project, int attack, int decay, std::optional<int> release,
                      const std::vector<std::pair<int32_t, int>>& others);

// The focused stroke's fade-in (switch and length) on every other enabled stroke of every
// enabled zone, in one change scope; false (nothing written) without a focused stroke.
bool CopyFadeInToAll(Project::CProject& project);

// The focused stroke's second start at a frame of the page's rendering (which leaves the loop
// out), moved to the nearest quiet frame; a frame at or past the loop start moves the loop
// start there too, unless the stroke loops. Nothing without a focused stroke.
void SetSecondStartFrame(Project::CProject& project, const std::shared_ptr<NAudio::CAStroke>& rendered, int32_t frame);
// The focused stroke's second start one spin step (delta) on, snapped to the nearest quiet
// frame of the rendering, on every selected stroke through the marker rules.
void StepSecondStart(Project::CProject& project, const std::shared_ptr<NAudio::CAStroke>& rendered, int delta);
// The source position of the quiet frame nearest to a frame of the rendering.
double SnappedRenderedPosition(NAudio::CAStroke& rendered, int32_t frame);

}  // namespace TabLogic
