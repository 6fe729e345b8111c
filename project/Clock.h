#pragma once
// The wall clock behind every modify stamp: the runtime layer's clock (kivo/app/Clock.h),
// which tests replace with a manual one.

#include <cstdint>

#include "kivo/app/Clock.h"

namespace Project {

// Milliseconds since 1970-01-01 UTC.
inline int64_t NowMillis()
{
    return Kivo::GetClock().WallMillis();
}

}  // namespace Project
