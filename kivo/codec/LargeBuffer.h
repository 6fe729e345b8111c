#pragma once
// Allocation of the codec's large, once-filled buffers (sample stores, coded streams).

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace Kivo::Codec {

// Uninitialised bytes; buffers of 2 MB or more ask for 2 MB pages (for their whole 2 MB
// stretches) where the system offers them on request, which saves a page fault per 4 KB on
// first touch.
void* AllocateLarge(size_t bytes);

struct SLargeFree {
    void operator()(void* p) const { std::free(p); }
};

template <class T>
using TLargeArray = std::unique_ptr<T[], SLargeFree>;

template <class T>
TLargeArray<T> MakeLargeArray(size_t count)
{
    return TLargeArray<T>(static_cast<T*>(AllocateLarge(sizeof(T) * count)));
}

}  // namespace Kivo::Codec
