#pragma once
// The one accessor of payload fields: the low 32 bits of a field of any width
// at any bit, read or written MSB first. Fields of 1 to 32 bits with eight
// bytes of payload from their first byte on take a single 64-bit big-endian
// window; the rest (the payload's last bytes, wide fill fields) go through the
// bit streams. The caller has checked that the field lies inside the payload.

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tumo/BitStream.h"

namespace Programs::FieldBits {

inline uint64_t LoadBE64(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        w = __builtin_bswap64(w);
    return w;
}

inline void StoreBE64(uint8_t* p, uint64_t w)
{
    if constexpr (std::endian::native == std::endian::little)
        w = __builtin_bswap64(w);
    std::memcpy(p, &w, 8);
}

// True when the field can use the window: 1 to 32 bits, eight payload bytes
// from its first byte on. An absent entry's position (-1) never qualifies.
inline bool HasWindow(size_t payloadSize, uint32_t pos, uint32_t width)
{
    return width - 1 < 32 && size_t(pos / 8) + 8 <= payloadSize;
}

inline uint32_t ReadWindow(const uint8_t* payload, uint32_t pos, uint32_t width)
{
    const uint32_t shift = 64 - pos % 8 - width;
    return static_cast<uint32_t>((LoadBE64(payload + pos / 8) >> shift) & ((uint64_t(1) << width) - 1));
}

inline void WriteWindow(uint8_t* payload, uint32_t pos, uint32_t width, uint32_t value)
{
    const uint32_t shift = 64 - pos % 8 - width;
    const uint64_t mask = ((uint64_t(1) << width) - 1) << shift;
    uint8_t* at = payload + pos / 8;
    StoreBE64(at, (LoadBE64(at) & ~mask) | ((uint64_t(value) << shift) & mask));
}

inline uint32_t Read(const std::vector<uint8_t>& payload, uint32_t pos, uint32_t width)
{
    if (HasWindow(payload.size(), pos, width))
        return ReadWindow(payload.data(), pos, width);
    const Tumo::CBitStreamI in(payload.data(), static_cast<uint32_t>(payload.size() * 8));
    return in.ReadBitsAt(pos, width);
}

inline void Write(std::vector<uint8_t>& payload, uint32_t pos, uint32_t width, uint32_t value)
{
    if (HasWindow(payload.size(), pos, width))
        return WriteWindow(payload.data(), pos, width, value);
    const Tumo::CBitStreamO out(payload.data(), static_cast<uint32_t>(payload.size() * 8));
    out.WriteAt(pos, value, width);
}

// Without a data-dependent branch: the sign of a random field is not predictable.
inline int32_t SignExtend(uint32_t field, uint32_t width)
{
    if (width - 1 >= 31)  // 0, or 32 and more: nothing to extend
        return static_cast<int32_t>(field);
    const uint32_t negative = (field >> (width - 1)) & 1u;
    return static_cast<int32_t>(field | ((0u - negative) << width));
}

}  // namespace Programs::FieldBits
