// The one-page editor's engine: the sample section over the selected strokes, the loop decay
// flags, the instrument fields and the system values.
#include "src/tab/simple/logic/PageEdits.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "audio/ThumbFileCache.h"
#include "kivo/app/GuiHost.h"
#include "kivo/product/vocabulary/SoundCategories.h"
#include "project/CurrentProject.h"
#include "project/EditModes.h"
#include "project/EmbeddedPreset.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/Limits.h"
#include "src/tab/simple/logic/CategoryPreset.h"
#include "src/tab/simple/logic/ChangeRules.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "src/tab/simple/logic/SampleEditRules.h"

namespace TabSimple {

namespace {

// Reads the stored parameters, so a pending marker edit must be committed before its loop switch
// counts here.
bool BothOn(const Project::CStroke& stroke)
{
    return stroke.GetParam(Project::kStrokeFadeOutEnable).GetNumber() != 0.0 &&
           stroke.GetParam(Project::kStrokeLoopEnabled).GetNumber() != 0.0;
}

// Writes the flag in both directions: it is also cleared once fade-out or loop is off.
void WriteStrokeLoopDecay(Project::CProject& project, Project::CStroke& stroke)
{
    if (!project.IsFocusValid())
        return;
    project.SetStrokeParamValue(stroke, Project::kStrokeLoopDecayEnabled, Project::CParamValue::Flag(BothOn(stroke)));
}

// The instrument flag is on as soon as one stroke in any zone has both switches on, and off for an
// instrument without strokes. It is worked out from the strokes' switches and not from their own
// decay flags, so it does not depend on those being up to date.
void WriteInstrumentLoopDecay(Project::CProject& project)
{
    bool any = false;
    // Both loops test the result, so the search ends at the first match.
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd() && !any; ++zone)
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd() && !any; ++stroke)
            any = BothOn(**stroke);
    project.SetInstrumentParamValue(Project::kInstLoopDecayEnabled, Project::CParamValue::Flag(any));
}

