/*
 * Looks up embedded resources by binary search in a sorted table and reads image dimensions
 * straight from PNG bytes.
 */
#include "resources/Resources.h"

#include <algorithm>
#include <cstring>

namespace Resources {

extern const SResource kTable[];
extern const size_t kTableSize;

const SResource* Begin() { return kTable; }
const SResource* End() { return kTable + kTableSize; }

const SResource* Find(std::string_view name)
{
    // The table is generated in name order.
    const SResource* it = std::lower_bound(Begin(), End(), name,
                                           [](const SResource& r, std::string_view n) { return r.m_name < n; });
    // The search stops at the first name not less than the wanted one, so it must still be
    // compared, after the end check.
    return it != End() && it->m_name == name ? it : nullptr;
}

bool ReadPngSize(const unsigned char* data, size_t size, uint32_t& width, uint32_t& height)
{
    // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height (big-endian).
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height end at byte 24, so shorter data is refused before any byte is read. Both
    // outputs are left alone on failure.
    if (!data || size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    width = be32(data + 16);
    height = be32(data + 20);
    return true;
}

}  // namespace Resources
