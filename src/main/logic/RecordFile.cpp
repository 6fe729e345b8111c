/*
 * Names a new recording and keeps its growing take in the project as one media file that each
 * refresh replaces, until the take is dropped.
 */
#include "src/main/logic/RecordFile.h"

#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "src/main/logic/ZoneCommands.h"

namespace ViewLogic {

wxString RecordFileName(const wxString& folder, const wxDateTime& local,
                        const std::function<bool(const wxString&)>& exists)
{
    wxString base = folder;
    base << "//rec_" << local.Format("%Y-%m-%d_%H-%M-%S");
    wxString name = base + ".wav";
    // An empty exists skips the search and keeps the plain name. Each try restarts from base, so a
    // second clash gives _2 and not _1_2.
    for (int n = 1; exists && exists(name); ++n) {
        name = base;
        name << "_" << n << ".wav";
    }
    return name;
}

void ShowRecordingTake(Project::CProject& project, const wxString& file, double frames)
{
    Project::CSyncScope scope(project);
    // The earlier take goes first, otherwise each refresh would add another media file for the
    // same path.
    if (Project::CMediaFile* old = project.FindMediaFile(file))
        project.RemoveMediaFile(old->GetId());
    const int media = project.AddMediaFile(Project::CMediaFile(file));
    if (Project::CUndoManager* undo = Project::CUndoManager::Get())
        undo->SkipNext();
    project.CreateStroke(media, 0.0, Project::CProject::kRecordingRootKey, 0, 0.0, frames, 0.0, frames, false, -1.0,
                         -1.0, true, Project::ESearch::kUp, true);
    // Zone and focus change only when the sample was created, which status 0 reports.
    if (project.GetLastStatus() == 0) {
        if (Project::CZone* zone = project.GetZoneByRootKey(Project::CProject::kRecordingRootKey))
            ShrinkZoneToRoot(project, *zone);
        project.FocusMediaFile(media);
    }
}

void DropRecordingTake(Project::CProject& project, const wxString& file)
{
    // The lookup comes before the scope, so an unknown file opens none.
    if (Project::CMediaFile* media = project.FindMediaFile(file)) {
        Project::CSyncScope scope(project);
        project.RemoveMediaFile(media->GetId());
    }
}

}  // namespace ViewLogic