// Decibels to an amplitude factor: 0 dB gives 1, 20 dB gives 10, -20 dB gives 0.1.
double GainOf(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

// An empty source falls back to the current project. The source is asked again at each access, so
// the project is not cached and may be null at any call.
CPageEdits::CPageEdits(ProjectSource source)
    : m_source(source ? std::move(source) : ProjectSource(&Project::GetCurrentProject))
{
}

Project::CProject* CPageEdits::GetProject() const { return m_source(); }

// Null means either no project or no valid focus; callers treat both as nothing to do.
Project::CProject* CPageEdits::FocusedProject() const
{
    Project::CProject* project = GetProject();
    return project && project->IsFocusValid() ? project : nullptr;
}

void CPageEdits::InDragMove(const std::function<void()>& write)
{
    // Declared outside the if so that the scope still stands while write runs; closing it earlier
    // would end its effect before the change is made.
    std::optional<Project::CSyncScope> atOnce;
    if (Project::CProject* project = GetProject()) {
        atOnce.emplace(*project, 1);
        Kivo::GetGuiHost().SkipNextUndo();
    }
    // Runs even without a project; only the scope and the undo skip are left out then.
    write();
}

// ---- Edits through the marker editor ----------------------------------------------------

void CPageEdits::ApplyToSelectedStrokes(IStrokeEdit& edit)
{
    // Shared path of the marker edits: one editor per selected stroke, then one closing step for
    // the whole selection. Without a valid focus neither Apply nor Finish is called.
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    Project::CSyncScope scope(*project);
    // The ids are gathered before the first edit, and each stroke is looked up again on its turn;
    // an id that no longer has a stroke is skipped.
    const std::vector<int32_t> selection = project->GetSelection(Project::ESelection::kStrokes);
    for (int32_t id : selection) {
        Project::CStroke* stroke = project->GetStroke(id);
        if (!stroke)
            continue;
        const int32_t mediaId = int32_t(stroke->GetParam(Project::kStrokeFileID).GetNumber());
        // Stays null when the media file is not found. Apply still runs then, but the editor's
        // commit writes nothing.
        std::shared_ptr<NAudio::CAData> overview;
        if (const Project::CMediaFile* media = project->GetMediaFile(mediaId))
            overview = NAudio::GetThumbFileCache().GetThumbFile(uint32_t(mediaId), media->GetFullName());
        // Lives for one pass of the loop: its destructor commits, unless Apply already did, before
        // the next stroke is taken. Mode 0 drops changes below one frame, and the page's
        // cross-fade percent is written unless Apply replaces it.
        CMarkerEdit markers(*project, *stroke, overview, false, false, 0, m_loopXFadePercent);
        edit.Apply(markers, *stroke);
    }
    // Comes after the last editor is gone, so it sees the committed values of all strokes.
    edit.Finish();
    if (selection.size() > 1)
        project->RefreshGraph();
}

void CPageEdits::ShiftSelectedLoops(int32_t sourceStrokeId, double loopStartDelta, double loopLengthDelta)
{
    class CShift : public IStrokeEdit {
    public:
        CShift(CPageEdits& edits, int32_t source, double startDelta, double lengthDelta)
            : m_edits(edits), m_source(source), m_startDelta(startDelta), m_lengthDelta(lengthDelta)
        {
        }
        void Apply(CMarkerEdit& edit, Project::CStroke& stroke) override
        {
            // The source stroke gets no shift. Its editor still commits the unshifted snapshot
            // when it is destroyed.
            if (stroke.GetId() == m_source)
                return;
            SMarkers& markers = edit.Markers();
            // For a loop from 1000 to 5000, a start delta of 200 and a length delta of -50 give
            // 1200 to 5150, a length of 3950.
            const double start = markers.GetLoopStart();
            const double end = markers.GetEnd();
            markers.SetLoopStart(start + m_startDelta);
            // The stop is the loop end: the length follows from it.
            markers.SetEnd(end + m_startDelta + m_lengthDelta);
            // Runs before the editor commits. That is enough here, because a shift does not change
            // the loop switch that the decay flag depends on.
            m_edits.UpdateStrokeLoopDecay(stroke);
        }
        // Left to the end because the instrument flag looks at all strokes; one pass serves the
        // whole selection.
        void Finish() override { m_edits.UpdateInstrumentLoopDecay(); }

    private:
        CPageEdits& m_edits;
        int32_t m_source;
        double m_startDelta;
        double m_lengthDelta;
    } shift(*this, sourceStrokeId, loopStartDelta, loopLengthDelta);
    ApplyToSelectedStrokes(shift);
}

void CPageEdits::SetLoop(bool on)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    class CLoopSwitch : public IStrokeEdit {
    public:
        CLoopSwitch(CPageEdits& edits, bool on) : m_edits(edits), m_on(on) {}
        void Apply(CMarkerEdit& edit, Project::CStroke& stroke) override
        {
            edit.SetLoopOn(m_on);
            // The stroke's loop decay reads the switch as written.
            edit.Commit();
            // Needs the commit above: on an uncommitted edit it would read the old loop switch.
            // The editor's destructor does not write a second time.
            m_edits.UpdateStrokeLoopDecay(stroke);
        }
        void Finish() override { m_edits.UpdateInstrumentLoopDecay(); }

    private:
        CPageEdits& m_edits;
        bool m_on;
    } loop(*this, on);
    // Encloses the strokes' own scope as well, so the marker edits and the decay updates after
    // them fall under one scope.
    Project::CSyncScope scope(*project);
    ApplyToSelectedStrokes(loop);
    UpdateSelectedLoopDecay();
    UpdateInstrumentLoopDecay();
}

void CPageEdits::SetLoopXFade(int percent)
{
    if (!FocusedProject())
        return;
    class CXFade : public IStrokeEdit {
    public:
        explicit CXFade(int percent) : m_percent(percent) {}
        // Only replaces the percent on the snapshot; the commit turns it into frames and limits it
        // to the room before each stroke's loop start.
        void Apply(CMarkerEdit& edit, Project::CStroke&) override { edit.SetXFadePercent(m_percent); }

    private:
        int m_percent;
    } xfade(percent);
    ApplyToSelectedStrokes(xfade);
    // Remembered for later marker edits, which write this percent into every stroke they touch.
    // Without a valid focus the old value stays.
    m_loopXFadePercent = percent;
}

// ---- Sample section ---------------------------------------------------------------------

void CPageEdits::SetFadeIn(bool on, std::optional<double> sampleRate)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    Project::CSyncScope scope(*project);
    project->SetSelectedStrokesParam(Project::kStrokeFadeInEnable, Project::CParamValue::Flag(on),
                                     Project::EStrokeSet::kPlain);
    // The length is written only when switching on with a known sample rate. Switching off leaves
    // the stored length alone.
    if (on && sampleRate)
        project->SetSelectedStrokesParam(Project::kStrokeFadeInLength, Project::CParamValue::Real(FadeInFrames(*sampleRate)),
                                         Project::EStrokeSet::kPlain);
}

void CPageEdits::SetFadeOut(bool on)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    {
        // The block ends the scope before the graph is refreshed.
        Project::CSyncScope scope(*project);
        project->SetSelectedStrokesParam(Project::kStrokeFadeOutEnable, Project::CParamValue::Flag(on),
                                         Project::EStrokeSet::kPlain);
        // Must follow the write of the fade-out switch, since both decay updates read it back from
        // the strokes.
        UpdateSelectedLoopDecay();
        UpdateInstrumentLoopDecay();
    }
    project->RefreshGraph();
}

