#pragma once
// Result codes of the project file layer, with their message and advice texts.

#include <cstdint>

#include <wx/string.h>

namespace Project {

enum EFileResult : int32_t {
    kFileOk = 0,
    kFileExists = 1,
    kFileNotFound = 2,
    kFileOpenError = 3,
    kFileParseError = 4,
    kFileWriteError = 5,
    kFileUnsupportedFormat = 6,
    kFileUnsupportedVersion = 7,
    kFileParamOutOfRange = 8,
    kFileInvalidParam = 9,
    kFileObsoleteBeta = 10,
};

wxString GetFileResultText(int code);
wxString GetFileResultAdvice(int code);

}  // namespace Project
