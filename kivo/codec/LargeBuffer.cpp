#include "kivo/codec/LargeBuffer.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace Kivo::Codec {

void* AllocateLarge(size_t bytes)
{
    const size_t huge = size_t(2) << 20;
    void* p = nullptr;
    if (bytes >= huge) {
        const size_t rounded = (bytes + huge - 1) / huge * huge;
        if (posix_memalign(&p, huge, rounded) != 0)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Only the whole 2 MB pages of the request: a large page over the last few bytes
        // would be cleared in full on first touch.
        madvise(p, bytes / huge * huge, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(std::max<size_t>(bytes, 1));
        if (!p)
            throw std::bad_alloc();
    }
    return p;
}

}  // namespace Kivo::Codec
