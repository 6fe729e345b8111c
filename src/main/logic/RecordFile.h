#pragma once
// The name of a new recording: "<folder>//rec_<stamp>.wav", the stamp being the local time
// to the second. Two recordings started in the same second would share a name, so a name
// that is taken gets "_1", "_2", ... before ".wav". And the take's place in the project
// while it grows. GUI thread only.

#include <functional>

#include <wx/datetime.h>
#include <wx/string.h>

namespace Project {
class CProject;
}

namespace ViewLogic {

// The first free name; exists answers whether a file of that name exists.
wxString RecordFileName(const wxString& folder, const wxDateTime& local,
                        const std::function<bool(const wxString&)>& exists);

// The growing take as a sample of frames frames on the recording key, in one change scope
// whose undo step is skipped: it replaces an earlier media file of that path; a sample made
// shrinks its zone to the root key and its file takes the focus.
void ShowRecordingTake(Project::CProject& project, const wxString& file, double frames);
// The take's media file (and its samples) removed in one change scope; nothing when the
// project has no file of that path.
void DropRecordingTake(Project::CProject& project, const wxString& file);

}  // namespace ViewLogic
