// Drives a file-transfer client through its operations while the input answers it. The
// first byte picks the protocol version; then each command byte either starts an
// operation, delivers a reply (message id and body bytes from the input, framed with a
// valid length and CRC), completes the last send, or advances the clock. At the end the
// clock runs on until the client settles: every operation ends in a completion, an
// OnError or a time-out, never in a wait that nothing ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/port/Durations.h"
#include "kivo/protocol/filetransfer/FileTransfer.h"
#include "tumo/port/PortUSBBase.h"

namespace {

using namespace Kivo::Protocol::FileTransfer;

// A single cursor over the input is shared by the command loop, the operation arguments, the reply
// bodies, the listener's answers and the streams. A callback in the middle of an operation
// therefore consumes bytes too, and what the remaining bytes mean depends on the calls made
// before. The port discards what the client sends and only hands out identifiers, which the loop
// later reports back as sent. Replies travel the other way, through the port's Receive. Once the
// input is used up, a short drain completes sends and advances the manual clock until the client
// has settled.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    // Past the end each read gives 0, so a command cut short still gets its arguments: Location
    // then yields 0, -1, -1.
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t Word() { return uint32_t(Byte()) << 8 | Byte(); }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Keeps nothing; answers every send with a new identifier.
class CNullPort : public Tumo::Port::CPortUSBBase {
public:
    int32_t SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 0; }
    // Identifiers count up from 1, so m_lastId is 0 until the first send; the main loop passes it
    // to OnSent to complete that send.
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return ++m_lastId; }
    uint32_t GetBufferSize() const override { return m_bufferSize; }
    std::string GetPortErrorText(const Tumo::Port::SPortError&) const override { return "port error"; }
    int32_t m_lastId = 0;
    uint32_t m_bufferSize = 0xC000;
};

class CFuzzListener : public IFileTransfer {
public:
    explicit CFuzzListener(CInput& in) : m_in(in) {}
    void OnDownloadStarted() override {}
    int32_t OnDownloadProgress(double, double) override { return Answer(); }
    void OnDownloadCreated(const SFileLocation&, const SFileLocation&) override {}
    void OnDownloadCompleted(int32_t, const SFileLocation&, double, const wxString&) override { ++m_outcomes; }
    void OnUploadStarted() override {}
    int32_t OnUploadProgress(double, double) override { return Answer(); }
    void OnUploadCompleted(int32_t, const SFileLocation&, double, const wxString&) override { ++m_outcomes; }
    void OnDeleteStarted(const SFileLocation&) override {}
    void OnDeleteCompleted(int32_t, const wxString&) override { ++m_outcomes; }
    void OnConvertStarted(const SFileLocation&) override {}
    void OnConvertCompleted(int32_t, const SFileLocation&, const wxString&) override { ++m_outcomes; }
    void OnEraseStarted(uint32_t) override {}
    int32_t OnEraseProgress(double, double) override { return Answer(); }
    void OnEraseCompleted(int32_t, uint32_t, uint32_t, double, const wxString&) override { ++m_outcomes; }
    void OnResetSent(int32_t, const wxString&) override { ++m_outcomes; }
    void OnContentVersion(uint32_t) override { ++m_outcomes; }
    void OnBeginSent(int32_t, uint32_t, const wxString&) override { ++m_outcomes; }
    void OnEndSent(int32_t, uint32_t, const wxString&) override { ++m_outcomes; }
    void OnMoveCompleted(int32_t, const SFileLocation&, const wxString&) override { ++m_outcomes; }
    void OnRenameCompleted(int32_t, const SFileLocation&, const wxString&) override { ++m_outcomes; }
    void OnSwapCompleted(int32_t, const wxString&) override { ++m_outcomes; }
    void OnCopyCompleted(int32_t, const SFileLocation&, const wxString&) override { ++m_outcomes; }
    void OnPartitionListCompleted(int32_t, const Kivo::FileManager::TPartitionTable&, uint32_t,
                                  const wxString&) override
    {
        ++m_outcomes;
    }
    void OnPartitionStateAndFileList(int32_t, const CFileMap&, const Kivo::FileManager::SPartitionInfo&,
                                     const wxString&) override
    {
        ++m_outcomes;
    }
    void OnPartitionStateOnly(int32_t, const Kivo::FileManager::SPartitionInfo&, const wxString&) override
    {
        ++m_outcomes;
    }
    void OnFileInfoCompleted(int32_t, const CFile&, const wxString&) override { ++m_outcomes; }
    void OnGetDependency(int32_t, const SFileLocation&, const TDepList&, const wxString&) override { ++m_outcomes; }
    void OnSetDependency(int32_t, const SFileLocation&, const wxString&) override { ++m_outcomes; }
    void OnError(const wxString&, const wxString&) override { ++m_outcomes; }
    void OnConnected() override {}
    void OnDisconnected() override {}
    void OnInvalidateEnable(bool, uint32_t) override { ++m_outcomes; }
    void OnInvalidatePartition(uint32_t) override {}
    void OnInvalidateBank(uint32_t, uint32_t) override {}
    void OnInvalidateFile(uint32_t, uint32_t, uint32_t) override {}
    void OnSetFocusCompleted(int32_t, const wxString&) override { ++m_outcomes; }
    void OnSetCategoryCompleted(int32_t, const wxString&) override { ++m_outcomes; }
    void OnGetFocusCompleted(int32_t, const SFileLocation&, const wxString&) override { ++m_outcomes; }

