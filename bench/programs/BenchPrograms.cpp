// 1. 10^6 random GetParam/SetParam pairs on a Tovin 4 archive against a
//    hand-written inline extract/insert loop over the same fields and values.
// 2. Reading, checking and writing 1000 program files against `cp -r` of the
//    same folder, in the same run, each output compared with its source; and
//    building one and 500 archives against copying a built one.
// 3. Constructing 10,000 archives of each later format against copying a
//    prebuilt default payload of the same size.
// Every line runs alternating rounds (median and spread) and checks its output first.
// 4. Upgrading 10,000 Ulvar 2 programs of version 1.00 against the same field
//    edits done by a hand-written bit loop.
#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ProgramFileWriter.h"
#include "programs/Descriptors.h"
#include "programs/Ulvar2.h"

using namespace Programs;
namespace fs = std::filesystem;

namespace {

// One prepared read-then-write of a field. It carries both the buffer and param indexes that
// ArchiveLoop passes to the archive and the raw bit layout InlineLoop works from, so the two loops
// can run from one list.
struct SAccess {
    int buffer, param;
    uint32_t pos, width;
    bool isSigned;
    int32_t offset;
    int value;  // written after the read
};

// Draws count accesses, repeats allowed, from the present fields of the archive's buffers. The
// archive needs at least one such field, since the draw takes a remainder by their number.
std::vector<SAccess> RandomAccesses(const CArchive& a, size_t count)
{
    std::vector<SAccess> fields;
    for (int b = 0; b < a.GetBufferCount(); ++b)
        for (int p = 0; p < static_cast<int>(a.GetBufferTable(b).size()); ++p) {
            const SParamDesc& e = a.GetBufferTable(b)[static_cast<size_t>(p)];
            // A field of at most 32 bits, starting at most 7 bits into its first byte, spans at
            // most 39 bits and so fits the 64-bit window.
            if (e.IsPresent() && e.m_width <= 32)
                fields.push_back({b, p, uint32_t(e.m_bitPos), uint32_t(e.m_width), e.m_signed != 0, e.m_offset, 0});
        }
    // The fixed seed gives the same accesses on each run, so timings from different runs cover the
    // same work.
    std::mt19937 rng(7);
    std::vector<SAccess> out(count);
    for (SAccess& x : out) {
        x = fields[rng() % fields.size()];
        const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(x.buffer), x.param);
        // The span is worked out in 64 bits because m_max - m_min can overflow an int. With m_min
        // -64 and m_max 63 the span is 128, so the drawn 0 to 127 becomes a value from -64 to 63,
        // both ends included.
        x.value = static_cast<int>(e.m_min + int64_t(rng() % (uint64_t(int64_t(e.m_max) - e.m_min) + 1)));
    }
    return out;
}

// The inline loop: a big-endian 64-bit window over the field's bytes.
inline uint64_t Window(const uint8_t* d, uint32_t pos)
{
    // memcpy allows a start at any byte address. It takes 8 bytes however narrow the field is, so
    // the buffer must reach 7 bytes past the field's first byte. The swap puts the first byte on
    // top on a little-endian host.
    uint64_t w = 0;
    std::memcpy(&w, d + pos / 8, 8);
    return __builtin_bswap64(w);
}

// Does ArchiveLoop's work by hand: each access reads the field into the sum, then overwrites it
// with x.value. Later accesses to the same field read what earlier ones wrote, so the order of the
// list affects the sum.
int64_t InlineLoop(std::vector<uint8_t>& bytes, const std::vector<SAccess>& accesses)
{
    int64_t sum = 0;
    uint8_t* d = bytes.data();
    for (const SAccess& x : accesses) {
        // Distance of the field's lowest bit from the bottom of the window. For pos 13 and width 7
        // the window starts at byte 1, the field 5 bits into it, and the shift is 64 - 5 - 7 = 52.
        const uint32_t shift = 64 - x.pos % 8 - x.width;
        const uint64_t mask = (uint64_t(1) << x.width) - 1;
        uint32_t field = uint32_t((Window(d, x.pos) >> shift) & mask);
        // Extends the sign by filling the bits above the field: a 5-bit 11110 is 30 as read and
        // becomes -2. Width 32 is left out because it already fills the word, and shifting a
        // 32-bit value by 32 is undefined.
        if (x.isSigned && x.width < 32 && (field >> (x.width - 1)) & 1)
            field |= ~0u << x.width;
        sum += int32_t(field - uint32_t(x.offset));
        // The stored form is value plus offset, the reverse of the subtraction in the read.
        // Unsigned arithmetic wraps without undefined behaviour, and the mask cuts a negative
        // number down to the field's width.
        const uint64_t stored = (uint32_t(x.value) + uint32_t(x.offset)) & mask;
        // Clears just the field's bits before merging the new ones, so neighbouring fields that
        // share the window are written back unchanged.
        const uint64_t w = (Window(d, x.pos) & ~(mask << shift)) | stored << shift;
        const uint64_t be = __builtin_bswap64(w);
        std::memcpy(d + x.pos / 8, &be, 8);
    }
    return sum;
}

