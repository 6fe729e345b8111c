// Reads arbitrary bytes as a bundle's "meta.xml", builds its content and lists it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <wx/init.h>

#include "FuzzScratch.h"
#include "kivo/filemanager/feature/BundleContent.h"
#include "kivo/filemanager/feature/BundleMeta.h"

// Passes each input through one reused scratch file and, only when the document loads, asks the
// content built from it for each of four list selections in turn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const std::string path = FuzzScratch::Path("meta.xml");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    using namespace Kivo::FileManager::Feature;
    CBundleMeta meta(wxString::FromUTF8(path));
    if (meta.Load()) {
        CBundleContent content(meta.GetFiles(), wxS("/unpacked"));
        std::vector<SBundleEntry*> entries;
        for (auto list : {CBundleContent::FilesWithDependencies, CBundleContent::FilesOnly,
                          CBundleContent::DependenciesOnly, CBundleContent::AllEntries})
            content.GetEntries(list, entries);
    }
    // Removed so that a later input whose fopen fails finds no file here, rather than the bytes of
    // this one.
    std::remove(path.c_str());
    return 0;
}
