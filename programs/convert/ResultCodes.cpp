/*
 * Turns a result code into display text with a single switch, so a newly added code shows no text
 * until it gets a case here.
 */
#include "programs/convert/ResultCodes.h"

namespace Programs {

std::string ConversionResultText(int code)
{
    switch (code) {
    case kConversionFailed:
        return "Conversion failed";
    case kVersionNotSupported:
        return "The program version is not supported";
    case kProgramCorrupted:
        return "The program is corrupted";
    case kUnknownError:
        return "Unknown error";
    case kUnknownFileType:
        return "Unknown filetype";
    default:
        return "";
    }
}

}  // namespace Programs
