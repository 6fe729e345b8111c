// The file-transfer client's downloads, uploads, clean and format, cancels and clean-up,
// against the simulated instrument.
#include <zlib.h>

#include "tests/kivo/protocol/FtClientTestUtil.h"

using namespace FtTest;
using SimInstrument::EFault;
using SimInstrument::EFtFault;
using SimTest::Pump;

namespace {

// Piano: granule 4096, CRC in file information.
constexpr uint32_t kPiano = 1;
// 49110 rounded down to whole granules: 49110 % 4096 is 4054, which leaves 45056 bytes, or 11
// granules. The tests below derive their offsets, percentages and cut-off points from this value.
constexpr uint32_t kBlock = 49110 - 49110 % 4096;

// The size set here is what the client is told; the bytes come from a separate stream, so a caller
// must pass the stream's real length unless it wants the two to disagree. Times are in
// milliseconds here and in whole seconds on the instrument.
CFile FileAt(uint32_t partition, int32_t bank, int32_t location, size_t size, const char* name = "Take")
{
    CFile f(SFileLocation(int32_t(partition), bank, location));
    f.SetName(name);
    f.SetSize(int32_t(size));
    f.SetType(Kivo::FileStream::CTag("SAMP"));
    f.SetTime(1700000000LL * 1000);
    f.SetCategory(3);
    return f;
}

// Opens the piano partition before each test body runs, so the partition list with its granule has
// already been read. A test that needs other port options, or a fault in place before the opening,
// cannot use this fixture and builds its own rig.
class FtTransfer : public testing::Test {
protected:
    FtTransfer() { rig.Open(kPiano); }

    // Sends the bytes to (bank, location) and answers the completion line.
    std::string Send(const Bytes& bytes, int32_t bank = 0, int32_t location = 0)
    {
        // The stream is a local, so the transfer must be over when Pump returns. Tests that leave
        // a transfer waiting for a reply keep their own stream alive instead of calling this.
        CMemoryInput in(bytes);
        EXPECT_EQ(kFtSent, ft.Download(FileAt(kPiano, bank, location, bytes.size()), in));
        Pump();
        return heard.Last();
    }
    std::string Fetch(CMemoryOutput& out, CFile& file, int32_t bank = 0, int32_t location = 0)
    {
        EXPECT_EQ(kFtSent, ft.Upload(SFileLocation(kPiano, bank, location), file, out));
        Pump();
        return heard.Last();
    }
    // The offsets of the host's write requests.
    std::vector<uint32_t> WriteOffsets() const
    {
        std::vector<uint32_t> out;
        for (const auto& f : rig.HostFrames())
            if (SimInstrument::ReadHead(f).msgId == kIdWrite)
                out.push_back(BodyWord(f, 2));
        return out;
    }

    // Must stay ahead of ft and heard: members are initialised in declaration order, and both
    // references bind to parts of the rig.
    CFtRig rig;
    CFileTransfer& ft = rig.Client();
    CRecordingListener& heard = rig.m_listener;
};

}  // namespace

TEST_F(FtTransfer, FilesOfEverySizeGoAndComeBackIdentical)
{
    // The sizes sit on the edges of the block arithmetic: nothing, one byte, one byte either side
    // of a full block, exactly one block, two and a half blocks (112640 bytes), and 5 MiB, which
    // takes 116 full blocks and a last one of 16384 bytes.
    const size_t sizes[] = {0, 1, kBlock - 1, kBlock, kBlock + 1, kBlock * 5 / 2, 5 * 1024 * 1024};
    int32_t location = 0;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const Bytes bytes = RandomBytes(size, uint32_t(size) + 1);
        heard.Clear();
        EXPECT_EQ("DownloadCompleted 0 1:0:" + std::to_string(location) + " Success", Send(bytes, 0, location));
        const auto* stored = rig.Part(kPiano).Find(0, location);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->bytes == bytes);
        EXPECT_EQ("Take", stored->name);
        // The 1700000000000 ms given by FileAt is stored as seconds; the upload below has to turn
        // it back into milliseconds.
        EXPECT_EQ(1700000000, stored->time);

        CMemoryOutput out;
        CFile file;
        heard.Clear();
        EXPECT_EQ("UploadCompleted 0 1:0:" + std::to_string(location) + " Success", Fetch(out, file, 0, location));
        EXPECT_TRUE(out.m_bytes == bytes);
        // The expected value is computed from the source bytes, not from what came back, so it
        // checks the file information independently of the data comparison. For the empty file it
        // is 0, because crc32 over no bytes returns its starting value.
        EXPECT_EQ(crc32(0, bytes.data(), uInt(bytes.size())), file.GetCRC());
        EXPECT_EQ(int32_t(size), file.GetSize());
        EXPECT_EQ("SAMP", file.GetType().ToString());
        EXPECT_EQ(1700000000LL * 1000, file.GetTime());
        EXPECT_EQ(100.0, heard.m_percents.back());
        EXPECT_TRUE(ft.IsIdle());
        ++location;
    }
}

