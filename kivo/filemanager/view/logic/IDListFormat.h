#pragma once
// Bytes of the "IDListFormat" drag data: big-endian 32-bit partition, count N, then bank
// and location of each file; 8 + 8N bytes in all.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::SFileLocation;

inline constexpr const char* kIDListFormatName = "IDListFormat";

size_t GetIDListSize(size_t count);
// Writes 8 + 8 x locations.size() bytes; the locations' own partitions are not written.
void EncodeIDList(int32_t partition, const std::vector<SFileLocation>& locations, uint8_t* out);
std::vector<uint8_t> EncodeIDList(int32_t partition, const std::vector<SFileLocation>& locations);

// Empties out. Below 8 bytes: false. Otherwise partition is read (and kept even when the
// rest fails); true only for exactly 8 + 8N bytes, with N locations in that partition.
bool DecodeIDList(const uint8_t* data, size_t size, int32_t& partition, std::vector<SFileLocation>& out);

}  // namespace Kivo::FileManager::View
