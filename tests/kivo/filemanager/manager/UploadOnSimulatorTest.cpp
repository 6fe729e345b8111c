// Uploads through the real client from the simulated instrument over the loopback port,
// on the manual clock: the written file, the file-cache shortcut, and faults at every
// step of an upload run.
#include <filesystem>

#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filestream/BinHeader.h"
#include "kivo/port/Durations.h"
#include "kivo/product/GenericPartitions.h"
#include "kivo/product/ProductFactory.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/kivo/thread/ThreadTestUtil.h"
#include "tests/support/SimTestUtil.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace Kivo::FileManager::Testing {
namespace {

namespace fs = std::filesystem;
using Kivo::Protocol::FileTransfer::SFileLocation;
using SimInstrument::EFault;
using TLog = std::vector<std::string>;

constexpr int32_t kPiano = 1;  // the simulator's partition with CRCs in its file information
constexpr uint32_t kVsmp = uint32_t('v') << 24 | uint32_t('s') << 16 | uint32_t('m') << 8 | uint32_t('p');

Kivo::ProtocolManager::SFileManagerConfig CacheOn()
{
    Kivo::ProtocolManager::SFileManagerConfig config;
    config.m_cacheOption = true;
    return config;
}

bool Logged(const TLog& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The simulator's three partitions all take "vsmp" files; the file cache is on.
class UploadOnSimulatorTest : public ::testing::Test {
protected:
    UploadOnSimulatorTest()
    {
        Kivo::Product::CProductBase& product = *Kivo::Product::GetCurrentProduct();
        for (const char* name : {"Program", "Piano", "Samp Lib"})
            product.AddPartition(new Kivo::Product::SPartitionSettings(
                name, Kivo::Product::CFileSpec("vsmp", Kivo::FileStream::CTag("vsmp"))));
        m_manager.SetBackChannel(&m_back);
        m_sim.Plug();
        SimTest::Pump();
        fs::create_directories(m_up);
    }

    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }

    // "Bells" at the piano partition's bank 0 location 3, then a synchronised model.
    void Connect() { ConnectWithBells(m_sim, m_manager, m_listener, 1700000000); }

    // "Bells" (dated time) at sim's piano partition, bank 0 location 3; manager connects
    // and reads that partition.
    void ConnectWithBells(SimInstrument::CSimInstrument& sim, CFileManager& manager, CRecordingListener& listener,
                          int32_t time)
    {
        SimInstrument::SSimFile file;
        file.name = "Bells";
        file.type = kVsmp;
        file.time = time;
        file.bytes.assign(m_payload.begin(), m_payload.end());
        sim.GetFileTransfer()->GetStorage().Get(kPiano)->files[{0, 3}] = file;
        ASSERT_EQ(manager.AddCallback(kPiano, &listener), 0);
        ASSERT_EQ(manager.OnInstrumentConnected(), 0);
        SimTest::Pump();
        Kivo::Product::GetCurrentProduct()->OnPartitionList(manager.GetPartitionList());
        ASSERT_EQ(manager.GetPartitionState(kPiano), 0);
        SimTest::Pump();
        ASSERT_TRUE(manager.IsIdle());
        listener.Take();
    }

    wxString Folder(const fs::path& path) const { return FmTest::Wx(path); }

    // The payload of an uploaded container, or empty when it is not one.
    static std::vector<unsigned char> PayloadOf(const fs::path& path)
    {
        const std::vector<unsigned char> bytes = VaskTest::ReadBytes(path);
        if (bytes.size() < size_t(Kivo::FileStream::kBinHeaderSizeV1))
            return {};
        return std::vector<unsigned char>(bytes.begin() + Kivo::FileStream::kBinHeaderSizeV1, bytes.end());
    }

    // The file cache's copy runs on a worker and reports through a 1 ms timer.
    void FinishCacheCopy()
    {
        SimTest::Pump();
        ASSERT_TRUE(ThreadTest::PumpUntil([this] { return m_clock.RunningTimers() > 0; }));
        m_clock.Advance(1);
        SimTest::Pump();
        ASSERT_TRUE(ThreadTest::WaitJobsGone());
    }

    std::vector<uint32_t> HostMessageIds() const
    {
        std::vector<uint32_t> ids;
        for (const SimInstrument::SLogEntry& entry : m_sim.GetLog()) {
            if (!entry.toHost)
                ids.push_back(SimInstrument::ReadHead(entry.frame).msgId);
        }
        return ids;
    }

    const SFileLocation m_bells{kPiano, 0, 3};
    const std::vector<unsigned char> m_payload = FmTest::Payload(70000, 3);
    VaskTest::CScratchDir m_dir;
    const fs::path m_up = m_dir / "up";
    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_productGuard{m_factory};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    CFileCache m_cache{FmTest::Wx(m_dir / "cache"), 1024};
    SimInstrument::CSimInstrument m_sim{SimTest::FileTransferIdentity()};
    SimInstrument::CLoopbackPort m_port{m_sim, SimInstrument::CLoopbackPort::kDefaultBufferSize};
    CRecordingListener m_listener;
    CRecordingBackChannel m_back;
    CFileManager m_manager{m_port, CacheOn(), &m_cache};
};

TEST_F(UploadOnSimulatorTest, UploadWritesTheInstrumentsBytesAsNameDotExtension)
{
    Connect();
    ASSERT_EQ(m_manager.Upload({m_bells}, 0, Folder(m_up)), 0) << m_manager.GetErrorText();
    SimTest::Pump();
    EXPECT_TRUE(m_manager.IsIdle());
    EXPECT_EQ(FmTest::ListFolder(m_up), TLog{"Bells.vsmp"});
    EXPECT_EQ(PayloadOf(m_up / "Bells.vsmp"), m_payload);
    const TLog log = m_listener.Take();
    EXPECT_TRUE(Logged(log, "Started 1 3 Uploading Bells..."));
    EXPECT_TRUE(Logged(log, "Completed 3 0 Upload completed successfully."));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    EXPECT_EQ(m_manager.GetPartitionConst(kPiano).GetBeginCount(), 0);
}

TEST_F(UploadOnSimulatorTest, ADownloadedFileComesBackWithTheSamePayload)
{
    Connect();
    const std::vector<unsigned char> payload = FmTest::Payload(9000, 11);
    FmTest::WriteContainer(m_dir / "Chimes.vsmp", 1, "vsmp", 0, 5, payload);
    CLocalFileCollection files;
    files.Add(FmTest::Wx(m_dir / "Chimes.vsmp"));
    SDownloadDestination destination;
    destination.m_location = SFileLocation(kPiano, 0, 5);
    ASSERT_EQ(m_manager.Download(destination, files, 0), 0) << m_manager.GetErrorText();
    SimTest::Pump();
    ASSERT_TRUE(m_manager.IsIdle());

    // The download went into the file cache, which serves the upload.
    ASSERT_EQ(m_manager.Upload({SFileLocation(kPiano, 0, 5)}, 1, Folder(m_up)), 0) << m_manager.GetErrorText();
    FinishCacheCopy();
    EXPECT_TRUE(m_manager.IsIdle());
    EXPECT_TRUE(Logged(m_listener.Take(), "Started 1 4 Found Chimes in cache..."));
    const fs::path uploaded = m_up / "Piano" / "Grand" / "Chimes.vsmp";
    EXPECT_EQ(FmTest::ListFolder(uploaded.parent_path()), TLog{"Chimes.vsmp"});
    EXPECT_EQ(PayloadOf(uploaded), payload);
}

TEST_F(UploadOnSimulatorTest, ASecondUploadIsServedFromTheFileCache)
{
    Connect();
    ASSERT_EQ(m_manager.Upload({m_bells}, 0, Folder(m_up)), 0);
    SimTest::Pump();
    ASSERT_TRUE(m_manager.IsIdle());
    m_listener.Take();
    m_sim.ClearLog();

    const fs::path again = m_dir / "again";
    fs::create_directories(again);
    ASSERT_EQ(m_manager.Upload({m_bells}, 0, Folder(again)), 0);
    FinishCacheCopy();
    EXPECT_TRUE(m_manager.IsIdle());

    const TLog log = m_listener.Take();
    const auto found = std::find(log.begin(), log.end(), "Started 1 4 Found Bells in cache...");
    const auto done = std::find(log.begin(), log.end(), "Completed 3 0 Upload completed successfully.");
    EXPECT_TRUE(found < done && done != log.end());
    EXPECT_FALSE(Logged(log, "Started 1 3 Uploading Bells..."));
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    // No file information, open, read or close went to the instrument.
    for (const uint32_t id : HostMessageIds())
        EXPECT_TRUE(id != 30 && id != 12 && id != 18 && id != 14) << id;
    EXPECT_EQ(FmTest::ListFolder(again), TLog{"Bells.vsmp"});
    EXPECT_EQ(VaskTest::ReadBytes(again / "Bells.vsmp"), VaskTest::ReadBytes(m_up / "Bells.vsmp"));
}

// A fault at any step of an upload run ends it with the failure's text; the run recovers
// only while the instrument is still there, and the local file is either the old one or
// the whole upload, never a part.
TEST_F(UploadOnSimulatorTest, FaultsAtEveryStepNeverLoseOrTruncateTheLocalFile)
{
    struct SStep {
        const char* name;
        int32_t request;  // message id the host sends
        bool uploaded;  // the file was written before this step
        bool recovers;  // a recovery run follows the failure
    };
    const SStep steps[] = {
        {"Begin", 4, false, true}, {"file information", 30, false, true}, {"open", 12, false, true},
        {"read", 18, false, true}, {"close", 14, false, true},           {"partition state", 8, true, true},
        // The last step: the partition is read again and closed once more.
        {"End", 6, true, true},
    };
    enum EKind { kTimeOut, kRefusal, kDisconnect };
    for (const SStep& step : steps) {
        for (const EKind kind : {kTimeOut, kRefusal, kDisconnect}) {
            SCOPED_TRACE(std::string(step.name) + " " + std::to_string(int(kind)));
            SimInstrument::CSimInstrument sim{SimTest::FileTransferIdentity()};
            SimInstrument::CLoopbackPort port{sim, SimInstrument::CLoopbackPort::kDefaultBufferSize};
            CRecordingListener listener;
            CFileManager manager{port, Kivo::ProtocolManager::SFileManagerConfig{}, nullptr};
            manager.SetBackChannel(&m_back);
            sim.Plug();
            SimTest::Pump();
            ConnectWithBells(sim, manager, listener, 0);
            if (HasFatalFailure())
                return;

            fs::remove_all(m_up);
            fs::create_directories(m_up);
            VaskTest::WriteText(m_up / "Bells.vsmp", "keep me");
            const int32_t reply = step.request + 1;
            if (kind == kTimeOut)
                sim.Arm({EFault::kDrop, 12, reply, 1});
            else if (kind == kRefusal)
                sim.Arm({EFault::kWrongStatus, 12, reply, 1});
            else
                sim.Arm({EFault::kDisconnect, 12, step.request, 1});
            ASSERT_EQ(manager.Upload({m_bells}, 0, Folder(m_up)), 0);
            SimTest::Pump();
            if (kind == kTimeOut) {
                m_clock.Advance(Kivo::Port::kReplyTimeoutMs);
                SimTest::Pump();
            }
            sim.ClearFaults();

            const TLog log = listener.Take();
            bool failed = false;
            for (const std::string& line : log)
                failed = failed || line.rfind("State -2 5 ", 0) == 0 || line == "State -2 4 Instrument disconnected.";
            EXPECT_TRUE(failed);
            if (kind == kDisconnect) {
                EXPECT_FALSE(manager.IsAvailable());
                EXPECT_TRUE(Logged(log, "State -2 4 Instrument disconnected."));
            } else if (step.recovers) {
                EXPECT_TRUE(manager.IsIdle()) << manager.GetRequestState();
                EXPECT_EQ(log.back(), "State -2 0 Ready");
                EXPECT_EQ(manager.GetPartitionConst(kPiano).GetBeginCount(), 0);
            }
            // The old file or the whole upload; never a temporary file left over.
            EXPECT_EQ(FmTest::ListFolder(m_up), TLog{"Bells.vsmp"});
            const bool kept = VaskTest::ReadText(m_up / "Bells.vsmp") == "keep me";
            EXPECT_TRUE(kept || PayloadOf(m_up / "Bells.vsmp") == m_payload);
            // A disconnect comes after the instrument answered the request it cut.
            EXPECT_TRUE(kept || step.uploaded || kind == kDisconnect);
        }
    }
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
