// The file utilities side by side with a peer on the same input, in the same run: the
// users of a file in a model of 10,000 programs with 8 dependency records each against
// 2,000 samples, against the literal scan that asks every record for its text; and the
// comparison of 1,000 local files of 1 MiB with a partition that holds them all (checksum
// identity), against a zlib crc32 read loop over the same files. Alternating rounds (median
// and spread). Checks: both ways to the users give the same answers, and some; the
// comparison finds every file already there, with nothing to send and no file left open.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/init.h>
#include <zlib.h>

#include "bench/BenchTiming.h"
#include "bench/ZlibPeer.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "tests/kivo/filemanager/util/FakeCommand.h"
#include "tumo/NameHash.h"

namespace fs = std::filesystem;
using namespace Kivo::FileManager;
using namespace Kivo::FileManager::Util;
using Clock = std::chrono::steady_clock;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

constexpr int32_t kPrograms = 0;
constexpr int32_t kSamples = 1;

using Bench::Seconds;

constexpr int kRounds = 5;

std::string SampleName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Sample %04d", i);
    return name;
}

// The users as the text of every record decides them.
int32_t LiteralUsers(const CCommandRef& command, const SFileLocation& location, TLocations& users)
{
    // Users are appended, not replaced, so the caller clears the list before each call. A location
    // without a file gives 3 and leaves the list untouched.
    CFile* target = nullptr;
    const CPartition& home = command.GetPartition(location.m_partition);
    if (home.GetFileAtLocation(location, target) != 0)
        return 3;
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i) {
        const CPartition& partition = command.GetPartition(i);
        // Only partitions with reply flag 10 are walked; of the two in this model, Program is
        // added with 10 and Samp Lib without.
        if (!partition.GetDescriptor().GetReplyFlag(10))
            continue;
        for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
            const CFile& user = *it->second;
            if (user.GetValidity() != 0 || user.GetDependencies().empty())
                continue;
            for (const auto& record : user.GetDependencies()) {
                if (record.m_state == 3 || record.m_partition != location.m_partition)
                    continue;
                // This builds one CDependency and one text for each remaining record, which is the
                // work the peer stands for. The break below lists a program once even if several
                // of its eight randomly drawn records name the same sample.
                if (CDependency(command.Get(), &record, home.GetName(), wxString()).GetText() == target->GetName()) {
                    users.push_back(user.GetFileLocation());
                    break;
                }
            }
        }
    }
    return 0;
}

// The partition indexes come from the order of the AddPartition calls, so Program must be added
// first to match kPrograms = 0 and kSamples = 1.
void Users()
{
    FmUtilTest::CFakeCommand command;
    command.AddPartition("Program", {10}, 32);
    command.AddPartition("Samp Lib", {}, 32);
    for (int i = 0; i < 2000; ++i)
        command.GetPartition(kSamples).AddFile(
            FmUtilTest::CFakeCommand::MakeFile({kSamples, i / 100, i % 100}, wxString(SampleName(i))));
    // The fixed seed gives each run the same model. The shift drops the generator's low bits,
    // which repeat with short periods modulo a power of two and would otherwise decide much of
    // next() % 2000.
    uint32_t x = 12345;
    auto next = [&x] { return (x = x * 1664525u + 1013904223u) >> 8; };
    for (int p = 0; p < 10000; ++p) {
        CFile program = FmUtilTest::CFakeCommand::MakeFile({kPrograms, p / 500, p % 500}, "Program");
        Kivo::Protocol::FileTransfer::TDepList deps;
        for (int r = 0; r < 8; ++r) {
            const int sample = int(next() % 2000);
            const std::string name = SampleName(sample);
            Kivo::Protocol::FileTransfer::SDepSpec spec;
            spec.m_partition = kSamples;
            spec.m_state = 0;
            // Records 0 to 4 carry the name, 5 and 6 only its hash with state 1, and 7 the
            // sample's location, so both ways have to resolve three kinds of reference.
            if (r < 5) {
                spec.SetName(name.c_str(), uint32_t(name.size()));
            } else if (r < 7) {
                spec.m_state = 1;
                spec.m_reserved = int32_t(Tumo::MurmurHash2(name));
            } else {
                // Splits the number as the samples were filed above: sample 1234 is bank 12,
                // location 34. The assignment replaces the whole spec, so the state is set again
                // after it.
                spec = Kivo::Protocol::FileTransfer::SDepSpec(kSamples, sample / 100, sample % 100);
                spec.m_state = 0;
            }
            deps.push_back(spec);
        }
        program.SetDependencies(deps);
        // LiteralUsers skips files whose validity is not 0, so without this the program would not
        // count as a user.
        program.SetValidity(0);
        command.GetPartition(kPrograms).AddFile(program);
    }
    const CCommandRef ref(&command);
    const int kCalls = 20;
    // Stays within the 20 banks of 100 locations, so a sample exists at each target: c = 3 gives
    // bank 291 % 20 = 11 and location 93, which is sample 1193.
    const auto target = [](int c) { return SFileLocation(kSamples, (c * 97) % 20, (c * 31) % 100); };
    std::vector<TLocations> ours(kCalls), peer(kCalls);
    bool same = true;
    // Each round: the 20 calls; the per-call times are the round's over 20.
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            const auto t0 = Clock::now();
            for (int c = 0; c < kCalls; ++c) {
                ours[size_t(c)].clear();
                GetUsers(ref, target(c), ours[size_t(c)]);
            }
            return Seconds(t0) / kCalls;
        },
        [&] {
            const auto t0 = Clock::now();
            for (int c = 0; c < kCalls; ++c) {
                peer[size_t(c)].clear();
                LiteralUsers(ref, target(c), peer[size_t(c)]);
            }
            const double t = Seconds(t0) / kCalls;
            // Compared after the time is taken, so it adds nothing to the peer's figure. It reads
            // what the other lambda left in ours, and the order of the users counts as well as the
            // set.
            same = same && ours == peer;
            return t;
        },
        kRounds);
    // Two empty answers would also be equal, so some users must be found. The 80,000 records
    // average 40 per sample, so about 800 of them point at the 20 targets.
    size_t found = 0;
    for (const TLocations& users : ours)
        found += users.size();
    Bench::Check(same && found > 0, "GetUsers gives the literal scan's users of every sample (" +
                                        std::to_string(found) + " users of 20)");
    Bench::Line("GetUsers 10000 x 8 records, 2000 samples, per call", r, "literal scan", -1);
    const double median = Bench::Stats(r.ours).median;
    std::printf("  ours %.3f ms per call (aim <= 50 ms: %s)\n", median * 1e3, median <= 0.050 ? "met" : "NOT met");
}

