// Opening and verifying a version-1 container (header, CRC-32 of the payload)
// against zlib's crc32 over the same file, read the same way, in the same run.
// Both sides read from the page cache: the file is read once before timing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <wx/init.h>
#include <zlib.h>

#include "bench/ZlibPeer.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/DUZOFileOutputStream.h"

using namespace Kivo::FileStream;
using Clock = std::chrono::steady_clock;

namespace {

void MakeContainer(const std::filesystem::path& path, size_t mib, int version)
{
    CMetaData meta(1, 2, "bench", -1, -1, CTag("vsmp"), kTimeUnset, 410, 0);
    DUZOFileOutputStream out(wxString(path.string()), &meta, version);
    std::vector<unsigned char> block(1 << 20);
    uint32_t x = 1;
    for (size_t m = 0; m < mib; ++m) {
        for (auto& b : block) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(x >> 24);
        }
        out.Write(block.data(), block.size());
    }
    out.Close();
}

double OpenAndVerify(const std::filesystem::path& path)
{
    const auto t0 = Clock::now();
    CMetaData meta;
    DUZOFileInputStream in(wxString(path.string()), &meta, false);
    const auto t1 = Clock::now();
    if (in.GetStatus() != 0)
        std::fprintf(stderr, "open failed: %d\n", in.GetStatus());
    return std::chrono::duration<double>(t1 - t0).count();
}

double ZlibOverFile(const std::filesystem::path& path)
{
    const auto t0 = Clock::now();
    const uint32_t crc = Bench::ZlibFile(path, 524288);
    const auto t1 = Clock::now();
    if (crc == 0x12345678u)
        std::puts("");  // keeps the loop from being optimised away
    return std::chrono::duration<double>(t1 - t0).count();
}

template <class F>
double Best(F f, int reps)
{
    double best = 1e30;
    for (int i = 0; i < reps; ++i)
        best = std::min(best, f());
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-filestream";
    std::filesystem::create_directories(dir);
    for (int version : {1, 0}) {
        for (size_t mib : {64u, 512u}) {
            char name[32];
            std::snprintf(name, sizeof name, "c%d_%zu.bin", version, mib);
            const auto path = dir / name;
            MakeContainer(path, mib, version);
            const double bytes = static_cast<double>(std::filesystem::file_size(path));
            ZlibOverFile(path);  // page cache
            const int reps = mib > 100 ? 3 : 5;
            const double ours = Best([&] { return OpenAndVerify(path); }, reps);
            const double zlib = Best([&] { return ZlibOverFile(path); }, reps);
            std::printf("container v%d open+verify %4zu MiB: %7.0f MB/s | zlib crc32 over the file: %7.0f MB/s | "
                        "ratio %.2fx\n",
                        version, mib, bytes / ours / 1e6, bytes / zlib / 1e6, zlib / ours);
            std::filesystem::remove(path);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
