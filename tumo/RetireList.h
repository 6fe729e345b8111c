#pragma once
// Where the audio thread puts objects it lets go of, so that they are destroyed on the
// GUI thread: the audio thread must never free. TOwner is the owning handle the audio
// thread holds (std::shared_ptr<T>, std::shared_ptr<const void>, std::unique_ptr<T>);
// moving it in does not allocate.
//
// Threads: Retire from the audio thread only; Collect from the GUI thread only (a timer
// or idle handler), and once more at shutdown after the audio thread has stopped.

#include <cstddef>
#include <utility>

#include "tumo/SpscQueue.h"

namespace Tumo {

template <class TOwner, size_t TCapacity>
class TRetireList {
public:
    TRetireList() = default;
    TRetireList(const TRetireList&) = delete;
    TRetireList& operator=(const TRetireList&) = delete;

    // Audio thread. Takes the object; false when the list is full, the object then
    // stays with the caller to be retired on a later callback.
    [[nodiscard]] bool Retire(TOwner&& object) noexcept { return m_queue.Push(std::move(object)); }

    // GUI thread. Releases every object retired so far; returns how many.
    size_t Collect() noexcept
    {
        size_t count = 0;
        TOwner object;
        while (m_queue.Pop(object)) {
            object = TOwner();
            ++count;
        }
        return count;
    }

    size_t GetPending() const noexcept { return m_queue.GetCount(); }

private:
    TSpscQueue<TOwner, TCapacity> m_queue;
};

}  // namespace Tumo
