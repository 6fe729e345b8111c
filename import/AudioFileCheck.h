#pragma once
// Why an audio file cannot be imported, told in the user's words, and the one way an importer
// refuses a file: to the run's summary when the run keeps one, else in a box of its own.

#include <wx/string.h>

class IImportProgress;

// Looks at the file's bytes: unreadable, empty, not the container its extension names, a WAV
// encoding the reader does not decode, no audio, or a header that claims more audio than the
// file holds. Empty when none of these is found.
wxString DescribeAudioFileProblem(const wxString& path);

// Hands path with its reason (DescribeAudioFileProblem, else fallbackReason) to sink; when
// there is no sink or it keeps no summary, shows boxText under caption instead.
void RefuseAudioFile(IImportProgress* sink, const wxString& path, const wxString& fallbackReason,
                     const wxString& boxText, const wxString& caption);
