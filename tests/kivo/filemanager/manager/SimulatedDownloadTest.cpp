// Downloads of real sample files through the real client to the simulated instrument
// (loopback port, manual clock), the instrument set up as a catalogue model, with faults
// injected at every step of a download.
//
// data/Tone.vsmp4 and data/Chime.vsmp4 are short sine recordings made with sox, encoded
// and wrapped by vask-tool:
//   sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.1 sine 440
//   vask-tool codec encode --format 4 tone.wav tone4.raw
//   vask-tool file wrap --tag vsmp --version 400 --name Tone tone4.raw Tone.vsmp4
// (Chime: 880 Hz, wrapped with --bank 0 --location 5 --name Chime).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "ManagerFixture.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/port/Durations.h"
#include "kivo/product/ProductFactory.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SimTestUtil.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace Kivo::FileManager::Testing {
namespace {

using Kivo::Protocol::FileTransfer::SFileLocation;
using TDownloadLog = std::vector<std::string>;
namespace fs = std::filesystem;

// Small enough that a sample file travels in several data blocks.
constexpr uint32_t kSmallPortBuffer = 2048;
constexpr int32_t kSampleLibrary = 2;
constexpr int32_t kTovin4Model = 46;

// File-transfer message ids of the requests and replies a download runs through.
namespace DownloadMsg {
constexpr int32_t kBegin = 4;
constexpr int32_t kBeginAck = 5;
constexpr int32_t kEnd = 6;
constexpr int32_t kEndAck = 7;
constexpr int32_t kPartState = 8;
constexpr int32_t kPartStateReply = 9;
constexpr int32_t kCreate = 10;
constexpr int32_t kClose = 14;
constexpr int32_t kWrite = 16;
constexpr int32_t kWriteAck = 17;
constexpr int32_t kDelete = 20;
constexpr int32_t kDeleteAck = 21;
constexpr int32_t kFileInfo = 30;
constexpr int32_t kFileInfoReply = 31;
constexpr int32_t kErase = 34;
constexpr int32_t kEraseAck = 35;
}  // namespace DownloadMsg

bool HasDownloadLine(const TDownloadLog& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The lines appear in this order, others between them.
::testing::AssertionResult DownloadLinesInOrder(const TDownloadLog& log, const std::vector<std::string>& lines)
{
    auto at = log.begin();
    for (const std::string& line : lines) {
        at = std::find(at, log.end(), line);
        if (at == log.end())
            return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order";
        ++at;
    }
    return ::testing::AssertionSuccess();
}

class SimulatedDownloadTest : public ::testing::Test {
protected:
    SimulatedDownloadTest()
    {
        m_manager.SetBackChannel(&m_back);
        // A write granule below the port's block, so the client sends several blocks.
        Part(kSampleLibrary).granule = 512;
        m_sim.Plug();
        SimTest::Pump();
        uint32_t lowest = 0;
        uint32_t recommended = 0;
        EXPECT_TRUE(Kivo::Product::GetModelVersionRange(kTovin4Model, lowest, recommended));
        Kivo::Product::SCaps caps;
        caps.m_modelId = kTovin4Model;
        caps.m_osVersion = recommended;
        caps.m_build = Kivo::Product::kOpenVersion;
        EXPECT_EQ(m_factory.SetCurrentProduct(caps), 0);
    }

    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }

    // Synchronised, the model told the partition list, the sample partition read.
    void Connect()
    {
        ASSERT_EQ(m_manager.AddCallback(0, &m_listener), 0);
        ASSERT_EQ(m_manager.OnInstrumentConnected(), 0);
        Settle();
        ASSERT_TRUE(m_manager.IsIdle());
        ASSERT_EQ(m_manager.GetPartitionConst(kSampleLibrary).GetName(), "Samp Lib");
        Kivo::Product::GetCurrentProduct()->OnPartitionList(m_manager.GetPartitionList());
        ASSERT_EQ(m_manager.GetPartitionState(kSampleLibrary), 0);
        Settle();
        ASSERT_TRUE(m_manager.IsIdle());
        m_listener.Take();
        m_sim.ClearLog();
    }

    // Runs posted events while the clock moves on by erase polls, 30 s in all: erases
    // finish, and a reply that never comes has not yet timed out (60 s).
    void Settle()
    {
        for (int i = 0; i < 40; ++i) {
            SimTest::Pump();
            m_clock.Advance(Kivo::Port::kErasePollMs);
        }
        SimTest::Pump();
    }

    void Expire()
    {
        m_clock.Advance(Kivo::Port::kReplyTimeoutMs);
        Settle();
    }

    // A copy of a fixture in the scratch folder.
    fs::path Fixture(const std::string& name)
    {
        const fs::path copy = m_dir / name;
        fs::copy_file(fs::path(VASK_TEST_DATA_DIR) / name, copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    CLocalFileCollection Files(std::initializer_list<fs::path> paths)
    {
        CLocalFileCollection files;
        for (const fs::path& path : paths)
            files.Add(FmTest::Wx(path));
        return files;
    }

    static SimInstrument::SSimFile SimFile(const std::string& name, size_t bytes)
    {
        SimInstrument::SSimFile file;
        file.name = name;
        file.bytes.assign(bytes, 0x33);
        return file;
    }

    // Frames the host sent, by message id, since the log was cleared.
    std::vector<int32_t> SentIds() const
    {
        std::vector<int32_t> ids;
        for (const SimInstrument::SLogEntry& entry : m_sim.GetLog()) {
            if (!entry.toHost)
                ids.push_back(int32_t(SimInstrument::ReadHead(entry.frame).msgId));
        }
        return ids;
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_factoryGuard{m_factory};
    VaskTest::CScopedPrompt m_prompts;
    VaskTest::CScratchDir m_dir;
    SimInstrument::CSimInstrument m_sim{SimTest::FileTransferIdentity(kSmallPortBuffer)};
    SimInstrument::CLoopbackPort m_port{m_sim, kSmallPortBuffer};
    CRecordingListener m_listener;
    CRecordingBackChannel m_back;
    CFileManager m_manager{m_port, Kivo::ProtocolManager::SFileManagerConfig{}, nullptr};
};

TEST_F(SimulatedDownloadTest, RecordedSampleIsCheckedAndLandsAtItsPlannedLocation)
{
    Connect();
    const fs::path tone = Fixture("Tone.vsmp4");
    const CLocalFileCollection files = Files({tone});
    wxString text;
    ASSERT_EQ(m_manager.CheckFileTypes(files, SFileLocation(kSampleLibrary, -1, -1), text), 0) << text;
    // The program partition takes no samples.
    EXPECT_EQ(m_manager.CheckFileTypes(files, SFileLocation(0, -1, -1), text), ICommand::kWrongType);

    const SDownloadDestination destination = m_manager.GetDownloadLocation(SFileLocation(kSampleLibrary, -1, -1));
    // The record read back after the transfer waits, so the completed file is seen first.
    m_sim.Arm({SimInstrument::EFault::kDelay, 12, DownloadMsg::kFileInfoReply, 1, 20000});
    ASSERT_EQ(m_manager.Download(destination, files, 0), 0) << m_manager.GetErrorText();
    const SFileLocation planned(kSampleLibrary, 0, 0);
    SimTest::Pump();
    CPartition::CFile* model = nullptr;
    ASSERT_EQ(m_manager.GetPartitionConst(kSampleLibrary).GetFileAtLocation(planned, model), 0);
    EXPECT_EQ(model->GetName(), "Tone");
    EXPECT_EQ(model->GetTransferFlag(), 4);
    Settle();
    ASSERT_TRUE(m_manager.IsIdle());

    const SimInstrument::SSimFile* stored = Part(kSampleLibrary).Find(0, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name, "Tone");
    const std::vector<unsigned char> whole = VaskTest::ReadBytes(tone);
    ASSERT_GT(whole.size(), stored->bytes.size());
    // The instrument keeps the payload after the container header.
    EXPECT_TRUE(std::equal(stored->bytes.begin(), stored->bytes.end(), whole.end() - long(stored->bytes.size())));
    // The instrument's own record has replaced the placeholder.
    ASSERT_EQ(m_manager.GetPartitionConst(kSampleLibrary).GetFileAtLocation(planned, model), 0);
    EXPECT_EQ(model->GetName(), "Tone");
    EXPECT_EQ(model->GetSize(), int32_t(stored->bytes.size()));

    const TDownloadLog log = m_listener.Take();
    EXPECT_TRUE(DownloadLinesInOrder(log, {"State -2 2 Busy", "Completed 0 0 Begin completed successfully.",
                                           "Started 2 2 Downloading Tone...",
                                           "Completed 2 0 Download completed successfully.",
                                           "Partition 2 0 1 Success 0", "Completed 1 0 End completed successfully.",
                                           "State -2 0 Ready"}));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    // Begin, the file's blocks, its record read back, the partition state, End.
    std::vector<int32_t> ids = SentIds();
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    using namespace DownloadMsg;
    EXPECT_EQ(ids, (std::vector<int32_t>{kBegin, kCreate, kWrite, kClose, kFileInfo, kPartState, kEnd}));
    EXPECT_EQ(m_manager.GetPartitionConst(kSampleLibrary).GetBeginCount(), 0);
}

// A damaged sample file (cut to half, one byte flipped) is refused with its name and reason
// by the download checks and by the file manager's own planning; nothing of it reaches the
// instrument. The good file beside them arrives.
TEST_F(SimulatedDownloadTest, DamagedSampleFileIsRefusedBeforeAnythingIsSent)
{
    Connect();
    const std::vector<unsigned char> whole = VaskTest::ReadBytes(Fixture("Tone.vsmp4"));
    std::vector<unsigned char> flipped = whole;
    flipped[flipped.size() / 2] ^= 0x5A;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* text;  // empty: the file is sent
    } cases[] = {
        {"cut to half", std::vector<unsigned char>(whole.begin(), whole.begin() + long(whole.size() / 2)),
         "Tone.vsmp4: "},
        {"one byte flipped", flipped, "Unable to download Tone.vsmp4: Checksum error (File seems broken)"},
        {"good", whole, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_dir / "Tone.vsmp4";
        VaskTest::WriteBytes(path, c.bytes);
        const SDownloadDestination destination = m_manager.GetDownloadLocation(SFileLocation(kSampleLibrary, -1, -1));
        wxString text;
        const int32_t checked = m_manager.CheckFileTypes(Files({path}), destination.m_location, text);
        // The planning refuses alike when the checks were not asked first.
        const int32_t planned = m_manager.Download(destination, Files({path}), 0);
        Settle();
        ASSERT_TRUE(m_manager.IsIdle());
        if (*c.text == 0) {
            EXPECT_EQ(checked, 0) << text;
            EXPECT_EQ(planned, 0) << m_manager.GetErrorText();
            EXPECT_EQ(Part(kSampleLibrary).files.size(), 1u);
            continue;
        }
        EXPECT_NE(checked, 0);
        EXPECT_EQ(planned, checked);
        EXPECT_NE(text.Find(c.text), wxNOT_FOUND) << text;
        EXPECT_EQ(m_manager.GetErrorText(), text);
        EXPECT_TRUE(Part(kSampleLibrary).files.empty());
        EXPECT_TRUE(SentIds().empty()) << SentIds().size() << " frames sent";
    }
}

TEST_F(SimulatedDownloadTest, BankDownloadReplacesTheBank)
{
    Part(kSampleLibrary).files[{0, 0}] = SimFile("Old One", 3000);
    Part(kSampleLibrary).files[{0, 7}] = SimFile("Old Two", 3000);
    Connect();
    const CLocalFileCollection files = Files({Fixture("Tone.vsmp4"), Fixture("Chime.vsmp4")});
    ASSERT_EQ(m_manager.DownloadBank(files, kSampleLibrary, 0), 0) << m_manager.GetErrorText();
    Settle();
    ASSERT_TRUE(m_manager.IsIdle());
    EXPECT_TRUE(m_prompts.m_prompt.m_boxes.empty());

    // Chime keeps the location its header names, Tone takes the lowest one left.
    std::map<SimInstrument::TFileKey, std::string> names;
    for (const auto& [key, file] : Part(kSampleLibrary).files)
        names[key] = file.name;
    EXPECT_EQ(names, (std::map<SimInstrument::TFileKey, std::string>{{{0, 0}, "Tone"}, {{0, 5}, "Chime"}}));
    EXPECT_EQ(m_manager.GetPartitionConst(kSampleLibrary).GetFileCount(), 2u);
    const TDownloadLog log = m_listener.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Completed 2 0 Download completed successfully."), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Completed 5 0 Delete completed successfully."), 2);
    EXPECT_EQ(log.back(), "State -2 0 Ready");
}

TEST_F(SimulatedDownloadTest, BankDownloadAsksBeforeReplacingASampleOfAnotherBank)
{
    SimInstrument::SSimPartition& sampLib = Part(kSampleLibrary);
    sampLib.banks.push_back({"User", 16});
    sampLib.flags[9] = true;  // with the checksum flag: files are known by their checksums
    sampLib.files[{0, 1}] = SimFile("Old One", 3000);
    sampLib.files[{1, 3}] = SimFile("Tone", 3000);
    Connect();
    m_prompts.m_prompt.m_answers = {wxYES};
    const CLocalFileCollection files = Files({Fixture("Tone.vsmp4"), Fixture("Chime.vsmp4")});
    ASSERT_EQ(m_manager.DownloadBank(files, kSampleLibrary, 0), 0) << m_manager.GetErrorText();
    Settle();
    ASSERT_TRUE(m_manager.IsIdle());

    ASSERT_EQ(m_prompts.m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompts.m_prompt.m_boxes[0].m_title, "Bank Download");
    EXPECT_EQ(m_prompts.m_prompt.m_boxes[0].m_text, "The sample Tone does already exist in the instrument, but its "
                                                    "content differs.\n\nDo you want to replace this file?");
    std::map<SimInstrument::TFileKey, std::string> names;
    for (const auto& [key, file] : Part(kSampleLibrary).files)
        names[key] = file.name;
    EXPECT_EQ(names, (std::map<SimInstrument::TFileKey, std::string>{{{0, 0}, "Tone"}, {{0, 5}, "Chime"}}));

    // The same file again is found identical in bank 0: asked nothing, left out of bank 1.
    ASSERT_EQ(m_manager.DownloadBank(Files({Fixture("Tone.vsmp4")}), kSampleLibrary, 1), 0);
    Settle();
    EXPECT_EQ(m_prompts.m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(Part(kSampleLibrary).files.size(), 2u);
    EXPECT_NE(Part(kSampleLibrary).Find(0, 0), nullptr);
}

enum class EInjected { kTimeOut, kRefusal, kDisconnect };

struct SStepFault {
    const char* step;
    EInjected kind;
    std::vector<SimInstrument::SFault> faults;
    std::vector<SimInstrument::SFtFault> ftFaults;
    std::string failure;    // the state line that reports the failure
    bool recovers;          // the partition is read again and the run ends "Ready"
    bool instrumentKeeps;   // the run ended before the file to be replaced was deleted
};

void PrintTo(const SStepFault& fault, std::ostream* out) { *out << fault.step << " " << int(fault.kind); }

SimInstrument::SFault DropReply(int32_t reply) { return {SimInstrument::EFault::kDrop, 12, reply, 1, 0}; }
SimInstrument::SFault FailReply(int32_t reply) { return {SimInstrument::EFault::kWrongStatus, 12, reply, 1, 0}; }
// The instrument goes away on the request, its reply lost, so it strikes while the step waits.
std::vector<SimInstrument::SFault> UnplugOnRequest(int32_t request, int32_t reply)
{
    return {DropReply(reply), {SimInstrument::EFault::kDisconnect, 12, request, 1, 0}};
}

const std::string kFtTimeOutLine = "State -2 5 Timeout: No reply from synth";
const std::string kUnpluggedLine = "State -2 4 Instrument disconnected.";

std::vector<SStepFault> StepFaults()
{
    using namespace DownloadMsg;
    const EInjected timeOut = EInjected::kTimeOut;
    const EInjected refusal = EInjected::kRefusal;
    const EInjected disconnect = EInjected::kDisconnect;
    const SimInstrument::SFtFault writeError{SimInstrument::EFtFault::kWriteAckFailure, 1, 0, -1};
    return {
        {"Begin", timeOut, {DropReply(kBeginAck)}, {}, kFtTimeOutLine, true, true},
        {"Begin", refusal, {FailReply(kBeginAck)}, {},
         "State -2 5 Begin failed: CReqBegin failed: File create error (5)", true, true},
        {"Begin", disconnect, UnplugOnRequest(kBegin, kBeginAck), {}, kUnpluggedLine, false, true},
        {"Delete", timeOut, {DropReply(kDeleteAck)}, {}, kFtTimeOutLine, true, false},
        {"Delete", refusal, {FailReply(kDeleteAck)}, {},
         "State -2 5 Delete failed: CReqFileDelete failed: File create error (5)", true, false},
        {"Delete", disconnect, UnplugOnRequest(kDelete, kDeleteAck), {}, kUnpluggedLine, false, false},
        {"Erase", timeOut, {DropReply(kEraseAck)}, {}, kFtTimeOutLine, true, false},
        {"Erase", refusal, {FailReply(kEraseAck)}, {},
         "State -2 5 Clean failed: CReqEraseBlock failed: File create error (5)", true, false},
        {"Erase", disconnect, UnplugOnRequest(kErase, kEraseAck), {}, kUnpluggedLine, false, false},
        // Mid-transfer: after the first of three blocks.
        {"Download", timeOut, {DropReply(kWriteAck)}, {}, kFtTimeOutLine, true, false},
        {"Download", refusal, {}, {writeError},
         "State -2 5 Download failed: CReqFileWrite failed: File write error (9)", true, false},
        {"Download", disconnect, UnplugOnRequest(kWrite, kWriteAck), {}, kUnpluggedLine, false, false},
        {"FileInfo", timeOut, {DropReply(kFileInfoReply)}, {}, kFtTimeOutLine, true, false},
        {"FileInfo", refusal, {FailReply(kFileInfoReply)}, {}, "State -2 5 CRpyFileInfo failed: File create error (5)",
         true, false},
        {"FileInfo", disconnect, UnplugOnRequest(kFileInfo, kFileInfoReply), {}, kUnpluggedLine, false, false},
        {"PartState", timeOut, {DropReply(kPartStateReply)}, {}, kFtTimeOutLine, true, false},
        // The refused state leaves the partition invalid: the recovery only closes it.
        {"PartState", refusal, {FailReply(kPartStateReply)}, {},
         "State -2 5 CRpyPartState failed: File create error (5)", true, false},
        {"PartState", disconnect, UnplugOnRequest(kPartState, kPartStateReply), {}, kUnpluggedLine, false, false},
        // The last step: the partition is read again and closed once more.
        {"End", timeOut, {DropReply(kEndAck)}, {}, kFtTimeOutLine, true, false},
        {"End", refusal, {FailReply(kEndAck)}, {}, "State -2 5 End failed: CReqEnd failed: File create error (5)",
         true, false},
        {"End", disconnect, UnplugOnRequest(kEnd, kEndAck), {}, kUnpluggedLine, false, false},
    };
}

// "Tone" to be replaced at 0:2 and a filler at 0:3 leave no free block and one deleted:
// the replacing download deletes, erases one block, then sends in three blocks.
class SimulatedDownloadFaultTest : public SimulatedDownloadTest, public ::testing::WithParamInterface<SStepFault> {
protected:
    void SetUp() override
    {
        SimInstrument::SSimPartition& sampLib = Part(kSampleLibrary);
        sampLib.flags[10] = true;
        sampLib.capacity = 3;
        sampLib.deleted = 1;
        sampLib.files[{0, 2}] = SimFile("Tone", 3000);
        sampLib.files[{0, 3}] = SimFile("Filler", 3000);
        Connect();
    }

    std::vector<std::string> ModelNames()
    {
        std::vector<std::string> names;
        const CPartition& model = m_manager.GetPartitionConst(kSampleLibrary);
        for (auto it = model.FilesBegin(); it != model.FilesEnd(); ++it)
            names.push_back(it->second->GetName().utf8_string());
        return names;
    }

    std::vector<std::string> InstrumentNames()
    {
        std::vector<std::string> names;
        for (const auto& [key, file] : Part(kSampleLibrary).files)
            names.push_back(file.name);
        return names;
    }
};

TEST_P(SimulatedDownloadFaultTest, EndsWithItsTextAndKeepsTheLocalFile)
{
    const SStepFault& c = GetParam();
    const fs::path tone = Fixture("Tone.vsmp4");
    const std::vector<unsigned char> before = VaskTest::ReadBytes(tone);
    for (const SimInstrument::SFault& fault : c.faults)
        m_sim.Arm(fault);
    for (const SimInstrument::SFtFault& fault : c.ftFaults)
        m_sim.GetFileTransfer()->Arm(fault);
    ASSERT_EQ(m_manager.Download(SDownloadDestination{SFileLocation(kSampleLibrary, -1, -1), 0}, Files({tone}), 1), 0)
        << m_manager.GetErrorText();
    Settle();
    if (c.kind == EInjected::kTimeOut)
        Expire();

    const TDownloadLog log = m_listener.Take();
    EXPECT_TRUE(HasDownloadLine(log, c.failure));
    EXPECT_EQ(VaskTest::ReadBytes(tone), before);
    const SimInstrument::SSimFile* replaced = Part(kSampleLibrary).Find(0, 2);
    if (c.instrumentKeeps) {
        ASSERT_NE(replaced, nullptr);
        EXPECT_EQ(replaced->bytes.size(), 3000u);
    }
    if (c.kind == EInjected::kDisconnect) {
        // No recovery without the instrument: nothing was sent after the failed step.
        EXPECT_EQ(log.back(), kUnpluggedLine);
        EXPECT_FALSE(m_manager.IsAvailable());
        const std::vector<int32_t> sent = SentIds();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), c.faults.back().msgId);
        return;
    }
    EXPECT_TRUE(m_manager.IsAvailable());
    if (c.recovers) {
        EXPECT_TRUE(
            DownloadLinesInOrder(log, {c.failure, "State -2 1 Busy", "Completed 1 0 End completed successfully."}));
        EXPECT_EQ(log.back(), "State -2 0 Ready");
        EXPECT_TRUE(m_manager.IsIdle());
        EXPECT_EQ(m_manager.GetPartitionConst(kSampleLibrary).GetBeginCount(), 0);
        if (m_manager.GetPartitionConst(kSampleLibrary).IsValid()) {
            EXPECT_EQ(ModelNames(), InstrumentNames());
        }
        // The next command runs in a bracket of its own.
        m_sim.ClearLog();
        ASSERT_EQ(m_manager.GetPartitionState(kSampleLibrary), 0);
        Settle();
        EXPECT_TRUE(m_manager.IsIdle());
        const std::vector<int32_t> sent = SentIds();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), DownloadMsg::kBegin);
        EXPECT_EQ(sent.back(), DownloadMsg::kEnd);
        EXPECT_EQ(m_listener.Take().back(), "State -2 0 Ready");
    } else {
        EXPECT_EQ(log.back(), c.failure);
        EXPECT_FALSE(m_manager.IsIdle());
    }
}

std::string StepFaultName(const ::testing::TestParamInfo<SStepFault>& info)
{
    static const char* const kKinds[] = {"TimeOut", "Refusal", "Disconnect"};
    return std::string(info.param.step) + kKinds[int(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(Steps, SimulatedDownloadFaultTest, ::testing::ValuesIn(StepFaults()), StepFaultName);

}  // namespace
}  // namespace Kivo::FileManager::Testing
