// Relink of media files whose audio file has moved; those that stay missing are dropped. A
// file chosen in place of one must read as audio, and the markers are kept inside it. One box
// after the relink names every zone whose file changed.

#include <algorithm>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>

#include "kivo/filesystem/File.h"
#include "project/AudioFileProbe.h"
#include "project/FilePaths.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ZoneKeys.h"
#include "src/framework/NoteNames.h"

namespace Project {

namespace {

const char* const kAudioWildcard = "Audio Files (*.wav;*.aiff;*.aif)|*.wav;*.aiff;*.aif";
// Names listed in the box before the first chooser; the rest are counted.
constexpr size_t kListedMissing = 10;

// The root keys of the zones with a stroke that plays the media file, in zone order.
std::vector<int32_t> ZonesPlaying(const CProject& project, int32_t mediaId)
{
    std::vector<int32_t> keys;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
        const bool plays = std::any_of((*zone)->StrokeBegin(), (*zone)->StrokeEnd(), [mediaId](const auto& stroke) {
            return stroke->GetInt(kStrokeFileID) == mediaId;
        });
        if (plays)
            keys.push_back(ZoneKeys::Root(**zone));
    }
    return keys;
}

}  // namespace

void CProjectManager::RelinkMissingMedia(const SProgressRange& range)
{
    using Kivo::FileSystem::FileExists;
    wxString lastFolder, lastChosen;
    bool explained = false;
    wxArrayString relinked;  // "zone: file" for every zone whose media changed
    wxArrayString fitted;    // "zone: file" for the zones whose markers moved
    const int64_t total = m_project->GetMediaFileCount();
    int64_t done = 0;
    for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it, ++done) {
        CMediaFile& media = **it;
        if (!FileExists(media.GetFullName())) {
            const wxString beside = PathInFolder(lastFolder, media.GetFullName());
            int64_t frames = 0;
            wxString path, reason, note;
            if (!lastFolder.empty() && FileExists(beside) && GetAudioFileProbe().ProbeLength(beside, frames, reason)) {
                path = beside;
                note = " (found beside " + lastChosen + ")";
            } else {
                if (!explained) {
                    explained = true;
                    ExplainMissingMedia();
                }
                path = ChooseReplacement(media.GetFullName(), frames);
                if (path.empty()) {
                    break;  // no further question; the second pass drops what is missing
                }
                lastFolder = FolderOf(path);
                lastChosen = wxFileName(path).GetFullName();
            }
            media.SetFullName(path);
            const wxString file = wxFileName(path).GetFullName();
            for (int32_t key : ZonesPlaying(*m_project, media.GetId()))
                relinked.Add(NoteNameFromNumber(key) + ": " + file + note);
            for (int32_t key : m_project->FitStrokesToLength(media.GetId(), static_cast<double>(frames)))
                fitted.Add(NoteNameFromNumber(key) + ": " + file);
        }
        range.Report(done, total);
    }
    if (!relinked.empty()) {
        wxString text =
            "These zones play the files chosen in place of their missing ones:\n\n" + wxJoin(relinked, '\n', '\0');
        if (!fitted.empty()) {
            text += "\n\nThese zones play a file shorter than the one it replaces. Their markers past its end were "
                    "moved inside it:\n\n" + wxJoin(fitted, '\n', '\0');
        }
        Prompt().MessageBox(text, fitted.empty() ? "Audio files relinked" : "Markers moved", wxOK | wxICON_INFORMATION);
    }
    DropMissingMedia();
}

// The second pass: media files still missing go, with the zones that play them.
void CProjectManager::DropMissingMedia()
{
    using Kivo::FileSystem::FileExists;
    const bool anyMissing = std::any_of(m_project->MediaFileBegin(), m_project->MediaFileEnd(),
                                        [](const auto& media) { return !FileExists(media->GetFullName()); });
    m_zonesRead = static_cast<int32_t>(m_project->GetZoneCount());
    m_zonesLostAtOpen = 0;
    if (anyMissing) {
        // Kept for undo, focused as the open will focus the project.
        m_beforeRemoval.reset(m_project->Clone());
        m_beforeRemoval->FocusLastZone();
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
    m_zonesLostAtOpen = m_zonesRead - static_cast<int32_t>(m_project->GetZoneCount());
    if (removed > 0) {
        Prompt().MessageBox(wxString::Format("The %d missing files was removed from project.", removed),
                            "Missing files removed", wxOK | wxICON_INFORMATION);
    }
}

// Asks for the missing file until the answer reads as audio, refusing each other answer with
// its reason; frames gets the length of the one taken. Empty when the chooser was cancelled.
wxString CProjectManager::ChooseReplacement(const wxString& missingPath, int64_t& frames)
{
    const wxFileName missing(missingPath);
    SFileRequest request;
    request.m_message = wxString::Format("Cannot find file %s, please select it..", missing.GetFullName());
    request.m_folder = missing.GetPath(wxPATH_GET_VOLUME);
    request.m_file = missing.GetFullName();
    request.m_wildcard = kAudioWildcard;
    request.m_style = kFdFileMustExist;
    for (;;) {
        SFileAnswer answer;
        if (!Prompt().ChooseFile(request, answer)) {
            return wxString();
        }
        wxString reason;
        if (GetAudioFileProbe().ProbeLength(answer.m_path, frames, reason)) {
            return answer.m_path;
        }
        // The summary line an import gives a file it refuses.
        Prompt().MessageBox(wxString::Format("This file cannot replace %s:\n\n%s: %s", missing.GetFullName(),
                                             wxFileName(answer.m_path).GetFullName(), reason),
                            "File not used", wxOK | wxICON_ERROR);
        request.m_folder = FolderOf(answer.m_path);  // asked again where the user looked
    }
}

// Said once, before the first chooser: which files are missing and what a cancel does.
void CProjectManager::ExplainMissingMedia()
{
    wxArrayString missing;
    for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it) {
        if (!Kivo::FileSystem::FileExists((*it)->GetFullName()))
            missing.Add((*it)->GetFullName());
    }
    wxString list;
    for (size_t i = 0; i < missing.size() && i < kListedMissing; ++i)
        list += missing[i] + "\n";
    if (missing.size() > kListedMissing)
        list += wxString::Format("and %zu more\n", missing.size() - kListedMissing);
    const wxString head = missing.size() == 1
                              ? wxString("1 audio file of this project cannot be found:")
                              : wxString::Format("%zu audio files of this project cannot be found:", missing.size());
    Prompt().MessageBox(head + "\n\n" + list +
                            "\nThe next window asks where each file is now. Cancel there removes the files still "
                            "missing, and the zones that play them, from the project. Undo (Ctrl+Z) brings them "
                            "back, and the project file on disk is not replaced without asking.",
                        "Missing audio files", wxOK | wxICON_WARNING);
}

}  // namespace Project
