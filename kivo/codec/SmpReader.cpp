/*
 * Feeds the encoder consecutive samples from a buffer that is refilled from the stream, scaled by
 * one shift and wrapped at the loop. A read hands out a pointer into that buffer, and a refill
 * restarts at the first value not yet consumed. Scaling happens during the refill, so a changed
 * shift does not reach values already buffered.
 */
#include "kivo/codec/SmpReader.h"

#include <algorithm>

#include "kivo/codec/CodecTypes.h"

namespace Kivo::Codec::VR1 {

CSmpReader::CSmpReader(CSmpStream& stream, int32_t precision, int32_t scalingMode, int32_t peak)
    : m_stream(stream),
      m_precision(std::min(precision, kMaxPrecision)),
      m_scalingMode(scalingMode),
      m_peak(peak),
      m_buffer(kBufferValues, 0)
{
    ComputeShift();
}

// Only ever scales down. Mode 0 compares the stream's bits with the precision: 16 bits at
// precision 14 give -2, 12 bits give 0. Mode 2 uses the width of the peak instead, so a quiet
// stroke keeps its low bits; other modes do not shift.
void CSmpReader::ComputeShift()
{
    m_shift = 0;
    if (m_scalingMode == 0) {
        int32_t s = m_precision - m_stream.Info().bits;
        m_shift = s < 0 ? s : 0;
    } else if (m_scalingMode == 2) {
        int32_t w = SignedWidth(m_peak);
        m_shift = w > m_precision ? m_precision - w : 0;
    }
}

// Can lower the precision but not raise it. Seek afterwards to drop values buffered with the old
// shift.
void CSmpReader::SetPrecision(int32_t precision)
{
    precision = std::min(precision, kMaxPrecision);
    if (precision < m_precision) {
        m_precision = precision;
        ComputeShift();
    }
}

void CSmpReader::Seek(int32_t position)
{
    m_stream.SetPosition(position);
    m_position = position;
    m_filled = m_consumed = 0;
}

int64_t CSmpReader::Wrap(int64_t p) const
{
    const SSmpInfo& info = m_stream.Info();
    if (info.end <= info.loopStart || info.loopStart < 0 || p <= info.loopStart)
        return p;
    // With a loop from 100 to 300, position 300 becomes 100 and 750 becomes 150.
    return info.loopStart + (p - info.loopStart) % (int64_t(info.end) - info.loopStart);
}

void CSmpReader::Refill(int32_t n)
{
    const SSmpInfo& info = m_stream.Info();
    const bool wraps = info.end > info.loopStart && info.loopStart >= 0;
    // Unconsumed values are dropped and read again, so that the n values lie in one piece.
    int64_t pos = Wrap(int64_t(m_position) + m_consumed);
    m_position = static_cast<int32_t>(pos);
    m_filled = m_consumed = 0;
    const int32_t capacity = std::max<int32_t>(kBufferValues, n);
    if (static_cast<int32_t>(m_buffer.size()) < capacity)
        m_buffer.resize(static_cast<size_t>(capacity));
    int64_t p = pos;
    while (m_filled < capacity) {
        int32_t want = capacity - m_filled;
        // Stops each chunk at the loop end; the next one continues at the loop start, and a short
        // loop is repeated until the buffer is full.
        if (wraps)
            want = static_cast<int32_t>(std::min<int64_t>(want, int64_t(info.end) - p));
        int32_t got = p <= INT32_MAX ? m_stream.ReadAt(&m_buffer[static_cast<size_t>(m_filled)], want,
                                                       static_cast<int32_t>(p))
                                     : 0;
        // Values the stream does not hold (before the end of a short stream, or past the
        // end of one that does not wrap) are zeros.
        for (int32_t i = got; i < want; ++i)
            m_buffer[static_cast<size_t>(m_filled + i)] = 0;
        int32_t* v = &m_buffer[static_cast<size_t>(m_filled)];
        const int32_t shift = m_shift;   // a local: the stores below cannot change it
        if (shift > 0) {
            for (int32_t i = 0; i < want; ++i)
                v[i] = static_cast<int32_t>(static_cast<uint32_t>(v[i]) << shift);
        } else if (shift < 0) {
            // Rounds towards minus infinity: -5 shifted by 2 gives -2.
            for (int32_t i = 0; i < want; ++i)
                v[i] >>= -shift;
        }
        m_filled += want;
        p = Wrap(p + want);
        if (m_filled >= n && !wraps)
            break;
    }
}

const int32_t* CSmpReader::Read(int32_t n)
{
    if (m_filled - m_consumed < n)
        Refill(n);
    const int32_t* out = &m_buffer[static_cast<size_t>(m_consumed)];
    m_consumed += n;
    return out;
}

}  // namespace Kivo::Codec::VR1
