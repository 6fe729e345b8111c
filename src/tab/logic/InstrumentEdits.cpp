/*
 * Edits a project's samples, zones and notes by writing their parameters through CProject.
 * Normalising works in two passes: the first reads each peak through a supplied function into a
 * list, the second walks the same zone and stroke order and takes the peaks back by position. The
 * bulk edits open a change scope before their first write, so that their writes form one change.
 * The edits of the focused item check that the focus is valid before they ask for it, and do
 * nothing otherwise.
 */
#include "src/tab/logic/InstrumentEdits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "audio/ZoneMapping.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"

namespace TabLogic {

namespace {

// The key limits' gain range as linear factors: ±9 dB is 10 ^ ±0.45.
const double kMaxGain = std::pow(10.0, 0.45);
// About 0.355, the reciprocal of the upper limit of about 2.818.
const double kMinGain = std::pow(10.0, -0.45);

// Visits zone by zone, and within a zone stroke by stroke, disabled ones included.
// NormalizeStrokeGains repeats this order in its own loops, so the two must stay alike.
template <class Visit>
void ForEachStroke(const Project::CProject& project, Visit visit)
{
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (const auto& stroke : (*zone)->GetStrokes())
            visit(**zone, *stroke);
}

}  // namespace

// The returned function keeps a reference to the project and must not outlive it. Renderings
// cached after this call are not in the index; their strokes go through GetAudioStroke.
StrokePeak CachedStrokePeaks(const Project::CProject& project)
{
    // The cache's renderings by stroke id, taken in one pass: a lookup per stroke searches
    // the cache's list, which over every stroke of a large project is quadratic. A stroke
    // the cache lacks is looked up (and rendered) as usual. The entries are held, so a
    // rendering the cache lets go of meanwhile stays readable.
    using Index = std::unordered_map<uint32_t, std::shared_ptr<NAudio::CAStroke>>;
    // Shared, because copying a std::function copies its captures: each copy then points to the
    // one index instead of duplicating the map.
    auto index = std::make_shared<Index>();
    // Without a cache the index stays empty and each lookup falls through to GetAudioStroke.
    if (NAudio::CStrokeCache* cache = NAudio::GetStrokeCache()) {
        index->reserve(cache->GetEntries().size());
        for (const std::shared_ptr<NAudio::CAStroke>& entry : cache->GetEntries())
            index->emplace(entry->GetStrokeId(), entry);
    }
    return [&project, index](const Project::CStroke& stroke) {
        const auto found = index->find(uint32_t(stroke.GetId()));
        const std::shared_ptr<NAudio::CAStroke> audio =
            found != index->end() ? found->second : NAudio::GetAudioStroke(project, stroke);
        return audio ? audio->GetPeakLevel() : 0.0f;
    };
}

// The average counts disabled and silent samples too, while the loudest peak leaves disabled ones
// out. Peaks of 0.5, 0.25 and 0 give an average of 0.25. With no strokes, or none that sounds, the
// average stays 0 and IsUsable answers false.
SNormalizeLevels MeasureNormalizeLevels(const Project::CProject& project, const StrokePeak& peakOf,
                                        std::vector<float>* peaks)
{
    SNormalizeLevels levels;
    float sum = 0.0f;
    if (peaks)
        peaks->clear();
    ForEachStroke(project, [&](const Project::CZone& zone, const Project::CStroke& stroke) {
        // The negated test also catches NaN, which would otherwise spoil the sum and so the
        // average.
        float peak = peakOf(stroke);
        if (!(peak > 0.0f))
            peak = 0.0f;
        // Silent strokes get an entry as well; leaving one out would shift the peaks of all
        // strokes after it.
        if (peaks)
            peaks->push_back(peak);
        sum += peak;
        ++levels.count;
        if (zone.GetParam(Project::kZoneIsEnabled).AsBool() && stroke.GetParam(Project::kStrokeIsEnabled).AsBool())
            levels.loudest = std::max(levels.loudest, peak);
    });
    if (levels.count > 0)
        levels.average = sum / static_cast<float>(levels.count);
    return levels;
}

// With an average of 0.25, a peak of 0.5 gives 0.5, while a peak of 0.05 gives 5 and is held at
// about 2.818.
double NormalizedGain(float average, float peak)
{
    if (!(peak > 0.0f))
        return std::numeric_limits<double>::quiet_NaN();
    const double gain = static_cast<double>(average / peak);
    return std::clamp(gain, kMinGain, kMaxGain);
}

// Measuring comes before the scope opens, so an unusable project returns without any write.
bool NormalizeStrokeGains(Project::CProject& project, const StrokePeak& peakOf)
{
    std::vector<float> peaks;
    const SNormalizeLevels levels = MeasureNormalizeLevels(project, peakOf, &peaks);
    if (!levels.IsUsable())
        return false;
    Project::CSyncScope scope(project);
    size_t next = 0;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
        for (const auto& stroke : (*zone)->GetStrokes()) {
            // The index advances for silent strokes too, which keeps it level with the list that
            // was filled in the same order.
            const double gain = NormalizedGain(levels.average, peaks[next++]);
            if (!std::isnan(gain))
                project.SetStrokeParam(*stroke, Project::kStrokeGain, Project::CParamValue::Real(gain),
                                       Project::EStrokeSet::kPlain);
        }
    }
    // IsUsable has ruled out an average of 0. For a gain inside the limits, the sample's gain
    // times this one is loudest / peak: with average 0.25 and loudest 0.5 the loudest sample gets
    // 0.5 and the instrument 2, together 1.
    project.SetInstrumentParamValue(Project::kInstGain, Project::CParamValue::Real(levels.loudest / levels.average));
    return true;
}

