/*
 * Value maps without state, in the shape that ValueMap takes.
 */
#include "programs/convert/ConverterBase.h"

#include <algorithm>

namespace Programs {

int MapEnvelopeRelease(int k)
{
    if (k < -60 || k > -1)
        return -1;
    // -30 gives 50; -60 gives -10, raised to 0; -1 gives 108, lowered to 59.
    return std::clamp(2 * k + 110, 0, 59);
}

int MapIsOne(int v)
{
    return v == 1 ? 1 : 0;
}

}  // namespace Programs
