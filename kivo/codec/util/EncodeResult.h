#pragma once
// Result codes of an encode and their texts.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::Codec::Util {

enum EEncodeResult : int32_t {
    kEncodeThreadFailed = -1,
    kEncodeSucceeded = 0,
    kEncodeFailed = 1,
    kEncodeOpenFailed = 2,
    kEncodeExpandFailed = 4,
    kEncodeBandwidthTooLow = 5,
    kEncodeMultipleSamples = 6,
    kEncodeCancelled = 7,
    kEncodeUpToDate = 8,
    kEncodeInvalidLoop = 9,
    kEncodeOutOfRange = 10,
};

// The result code of a coder exception (CSmpEncode::EException); 1 for unknown values.
int32_t EncodeExceptionResult(int32_t exception);
wxString EncodeResultText(int32_t code);

}  // namespace Kivo::Codec::Util
