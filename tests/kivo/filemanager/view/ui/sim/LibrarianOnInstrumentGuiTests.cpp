// A hidden partition panel over the program's protocol manager and real file manager,
// connected to the simulated instrument on the simulated USB bus: it is the partition's
// listener, shows the usage once connected, and downloads and deletes a sample through
// its librarian with its texts reaching the progress object and no dialog of its own.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/FileTransferResponder.h"
#include "tools/siminstrument/SimRig.h"

using namespace Kivo::FileManager::View;

namespace {

// Answers Yes and counts every question.
class CCountingPrompt : public Kivo::IUserPrompt {
public:
    // Keeps the title in front of the text, the form in which the delete question is compared
    // later. The style is ignored, so the answer is Yes whatever buttons were asked for.
    int MessageBox(const wxString& text, const wxString& title, long) override
    {
        texts.push_back(title + ": " + text);
        return wxYES;
    }
    // Choosers are recorded too and then declined, so an empty list shows that neither a box nor a
    // chooser came up.
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override
    {
        texts.push_back("file chooser");
        return false;
    }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override
    {
        texts.push_back("folder chooser");
        return false;
    }
    std::vector<wxString> texts;
};

// Keeps what the panel and its librarian report, in order of arrival, so that a test can look at
// the first, the last or any entry.
class CRecordingProgress : public Kivo::ProtocolManager::IProgress {
public:
    void SetStatusText(const wxString& text) override { texts.push_back(text); }
    // The caption is stored first although it arrives second, so an entry reads "Duplicate Failed:
    // ..." in the checks.
    void ShowError(const wxString& message, const wxString& caption) override
    {
        errors.push_back(caption + ": " + message);
    }
    void EnableCancel(bool enable) override { cancel.push_back(enable); }
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return false; }
    // Matches a whole text anywhere in the history, not just the latest one.
    bool Saw(const wxString& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
    std::vector<wxString> texts;
    std::vector<wxString> errors;
    std::vector<bool> cancel;
};

SimInstrument::SIdentity LibrarianModel()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

// A small sample container as the instrument's "Samp Lib" takes it.
wxString WriteSample(const wxString& folder, const wxString& name)
{
    const wxString path = folder + "/" + name + ".vsmp3";
    // The bytes are a repeating pattern, cut to eight bits: index 36 gives 252 and index 37 gives
    // 259, stored as 3.
    std::vector<uint8_t> payload(4096);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    // The name given here is the one the librarian lists after the download, and the tests find
    // their files by it.
    Kivo::FileStream::CMetaData meta(0, 0, name, -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"),
                                     Kivo::FileStream::kTimeUnset, 300, 0);
    Kivo::FileStream::DUZOFileOutputStream out(path, &meta, 1);
    out.Write(payload.data(), payload.size());
    // Closing before the path is returned completes the file for the download that reads it.
    // EXPECT is used because ASSERT needs a function returning void, so after a failure the path
    // is still returned.
    EXPECT_TRUE(out.Close());
    return path;
}

// Runs the whole program against a simulated instrument, with replaced clock, prompt, audio and
// USB services. The members put these in place before a test body starts the program, and TearDown
// closes it while they still exist.
class LibrarianOnInstrument : public testing::Test {
protected:
    // A failed step still closes the program, so later tests start clean.
    void TearDown() override
    {
        // A test that closed the program itself has no main frame left here, so OnExit does not
        // run a second time. A test that stopped early, or that leaves the closing to this method,
        // is finished here.
        if (CMainFrame* main = App().GetMainFrame()) {
            main->Close();
            // Close does not remove the frame at once. Idle processing deletes it, so the loop
            // runs until the program no longer knows a main frame.
            VaskTest::YieldUntil([] {
                wxTheApp->ProcessIdle();
                return App().GetMainFrame() == nullptr;
            });
            // The tests call OnInit by hand, so OnExit is called by hand as well. The qualified
            // name bypasses virtual dispatch and runs CApp's own version.
            App().CApp::OnExit();
        }
    }
    // Needs a live application object, since the pointer is not checked.
    static CApp& App() { return *CApp::Get(); }
    // Drives the simulation until the condition holds. Each round lets the bus settle, delivers
    // the events this queued, runs idle work and only then asks. The manual clock moves by 20
    // after a failed check, so a condition that already holds costs no simulated time, and the
    // limit is 400 rounds or 8000 clock units.
    bool Run(const std::function<bool()>& done)
    {
        for (int round = 0; round < 400; ++round) {
            SimTest::Settle(m_rig.GetBus());
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            if (done())
                return true;
            m_clock.Advance(20);
        }
        return false;
    }
    // Reads the simulator's own storage, so it works before anything is connected. The result also
    // serves as the program's partition index, which the tests confirm by the partition's name. It
    // is -1 if there is no such partition.
    int32_t SampLibIndex()
    {
        auto& partitions = m_rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions();
        for (size_t i = 0; i < partitions.size(); ++i)
            if (partitions[i].name == "Samp Lib")
                return int32_t(i);
        return -1;
    }

