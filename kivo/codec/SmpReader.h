#pragma once
// Reads a stroke's samples for the encoder, scaled to the coding precision, wrapping
// from the end back to the loop start so the loop can be read as often as needed.

#include <cstdint>
#include <vector>

#include "kivo/codec/SmpStream.h"

namespace Kivo::Codec::VR1 {

class CSmpReader {
public:
    static constexpr int32_t kBufferValues = 16384;
    // Highest precision a block can carry: the block coder refuses widths above 14.
    static constexpr int32_t kMaxPrecision = 14;

    CSmpReader(CSmpStream& stream, int32_t precision, int32_t scalingMode, int32_t peak);

    // Takes a lower precision (capped at 14) and recomputes the shift.
    void SetPrecision(int32_t precision);
    int32_t GetPrecision() const { return m_precision; }
    int32_t GetShift() const { return m_shift; }
    int32_t GetPosition() const { return m_position + m_consumed; }

    void Seek(int32_t position);
    // n (at most kBufferValues) consecutive values; valid until the next call.
    const int32_t* Read(int32_t n);

    // Position after wrapping: past the end the stream continues at the loop start. A
    // stream whose loop start is not below its end never wraps (zeros follow the end).
    int64_t Wrap(int64_t position) const;

private:
    void ComputeShift();
    void Refill(int32_t n);

    CSmpStream& m_stream;
    int32_t m_precision;
    int32_t m_scalingMode;
    int32_t m_peak;
    int32_t m_shift = 0;
    std::vector<int32_t> m_buffer;
    int32_t m_filled = 0;
    int32_t m_consumed = 0;
    int32_t m_position = 0;
};

}  // namespace Kivo::Codec::VR1