TEST_F(FtTransfer, BlocksFollowTheGranuleAndReportProgress)
{
    EXPECT_EQ("DownloadCompleted 0 1:0:0 Success", Send(RandomBytes(kBlock * 5 / 2)));
    EXPECT_EQ(kBlock, ft.GetBlockSize());
    // 112640 bytes split into two full blocks at 0 and 45056 and a remainder of 22528 bytes at
    // 90112. The last block need not be a multiple of the granule.
    EXPECT_EQ((std::vector<uint32_t>{0, kBlock, 2 * kBlock}), WriteOffsets());
    // Progress counts bytes, not blocks: 45056 / 112640 is 40 %, 90112 / 112640 is 80 %, and the
    // half block brings the rest.
    EXPECT_EQ((std::vector<double>{40, 80, 100}), heard.m_percents);
    const std::vector<std::string> order = {"DownloadStarted", "DownloadProgress", "DownloadProgress",
                                            "DownloadProgress", "DownloadCompleted 0 1:0:0 Success"};
    EXPECT_EQ(order, heard.m_calls);
}

TEST_F(FtTransfer, EmptyDownloadCreatesAndCloses)
{
    // Losing the close acknowledgement holds the client in kFtCloseDownload, so the test can see
    // that the create is followed directly by the close, with no write for an empty file.
    rig.m_sim.Arm({EFault::kDrop, 12, int32_t(kIdAckClose), 1});
    CMemoryInput in({});
    ASSERT_EQ(kFtSent, ft.Download(FileAt(kPiano, 0, 0, 0), in));
    Pump();
    EXPECT_EQ((std::vector<uint32_t>{kIdCreate, kIdClose}), rig.HostIds());
    EXPECT_EQ(kFtCloseDownload, ft.GetState());
    rig.m_sim.ClearFaults();
    // The first download is still waiting for its acknowledgement; clearing the error puts the
    // client back to where it accepts a new transfer.
    ft.ClearError();
    heard.Clear();
    EXPECT_EQ("DownloadCompleted 0 1:0:1 Success", Send({}, 0, 1));
    EXPECT_EQ(CFileTransfer::kRateUnknown, heard.m_rate);
}

TEST_F(FtTransfer, CreateTimes)
{
    // Milliseconds are cut, not rounded, to seconds: 5999 gives 5. The largest 32-bit value,
    // 2147483647, is already out of range and becomes -1, the same as an unknown time, while
    // 2147483646.999 s still fits as 2147483646.
    const std::pair<int64_t, int32_t> cases[] = {
        {-1, -1}, {2147483647LL * 1000, -1}, {2147483646LL * 1000 + 999, 2147483646}, {5999, 5}};
    int32_t location = 0;
    for (const auto& [ms, seconds] : cases) {
        CFile file = FileAt(kPiano, 0, location, 1);
        file.SetTime(ms);
        CMemoryInput in({7});
        ASSERT_EQ(kFtSent, ft.Download(file, in));
        Pump();
        EXPECT_EQ(seconds, rig.Part(kPiano).Find(0, location)->time) << ms;
        ++location;
    }
}

TEST_F(FtTransfer, InstrumentChoosesTheLocation)
{
    // Location 0 of bank 2 is taken, so a download to location -1 must land on 1.
    rig.Part(kPiano).files[{2, 0}] = NamedFile("There");
    const Bytes bytes = RandomBytes(10);
    CMemoryInput in(bytes);
    ASSERT_EQ(kFtSent, ft.Download(FileAt(kPiano, 2, -1, bytes.size()), in));
    Pump();
    // DownloadCreated carries the requested location and then the one the instrument picked. From
    // there on the completion names the picked one. A download to a fixed location makes no such
    // call, as the order in BlocksFollowTheGranuleAndReportProgress shows.
    const std::vector<std::string> order = {"DownloadStarted", "DownloadCreated 1:2:-1 1:2:1", "DownloadProgress",
                                            "DownloadCompleted 0 1:2:1 Success"};
    EXPECT_EQ(order, heard.m_calls);
}