    // The program connected, and a hidden panel over its "Samp Lib" at the ready state.
    CPartitionCtrl* OpenPanel(const SViewSettings& view)
    {
        // Every failed step returns null for the caller to assert on. What had been started by
        // then is left to TearDown.
        const int32_t index = SampLibIndex();
        if (index < 0 || !App().CApp::OnInit())
            return nullptr;
        CMainFrame* main = App().GetMainFrame();
        // The protocol manager appears only after the main frame has handled some events, so it is
        // waited for.
        if (!main || !VaskTest::YieldUntil([main] {
                wxTheApp->ProcessIdle();
                return main->GetProtocolManager() != nullptr;
            }))
            return nullptr;
        Kivo::ProtocolManager::CManager& manager = *main->GetProtocolManager();
        // Plugging comes first, then the clock moves on and the bus settles, so the program can
        // notice the device before the partitions are awaited.
        m_rig.GetInstrument().Plug();
        m_clock.Advance(250);
        SimTest::Settle(m_rig.GetBus());
        // The count must exceed the index for the entry to exist: index 3 needs at least four
        // partitions.
        if (!Run([&] { return manager.GetPartitionCount() > index; }))
            return nullptr;
        // As a child of the main frame, the holder and its panel go away when the main frame
        // closes.
        auto* holder = new wxFrame(main, wxID_ANY, "hidden panels");
        auto* panel = new CPartitionCtrl(holder, wxID_ANY, true);
        // Index, manager, progress and view are set before the state is requested, so the reply
        // meets a panel that is ready for it.
        panel->SetPartitionIndex(index);
        panel->SetCommand(&manager);
        panel->SetProgress(&m_progress);
        panel->SetViewSettings(view);
        manager.GetPartitionState(index);
        // The name is checked besides the state, which proves that the partition's data has
        // reached the panel.
        if (!Run([&] { return panel->GetState() == 0 && panel->GetPartition().m_name == "Samp Lib"; }))
            return nullptr;
        return panel;
    }

