// 1. 10^6 random GetParam/SetParam pairs on a Tovin 4 archive against a
//    hand-written inline extract/insert loop over the same fields and values.
// 2. Reading, checking and writing 1000 program files against `cp -r` of the
//    same folder, in the same run; and the construction time of one archive.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "programs/Descriptors.h"

using namespace Programs;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct SAccess {
    int buffer, param;
    uint32_t pos, width;
    bool isSigned;
    int32_t offset;
    int value;  // written after the read
};

template <class F>
double Best(F f, int reps)
{
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

std::vector<SAccess> RandomAccesses(const CArchive& a, size_t count)
{
    std::vector<SAccess> fields;
    for (int b = 0; b < a.GetBufferCount(); ++b)
        for (int p = 0; p < static_cast<int>(a.GetBufferTable(b).size()); ++p) {
            const SParamDesc& e = a.GetBufferTable(b)[static_cast<size_t>(p)];
            if (e.IsPresent() && e.m_width <= 32)
                fields.push_back({b, p, uint32_t(e.m_bitPos), uint32_t(e.m_width), e.m_signed != 0, e.m_offset, 0});
        }
    std::mt19937 rng(7);
    std::vector<SAccess> out(count);
    for (SAccess& x : out) {
        x = fields[rng() % fields.size()];
        const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(x.buffer), x.param);
        x.value = static_cast<int>(e.m_min + int64_t(rng() % (uint64_t(int64_t(e.m_max) - e.m_min) + 1)));
    }
    return out;
}

// The inline loop: a big-endian 64-bit window over the field's bytes.
inline uint64_t Window(const uint8_t* d, uint32_t pos)
{
    uint64_t w = 0;
    std::memcpy(&w, d + pos / 8, 8);
    return __builtin_bswap64(w);
}

int64_t InlineLoop(std::vector<uint8_t>& bytes, const std::vector<SAccess>& accesses)
{
    int64_t sum = 0;
    uint8_t* d = bytes.data();
    for (const SAccess& x : accesses) {
        const uint32_t shift = 64 - x.pos % 8 - x.width;
        const uint64_t mask = (uint64_t(1) << x.width) - 1;
        uint32_t field = uint32_t((Window(d, x.pos) >> shift) & mask);
        if (x.isSigned && x.width < 32 && (field >> (x.width - 1)) & 1)
            field |= ~0u << x.width;
        sum += int32_t(field - uint32_t(x.offset));
        const uint64_t stored = (uint32_t(x.value) + uint32_t(x.offset)) & mask;
        const uint64_t w = (Window(d, x.pos) & ~(mask << shift)) | stored << shift;
        const uint64_t be = __builtin_bswap64(w);
        std::memcpy(d + x.pos / 8, &be, 8);
    }
    return sum;
}

int64_t ArchiveLoop(CArchive& a, const std::vector<SAccess>& accesses)
{
    int64_t sum = 0;
    for (const SAccess& x : accesses) {
        sum += a.GetParam(x.buffer, x.param);
        a.SetParam(x.buffer, x.param, x.value);
    }
    return sum;
}

void BenchAccess()
{
    CArchive a(tovin4::kFormat);
    const std::vector<SAccess> accesses = RandomAccesses(a, 1000000);
    std::vector<uint8_t> bytes = a.GetPayload();
    bytes.resize(bytes.size() + 8);  // room for the last window
    int64_t s1 = 0, s2 = 0;
    const double ours = Best([&] { s1 += ArchiveLoop(a, accesses); }, 5);
    const double inl = Best([&] { s2 += InlineLoop(bytes, accesses); }, 5);
    const bool same = std::equal(a.GetPayload().begin(), a.GetPayload().end(), bytes.begin()) && s1 == s2;
    std::printf("10^6 GetParam+SetParam pairs: %.1f ms | inline bit loop: %.1f ms | ratio %.2fx%s\n", ours * 1e3,
                inl * 1e3, ours / inl, same ? "" : " (RESULTS DIFFER)");
}

void BenchFiles()
{
    const fs::path dir = fs::temp_directory_path() / "vask-bench-programs";
    fs::remove_all(dir);
    const fs::path src = dir / "src", out = dir / "out", copy = dir / "copy";
    fs::create_directories(src);
    CArchive t4(tovin4::kFormat), m5(merko5::kFormat);
    for (int i = 0; i < 1000; ++i) {
        CArchive& a = i % 2 ? m5 : t4;
        a.GetHeader().m_entry = static_cast<int16_t>(i);
        char name[32];
        std::snprintf(name, sizeof name, "p%d.%s", i, i % 2 ? "vm5p" : "vt4p");
        a.WriteFile((src / name).string());
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(src))
        names.push_back(e.path().filename().string());
    int failures = 0;
    const double ours = Best(
        [&] {
            fs::remove_all(out);
            fs::create_directories(out);
            CArchive a;
            for (const std::string& n : names) {
                failures += a.ReadFile((src / n).string()) != 0;
                failures += !a.WriteFile((out / n).string());
            }
        },
        3);
    const std::string cmd = "cp -r '" + src.string() + "' '" + copy.string() + "'";
    const double cp = Best(
        [&] {
            fs::remove_all(copy);
            if (std::system(cmd.c_str()) != 0)
                ++failures;
        },
        3);
    std::printf("1000 program files read+check+write: %.1f ms | cp -r: %.1f ms | ratio %.2fx%s\n", ours * 1e3,
                cp * 1e3, ours / cp, failures ? " (FAILURES)" : "");
    const double build = Best([] { CArchive a(tovin4::kFormat); }, 50);
    const double build500 = Best([] { for (int i = 0; i < 500; ++i) CArchive a(tovin4::kFormat); }, 3);
    std::printf("one Tovin 4 archive built: %.1f us | 500 built: %.1f ms\n", build * 1e6, build500 * 1e3);
    fs::remove_all(dir);
}

}  // namespace

int main()
{
    BenchAccess();
    BenchFiles();
    return 0;
}
