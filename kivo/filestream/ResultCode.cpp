/*
 * Maps a result code to a fixed text through one stateless switch that accepts any 32-bit value.
 */
#include "kivo/filestream/ResultCode.h"

namespace Kivo::FileStream {

wxString GetResultText(int32_t code)
{
    // The code arrives as a plain integer, not as EResult, so compilers do not warn about an
    // enumerator without a case: a new code needs its line here too, or it reads "Undefined
    // error".
    switch (code) {
    case kResultOk: return wxS("Success");
    case kResultError: return wxS("Error");
    case kResultHeaderError: return wxS("Header error");
    case kResultChecksumError: return wxS("Checksum error (File seems broken)");
    case kResultArgumentError: return wxS("Argument error");
    case kResultFileError: return wxS("File error");
    case kResultInternalError: return wxS("Internal error");
    case kResultTagError: return wxS("Tag error");
    case kResultUnsupportedVersion: return wxS("Unsupported version");
    case kResultMemoryError: return wxS("Memory error");
    case kResultStreamOpenError: return wxS("Stream open error");
    case kResultStreamReadError: return wxS("Stream read error");
    case kResultStreamSeekError: return wxS("Stream seek error");
    case kResultStreamEofError: return wxS("Stream EOF error");
    case kResultStreamError: return wxS("Stream error");
    case kResultStreamCloseError: return wxS("Stream close error");
    case kResultFileTooSmall: return wxS("File is too small");
    // Cases need not follow the numbers: this is 19, the next one 18.
    case kResultFileTooLarge: return wxS("File is too large");
    case kResultStreamTypeError: return wxS("Stream type error");
    // Negative values end here as well, so the caller gets a non-empty text for every code.
    default: return wxS("Undefined error");
    }
}

}  // namespace Kivo::FileStream