TEST_F(FtTransfer, RateAfterThreeSeconds)
{
    // The clock moves 4 s inside the first progress call, so the first rate is formed with no time
    // elapsed and the second with 4 s.
    heard.m_onProgress = [&] {
        if (heard.m_percents.size() == 1)
            rig.m_clock.Advance(4000);
    };
    heard.m_answers = {2, 2, 2};  // anything but 1 goes on
    EXPECT_EQ("DownloadCompleted 0 1:0:0 Success", Send(RandomBytes(kBlock * 5 / 2)));
    ASSERT_EQ(3u, heard.m_rates.size());
    EXPECT_EQ(CFileTransfer::kRateUnknown, heard.m_rates[0]);
    // Two blocks are 90112 bytes; times 1/1024 that is 88 KiB, and over 4 s it gives 22 KiB per
    // second. The rate is an average since the start, not the speed of the latest block.
    EXPECT_DOUBLE_EQ(2.0 * kBlock * 0.0009765625 / 4.0, heard.m_rates[1]);
}

TEST_F(FtTransfer, ChangeNoticeDuringDownloadReachesOnlyItsCallback)
{
    // Change notices have to be enabled first, and the calls this causes are cleared so that the
    // counts below belong to the download.
    ASSERT_EQ(kFtSent, ft.InvalidateEnable(kPiano, 1));
    Pump();
    heard.Clear();
    // Raising the change from within the progress callback places the notice between two blocks,
    // while the client is waiting for write traffic. It must neither be taken for a reply nor cost
    // a progress step.
    heard.m_onProgress = [&] {
        if (heard.m_percents.size() == 1)
            rig.Sim().ChangedOnInstrument(kPiano, 4, 4);
    };
    EXPECT_EQ("DownloadCompleted 0 1:0:0 Success", Send(RandomBytes(kBlock * 2)));
    EXPECT_EQ(1u, heard.With("InvalidateFile 1 4 4").size());
    EXPECT_EQ(2u, heard.With("DownloadProgress").size());
    EXPECT_TRUE(heard.With("Error").empty());
}

// ---- cancel and clean-up ----

