#pragma once
// The names of a backup's files and folders, locally and as archive entries. They are named
// after the instrument's names. A backup keeps each file under the instrument's own name; a
// character no file name may hold ("/", NUL) is kept as a stand-in. Before packing, each
// character no entry name may hold (":", "\", a control character) becomes a stand-in too.
// Every stand-in (full-width colon, solidus and reverse solidus, the control pictures) has
// no Windows-1252 form and so never occurs in an instrument name: after unpacking, the
// instrument's names come back exactly, but for "/" and NUL, which no file name can hold.
// GUI thread.

#include <vector>

#include <wx/string.h>

namespace Kivo::FileManager::Feature {

// "cannot rename PATH to NEWNAME: reason", for a rename of a backup's file that just failed
// (errno, or EIO when it holds none).
wxString RenameFailureText(const wxString& path, const wxString& newName);

// The name a backup keeps an instrument file under, extension (without its dot) added.
// An empty name, or "." or ".." without extension, is MakeSafeFileName's.
wxString BackupFileName(const wxString& instrumentName, const wxString& extension);

// Renames every file and folder below folder whose name holds a character no entry name
// may hold. False with the reason when a rename fails or its new name is taken.
bool MakeEntryNamesSafe(const wxString& folder, wxString& error);

// A name that could not come back: the instrument's name and the one it gets now.
struct SChangedName {
    wxString m_original;
    wxString m_now;
};

// Undoes MakeEntryNamesSafe below folder. With changed, a stand-in for "/" or NUL, which no
// file name holds, becomes "_" (as MakeSafeFileName names it), each such name (without its
// extension) added to changed; without, those stand-ins stay. False with the reason when a
// rename fails or its new name is taken.
bool RestoreInstrumentNames(const wxString& folder, wxString& error, std::vector<SChangedName>* changed = nullptr);

}  // namespace Kivo::FileManager::Feature
