#pragma once
// The names of a backup's files and folders as archive entries. They are named after the
// instrument's names, which may hold a colon, a character an entry name may not hold. Before
// packing, each colon becomes a full-width colon (U+FF1A), which has no Windows-1252 form and
// so never occurs in an instrument name: after unpacking, the instrument's names come back
// exactly. GUI thread.

#include <wx/string.h>

namespace Kivo::FileManager::Feature {

// Renames every file and folder below folder whose name holds a colon. False with the reason
// when a rename fails or its new name is taken.
bool MakeEntryNamesSafe(const wxString& folder, wxString& error);

// Undoes MakeEntryNamesSafe below folder. False with the reason when a rename fails or its
// new name is taken.
bool RestoreInstrumentNames(const wxString& folder, wxString& error);

}  // namespace Kivo::FileManager::Feature