TEST_F(FtTransfer, DownloadCancelClosesAndDeletes)
{
    // A cancel closes the half-written file and then deletes it. Close status 38 and delete status
    // 1 are the normal answers for a file that was never completed, so they count as success just
    // as 0 does, and the result is 2, cancelled. Any other status tried here turns the result into
    // 1, failed, and a refused close ends the sequence before the delete is sent.
    const struct {
        int32_t closeStatus;   // -1: as the instrument answers (38, incomplete)
        int32_t deleteStatus;  // -1: as the instrument answers (1, never stored)
        std::string heard;
        std::vector<uint32_t> tail;
    } cases[] = {
        {-1, -1, "DownloadCompleted 2 1:0:0 Download cancelled", {kIdClose, kIdDelete}},
        {0, 0, "DownloadCompleted 2 1:0:0 Download cancelled", {kIdClose, kIdDelete}},
        {7, -1, "DownloadCompleted 1 1:0:0 CancelWrite: CReqFileClose failed: File close error (7)", {kIdClose}},
        {-1, 10, "DownloadCompleted 1 1:0:0 CancelDownload: CReqFileDelete failed: File delete error (10)",
         {kIdClose, kIdDelete}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        ft.ClearError();
        heard.Clear();
        rig.m_sim.ClearLog();
        rig.Sim().ClearFaults();
        // The fault fields are the kind, how often it applies, the status to put in and the id of
        // the reply to change. With -1 nothing is armed and the simulator answers by itself.
        if (c.closeStatus >= 0)
            rig.Sim().Arm({EFtFault::kReplyStatus, 1, uint32_t(c.closeStatus), int32_t(kIdAckClose)});
        if (c.deleteStatus >= 0)
            rig.Sim().Arm({EFtFault::kReplyStatus, 1, uint32_t(c.deleteStatus), int32_t(kIdAckDelete)});
        // The first progress call is answered with 1, which cancels after one of three blocks;
        // hence the single DownloadProgress below.
        heard.m_answers = {1};
        EXPECT_EQ(c.heard, Send(RandomBytes(kBlock * 3)));
        auto ids = rig.HostIds();
        // Guards the iterator arithmetic on the next line, which would step before the beginning
        // of a shorter list.
        ASSERT_GE(ids.size(), c.tail.size());
        EXPECT_EQ(c.tail, std::vector<uint32_t>(ids.end() - c.tail.size(), ids.end()));
        EXPECT_EQ(1u, heard.With("DownloadProgress").size());
        EXPECT_EQ(nullptr, rig.Part(kPiano).Find(0, 0));
    }
}

TEST_F(FtTransfer, FailedWritesCleanUp)
{
    const struct {
        SimInstrument::SFtFault fault;
        std::string heard;
    } cases[] = {
        {{EFtFault::kWriteAckFailure, 1}, "DownloadCompleted 1 1:0:0 CReqFileWrite failed: File write error (9)"},
        // An acknowledgement before every block was sent is no success.
        {{EFtFault::kEarlyWriteAck, 1}, "DownloadCompleted 1 1:0:0 CReqFileWrite failed: File write error (9)"},
    };
    // A failed transfer leaves the client in kFtFailed, so each round clears the error first; the
    // log is cleared too, because the check looks at the last two requests.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        ft.ClearError();
        heard.Clear();
        rig.m_sim.ClearLog();
        rig.Sim().ClearFaults();
        rig.Sim().Arm(c.fault);
        EXPECT_EQ(c.heard, Send(RandomBytes(kBlock * 3)));
        const auto ids = rig.HostIds();
        EXPECT_EQ((std::vector<uint32_t>{kIdClose, kIdDelete}), std::vector<uint32_t>(ids.end() - 2, ids.end()));
        EXPECT_EQ(nullptr, rig.Part(kPiano).Find(0, 0));
        // The failure is told once, through the completion line, and not a second time as an
        // Error.
        EXPECT_TRUE(heard.With("Error").empty());
        EXPECT_EQ(kFtFailed, ft.GetState());
    }
}

TEST_F(FtTransfer, SourceThatComesShortIsCleanedUp)
{
    CMemoryInput in(RandomBytes(kBlock * 3));
    // The source gives out after 45066 bytes: the first block is read whole and sent, and the
    // second read yields 10 bytes instead of 45056. The short block is not sent, so one write
    // appears before the close and delete.
    in.m_shortAfter = kBlock + 10;
    ASSERT_EQ(kFtSent, ft.Download(FileAt(kPiano, 0, 0, kBlock * 3), in));
    Pump();
    EXPECT_EQ("DownloadCompleted 1 1:0:0 Read from stream failed", heard.Last());
    const auto ids = rig.HostIds();
    EXPECT_EQ((std::vector<uint32_t>{kIdCreate, kIdWrite, kIdClose, kIdDelete}), ids);
}

TEST_F(FtTransfer, BlockSendsThatFailOrStall)
{
    // The failed send hits a block, after the create has gone through. The file therefore exists
    // on the instrument and still has to be closed and deleted.
    rig.m_port.m_failWrite = 2;
    EXPECT_EQ("DownloadCompleted 1 1:0:0 CReqFileWrite failed: USB send error (44)", Send(RandomBytes(kBlock * 3)));
    const auto ids = rig.HostIds();
    EXPECT_EQ((std::vector<uint32_t>{kIdClose, kIdDelete}), std::vector<uint32_t>(ids.end() - 2, ids.end()));

    // A block whose completion never comes: the reply timer ends the wait.
    ft.ClearError();
    heard.Clear();
    // The port's write count is started afresh so that the failure set above does not depend on
    // the sends of the first half.
    rig.m_port.m_writes = 0;
    rig.m_port.m_swallow = true;
    CMemoryInput in(RandomBytes(kBlock * 3));
    ASSERT_EQ(kFtSent, ft.Download(FileAt(kPiano, 0, 0, kBlock * 3), in));
    Pump();
    EXPECT_EQ(kFtWriting, ft.GetState());
    // A stalled block is not noticed by the port itself; the client waits in kFtWriting until the
    // full reply time has passed. The outcome is then heard as an Error, unlike the refused send
    // above, which ended in a completion line.
    rig.m_clock.Advance(Kivo::Port::kReplyTimeoutMs);
    EXPECT_EQ("Error Timeout: No reply from synth | Timeout: No reply from synth", heard.Last());
    EXPECT_EQ(kFtFailed, ft.GetState());
}

