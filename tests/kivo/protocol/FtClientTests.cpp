// The file-transfer client: the request pattern, single operations, errors, and the
// partition and file listings, against the simulated instrument.
#include "tests/kivo/protocol/FtClientTestUtil.h"
#include "tests/kivo/protocol/ClientTestUtil.h"

using namespace FtTest;
using SimInstrument::EFault;
using SimInstrument::EFtFault;
using SimTest::Pump;

namespace {

// GoogleTest builds a new fixture for every test, so each starts with its own instrument, storage
// and clock. The two references point into rig, which must therefore stay declared before them.
class FtClient : public testing::Test {
protected:
    CFtRig rig;
    CFileTransfer& ft = rig.Client();
    CRecordingListener& heard = rig.m_listener;
};

// A frame of the file-transfer protocol with the given body words.
Bytes FtFrame(uint32_t id, std::vector<uint32_t> words)
{
    // Each word goes out high byte first, matching the header words that Frame writes: 39 becomes
    // 00 00 00 27. Frame adds the length and the CRC, so the result passes as a complete frame of
    // protocol 12, version 10.
    Bytes body;
    for (uint32_t w : words)
        for (int sh = 24; sh >= 0; sh -= 8)
            body.push_back(uint8_t(w >> sh));
    return ClientTest::Frame(12, 10, id, body);
}

}  // namespace

TEST_F(FtClient, OneRequestAtATime)
{
    rig.Open(0);
    EXPECT_EQ(kFtSent, ft.QueryContentVersion());
    // Refused because the first request still awaits its reply. The refusal shows only in the
    // return value: one frame in the log and no callback for the Reset.
    EXPECT_EQ(kFtBusy, ft.Reset());
    Pump();
    EXPECT_EQ(1u, rig.HostIds().size());
    EXPECT_EQ(std::vector<std::string>{"ContentVersion 5"}, heard.m_calls);
    EXPECT_EQ(kFtSent, ft.Reset());
}

TEST_F(FtClient, PartitionChecks)
{
    // The number is checked before anything is sent. 31 is the highest partition accepted, and the
    // Begin for it below does go out, as message 4, without a partition list having been read.
    EXPECT_EQ(kFtPartitionError, ft.Begin(32));
    EXPECT_TRUE(rig.HostIds().empty());
    // Nothing open: an unset partition is no match.
    EXPECT_EQ(kFtPartitionError, ft.Delete(SFileLocation(-1, 0, 0)));
    EXPECT_EQ(kFtPartitionError, ft.QueryFileList(uint32_t(-1)));
    EXPECT_EQ(kFtSent, ft.Begin(31));
    Pump();
    EXPECT_EQ(std::vector<uint32_t>{4}, rig.HostIds());
    ft.ClearError();

    rig.Open(1);
    // With partition 1 open, a delete in partition 2 and an End for partition 0 are both turned
    // away by the client itself, so neither a callback nor a frame results.
    EXPECT_EQ(kFtPartitionError, ft.Delete(SFileLocation(2, 0, 0)));
    EXPECT_EQ(kFtPartitionError, ft.End(0));
    EXPECT_TRUE(heard.m_calls.empty());
    EXPECT_TRUE(rig.HostIds().empty());
}

TEST_F(FtClient, StatusTexts)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Success"}, {1, "Error"}, {2, "Unknown error"}, {3, "Busy"}, {4, "Partition error"}, {5, "Unknown error"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(text, CFileTransfer::GetStatusText(code).ToStdString()) << code;
}

