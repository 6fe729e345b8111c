#pragma once
// The region table of a "sect" chunk: a reference level, two decay values and up to 250
// entries (start, loop, stop and level of one sample), little-endian in the chunk's first
// 11300 bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kivo::RIFF {
class CChunk;
}

inline constexpr size_t kSectBlockSize = 11300;
inline constexpr size_t kSectHeaderSize = 300;
inline constexpr size_t kSectEntrySize = 44;
inline constexpr int32_t kSectMaxEntries = 250;

struct SSectEntry {
    int32_t m_start = 0;
    int32_t m_loopStart = 0;
    int32_t m_crossFadeStart = 0;
    int32_t m_loopEnd = 0;
    int32_t m_stop = 0;
    int32_t m_level = 0;
    bool m_loop = false;
};

struct SSectBlock {
    int32_t m_referenceLevel = 0;
    int32_t m_decayA = 0;
    int32_t m_decayB = 0;
    // min(the stored count, 250, the whole entries the data holds); a negative count is 0.
    std::vector<SSectEntry> m_entries;
};

// The table in `size` bytes of chunk data; bytes past `size` read as zero.
SSectBlock ParseSectBlock(const uint8_t* data, size_t size);
// Reads at most the first 11300 bytes of the chunk's data, never past the chunk.
SSectBlock ReadSectBlock(Kivo::RIFF::CChunk& chunk);
// An entry that lies inside a file of `frames` frames: 0 <= start < stop <= frames and, for a
// looped entry, start <= loop start <= loop end <= stop.
bool IsValidSectEntry(const SSectEntry& entry, int32_t frames);
