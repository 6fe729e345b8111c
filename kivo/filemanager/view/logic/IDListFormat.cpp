/*
 * Packs a partition and its bank/location pairs into one flat byte block and unpacks it again. The
 * encoder sizes the block from the pair count before streaming the fields; the decoder reads them
 * in the same order, so a layout change must be made on both sides and in GetIDListSize.
 */
#include "kivo/filemanager/view/logic/IDListFormat.h"

#include <limits>

#include "tumo/BitStream.h"

namespace Kivo::FileManager::View {

size_t GetIDListSize(size_t count) { return 8 + 8 * count; }

void EncodeIDList(int32_t partition, const std::vector<SFileLocation>& locations, uint8_t* out)
{
    const size_t size = GetIDListSize(locations.size());
    Tumo::CBitStreamO stream(out, uint32_t(size * 8));
    stream.WriteS32(partition);
    stream.WriteU32(uint32_t(locations.size()));
    for (const SFileLocation& l : locations) {
        stream.WriteS32(l.m_bank);
        stream.WriteS32(l.m_location);
    }
}

std::vector<uint8_t> EncodeIDList(int32_t partition, const std::vector<SFileLocation>& locations)
{
    std::vector<uint8_t> bytes(GetIDListSize(locations.size()));
    EncodeIDList(partition, locations, bytes.data());
    return bytes;
}

bool DecodeIDList(const uint8_t* data, size_t size, int32_t& partition, std::vector<SFileLocation>& out)
{
    out.clear();
    if (size < 8 || data == nullptr)
        return false;
    // The bit stream counts bits in 32 bits.
    if (size > std::numeric_limits<uint32_t>::max() / 8)
        return false;
    Tumo::CBitStreamI stream(data, uint32_t(size * 8));
    partition = stream.ReadS32();
    const uint64_t count = stream.ReadU32();
    // The count comes from the data itself, so it must match the block length before it drives the
    // reserve and the loop. In 64 bits 8 + 8N cannot wrap: N = 2 needs exactly 24 bytes.
    if (uint64_t(size) != 8 + 8 * count)
        return false;
    out.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const int32_t bank = stream.ReadS32();
        const int32_t location = stream.ReadS32();
        out.emplace_back(partition, bank, location);
    }
    return true;
}

}  // namespace Kivo::FileManager::View