void CPageEdits::SetGain(double valueDb, bool reset)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    // A reset ignores valueDb and needs no focused stroke.
    if (reset) {
        project->ResetSelectedStrokesParam(Project::kStrokeGain, Project::EStrokeSet::kPlain);
        return;
    }
    Project::CStroke* focused = project->GetFocusStroke();
    if (!focused)
        return;
    const std::vector<int32_t> selection = project->GetSelection(Project::ESelection::kStrokes);
    // With at most one stroke selected the asked value goes straight to the focused stroke,
    // without the step and limits used below.
    if (selection.size() <= 1) {
        project->SetStrokeParamValue(*focused, Project::kStrokeGain, Project::CParamValue::Real(GainOf(valueDb)));
        return;
    }
    const CLimits& limits = CLimits::GetOrDefault();
    // Measured once, before any write: the focused stroke may be part of the selection, and its
    // gain would change during the loop.
    const double delta =
        GainDeltaDb(valueDb, GainDb(focused->GetParam(Project::kStrokeGain).GetNumber()), limits.GetGainStepDb());
    Project::CSyncScope scope(*project);
    for (int32_t id : selection) {
        Project::CStroke* stroke = project->GetStroke(id);
        if (!stroke)
            continue;
        // Each stroke starts from its own gain and takes the shared delta, so the asked value is
        // not simply copied to all of them.
        const double db = SteppedGainDb(GainDb(stroke->GetParam(Project::kStrokeGain).GetNumber()), delta,
                                        limits.GetMinGainDb(), limits.GetMaxGainDb());
        project->SetStrokeParamValue(*stroke, Project::kStrokeGain, Project::CParamValue::Real(GainOf(db)));
    }
}

void CPageEdits::SetFadeOutTime(double ms, bool reset, double sampleRate)
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return;
    Project::CStroke* focused = project->GetFocusStroke();
    if (!focused)
        return;
    // The focused stroke alone decides which parameter is meant, and that one is written to the
    // whole selection: the loop decay when it loops, the fade-out length when it does not.
    const bool looping = focused->GetParam(Project::kStrokeLoopEnabled).GetNumber() != 0.0;
    const int32_t param = looping ? Project::kStrokeLoopDecay : Project::kStrokeFadeOutLength;
    if (reset) {
        project->ResetSelectedStrokesParam(param, Project::EStrokeSet::kPlain);
    } else {
        // Only the fade-out length depends on the sample rate. Without a usable one nothing is
        // written and the graph is not refreshed.
        if (!looping && sampleRate <= 0.0)
            return;
        const SFadeOutWrite write = FadeOutWriteFor(looping, ms, sampleRate);
        project->SetSelectedStrokesParam(param, Project::CParamValue::Real(write.value), Project::EStrokeSet::kPlain);
    }
    project->RefreshGraph();
}

void CPageEdits::SetDetune(double cents, bool reset)
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    if (reset)
        project->ResetSelectedStrokesParam(Project::kStrokeDetune, Project::EStrokeSet::kPlain);
    else
        project->SetSelectedStrokesParam(Project::kStrokeDetune, Project::CParamValue::Int(double(int(cents))),
                                         Project::EStrokeSet::kPlain);
}

// Acts on the selected zones, not on strokes, and like the detune does not check the focus.
void CPageEdits::SetUnpitched(bool unpitched)
{
    if (Project::CProject* project = GetProject())
        project->SetSelectedZonesParam(Project::kZoneZoneMode, Project::CParamValue::Int(unpitched ? 1.0 : 0.0));
}

// ---- Loop decay flags -------------------------------------------------------------------

void CPageEdits::UpdateStrokeLoopDecay(Project::CStroke& stroke)
{
    if (Project::CProject* project = GetProject())
        WriteStrokeLoopDecay(*project, stroke);
}

void CPageEdits::UpdateSelectedLoopDecay()
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    // One scope around the flags of all selected strokes. Ids without a stroke are passed over,
    // and each write still checks the focus itself.
    Project::CSyncScope scope(*project);
    const std::vector<int32_t> ids = project->GetSelection(Project::ESelection::kStrokes);
    for (int32_t id : ids)
        if (Project::CStroke* stroke = project->GetStroke(id))
            WriteStrokeLoopDecay(*project, *stroke);
}

void CPageEdits::UpdateInstrumentLoopDecay()
{
    if (Project::CProject* project = GetProject())
        WriteInstrumentLoopDecay(*project);
}

// Brings the decay flags in line with the stored switches. The instrument flag covers all strokes
// and needs no focus; of the stroke flags only the focused stroke's is refreshed.
void CPageEdits::PrepareOpenedProject()
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    WriteInstrumentLoopDecay(*project);
    if (project->IsFocusValid())
        if (Project::CStroke* focused = project->GetFocusStroke())
            WriteStrokeLoopDecay(*project, *focused);
}

