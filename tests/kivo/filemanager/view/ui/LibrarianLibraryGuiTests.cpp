// The librarian with the sound library the program runs with (an engine over an index a
// local server delivers): dropped files are handed to the library, and the restore of the
// whole partition is the real restore, which names the sounds the library does not know.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/frame.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/kivo/filemanager/util/RestoreFakes.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

using namespace Kivo::FileManager::View;
using FmUtilTest::CFakeCommand;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::SoundLibrary::CSoundLibrary;

namespace {

// An index that offers a single sound, Cello. The restore test below depends on Violin not being
// in it.
std::string CelloIndex()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ostrel datetime=\"2024-05-17 12:00\"><sound_libraries>"
           "<lib name=\"Samples\" type=\"sample\"><bank name=\"Strings\" category=\"3,0\">"
           "<instrument name=\"Cello\"><item version=\"5.0\"><file url=\"https://lib.test/samples/Cello.vsmp\" "
           "size_kb=\"1\"/></item></instrument></bank></lib></sound_libraries></ostrel>";
}

// Fixture that sets up in dependency order: index route, engine, service, then the control.
// TearDown undoes this from the control backwards.
class LibrarianWithLibrary : public VaskTest::CLibraryTest {
protected:
    void SetUp() override
    {
        // The queue is one object shared by the whole process. Entries left by an earlier test
        // would spoil the size of 1 expected after a drop.
        Kivo::FileManager::Util::CRestoreQueue::Get().Clear();
        // The route has to be in place before UpdateIndex, which requests the index from this
        // server.
        m_server.SetRoute("/ostrel_sound_libraries.xml", VaskTest::Answer(200, CelloIndex()));
        m_engine = MakeEngine(m_server.Url("/"));
        ASSERT_TRUE(m_engine->UpdateIndex(true));
        // The engine becomes the current library before the librarian is created, so the control
        // never runs without one.
        m_install = std::make_unique<Kivo::TScopedService<CSoundLibrary>>(*m_engine);
        m_frame = new wxFrame(nullptr, wxID_ANY, "librarian library", wxDefaultPosition, wxSize(900, 500));
        m_librarian = new CLibrarianCtrl(m_frame);
        m_librarian->SetPartitionIndex(FmUtilTest::kProgram);
        m_librarian->SetCommand(&m_model.m_command);
        m_librarian->SetCommandEx(&m_model.m_command);
    }
    void TearDown() override
    {
        // Deletes the frame at once, and the librarian with it as its child, while the file map,
        // the service and the engine still exist. If SetUp stopped at its assertion the pointer is
        // still null and the delete does nothing.
        delete m_frame;
        wxTheApp->ProcessPendingEvents();
        m_files.DeleteAll();
        // The scoped service refers to the engine, so it has to go first.
        m_install.reset();
        m_engine.reset();
        Kivo::FileManager::Util::CRestoreQueue::Get().Clear();
        CSelectionDependencies::Get().Clear();
    }
    const std::vector<VaskTest::CScriptedPrompt::SBox>& Boxes() const { return m_shown.m_prompt.m_boxes; }

    // The clock is declared before the scope that installs it and before the engine, so it
    // outlives both.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    VaskTest::CScopedPrompt m_shown;
    FmUtilTest::CUtilModel m_model;
    VaskTest::CLocalHttpServer m_server;
    std::unique_ptr<CSoundLibrary> m_engine;
    std::unique_ptr<Kivo::TScopedService<CSoundLibrary>> m_install;
    CFileMap m_files;
    wxFrame* m_frame = nullptr;
    CLibrarianCtrl* m_librarian = nullptr;
};