TEST_F(FtTransfer, UploadCancelDropsTheLastBlock)
{
    rig.Part(kPiano).files[{0, 0}] = NamedFile("Up");
    rig.Part(kPiano).files[{0, 0}].bytes = RandomBytes(kBlock * 2);
    // The first block is answered with 0 and goes on, the second with 1. The callback comes before
    // the block is written to the sink, so cancelling at the second leaves just the first 45056
    // bytes there.
    heard.m_answers = {0, 1};
    CMemoryOutput out;
    CFile file;
    EXPECT_EQ("UploadCompleted 2 1:0:0 Upload was cancelled", Fetch(out, file));
    EXPECT_EQ(kBlock, out.m_bytes.size());
    EXPECT_EQ(kIdClose, rig.HostIds().back());
    EXPECT_TRUE(ft.IsIdle());
}

TEST_F(FtTransfer, BadReadRepliesCloseAndFail)
{
    rig.Part(kPiano).files[{0, 0}] = NamedFile("Up");
    rig.Part(kPiano).files[{0, 0}].bytes = RandomBytes(kBlock * 2);
    // A read reply is held against the request: an empty one, one longer than asked for, and one
    // for another offset or location are all treated like a read the instrument refused with
    // status 8.
    const struct {
        SimInstrument::SFtFault fault;
        std::string heard;
    } cases[] = {
        {{EFtFault::kReadEmpty, 1}, "UploadCompleted 1 1:0:0 CReqFileRead failed: File read error (8)"},
        {{EFtFault::kReadLonger, 1}, "UploadCompleted 1 1:0:0 CReqFileRead failed: File read error (8)"},
        {{EFtFault::kReadOtherOffset, 1}, "UploadCompleted 1 1:0:0 CReqFileRead failed: File read error (8)"},
        {{EFtFault::kReadOtherLocation, 1}, "UploadCompleted 1 1:0:0 CReqFileRead failed: File read error (8)"},
        {{EFtFault::kReplyStatus, 1, 8, 19}, "UploadCompleted 1 1:0:0 CReqFileRead failed: File read error (8)"},
    };
    for (const auto& c : cases) {
        // The expected text is the same in every row, so the fault kind is what tells the rounds
        // apart in a failure message.
        SCOPED_TRACE(int(c.fault.kind));
        ft.ClearError();
        heard.Clear();
        rig.m_sim.ClearLog();
        rig.Sim().ClearFaults();
        rig.Sim().Arm(c.fault);
        CMemoryOutput out;
        CFile file;
        EXPECT_EQ(c.heard, Fetch(out, file));
        // The reply is checked before anything reaches the sink or the progress callback, so bad
        // data is not handed on even in part.
        EXPECT_TRUE(out.m_bytes.empty());
        EXPECT_TRUE(heard.With("UploadProgress").empty());
        if (c.fault.kind != EFtFault::kReplyStatus) {
            EXPECT_EQ(kIdClose, rig.HostIds().back());
        }
    }
}

TEST_F(FtTransfer, SinkThatTakesLessClosesTheFile)
{
    rig.Part(kPiano).files[{0, 0}] = NamedFile("Up");
    rig.Part(kPiano).files[{0, 0}].bytes = RandomBytes(kBlock * 2);
    CMemoryOutput out;
    // The sink takes 100 bytes of a 45056-byte block. The client must notice the shortfall, and
    // since the file is open on the instrument by then, it still has to send the close.
    out.m_acceptUpTo = 100;
    CFile file;
    EXPECT_EQ("UploadCompleted 1 1:0:0 Unable to write to stream", Fetch(out, file));
    EXPECT_EQ(kIdClose, rig.HostIds().back());
}

