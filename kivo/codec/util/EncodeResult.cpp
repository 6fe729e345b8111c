/*
 * Maps coder exceptions to result codes, and result codes to English texts. An exception without a
 * case becomes kEncodeFailed, while a code without a case gets a text of its own.
 */
#include "kivo/codec/util/EncodeResult.h"

#include "kivo/codec/SmpCodec.h"

namespace Kivo::Codec::Util {

int32_t EncodeExceptionResult(int32_t exception)
{
    switch (exception) {
    case CSmpEncode::FailedToExpand: return kEncodeExpandFailed;
    case CSmpEncode::BandwidthTooLow: return kEncodeBandwidthTooLow;
    case CSmpEncode::Cancelled: return kEncodeCancelled;
    // Both exceptions share one code, so a StartTooShort is also reported as "Invalid loop
    // settings".
    case CSmpEncode::InvalidLoopSettings:
    case CSmpEncode::StartTooShort: return kEncodeInvalidLoop;
    case CSmpEncode::SettingOutOfRange: return kEncodeOutOfRange;
    default: return kEncodeFailed;
    }
}

wxString EncodeResultText(int32_t code)
{
    switch (code) {
    case kEncodeSucceeded: return "Encoding succeeded";
    case kEncodeFailed: return "Encoding failed";
    case kEncodeOpenFailed: return "Encoding failed: Unable to open file";
    case kEncodeExpandFailed: return "Encoding failed to expand";
    case kEncodeBandwidthTooLow: return "Encoding failed: Bandwidth too low";
    // The mapping above does not yield this code, nor kEncodeUpToDate; they can only be set
    // elsewhere.
    case kEncodeMultipleSamples: return "Encoding failed: Multiple samples in zone";
    case kEncodeCancelled: return "Encoding cancelled by user";
    case kEncodeUpToDate: return "Encoding failed: File is up to date";
    case kEncodeInvalidLoop: return "Encoding failed: Invalid loop settings";
    case kEncodeOutOfRange: return "Encoding failed: Sample tuning or gain out of range";
    // Covers kEncodeThreadFailed (-1) too, and 3, which the enum skips.
    default: return "Unknown encoding failure";
    }
}

}  // namespace Kivo::Codec::Util
