/*
 * Maps sample formats to byte sizes and error codes to text by plain switches, with a defined
 * answer for values outside the tables.
 */
#include "kivo/audio/AudioBackend.h"

namespace Kivo::Audio {

int GetSampleSize(SampleFormat format)
{
    // Only the six format bits count, so a higher flag does not matter: 0x80000008 still gives 2.
    // Two format bits at once, such as 0x09, match no case and give 0.
    switch (format & 0x3F) {
    case kFormatFloat32:
    case kFormatInt32:
        return 4;
    case kFormatInt24:
        // Packed samples of three bytes, not padded to four.
        return 3;
    case kFormatInt16:
        return 2;
    case kFormatInt8:
    case kFormatUInt8:
        return 1;
    default:
        return 0;
    }
}

// The texts are string literals, so the caller must not free them.
const char* GetStandardErrorText(int code)
{
    switch (code) {
    case kNoError: return "Success";
    case kNotInitialized: return "PortAudio not initialized";
    case kUnanticipatedHostError: return "Unanticipated host error";
    case kInvalidChannelCount: return "Invalid number of channels";
    case kInvalidSampleRate: return "Invalid sample rate";
    case kInvalidDevice: return "Invalid device";
    case kSampleFormatNotSupported: return "Sample format not supported";
    case kBadIODeviceCombination: return "Illegal combination of I/O devices";
    case kInsufficientMemory: return "Insufficient memory";
    case kBadStreamPtr: return "Invalid stream pointer";
    case kInternalError: return "Internal PortAudio error";
    case kDeviceUnavailable: return "Device unavailable";
    case kStreamIsStopped: return "Stream is stopped";
    case kStreamIsNotStopped: return "Stream is not stopped";
    case kHostApiNotFound: return "Host API not found";
    default: return "Invalid error code";
    }
}

}  // namespace Kivo::Audio
