// Reads arbitrary bytes as the file cache's index "cache_db.xml", then writes it back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>
#include <wx/init.h>

#include "FuzzScratch.h"
#include "kivo/filemanager/CacheIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const std::string path = FuzzScratch::Path("cache_index.xml");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Kivo::FileManager::CCacheIndex index(path);
    if (index.Read() == 0)
        index.Write();
    std::remove(path.c_str());
    return 0;
}
