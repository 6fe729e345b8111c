/*
 * Answers files dragged over the keyboard: DragOver previews the key under the pointer, and Data
 * filters the dropped paths and hands the audio files to the engine for that key.
 */
#include "keyboard/DropFiles.h"

#include <wx/filename.h>

#include "import/AudioFile.h"
#include "keyboard/Engine.h"
#include "keyboard/KeyboardPanelBase.h"
#include "kivo/filesystem/FileCollection.h"

namespace Kbd {

wxArrayString GetAudioFiles(const wxArrayString& paths)
{
    wxArrayString audio;
    const std::unique_ptr<Kivo::FileSystem::CFileCollection> files = Kivo::FileSystem::CFileCollection::Create(paths);
    if (!files)
        return audio;
    // FileExists is false for a folder, so one named like loop.wav is not listed.
    for (const wxString& ext : GetSupportedAudioExtensions())
        for (const auto& file : *files)
            if (file.GetExt() == ext && wxFileName::FileExists(file.GetFullPath()))
                audio.Add(file.GetFullPath());
    return audio;
}

bool CDropLogic::DragOver(SPoint point)
{
    int key = -1;
    if (!m_geometry.GetKeyAt(point, key)) {
        m_engine.ClearPreview();
        return false;
    }
    m_engine.PreviewFileDrop(key);
    return true;
}

void CDropLogic::Leave() { m_engine.ClearPreview(); }

bool CDropLogic::Data(SPoint point, const wxArrayString& paths)
{
    int key = -1;
    if (!m_geometry.GetKeyAt(point, key))
        return false;
    // Replaced even when nothing passes the filter: GetLastFiles is then empty, while a drop off
    // the keys leaves the earlier list.
    m_files = GetAudioFiles(paths);
    if (m_files.IsEmpty()) {
        m_engine.ClearPreview();
        return false;
    }
    m_engine.PostFilesDropped(1, key, m_files);
    return true;
}

}  // namespace Kbd
