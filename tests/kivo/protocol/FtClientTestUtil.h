/*
 * Wires a file-transfer client to a simulated instrument inside one process and records what both
 * sides do. CFtRig owns the whole chain: client requests pass through CFlakyLoopback::Send to the
 * instrument, whose log HostFrames and HostIds read back, and the client's callbacks land in
 * CRecordingListener as text lines plus copies of the delivered data. Tests call SimTest::Pump
 * between a request and its checks, and reach time-outs by advancing the rig's manual clock.
 * CMemoryInput and CMemoryOutput serve as the file side of a transfer and can be told to come up
 * short partway.
 */
#pragma once
// The file-transfer client against the simulated instrument over the loopback port, on
// a manual clock: a recording listener, memory streams, and the host's frames as the
// instrument logged them.

#include <cfloat>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/port/Durations.h"
#include "kivo/protocol/filetransfer/FileTransfer.h"
#include "tests/support/SimTestUtil.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace FtTest {

using namespace Kivo::Protocol::FileTransfer;
using SimInstrument::Bytes;

// Fills the buffer from a 32-bit xorshift generator, keeping the low byte of each state, so the
// same seed gives the same bytes on every run. The added 1 keeps seed 0 from starting at state 0,
// which xorshift can never leave.
inline Bytes RandomBytes(size_t n, uint32_t seed = 1)
{
    Bytes out(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        out[i] = uint8_t(x);
    }
    return out;
}

inline SimInstrument::SSimFile NamedFile(const char* name, Bytes bytes = {})
{
    SimInstrument::SSimFile f;
    f.name = name;
    f.bytes = std::move(bytes);
    return f;
}

// Reads from memory; reads past shortAfter bytes come short.
class CMemoryInput : public Kivo::Stream::IInput {
public:
    explicit CMemoryInput(Bytes bytes) : m_bytes(std::move(bytes)) {}
    bool IsOk() const override { return true; }
    IInput& Read(void* buffer, uint64_t count) override
    {
        uint64_t n = std::min<uint64_t>(count, m_bytes.size() - m_pos);
        // The limit is a position in the data, not a size per call. With m_shortAfter 10 and the
        // position at 8, a read of 4 gives 2 bytes, and the next read gives 0.
        if (m_pos + n > m_shortAfter)
            n = m_shortAfter > m_pos ? m_shortAfter - m_pos : 0;
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        // IsOk stays true after a short read, so LastRead is where a caller sees that fewer bytes
        // came than it asked for.
        m_last = n;
        return *this;
    }
    uint64_t LastRead() const override { return m_last; }
    int64_t Seek(int64_t position) override { return int64_t(m_pos = uint64_t(position)); }
    int64_t Tell() const override { return int64_t(m_pos); }
    int64_t GetLength() const override { return int64_t(m_bytes.size()); }

    // The default lies beyond any real position, so reads end only at the end of the data.
    uint64_t m_shortAfter = UINT64_MAX;

private:
    Bytes m_bytes;
    uint64_t m_pos = 0;
    uint64_t m_last = 0;
};

// Collects what is written; writes past acceptUpTo bytes come short.
class CMemoryOutput : public Kivo::Stream::IOutput {
public:
    bool IsOk() const override { return true; }
    IOutput& Write(const void* buffer, uint64_t count) override
    {
        uint64_t n = count;
        // The limit applies to the total collected so far. With m_acceptUpTo 10 and 8 bytes held,
        // a write of 4 keeps the first 2 and LastWrite reports 2; later writes keep nothing.
        if (m_bytes.size() + n > m_acceptUpTo)
            n = m_acceptUpTo > m_bytes.size() ? m_acceptUpTo - m_bytes.size() : 0;
        const auto* p = static_cast<const uint8_t*>(buffer);
        m_bytes.insert(m_bytes.end(), p, p + n);
        m_last = n;
        return *this;
    }
    uint64_t LastWrite() const override { return m_last; }
    // Output is append-only: seeking is refused with -1, which is why the position and the length
    // are the same number.
    int64_t Seek(int64_t) override { return -1; }
    int64_t Tell() const override { return int64_t(m_bytes.size()); }
    int64_t GetLength() const override { return int64_t(m_bytes.size()); }
    bool Close() override { return true; }

