// The file-transfer client against the simulated instrument on the loopback port: a
// 64 MiB file sent (download) and fetched (upload), each timed against zlib's crc32 over
// the same 64 MiB in the same run, and a listing of a partition of 1000 files.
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
    const bool sent = rig.Run(rig.client.Download(file, in));
    round.send = Seconds(start);
    out.m_bytes.clear();
    CFile fetched;
    start = Clock::now();
    const bool got = rig.Run(rig.client.Upload(SFileLocation(1, 0, 0), fetched, out));
    round.fetch = Seconds(start);
    return sent && got && out.m_bytes == bytes && rig.Run(rig.client.Delete(SFileLocation(1, 0, 0)));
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
    if (!rig.Run(rig.client.QueryPartitionList()) || !rig.Run(rig.client.Begin(1))) {
        std::fprintf(stderr, "bench_ftclient: cannot open the partition\n");
        return 1;
    }
    COutput out;
    out.m_bytes.reserve(kSize);
    SRound cold, warm;
    if (!RoundTrip(rig, bytes, out, cold) || !RoundTrip(rig, bytes, out, warm)) {
        std::fprintf(stderr, "bench_ftclient: the round trip failed\n");
        return 1;
    }
    const double sendSeconds = warm.send;
    const double fetchSeconds = warm.fetch;
    uLong crc = 0;
    double crcSeconds = Crc32Seconds(bytes, crc);
    crcSeconds = std::min(crcSeconds, Crc32Seconds(bytes, crc));
    std::printf("first round, fresh memory: send %.1f MB/s, fetch %.1f MB/s\n", mb / cold.send, mb / cold.fetch);
    std::printf("send 64 MiB (block %u): %.1f MB/s, zlib crc32 %.1f MB/s, ratio %.2f (aim <= 8)\n",
                rig.client.GetBlockSize(), mb / sendSeconds, mb / crcSeconds, sendSeconds / crcSeconds);
    std::printf("fetch 64 MiB: %.1f MB/s, zlib crc32 %.1f MB/s, ratio %.2f (aim <= 10)\n", mb / fetchSeconds,
                mb / crcSeconds, fetchSeconds / crcSeconds);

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
    if (!rig.Run(rig.client.End(1)) || !rig.Run(rig.client.QueryPartitionList()) || !rig.Run(rig.client.Begin(2))) {
        std::fprintf(stderr, "bench_ftclient: cannot open the listing partition\n");
        return 1;
    }
    const auto start = Clock::now();
    const bool listed = rig.Run(rig.client.QueryPartitionStateAndFileList(2));
    const double listSeconds = Seconds(start);
    if (!listed || rig.done.m_files != size_t(kListFiles)) {
        std::fprintf(stderr, "bench_ftclient: the listing failed\n");
        return 1;
    }
    std::printf("list %d files: %.1f us per file (%.3f s)\n", kListFiles, listSeconds * 1e6 / kListFiles, listSeconds);
    return 0;
}