TEST_F(FtClient, SingleOperationsReportTheirReplies)
{
    rig.Open(0);
    rig.Part(0).files[{0, 3}] = NamedFile("A");
    // The cases run in order on the same two places. Copy puts "A" at b, Rename makes that copy
    // "Flügel", Swap brings "Flügel" to a and "A" to b, and Move takes "A" on to 0:1:8. That is
    // why the checks after the loop find the new name, the category and the dependency at 0:3.
    const SFileLocation a(0, 0, 3), b(0, 1, 7);
    const struct {
        std::function<uint32_t()> call;
        std::string heard;
    } cases[] = {
        {[&] { return ft.Delete(SFileLocation(0, 0, 9)); }, "DeleteCompleted 1 CReqFileDelete failed: Not found (1)"},
        {[&] { return ft.Copy(a, b); }, "CopyCompleted 0:1:7 0 Success"},
        {[&] { return ft.Rename(b, wxString::FromUTF8("Flügel")); }, "RenameCompleted 0:1:7 0 Success"},
        {[&] { return ft.Swap(a, b); }, "SwapCompleted 0 Success"},
        {[&] { return ft.Move(b, SFileLocation(0, 1, 8)); }, "MoveCompleted 0:1:8 0 Success"},
        {[&] { return ft.SetCategory(a, 4); }, "SetCategory 0 Success"},
        {[&] { return ft.SetFocus(a); }, "SetFocus 0 Success"},
        {[&] { return ft.GetFocus(0); }, "GetFocus 0:0:3 0 Success"},
        {[&] { return ft.Convert(a); }, "ConvertCompleted 0:0:3 0 Success"},
        {[&] { return ft.SetDependency(a, TDepList{SDepSpec(0, 1, 8)}); }, "SetDependency 0:0:3 0 Success"},
        {[&] { return ft.InvalidateEnable(0, 1); }, "InvalidateEnable 0 0"},
        {[&] { return ft.Reset(); }, "ResetSent 0 Success"},
    };
    for (const auto& c : cases) {
        heard.Clear();
        ASSERT_EQ(kFtSent, c.call()) << c.heard;
        Pump();
        // Only the last line is compared, since some operations, such as Delete and Convert, have
        // a started callback as well.
        EXPECT_EQ(c.heard, heard.Last());
        // The first case fails on purpose, and a client left in the failed state refuses the next
        // request.
        ft.ClearError();
    }
    // The rename travelled in Windows-1252.
    EXPECT_EQ("Fl\xFCgel", rig.Part(0).files.at({0, 3}).name);
    EXPECT_EQ(4, rig.Part(0).files.at({0, 3}).category);
    EXPECT_EQ(1u, rig.Part(0).files.at({0, 3}).deps.size());
}

TEST_F(FtClient, RefusalsSendNothing)
{
    rig.Open(0);
    // Nine dependencies are refused before a frame is built. The client stays idle, so no
    // ClearError is needed afterwards.
    EXPECT_EQ(kFtError, ft.SetDependency(SFileLocation(0, 0, 0), TDepList(9, SDepSpec(0, 0, 1))));
    EXPECT_TRUE(rig.HostIds().empty());
    EXPECT_TRUE(ft.IsIdle());
}

TEST_F(FtClient, FailedEndReportsThePartitionThatWasOpen)
{
    rig.Open(1);
    // Makes the instrument answer with status 2 in message 7, the reply to End.
    rig.Sim().Arm({EFtFault::kReplyStatus, 1, 2, 7});
    ASSERT_EQ(kFtSent, ft.End(1));
    Pump();
    EXPECT_EQ("EndSent 1 1 CReqEnd failed: Partition error (2)", heard.Last());
    // The client gives up its open partition even though End was refused, yet the line above still
    // names partition 1. The number has to be kept for the report separately from the current
    // partition.
    EXPECT_EQ(-1, ft.GetCurrentPartition());
    EXPECT_EQ(kFtFailed, ft.GetState());
}