    int m_outcomes = 0;

private:
    // Gives 0, 1 or 2, and takes a byte that the command loop would otherwise have read. After the
    // end of the input the answer is 0 each time.
    int32_t Answer() { return m_in.Byte() % 3; }
    CInput& m_in;
};

// Streams whose reads and writes come short when the input says so.
class CFuzzStreams : public Kivo::Stream::IInput, public Kivo::Stream::IOutput {
public:
    explicit CFuzzStreams(CInput& in) : m_in(in) {}
    bool IsOk() const override { return true; }
    IInput& Read(void* buffer, uint64_t count) override
    {
        // A byte of 0xFF reports half the count, so a request for 100 bytes reports 50. The whole
        // buffer is filled all the same, so the caller has no uninitialised bytes in it.
        m_lastRead = m_in.Byte() == 0xFF ? count / 2 : count;
        std::fill_n(static_cast<uint8_t*>(buffer), count, uint8_t(0x5A));
        return *this;
    }
    uint64_t LastRead() const override { return m_lastRead; }
    IOutput& Write(const void*, uint64_t count) override
    {
        // Here 0xFF reports that nothing at all was written, where Read reports half. The data
        // itself is dropped in both cases.
        m_lastWrite = m_in.Byte() == 0xFF ? 0 : count;
        return *this;
    }
    uint64_t LastWrite() const override { return m_lastWrite; }
    int64_t Seek(int64_t) override { return -1; }
    int64_t Tell() const override { return 0; }
    int64_t GetLength() const override { return 0; }
    bool Close() override { return true; }

private:
    CInput& m_in;
    uint64_t m_lastRead = 0;
    uint64_t m_lastWrite = 0;
};

SFileLocation Location(CInput& in)
{
    // The first value runs from 0 to 3, the second from -1 to 2 and the third from -1 to 6, so
    // operations also get locations with -1 in either of the last two places.
    return SFileLocation(int32_t(in.Byte() % 4), int32_t(in.Byte() % 4) - 1, int32_t(in.Byte() % 8) - 1);
}

void Operate(CFileTransfer& ft, CInput& in, CFuzzStreams& streams, CFile& file)
{
    // The remainder runs from 0 to 23, and 23 has no case of its own, so it reaches ClearError
    // through the default.
    switch (in.Byte() % 24) {
    case 0: ft.Begin(in.Byte() % 34); break;
    case 1: ft.End(in.Byte() % 4); break;
    case 2: ft.Delete(Location(in)); break;
    case 3: ft.Convert(Location(in)); break;
    case 4: ft.Copy(Location(in), Location(in)); break;
    case 5: ft.Move(Location(in), Location(in)); break;
    case 6: ft.Swap(Location(in), Location(in)); break;
    case 7: ft.Rename(Location(in), wxString::FromUTF8("Name \xC3\xA9")); break;
    case 8: ft.SetCategory(Location(in), in.Byte()); break;
    case 9: ft.SetFocus(Location(in)); break;
    case 10: ft.GetFocus(in.Byte() % 4); break;
    case 11: ft.SetDependency(Location(in), TDepList(in.Byte() % 10, SDepSpec(0, 0, 1))); break;
    case 12: ft.InvalidateEnable(in.Byte() % 4, in.Byte() & 1); break;
    case 13: ft.QueryContentVersion(); break;
    case 14: ft.Reset(); break;
    case 15: {
        CFile source(Location(in));
        // At most 65535 * 7 = 458745; a factor of 0 gives an empty source whatever the word is.
        source.SetSize(int32_t(in.Word()) * int32_t(in.Byte() % 8));
        source.SetName("Fuzz");
        ft.Download(source, streams);
        break;
    }
    case 16: ft.Upload(Location(in), file, streams); break;
    case 17: ft.Erase(in.Byte() % 4, in.Byte()); break;
    case 18: ft.Format(in.Byte() % 4); break;
    case 19: ft.QueryPartitionList(); break;
    case 20: ft.QueryPartitionStateAndFileList(in.Byte() % 4); break;
    case 21: ft.GetFileInfo(Location(in)); break;
    case 22: ft.GetDependency(Location(in)); break;
    default: ft.ClearError(); break;
    }
}

