#pragma once
// The newest value from one writer thread to one reader thread (meters, play position):
// the writer never waits and never overwrites the value the reader is reading; the
// reader sees either nothing new or the most recent complete value, never a torn one.
// Triple buffering: one buffer each for the writer and the reader, one in the middle
// that they swap with through a single atomic index.
//
// Threads: Publish from the writer only; Read from the reader only. Lock-free, and no
// allocation: the value type is trivially copyable.

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Tumo {

template <class T>
class TLatestSlot {
    static_assert(std::is_trivially_copyable_v<T>, "values are copied across threads as plain bytes");

public:
    explicit TLatestSlot(const T& initial = T{}) noexcept : m_buffers{initial, initial, initial} {}
    TLatestSlot(const TLatestSlot&) = delete;
    TLatestSlot& operator=(const TLatestSlot&) = delete;

    // Writer. Replaces any value the reader has not taken yet.
    void Publish(const T& value) noexcept
    {
        m_buffers[m_back] = value;
        const uint32_t old = m_middle.exchange(m_back | kFresh, std::memory_order_acq_rel);
        m_back = old & kIndexMask;
    }

    // Reader. True when a value newer than the last read arrived; out always receives
    // the newest value seen (the initial one before any Publish).
    bool Read(T& out) noexcept
    {
        bool fresh = false;
        if (m_middle.load(std::memory_order_relaxed) & kFresh) {
            const uint32_t old = m_middle.exchange(m_front, std::memory_order_acq_rel);
            m_front = old & kIndexMask;
            fresh = true;
        }
        out = m_buffers[m_front];
        return fresh;
    }

private:
    static constexpr uint32_t kFresh = 4;
    static constexpr uint32_t kIndexMask = 3;

    T m_buffers[3];
    uint32_t m_back = 0;                  // the writer's own buffer
    uint32_t m_front = 1;                 // the reader's own buffer
    std::atomic<uint32_t> m_middle{2};    // the buffer between them, plus the fresh flag
};

}  // namespace Tumo
