// The file manager with the real client against the simulated instrument over the
// loopback port, on the manual clock.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "tests/support/SimTestUtil.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace Kivo::FileManager::Testing {
namespace {

using Kivo::Protocol::FileTransfer::SFileLocation;

// The members are built in the order they are declared, so the manual clock is already the
// installed IClock service when the simulator, the port and the manager are constructed, and it is
// withdrawn only after they are destroyed. Keep the clock and its guard first.
class SimulatedInstrumentTest : public ::testing::Test {
protected:
    SimulatedInstrumentTest()
    {
        // The back channel is attached before plugging, while the listener is left to each test's
        // AddCallback, so nothing that happens while plugging reaches the listener's log.
        m_manager.SetBackChannel(&m_back);
        m_sim.Plug();
        SimTest::Pump();
    }

    // Gives direct access to the simulator's storage, past the manager and the port, so a test can
    // prepare the instrument and check what really arrived there. The result of Get is
    // dereferenced unchecked: p must be a partition the simulator has.
    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    SimInstrument::CSimInstrument m_sim{SimTest::FileTransferIdentity()};
    SimInstrument::CLoopbackPort m_port{m_sim, SimInstrument::CLoopbackPort::kDefaultBufferSize};
    CRecordingListener m_listener;
    CRecordingBackChannel m_back;
    CFileManager m_manager{m_port, Kivo::ProtocolManager::SFileManagerConfig{}, nullptr};
};

TEST_F(SimulatedInstrumentTest, SynchroniseRefreshAndDelete)
{
    SimInstrument::SSimFile file;
    file.name = "Bells";
    file.bytes.assign(1000, 7);
    // The key is bank and location, so {0, 3} here is SFileLocation(0, 0, 3) below, where the
    // partition comes first. The file must be stored before partition 0 is read, or the model
    // would not know it.
    Part(0).files[{0, 3}] = file;

    ASSERT_EQ(m_manager.AddCallback(0, &m_listener), 0);
    ASSERT_EQ(m_manager.OnInstrumentConnected(), 0);
    // OnInstrumentConnected only starts the exchange; the replies are worked off in Pump, so the
    // model may be looked at only after it.
    SimTest::Pump();
    ASSERT_TRUE(m_manager.IsIdle());
    EXPECT_GT(m_manager.GetPartitionCount(), 0);
    EXPECT_EQ(m_manager.GetPartitionConst(0).GetName(), wxString(Part(0).name));
    EXPECT_EQ(m_back.Take(), std::vector<std::string>{"ContentChanged"});

    // Connecting brought the partition list; this call reads partition 0 itself, which the lookup
    // of the file in the model depends on.
    ASSERT_EQ(m_manager.GetPartitionState(0), 0);
    SimTest::Pump();
    ASSERT_TRUE(m_manager.IsIdle());
    const SFileLocation at(0, 0, 3);
    CPartition::CFile* model = nullptr;
    ASSERT_EQ(m_manager.GetPartitionConst(0).GetFileAtLocation(at, model), 0);
    EXPECT_EQ(model->GetName(), "Bells");

    // Drops the lines logged so far, so that the log taken below holds the delete alone.
    m_listener.Take();
    ASSERT_EQ(m_manager.Delete({at}), 0);
    SimTest::Pump();
    EXPECT_TRUE(m_manager.IsIdle());
    EXPECT_TRUE(Part(0).files.empty());
    const std::vector<std::string> log = m_listener.Take();
    ASSERT_FALSE(log.empty());
    // These lines are searched for because others may stand between them; only the closing Ready
    // line has a fixed place, at the end.
    EXPECT_NE(std::find(log.begin(), log.end(), "Started 0 5 Deleting..."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Completed 5 0 Delete completed successfully."), log.end());
    EXPECT_EQ(log.back(), "State -2 0 Ready");
    // A count of 0 means that the run closed the Begin it had opened on the partition.
    EXPECT_EQ(m_manager.GetPartitionConst(0).GetBeginCount(), 0);
}

TEST_F(SimulatedInstrumentTest, DeletingAMissingFileRecovers)
{
    ASSERT_EQ(m_manager.AddCallback(0, &m_listener), 0);
    ASSERT_EQ(m_manager.OnInstrumentConnected(), 0);
    SimTest::Pump();
    ASSERT_EQ(m_manager.GetPartitionState(0), 0);
    SimTest::Pump();
    m_listener.Take();
    // Nothing was stored at location 9, yet Delete returns 0: the request is only queued here, and
    // the failure comes with the instrument's answer during Pump.
    ASSERT_EQ(m_manager.Delete({SFileLocation(0, 0, 9)}), 0);
    SimTest::Pump();
    EXPECT_TRUE(m_manager.IsIdle());
    EXPECT_TRUE(m_manager.GetErrorText().StartsWith("Delete failed: "));
    // The failed run must also close its Begin and report Ready, or the next command would find
    // the partition still open.
    EXPECT_EQ(m_manager.GetPartitionConst(0).GetBeginCount(), 0);
    EXPECT_EQ(m_listener.Take().back(), "State -2 0 Ready");
}

TEST_F(SimulatedInstrumentTest, DownloadLandsAtThePlannedLocation)
{
    ASSERT_EQ(m_manager.AddCallback(0, &m_listener), 0);
    ASSERT_EQ(m_manager.OnInstrumentConnected(), 0);
    SimTest::Pump();
    ASSERT_EQ(m_manager.GetPartitionState(0), 0);
    SimTest::Pump();
    m_listener.Take();

    VaskTest::CScratchDir dir;
    const std::vector<unsigned char> payload = FmTest::Payload(3000);
    // The container names bank 0 and location 4 as its own place.
    FmTest::WriteContainer(dir / "Chimes.vsmp", 1, "vsmp", 0, 4, payload);
    CLocalFileCollection files;
    files.Add(FmTest::Wx(dir / "Chimes.vsmp"));
    SDownloadDestination destination;
    // Bank and location are left at -1, so the place named in the container decides and the file
    // ends up at {0, 4}.
    destination.m_location = SFileLocation(0, -1, -1);
    ASSERT_EQ(m_manager.Download(destination, files, 0), 0) << m_manager.GetErrorText();
    SimTest::Pump();
    EXPECT_TRUE(m_manager.IsIdle());

    // The result is checked on both sides: first the bytes in the simulator, then the manager's
    // model, which must know the new file without the test asking for the partition again.
    const auto stored = Part(0).files.find({0, 4});
    ASSERT_NE(stored, Part(0).files.end());
    EXPECT_EQ(stored->second.name, "Chimes");
    EXPECT_EQ(stored->second.bytes, payload);
    CPartition::CFile* model = nullptr;
    ASSERT_EQ(m_manager.GetPartitionConst(0).GetFileAtLocation(SFileLocation(0, 0, 4), model), 0);
    EXPECT_EQ(model->GetName(), "Chimes");
    const std::vector<std::string> log = m_listener.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "Started 0 2 Downloading Chimes..."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Completed 2 0 Download completed successfully."), log.end());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "State -2 0 Ready");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing
