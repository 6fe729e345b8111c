// Opening and verifying containers of versions 1 and 0 against memcpy of the same bytes (the
// file's contents, from one buffer to another, both touched before) in alternating rounds
// (median and spread); zlib's crc32 over the file, read the same way, is printed beside. The
// verify reads from the page cache: the file is read once before timing. Every open must
// succeed, and a copy with one payload byte changed must fail its check, so the verification
// is known to run. Aim: at least 80 % of memcpy's throughput (time ratio <= 1.25).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/init.h>
#include <zlib.h>

#include "bench/BenchTiming.h"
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

int OpenStatus(const std::filesystem::path& path)
{
    CMetaData meta;
    DUZOFileInputStream in(wxString(path.string()), &meta, false);
    return in.GetStatus();
}

double OpenAndVerify(const std::filesystem::path& path)
{
    const auto t0 = Clock::now();
    CMetaData meta;
    DUZOFileInputStream in(wxString(path.string()), &meta, false);
    const auto t1 = Clock::now();
    if (in.GetStatus() != 0)
        Bench::Fail("opening " + path.filename().string() + " failed with " + std::to_string(in.GetStatus()));
    return std::chrono::duration<double>(t1 - t0).count();
}

double ZlibOverFile(const std::filesystem::path& path, uint32_t& crc)
{
    const auto t0 = Clock::now();
    crc = Bench::ZlibFile(path, 524288);
    const auto t1 = Clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

// The file's bytes.
std::vector<unsigned char> ReadAll(const std::filesystem::path& path)
{
    std::vector<unsigned char> bytes(std::filesystem::file_size(path));
    std::ifstream f(path, std::ios::binary);
    if (!f.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        Bench::Fail("reading " + path.filename().string());
    return bytes;
}

// Seconds of one memcpy of bytes, from a buffer to another (both touched before).
double Memcpy(std::vector<unsigned char>& from, std::vector<unsigned char>& to)
{
    const auto t0 = Clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    const auto t1 = Clock::now();
    from[size_t(to[from.size() / 2]) % from.size()] ^= 1;  // keeps the copy from being dropped
    return std::chrono::duration<double>(t1 - t0).count();
}

// A copy of the container with one payload byte changed, near its end.
void Damage(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::fstream f(to, std::ios::in | std::ios::out | std::ios::binary);
    const auto at = std::streamoff(std::filesystem::file_size(to) / 2);
    f.seekg(at);
    const char c = char(f.get() ^ 0x5A);
    f.seekp(at);
    f.put(c);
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
            if (mib == 64) {
                const auto damaged = dir / "damaged.bin";
                Damage(path, damaged);
                Bench::Check(OpenStatus(damaged) != 0, "v" + std::to_string(version) +
                                                           ": a container with one payload byte changed fails its check");
                std::filesystem::remove(damaged);
            }
            // The same bytes for memcpy; reading them also brings the file into the page cache.
            std::vector<unsigned char> from = ReadAll(path), to(from.size(), 2);
            Bench::Check(from.size() == size_t(bytes), "memcpy copies the " + std::to_string(mib) + " MiB file's bytes");
            const int rounds = mib > 100 ? 3 : 5;
            const Bench::SPaired r =
                Bench::Alternate([&] { return OpenAndVerify(path); }, [&] { return Memcpy(from, to); }, rounds);
            uint32_t crc = 0;
            std::vector<double> zlib;
            for (int i = 0; i < rounds; ++i)
                zlib.push_back(ZlibOverFile(path, crc));
            const Bench::SStats o = Bench::Stats(r.ours), m = Bench::Stats(r.peer), q = Bench::Stats(r.ratio),
                                z = Bench::Stats(zlib);
            // Throughput: the median's, and the spread from the slowest to the fastest round.
            std::printf("container v%d open+verify %4zu MiB: ours %.0f MB/s [%.0f..%.0f]  memcpy of the same bytes "
                        "%.0f MB/s [%.0f..%.0f]  time ratio %.2f [%.2f..%.2f] = %.0f %% of memcpy's throughput "
                        "(%d rounds)  aim >= 80 %% (ratio <= 1.25): %s\n",
                        version, mib, bytes / o.median / 1e6, bytes / o.max / 1e6, bytes / o.min / 1e6,
                        bytes / m.median / 1e6, bytes / m.max / 1e6, bytes / m.min / 1e6, q.median, q.min, q.max,
                        100.0 / q.median, rounds, q.median <= 1.25 ? "met" : "NOT met");
            std::printf("  beside: zlib crc32 over the file %.0f MB/s [%.0f..%.0f]\n", bytes / z.median / 1e6,
                        bytes / z.max / 1e6, bytes / z.min / 1e6);
            std::fflush(stdout);
            std::filesystem::remove(path);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
