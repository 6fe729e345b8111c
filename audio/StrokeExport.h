#pragma once
// Writes a stroke's rendering to a WAV file (32-bit float at the output rate), so that a
// rendering can be checked from outside.

#include <wx/string.h>

#include "audio/AStroke.h"

namespace NAudio {

struct SExportInfo {
    int32_t frames = 0;
    int channels = 0;
    double rate = 0.0;
    bool looping = false;
    int32_t loopStart = 0;
    int32_t loopLength = 0;
    float peak = 0.0f;
    wxString error;  // the file and the system's reason when it could not be written
};

// Renders frames [0, play end) of the stroke with its current settings into a WAV file that
// replaces path only when complete; false when it cannot be written. The stroke's early
// stages are left rendering in windows.
bool ExportStroke(CAStroke& stroke, const wxString& path, SExportInfo& info);

}  // namespace NAudio
