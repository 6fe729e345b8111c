/*
 * Maps the numbers of decoder exceptions to result codes, and result codes to English texts.
 * Neither function keeps state, and both answer a value they do not know with a general failure.
 * Exception 6 becomes kDecodeBadHeader, whose text is "Decode of hdr failed".
 */
#include "kivo/codec/util/DecodeResult.h"

namespace Kivo::Codec::Util {

int32_t DecodeExceptionResult(int32_t exception)
{
    switch (exception) {
    case 3: return kDecodeBadTag;
    case 4: return kDecodeBadVersion;
    case 5:
    case 6:
    case 7: return kDecodeBadHeader;
    case 8:
    case 9:
    case 10: return kDecodeBadMap;
    case 11:
    case 13:
    case 14: return kDecodeBadStroke;
    case 15:
    case 16:
    case 17:
    case 18: return kDecodeBadParams;
    // Takes 12 as well, the one number between 3 and 18 without a case.
    default: return kDecodeUnknownError;
    }
}

wxString DecodeResultText(int32_t code)
{
    switch (code) {
    case kDecodeSucceeded: return "Success";
    case kDecodeFailed: return "Decode failed";
    case kDecodeOpenFailed: return "Unable to open input file";
    case kDecodeUnknownFormat: return "File format not recognized";
    case kDecodeBadTag: return "Unsupported instrument tag";
    case kDecodeBadVersion: return "Unsupported instrument version";
    case kDecodeBadHeader: return "Decode of hdr failed";
    case kDecodeBadMap: return "Decode of map failed";
    case kDecodeBadStroke: return "Decode of stroke failed";
    case kDecodeBadParams: return "Decode of param set failed";
    // Covers kDecodeUnknownError and also kDecodeThreadFailed, which has no text of its own.
    default: return "Decode failed due to unknown error";
    }
}

}  // namespace Kivo::Codec::Util