    // Order matters: each object is declared before the guard that refers to it. Members are
    // destroyed in reverse, so no guard outlives its object.
    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CCountingPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{LibrarianModel()};
    // The bus belongs to the rig, so this guard has to follow it.
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    // The panel holds a pointer to this object, which stays valid because TearDown closes the
    // panel's window before the members are destroyed.
    CRecordingProgress m_progress;
};

TEST_F(LibrarianOnInstrument, HiddenPanelDownloadsAndDeletes)
{
    const int32_t index = SampLibIndex();
    ASSERT_GE(index, 0);
    ASSERT_TRUE(App().CApp::OnInit());
    CMainFrame* main = App().GetMainFrame();
    ASSERT_TRUE(main);
    ASSERT_TRUE(VaskTest::YieldUntil([main] {
        wxTheApp->ProcessIdle();
        return main->GetProtocolManager() != nullptr;
    }));
    Kivo::ProtocolManager::CManager& manager = *main->GetProtocolManager();

    // The partition reports that it takes downloads (wire flag 2).
    m_rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions()[size_t(index)].flags[1] = true;
    // Plugged in only after the flag is set, so the program reads the changed partition when it
    // connects.
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    ASSERT_TRUE(Run([&] { return manager.GetPartitionCount() > index; }));
    // Built hidden on the connection and registered before the partition states arrive, as
    // the page does.
    auto* holder = new wxFrame(main, wxID_ANY, "hidden panels");
    auto* panel = new CPartitionCtrl(holder, wxID_ANY, true);
    panel->SetPartitionIndex(index);
    panel->SetCommand(&manager);
    panel->SetProgress(&m_progress);
    SViewSettings view;
    // This noun comes back in the delete question checked below.
    view.m_itemNoun = "sample";
    panel->SetViewSettings(view);
    // No state has arrived yet, so the label shows dashes in place of numbers. They must be gone
    // once the panel is ready.
    EXPECT_EQ(panel->GetUsageText()->GetLabel(), "-- MB used, -- MB free");

    manager.GetPartitionState(index);
    ASSERT_TRUE(Run([&] { return panel->GetState() == 0 && panel->GetPartition().m_name == "Samp Lib"; }))
        << panel->GetState() << " " << panel->GetPartition().m_name;
    EXPECT_EQ(panel->GetUsageText()->GetLabel().Find("--"), wxNOT_FOUND) << panel->GetUsageText()->GetLabel();
    EXPECT_GT(panel->GetAvailableBytes(), 0u);
    CLibrarianCtrl* librarian = panel->GetList(0);
    // The partition may hold files already, so the download is measured against this count.
    const size_t before = librarian->GetFiles().GetCount();

    // CreateTempFileName creates a file to reserve the name. It is removed so that a folder can
    // take its place.
    wxString folder = wxFileName::CreateTempFileName("vask-librarian");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(WriteSample(folder, "Librarian Pad"));
    // Cleared so that the first and last entries checked below belong to this download.
    m_progress.cancel.clear();
    // The location is partition, bank and slot. With -1 no slot is fixed, so the test later finds
    // the file by name. The return value covers the start alone, and the transfer runs during the
    // waits that follow.
    EXPECT_EQ(librarian->Download({index, 0, -1}, files, 0), 0);
    ASSERT_TRUE(Run([&] { return m_progress.Saw("Download completed successfully.") && panel->GetState() == 0; }));
    // The completion text alone does not prove that the list was refreshed, so the new count is
    // waited for separately.
    ASSERT_TRUE(Run([&] { return librarian->GetFiles().GetCount() == before + 1; }));
    // Cancel must be switched on at the start and off at the end, which takes two entries or more.
    ASSERT_GE(m_progress.cancel.size(), 2u);
    EXPECT_TRUE(m_progress.cancel.front());
    EXPECT_FALSE(m_progress.cancel.back());
    EXPECT_FALSE(m_progress.texts.front().empty());

    // The list shows the sent file in its row.
    SFileLocation sent;
    for (const auto& [location, file] : librarian->GetFiles()) {
        if (file->GetName() == "Librarian Pad")
            sent = location;
    }
    // If no name matched, the location still has its default slot, taken here to be -1.
    ASSERT_NE(sent.m_location, -1);
    CItem* row = nullptr;
    EXPECT_TRUE(librarian->GetFileList()->FindRow(sent, row));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_prompt.texts.empty()) << m_prompt.texts.front();
    EXPECT_TRUE(m_progress.errors.empty());

    // Delete: the question is the only prompt; the file is gone after the next state.
    EXPECT_TRUE(librarian->DeleteFiles({sent}));
    // The prompt has answered Yes by now, but the file leaves the list only when the instrument
    // has replied and the partition was read again.
    ASSERT_TRUE(Run([&] { return librarian->GetFiles().Find(sent) == nullptr && panel->GetState() == 0; }));
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_EQ(m_prompt.texts[0], "Delete: Are you sure you want to delete the sample \"Librarian Pad\"?");
    EXPECT_TRUE(m_progress.errors.empty());

    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    // Closing here makes a normal shutdown part of the test, and TearDown then finds nothing to
    // do.
    main->Close();
    EXPECT_TRUE(VaskTest::YieldUntil([] {
        wxTheApp->ProcessIdle();
        return App().GetMainFrame() == nullptr;
    }));
    App().CApp::OnExit();
}

