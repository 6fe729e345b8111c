#pragma once
// The one-page editor's engine: every edit the page makes to the project (the sample section's
// switches and spins over the selected strokes, the instrument fields, the system values, the
// sample list, the zone tools, the marker commands and the copies of loops and zone settings).
// The window reads its controls and shows; it edits only through here. Each call that edits
// several values runs in one change scope, so that it is one undo step. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <wx/string.h>

#include "src/tab/simple/logic/SampleEditCommands.h"

namespace NAudio {
class CAData;
}
namespace Project {
class CProject;
class CStroke;
class CZone;
}  // namespace Project

namespace TabSimple {

class CMarkerEdit;

class CPageEdits {
public:
    // The open project, or null.
    using ProjectSource = std::function<Project::CProject*()>;
    // Without a source: the current project.
    explicit CPageEdits(ProjectSource source = {});

    Project::CProject* GetProject() const;
    // The project when its focus is valid, else null.
    Project::CProject* FocusedProject() const;
    // A write of one move of a drag that is one undo step as a whole (recorded when it ends):
    // the undo history skips it. The skip is spent by the next notification the undo side
    // receives, so the write is delivered at once: posted, several moves handled before the
    // queue runs would share one skip and the later ones become steps of their own.
    void InDragMove(const std::function<void()>& write);

    // An edit applied to every selected stroke through its marker editor.
    class IStrokeEdit {
    public:
        virtual void Apply(CMarkerEdit& edit, Project::CStroke& stroke) = 0;
        virtual void Finish() {}
        virtual ~IStrokeEdit() = default;
    };
    // In one change scope, in selection order (ids without a stroke skipped); then Finish, also
    // for an empty selection. Nothing without a valid focus. More than one stroke redraws the graph.
    void ApplyToSelectedStrokes(IStrokeEdit& edit);
    // Shifts the loops of the selected strokes other than sourceStrokeId by the moved stroke's change.
    void ShiftSelectedLoops(int32_t sourceStrokeId, double loopStartDelta, double loopLengthDelta);
    // The loop switch of the selected strokes, with their and the instrument's loop decay.
    void SetLoop(bool on);
    // The cross-fade percent of the selected loops; it becomes the current one.
    void SetLoopXFade(int percent);
    // The current loop cross-fade percent, which every marker edit of the page writes unless it
    // sets its own; the focused stroke's once the page shows it, else the last one set or copied.
    int GetLoopXFadePercent() const { return m_loopXFadePercent; }
    void SetCurrentLoopXFade(int percent) { m_loopXFadePercent = percent; }

    // ---- Sample section, over the selected strokes; nothing without a valid focus ----
    // sampleRate: the focused file's rate when one is shown; switching on writes 10 ms of fade-in.
    void SetFadeIn(bool on, std::optional<double> sampleRate);
    // With the loop decays; the graph is redrawn after the change.
    void SetFadeOut(bool on);
    // One stroke selected: the focused stroke's gain; more: each moves by the focused stroke's
    // change in whole steps, clamped to the limits. reset: the defaults.
    void SetGain(double db, bool reset);
    // The loop decay (looping focus) or the fade-out length; sampleRate 0: no file shown.
    void SetFadeOutTime(double ms, bool reset, double sampleRate);
    // The detune acts on the selection whatever the focus.
    void SetDetune(double cents, bool reset);
    // The selected zones' mode: unpitched or pitched.
    void SetUnpitched(bool unpitched);

    // ---- Loop decay flags ----
    // A stroke's is on when its fade-out and its loop both are; written only with a valid focus.
    void UpdateStrokeLoopDecay(Project::CStroke& stroke);
    void UpdateSelectedLoopDecay();
    // The instrument's is on when some stroke's would be.
    void UpdateInstrumentLoopDecay();
    // A newly opened project: consistent decay flags.
    void PrepareOpenedProject();

    // ---- Instrument fields and system values ----
    void SetInstrumentName(const wxString& fittedName);
    // A row of the category list (its index in the catalogue without "Undefined"), then the preset.
    void SetCategory(int categoryIndex);
    void SetDynamics(bool on);
    // The category's preset values (or the preset's defaults) into the embedded preset.
    void ApplyCategoryPreset();
    void SetVolume(float volume);
    void ToggleKeyboardPlay();
    void SetLoopQuantize(bool on);
    void SetLoopOutline(bool on);

    // ---- Samples of the focused zone ----
    // The id of the focused zone's stroke n, or none.
    std::optional<int32_t> StrokeIdAt(int n) const;
    // The stroke strokeId enabled, the others not, and focused. Nothing for a zone without strokes.
    void ActivateSample(int32_t strokeId);
    // Activated alone (add false; a click on the active sample of an enabled zone mutes the
    // zone instead) or only focused (add true).
    void FocusSampleAt(int sampleIndex, bool add);
    // Focused for its menu, the selection cleared unless it holds the stroke: its id, or none.
    std::optional<int32_t> FocusForMenu(int sampleIndex);
    void ToggleStrokeSelection(int32_t strokeId);
    // From the focused stroke to strokeId.
    void SelectStrokeRange(int32_t strokeId);
    void RemoveSelectedStrokes();
    void RemoveStroke(int32_t strokeId);
    void ClearSelectedWarnings();
    // The zone select button: the focused zone selected after clearing, or only cleared.
    void SelectFocusedZone();
    void ClearSelection();
    // The media file of that name: its earliest stroke of an enabled zone (else a disabled one)
    // is focused, keeping the selection.
    void FocusMediaFile(const wxString& fileName);

    // ---- Root key ----
    void MoveFocusedStrokeToKey(int key);
    // The warnings of the selected zones, or of the zone at key with one zone selected.
    void ClearZoneWarnings(int key);
    // The root-key spin's command in one change scope (a reanalysis shows its result from
    // inside it, before the change is told). Nothing without a valid focus.
    void InOneChange(const std::function<void()>& step);
    struct SMessage {
        wxString title;
        wxString text;
    };
    // A confident estimate within the key range moves the selected strokes there; what to
    // report. None without a valid focus.
    std::optional<SMessage> ReanalyzeRootKey(double pitch, float confidence);

    // ---- Markers of the focused stroke, through the shown file's rendering ----
    enum class EMarker { kStart, kLoopStart, kEnd };
    void SetMarker(EMarker marker, double position, const std::shared_ptr<NAudio::CAData>& rendering);
    // The loop length by step frames, not snapped to periods.
    void TuneLoop(double step, const std::shared_ptr<NAudio::CAData>& rendering);
    // The focused stroke ends at the position; the range of the sample after it. None at or after the stop.
    std::optional<SSplit> SplitAt(double position, const std::shared_ptr<NAudio::CAData>& rendering);

    // ---- Copies ----
    // The focused stroke's loop, fade-out switch and loop decay to every other stroke.
    void CopyLoopToAll();
    // The source zone's modes and its enabled (else first) stroke's settings and loop to the
    // target's selected strokes.
    void CopyZoneSettings(const Project::CZone* source, Project::CZone* target);

    // ---- Recording ----
    // An armed take releases the focus: the focused note's key, or none without a valid focus.
    std::optional<int> ReleaseFocusForTake();
    // The note focused again after a take.
    void RefocusNote(int key);

private:
    ProjectSource m_source;
    int m_loopXFadePercent = 0;
};

}  // namespace TabSimple
