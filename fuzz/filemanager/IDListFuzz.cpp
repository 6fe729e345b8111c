// Reads arbitrary bytes as the file lists' drag data and writes what it accepted back.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kivo/filemanager/view/logic/IDListFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t partition = 0;
    std::vector<Kivo::FileManager::View::SFileLocation> locations;
    if (!Kivo::FileManager::View::DecodeIDList(data, size, partition, locations))
        return 0;
    const std::vector<uint8_t> again = Kivo::FileManager::View::EncodeIDList(partition, locations);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        std::abort();
    return 0;
}