// A refused Begin, End or Reset names the instrument's status, never "Success".
TEST_F(FtClient, FailedAcknowledgementsCarryTheirStatusText)
{
    const struct {
        // The reply that is to carry the status: 5 answers Begin, 7 answers End and 58 answers
        // Reset. A status of 0 means that no fault is armed.
        int32_t ackId;
        uint32_t status;
        std::function<uint32_t()> call;
        std::string heard;
    } cases[] = {
        {5, 5, [&] { return ft.Begin(0); }, "BeginSent 0 1 CReqBegin failed: File create error (5)"},
        {7, 1, [&] { return ft.End(1); }, "EndSent 1 1 CReqEnd failed: Not found (1)"},
        {58, 18, [&] { return ft.Reset(); }, "ResetSent 1 CReqReset failed: Internal error (18)"},
        {5, 0, [&] { return ft.Begin(0); }, "BeginSent 0 0 Success"},
        {7, 0, [&] { return ft.End(1); }, "EndSent 1 0 Success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        rig.Open(1);
        // Open leaves partition 1 open, so the Begin cases close it first in order to start from
        // no open partition.
        if (c.ackId == 5) {
            ASSERT_EQ(kFtSent, ft.End(1));
            Pump();
        }
        // Armed only after the setup. Open sends a Begin of its own, and an earlier fault on
        // message 5 would be spent on that reply instead of the one under test.
        if (c.status != 0)
            rig.Sim().Arm({EFtFault::kReplyStatus, 1, c.status, c.ackId});
        heard.Clear();
        ASSERT_EQ(kFtSent, c.call());
        Pump();
        EXPECT_EQ(c.heard, heard.Last());
        EXPECT_EQ(c.status == 0 ? kFtIdle : kFtFailed, ft.GetState());
        // Has to come before the End below, which a client in the failed state would refuse.
        ft.ClearError();
        // Some cases leave a partition open, such as the Begin that succeeds on partition 0.
        // Closing it lets the next round's Open start with none.
        if (ft.GetCurrentPartition() >= 0) {
            ASSERT_EQ(kFtSent, ft.End(uint32_t(ft.GetCurrentPartition())));
            Pump();
            ft.ClearError();
        }
    }
}

TEST_F(FtClient, UnexpectedRepliesNameTheMessageAndState)
{
    const struct {
        uint32_t id;
        std::vector<uint32_t> words;
        const char* name;
    } cases[] = {
        {27, {0}, "CAckFileSwap"},
        {37, {0}, "CAckFormat"},
        {35, {0}, "CAckBlockErase"},
        {39, {0, 1, 1, 0}, "CRpyStatusErase"},
    };
    for (const auto& c : cases) {
        // Each round fails the client, so the state must be cleared for the next one to report
        // m_state == 0 again. The number in the text is the state in which the message arrived,
        // not the failed state that follows.
        ft.ClearError();
        heard.Clear();
        // Posts the reply straight into the port. No request was made, so an idle client has
        // nothing to match it with.
        rig.m_port.PostFrame(FtFrame(c.id, c.words));
        Pump();
        const std::string text = std::string("Unexpected message: ") + c.name + " (m_state == 0)";
        // The same text is passed as message and as details, hence its two copies around the bar.
        EXPECT_EQ(std::vector<std::string>{"Error " + text + " | " + text}, heard.m_calls);
        EXPECT_EQ(kFtFailed, ft.GetState());
    }
}

TEST_F(FtClient, DroppedReplyTimesOut)
{
    rig.Open(0);
    // Loses the instrument's answer on protocol 12, so only the clock can end the wait.
    rig.m_sim.Arm({EFault::kDrop, 12, -1, 1});
    ASSERT_EQ(kFtSent, ft.QueryContentVersion());
    Pump();
    // One millisecond short of the limit nothing may be reported; the next millisecond brings the
    // error.
    rig.m_clock.Advance(Kivo::Port::kReplyTimeoutMs - 1);
    EXPECT_TRUE(heard.m_calls.empty());
    rig.m_clock.Advance(1);
    const std::string text = "Timeout: No reply from synth";
    EXPECT_EQ(std::vector<std::string>{"Error " + text + " | " + text}, heard.m_calls);
    // The time-out leaves the client blocked: every request tried here is refused as busy until
    // ClearError is called.
    EXPECT_EQ(kFtBusy, ft.Reset());
    EXPECT_EQ(kFtBusy, ft.QueryPartitionList());
    ft.ClearError();
    EXPECT_EQ(kFtSent, ft.Reset());
}

TEST_F(FtClient, PortErrorWhileWaitingLeavesTheTimerToDecide)
{
    rig.Open(0);
    // An idle client ignores a port error. The same error is reported further down, where a
    // request is waiting.
    rig.m_port.BroadcastError({12, 0});
    EXPECT_TRUE(heard.m_calls.empty());
    rig.m_sim.Arm({EFault::kDrop, 12, -1, 1});
    ASSERT_EQ(kFtSent, ft.QueryContentVersion());
    rig.m_port.BroadcastError({12, 0});
    EXPECT_EQ(std::vector<std::string>{"Error Loopback error 12 | Loopback error 12"}, heard.m_calls);
    // The error is passed on, but the request is not ended by it. The client still waits, and the
    // reply or the time-out settles the outcome.
    EXPECT_EQ(kFtWaitContentVersion, ft.GetState());
}

TEST_F(FtClient, PortOpenAndClose)
{
    EXPECT_TRUE(ft.IsConnected());
    // The 49110 is the port's buffer of 0xC000, that is 49152, less 42 bytes.
    EXPECT_EQ(49110u, ft.GetMaxBlockSize());
    rig.m_sim.Unplug();
    Pump();
    EXPECT_FALSE(ft.IsConnected());
    EXPECT_EQ(std::vector<std::string>{"Disconnected"}, heard.m_calls);
    // With the port closed, requests are refused with the same code as while another one is
    // running.
    EXPECT_EQ(kFtBusy, ft.QueryPartitionList());
    rig.m_sim.Plug();
    Pump();
    // Reopening the port is enough to make the client idle again; no ClearError is needed.
    EXPECT_TRUE(ft.IsIdle());
}

TEST(FtClientSizes, MaximumBlockFollowsThePortBuffer)
{
    // The block is the buffer less 42 bytes, held between two bounds. 49152 gives 49110, 2 MiB is
    // cut to the upper bound of 0x100000, and 40 is less than the 42 bytes taken off, so it gives
    // 0 instead of wrapping round to a huge unsigned number.
    const std::pair<uint32_t, uint32_t> cases[] = {{0xC000, 49110}, {2 * 1024 * 1024, 0x100000}, {40, 0}};
    for (const auto& [buffer, block] : cases) {
        SRigOptions o;
        o.bufferSize = buffer;
        CFtRig rig(o);
        EXPECT_EQ(block, rig.Client().GetMaxBlockSize()) << buffer;
    }
}

// ---- listings ----

TEST_F(FtClient, PartitionListAsksOneBankListPerPartition)
{
    ASSERT_EQ(kFtSent, ft.QueryPartitionList());
    Pump();
    const auto frames = rig.HostFrames();
    // One partition list request and three bank list requests. The partition list is frames[0], so
    // the request for partition i is frames[i + 1], with the partition number as its first body
    // word.
    ASSERT_EQ(4u, frames.size());
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kIdBankList, SimInstrument::ReadHead(frames[i + 1]).msgId);
        EXPECT_EQ(i, BodyWord(frames[i + 1], 0));
    }
    // The whole sequence ends in a single callback, sent after the last bank list has arrived.
    EXPECT_EQ(std::vector<std::string>{"PartitionListCompleted 3 0 Success"}, heard.m_calls);
    EXPECT_EQ("Piano", heard.m_table[1].m_name);
    EXPECT_EQ(6, heard.m_table[1].m_bankCount);
    EXPECT_EQ("Clav/Harpsi", heard.m_table[1].m_banks[3].GetLabel());
    EXPECT_EQ(4096, heard.m_table[1].m_value3);
    EXPECT_EQ(2, heard.m_table[2].m_index);
}

