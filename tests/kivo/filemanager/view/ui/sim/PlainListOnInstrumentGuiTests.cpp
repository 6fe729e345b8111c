// The plain file list over the program's protocol manager and real file manager, connected
// to the simulated instrument on the simulated USB bus, as the "Sample Memory Full" dialog
// sets it up; a partition refresh while it is open leaves its selection's answers alone.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/view/ui/FileListSimple.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/FileTransferResponder.h"
#include "tools/siminstrument/SimRig.h"

using namespace Kivo::FileManager::View;

namespace {

// Fills the simulated partition with five samples, starts the program, connects the instrument and
// shows the partition's files in a plain list inside a frame. The storage is changed before
// plugging in, so the first read already finds the samples. Two files are then removed behind the
// open list and the partition is read again, to see whether the list keeps its answers. A message
// box at any point is reported as a failure, but still gets an answer so that the run can go on.
class CNoPrompt : public Kivo::IUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long) override
    {
        ADD_FAILURE() << "message box " << title.utf8_string() << ": " << text.utf8_string();
        return wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
};

SimInstrument::SIdentity Model38()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

class PlainListOnInstrument : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }
    // Handles window events and idle work only. The manual clock and the bus do not move here, so
    // the test advances and settles them itself.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        return VaskTest::YieldUntil([&done] {
            wxTheApp->ProcessIdle();
            return done();
        });
    }

    // Gives both the index for the program's calls and a pointer for changing the storage
    // directly. The pointer goes into the partition container, so it holds only while that is not
    // resized. If nothing is found, the index is left as it was.
    SimInstrument::SSimPartition* SampLib(int32_t& index)
    {
        auto& partitions = m_rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions();
        for (size_t i = 0; i < partitions.size(); ++i)
            if (partitions[i].name == "Samp Lib") {
                index = int32_t(i);
                return &partitions[i];
            }
        return nullptr;
    }

    // Objects come before the guards that refer to them, and the rig before the guard for its bus,
    // so destruction in reverse order removes the guards first.
    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CNoPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{Model38()};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
};

TEST_F(PlainListOnInstrument, ListsTheInstrumentsSamplesAndKeepsItsSelection)
{
    int32_t index = -1;
    SimInstrument::SSimPartition* part = SampLib(index);
    ASSERT_TRUE(part);
    // Slot 0 gets "Sample 1" with 100 bytes and slot 4 gets "Sample 5" with 104, so name and size
    // both tell the rows apart.
    for (int32_t l = 0; l < 5; ++l) {
        SimInstrument::SSimFile file;
        file.name = "Sample " + std::to_string(l + 1);
        file.type = 0x76736D70;  // vsmp
        file.version = 300;
        file.bytes.assign(size_t(100 + l), uint8_t(l));
        part->files[{0, l}] = file;
    }

    ASSERT_TRUE(App().CApp::OnInit());
    CMainFrame* main = App().GetMainFrame();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitUntil([main] { return main->GetProtocolManager() != nullptr; }));
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    Kivo::ProtocolManager::CManager& manager = *main->GetProtocolManager();
    // The request is answered over the bus, so the partition's content can be checked only after
    // the bus has settled.
    manager.GetPartitionState(index);
    SimTest::Settle(m_rig.GetBus());
    ASSERT_EQ(manager.GetPartitionConst(index).GetName(), "Samp Lib");
    ASSERT_EQ(manager.GetPartitionConst(index).GetFileCount(), 5u);

    auto* dialog = new wxFrame(main, wxID_ANY, "Sample Memory Full", wxDefaultPosition, wxSize(700, 400));
    CFileListSimple::SOptions options(3);
    // With a single bank this option stays off.
    options.showBank = manager.GetPartitionConst(index).GetBanks().m_bankCount > 1;
    options.showSize = true;
    options.showInfo = true;
    auto* list = new CFileListSimple(dialog, wxID_ANY, wxSize(680, 380), options, dialog->GetFont());
    dialog->Show();
    list->FillFromPartition(manager, index);
    ASSERT_EQ(list->GetColumnCount(), 8);
    ASSERT_EQ(list->GetItemCount(), 5);
    // Rows follow the slots, so row 0 shows "Sample 1". Column 4 holds the name.
    for (long r = 0; r < 5; ++r)
        EXPECT_EQ(list->GetItemText(r, 4), wxString::Format("Sample %ld", r + 1));
    EXPECT_EQ(list->GetItemText(0, 7), "Not used by any program");
    // The column is kept at zero width instead of being left out, so the column numbers used above
    // do not shift.
    EXPECT_EQ(list->GetColumnWidth(1), 0);

    // Rows 1 and 3 are the samples in slots 1 and 3.
    list->Select(1);
    list->Select(3);
    std::vector<SFileLocation> before;
    list->GetSelectedLocations(before);
    ASSERT_EQ(before.size(), 2u);
    // The instrument's partition changes and the file manager reads it again while the
    // list is open: the rows still answer the places they showed.
    part->files.erase({0, 0});
    // Slot 1 is one of the selected rows, so the list must go on answering a place whose file no
    // longer exists.
    part->files.erase({0, 1});
    manager.GetPartitionState(index);
    SimTest::Settle(m_rig.GetBus());
    EXPECT_EQ(manager.GetPartitionConst(index).GetFileCount(), 3u);
    std::vector<SFileLocation> after;
    list->GetSelectedLocations(after);
    // The manager now counts three files, yet the selection must be the same two places as before.
    EXPECT_EQ(after, before);
    // The condition is never true, so this just handles events until the limit of 30 runs out and
    // lets the list paint before the picture is taken.
    VaskTest::YieldUntil([] { return false; }, 30);
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(dialog), "plain-list-sample-memory-full");

    dialog->Destroy();
    // This fixture has no TearDown, so the program is closed and OnExit called here.
    main->Close();
    EXPECT_TRUE(WaitUntil([] { return App().GetMainFrame() == nullptr; }));
    App().CApp::OnExit();
}

}  // namespace
