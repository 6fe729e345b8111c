/*
 * Decodes the region table of a sect chunk into plain structs. ReadSectBlock fetches the bytes and
 * hands them to ParseSectBlock, which works on a zero-filled copy of fixed size, so short data
 * needs no check at each field. Parsing does not judge the positions in an entry; IsValidSectEntry
 * does that separately, once the frame count is known.
 */
#include "import/SectBlock.h"

#include <algorithm>
#include <cstring>

#include "kivo/riff/Chunk.h"

namespace {

int32_t LoadInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

int16_t LoadInt16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

}  // namespace

SSectBlock ParseSectBlock(const uint8_t* data, size_t size)
{
    uint8_t block[kSectBlockSize] = {};
    size = std::min(size, kSectBlockSize);
    // memcpy must not get a null pointer even for zero bytes, and an empty vector may supply one.
    if (size > 0)
        std::memcpy(block, data, size);
    SSectBlock out;
    out.m_referenceLevel = LoadInt32(block + 2);
    out.m_decayA = LoadInt32(block + 148);
    out.m_decayB = LoadInt32(block + 152);
    // With 400 bytes, (400 - 300) / 44 gives 2 whole entries, even if the stored count is 5.
    const int32_t held = size > kSectHeaderSize ? int32_t((size - kSectHeaderSize) / kSectEntrySize) : 0;
    const int32_t count = std::min({std::max<int32_t>(0, LoadInt16(block + 298)), kSectMaxEntries, held});
    out.m_entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = block + kSectHeaderSize + size_t(i) * kSectEntrySize;
        SSectEntry entry;
        entry.m_start = LoadInt32(e + 0);
        entry.m_loopStart = LoadInt32(e + 4);
        entry.m_crossFadeStart = LoadInt32(e + 8);
        entry.m_loopEnd = LoadInt32(e + 12);
        entry.m_stop = LoadInt32(e + 16);
        entry.m_level = LoadInt32(e + 32);
        entry.m_loop = e[40] != 0;
        out.m_entries.push_back(entry);
    }
    return out;
}

SSectBlock ReadSectBlock(Kivo::RIFF::CChunk& chunk)
{
    std::vector<uint8_t> bytes(size_t(std::min<int64_t>(chunk.GetDataSize(), int64_t(kSectBlockSize))));
    chunk.Rewind();
    const int64_t n = bytes.empty() ? 0 : chunk.ReadPadded(bytes.data(), int64_t(bytes.size()), 0);
    // A negative result counts as no bytes and gives an empty table.
    return ParseSectBlock(bytes.data(), size_t(std::max<int64_t>(0, n)));
}

bool IsValidSectEntry(const SSectEntry& e, int32_t frames)
{
    if (e.m_start < 0 || e.m_stop <= e.m_start || e.m_stop > frames)
        return false;
    return !e.m_loop || (e.m_loopStart >= e.m_start && e.m_loopEnd >= e.m_loopStart && e.m_loopEnd <= e.m_stop);
}
