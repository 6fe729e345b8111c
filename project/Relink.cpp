// Relink of media files whose audio file has moved; those that stay missing are dropped.

#include <wx/filename.h>

#include "kivo/filesystem/File.h"
#include "project/FilePaths.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

namespace Project {

namespace {

const char* const kAudioWildcard = "Audio Files (*.wav;*.aiff;*.aif)|*.wav;*.aiff;*.aif";

}  // namespace

void CProjectManager::RelinkMissingMedia(const SProgressRange& range)
{
    using Kivo::FileSystem::FileExists;
    wxString lastFolder;
    const int64_t total = m_project->GetMediaFileCount();
    int64_t done = 0;
    for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it, ++done) {
        CMediaFile& media = **it;
        const wxFileName missing(media.GetFullName());
        if (!FileExists(media.GetFullName())) {
            const wxString beside = PathInFolder(lastFolder, media.GetFullName());
            if (!lastFolder.empty() && FileExists(beside)) {
                media.SetFullName(beside);
            } else {
                SFileRequest request;
                request.m_message = wxString::Format("Cannot find file %s, please select it..", missing.GetFullName());
                request.m_folder = missing.GetPath(wxPATH_GET_VOLUME);
                request.m_file = missing.GetFullName();
                request.m_wildcard = kAudioWildcard;
                request.m_style = kFdFileMustExist;
                SFileAnswer answer;
                if (!Prompt().ChooseFile(request, answer)) {
                    break;  // no further question; the second pass drops what is missing
                }
                media.SetFullName(answer.m_path);
                lastFolder = FolderOf(answer.m_path);
            }
        }
        range.Report(done, total);
    }

    int removed = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it) {
            if (!FileExists((*it)->GetFullName())) {
                m_project->RemoveMediaFile((*it)->GetId());
                ++removed;
                again = true;
                break;
            }
        }
    }
    if (removed > 0) {
        Prompt().MessageBox(wxString::Format("The %d missing files was removed from project.", removed),
                            "Missing files removed", wxOK | wxICON_INFORMATION);
    }
}

}  // namespace Project
