// The space sums against the real file manager over the simulated instrument (its default
// store: "Program" counted in files, "Piano" and "Samp Lib" in 8 KiB units plus 128 bytes
// a file), with the sizes of files the bundle carries from a scripted look-up.

#include <gtest/gtest.h>

#include "kivo/app/ManualClock.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/kivo/filemanager/feature/FeatureTestUtil.h"
#include "tests/kivo/filemanager/manager/ManagerFixture.h"
#include "tests/support/SimTestUtil.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace {

using namespace Kivo::FileManager::Feature;
using Kivo::Protocol::FileTransfer::SFileLocation;

// Local sizes by file name; the library knows nothing.
class CLocalSizes : public IBundleSpaceLookup {
public:
    // The empty address means that the library does not know the file, so in these tests a size
    // can come from the bundle's own files alone.
    wxString GetFileUrl(const wxString&) override { return wxString(); }
    bool IsOnInstrument(const wxString&) override { return false; }
    int64_t GetLocalFileSize(const wxString& path) override
    {
        // The folder is dropped before the search, so two files of the same name in different
        // partition folders would share one scripted size. A name without an entry gives -1, size
        // unknown.
        const auto it = m_sizes.find(wxFileName(path).GetFullName());
        return it == m_sizes.end() ? -1 : it->second;
    }
    int64_t GetLibraryFileSize(const wxString&) override { return -1; }
    std::map<wxString, int64_t> m_sizes;
};

class BundleSpaceSim : public ::testing::Test {
protected:
    // The partition indices of the simulator's default store. The first test asserts the Piano
    // name and the way Program and Piano are counted before it relies on them.
    enum : int32_t { kSimProgram = 0, kSimPiano = 1, kSimSampLib = 2 };

    // The files go into the simulated store before the manager connects, so the listings it
    // fetches already contain them. Afterwards the state of each partition is requested and the
    // traffic pumped, since the space sums work on what the manager has learned by then.
    BundleSpaceSim()
    {
        m_manager.SetBackChannel(&m_back);
        m_sim.Plug();
        SimTest::Pump();
        SimInstrument::SSimFile bells;
        bells.name = "Bells";
        bells.bytes.assign(20000, 7);
        // The key 0, 3 is the rest of the file's location: the second test addresses this file as
        // kSimPiano, 0, 3.
        Part(kSimPiano).files[{0, 3}] = bells;
        SimInstrument::SSimFile prog;
        prog.name = "Song";
        prog.bytes.assign(300, 1);
        Part(kSimProgram).files[{0, 1}] = prog;
        EXPECT_EQ(m_manager.AddCallback(0, &m_listener), 0);
        EXPECT_EQ(m_manager.OnInstrumentConnected(), 0);
        SimTest::Pump();
        for (int32_t p : {kSimProgram, kSimPiano, kSimSampLib}) {
            EXPECT_EQ(m_manager.GetPartitionState(p), 0);
            SimTest::Pump();
        }
    }

    // Dereferences without a check, so the index has to be one of the store's partitions.
    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }
    wxString Folder() const { return FeatureTest::W(m_dir.Path()); }
    // The name includes the partition folder, which is created first because writing the file
    // needs it to exist.
    void Local(const std::string& name, const char* tag, size_t bytes)
    {
        std::filesystem::create_directories((m_dir / name).parent_path());
        FmTest::WriteContainer(m_dir / name, 1, tag, 0, 0, FmTest::Payload(bytes));
    }

    // The order of the members is part of the set-up: the manual clock is installed before the
    // simulator and the manager are built, and the listener and back channel are declared before
    // the manager, so they outlive it.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    SimInstrument::CSimInstrument m_sim{SimTest::FileTransferIdentity()};
    SimInstrument::CLoopbackPort m_port{m_sim, SimInstrument::CLoopbackPort::kDefaultBufferSize};
    Kivo::FileManager::Testing::CRecordingListener m_listener;
    Kivo::FileManager::Testing::CRecordingBackChannel m_back;
    Kivo::FileManager::CFileManager m_manager{m_port, Kivo::ProtocolManager::SFileManagerConfig{}, nullptr};
    VaskTest::CScratchDir m_dir;
};

TEST_F(BundleSpaceSim, RequiredSpaceAgainstTheInstrumentsPartitions)
{
    // These conditions are what the expected sums rest on. If the default store counted
    // differently, the test would stop here instead of failing with puzzling amounts.
    ASSERT_EQ(wxS("Piano"), m_manager.GetPartitionConst(kSimPiano).GetName());
    ASSERT_TRUE(IsBanked(m_manager.GetPartitionConst(kSimProgram)));
    ASSERT_FALSE(IsBanked(m_manager.GetPartitionConst(kSimPiano)));
    Local("Piano/Bells.vpno", "vpno", 20000);   // the instrument has it: 0
    Local("Piano/Chimes.vpno", "vpno", 20000);  // new on a byte partition: its size
    Local("Program/New.vt4p", "vt4p", 90000);   // new on the banked partition: 1
    Local("Samp Lib/Harp.vsmp", "vsmp", 10);    // new: its size
    CLocalSizes sizes;
    // Bells and New have no scripted size, so a look-up for them would give -1. Bells is matched
    // on the instrument and New counts as one file, so neither needs a size.
    sizes.m_sizes[wxS("Chimes.vpno")] = 24576;
    sizes.m_sizes[wxS("Harp.vsmp")] = 8192;
    CBundleContent content({FeatureTest::File("Piano/Bells.vpno"), FeatureTest::File("Piano/Chimes.vpno"),
                            FeatureTest::File("Program/New.vt4p"), FeatureTest::File("Samp Lib/Harp.vsmp")},
                           Folder());
    CPartitionAmounts amounts;
    wxString error;
    ASSERT_TRUE(ComputeRequiredSpace(sizes, content, m_manager, amounts, error)) << error;
    // The amount is Chimes alone; Bells shares the folder and adds nothing.
    EXPECT_EQ(24576u, amounts.GetAmount(wxS("Piano")));
    EXPECT_EQ(1u, amounts.GetAmount(wxS("Program")));
    EXPECT_EQ(8192u, amounts.GetAmount(wxS("Samp Lib")));
    EXPECT_EQ(3u, amounts.Get().size());

    bool differs = true;
    EXPECT_TRUE(IsOnPartition(m_manager.GetPartitionConst(kSimPiano),
                              Kivo::FileManager::CLocalFile::Create(Folder() + wxS("/Piano/Bells.vpno")), &differs));
    // Starts at a value that is no partition index, so the comparison below proves that the call
    // filled it in.
    int32_t index = -1;
    ASSERT_TRUE(FindPartitionIndex(m_manager, wxS("Samp Lib/Harp.vsmp"), index));
    EXPECT_EQ(kSimSampLib, index);
}

TEST_F(BundleSpaceSim, CurrentSpaceOfFilesOnTheInstrument)
{
    // The third location holds no file on the instrument and adds nothing to Piano.
    CBundleContent content(std::vector<SFileLocation>{{kSimPiano, 0, 3}, {kSimProgram, 0, 1}, {kSimPiano, 0, 9}},
                           Folder());
    CPartitionAmounts amounts;
    ComputeCurrentSpace(content, m_manager, amounts);
    // 20000 + 128 bytes in 8192-byte units: 3 units.
    EXPECT_EQ(24576u, amounts.GetAmount(wxS("Piano")));
    // Song has 300 bytes, but on a partition counted in files it takes 1.
    EXPECT_EQ(1u, amounts.GetAmount(wxS("Program")));
}

}  // namespace