    Bytes m_bytes;
    uint64_t m_acceptUpTo = UINT64_MAX;

private:
    uint64_t m_last = 0;
};

// Gives partition, bank and location in that order, so SFileLocation(0, 1, 7) becomes "0:1:7" in
// the recorded lines.
inline std::string LocText(const SFileLocation& l)
{
    return std::to_string(l.m_partition) + ":" + std::to_string(l.m_bank) + ":" + std::to_string(l.m_location);
}

// Every callback as one line; progress answers come from m_answers (0 once they run out).
class CRecordingListener : public IFileTransfer {
public:
    void OnDownloadStarted() override { Note("DownloadStarted"); }
    int32_t OnDownloadProgress(double percent, double rate) override { return Progress("Download", percent, rate); }
    void OnDownloadCreated(const SFileLocation& requested, const SFileLocation& assigned) override
    {
        Note("DownloadCreated " + LocText(requested) + " " + LocText(assigned));
    }
    void OnDownloadCompleted(int32_t status, const SFileLocation& location, double rate, const wxString& text) override
    {
        // The rate is kept beside the line and not in it, so tests can compare whole lines without
        // matching a floating-point text.
        m_rate = rate;
        Note("DownloadCompleted " + std::to_string(status) + " " + LocText(location) + " " + text.ToStdString());
    }
    void OnUploadStarted() override { Note("UploadStarted"); }
    int32_t OnUploadProgress(double percent, double rate) override { return Progress("Upload", percent, rate); }
    void OnUploadCompleted(int32_t status, const SFileLocation& location, double rate, const wxString& text) override
    {
        m_rate = rate;
        Note("UploadCompleted " + std::to_string(status) + " " + LocText(location) + " " + text.ToStdString());
    }
    void OnDeleteStarted(const SFileLocation& location) override { Note("DeleteStarted " + LocText(location)); }
    void OnDeleteCompleted(int32_t status, const wxString& text) override { Done("DeleteCompleted", status, text); }
    void OnConvertStarted(const SFileLocation& location) override { Note("ConvertStarted " + LocText(location)); }
    void OnConvertCompleted(int32_t status, const SFileLocation& location, const wxString& text) override
    {
        Done("ConvertCompleted " + LocText(location), status, text);
    }
    void OnEraseStarted(uint32_t partition) override { Note("EraseStarted " + std::to_string(partition)); }
    int32_t OnEraseProgress(double percent, double rate) override { return Progress("Erase", percent, rate); }
    void OnEraseCompleted(int32_t status, uint32_t total, uint32_t erased, double rate, const wxString& text) override
    {
        // The rate is dropped here: it goes neither into the line nor into m_rate, which keeps the
        // value of the last download or upload.
        Note("EraseCompleted " + std::to_string(status) + " " + std::to_string(total) + " " +
             std::to_string(erased) + " " + text.ToStdString());
    }
    void OnResetSent(int32_t status, const wxString& text) override { Done("ResetSent", status, text); }
    void OnContentVersion(uint32_t version) override { Note("ContentVersion " + std::to_string(version)); }
    void OnBeginSent(int32_t status, uint32_t partition, const wxString& text) override
    {
        Done("BeginSent " + std::to_string(partition), status, text);
    }
    void OnEndSent(int32_t status, uint32_t partition, const wxString& text) override
    {
        Done("EndSent " + std::to_string(partition), status, text);
    }
    void OnMoveCompleted(int32_t status, const SFileLocation& d, const wxString& text) override
    {
        Done("MoveCompleted " + LocText(d), status, text);
    }
    void OnRenameCompleted(int32_t status, const SFileLocation& l, const wxString& text) override
    {
        Done("RenameCompleted " + LocText(l), status, text);
    }
    void OnSwapCompleted(int32_t status, const wxString& text) override { Done("SwapCompleted", status, text); }
    void OnCopyCompleted(int32_t status, const SFileLocation& d, const wxString& text) override
    {
        Done("CopyCompleted " + LocText(d), status, text);
    }
    void OnPartitionListCompleted(int32_t status, const Kivo::FileManager::TPartitionTable& table, uint32_t count,
                                  const wxString& text) override
    {
        // Stored whatever the status is, so after a failed listing this is the table as delivered
        // with the failure.
        m_table = table;
        Done("PartitionListCompleted " + std::to_string(count), status, text);
    }
    void OnPartitionStateAndFileList(int32_t status, const CFileMap& files,
                                     const Kivo::FileManager::SPartitionInfo& partition,
                                     const wxString& text) override
    {
        // Each listing replaces the one before. The entries are copied by value out of the map, so
        // tests can look at them after the callback has returned.
        m_files.clear();
        for (const auto& [location, file] : files)
            m_files.push_back(*file);
        m_partition = partition;
        Done("FileList " + std::to_string(files.GetCount()), status, text);
    }
    void OnPartitionStateOnly(int32_t status, const Kivo::FileManager::SPartitionInfo& partition,
                              const wxString& text) override
    {
        m_partition = partition;
        Done("PartitionState", status, text);
    }
    void OnFileInfoCompleted(int32_t status, const CFile& file, const wxString& text) override
    {
        m_file = file;
        Done("FileInfo", status, text);
    }
    void OnGetDependency(int32_t status, const SFileLocation& location, const TDepList& deps,
                         const wxString& text) override
    {
        m_deps = deps;
        Done("GetDependency " + LocText(location) + " " + std::to_string(deps.size()), status, text);
    }
    void OnSetDependency(int32_t status, const SFileLocation& location, const wxString& text) override
    {
        Done("SetDependency " + LocText(location), status, text);
    }
    void OnError(const wxString& text, const wxString& details) override
    {
        Note("Error " + text.ToStdString() + " | " + details.ToStdString());
    }
    void OnConnected() override { Note("Connected"); }
    void OnDisconnected() override { Note("Disconnected"); }
    void OnInvalidateEnable(bool failed, uint32_t value) override
    {
        // The bool prints as 0 or 1, so a successful answer with value 0 reads "InvalidateEnable 0
        // 0".
        Note("InvalidateEnable " + std::to_string(failed) + " " + std::to_string(value));
    }
    void OnInvalidatePartition(uint32_t p) override { Note("InvalidatePartition " + std::to_string(p)); }
    void OnInvalidateBank(uint32_t p, uint32_t b) override
    {
        Note("InvalidateBank " + std::to_string(p) + " " + std::to_string(b));
    }
    void OnInvalidateFile(uint32_t p, uint32_t b, uint32_t l) override
    {
        Note("InvalidateFile " + std::to_string(p) + " " + std::to_string(b) + " " + std::to_string(l));
    }
    void OnSetFocusCompleted(int32_t status, const wxString& text) override { Done("SetFocus", status, text); }
    void OnSetCategoryCompleted(int32_t status, const wxString& text) override { Done("SetCategory", status, text); }
    void OnGetFocusCompleted(int32_t status, const SFileLocation& l, const wxString& text) override
    {
        Done("GetFocus " + LocText(l), status, text);
    }

