#pragma once
// Project-wide zone operations the editor runs for the user: re-placing the strokes cut
// from one audio file at a fixed key interval, keeping one enabled zone per interval of
// keys, and recomputing the key ranges after that. Each runs in one change scope, so the
// views get one notification. GUI thread only.

#include <cstdint>

#include <wx/string.h>

namespace Project {
class CProject;
}

namespace NAudio {

struct AutoMapResult {
    bool success = false;
    wxString message;
    bool IsSuccess() const { return success; }
};

// Moves every stroke of the media file, in the order of their start in the file, to the
// keys startKey, startKey + interval, ... Nothing moves unless every stroke has a free place
// on the keyboard: a planned key outside it, a zone holding another file's strokes, or a
// zone too full to take the stroke fails with the result's message and leaves the project
// as it was. The caller never passes interval 0.
AutoMapResult AutoMapZones(Project::CProject& project, int32_t mediaId, int32_t startKey, int32_t interval);

// Disables every zone, then enables one zone per group of `interval` keys (the highest of
// the group; for a group without a zone, the lowest zone of the next group when that group
// has two or more). An interval of 0 or less leaves every zone disabled.
void EnableZonesByInterval(Project::CProject& project, int32_t interval);

// Recomputes the key ranges of every enabled zone from its enabled neighbours.
void RecomputeZoneRanges(Project::CProject& project);

}  // namespace NAudio
