// Unpacks arbitrary bytes as a zip archive into a scratch folder; nothing may land outside it,
// and a run that fails leaves nothing at all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/init.h>

#include "FuzzScratch.h"
#include "kivo/zip/Archive.h"

namespace {
struct SListener : Kivo::Zip::IZip {
    int OnZipProgress(double) override { return 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const std::string archive = FuzzScratch::Path("input.zip");
    static const std::string destination = FuzzScratch::Path("out/inner");
    if (FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SListener listener;
    const int result =
        Kivo::Zip::CArchive(wxString::FromUTF8(archive), listener).Extract(wxString::FromUTF8(destination));
    // Whatever was unpacked stays below the destination; a failure takes back what it made.
    std::error_code ec;
    if (result != 0 && std::filesystem::exists(FuzzScratch::Path("out"), ec))
        std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(FuzzScratch::Path("out"), ec)) {
        if (entry.path().filename() != "inner")
            std::abort();
    }
    std::filesystem::remove_all(FuzzScratch::Path("out"), ec);
    std::remove(archive.c_str());
    return 0;
}