    // Calls whose name starts with the prefix.
    std::vector<std::string> With(const std::string& prefix) const
    {
        // rfind with start position 0 can match only at the beginning of the line, which makes it
        // a starts-with test. The recorded order is kept.
        std::vector<std::string> out;
        for (const auto& c : m_calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    // Gives an empty string when nothing was heard, so a comparison fails with a readable message
    // instead of reading past an empty vector.
    std::string Last() const { return m_calls.empty() ? std::string() : m_calls.back(); }
    // Emptying m_percents also restarts the answers, because Progress uses its size as the index
    // into m_answers. The answers themselves, the hook, m_rate and the copied tables and files
    // stay as they were.
    void Clear()
    {
        m_calls.clear();
        m_percents.clear();
        m_rates.clear();
    }

    std::vector<std::string> m_calls;
    std::vector<double> m_percents;
    std::vector<double> m_rates;
    // One answer per progress report, counted across downloads, uploads and erases together since
    // the last Clear. With {0, 0, 1} the third report is answered 1 and later ones 0.
    std::vector<int32_t> m_answers;
    // Runs inside the progress callback, after the report is recorded and before its answer is
    // looked up, so a test can act on the client in mid-transfer or still add the answer for this
    // very report.
    std::function<void()> m_onProgress;
    double m_rate = 0;
    Kivo::FileManager::TPartitionTable m_table;
    Kivo::FileManager::SPartitionInfo m_partition;
    std::vector<CFile> m_files;
    CFile m_file;
    TDepList m_deps;

private:
    void Note(const std::string& s) { m_calls.push_back(s); }
    // Puts the status and its text after the name and any arguments, as in "CopyCompleted 0:1:7 0
    // Success". Expected strings in the tests depend on this order.
    void Done(const std::string& what, int32_t status, const wxString& text)
    {
        Note(what + " " + std::to_string(status) + " " + text.ToStdString());
    }
    int32_t Progress(const std::string& what, double percent, double rate)
    {
        m_percents.push_back(percent);
        m_rates.push_back(rate);
        Note(what + "Progress");
        if (m_onProgress)
            m_onProgress();
        // The report was pushed above, so the size is at least 1 and the first report gets index
        // 0, unless the hook has cleared the listener; then the index wraps to the largest value
        // and the answer is 0.
        const size_t i = m_percents.size() - 1;
        return i < m_answers.size() ? m_answers[i] : 0;
    }
};

struct SRigOptions {
    // Used on both sides: IdentityFor announces it as the instrument's version of protocol 12, and
    // CFtRig passes it to the client's SetVersion, so the two agree.
    int32_t version = 10;
    std::string product = "Simulated Instrument";
    uint32_t bufferSize = SimInstrument::CLoopbackPort::kDefaultBufferSize;
};

// Announces protocol 12 in the version under test and protocol 6 in version 1. The buffer size
// given here is the same one CFtRig hands to the port.
inline SimInstrument::SIdentity IdentityFor(const SRigOptions& o)
{
    SimInstrument::SIdentity id;
    id.protocols = {{12, o.version}, {6, 1}};
    id.product = o.product;
    id.bufferSize = int32_t(o.bufferSize);
    return id;
}

// A loopback port whose chosen block write fails to start (-1) or is swallowed.
class CFlakyLoopback : public SimInstrument::CLoopbackPort {
public:
    using CLoopbackPort::CLoopbackPort;
    int32_t Send(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream) override
    {
        const uint8_t* d = stream.GetData();
        // The position is counted in bits, so the first test makes sure the 16 header bytes are
        // there before any is read. Bytes 7 and 15 are the low bytes of the big-endian protocol
        // and message words: protocol 12, message 16, which is kIdWrite.
        const bool write = stream.GetPosition() >= 16 * 8 && d[15] == 16 && d[7] == 12;
        // Only block writes advance the counter, because the && stops before it for other frames.
        // Counting starts at 1, so m_failWrite = 2 hits the second write, and the default -1 hits
        // none. In both failure modes the frame is not passed on, so the instrument does not see
        // the block.
        if (write && ++m_writes == m_failWrite)
            return m_swallow ? 9999 : -1;
        return CLoopbackPort::Send(protocol, stream);
    }
    int m_writes = 0;
    int m_failWrite = -1;
    bool m_swallow = false;
};

// The instrument, its loopback port and a client; the port is open when this returns.
class CFtRig {
public:
    // The version is set before the plug, so it is in place when the port opens. Pump then runs
    // the events the plug posted, and the final Clear removes the callbacks of the connection, so
    // tests start with an empty record.
    explicit CFtRig(const SRigOptions& options = {})
        : m_sim(IdentityFor(options)), m_port(m_sim, options.bufferSize)
    {
        m_client = std::make_unique<CFileTransfer>(m_port, &m_listener);
        m_client->SetVersion(options.version);
        m_sim.Plug();
        SimTest::Pump();
        m_listener.Clear();
    }
    // The client holds references to the port and the listener and so has to go first. Being
    // declared last it would do so anyway; the reset states the order outright.
    ~CFtRig() { m_client.reset(); }

    SimInstrument::CFileTransferResponder& Sim() { return *m_sim.GetFileTransfer(); }
    SimInstrument::SSimPartition& Part(int32_t p) { return *Sim().GetStorage().Get(p); }
    CFileTransfer& Client() { return *m_client; }

    // Partition list, then Begin; the listener and the frame log start empty.
    void Open(uint32_t partition)
    {
        // The ASSERT macros return only from Open, so a failure here is recorded but the calling
        // test carries on with its next line.
        ASSERT_EQ(kFtSent, m_client->QueryPartitionList());
        SimTest::Pump();
        ASSERT_EQ(kFtSent, m_client->Begin(partition));
        SimTest::Pump();
        ASSERT_TRUE(m_client->IsIdle()) << m_listener.Last();
        // Cleared last, so the partition list and Begin made here do not show up in the calls and
        // frames a test counts.
        m_listener.Clear();
        m_sim.ClearLog();
    }

    // The file-transfer frames the host sent, in order.
    std::vector<Bytes> HostFrames() const
    {
        std::vector<Bytes> out;
        // The log holds both directions and other protocols as well. Filtering on protocol 12
        // keeps frames such as the control protocol's list query out of the tests' counts.
        for (const auto& e : m_sim.GetLog())
            if (!e.toHost && SimInstrument::ReadHead(e.frame).protocolId == 12)
                out.push_back(e.frame);
        return out;
    }
    std::vector<uint32_t> HostIds() const
    {
        std::vector<uint32_t> out;
        for (const auto& f : HostFrames())
            out.push_back(SimInstrument::ReadHead(f).msgId);
        return out;
    }

    // Declaration order matters from here on. The guard refers to the clock, the port to the
    // instrument, and the client to the port and the listener, so each is built after what it uses
    // and destroyed before it.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    SimInstrument::CSimInstrument m_sim;
    CFlakyLoopback m_port;
    CRecordingListener m_listener;
    std::unique_ptr<CFileTransfer> m_client;
};

// Body word i (big-endian) of a frame.
inline uint32_t BodyWord(const Bytes& frame, size_t i)
{
    // The body starts after four header words of 4 bytes, so word 1 is bytes 20 to 23. A word that
    // does not fit gives 0: a frame without a body is 18 bytes long, and word 0 would need 20.
    const size_t at = 16 + 4 * i;
    return at + 4 <= frame.size() ? uint32_t(frame[at]) << 24 | uint32_t(frame[at + 1]) << 16 |
                                        uint32_t(frame[at + 2]) << 8 | frame[at + 3]
                                  : 0;
}

// Message ids of the file-transfer protocol used in the tests.
enum : uint32_t {
    // Where both a request and its reply are listed, the reply's id is the request's plus one, as
    // with 14 and 15 or 20 and 21. The tests use the same step for replies written as plain
    // numbers, such as 3 for the bank list.
    kIdPartList = 0,
    kIdBankList = 2,
    kIdCreate = 10,
    kIdClose = 14,
    kIdAckClose = 15,
    kIdWrite = 16,
    kIdRead = 18,
    kIdDelete = 20,
    kIdAckDelete = 21,
    kIdInfo = 30,
    kIdIterate = 32,
    kIdEraseStatus = 38,
    kIdGetDependency = 40,
};

}  // namespace FtTest
