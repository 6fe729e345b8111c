// Zip archives of many small and of few large files, packed and unpacked by CArchive and by
// Info-ZIP in the same run; the peak memory after each, which one 64 KiB copy buffer keeps
// flat whatever the file size. Then the HTML writer against one buffered fwrite.
//
// usage: bench_zip [--small-only | --html-only]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/buffer.h>
#include <wx/wfstream.h>

#include "bench/BenchTiming.h"
#include "kivo/filemanager/format/FormatStream.h"
#include "kivo/zip/Archive.h"

namespace fs = std::filesystem;

namespace {

// Answers 0 to each progress call and does nothing else, so reporting adds next to nothing to the
// timed runs.
struct SListener : Kivo::Zip::IZip {
    int OnZipProgress(double) override { return 0; }
};

// Reads the process's high-water mark, which ru_maxrss gives in KiB on Linux. It never falls, so a
// later figure includes the peak of earlier phases. RUSAGE_SELF leaves out the zip and unzip child
// processes.
long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Spreads the files over eight subfolders and returns their paths in creation order; file 10
// becomes bank2/file10.bin.
std::vector<wxString> MakeFolder(const fs::path& folder, int count, size_t size)
{
    // Written chunk by chunk, so the peak memory shows the archive's own use.
    std::vector<wxString> files;
    std::string chunk(8192, '\0');
    // A fixed, non-constant pattern: each file holds the same bytes on each run.
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 2654435761u) >> 13);
    for (int i = 0; i < count; ++i) {
        const fs::path path = folder / ("bank" + std::to_string(i % 8)) / ("file" + std::to_string(i) + ".bin");
        fs::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        // The last write is cut to what remains: 20000 bytes go out as 8192, 8192 and 3616.
        for (size_t done = 0; done < size; done += chunk.size())
            std::fwrite(chunk.data(), 1, std::min(chunk.size(), size - done), f);
        std::fclose(f);
        files.push_back(wxString::FromUTF8(path.string()));
    }
    return files;
}

// A failing command is reported on stderr and the run goes on, so the time printed for it then
// means nothing.
void Shell(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// Packs one folder with both tools, then lets each unpack its own archive into its own folder. A
// ratio below 1 means CArchive was faster.
void Compare(const char* label, const fs::path& root, int count, size_t size)
{
    const fs::path src = root / "src";
    const std::vector<wxString> files = MakeFolder(src, count, size);
    const fs::path ours = root / "ours.zip", peer = root / "peer.zip";
    SListener listener;
    const double create = Bench::Time([&] {
        Kivo::Zip::CArchive(wxString::FromUTF8(ours.string()), listener).Create(files, wxString::FromUTF8(src.string()));
    });
    const long createPeak = PeakKiB();
    // Storing without compression (-0), from inside src so the entry names are relative. The time
    // includes starting the shell and the process.
    const double zip = Bench::Time([&] { Shell("cd '" + src.string() + "' && zip -0 -r -q '" + peer.string() + "' ."); });
    std::printf("zip create %-16s ours %.3f s  zip -0 %.3f s  ratio %.2f  peak %ld KiB\n", label, create, zip,
                create / zip, createPeak);
    const double extract = Bench::Time([&] {
        Kivo::Zip::CArchive(wxString::FromUTF8(ours.string()), listener).Extract(wxString::FromUTF8((root / "x1").string()));
    });
    const long extractPeak = PeakKiB();
    const double unzip = Bench::Time([&] { Shell("unzip -q -o '" + peer.string() + "' -d '" + (root / "x2").string() + "'"); });
    std::printf("zip extract %-15s ours %.3f s  unzip %.3f s  ratio %.2f  peak %ld KiB\n", label, extract, unzip,
                extract / unzip, extractPeak);
    // Leaves no files behind for the next comparison, which uses the same root.
    fs::remove_all(root);
}

// The peer writes the very bytes the HTML writer produced, so the ratio shows what building the
// markup costs over a bare write.
void CompareHtml(const fs::path& root)
{
    fs::create_directories(root);
    const fs::path ours = root / "ours.html", peer = root / "peer.html";
    // The cells exist before the clock starts, as the report's rows do.
    std::vector<wxString> cells;
    for (int row = 0; row < 10000; ++row)
        for (int cell = 0; cell < 8; ++cell)
            cells.push_back(wxString::Format(wxS("Grand Piano <%d> & \"%d\"\nline"), row, cell));
    const double writer = Bench::Best(
        [&] {
            return Bench::Time([&] {
                wxFileOutputStream file(wxString::FromUTF8(ours.string()));
                wxBufferedOutputStream out(file, 65536);
                Kivo::FileManager::Format::CFormatStreamHTML html(out, wxS("Sound List"));
                html.BeginDocument();
                size_t i = 0;
                for (int row = 0; row < 10000; ++row) {
                    html.BeginRow();
                    for (int cell = 0; cell < 8; ++cell)
                        html.AddCell(cells[i++]);
                    html.EndRow();
                }
                html.EndDocument();
                // Closed inside the timed span, so the flush of the last partial buffer counts and
                // the file is complete before its size is read.
                out.Close();
            });
        },
        3);
    FILE* in = std::fopen(ours.c_str(), "rb");
    std::string bytes(fs::file_size(ours), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        std::fprintf(stderr, "short read\n");
    std::fclose(in);
    const double fwriteTime = Bench::Best(
        [&] {
            return Bench::Time([&] {
                FILE* f = std::fopen(peer.c_str(), "wb");
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            });
        },
        3);
    std::printf("html writer 10000x8 cells  ours %.4f s  fwrite %.4f s  ratio %.2f\n", writer, fwriteTime,
                writer / fwriteTime);
    fs::remove_all(root);
}

}  // namespace

// Without an option all three comparisons run; --small-only skips the large files but still runs
// the HTML part.
int main(int argc, char** argv)
{
    wxInitializer init;
    const std::string option = argc > 1 ? argv[1] : "";
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("vask-bench-zip-" + std::to_string(getpid()));
    if (option != "--html-only")
        Compare("10000 x 8 KB", root, 10000, 8 * 1024);
    // About 1000 MiB of source; the peer archive and both extracted trees take as much again each
    // until Compare clears the root.
    if (option.empty())
        Compare("200 x 5 MB", root, 200, 5 * 1024 * 1024);
    CompareHtml(root);
    return 0;
}
