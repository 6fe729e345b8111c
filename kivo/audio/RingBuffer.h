#pragma once
// A fixed-size circular buffer of equal-sized elements for one producer and one consumer.
// The producer moves only the write position and the consumer only the read position;
// each position is published with release and read with acquire, so the two ends may run
// on different threads (the audio thread writes, the GUI thread reads) without a lock.
// Never allocates after construction; every transfer is at most two block copies.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kivo::Audio {

class alignas(64) CRingBuffer {
public:
    // A capacity below 64 becomes 64; the storage starts zero-filled.
    CRingBuffer(uint64_t elementSize, uint64_t capacity);
    virtual ~CRingBuffer();
    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    uint64_t GetCapacity() const { return m_capacity; }
    uint64_t GetElementSize() const { return m_elementSize; }
    // Consumer side.
    uint64_t GetReadAvailable() const;
    // Producer side: free elements minus the 4 that always stay free.
    uint64_t GetWriteAvailable() const;

    // Producer: elements written (what does not fit is not written).
    uint64_t Write(const void* source, uint64_t count);
    uint64_t WriteZeros(uint64_t count);
    // Consumer: elements read; with no target they are dropped.
    uint64_t Read(void* target, uint64_t count);
    uint64_t Skip(uint64_t count);

    uint64_t UsedBetween(uint64_t readPos, uint64_t writePos) const;
    uint64_t FreeBetween(uint64_t readPos, uint64_t writePos) const;

    // For layout checks: where the two positions live.
    const void* GetReadPositionAddress() const { return &m_readPos; }
    const void* GetWritePositionAddress() const { return &m_writePos; }

private:
    uint64_t Put(const void* source, uint64_t count);

    alignas(64) std::atomic<uint64_t> m_readPos{0};
    alignas(64) std::atomic<uint64_t> m_writePos{0};
    alignas(64) uint64_t m_capacity;
    uint64_t m_elementSize;
    std::unique_ptr<uint8_t[]> m_storage;
};

}  // namespace Kivo::Audio
