/*
 * Moves blocks of elements through circular storage, with writes going through Put and reads
 * through Read. Both work out from the two positions how much can move, copy up to the end of the
 * storage and then on from its start, and publish their own new position last. Equal positions
 * mean empty, so the producer must stop short of catching up with the reader, which the reserve
 * ensures.
 */
#include "kivo/audio/RingBuffer.h"

#include <algorithm>
#include <cstring>

namespace Kivo::Audio {

namespace {

constexpr uint64_t kMinCapacity = 64;
constexpr uint64_t kReserve = 4;

}  // namespace

CRingBuffer::CRingBuffer(uint64_t elementSize, uint64_t capacity)
    : m_capacity(std::max(capacity, kMinCapacity)), m_elementSize(std::max<uint64_t>(elementSize, 1)),
      m_storage(new uint8_t[m_capacity * m_elementSize]())
{
}

CRingBuffer::~CRingBuffer() = default;

uint64_t CRingBuffer::UsedBetween(uint64_t readPos, uint64_t writePos) const
{
    // Adding the capacity first keeps the unsigned difference from wrapping: with capacity 64,
    // read 60 and write 5 it gives 69 - 60 = 9 used, and FreeBetween then answers 64 - 9 - 4 = 51.
    return (m_capacity + writePos - readPos) % m_capacity;
}

uint64_t CRingBuffer::FreeBetween(uint64_t readPos, uint64_t writePos) const
{
    const uint64_t free = m_capacity - UsedBetween(readPos, writePos);
    return free > kReserve ? free - kReserve : 0;
}

uint64_t CRingBuffer::GetReadAvailable() const
{
    return UsedBetween(m_readPos.load(std::memory_order_relaxed),
                       m_writePos.load(std::memory_order_acquire));
}

uint64_t CRingBuffer::GetWriteAvailable() const
{
    return FreeBetween(m_readPos.load(std::memory_order_acquire),
                       m_writePos.load(std::memory_order_relaxed));
}

uint64_t CRingBuffer::Put(const void* source, uint64_t count)
{
    const uint64_t n = std::min(count, GetWriteAvailable());
    const uint64_t w = m_writePos.load(std::memory_order_relaxed);
    // With capacity 64, w = 60 and n = 10, 4 elements fill the end and 6 go to the start.
    const uint64_t first = std::min(n, m_capacity - w);
    const auto* src = static_cast<const uint8_t*>(source);
    uint8_t* dst = m_storage.get();
    if (src) {
        std::memcpy(dst + w * m_elementSize, src, first * m_elementSize);
        std::memcpy(dst, src + first * m_elementSize, (n - first) * m_elementSize);
    } else {
        std::memset(dst + w * m_elementSize, 0, first * m_elementSize);
        std::memset(dst, 0, (n - first) * m_elementSize);
    }
    // Released after the copies, so a consumer that sees the new position also sees the data
    // behind it.
    m_writePos.store((w + n) % m_capacity, std::memory_order_release);
    return n;
}

uint64_t CRingBuffer::Write(const void* source, uint64_t count)
{
    // Put takes null as a request for zeros, so a null source is turned away here.
    return source ? Put(source, count) : 0;
}

uint64_t CRingBuffer::WriteZeros(uint64_t count)
{
    return Put(nullptr, count);
}

uint64_t CRingBuffer::Read(void* target, uint64_t count)
{
    const uint64_t n = std::min(count, GetReadAvailable());
    const uint64_t r = m_readPos.load(std::memory_order_relaxed);
    if (target) {
        const uint64_t first = std::min(n, m_capacity - r);
        auto* dst = static_cast<uint8_t*>(target);
        const uint8_t* src = m_storage.get();
        std::memcpy(dst, src + r * m_elementSize, first * m_elementSize);
        std::memcpy(dst + first * m_elementSize, src, (n - first) * m_elementSize);
    }
    // Only now may the producer reuse these slots; published before the copy, they could be
    // overwritten while being read.
    m_readPos.store((r + n) % m_capacity, std::memory_order_release);
    return n;
}

uint64_t CRingBuffer::Skip(uint64_t count)
{
    return Read(nullptr, count);
}

}  // namespace Kivo::Audio