TEST_F(FtTransfer, RefusedBeforeAnythingIsSent)
{
    rig.Part(kPiano).files[{0, 0}] = NamedFile("Up");
    // A granule larger than any block.
    rig.Sim().Arm({EFtFault::kGranuleHuge, 3});
    // The granule reaches the client with the partition list. The fixture has already read a
    // normal one, so the list is queried again with the fault in place.
    ASSERT_EQ(kFtSent, ft.QueryPartitionList());
    Pump();
    rig.m_sim.ClearLog();
    CMemoryInput in(RandomBytes(10));
    CMemoryOutput out;
    CFile file;
    // With no whole granule fitting into a block the call is refused through its return value: no
    // request goes out and the listener hears nothing of a transfer.
    EXPECT_EQ(kFtPartitionError, ft.Download(FileAt(kPiano, 0, 1, 10), in));
    EXPECT_EQ(kFtPartitionError, ft.Upload(SFileLocation(kPiano, 0, 0), file, out));
    EXPECT_TRUE(rig.HostIds().empty());
    EXPECT_TRUE(heard.With("Download").empty());
}

TEST(FtTransferPorts, TinyPortRefusesTransfers)
{
    SRigOptions o;
    // A buffer this small leaves no room for a usable block, so the refusal is the same as for an
    // oversized granule.
    o.bufferSize = 42;
    CFtRig rig(o);
    rig.Open(kPiano);
    CMemoryInput in(RandomBytes(10));
    EXPECT_EQ(kFtPartitionError, rig.Client().Download(FileAt(kPiano, 0, 0, 10), in));
    EXPECT_TRUE(rig.HostIds().empty());
}

TEST(FtTransferPorts, GranuleZeroCountsAsOne)
{
    CFtRig rig;
    // Armed before Open, because opening is what reads the partition list. A granule of 0 would
    // otherwise be a divisor when the block size is rounded down.
    rig.Sim().Arm({EFtFault::kGranuleZero, 3});
    rig.Open(kPiano);
    const Bytes bytes = RandomBytes(60000);
    CMemoryInput in(bytes);
    ASSERT_EQ(kFtSent, rig.Client().Download(FileAt(kPiano, 0, 0, bytes.size()), in));
    Pump();
    // With a granule of 1 nothing is rounded off, so the block keeps the full 49110 bytes and the
    // 60000 go as 49110 and 10890.
    EXPECT_EQ(49110u, rig.Client().GetBlockSize());
    EXPECT_EQ("DownloadCompleted 0 1:0:0 Success", rig.m_listener.Last());
}

TEST_F(FtTransfer, EmptyUploadIsComplete)
{
    rig.Part(kPiano).files[{0, 0}] = NamedFile("Empty");
    CMemoryOutput out;
    CFile file;
    EXPECT_EQ("UploadCompleted 0 1:0:0 Success", Fetch(out, file));
    // With no bytes to count, progress is reported once as 100, and no read request is sent.
    EXPECT_EQ((std::vector<double>{100}), heard.m_percents);
    const auto ids = rig.HostIds();
    EXPECT_TRUE(ids.end() == std::find(ids.begin(), ids.end(), kIdRead));
}

// ---- clean and format ----

TEST_F(FtTransfer, CleanPollsEvery750ms)
{
    rig.Part(kPiano).deleted = 8;
    ASSERT_EQ(kFtSent, ft.Erase(kPiano, 8));
    Pump();
    EXPECT_EQ((std::vector<std::string>{"EraseStarted 1", "EraseProgress"}), heard.m_calls);
    EXPECT_EQ(0.0, heard.m_percents[0]);
    EXPECT_EQ(CFileTransfer::kRateUnknown, heard.m_rates[0]);
    rig.m_sim.ClearLog();
    for (int poll = 0; poll < 4; ++poll) {
        // One millisecond short of the interval nothing may go out; the next millisecond must
        // bring exactly one status query. The timer has to be set again after each reply for all
        // four rounds to pass.
        rig.m_clock.Advance(749);
        Pump();
        EXPECT_TRUE(rig.HostIds().empty()) << poll;
        rig.m_clock.Advance(1);
        Pump();
        EXPECT_EQ(std::vector<uint32_t>{kIdEraseStatus}, rig.HostIds()) << poll;
        rig.m_sim.ClearLog();
    }
    // The 0 comes from the start, before any poll. Three polls find 2, 4 and 6 of 8 done, and the
    // fourth finds the work finished and goes straight to the completion, so 100 does not appear
    // as progress.
    EXPECT_EQ((std::vector<double>{0, 25, 50, 75}), heard.m_percents);
    EXPECT_EQ("EraseCompleted 0 8 8 Erase completed successfully.", heard.Last());
    EXPECT_EQ(0u, rig.Part(kPiano).deleted);
}

