#include "kivo/app/ProcessHeap.h"

#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Kivo {

void KeepLargeBlocksOnHeap()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

void PrepareHeapForLargeData()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // A second call would grow the heap by another reserve.
    static bool s_prepared = false;
    if (s_prepared) {
        return;
    }
    s_prepared = true;
    constexpr size_t kReserve = size_t(64) << 20;
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    // Where the C library would end up by itself after the first large blocks are freed
    // (its largest dynamic threshold), set from the start so the first large read does not
    // take fresh pages of its own.
    KeepLargeBlocksOnHeap();
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    // A block a little larger than the free top of the heap makes the heap grow now, by the
    // block and the reserve.
    const size_t top = mallinfo2().keepcost;
    auto* const before = static_cast<char*>(sbrk(0));
    void* probe = std::malloc(top + 64);
    auto* const after = static_cast<char*>(sbrk(0));
    if (probe && before != reinterpret_cast<char*>(-1) && after > before) {
        // From the first 2 MB boundary past the page the heap's own bookkeeping has touched:
        // a page touched before the advice keeps its whole 2 MB stretch on small pages.
        const auto touched = reinterpret_cast<uintptr_t>(probe) + top + 64 + 4096;
        const uintptr_t from = (touched + kLargePage - 1) & ~(kLargePage - 1);
        const auto end = reinterpret_cast<uintptr_t>(after) & ~(kLargePage - 1);
        if (end > from) {
            madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
        }
    }
    std::free(probe);
    // The pad stays: a trim (once 64 MB are free at the top) keeps the reserve, so frees at
    // start-up do not hand it back before the large read comes; later growth comes in steps
    // of the same size.
#endif
}

}  // namespace Kivo
