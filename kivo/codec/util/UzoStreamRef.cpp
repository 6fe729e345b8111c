/*
 * Serves clamped copies from a borrowed buffer, which must outlive the stream.
 */
#include "kivo/codec/util/UzoStreamRef.h"

#include <algorithm>
#include <cstring>

namespace Kivo::Codec::Util {

int32_t DUzoStreamRef::ReadBlock(int32_t position, int32_t length, uint8_t* bytes)
{
    if (position < 0 || length <= 0 || static_cast<uint32_t>(position) >= m_size)
        return 0;
    // Cannot wrap after the check above: size 10, position 8, length 5 gives 2.
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(length), m_size - static_cast<uint32_t>(position));
    std::memcpy(bytes, m_data + position, n);
    return static_cast<int32_t>(n);
}

}  // namespace Kivo::Codec::Util