TEST_F(FtClient, EmptyPartitionListCompletesAtOnce)
{
    // Without partitions there is no bank list to wait for, so the first reply must complete the
    // query itself.
    rig.Sim().GetStorage().Partitions().clear();
    ASSERT_EQ(kFtSent, ft.QueryPartitionList());
    Pump();
    EXPECT_EQ(std::vector<uint32_t>{kIdPartList}, rig.HostIds());
    EXPECT_EQ(std::vector<std::string>{"PartitionListCompleted 0 0 Success"}, heard.m_calls);
}

TEST_F(FtClient, ListRepliesThatDoNotFitTheTableFail)
{
    // The count tells how far the query got: 3 when a bank list fails after the partition list was
    // taken, 0 when the partition list itself fails. Replies that do not fit, being for another
    // partition or longer than 32 entries, are reported with 18.
    const struct {
        SimInstrument::SFtFault fault;
        std::string heard;
    } cases[] = {
        {{EFtFault::kReplyStatus, 1, 7, 3}, "PartitionListCompleted 3 1 CRpyBankList failed: 7"},
        {{EFtFault::kBankListOtherPartition, 1}, "PartitionListCompleted 3 1 CRpyBankList failed: 18"},
        {{EFtFault::kListOver32, 1, 40}, "PartitionListCompleted 0 1 CRpyPartList failed: Internal error (18)"},
        {{EFtFault::kReplyStatus, 1, 2, 1}, "PartitionListCompleted 0 1 CRpyPartList failed: Partition error (2)"},
    };
    for (const auto& c : cases) {
        ft.ClearError();
        heard.Clear();
        // Drops whatever an earlier case left armed, so each round meets only its own fault.
        rig.Sim().ClearFaults();
        rig.Sim().Arm(c.fault);
        ASSERT_EQ(kFtSent, ft.QueryPartitionList());
        Pump();
        EXPECT_EQ(std::vector<std::string>{c.heard}, heard.m_calls);
        EXPECT_EQ(kFtFailed, ft.GetState());
    }
    // A bank list cut past 32 entries, asked for alone.
    ft.ClearError();
    heard.Clear();
    rig.Sim().ClearFaults();
    rig.Sim().Arm({EFtFault::kListOver32, 1, 40});
    // A bank list asked for alone also reports through the partition list callback, here with a
    // count of 0.
    ASSERT_EQ(kFtSent, ft.QueryBankList(0));
    Pump();
    EXPECT_EQ(std::vector<std::string>{"PartitionListCompleted 0 1 CRpyBankList failed: 18"}, heard.m_calls);
}

