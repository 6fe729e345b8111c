#pragma once
// Result codes of a decode and their texts.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::Codec::Util {

enum EDecodeResult : int32_t {
    kDecodeThreadFailed = -1,
    kDecodeSucceeded = 0,
    kDecodeFailed = 1,
    kDecodeOpenFailed = 2,
    kDecodeUnknownFormat = 3,
    kDecodeBadTag = 10,
    kDecodeBadVersion = 11,
    kDecodeBadHeader = 12,
    kDecodeBadMap = 13,
    kDecodeBadStroke = 14,
    kDecodeBadParams = 15,
    kDecodeUnknownError = 16,
};

// The result code of a decoder exception (CSmpDecode::EException) raised by the header or
// the finishing step; 16 for values without a code of their own.
int32_t DecodeExceptionResult(int32_t exception);
wxString DecodeResultText(int32_t code);

}  // namespace Kivo::Codec::Util