TEST_F(FtTransfer, FormatStartsWithoutProgressAndPollsAtOnce)
{
    rig.Part(kPiano).files[{0, 0}] = NamedFile("Gone");
    ASSERT_EQ(kFtSent, ft.Format(kPiano));
    Pump();
    EXPECT_EQ((std::vector<std::string>{"EraseStarted 1", "EraseProgress"}), heard.m_calls);
    // A format asks for its status at once instead of reporting 0 first, so the first figure is
    // already 4096 of 16384.
    EXPECT_EQ(25.0, heard.m_percents[0]);
    for (int i = 0; i < 3; ++i) {
        rig.m_clock.Advance(750);
        Pump();
    }
    EXPECT_EQ("EraseCompleted 0 16384 16384 Erase completed successfully.", heard.Last());
    EXPECT_TRUE(rig.Part(kPiano).files.empty());
}

TEST_F(FtTransfer, EraseCancelNamesTheKind)
{
    // The numbers in the completion are the total and the amount done at the cancel. The clean
    // goes on at 0 % and is cancelled at its first poll, with 2 of 8 done; the format is cancelled
    // at its first report, with 4096 of 16384.
    const struct {
        bool format;
        std::vector<int32_t> answers;
        std::string heard;
    } cases[] = {
        {false, {0, 1}, "EraseCompleted 2 8 2 Clean was cancelled."},
        {true, {1}, "EraseCompleted 2 16384 4096 Format was cancelled."},
    };
    for (const auto& c : cases) {
        rig.Part(kPiano).deleted = 8;
        heard.Clear();
        heard.m_answers = c.answers;
        ASSERT_EQ(kFtSent, c.format ? ft.Format(kPiano) : ft.Erase(kPiano, 8));
        Pump();
        rig.m_clock.Advance(750);
        Pump();
        EXPECT_EQ(c.heard, heard.Last());
        EXPECT_TRUE(ft.IsIdle());
        // A poll timer left running after the cancel would query the status of an erase that no
        // longer exists.
        EXPECT_EQ(0u, rig.m_clock.RunningTimers());
    }
}

TEST_F(FtTransfer, EraseStatusOutsideItsTotal)
{
    rig.Part(kPiano).deleted = 8;
    // done past the total, then a total of 0 while busy.
    rig.Sim().Arm({EFtFault::kEraseReport, 1, 8});
    ASSERT_EQ(kFtSent, ft.Erase(kPiano, 8));
    Pump();
    rig.m_clock.Advance(750);
    Pump();
    // More done than the total is held at 100 %.
    EXPECT_EQ(100.0, heard.m_percents.back());
    rig.Sim().Arm({EFtFault::kEraseReport, 1, 0});
    rig.m_clock.Advance(750);
    Pump();
    // A total of 0 while the instrument is still busy reads as 0 %, not as a division by zero and
    // not as finished.
    EXPECT_EQ(0.0, heard.m_percents.back());
    for (int i = 0; i < 4; ++i) {
        rig.m_clock.Advance(750);
        Pump();
    }
    EXPECT_EQ("EraseCompleted 0 8 8 Erase completed successfully.", heard.Last());
}