// The returned sum makes the reads comparable with InlineLoop's and keeps their results in use.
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
    // Copied before either loop runs, so both sides start from the same default payload.
    std::vector<uint8_t> bytes = a.GetPayload();
    bytes.resize(bytes.size() + 8);  // room for the last window
    // Both sums run on through all rounds. The first pass reads the defaults and later passes read
    // what the previous one left, so the sums agree only if both sides run equally often.
    int64_t s1 = 0, s2 = 0;
    const Bench::SPaired r = Bench::Alternate([&] { return Bench::Time([&] { s1 += ArchiveLoop(a, accesses); }); },
                                              [&] { return Bench::Time([&] { s2 += InlineLoop(bytes, accesses); }); },
                                              5);
    // The comparison covers the length of the archive's payload and so ignores the 8 padding bytes
    // at the end of bytes.
    Bench::Check(std::equal(a.GetPayload().begin(), a.GetPayload().end(), bytes.begin()) && s1 == s2,
                 "the archive's reads and payload equal the inline loop's");
    Bench::Line("10^6 GetParam+SetParam pairs", r, "inline bit loop", 2.0, "ms", 1e3);
}

std::vector<char> FileBytes(const fs::path& path)
{
    std::vector<char> bytes(static_cast<size_t>(fs::file_size(path)));
    FILE* f = std::fopen(path.string().c_str(), "rb");
    // A file that cannot be opened counts as 0 bytes read, so a failed open of a non-empty file
    // and a short read end in the same check.
    const size_t got = f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    if (f)
        std::fclose(f);
    if (got != bytes.size())
        Bench::Fail("cannot read " + path.string());
    return bytes;
}

// Every file of the folder want has a byte-for-byte equal file of the same name in got,
// and got holds no other.
bool SameFolder(const fs::path& want, const fs::path& got)
{
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(want)) {
        const fs::path other = got / e.path().filename();
        if (!fs::exists(other) || FileBytes(e.path()) != FileBytes(other))
            return false;
        ++files;
    }
    // Each name in want has been found in got by now, so equal counts leave no room for an extra
    // entry. The default-constructed iterator is the end of the listing.
    return files == static_cast<size_t>(std::distance(fs::directory_iterator(got), fs::directory_iterator()));
}

