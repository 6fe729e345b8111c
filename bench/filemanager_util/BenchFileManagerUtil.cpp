// The file utilities side by side with a peer on the same input, in the same run: the
// users of a file in a model of 10,000 programs with 8 dependency records each against
// 2,000 samples, against the literal scan that asks every record for its text; and the
// comparison of 1,000 local files of 1 MiB with a partition that holds them all (checksum
// identity), against a zlib crc32 read loop over the same files.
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

std::string SampleName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Sample %04d", i);
    return name;
}

// The users as the text of every record decides them.
int32_t LiteralUsers(const CCommandRef& command, const SFileLocation& location, TLocations& users)
{
    CFile* target = nullptr;
    const CPartition& home = command.GetPartition(location.m_partition);
    if (home.GetFileAtLocation(location, target) != 0)
        return 3;
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i) {
        const CPartition& partition = command.GetPartition(i);
        if (!partition.GetDescriptor().GetReplyFlag(10))
            continue;
        for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
            const CFile& user = *it->second;
            if (user.GetValidity() != 0 || user.GetDependencies().empty())
                continue;
            for (const auto& record : user.GetDependencies()) {
                if (record.m_state == 3 || record.m_partition != location.m_partition)
                    continue;
                if (CDependency(command.Get(), &record, home.GetName(), wxString()).GetText() == target->GetName()) {
                    users.push_back(user.GetFileLocation());
                    break;
                }
            }
        }
    }
    return 0;
}

void Users()
{
    FmUtilTest::CFakeCommand command;
    command.AddPartition("Program", {10}, 32);
    command.AddPartition("Samp Lib", {}, 32);
    for (int i = 0; i < 2000; ++i)
        command.GetPartition(kSamples).AddFile(
            FmUtilTest::CFakeCommand::MakeFile({kSamples, i / 100, i % 100}, wxString(SampleName(i))));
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
            if (r < 5) {
                spec.SetName(name.c_str(), uint32_t(name.size()));
            } else if (r < 7) {
                spec.m_state = 1;
                spec.m_reserved = int32_t(Tumo::MurmurHash2(name));
            } else {
                spec = Kivo::Protocol::FileTransfer::SDepSpec(kSamples, sample / 100, sample % 100);
                spec.m_state = 0;
            }
            deps.push_back(spec);
        }
        program.SetDependencies(deps);
        program.SetValidity(0);
        command.GetPartition(kPrograms).AddFile(program);
    }
    const CCommandRef ref(&command);
    const int kCalls = 20;
    size_t found = 0;
    bool same = true;
    double ours = 0, peer = 0;
    for (int c = 0; c < kCalls; ++c) {
        const SFileLocation target(kSamples, (c * 97) % 20, (c * 31) % 100);
        TLocations a, b;
        auto t0 = Clock::now();
        GetUsers(ref, target, a);
        ours += Seconds(t0);
        t0 = Clock::now();
        LiteralUsers(ref, target, b);
        peer += Seconds(t0);
        same = same && a == b;
        found += a.size();
    }
    std::printf("%-46s ours %8.3f ms  %-14s %8.3f ms  ratio %.2f  (%s, %zu users; aim <= 50 ms)\n",
                "GetUsers 10000 x 8 records, 2000 samples", ours / kCalls * 1e3, "literal scan", peer / kCalls * 1e3,
                ours / peer, same ? "same answers" : "ANSWERS DIFFER", found);
}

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
        const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), block.data(), uInt(block.size())));
        partition.AddFile(FmUtilTest::CFakeCommand::MakeFile({kSamples, i / 100, i % 100}, wxString(name),
                                                             int32_t(crc)));
    }
    for (const auto& e : fs::directory_iterator(dir))
        Bench::ZlibFile(e.path());  // both sides read from the page cache
    const size_t before = OpenFiles();
    CLocalFileCollection files;
    files.AddFolder(wxString(dir.string()), 1);
    CLocalFileCollection toSend, differing;
    SCmpRes result;
    auto t0 = Clock::now();
    const int32_t answer = CmpFiles(partition, files, toSend, differing, ICommand::kReplaceAsk, result);
    const double ours = Seconds(t0);
    const size_t after = OpenFiles();
    uint32_t sink = 0;
    t0 = Clock::now();
    for (const auto& e : fs::directory_iterator(dir))
        sink += Bench::ZlibFile(e.path());
    const double peer = Seconds(t0);
    fs::remove_all(dir);
    std::printf("%-46s ours %8.3f s   %-14s %8.3f s   ratio %.2f  (answer %d, %u to send, %zd files left open; "
                "aim <= 1.2)\n",
                headerVersion == 1 ? "CmpFiles 1000 x 1 MiB, CRC in the header" : "CmpFiles 1000 x 1 MiB, CRC computed",
                ours, "zlib crc32", peer, ours / peer, answer,
                toSend.Size(), static_cast<ptrdiff_t>(after) - static_cast<ptrdiff_t>(before));
    if (sink == 1)
        std::puts("");
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const fs::path root = fs::temp_directory_path() / ("vask-bench-fmutil-" + std::to_string(::getpid()));
    fs::create_directories(root / "home");
    ::setenv("HOME", (root / "home").c_str(), 1);
    Users();
    Compare(root, 1);
    Compare(root, 0);
    fs::remove_all(root);
    return 0;
}
