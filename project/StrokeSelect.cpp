/*
 * Switches the enabled flags of a zone's strokes, either to pick one by id or to cut several
 * enabled ones down to the first. The public functions open a change scope before they touch
 * anything, so all writes of one call share a bracket; an unknown zone id changes nothing.
 */
#include "project/StrokeSelect.h"

#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncScope.h"

namespace Project {

namespace {

void SetEnabled(CProject& project, CStroke& stroke, bool enabled)
{
    project.SetStrokeParam(stroke, kStrokeIsEnabled, CParamValue::Flag(enabled), EStrokeSet::kPlain);
}

// Flags 0, 1, 1 become 0, 1, 0. Flags 0, 0 become 1, 0 with mode 1 and stay as they are with
// another mode; an empty zone is left alone.
void EnforceZone(CProject& project, CZone& zone, int mode)
{
    bool seen = false;
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it) {
        CStroke& stroke = **it;
        if (stroke.GetInt(kStrokeIsEnabled) == 0)
            continue;
        if (seen)
            SetEnabled(project, stroke, false);
        seen = true;
    }
    if (!seen && mode == 1 && zone.StrokeBegin() != zone.StrokeEnd())
        SetEnabled(project, **zone.StrokeBegin(), true);
}

}  // namespace

void SelectZoneStroke(CProject& project, int zoneId, int strokeId)
{
    CSyncScope scope(project, 0);
    CZone* zone = project.GetZone(zoneId);
    if (!zone)
        return;
    // If no stroke of the zone has this id, all of them are set to disabled.
    for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it)
        SetEnabled(project, **it, (**it).GetId() == strokeId);
}

void EnforceZoneSingleEnabledStroke(CProject& project, int zoneId, int mode)
{
    CSyncScope scope(project, 0);
    if (CZone* zone = project.GetZone(zoneId))
        EnforceZone(project, *zone, mode);
}

void EnforceSingleEnabledStroke(CProject& project, int mode)
{
    CSyncScope scope(project, 0);
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it)
        EnforceZone(project, **it, mode);
}

}  // namespace Project
