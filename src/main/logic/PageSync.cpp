/*
 * Derives the editor pages' change set from the incoming one, leaving the original untouched.
 */
#include "src/main/logic/PageSync.h"

#include "project/ParamIds.h"
#include "project/Project.h"

namespace ViewLogic {

Project::CSyncInfo MakePageSync(const Project::CProject& project, const Project::CSyncInfo& info)
{
    Project::CSyncInfo pages(info);
    if (info.IsSystemChanged(Project::kSystemTabFocus)) {
        // After a page switch the focus must not narrow anything, hence the early return.
        pages.SetAllKinds();
        return pages;
    }
    if (project.HasFocusMediaFile()) {
        if (project.IsOnlyMediaFocused())
            pages.SetId(Project::kSyncMediaFile, project.GetFocusMediaId());
        // Has to follow SetId above: a moved media focus ends up wide, not limited to one file.
        if (info.IsFocusChanged(Project::kFocusMediaID))
            pages.SetAll(Project::kSyncMediaFile);
    }
    if (project.IsFocusValid()) {
        pages.SetFocusIds(project.GetFocusState());
        if (info.IsFocusChanged(Project::kFocusStrokeID))
            pages.SetAll(Project::kSyncStroke);
        // A note change widens the zones too.
        if (info.IsFocusChanged(Project::kFocusZoneID) || info.IsFocusChanged(Project::kFocusNoteID))
            pages.SetAll(Project::kSyncZone);
    }
    return pages;
}

}  // namespace ViewLogic