// Two samples renamed through the librarian (the dialog's answers scripted) arrive renamed
// on the instrument, whose "Samp Lib" takes names of up to 24 characters; with category
// editing the new category shows in the list after the next partition state.
TEST_F(LibrarianOnInstrument, RenamedFilesArriveOnTheInstrument)
{
    const int32_t index = SampLibIndex();
    ASSERT_GE(index, 0);
    auto& stored = m_rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions()[size_t(index)];
    stored.flags[1] = true;
    EXPECT_EQ(stored.fourth, 24u);
    ASSERT_TRUE(App().CApp::OnInit());
    CMainFrame* main = App().GetMainFrame();
    ASSERT_TRUE(main);
    ASSERT_TRUE(VaskTest::YieldUntil([main] {
        wxTheApp->ProcessIdle();
        return main->GetProtocolManager() != nullptr;
    }));
    Kivo::ProtocolManager::CManager& manager = *main->GetProtocolManager();
    m_rig.GetInstrument().Plug();
    m_clock.Advance(250);
    SimTest::Settle(m_rig.GetBus());
    ASSERT_TRUE(Run([&] { return manager.GetPartitionCount() > index; }));
    auto* holder = new wxFrame(main, wxID_ANY, "hidden panels");
    auto* panel = new CPartitionCtrl(holder, wxID_ANY, true);
    panel->SetPartitionIndex(index);
    panel->SetCommand(&manager);
    panel->SetProgress(&m_progress);
    SViewSettings view;
    view.m_itemNoun = "sample";
    view.SetFlag(SViewSettings::kEditCategories, true);
    panel->SetViewSettings(view);
    manager.GetPartitionState(index);
    ASSERT_TRUE(Run([&] { return panel->GetState() == 0 && panel->GetPartition().m_name == "Samp Lib"; }));
    CLibrarianCtrl* librarian = panel->GetList(0);
    // The limit stored in the simulated partition has to reach the librarian unchanged. The new
    // names fit: "Renamed Second" has 14 characters.
    EXPECT_EQ(librarian->GetInfo().m_value4, 24u);

    wxString folder = wxFileName::CreateTempFileName("vask-librarian");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(WriteSample(folder, "First"));
    files.Add(WriteSample(folder, "Second"));
    EXPECT_EQ(librarian->Download({index, 0, -1}, files, 0), 0);
    // Waiting for the ready state as well keeps the rename from starting while the download is
    // still being finished.
    ASSERT_TRUE(Run([&] { return librarian->GetFiles().GetCount() >= 2 && panel->GetState() == 0; }));

    std::vector<SFileLocation> sent;
    for (const auto& [location, file] : librarian->GetFiles()) {
        if (file->GetName() == "First" || file->GetName() == "Second")
            sent.push_back(location);
    }
    ASSERT_EQ(sent.size(), 2u);
    // RenameSelection works on the selected rows, so both files are selected by their locations
    // first.
    librarian->GetFileList()->SelectLocations(sent);
    std::vector<wxString> asked;
    // Takes the place of the dialog: it is called once for each file, fills in the new name and
    // category through the references and accepts by returning true.
    librarian->SetRenameAsk([&](const SFileLocation&, const wxString& name, int32_t, wxString& newName,
                                int32_t& newCategory) {
        asked.push_back(name);
        newName = "Renamed " + name;
        newCategory = 3;
        return true;
    });
    librarian->RenameSelection();
    // Both questions have been asked by the time RenameSelection returns, while the changes reach
    // the instrument during the next wait.
    EXPECT_EQ(asked.size(), 2u);
    // Looks into the simulator's storage, not the program's copy, so it proves that the names
    // arrived. Each match adds one, and both files must match.
    auto renamed = [&] {
        int found = 0;
        for (const auto& [key, file] : stored.files)
            found += file.name == "Renamed First" || file.name == "Renamed Second";
        return found == 2;
    };
    ASSERT_TRUE(Run([&] { return renamed() && panel->GetState() == 0; })) << m_progress.texts.back();
    // Asks for a fresh state, since the next check reads name and category from the librarian's
    // own list.
    manager.GetPartitionState(index);
    ASSERT_TRUE(Run([&] {
        int found = 0;
        for (const auto& [location, file] : librarian->GetFiles())
            found += file->GetName().StartsWith("Renamed ") && file->GetCategory() == 3;
        return found == 2 && panel->GetState() == 0;
    }));
    EXPECT_TRUE(m_prompt.texts.empty());
    EXPECT_TRUE(m_progress.errors.empty());

    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    main->Close();
    EXPECT_TRUE(VaskTest::YieldUntil([] {
        wxTheApp->ProcessIdle();
        return App().GetMainFrame() == nullptr;
    }));
    App().CApp::OnExit();
}

// Rows dragged from the panel's own list (the drag itself is the toolkit's).
class COwnDrag : public IParentDragDrop {
public:
    // Reports a drag in progress, so that the drops below count as coming from the panel's own
    // list.
    bool IsDragging() override { return true; }
    int32_t GetDragCount() override { return 1; }
};

