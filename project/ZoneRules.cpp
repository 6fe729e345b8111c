/*
 * Keeps zones to one enabled stroke, either by choosing a given stroke or by reducing what is
 * already enabled. The entry points open a change scope, find the zone or walk them all, and
 * return the rule they used so that a caller can apply it again.
 */
#include "project/ZoneRules.h"

#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncScope.h"

namespace Project {

namespace {

void SetEnabled(CProject& project, CStroke& stroke, bool enabled)
{
    project.SetStrokeParam(stroke, kStrokeIsEnabled, CParamValue::Flag(enabled), EStrokeSet::kPlain);
}

}  // namespace

void SingleStrokeRule::ApplyToZone(CZone& zone) const
{
    // The first enabled stroke in list order wins: on, off, on becomes on, off, off.
    bool seen = false;
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it) {
        CStroke& stroke = **it;
        if (stroke.GetInt(kStrokeIsEnabled) == 0)
            continue;
        if (seen)
            SetEnabled(*project, stroke, false);
        seen = true;
    }
    // The test for an empty zone comes before the first stroke is dereferenced.
    if (!seen && mode == 1 && zone.StrokeBegin() != zone.StrokeEnd())
        SetEnabled(*project, **zone.StrokeBegin(), true);
}

SingleStrokeRule SelectZoneStroke(CProject& project, int32_t zoneId, int32_t strokeId)
{
    const SingleStrokeRule rule{&project, 0};
    CSyncScope scope(project, 0);
    CZone* zone = project.GetZone(zoneId);
    if (!zone)
        return rule;
    // An id that matches no stroke of the zone leaves all its strokes disabled.
    for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it)
        SetEnabled(project, **it, (**it).GetId() == strokeId);
    return rule;
}

SingleStrokeRule EnforceSingleEnabledStrokeInZone(CProject& project, int32_t zoneId, int32_t mode)
{
    const SingleStrokeRule rule{&project, mode};
    CSyncScope scope(project, 0);
    if (CZone* zone = project.GetZone(zoneId))
        rule.ApplyToZone(*zone);
    return rule;
}

SingleStrokeRule EnforceSingleEnabledStroke(CProject& project, int32_t mode)
{
    const SingleStrokeRule rule{&project, mode};
    CSyncScope scope(project, 0);
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it) {
        CZone& zone = **it;
        // Only disabling: a zone known to hold one enabled stroke at most is left alone.
        if (mode == 0 && !project.IsFullZoneUpdate() && zone.HasOneEnabledStrokeAtMost())
            continue;
        rule.ApplyToZone(zone);
        if (mode == 0)
            zone.NoteEnabledStrokes();
    }
    return rule;
}

// No zone rule is checked yet; the scope keeps the calls' change bracket.
ValidationResult ValidateProjectZones(CProject& project)
{
    CSyncScope scope(project, 0);
    return ValidationResult{false, &project};
}

ValidationResult ValidateZone(CProject& project, int32_t)
{
    CSyncScope scope(project, 0);
    return ValidationResult{false, &project};
}

}  // namespace Project