void BenchFiles()
{
    const fs::path dir = fs::temp_directory_path() / "vask-bench-programs";
    // Clears what an interrupted earlier run may have left, as stray files in src would change the
    // list of names and the count of 1000.
    fs::remove_all(dir);
    const fs::path src = dir / "src", out = dir / "out", copy = dir / "copy";
    fs::create_directories(src);
    CArchive t4(tovin4::kFormat), m5(merko5::kFormat);
    for (int i = 0; i < 1000; ++i) {
        CArchive& a = i % 2 ? m5 : t4;
        // Gives each program its own entry number, 0 to 999, so that the archives written are not
        // all alike in memory.
        a.GetHeader().m_entry = static_cast<int16_t>(i);
        char name[32];
        std::snprintf(name, sizeof name, "p%d.%s", i, i % 2 ? "vm5p" : "vt4p");
        a.WriteFile((src / name).string());
    }
    // The names are collected up front, which keeps the listing of the folder out of the timed
    // part.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(src))
        names.push_back(e.path().filename().string());
    int failures = 0;
    const std::string cmd = "cp -r '" + src.string() + "' '" + copy.string() + "'";
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            // Emptying the target happens outside the inner timing, so each round writes new files
            // and the deletion is not measured.
            fs::remove_all(out);
            fs::create_directories(out);
            return Bench::Time([&] {
                // One archive is reused for all the files, so it switches between the two formats
                // from file to file.
                CArchive a;
                for (const std::string& n : names) {
                    failures += a.ReadFile((src / n).string()) != 0;
                    failures += !a.WriteFile((out / n).string());
                }
            });
        },
        [&] {
            // This must come before each cp: with the target folder already there, cp -r would
            // place the source inside it as copy/src, and SameFolder would fail.
            fs::remove_all(copy);
            return Bench::Time([&] {
                if (std::system(cmd.c_str()) != 0)
                    ++failures;
            });
        },
        5);
    Bench::Check(failures == 0, "every program file was read, checked and written, and every cp succeeded");
    Bench::Check(names.size() == 1000 && SameFolder(src, out) && SameFolder(src, copy),
                 "the 1000 written files and cp's copies equal their sources byte for byte");
    Bench::Line("1000 program files read+check+write", r, "cp -r", -1);

    // Building archives: one, and 500, each against as many copies of a built archive.
    const CArchive proto(tovin4::kFormat);
    bool same = true;
    for (const int count : {1, 500}) {
        // Both cases build 2000 archives per round, 1 x 2000 and 500 x 4. Dividing the time by
        // repeat then gives the cost of one archive or of 500.
        const int repeat = count == 1 ? 2000 : 4;
        std::vector<CArchive> built, copies;
        const Bench::SPaired b = Bench::Alternate(
            [&] {
                built.clear();
                // Reserved before the clock starts, so growth of the vector and the moves it
                // brings are not timed. The clear above likewise destroys the last round's
                // archives untimed.
                built.reserve(size_t(count * repeat));
                return Bench::Time([&] {
                    for (int i = 0; i < count * repeat; ++i)
                        built.emplace_back(tovin4::kFormat);
                }) / repeat;
            },
            [&] {
                copies.clear();
                copies.reserve(size_t(count * repeat));
                return Bench::Time([&] {
                    for (int i = 0; i < count * repeat; ++i)
                        copies.push_back(proto);
                }) / repeat;
            },
            5);
        // Checks what the last round left in both vectors. Since same is declared outside the loop
        // over counts, a mismatch would carry on into the next count.
        for (size_t i = 0; i < built.size() && same; ++i)
            same = built[i].GetPayload() == proto.GetPayload() && copies[i].GetPayload() == proto.GetPayload();
        Bench::Check(same && built.size() == size_t(count * repeat),
                     "every built Tovin 4 archive holds the default payload");
        Bench::Line(count == 1 ? "one Tovin 4 archive built" : "500 Tovin 4 archives built", b,
                    "copies of a built archive", -1, "us", 1e6);
    }
    fs::remove_all(dir);
}

void BenchConstruction()
{
    const std::pair<const char*, const ProgramFormatDescriptor*> formats[] = {
        {"Tovin 3", &tovin3::kProgramFormat},
        {"Tovin 3 earlier", &tovin3v2::kProgramFormat},
        {"Merko 6", &merko6::kProgramFormat},
        {"Ulvar 2", &ulvar2::kProgramFormat}};
    constexpr int kCount = 10000;
    for (const auto& [name, format] : formats) {
        // The payload is copied into a vector of its own, as the temporary archive is gone after
        // this line. The baseline therefore copies bare bytes, not whole archives as in
        // BenchFiles.
        const std::vector<uint8_t> proto = CArchive(*format).GetPayload();
        std::vector<CArchive> built;
        std::vector<std::vector<uint8_t>> copies;
        const Bench::SPaired r = Bench::Alternate(
            [&] {
                built.clear();
                built.reserve(kCount);
                return Bench::Time([&] {
                    for (int i = 0; i < kCount; ++i)
                        built.emplace_back(*format);
                });
            },
            [&] {
                copies.clear();
                copies.reserve(kCount);
                return Bench::Time([&] {
                    for (int i = 0; i < kCount; ++i)
                        copies.push_back(proto);
                });
            },
            5);
        bool same = built.size() == size_t(kCount) && copies.size() == size_t(kCount);
        for (size_t i = 0; same && i < built.size(); ++i)
            same = built[i].GetPayload() == proto && copies[i] == proto;
        Bench::Check(same, std::string("every ") + name + " archive built holds the default payload");
        Bench::Line((std::string("10,000 ") + name + " archives built").c_str(), r, "payload copies", -1, "ms", 1e3);
    }
}

