#pragma once
// The peer several benchmarks time against: zlib's crc32 over a whole file.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace Bench {

// Read in blocks of the given size (1 MiB unless told).
inline uint32_t ZlibFile(const std::filesystem::path& path, size_t block = size_t(1) << 20)
{
    std::vector<unsigned char> buf(block);
    FILE* f = std::fopen(path.c_str(), "rb");
    uLong crc = crc32(0, nullptr, 0);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        crc = crc32_z(crc, buf.data(), n);
    std::fclose(f);
    return static_cast<uint32_t>(crc);
}

}  // namespace Bench