void ResetStrokeGains(Project::CProject& project)
{
    Project::CSyncScope scope(project);
    project.SetInstrumentParamValue(Project::kInstGain, Project::CParamValue::Real(1.0));
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (const auto& stroke : (*zone)->GetStrokes())
            project.SetStrokeParam(*stroke, Project::kStrokeGain, Project::CParamValue::Real(1.0),
                                   Project::EStrokeSet::kPlain);
}

void ResetStrokeDetunes(Project::CProject& project)
{
    Project::CSyncScope scope(project);
    // The instrument's detune is written as an explicit 0, whereas the strokes go back to their
    // parameter's default.
    project.SetInstrumentParamValue(Project::kInstDetune, Project::CParamValue::Int(0));
    Project::CSyncScope strokes(project);
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (const auto& stroke : (*zone)->GetStrokes())
            project.ResetStrokeParam(*stroke, Project::kStrokeDetune);
}

void ResetKeyboardGain(Project::CProject& project)
{
    // One scope around the notes too: a scope per note would be a notification and an undo
    // step per note.
    Project::CSyncScope scope(project);
    // Relies on the eight parameter ids following each other without a gap from
    // kInstMacroSpinCtrlVal0.
    for (int32_t i = 0; i < 8; ++i)
        project.SetInstrumentParamValue(Project::kInstMacroSpinCtrlVal0 + i, Project::CParamValue::Real(1.0));
    for (auto note = project.NoteBegin(); note != project.NoteEnd(); ++note)
        project.ResetNoteParam(note, Project::kNoteGain);
}

void MapZonesByInterval(Project::CProject& project, int32_t interval)
{
    Project::CSyncScope scope(project);
    // Enabling comes first, since the key ranges are to be worked out for the zones that remain
    // enabled.
    NAudio::EnableZonesByInterval(project, interval);
    NAudio::RecomputeZoneRanges(project);
}

void StepFocusNoteDetune(Project::CProject& project, int32_t step)
{
    if (!project.IsFocusValid())
        return;
    const Project::CNote* note = project.GetFocusNote();
    if (!note)
        return;
    // The sum is passed on as it is; no limit is applied here.
    const int32_t detune = note->GetParam(Project::kNoteDetune).AsInt() + step;
    project.SetFocusNoteParam(Project::kNoteDetune, Project::CParamValue::Int(detune));
}

void TransposeInstrument(Project::CProject& project, int32_t semitones) { project.TransposeZones(semitones, -1); }

void SetZonesPlayMode(Project::CProject& project, int32_t mode, int sampleFormat)
{
    if (project.IsFocusValid() && sampleFormat != 1 && sampleFormat <= 4)
        project.SetSelectedZonesParam(Project::kZoneZoneMode, Project::CParamValue::Int(mode));
}

void SetSoundCategory(Project::CProject& project, double category, double subCategory)
{
    // Each value in its parameter's own type (the sub-category is an 8-bit one).
    const auto typed = [&project](int32_t param, double number) {
        // The type comes from the value the parameter holds now, so this function needs no table
        // of types.
        return Project::CParamValue(project.GetInstrumentParamValue(param).GetType(), number);
    };
    Project::CSyncScope scope(project);
    project.SetInstrumentParamValue(Project::kInstCategoryCategory, typed(Project::kInstCategoryCategory, category));
    project.SetInstrumentParamValue(Project::kInstCategorySubCategory,
                                    typed(Project::kInstCategorySubCategory, subCategory));
}

void MoveFocusStrokeToKey(Project::CProject& project, int32_t note, Project::ESearch direction)
{
    const Project::CZone* zone = project.IsFocusValid() ? project.GetFocusZone() : nullptr;
    if (!zone)
        return;
    const int32_t rootKey = zone->GetParam(Project::kZoneRootKey).AsInt();
    // A request for the present root key ends here, before the search. The second comparison below
    // covers a search from another key that arrives back at it.
    if (note == rootKey)
        return;
    const int32_t key = project.FindFreeRootKey(note, direction, true);
    if (key >= 0 && key != rootKey)
        project.MoveStroke(project.GetFocusStrokeId(), key, false);
}

void SetFocusZoneTopNote(Project::CProject& project, int32_t note)
{
    // A valid focus may still yield no zone, so the pointer is tested as well.
    if (Project::CZone* zone = project.IsFocusValid() ? project.GetFocusZone() : nullptr)
        project.SetZoneParam(*zone, Project::kZoneTopNote, Project::CParamValue::Int(note));
}

void SetFocusStrokeEnabled(Project::CProject& project, bool enabled)
{
    if (project.IsFocusValid())
        project.SetStrokeEnabled(project.GetFocusStrokeId(), enabled);
}

}  // namespace TabLogic
