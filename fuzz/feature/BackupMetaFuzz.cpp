// Reads arbitrary bytes as a backup archive's "meta.xml" and every value it offers; a
// document that loads must name file version 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "FuzzScratch.h"
#include "kivo/filemanager/feature/BackupMeta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const std::string path = FuzzScratch::Path("meta.xml");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    wxLogNull quiet;
    using Kivo::FileManager::Feature::CBackupMeta;
    CBackupMeta meta(wxString::FromUTF8(path));
    if (meta.Load() && meta.GetValue(CBackupMeta::FileVersion) != 1)
        std::abort();
    std::remove(path.c_str());
    return 0;
}