void Reply(CNullPort& port, CFileTransfer& ft, CInput& in)
{
    const uint32_t id = in.Byte() % 64;
    // At most 255 * 4 = 1020 bytes, and 0 when the first factor is 0, so empty bodies occur as
    // well.
    const size_t length = in.Byte() * (in.Byte() % 4 + 1);
    // The body plus 18 bytes for the framing: 1020 bytes make a frame of 1038. The bit streams
    // below take their size in bits, hence the factor 8.
    std::vector<uint8_t> frame(16 + length + 2);
    Tumo::CBitStreamO out(frame.data(), static_cast<uint32_t>(8 * frame.size()));
    port.WriteHeader(ft, out, int32_t(id), nullptr);
    // A body longer than the input that is left is filled up with zeros.
    for (size_t i = 0; i < length; ++i)
        out.WriteU8(in.Byte());
    port.WriteTrailer(ft, out);
    Tumo::CBitStreamI s(frame.data(), static_cast<uint32_t>(8 * frame.size()));
    port.Receive(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each pass of the command loop takes at least one byte, so the limit of 16384 bytes also
    // bounds the number of passes.
    if (size == 0 || size > (1u << 14))
        return 0;
    Kivo::CManualClock clock;
    // Declared before the client, so the manual clock is still in place while the client is
    // destroyed.
    Kivo::TScopedService<Kivo::IClock> guard(clock);
    CInput in(data, size);
    CNullPort port;
    // An odd byte gives 0xC000, which is 49152. An even one takes a second byte for a small buffer
    // of 64 to 319, so the client has to work with little room too.
    port.m_bufferSize = in.Byte() & 1 ? 0xC000 : 64 + in.Byte();
    CFuzzListener listener(in);
    CFuzzStreams streams(in);
    // Kept outside the client's block, like the port, the listener and the streams, so that all of
    // them outlive the client that is given them.
    CFile file;
    {
        CFileTransfer ft(port, &listener);
        // Versions 3 to 10: a byte of 9 gives 3 + 1 = 4.
        ft.SetVersion(3 + in.Byte() % 8);
        port.BroadcastOpen();
        while (!in.Empty()) {
            switch (in.Byte() % 4) {
            case 0: Operate(ft, in, streams, file); break;
            case 1: Reply(port, ft, in); break;
            // The low bit picks the newest identifier or the one before it, so stale completions
            // turn up too. After five sends that is 5 or 4; before the first send it is 0 or -1.
            case 2: ft.OnSent(port.m_lastId - (in.Byte() & 1)); break;
            // Steps of 0 to 65535 * 4 = 262140 ms.
            default: clock.Advance(int64_t(in.Word()) * 4); break;
            }
        }
        // Send completions and time run on; a wait that nothing ends is a hang.
        for (int i = 0; i < 4 && ft.GetState() > kFtClosed; ++i) {
            // The input is empty by now, so progress callbacks answer 0 and the streams transfer
            // in full; nothing new disturbs the client while it settles.
            ft.OnSent(port.m_lastId);
            // The sum of both periods lets a reply time-out or an erase poll fall due within a
            // single round.
            clock.Advance(Kivo::Port::kReplyTimeoutMs + Kivo::Port::kErasePollMs);
        }
        // A state above kFtClosed counts as still waiting. The abort makes the fuzzer record the
        // input as a crash, since a wait on the manual clock would not show up as a slow run.
        if (ft.GetState() > kFtClosed) {
            std::fprintf(stderr, "client still waits in state %d\n", ft.GetState());
            std::abort();
        }
    }
    return 0;
}