TEST_F(LibrarianWithLibrary, DroppedFilesAreHandedToTheLibrary)
{
    const wxString path = m_model.Write("Loop.vsmp", "vsmp", 4);
    Kivo::FileManager::CLocalFileCollection files = m_model.Files({path});
    (void)m_librarian->HandleDroppedFiles({FmUtilTest::kProgram, 0, -1}, files, wxDragCopy);
    std::vector<Kivo::SoundLibrary::SDownloadStatus> list;
    m_engine->GetStatusList(list);
    // The library lists a dropped file under the prefix plus its bare file name. The directory
    // that Write put it in is not part of the key.
    const wxString url = wxString(Kivo::SoundLibrary::kDroppedPrefix) + "Loop.vsmp";
    EXPECT_NE(std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.url == url; }), list.end());
    EXPECT_EQ(Kivo::FileManager::Util::CRestoreQueue::Get().Size(), 1u);
}

TEST_F(LibrarianWithLibrary, RestoreAllNamesSoundsTheLibraryLacks)
{
    Tumo::Protocol::FileTransfer::SDepSpec violin;
    violin.m_state = 0;
    violin.m_partition = FmUtilTest::kSampLib;
    violin.m_mode = 0;
    // The 6 is the length of "Violin" without the terminating zero and has to change with the
    // name.
    violin.SetName("Violin", 6);
    CFile program = CFakeCommand::MakeFile({FmUtilTest::kProgram, 0, 0}, "Strings");
    program.SetDependencies({violin});
    program.SetValidity(0);
    // The program goes to two places: the partition model that the commands read, and m_files,
    // which OnPartitionState hands to the librarian.
    m_model.m_command.GetPartition(FmUtilTest::kProgram).AddFile(program);
    (void)m_files.Insert(std::make_unique<CFile>(program));
    const auto& info = m_model.m_command.GetPartitionConst(FmUtilTest::kProgram).GetDescriptor();
    m_librarian->OnPartitionState(FmUtilTest::kProgram, 0, info, m_files, wxString(), 0);
    // Checked before the restore, so that a dependency the librarian failed to notice is not
    // mistaken for a restore that stayed silent.
    ASSERT_EQ(m_librarian->GetMissingAll().size(), 1u);

    m_librarian->RestoreAll();
    // One box covers the whole restore, with the missing names below the introductory text, each
    // ending in a line break.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "The following missing dependencies could not be found in the Sound Library \n\nViolin\n");
}

