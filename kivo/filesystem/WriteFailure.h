#pragma once
// Why a file could not be written, as the file layer saw it: the file and the system's error
// number. A message about a failed write keeps its own text and names both after it:
// "Unable to write to stream: /home/u/Pad.vsmp: No space left on device".

#include <wx/string.h>

namespace Kivo::FileSystem {

struct SWriteFailure {
    wxString m_file;  // the file that could not be made, written or replaced (or its folder)
    int m_error = 0;  // errno; 0 while nothing failed

    bool HasFailed() const { return m_error != 0; }
    // The system's text ("No space left on device"); empty while nothing failed.
    wxString GetReason() const;
    // "FILE: REASON"; empty while nothing failed.
    wxString Describe() const;
    // "MESSAGE: FILE: REASON"; the message alone while nothing failed.
    wxString Explain(const wxString& message) const;
};

}  // namespace Kivo::FileSystem