// Below version 5 flag D is worked out from flag 10. With flag 10 clear it is on, as in the last
// row. With flag 10 set it is on only if product and partition name both match, as in the first
// row; the two rows between change one of them each.
TEST(FtClientFlags, FlagDBelowVersionFiveNeedsTheProduct)
{
    const struct {
        const char* product;
        const char* name;
        bool flag10;
        bool flagD;
    } cases[] = {
        {"Vask Ribo", "Program", true, true},
        {"Simulated Instrument", "Program", true, false},
        {"Vask Ribo", "Piano", true, false},
        {"Simulated Instrument", "Piano", false, true},
    };
    for (const auto& c : cases) {
        SRigOptions o;
        o.version = 4;
        o.product = c.product;
        CFtRig rig(o);
        auto& parts = rig.Sim().GetStorage().Partitions();
        parts.resize(1);
        parts[0].name = c.name;
        std::fill(std::begin(parts[0].flags), std::end(parts[0].flags), false);
        // The array counts from 0, so index 9 is flag 10. The others were cleared above, so that
        // nothing else can decide the result.
        parts[0].flags[9] = c.flag10;
        ASSERT_EQ(kFtSent, rig.Client().QueryPartitionList());
        Pump();
        EXPECT_EQ(c.flagD, rig.Client().GetPartitionTable()[0].IsFlagD()) << c.product << " " << c.name;
    }
}

