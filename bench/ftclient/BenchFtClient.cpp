// The file-transfer client against the simulated instrument on the loopback port: a
// 64 MiB file sent (download) and fetched (upload), each timed against zlib's crc32 over
// the same 64 MiB in alternating rounds (median and spread), and a listing of a partition of
// 1000 files. Checks: the instrument holds the sent bytes, every fetch gives them back byte
// for byte, and the listing lists every file.
//
// Fresh memory costs a page fault per page on first touch, and on a virtual machine that
// alone can take longer than the transfer. The heap therefore keeps what it frees, and a
// first round (printed) warms it before the measured one.
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/protocol/filetransfer/FileTransfer.h"
#include "bench/FtDoneListener.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

using Clock = std::chrono::steady_clock;
using namespace Kivo::Protocol::FileTransfer;

namespace {

constexpr size_t kSize = 64u << 20;
constexpr int kListFiles = 1000;

class CInput : public Kivo::Stream::IInput {
public:
    explicit CInput(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool IsOk() const override { return true; }
    IInput& Read(void* buffer, uint64_t count) override
    {
        m_last = std::min<uint64_t>(count, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, m_last);
        m_pos += m_last;
        return *this;
    }
    uint64_t LastRead() const override { return m_last; }
    int64_t Seek(int64_t p) override { return int64_t(m_pos = uint64_t(p)); }
    int64_t Tell() const override { return int64_t(m_pos); }
    int64_t GetLength() const override { return int64_t(m_bytes.size()); }

private:
    const std::vector<uint8_t>& m_bytes;
    uint64_t m_pos = 0;
    uint64_t m_last = 0;
};

class COutput : public Kivo::Stream::IOutput {
public:
    bool IsOk() const override { return true; }
    IOutput& Write(const void* buffer, uint64_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(buffer);
        m_bytes.insert(m_bytes.end(), p, p + count);
        m_last = count;
        return *this;
    }
    uint64_t LastWrite() const override { return m_last; }
    int64_t Seek(int64_t) override { return -1; }
    int64_t Tell() const override { return int64_t(m_bytes.size()); }
    int64_t GetLength() const override { return int64_t(m_bytes.size()); }
    bool Close() override { return true; }
    std::vector<uint8_t> m_bytes;

private:
    uint64_t m_last = 0;
};

using CDone = Bench::CFtDone;

struct SRig {
    SRig() : port(sim)
    {
        sim.Plug();
        wxTheApp->ProcessPendingEvents();
    }
    // Runs the operation to its end; false when it failed.
    bool Run(uint32_t started)
    {
        if (started != kFtSent)
            return false;
        done.m_done = false;
        while (!done.m_done) {
            wxTheApp->ProcessPendingEvents();
            if (sim.GetLog().size() > 64)
                sim.ClearLog();
        }
        sim.ClearLog();
        return done.m_status == 0;
    }

    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard{clock};
    SimInstrument::CSimInstrument sim;
    SimInstrument::CLoopbackPort port;
    CDone done;
    CFileTransfer client{port, &done};
};

using Bench::Seconds;

struct SRound {
    double send = 0;
    double fetch = 0;
};

// Sends the bytes to (1, 0, 0), fetches them back and deletes the file; false on failure.
bool RoundTrip(SRig& rig, const std::vector<uint8_t>& bytes, COutput& out, SRound& round)
{
    CFile file(SFileLocation(1, 0, 0));
    file.SetName("Bench");
    file.SetSize(int32_t(bytes.size()));
    CInput in(bytes);
    auto start = Clock::now();
    bool sent = rig.Run(rig.client.Download(file, in));
    round.send = Seconds(start);
    const auto& stored = rig.sim.GetFileTransfer()->GetStorage().Get(1)->files;
    const auto it = stored.find({0, 0});
    if (it == stored.end() || it->second.bytes != bytes)
        Bench::Fail("the instrument holds the sent bytes");
    out.m_bytes.clear();
    CFile fetched;
    start = Clock::now();
    const bool got = rig.Run(rig.client.Upload(SFileLocation(1, 0, 0), fetched, out));
    round.fetch = Seconds(start);
    if (sent && got && out.m_bytes != bytes)
        Bench::Fail("the fetch gave the sent bytes back");
    return sent && got && rig.Run(rig.client.Delete(SFileLocation(1, 0, 0)));
}

double Crc32Seconds(const std::vector<uint8_t>& bytes, uLong& crc)
{
    const auto start = Clock::now();
    crc = crc32(0, bytes.data(), uInt(bytes.size()));
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk() || !wxTheApp)
        return 2;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<uint8_t> bytes(kSize);
    uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 24);
    }
    const double mb = double(kSize) / 1e6;

    SRig rig;
    // Piano: 128 MiB of 8192-byte units, granule 4096.
    if (!rig.Run(rig.client.QueryPartitionList()) || !rig.Run(rig.client.Begin(1)))
        Bench::Fail("the partition opens");
    COutput out;
    out.m_bytes.reserve(kSize);
    SRound cold;
    if (!RoundTrip(rig, bytes, out, cold))
        Bench::Fail("the first round trip ended well");
    // Alternating rounds of the round trip and zlib's sum; the pairs give both ratios.
    constexpr int kRounds = 5;
    uLong crc = 0;
    const uLong expected = crc32(0, bytes.data(), uInt(bytes.size()));
    bool crcOk = true;
    Bench::SPaired send, fetch;
    for (int r = 0; r < kRounds; ++r) {
        SRound round;
        double sum = 0;
        if (r % 2)
            sum = Crc32Seconds(bytes, crc);
        if (!RoundTrip(rig, bytes, out, round))
            Bench::Fail("every round trip ended well");
        if (r % 2 == 0)
            sum = Crc32Seconds(bytes, crc);
        crcOk = crcOk && crc == expected;
        send.ours.push_back(round.send);
        fetch.ours.push_back(round.fetch);
        send.peer.push_back(sum);
        fetch.peer.push_back(sum);
        send.ratio.push_back(round.send / sum);
        fetch.ratio.push_back(round.fetch / sum);
    }
    Bench::Check(true, "the instrument held the sent bytes and every fetch gave them back, byte for byte");
    Bench::Check(crcOk, "zlib's sum of the bytes was the same every round");
    std::printf("first round, fresh memory: send %.1f MB/s, fetch %.1f MB/s\n", mb / cold.send, mb / cold.fetch);
    const std::string sendTitle = "send 64 MiB (block " + std::to_string(rig.client.GetBlockSize()) + ")";
    Bench::Line(sendTitle.c_str(), send, "zlib crc32", 8.0);
    Bench::Line("fetch 64 MiB", fetch, "zlib crc32", 10.0);
    std::printf("  send %.1f MB/s, fetch %.1f MB/s, zlib crc32 %.1f MB/s\n", mb / Bench::Stats(send.ours).median,
                mb / Bench::Stats(fetch.ours).median, mb / Bench::Stats(send.peer).median);

    // A partition of 1000 files in one bank, without dependency lists.
    SimInstrument::SSimPartition& p = *rig.sim.GetFileTransfer()->GetStorage().Get(2);
    p.banks = {{"Library", kListFiles}};
    p.flags[11] = false;
    for (int i = 0; i < kListFiles; ++i) {
        SimInstrument::SSimFile f;
        f.name = "File " + std::to_string(i);
        f.bytes.assign(16, uint8_t(i));
        p.files[{0, i}] = std::move(f);
    }
    if (!rig.Run(rig.client.End(1)) || !rig.Run(rig.client.QueryPartitionList()) || !rig.Run(rig.client.Begin(2)))
        Bench::Fail("the listing partition opens");
    std::vector<double> lists;
    bool listedAll = true;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = Clock::now();
        const bool listed = rig.Run(rig.client.QueryPartitionStateAndFileList(2));
        lists.push_back(Seconds(start));
        listedAll = listedAll && listed && rig.done.m_files == size_t(kListFiles);
    }
    Bench::Check(listedAll, "every listing listed the " + std::to_string(kListFiles) + " files");
    const Bench::SStats l = Bench::Stats(lists);
    std::printf("list %d files: %.1f us per file, %.4f s [%.4f..%.4f] (%d rounds)\n", kListFiles,
                l.median * 1e6 / kListFiles, l.median, l.min, l.max, kRounds);
    return 0;
}