// Where a field lies and what is added to its value when stored. It has no sign flag, so GetBits
// and PutBits deal in raw unsigned bits.
struct SField {
    uint32_t pos, width;
    int32_t offset;
};

SField FieldOf(const CArchive& a, int buffer, int param)
{
    const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(buffer), param);
    return {uint32_t(e.m_bitPos), uint32_t(e.m_width), e.m_offset};
}

// Collects the bits highest first, across byte borders. With pos 6 and width 4 over the bytes 0x03
// 0x80 it takes 1, 1 from the first and 1, 0 from the second, giving 14. The offset is left in the
// result.
uint32_t GetBits(const std::vector<uint8_t>& p, SField f)
{
    uint32_t v = 0;
    for (uint32_t b = f.pos; b < f.pos + f.width; ++b)
        v = (v << 1) | ((p[b / 8] >> (7 - b % 8)) & 1u);
    return v;
}

// Writes the lowest f.width bits of v, highest first, and drops any above them. Each step changes
// one bit, so the rest of the byte survives. The caller adds the offset beforehand.
void PutBits(std::vector<uint8_t>& p, SField f, uint32_t v)
{
    for (uint32_t i = 0; i < f.width; ++i) {
        const uint32_t b = f.pos + i;
        const auto mask = static_cast<uint8_t>(0x80u >> (b % 8));
        p[b / 8] = static_cast<uint8_t>((v >> (f.width - 1 - i)) & 1u ? p[b / 8] | mask : p[b / 8] & ~mask);
    }
}

// 10,000 Ulvar 2 programs of version 1.00 with random delays and amounts, and
// the fields a hand-written upgrade edits.
struct SUpgradeBench {
    CArchive proto{ulvar2::kProgramFormat};
    std::vector<CArchive> programs;
    SField olds[2], delays[2], amounts[4];
};

// The prototype gets its version before it is copied 10,000 times, so each program starts as 1.00.
// Only the old delays and the amounts then differ between programs.
SUpgradeBench MakeUpgradeBench()
{
    SUpgradeBench b;
    b.proto.SetVersion(SProgramVersion(1, 0));
    b.proto.GetHeader().m_binVersion = 100;
    const int synths[] = {ulvar2::SynA, ulvar2::SynB};
    const int effects[] = {ulvar2::PnoFxA, ulvar2::PnoFxB, ulvar2::SynFxA, ulvar2::SynFxB};
    for (int i = 0; i < 2; ++i) {
        b.olds[i] = FieldOf(b.proto, synths[i], ulvar2::Edt_Syn_kVibDly_obsolete);
        b.delays[i] = FieldOf(b.proto, synths[i], ulvar2::Edt_Syn_kVibDly);
    }
    for (int i = 0; i < 4; ++i)
        b.amounts[i] = FieldOf(b.proto, effects[i], ulvar2::Edt_Effects_kRvbAmt);
    std::mt19937 rng(11);
    b.programs.assign(10000, b.proto);
    for (CArchive& a : b.programs) {
        // The old delay stays within 0 to 3, matching the four entries of kDelay in HandUpgrade.
        for (const int s : synths)
            a.SetParam(s, ulvar2::Edt_Syn_kVibDly_obsolete, static_cast<int>(rng() % 4));
        for (const int s : effects)
            a.SetParam(s, ulvar2::Edt_Effects_kRvbAmt, static_cast<int>(rng() % 128));
    }
    return b;
}