// Each wire flag alone, at each version: where it lands and what the derived bytes say.
TEST(FtClientFlags, WireFlagsLandInTheirBytes)
{
    // Indexed by the wire flag's number, with entry 0 unused. Flags 1 to 8 land in bytes 0 to 7,
    // flag 9 in byte 9 and flag 10 in byte 13. Byte 8 is set by none of them and is expected to
    // stay false throughout.
    const int byteOf[11] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 13};
    // The versions sit around the points where the layout changes: 4 and 5 on either side of the
    // flag 11 rule, 6 where flag 12 starts to count, and 10 where flag 13 does.
    for (int32_t version : {4, 5, 6, 10}) {
        for (int flag = 1; flag <= 13; ++flag) {
            SRigOptions o;
            o.version = version;
            CFtRig rig(o);
            auto& parts = rig.Sim().GetStorage().Partitions();
            parts.resize(1);
            std::fill(std::begin(parts[0].flags), std::end(parts[0].flags), false);
            parts[0].flags[flag - 1] = true;
            ASSERT_EQ(kFtSent, rig.Client().QueryPartitionList());
            Pump();
            const auto& info = rig.Client().GetPartitionTable()[0];
            std::array<bool, Kivo::FileManager::kPartitionFlagBytes> expected{};
            if (flag <= 10)
                expected[byteOf[flag]] = true;
            const bool flag10 = flag == 10;
            // Before version 5 byte 10 is the opposite of flag 10, so it is on for the other flags
            // too: version 4 with flag 3 gives bytes 2 and 10. From version 5 it is flag 11
            // itself, and flag 3 gives byte 2 alone.
            expected[10] = version < 5 ? !flag10 : flag == 11;
            expected[11] = version >= 6 && flag == 12;
            expected[12] = version >= 10 && flag == 13;
            EXPECT_EQ(expected, info.m_flags) << "version " << version << " flag " << flag;
        }
    }
}

TEST(FtClientFlags, DependencyFlagFromVersionSix)
{
    for (int32_t version : {5, 6}) {
        SRigOptions o;
        o.version = version;
        CFtRig rig(o);
        ASSERT_EQ(kFtSent, rig.Client().QueryPartitionList());
        Pump();
        // Program carries flag 12.
        EXPECT_EQ(version >= 6, rig.Client().GetPartitionTable()[0].HasDependencyFlag()) << version;
    }
}

namespace {

// Program without dependency lists, files at (0, 0) and (0, 5).
void TwoFiles(CFtRig& rig)
{
    // Index 11 is flag 12, the dependency flag. It has to be off before Open, because Open reads
    // the partition list from which the client learns it; with it on, a listing would add a
    // dependency query for each file.
    rig.Part(0).flags[11] = false;
    rig.Part(0).files[{0, 0}] = NamedFile("First");
    rig.Part(0).files[{0, 5}] = NamedFile("Second");
    rig.Open(0);
}

// The host's iterate and info requests as "Iterate b l" / "Info b l".
std::vector<std::string> ListSteps(const CFtRig& rig)
{
    std::vector<std::string> out;
    for (const auto& f : rig.HostFrames()) {
        const uint32_t id = SimInstrument::ReadHead(f).msgId;
        // Other messages get an empty name and are skipped. The body words are printed as signed
        // numbers, so the start value 0xFFFFFFFF reads as -1.
        const char* name = id == kIdIterate ? "Iterate" : id == kIdInfo ? "Info" : id == kIdGetDependency ? "Deps" : "";
        if (*name)
            out.push_back(std::string(name) + " " + std::to_string(int32_t(BodyWord(f, 0))) + " " +
                          std::to_string(int32_t(BodyWord(f, 1))));
    }
    return out;
}

}  // namespace

