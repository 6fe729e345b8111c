#pragma once
// Conversion of stored PCM and float samples to 32-bit integers and floats.
//
// Integers keep their own width when read as int32 (a 16-bit file gives -32768..32767)
// and are scaled by 2^-(bits-1) when read as float. Float samples read as int32 are
// clipped to the full 32-bit range (scale 2^31).

#include <cstddef>
#include <cstdint>

namespace Kivo::RIFF {

struct SSampleFormat {
    int channels = 0;
    int bits = 0;           // bits per stored sample: 8, 16, 24, 32 (integer) or 32, 64 (float)
    int bytesPerFrame = 0;  // as the file declares it
    bool isFloat = false;
    bool bigEndian = false;
    bool unsigned8 = false;  // 8-bit samples with 128 as zero (WAV)

    int BytesPerSample() const { return bits / 8; }
    // The samples can be decoded and the frame size matches channels x sample size.
    bool IsReadable() const;
};

// Decodes n samples from src into dst; the two must not overlap.
void DecodeFloat(const SSampleFormat& format, const uint8_t* src, float* dst, size_t n);
void DecodeInt32(const SSampleFormat& format, const uint8_t* src, int32_t* dst, size_t n);

// Float to int32 with clipping: v >= 1 gives INT32_MAX, v < -1 INT32_MIN, else v x 2^31
// truncated; NaN gives 0.
int32_t ClipFloatToInt32(double v);

}  // namespace Kivo::RIFF
