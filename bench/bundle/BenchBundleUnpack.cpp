// The unpack step of a bundle download: every entry of a bundle extracted into a folder by
// the archive class the download uses. Prints the entry count and, as its last line, the
// seconds the extraction took.
//
// usage: bench_bundle_unpack ARCHIVE FOLDER
#include <cstdio>
#include <filesystem>

#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/zip/Archive.h"

namespace fs = std::filesystem;

namespace {

struct SListener : Kivo::Zip::IZip {
    int OnZipProgress(double) override { return 0; }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_bundle_unpack ARCHIVE FOLDER\n");
        return 2;
    }
    wxInitializer init;
    SListener listener;
    int result = 0;
    double seconds = 0;
    {
        Kivo::Zip::CArchive archive(wxString::FromUTF8(argv[1]), listener);
        seconds = Bench::Time([&] { result = archive.Extract(wxString::FromUTF8(argv[2])); });
    }
    if (result != Kivo::Zip::kZipOk) {
        std::fprintf(stderr, "bench_bundle_unpack: the extraction failed (%d)\n", result);
        return 1;
    }
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(argv[2]))
        entries += entry.is_regular_file() ? 1 : 0;
    std::printf("entries %zu\n%.6f\n", entries, seconds);
    return 0;
}
