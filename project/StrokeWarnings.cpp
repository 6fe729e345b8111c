/*
 * Reads and resets the warning level stored in each stroke's kStrokeStrokeWarnInfo value. Queries
 * and clears ask the source for the project on every call, and without one they answer 0 or false
 * or do nothing. OnProjectSync uses the project it is handed instead, and clears the focus zone
 * when that zone moves or its note limits change.
 */
#include "project/StrokeWarnings.h"

#include "kivo/app/Services.h"
#include "project/CurrentProject.h"
#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncScope.h"

namespace Project {

namespace {

int Level(const CStroke& stroke) { return stroke.GetInt(kStrokeStrokeWarnInfo); }

void ClearZoneOf(CProject& project, CZone& zone)
{
    CSyncScope scope(project, 0);
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it)
        project.SetStrokeParam(**it, kStrokeStrokeWarnInfo, CParamValue::Int(0), EStrokeSet::kPlain);
}

}  // namespace

CStrokeWarnings::CStrokeWarnings(ProjectSource source)
    : m_source(source ? std::move(source) : ProjectSource(&GetCurrentProject))
{
}

CStrokeWarnings* CStrokeWarnings::Create(ProjectSource source)
{
    auto* made = new CStrokeWarnings(std::move(source));
    // Install answers the instance that held the slot before, so the old one is deleted only once
    // the new one is in place. On the first call that is null, which delete accepts.
    delete Kivo::TService<CStrokeWarnings>::Install(made);
    return made;
}

void CStrokeWarnings::Destroy()
{
    delete Kivo::TService<CStrokeWarnings>::Install(nullptr);
}

CStrokeWarnings* CStrokeWarnings::Get() { return Kivo::TService<CStrokeWarnings>::Get(); }

void CStrokeWarnings::SetInstance(CStrokeWarnings* instance) { Kivo::TService<CStrokeWarnings>::Install(instance); }

void CStrokeWarnings::ClearAll()
{
    CProject* project = Project();
    if (!project)
        return;
    // ClearZoneOf opens a scope of its own for each zone; this outer one keeps them all in a
    // single change set.
    CSyncScope scope(*project, 0);
    for (auto it = project->GetZoneBegin(); it != project->GetZoneEnd(); ++it)
        ClearZoneOf(*project, **it);
}

void CStrokeWarnings::ClearZone(int rootKey)
{
    CProject* project = Project();
    CZone* zone = project ? project->GetZoneByRootKey(rootKey) : nullptr;
    if (zone)
        ClearZoneOf(*project, *zone);
}

void CStrokeWarnings::ClearStroke(int strokeId)
{
    CProject* project = Project();
    CStroke* stroke = project ? project->GetStroke(strokeId) : nullptr;
    if (stroke)
        project->SetStrokeParam(*stroke, kStrokeStrokeWarnInfo, CParamValue::Int(0), EStrokeSet::kPlain);
}

bool CStrokeWarnings::ZoneHasWarning(int rootKey) const
{
    return GetZoneWarning(rootKey) != 0;
}

bool CStrokeWarnings::StrokeHasWarning(int strokeId) const
{
    CProject* project = Project();
    const CStroke* stroke = project ? project->GetStroke(strokeId) : nullptr;
    return stroke && Level(*stroke) != 0;
}

// Answers the first warning in list order, not the highest: levels 0, 1, 2 give 1.
int CStrokeWarnings::GetZoneWarning(int rootKey) const
{
    CProject* project = Project();
    const CZone* zone = project ? project->GetZoneByRootKey(rootKey) : nullptr;
    if (!zone)
        return 0;
    for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it) {
        const int level = Level(**it);
        if (level == 1 || level == 2)
            return level;
    }
    return 0;
}

// The index counts the focus zone's strokes from 0 in list order; one past the last stroke answers
// 0.
int CStrokeWarnings::GetFocusZoneWarning(int index) const
{
    CProject* project = Project();
    if (!project || !project->HasFocus() || index < 0)
        return 0;
    const CZone* zone = project->GetFocusZone();
    int i = 0;
    for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it, ++i)
        if (i == index)
            return Level(**it);
    return 0;
}

void CStrokeWarnings::OnProjectSync(CProject& project, const CSyncInfo& info)
{
    // The queries below depend on the filters, and info is const, so a copy is narrowed to the
    // focus zone's id. Changes to other zones then do not match.
    CSyncInfo filtered(info);
    CZone* zone = project.HasFocus() ? project.GetFocusZone() : nullptr;
    if (zone)
        filtered.SetId(kSyncZone, zone->GetId());
    // A focus zone added in this same change set keeps its warnings.
    if (!zone || filtered.HasAdded(kSyncZone))
        return;
    // At level kAll IsZoneChanged answers true without looking at the items, so such a set clears
    // the zone too.
    if (filtered.HasMoved(kSyncZone) || filtered.IsZoneChanged(kZoneBtmNote) || filtered.IsZoneChanged(kZoneTopNote))
        ClearZoneOf(project, *zone);
}

}  // namespace Project
