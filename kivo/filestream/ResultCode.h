#pragma once
// Result codes shared by every file stream; 0 means success.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileStream {

enum EResult : int32_t {
    kResultOk = 0,
    kResultError = 1,
    kResultHeaderError = 2,
    kResultChecksumError = 3,
    kResultArgumentError = 4,
    kResultFileError = 5,
    kResultInternalError = 6,
    kResultTagError = 7,
    kResultUnsupportedVersion = 8,
    kResultMemoryError = 9,
    kResultStreamOpenError = 10,
    kResultStreamReadError = 11,
    kResultStreamWriteError = 12,  // has no text of its own
    kResultStreamSeekError = 13,
    kResultStreamEofError = 14,
    kResultStreamError = 15,
    kResultStreamCloseError = 16,
    kResultFileTooSmall = 17,
    kResultStreamTypeError = 18,
    kResultFileTooLarge = 19,  // larger than a 32-bit file size can say
};

// The text of a result code; "Undefined error" for 12 and any unknown value.
wxString GetResultText(int32_t code);

}  // namespace Kivo::FileStream