TEST_F(FtClient, FileListingWalksBanksInOrder)
{
    TwoFiles(rig);
    ASSERT_EQ(kFtSent, ft.QueryPartitionStateAndFileList(0));
    Pump();
    // Iterate asks for the next file after the given location, and -1 starts a bank. After 0 5
    // finds no more files, the walk moves on to bank 1, where the first Iterate finds nothing and
    // ends the listing.
    const std::vector<std::string> steps = {"Iterate 0 -1", "Info 0 0", "Iterate 0 0", "Info 0 5",
                                            "Iterate 0 5",  "Iterate 1 -1"};
    EXPECT_EQ(steps, ListSteps(rig));
    EXPECT_EQ(std::vector<std::string>{"FileList 2 0 Success"}, heard.m_calls);
    ASSERT_EQ(2u, heard.m_files.size());
    EXPECT_EQ("Second", heard.m_files[1].GetName());
    EXPECT_EQ(2, heard.m_partition.m_usage.m_fileCount);
    EXPECT_EQ(5, ft.FindFile(SFileLocation(0, 0, 5))->GetLocation());
}

TEST_F(FtClient, UndescribedFileEntersAsUnknown)
{
    TwoFiles(rig);
    // Only the first Info request fails. That file is still entered, with a placeholder name and
    // status 2, and the listing as a whole succeeds.
    rig.Sim().Arm({EFtFault::kInfoFails, 1});
    ASSERT_EQ(kFtSent, ft.QueryFileList(0));
    Pump();
    EXPECT_EQ(std::vector<std::string>{"FileList 2 0 Success"}, heard.m_calls);
    ASSERT_EQ(2u, heard.m_files.size());
    EXPECT_EQ("(Unknown name)", heard.m_files[0].GetName());
    EXPECT_EQ(2, heard.m_files[0].GetStatus());
    EXPECT_EQ("Second", heard.m_files[1].GetName());
}

TEST_F(FtClient, IterationThatRepeatsFailsTheListing)
{
    TwoFiles(rig);
    rig.Sim().Arm({EFtFault::kIterateRepeat, -1});
    ASSERT_EQ(kFtSent, ft.QueryFileList(0));
    Pump();
    // The first file was already entered, hence the count of 1. A client that accepted the
    // repeated location would keep asking from the same place.
    EXPECT_EQ("FileList 1 1 CRpyFileIterate failed: Iterate error (17)", heard.Last());
    EXPECT_EQ(kFtFailed, ft.GetState());
}

TEST_F(FtClient, SingleFileInformation)
{
    TwoFiles(rig);
    ASSERT_EQ(kFtSent, ft.GetFileInfo(SFileLocation(0, 1, 2)));
    Pump();
    // An empty place is no failure: it reports status 5 with the text "Success" and hands over a
    // placeholder file with status 2. A refused reply, as in the last case here, gives status 1
    // and an error text.
    EXPECT_EQ("FileInfo 5 Success", heard.Last());
    EXPECT_EQ("(Unknown name)", heard.m_file.GetName());
    EXPECT_EQ(2, heard.m_file.GetStatus());

    ASSERT_EQ(kFtSent, ft.GetFileInfo(SFileLocation(0, 0, 5)));
    Pump();
    EXPECT_EQ("FileInfo 0 Success", heard.Last());
    EXPECT_EQ("Second", heard.m_file.GetName());

    rig.Sim().Arm({EFtFault::kReplyStatus, 1, 3, 31});
    ASSERT_EQ(kFtSent, ft.GetFileInfo(SFileLocation(0, 0, 5)));
    Pump();
    EXPECT_EQ("FileInfo 1 CRpyFileInfo failed: File error (3)", heard.Last());
}

