// Reads arbitrary bytes as the learned sound names "sniffed_names.xml", then saves them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>
#include <wx/init.h>

#include "kivo/filemanager/SniffedNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const std::string path = "/tmp/fuzz_sniffed_names_" + std::to_string(getpid()) + ".xml";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        Kivo::FileManager::Util::CSniffedNames names(path);
        names.Load();
        names.Save();
    }
    std::remove(path.c_str());
    return 0;
}
