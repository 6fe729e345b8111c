#pragma once
// A fixed-capacity queue between exactly one producer thread and one consumer thread,
// lock-free and wait-free: Push and Pop never block, allocate or free (the slots are
// made with the queue). Used for commands from the GUI thread to the audio callback and
// for samples or retired objects going the other way.
//
// Threads: Push, IsFull from the producer only; Pop, Peek from the consumer only; the
// counts from either (a snapshot).
//
// A popped slot is left holding a moved-from T, so the consumer never destroys a live
// value and an owning T (std::shared_ptr, std::unique_ptr) is released where the
// popper lets it go.

#include <array>
#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Tumo {

// Keeps the two indices on separate cache lines so the threads do not share one.
inline constexpr size_t kCacheLine = 64;

template <class T, size_t TCapacity>
class TSpscQueue {
    static_assert(TCapacity > 0 && (TCapacity & (TCapacity - 1)) == 0, "capacity is a power of two");
    static_assert(std::is_default_constructible_v<T> && std::is_nothrow_move_assignable_v<T>,
                  "slots are default made and moved into without throwing");

public:
    static constexpr size_t kCapacity = TCapacity;

    TSpscQueue() = default;
    TSpscQueue(const TSpscQueue&) = delete;
    TSpscQueue& operator=(const TSpscQueue&) = delete;

    // Producer. False when full; the value is then left with the caller untouched.
    bool Push(T&& value) noexcept
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_headCache == TCapacity) {
            m_headCache = m_head.load(std::memory_order_acquire);
            if (tail - m_headCache == TCapacity)
                return false;
        }
        m_slots[tail & kMask] = std::move(value);
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool Push(const T& value) noexcept(std::is_nothrow_copy_constructible_v<T>)
    {
        T copy(value);
        return Push(std::move(copy));
    }

    // Consumer. False when empty; otherwise the oldest value is moved into out.
    bool Pop(T& out) noexcept
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tailCache) {
            m_tailCache = m_tail.load(std::memory_order_acquire);
            if (head == m_tailCache)
                return false;
        }
        out = std::move(m_slots[head & kMask]);
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer. The oldest value without removing it; null when empty.
    T* Peek() noexcept
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tailCache) {
            m_tailCache = m_tail.load(std::memory_order_acquire);
            if (head == m_tailCache)
                return nullptr;
        }
        return &m_slots[head & kMask];
    }

    size_t GetCount() const noexcept
    {
        // Head first: the tail read after it is never behind it.
        const size_t head = m_head.load(std::memory_order_acquire);
        return m_tail.load(std::memory_order_acquire) - head;
    }
    bool IsEmpty() const noexcept { return GetCount() == 0; }

private:
    static constexpr size_t kMask = TCapacity - 1;

    // Indices count up without wrapping back; their difference is the fill.
    alignas(kCacheLine) std::atomic<size_t> m_head{0};  // next to pop; written by the consumer
    size_t m_tailCache = 0;                             // consumer's last view of m_tail
    alignas(kCacheLine) std::atomic<size_t> m_tail{0};  // next to fill; written by the producer
    size_t m_headCache = 0;                             // producer's last view of m_head
    alignas(kCacheLine) std::array<T, TCapacity> m_slots{};
};

}  // namespace Tumo