// In organise mode on the instrument: a block moved one slot down arrives there (the last
// file sent first), and a copy drag onto an occupied slot is refused with its box.
TEST_F(LibrarianOnInstrument, MovesByDraggingInOrganiseMode)
{
    const int32_t index = SampLibIndex();
    ASSERT_GE(index, 0);
    auto& stored = m_rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions()[size_t(index)];
    // The flags are set before OpenPanel, which plugs the instrument in and reads the partitions.
    stored.flags[1] = true;
    stored.flags[CLibrarianCtrl::kFlagDuplicate] = true;
    stored.flags[CLibrarianCtrl::kFlagMove] = true;
    SViewSettings view;
    view.m_itemNoun = "sample";
    CPartitionCtrl* panel = OpenPanel(view);
    ASSERT_NE(panel, nullptr);
    CLibrarianCtrl* librarian = panel->GetList(0);

    wxString folder = wxFileName::CreateTempFileName("vask-librarian");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    Kivo::FileManager::CLocalFileCollection first;
    first.Add(WriteSample(folder, "Alpha"));
    // Slots are fixed here, 0 for Alpha and 1 for Beta, because the moves below depend on exact
    // places.
    EXPECT_EQ(librarian->Download({index, 0, 0}, first, 0), 0);
    ASSERT_TRUE(Run([&] { return librarian->GetFiles().GetCount() == 1 && panel->GetState() == 0; }));
    Kivo::FileManager::CLocalFileCollection second;
    second.Add(WriteSample(folder, "Beta"));
    EXPECT_EQ(librarian->Download({index, 0, 1}, second, 0), 0);
    ASSERT_TRUE(Run([&] { return librarian->GetFiles().GetCount() == 2 && panel->GetState() == 0; }));
    // Reads bank 0 of the simulator's storage and gives an empty string for a free slot.
    auto nameAt = [&](int32_t location) {
        const auto* file = stored.Find(0, location);
        return file ? file->name : std::string();
    };
    ASSERT_EQ(nameAt(0), "Alpha");
    ASSERT_EQ(nameAt(1), "Beta");

    COwnDrag drag;
    librarian->GetFileList()->SetParentDragDrop(&drag);
    librarian->SetOrganizeMode(true);
    IDListDataObject block(index);
    block.AddLocation(0, 0);
    block.AddLocation(0, 1);
    // Slots 0 and 1 dropped on slot 1 shift by one: Beta goes from 1 to 2, then Alpha from 0 to 1.
    // In the other order Alpha would meet a slot that Beta still holds.
    EXPECT_EQ(librarian->DropLocations({index, 0, 1}, block, wxDragMove), wxDragMove);
    ASSERT_TRUE(Run([&] { return nameAt(2) == "Beta" && nameAt(1) == "Alpha" && panel->GetState() == 0; }))
        << nameAt(0) << "|" << nameAt(1) << "|" << nameAt(2);
    EXPECT_EQ(nameAt(0), "");

    // A copy onto an occupied slot: refused before anything is sent.
    IDListDataObject copy(index);
    copy.AddLocation(0, 1);
    // Alpha is now in slot 1 and Beta in slot 2, so this copy aims at an occupied slot.
    EXPECT_EQ(librarian->DropLocations({index, 0, 2}, copy, wxDragCopy), wxDragNone);
    EXPECT_EQ(m_progress.texts.back(), "Duplicate failed: The destination is occupied.");
    // The refusal is reported through the progress object and not as a prompt, so the prompt list
    // stays empty to the end.
    ASSERT_EQ(m_progress.errors.size(), 1u);
    EXPECT_EQ(m_progress.errors[0], "Duplicate Failed: The duplicate operation could not be completed since the "
                                    "destination is occupied.\n\nPlease try again with an empty destination.");
    // Onto a free slot the copy arrives.
    EXPECT_EQ(librarian->DropLocations({index, 0, 5}, copy, wxDragCopy), wxDragCopy);
    ASSERT_TRUE(Run([&] { return nameAt(5) == "Alpha" && panel->GetState() == 0; }));
    EXPECT_TRUE(m_prompt.texts.empty());
    // The drag object is local to this test, while the list lives until TearDown, so the list gets
    // the panel back as its drag source.
    librarian->GetFileList()->SetParentDragDrop(panel);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace
