#pragma once
// 16-bit PCM WAV output of decoded strokes: the header, then the values converted and
// written a block at a time.

#include <cstddef>
#include <cstdint>

#include "kivo/filesystem/OutputFile.h"

namespace VaskTool {

// Writes a WAV of `count` interleaved values, each multiplied by `factor` and saturated to
// 16 bits, to the open file at its position; true when every byte was written (else the
// file holds the reason).
bool WriteWav16(Kivo::FileSystem::COutputFile& file, int32_t rate, int32_t channels, const int32_t* values,
                size_t count, int32_t factor);

}  // namespace VaskTool
