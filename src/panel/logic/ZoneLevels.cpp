/*
 * Works out the level and colour flags of the strokes in enabled zones, taking source peaks from a
 * callback. MaxPeak runs first, and its result is the reference that Plan divides by. Both need
 * the same peakOf, or the levels no longer relate to that reference; CachedPeak can serve as its
 * source.
 */
#include "src/panel/logic/ZoneLevels.h"

#include <algorithm>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "project/Instrument.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"

namespace ZoneLevels {

double CachedPeak(const Project::CProject& project, const Project::CStroke& stroke)
{
    const std::shared_ptr<NAudio::CAStroke> audio = NAudio::GetAudioStroke(project, stroke);
    // A stroke without engine audio counts as silent, so it cannot raise the reference.
    return audio ? double(audio->GetPeakLevel()) : 0.0;
}

double MaxPeak(const Project::CProject& project, const PeakOf& peakOf)
{
    double peak = 0.0;
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z) {
        if ((**z).GetInt(Project::kZoneIsEnabled) == 0)
            continue;
        for (auto s = (**z).StrokeBegin(); s != (**z).StrokeEnd(); ++s) {
            // Disabled strokes do not shape the reference, yet Plan still lists them. One with
            // peak 0.8 against a reference of 0.4 therefore comes out at twice the reference
            // before gains.
            if ((**s).GetInt(Project::kStrokeIsEnabled) != 0)
                peak = std::max(peak, peakOf(**s));
        }
    }
    return peak;
}

std::vector<SZone> Plan(const Project::CProject& project, double maxPeak, const PeakOf& peakOf)
{
    std::vector<SZone> zones;
    const double instrumentGain = project.GetInstrument().GetParam(Project::kInstGain).GetNumber();
    const bool focusValid = project.IsFocusValid();
    // The focus is queried only when valid; otherwise the null zone keeps every stroke unfocused.
    const Project::CZone* focusZone = focusValid ? project.GetFocusZone() : nullptr;
    const int32_t focusStrokeId = focusValid ? project.GetFocusStrokeId() : -1;
    for (auto z = project.GetZoneEnd(); z != project.GetZoneBegin();) {
        // The step back comes first because the end iterator has no element; it also lets the
        // continue below move on to the next zone.
        --z;
        const Project::CZone& zone = **z;
        if (zone.GetInt(Project::kZoneIsEnabled) == 0)
            continue;
        SZone plan;
        plan.m_btmNote = zone.GetInt(Project::kZoneBtmNote);
        plan.m_topNote = zone.GetInt(Project::kZoneTopNote);
        plan.m_rootKey = zone.GetInt(Project::kZoneRootKey);
        // The focus zone is matched by root key, not by identity, so the stroke id must agree as
        // well.
        const bool focusHere = focusZone && focusZone->GetInt(Project::kZoneRootKey) == plan.m_rootKey;
        for (auto s = zone.StrokeBegin(); s != zone.StrokeEnd(); ++s) {
            const Project::CStroke& stroke = **s;
            SStroke entry;
            entry.m_id = stroke.GetId();
            entry.m_focused = focusHere && entry.m_id == focusStrokeId;
            entry.m_playable = project.IsStrokePlayable(entry.m_id);
            // Instrument gain 2, peak 0.25, reference 0.5 and stroke gain 1 give 1.0, which is 0
            // dB. With a reference of 0 and a silent stroke, infinity times 0 gives NaN, for which
            // Strip::LevelToY returns kNoRow.
            entry.m_level = instrumentGain * (peakOf(stroke) * (1.0 / maxPeak) * stroke.GetNumber(Project::kStrokeGain));
            plan.m_strokes.push_back(entry);
        }
        zones.push_back(std::move(plan));
    }
    return zones;
}

}  // namespace ZoneLevels