TEST_F(FtClient, DependenciesDuringListingAndAlone)
{
    auto& file = rig.Part(0).files[{0, 1}];
    file.name = "Prog";
    for (int i = 0; i < 8; ++i)
        file.deps.push_back(SDepSpec(1, 0, i));
    rig.Part(0).files[{0, 2}] = NamedFile("Other");
    rig.Open(0);

    // At most 8 entries, whatever the count field says.
    rig.Sim().Arm({EFtFault::kDepCountTen, 1});
    // The second file's dependency query fails: marked, and the listing goes on.
    ASSERT_EQ(kFtSent, ft.QueryFileList(0));
    Pump();
    // The dependency flag is left on here, so a Deps query follows each Info before the walk goes
    // on to the next file.
    const std::vector<std::string> steps = {"Iterate 0 -1", "Info 0 1", "Deps 0 1", "Iterate 0 1",
                                            "Info 0 2",     "Deps 0 2", "Iterate 0 2", "Iterate 1 -1"};
    EXPECT_EQ(steps, ListSteps(rig));
    ASSERT_EQ(2u, heard.m_files.size());
    EXPECT_EQ(8u, heard.m_files[0].GetDependencies().size());
    EXPECT_EQ(kDepsRead, heard.m_files[0].GetValidity());

    // Message 41 answers the dependency query. The fault is spent on the first file, which is
    // marked kDepsFailed; the second is read normally and the listing still ends with success.
    rig.Sim().Arm({EFtFault::kReplyStatus, 1, 3, 41});
    rig.m_sim.ClearLog();
    ASSERT_EQ(kFtSent, ft.QueryFileList(0));
    Pump();
    ASSERT_EQ(2u, heard.m_files.size());
    EXPECT_EQ(kDepsFailed, heard.m_files[0].GetValidity());
    EXPECT_EQ(kDepsRead, heard.m_files[1].GetValidity());
    EXPECT_EQ("FileList 2 0 Success", heard.Last());

    ASSERT_EQ(kFtSent, ft.GetDependency(SFileLocation(0, 0, 1)));
    Pump();
    EXPECT_EQ("GetDependency 0:0:1 8 0 Success", heard.Last());
    ASSERT_EQ(kFtSent, ft.GetDependency(SFileLocation(0, 0, 9)));
    Pump();
    // A failed query reports an empty list, the 0 after the location, followed by status 1.
    EXPECT_EQ("GetDependency 0:0:9 0 1 CQryFileGetDependency failed: Not found (1)", heard.Last());
}

TEST_F(FtClient, PartitionStateOnly)
{
    rig.Part(0).deleted = 3;
    rig.Open(0);
    ASSERT_EQ(kFtSent, ft.QueryPartitionState(0));
    Pump();
    EXPECT_EQ(std::vector<std::string>{"PartitionState 0 Success"}, heard.m_calls);
    EXPECT_EQ(3, heard.m_partition.m_usage.m_deletedBlocks);
    // Only the open partition can be asked for its state; partition 1 is refused by the client.
    EXPECT_EQ(kFtPartitionError, ft.QueryPartitionState(1));
}

TEST_F(FtClient, ChangeNoticesArriveInAnyState)
{
    rig.Open(0);
    // Switches the change notices on; the Clear that follows removes its answer from the record.
    ASSERT_EQ(kFtSent, ft.InvalidateEnable(0, 1));
    Pump();
    heard.Clear();
    // With the reply lost, the client is still waiting for the content version when the notices
    // come in.
    rig.m_sim.Arm({EFault::kDrop, 12, -1, 1});
    ASSERT_EQ(kFtSent, ft.QueryContentVersion());
    Pump();
    ASSERT_TRUE(rig.Sim().ChangedOnInstrument(0, 1, 2));
    Pump();
    // One changed file gives three notices, from the widest to the narrowest: partition, bank,
    // file.
    const std::vector<std::string> notices = {"InvalidatePartition 0", "InvalidateBank 0 1", "InvalidateFile 0 1 2"};
    EXPECT_EQ(notices, heard.m_calls);
    // The notices do not count as the awaited reply, so the request is still outstanding.
    EXPECT_EQ(kFtWaitContentVersion, ft.GetState());
}
