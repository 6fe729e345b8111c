/*
 * Routes the replaceable global new and delete operators through three helpers built on malloc,
 * aligned_alloc and free. Each helper first checks a per-thread flag and, when it is set, adds to
 * process-wide atomic totals, so code on unmarked threads runs uncounted. A test marks its thread,
 * runs the code under test and reads the totals.
 */
#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace VaskTest {

namespace {

// Being thread-local, a mark set on one thread leaves the others uncounted.
thread_local bool t_audio = false;

}  // namespace

SAllocationCounts& AudioThreadAllocations()
{
    // Nothing here resets these totals, so they carry over from one marked stretch to the next.
    static SAllocationCounts counts;
    return counts;
}

void MarkAudioThread(bool onAudioThread)
{
    t_audio = onAudioThread;
}

}  // namespace VaskTest

namespace {

void* Allocate(std::size_t size)
{
    // Counted before malloc runs, so a request that then fails is included. Relaxed order is
    // enough because the counters publish no other data.
    if (VaskTest::t_audio)
        VaskTest::AudioThreadAllocations().allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void Release(void* p)
{
    // Deleting null frees nothing and is not counted.
    if (p && VaskTest::t_audio)
        VaskTest::AudioThreadAllocations().releases.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

void* AllocateAligned(std::size_t size, std::align_val_t align)
{
    if (VaskTest::t_audio)
        VaskTest::AudioThreadAllocations().allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::size_t(align);
    // The size is rounded up to a multiple of the alignment: 20 bytes at alignment 16 become 35 /
    // 16 * 16 = 32.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
// The aligned forms can share Release because free also accepts memory from aligned_alloc.
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would terminate the program, so failure becomes the
    // null these forms promise.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