// Counts the entries Linux lists for this process's descriptors. The iterator's own descriptor is
// among them in each count, so it cancels out when two counts are compared.
size_t OpenFiles()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Headers of version 1 carry the payload's CRC-32; of version 0 only a CRC-16, so the
// comparison computes the CRC-32 itself.
void Compare(const fs::path& root, int headerVersion)
{
    const fs::path dir = root / ("local" + std::to_string(headerVersion));
    fs::create_directories(dir);
    CPartition partition;
    SPartitionInfo info;
    info.m_index = kSamples;
    info.m_name = "Samp Lib";
    info.m_flags[12] = true;  // cacheable
    info.m_flags[13] = true;  // with it: the checksum is the identity
    partition.SetDescriptor(info);
    std::vector<unsigned char> block(1 << 20);
    uint32_t x = 7;
    // x is not reset between files, so each payload continues the sequence and the contents
    // differ; identical files would share one checksum and hide a wrong match.
    for (int i = 0; i < 1000; ++i) {
        for (auto& b : block)
            b = static_cast<unsigned char>((x = x * 1664525u + 1013904223u) >> 24);
        const std::string name = "Sound " + std::to_string(i);
        const fs::path path = dir / (name + ".vsmp4");
        Kivo::FileStream::CMetaData meta(0, 0, "", -1, int32_t(block.size()), Kivo::FileStream::CTag("vsmp"), 0, 410,
                                         0);
        Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, headerVersion);
        out.Write(block.data(), block.size());
        out.Close();
        // Taken over the payload alone, without the container's header. The cast to int32_t below
        // keeps the bits, so checksums from 0x80000000 up are stored as negative numbers.
        const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), block.data(), uInt(block.size())));
        partition.AddFile(FmUtilTest::CFakeCommand::MakeFile({kSamples, i / 100, i % 100}, wxString(name),
                                                             int32_t(crc)));
    }
    for (const auto& e : fs::directory_iterator(dir))
        Bench::ZlibFile(e.path());  // both sides read from the page cache
    bool allThere = true, closed = true;
    int32_t lastAnswer = 0;
    uint32_t lastToSend = 0;
    uint32_t sink = 0;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            // Counted before the collections exist and again while they are still alive, so a file
            // that one of them kept open would show too.
            const size_t before = OpenFiles();
            CLocalFileCollection files;
            files.AddFolder(wxString(dir.string()), 1);
            CLocalFileCollection toSend, differing;
            SCmpRes result;
            const auto t0 = Clock::now();
            lastAnswer = CmpFiles(partition, files, toSend, differing, ICommand::kReplaceAsk, result);
            const double t = Seconds(t0);
            lastToSend = toSend.Size();
            // The test of files.Size() matters: an empty folder listing would also leave nothing
            // to send.
            allThere = allThere && files.Size() == 1000 && toSend.Size() == 0 && differing.Size() == 0;
            closed = closed && OpenFiles() == before;
            return t;
        },
        [&] {
            const auto t0 = Clock::now();
            for (const auto& e : fs::directory_iterator(dir))
                sink += Bench::ZlibFile(e.path());
            return Seconds(t0);
        },
        kRounds);
    fs::remove_all(dir);
    const char* title =
        headerVersion == 1 ? "CmpFiles 1000 x 1 MiB, CRC in the header" : "CmpFiles 1000 x 1 MiB, CRC computed";
    Bench::Check(allThere, std::string(title) + ": every file is found already there, none to send (answer " +
                               std::to_string(lastAnswer) + ", " + std::to_string(lastToSend) + " to send)");
    Bench::Check(closed, std::string(title) + ": no file left open");
    Bench::Line(title, r, "zlib crc32", 1.2);
    if (sink == 1)
        std::puts("");
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    // The process id keeps simultaneous runs apart. HOME is pointed into this folder before the
    // measures start, so that code looking it up stays inside it.
    const fs::path root = fs::temp_directory_path() / ("vask-bench-fmutil-" + std::to_string(::getpid()));
    fs::create_directories(root / "home");
    ::setenv("HOME", (root / "home").c_str(), 1);
    Users();
    Compare(root, 1);
    Compare(root, 0);
    fs::remove_all(root);
    return 0;
}