// Makes the upgrade's edits directly on a payload. The table is indexed by the old field's stored
// bits, so they must be 0 to 3; a stored 2 gives the new delay 12.
void HandUpgrade(std::vector<uint8_t>& p, const SUpgradeBench& b)
{
    static constexpr uint32_t kDelay[4] = {2, 7, 12, 20};
    for (int s = 0; s < 2; ++s)
        PutBits(p, b.delays[s], kDelay[GetBits(p, b.olds[s])] + uint32_t(b.delays[s].offset));
    for (const SField& f : b.amounts) {
        // Squares the amount on a scale of 0 to 1 and cuts off the fraction: 64 becomes about
        // 32.25 and is stored as 32, while 0 and 127 stay as they are. Rounding instead would
        // change some of the bytes compared later.
        float x = static_cast<float>(GetBits(p, f)) / 127.0f;
        x = x * x * 127.0f;
        PutBits(p, f, static_cast<uint32_t>(x));
    }
    // The benchmarks compare whole payloads, so these two bytes have to match the upgraded archive
    // as well as the edited fields.
    p[2] = 0;
    p[3] = 102;
}

// Every program in its own archive, as they stand in memory.
void BenchUpgradeManyArchives(const SUpgradeBench& b)
{
    bool upgraded = true;
    std::vector<CArchive> work;
    std::vector<std::vector<uint8_t>> bytes;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            // The upgrade changes its archive in place, so each round starts again from fresh 1.00
            // copies, made before the clock starts.
            work = b.programs;
            return Bench::Time([&] {
                for (CArchive& a : work)
                    upgraded &= UpgradeUlvar2Program(a);
            });
        },
        [&] {
            bytes.clear();
            for (const CArchive& a : b.programs)
                bytes.push_back(a.GetPayload());
            // The last round's results stay in bytes, as the archives stay in work, for the
            // comparison after the timing.
            return Bench::Time([&] {
                for (std::vector<uint8_t>& p : bytes)
                    HandUpgrade(p, b);
            });
        },
        5);
    bool same = upgraded && work.size() == bytes.size();
    for (size_t i = 0; same && i < work.size(); ++i)
        same = work[i].GetPayload() == bytes[i];
    Bench::Check(same, "every upgraded program equals the hand loop's bytes");
    Bench::Line("10,000 Ulvar 2 1.00 upgrades, each in its own archive", r, "hand-written bit loop", 2.0, "ms", 1e3);
}

// As a conversion runs: one archive, each program's payload put into it and
// upgraded; the hand loop copies the same payloads before its edits.
void BenchUpgradeOneArchive(const SUpgradeBench& b)
{
    std::vector<std::vector<uint8_t>> sources;
    for (const CArchive& a : b.programs)
        sources.push_back(a.GetPayload());
    CArchive one = b.proto;
    std::vector<uint8_t> scratch;
    uint64_t ourSum = 0, handSum = 0;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            ourSum = 0;
            return Bench::Time([&] {
                for (const std::vector<uint8_t>& src : sources) {
                    // Replaces the payload alone and keeps the archive object. This copy is inside
                    // the timing, as is the one into scratch on the other side.
                    one.GetPayload() = src;
                    // Only the last program's bytes remain afterwards, so two bytes of each
                    // upgraded payload go into a sum that stands for the rest. A failed upgrade
                    // adds 0. The payload must be longer than 150 bytes.
                    ourSum += UpgradeUlvar2Program(one) ? one.GetPayload()[100] + one.GetPayload()[150] : 0u;
                }
            });
        },
        [&] {
            handSum = 0;
            return Bench::Time([&] {
                for (const std::vector<uint8_t>& src : sources) {
                    scratch = src;
                    HandUpgrade(scratch, b);
                    handSum += scratch[100] + scratch[150];
                }
            });
        },
        5);
    Bench::Check(ourSum == handSum && one.GetPayload() == scratch,
                 "the upgrades in one archive give the hand loop's bytes");
    Bench::Line("10,000 Ulvar 2 1.00 upgrades in one archive", r, "hand-written bit loop", -1, "ms", 1e3);
}

}  // namespace

int main()
{
    Bench::InstallProgramFileWriterForBench();
    BenchAccess();
    BenchFiles();
    BenchConstruction();
    // Built once and passed as const to both benchmarks. Each upgrades its own copies, so the
    // second still starts from 1.00 programs.
    const SUpgradeBench upgrade = MakeUpgradeBench();
    BenchUpgradeManyArchives(upgrade);
    BenchUpgradeOneArchive(upgrade);
    return 0;
}
