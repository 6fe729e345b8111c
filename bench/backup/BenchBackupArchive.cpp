// The archive write of a backup: every file below a backup folder packed into one archive of
// stored entries named relative to the folder, as the backup feature writes it. Prints the
// entry count and, as its last line, the seconds the write took.
//
// usage: bench_backup_archive FOLDER ARCHIVE
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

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
        std::fprintf(stderr, "usage: bench_backup_archive FOLDER ARCHIVE\n");
        return 2;
    }
    wxInitializer init;
    std::vector<wxString> files;
    for (const auto& entry : fs::recursive_directory_iterator(argv[1]))
        if (entry.is_regular_file())
            files.push_back(wxString::FromUTF8(entry.path().string()));
    std::sort(files.begin(), files.end());
    SListener listener;
    Kivo::Zip::CArchive archive(wxString::FromUTF8(argv[2]), listener);
    int result = 0;
    const double seconds = Bench::Time([&] { result = archive.Create(files, wxString::FromUTF8(argv[1])); });
    if (result != Kivo::Zip::kZipOk) {
        std::fprintf(stderr, "bench_backup_archive: the archive write failed (%d)\n", result);
        return 1;
    }
    std::printf("entries %zu\n%.6f\n", files.size(), seconds);
    return 0;
}
