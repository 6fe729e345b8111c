#pragma once
// The loop page's edits of the focused sample's loop and stop, without a window: each works
// on the page's rendering of the sample (frames of that rendering) and writes through a
// fresh LoopCycleHelper, in one change scope. Frames and lengths below 0 are taken as 0;
// texts that are not finite numbers, or out of range, change nothing. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace NAudio {
class CAStroke;
}
namespace Project {
class CProject;
class CStroke;
}  // namespace Project

namespace TabLogic {

class CLoopStopEdits {
public:
    // The steps of the long loop's length buttons.
    enum class ELengthStep { kCoarseUp, kCoarseDown, kTenUp, kTenDown, kOneUp, kOneDown };

    CLoopStopEdits(Project::CProject& project, std::shared_ptr<NAudio::CAStroke> rendering);

    // False without a rendering of a stroke of the project.
    bool IsUsable() const { return m_stroke != nullptr; }

    // Fine (1 frame) or coarse (1000 frames) step; a short loop only snaps to the next or
    // previous zero crossing (1 or 25 crossings on).
    void StepLoopStart(bool up, bool coarse);
    // A frame from the slider, the time text or the frame text; a short loop then snaps to
    // the nearest crossing.
    void SetLoopStart(int64_t frame);
    bool SetLoopStartText(const std::string& text);
    bool SetLoopStartFramesText(const std::string& text);

    void StepLongLength(ELengthStep step);
    // Lengths from 0 to before the end marker.
    bool SetLongLength(int64_t frames);
    bool SetLongLengthText(const std::string& text);
    bool SetLongLengthFramesText(const std::string& text);
    // The slider: a fraction of the end marker's frame.
    void SetLongLengthPosition(int position, int span);

    void SetLoopXFadePosition(int position, int span);
    bool SetLoopXFadeText(const std::string& text);

    void SetStopPosition(int position, int span);
    bool SetStopText(const std::string& text);
    // The fade-out shorter than one second.
    bool SetFadeOutText(const std::string& text);

    // A click in the graph at a frame: the loop start there (a short loop is then fitted to
    // whole cycles, with the fit's message), or the stop when the sample does not loop.
    void ClickAt(int32_t frame);
    // The long loop's end dragged to a frame past the loop start.
    void DragLoopEnd(int32_t frame);
    // The short loop's length tuned by cents, stepped by whole cycles at frequency, or reset
    // to one cycle (the reset outside a change scope of its own).
    void TuneShortLoop(double cents);
    void StepShortLoopCycles(double frequency, int delta);
    void ResetShortLoop();
    // The short loop fitted to whole cycles (outside a change scope of its own).
    void FitShortLoop(bool showMessage);

    // The short loop's start snapped (kind as FindShortLoopBegin) and stored only when the
    // loop from there stays within the end marker.
    static void SnapShortLoopStart(Project::CProject& project, Project::CStroke& stroke, int kind, unsigned count);

private:
    bool Frames(const std::string& text, int64_t& frames) const;
    bool ShortLoop() const;

    Project::CProject& m_project;
    std::shared_ptr<NAudio::CAStroke> m_rendering;
    Project::CStroke* m_stroke = nullptr;
};

// The fade-out slider and the stroke's fade-out length, both in source frames over the
// parameter's upper bound, so the slider stays where it was put at any source rate.
int FadeOutSliderPosition(const Project::CProject& project, const Project::CStroke& stroke, int span);
void SetFadeOutFromSlider(Project::CProject& project, Project::CStroke& stroke, int position, int span);

// Reads a base-10 frame number from the front of a text (blanks skipped); false when none.
bool ParseFrameText(const std::string& text, int64_t& frames);

}  // namespace TabLogic