TEST_F(FtTransfer, FailureStatusesEndWithTheirTexts)
{
    rig.Part(kPiano).files[{0, 5}] = NamedFile("Up", RandomBytes(100));
    rig.Part(kPiano).deleted = 8;
    // The comma expression pumps and then yields true, while the stream is still in scope; false
    // means that the call was refused outright.
    const auto send = [&] {
        CMemoryInput in(RandomBytes(100));
        return ft.Download(FileAt(kPiano, 0, 0, 100), in) == kFtSent ? (Pump(), true) : false;
    };
    CMemoryOutput out;
    CFile file;
    const auto fetch = [&](int32_t location) {
        return ft.Upload(SFileLocation(kPiano, 0, location), file, out) == kFtSent ? (Pump(), true) : false;
    };
    // A clean sends its first status query after 750 ms, so the clock has to move for the status
    // failure to be met. A format polls at once and needs no such step.
    const auto erase = [&] {
        if (ft.Erase(kPiano, 8) != kFtSent)
            return false;
        Pump();
        rig.m_clock.Advance(750);
        Pump();
        return true;
    };
    const auto format = [&] { return ft.Format(kPiano) == kFtSent ? (Pump(), true) : false; };
    // Each row fails at a different request, and the text names that request. The fetch from
    // location 9 needs no fault, since no file is there. An erase that fails before any status has
    // arrived reports 0 and 0.
    const struct {
        SimInstrument::SFtFault fault;
        std::function<bool()> run;
        std::string heard;
    } cases[] = {
        {{EFtFault::kFull, 1}, send, "DownloadCompleted 1 1:0:0 CReqCreateFile failed: FFSNotEnoughSpace (25)"},
        {{EFtFault::kReplyStatus, 1, 7, 15}, send, "DownloadCompleted 1 1:0:0 CReqFileClose failed: File close error (7)"},
        {{EFtFault::kReplyStatus, 1, 6, 13}, [&] { return fetch(5); },
         "UploadCompleted 1 1:0:5 CReqOpenFile failed: File open error (6)"},
        {{EFtFault::kReplyStatus, 1, 7, 15}, [&] { return fetch(5); },
         "UploadCompleted 1 1:0:5 CReqFileClose failed: File close error (7)"},
        {{EFtFault::kFull, 0}, [&] { return fetch(9); }, "UploadCompleted 1 1:0:9 CRpyFileInfo failed: Not found (1)"},
        {{EFtFault::kReplyStatus, 1, 11, 35}, erase, "EraseCompleted 1 0 0 CReqEraseBlock failed: Erase error (11)"},
        {{EFtFault::kReplyStatus, 1, 11, 37}, format, "EraseCompleted 1 0 0 CReqEraseAll failed: Erase error (11)"},
        {{EFtFault::kReplyStatus, 1, 11, 39}, erase, "EraseCompleted 1 0 0 CQryEraseStatus failed: Erase error (11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        ft.ClearError();
        heard.Clear();
        rig.Sim().ClearFaults();
        rig.Sim().Arm(c.fault);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(c.heard, heard.Last());
        EXPECT_EQ(kFtFailed, ft.GetState());
    }
    // A cancel the instrument refuses.
    ft.ClearError();
    heard.Clear();
    rig.Sim().ClearFaults();
    rig.Sim().Arm({EFtFault::kReplyStatus, 1, 11, 56});
    // The format is cancelled at its first report and the cancel itself is refused: the result is
    // 1 instead of 2, but the figures already received, 16384 and 4096, are kept.
    heard.m_answers = {1};
    ASSERT_EQ(kFtSent, ft.Format(kPiano));
    Pump();
    EXPECT_EQ("EraseCompleted 1 16384 4096 CReqEraseCancel failed: Erase error (11)", heard.Last());
}

TEST_F(FtTransfer, LateReplyAfterATimeOut)
{
    rig.Part(kPiano).files[{0, 0}] = NamedFile("Up", RandomBytes(100));
    // The file information comes 10 ms after the reply time has run out, when the client has
    // already given up on it.
    rig.m_sim.Arm({EFault::kDelay, 12, int32_t(kIdInfo) + 1, 1, Kivo::Port::kReplyTimeoutMs + 10});
    CMemoryOutput out;
    CFile file;
    ASSERT_EQ(kFtSent, ft.Upload(SFileLocation(kPiano, 0, 0), file, out));
    Pump();
    rig.m_clock.Advance(Kivo::Port::kReplyTimeoutMs);
    EXPECT_EQ("Error Timeout: No reply from synth | Timeout: No reply from synth", heard.Last());
    rig.m_clock.Advance(10);
    Pump();
    EXPECT_EQ("Error Unexpected message: CRpyFileInfo (m_state == 2) | Unexpected message: CRpyFileInfo (m_state == 2)",
              heard.Last());
    // The late reply must not revive the upload: it is reported as unexpected, and the listener
    // hears of neither a start nor a completion.
    EXPECT_TRUE(heard.With("Upload").empty());
    // The owner clears the failure; the next upload runs from the start.
    ft.ClearError();
    ASSERT_EQ(kFtSent, ft.Upload(SFileLocation(kPiano, 0, 0), file, out));
    Pump();
    EXPECT_EQ("UploadCompleted 0 1:0:0 Success", heard.Last());
}