// The restore of the selected program's missing sample, all the way: the library fetches
// it from the server and hands it to the instrument through its manager.
class LibrarianRestoreFromLibrary : public VaskTest::CLibraryTest {
protected:
    // Prepares both ends of the transfer: a server with an index and the sample file, and a
    // manager that records what it is asked to send.
    void SetUp() override
    {
        Kivo::FileManager::Util::CRestoreQueue::Get().Clear();
        for (const char* name : {"Piano", "Samp Lib", "Program"})
            m_manager.AddPartition(name);
        auto& samples = m_model.m_command.GetPartition(FmUtilTest::kSampLib);
        // Room for the sample: 1000 free blocks of 4096 make 4,096,000, far above the payload of
        // 2048 bytes served below.
        samples.GetBanks().m_blockSize = 4096;
        samples.GetUsage().m_freeBlocks = 1000;
        // The path must match the one in the index entry below and the one the test looks for
        // among the requests.
        m_server.SetRoute("/lib/Cello.vsmp4",
                          VaskTest::Answer(200, FmTest::ServedContainer(m_dir.Path() / "served-Cello",
                                                                        std::vector<unsigned char>(2048, 0x33))));
        // The index is built at run time because the address of the local server has to be written
        // into it.
        m_server.SetRoute("/ostrel_sound_libraries.xml",
                          VaskTest::Answer(200, FmUtilTest::LibraryIndexXml({{m_server.Url("/lib/Cello.vsmp4"), 2}})));
        m_engine = MakeEngine(m_server.Url("/"));
        ASSERT_TRUE(m_engine->UpdateIndex(true));
        // The engine gets a plain pointer and does not own the manager. TearDown takes it back
        // before the engine is destroyed.
        m_engine->SetManager(&m_manager);
        // Creates the data folder inside the same cache directory that m_manager was constructed
        // with, before any download can start.
        std::filesystem::create_directories(m_dir.Path() / "cache" / "Data");
        m_install = std::make_unique<Kivo::TScopedService<CSoundLibrary>>(*m_engine);
        m_frame = new wxFrame(nullptr, wxID_ANY, "librarian restore", wxDefaultPosition, wxSize(900, 500));
        m_librarian = new CLibrarianCtrl(m_frame);
        m_librarian->SetPartitionIndex(FmUtilTest::kProgram);
        m_librarian->SetCommandEx(&m_model.m_command);
        m_frame->Show();
    }
    void TearDown() override
    {
        delete m_frame;
        wxTheApp->ProcessPendingEvents();
        m_files.DeleteAll();
        // TearDown also runs when SetUp failed, so the engine may be missing. Waiting comes before
        // detaching, because a transfer still running could otherwise lose the manager halfway.
        if (m_engine) {
            WaitIdle(*m_engine);
            m_engine->SetManager(nullptr);
        }
        m_install.reset();
        m_engine.reset();
        Kivo::FileManager::Util::CRestoreQueue::Get().Clear();
        CSelectionDependencies::Get().Clear();
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    VaskTest::CScopedPrompt m_shown;
    FmUtilTest::CUtilModel m_model;
    // m_dir comes from the base class and so exists before this initialiser uses it. Standing
    // above m_engine, the manager also outlives the engine that points to it.
    VaskTest::CFakeManager m_manager{wxString::FromUTF8((m_dir.Path() / "cache").string())};
    VaskTest::CLocalHttpServer m_server;
    std::unique_ptr<CSoundLibrary> m_engine;
    std::unique_ptr<Kivo::TScopedService<CSoundLibrary>> m_install;
    CFileMap m_files;
    wxFrame* m_frame = nullptr;
    CLibrarianCtrl* m_librarian = nullptr;
};

TEST_F(LibrarianRestoreFromLibrary, SelectedProgramsSampleIsFetchedAndSent)
{
    Tumo::Protocol::FileTransfer::SDepSpec cello;
    cello.m_state = 0;
    cello.m_partition = FmUtilTest::kSampLib;
    cello.m_mode = 0;
    cello.SetName("Cello", 5);
    CFile program = CFakeCommand::MakeFile({FmUtilTest::kProgram, 0, 0}, "Quartet");
    program.SetDependencies({cello});
    program.SetValidity(0);
    m_model.m_command.GetPartition(FmUtilTest::kProgram).AddFile(program);
    (void)m_files.Insert(std::make_unique<CFile>(program));
    const auto& info = m_model.m_command.GetPartitionConst(FmUtilTest::kProgram).GetDescriptor();
    m_librarian->OnPartitionState(FmUtilTest::kProgram, 0, info, m_files, wxString(), 0);
    // RestoreMissing works on the selected programs, unlike RestoreAll, so without this selection
    // there would be nothing to fetch.
    m_librarian->GetFileList()->SelectLocations({{FmUtilTest::kProgram, 0, 0}});

    m_librarian->RestoreMissing();
    // The fetch goes on after RestoreMissing returns. Wait for the engine first, then deliver the
    // events it queued; only after both are the recorded results complete.
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(m_shown.m_prompt.m_boxes.empty());
    const auto requests = m_server.Requests();
    // Proves that the sample came from the server and not from a file already in the cache.
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/lib/Cello.vsmp4"), requests.end());
    ASSERT_EQ(m_manager.downloads.size(), 1u);
    ASSERT_EQ(m_manager.downloads[0].paths.size(), 1u);
    EXPECT_TRUE(m_manager.downloads[0].paths[0].EndsWith("Cello.vsmp4")) << m_manager.downloads[0].paths[0];
    // The target is the sample partition named by the dependency, not the program partition the
    // librarian is showing.
    EXPECT_EQ(m_manager.downloads[0].location.m_partition, FmUtilTest::kSampLib);
}

}  // namespace
