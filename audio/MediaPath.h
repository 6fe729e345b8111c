#pragma once
// Media file paths as the render chain holds them: a number standing for a path kept
// in one process-wide table, so objects the audio thread reaches carry no string to
// copy or free. Entries are never removed (one per distinct path in a session).
//
// Threads: any thread but the audio thread (the table takes a lock).

#include <cstdint>

#include <wx/string.h>

namespace NAudio {

using TMediaPathId = uint32_t;
inline constexpr TMediaPathId kNoMediaPath = 0;  // the empty path

// The number of the path, exactly as given; equal texts give equal numbers.
TMediaPathId InternMediaPath(const wxString& path);
// The text of a number; stays valid for the life of the process.
const wxString& GetMediaPathText(TMediaPathId id);

}  // namespace NAudio