// ---- Instrument fields and system values ------------------------------------------------

void CPageEdits::SetInstrumentName(const wxString& fittedName)
{
    // The name is stored as passed; fitting it is the caller's part.
    if (Project::CProject* project = GetProject()) {
        Project::CSyncScope scope(*project);
        project->SetInstrumentParamValue(Project::kInstName, Project::CParamValue::Text(fittedName));
    }
}

void CPageEdits::SetCategory(int categoryIndex)
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    // The cast turns a negative index into a very large one, -1 into 4294967295; the validity test
    // below decides before anything is written.
    const Kivo::Product::SoundCategoryIndex category(static_cast<uint32_t>(categoryIndex));
    Project::CSyncScope scope(*project);
    if (!category.IsValid())
        return;
    const Kivo::Product::SCategoryPair pair = category.GetCategory();
    // Category and sub-category must both be stored before the preset is applied, because
    // ApplyCategoryPreset reads them back from the project.
    project->SetInstrumentParam(Project::kInstCategoryCategory, Project::CParamValue::Int(pair.m_category));
    project->SetInstrumentParam(Project::kInstCategorySubCategory,
                                Project::CParamValue(Project::EParamType::kInt8, double(pair.m_subCategory)));
    ApplyCategoryPreset();
}

void CPageEdits::SetDynamics(bool on)
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    Project::CSyncScope scope(*project);
    project->SetInstrumentParamValue(Project::kInstCategoryDynamicsEnable, Project::CParamValue::Flag(on));
    // Switching in either direction rewrites the preset parameters listed in ApplyCategoryPreset,
    // replacing values set there before.
    ApplyCategoryPreset();
}

void CPageEdits::ApplyCategoryPreset()
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    const Project::CEmbeddedPreset& preset = project->GetPreset();
    // The order must match the columns of the category row, which are paired with these ids by
    // index.
    const int32_t params[] = {Project::kPresetFltSlope, Project::kPresetFltKBT, Project::kPresetVelTimbre,
                              Project::kPresetVelAmpl,  Project::kPresetDecay,  Project::kPresetRelease};
    std::array<Project::CParamValue, 6> values;
    // Starts from the defaults, so a category without a row of its own resets the six parameters
    // instead of keeping those of the previous category.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = preset.GetDefault(params[i]);
    const auto row = CategoryPresetFor(int(project->GetInstrumentParamValue(Project::kInstCategoryCategory).GetNumber()),
                                       int(project->GetInstrumentParamValue(Project::kInstCategorySubCategory).GetNumber()));
    if (row)
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = Project::CParamValue(values[i].GetType(), double(row->values[i]));
    Project::CSyncScope scope(*project);
    for (size_t i = 0; i < values.size(); ++i)
        project->SetPresetParam(params[i], values[i]);
}

void CPageEdits::SetVolume(float volume)
{
    if (Project::CProject* project = GetProject())
        project->SetSystemParam(Project::kSystemVolume, Project::CParamValue(Project::EParamType::kFloat, double(volume)));
}

void CPageEdits::ToggleKeyboardPlay()
{
    Project::CProject* project = GetProject();
    if (!project)
        return;
    // Reads the stored value, so any number other than zero counts as on and the toggle then
    // writes off.
    const bool off = project->GetSystemParam(Project::kSystemPlayKbd).GetNumber() == 0.0;
    project->SetSystemParam(Project::kSystemPlayKbd, Project::CParamValue::Flag(off));
}

void CPageEdits::SetLoopQuantize(bool on)
{
    if (Project::CProject* project = GetProject())
        project->SetSystemParam(Project::kSystemLoopQuant, Project::CParamValue::Flag(on));
}

void CPageEdits::SetLoopOutline(bool on)
{
    if (Project::CProject* project = GetProject())
        project->SetSystemParam(Project::kSystemLoopOut, Project::CParamValue::Flag(on));
}

// ---- Recording --------------------------------------------------------------------------

std::optional<int> CPageEdits::ReleaseFocusForTake()
{
    Project::CProject* project = FocusedProject();
    if (!project)
        return std::nullopt;
    // The key is read before the focus is cleared, since it belongs to the focused note. The
    // caller keeps it for RefocusNote; an empty answer means there was no focus and nothing was
    // cleared.
    const int key = project->GetFocusNoteKey();
    project->ClearFocus();
    return key;
}

void CPageEdits::RefocusNote(int key)
{
    // Needs no valid focus, which is the state ReleaseFocusForTake leaves behind.
    if (Project::CProject* project = GetProject())
        project->FocusNote(key, false);
}

}  // namespace TabSimple
