// The partition panel, the bank list and the librarian windows over a scripted file
// manager, a recording progress object and a scripted prompt: usage display, command
// forwarding, cancel button, questions, search, delete, duplicate, download, events.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/filemanager/view/ui/DlgRename.h"
#include "kivo/zip/Archive.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/art/BitmapCache.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "programs/convert/frontend/DownloadConversion.h"
#include "tests/kivo/filemanager/util/TranscodeFixture.h"
#include "tests/kivo/filemanager/view/logic/ListFixtures.h"
#include "tests/support/FakeFileManager.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

using namespace ListTest;
using Kivo::FileManager::SCommandResult;
using Kivo::FileManager::SPartitionInfo;

namespace {

// Keeps every text, error and cancel change in order, so a test can check how often and in which
// order the panel reported, not just the last state. Setting cancelled plays the user's press on
// Cancel during a long operation.
class CRecordingProgress : public Kivo::ProtocolManager::IProgress {
public:
    void SetStatusText(const wxString& text) override { texts.push_back(text); }
    void ShowError(const wxString& message, const wxString& caption) override { errors.emplace_back(message, caption); }
    void EnableCancel(bool enable) override { cancel.push_back(enable); }
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    // True: the user has pressed Cancel.
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return cancelled; }
    // An empty result means either that nothing was reported or that the line was cleared; tests
    // that must tell these apart compare texts itself.
    wxString Last() const { return texts.empty() ? wxString() : texts.back(); }

    std::vector<wxString> texts;
    std::vector<std::pair<wxString, wxString>> errors;
    std::vector<bool> cancel;
    bool cancelled = false;
};

// Records the panel's and the librarian's outgoing events.
class CEventCounter {
public:
    void Watch(wxWindow* window, const wxEventTypeTag<wxCommandEvent>& type)
    {
        // The lambda refers to the event tag it was given, so the tag has to live as long as the
        // binding; the tests pass the global event types.
        window->Bind(type, [this, &type](wxCommandEvent& event) {
            seen.emplace_back(type, event.GetInt(), event.GetString());
            // Without Skip the event would stop here and not reach other handlers or parent
            // windows.
            event.Skip();
        });
    }
    int Count(wxEventType type) const
    {
        // Compares the first tuple element, the event type; the second and third are the event's
        // number and text.
        return int(std::count_if(seen.begin(), seen.end(), [&](const auto& e) { return std::get<0>(e) == type; }));
    }
    std::vector<std::tuple<wxEventType, int, wxString>> seen;
};

// Makes a partition record with one bank per entry, each entry being the number of locations in
// it: {4, 4} gives "Bank A" and "Bank B" with four slots each.
SPartitionInfo SampleLibrary(std::vector<uint32_t> banks, uint32_t blockSize = 1048576)
{
    SPartitionInfo info;
    info.m_index = kPartition;
    info.m_name = "Samp Lib";
    info.m_bankCount = int32_t(banks.size());
    info.m_blockSize = blockSize;
    info.m_flags[1] = true;  // downloads supported
    for (size_t i = 0; i < banks.size(); ++i) {
        info.m_banks[i].SetLocationCount(banks[i]);
        info.m_banks[i].SetLabel(wxString::Format("Bank %c", char('A' + i)));
    }
    // Counted in blocks of m_blockSize bytes. At 1048576 bytes a block is 1 MB, so the panel shows
    // "10.0 MB used, 90.0 MB free": the 2 deleted blocks are added to the 88 free ones.
    info.m_usage.m_usedBlocks = 10;
    info.m_usage.m_deletedBlocks = 2;
    info.m_usage.m_freeBlocks = 88;
    return info;
}

class PartitionPanel : public ::testing::Test {
protected:
    PartitionPanel()
    {
        // The source reads m_libraryBanks when it is called, so a test can fill the list before it
        // connects. It captures the fixture, which is why the destructor puts an empty source in
        // its place.
        Kivo::FileManager::View::SetLibraryBanksSource([this](const wxString&) { return m_libraryBanks; });
        m_frame = new wxFrame(nullptr, wxID_ANY, "partition panel", wxDefaultPosition, wxSize(1100, 700));
        Build(true);
        m_frame->Show();
    }
    ~PartitionPanel() override
    {
        // The windows go first because they were given m_files. Pending events run after that, and
        // the shared source and selection are reset so that nothing is carried into the next test.
        delete m_frame;
        m_files.DeleteAll();
        wxTheApp->ProcessPendingEvents();
        Kivo::FileManager::View::SetLibraryBanksSource({});
        CSelectionDependencies::Get().Clear();
    }
    void Build(bool compact)
    {
        // A second call replaces the panel. The new one starts unconnected with the view settings
        // below, so the caller has to set its own view again and call Connect.
        if (m_panel)
            m_panel->Destroy();
        m_panel = new CPartitionCtrl(m_frame, wxID_ANY, compact);
        m_panel->SetPartitionIndex(kPartition);
        m_panel->SetCommand(&m_fm);
        m_panel->SetProgress(&m_progress);
        SViewSettings view;
        view.m_itemNoun = "sample";
        view.m_relatedNounPlural = "programs";
        view.SetFlag(SViewSettings::kUsedByOthers, true);
        m_panel->SetViewSettings(view);
        m_frame->Layout();
    }
    // Plays the arrival of a partition as the panel receives it: the state with its files, then
    // the ready text, then the events that these two queued. The record stays in m_info so that a
    // test can send the same state again.
    void Connect(const SPartitionInfo& info)
    {
        m_info = info;
        m_panel->OnPartitionState(kPartition, 0, m_info, m_files, wxString(), 0);
        m_panel->OnStateText(kPartition, 0, "Ready");
        wxTheApp->ProcessPendingEvents();
    }
    CLibrarianCtrl* Librarian() const { return m_panel->GetList(0); }
    std::vector<std::string> Calls(const std::string& op) const
    {
        std::vector<std::string> out;
        for (const auto& call : m_fm.m_calls) {
            // Matches the start of the recorded call, so the arguments need not be known;
            // "Download" would also find "DownloadFiles". The calls come back in the order in
            // which they were made.
            if (call.rfind(op, 0) == 0)
                out.push_back(call);
        }
        return out;
    }
    // Waits until the list of the first librarian has painted on screen.
    void WaitForPaint()
    {
        // Counts paints of the row window, not of the frame, because the rows are what a picture
        // must show. The counter is local, so the handler is unbound before the function ends.
        int paints = 0;
        auto* rows = Librarian()->GetFileList()->GetRowWindow();
        auto count = [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        };
        rows->Bind(wxEVT_PAINT, count);
        // No blinking caret in the pictures.
        Librarian()->GetFileList()->SetFocus();
        m_frame->Layout();
        m_frame->Refresh();
        EXPECT_TRUE(VaskTest::YieldUntil([&] { return paints > 0 && m_frame->IsShownOnScreen(); }));
        rows->Unbind(wxEVT_PAINT, count);
    }
    void Select(CLibrarianCtrl* librarian, const std::vector<SFileLocation>& locations)
    {
        librarian->GetFileList()->SelectLocations(locations);
        // Selection changes can be queued as events; they are delivered here so that the checks
        // that follow see their effect.
        wxTheApp->ProcessPendingEvents();
    }

    // Time moves only by Advance, so the search delay and the drop timer can be tested to the
    // millisecond without waiting.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    VaskTest::CScopedPrompt m_prompt;
    PMTest::CFakeFileManager m_fm;
    CRecordingProgress m_progress;
    std::vector<SLibraryBankRow> m_libraryBanks;
    wxFrame* m_frame = nullptr;
    CPartitionCtrl* m_panel = nullptr;
    SPartitionInfo m_info;
    CFileMapOwner m_files;
};

TEST_F(PartitionPanel, NewPanelShowsNothingConnectedAndRegistersOnce)
{
    EXPECT_EQ(m_panel->GetUsageText()->GetLabel(), "-- MB used, -- MB free");
    EXPECT_EQ(m_panel->GetGauge()->GetToolTipText(), "No synth connected");
    // Used and free together are zero, so the gauge has nothing to show before a partition is
    // known.
    EXPECT_EQ(m_panel->GetGauge()->GetUsed() + m_panel->GetGauge()->GetFree(), 0.0);
    EXPECT_FALSE(Librarian()->GetFileList()->IsEnabled());
    EXPECT_FALSE(m_panel->GetUsageText()->IsEnabled());
    // The notice area starts hidden with its own texts and the cache's bulb and triangle.
    EXPECT_EQ(m_panel->GetNoticeText()->GetLabel(),
              " WARNING: One or more sounds seem to be broken. \n Please delete the broken sounds and restart your "
              "Vask unit. ");
    EXPECT_EQ(m_panel->GetButton(1)->GetLabel(), "Button 1");
    EXPECT_EQ(m_panel->GetButton(2)->GetLabel(), "Button 2");
    Kivo::Art::CBitmapCache& icons = Kivo::Art::CBitmapCache::Get();
    const auto sameImage = [](const wxBitmap& shown, const wxBitmap& cached) {
        // The sizes are compared first because std::equal below takes its length from the first
        // image alone.
        if (!shown.IsOk() || !cached.IsOk() || shown.GetSize() != cached.GetSize())
            return false;
        const wxImage a = shown.ConvertToImage();
        const wxImage b = cached.ConvertToImage();
        // Compares the RGB data, three bytes a pixel; wxImage keeps an alpha channel apart, so
        // transparency is not compared.
        return std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3u, b.GetData());
    };
    EXPECT_TRUE(sameImage(m_panel->GetInfoIcon()->GetBitmap(), icons.GetBitmap32(3)));
    EXPECT_TRUE(sameImage(m_panel->GetWarningIcon()->GetBitmap(), icons.GetBitmap32(2)));
    // The labels checked above are set although nothing of the notice area is shown yet.
    for (wxWindow* window : {static_cast<wxWindow*>(m_panel->GetNoticeText()),
                             static_cast<wxWindow*>(m_panel->GetInfoIcon()), static_cast<wxWindow*>(m_panel->GetButton(1))})
        EXPECT_FALSE(window->IsShown());
    // A librarian as constructed, before any set-up.
    auto* fresh = new CLibrarianCtrl(m_frame);
    EXPECT_EQ(fresh->GetStatusLabel()->GetLabel(), "Not Connected");
    EXPECT_EQ(fresh->GetViewSettings().m_itemNoun, "sound");
    EXPECT_EQ(fresh->GetViewSettings().m_relatedNoun, "sound");
    EXPECT_EQ(fresh->GetViewSettings().m_relatedNounPlural, "sounds");
    EXPECT_EQ(fresh->GetViewSettings().m_extra, (std::array<bool, 6>{false, false, false, false, true, true}));
    EXPECT_EQ(fresh->GetHeaders(), wxArrayString());
    EXPECT_EQ(fresh->GetName(), "LibrarianCtrl");
    // An index without a partition leaves a single column that holds the message, where a valid
    // one gives a header per column.
    fresh->SetPartitionIndex(-1);
    EXPECT_EQ(fresh->GetHeaders().size(), 1u);
    EXPECT_EQ(fresh->GetHeaders()[0], "No valid datatype");
    fresh->Destroy();
    // The panel registers itself; its lists register with the panel, which keeps nothing.
    EXPECT_EQ(Calls("AddCallback"), (std::vector<std::string>{"AddCallback 2"}));
    // The librarian is never disabled through Enable.
    Librarian()->Enable(false);
    EXPECT_TRUE(Librarian()->IsEnabled());
}

TEST_F(PartitionPanel, UsageAfterPartitionStateAndDisconnect)
{
    Connect(SampleLibrary({4, 4}));
    EXPECT_EQ(m_panel->GetUsageText()->GetLabel(), "10.0 MB used, 90.0 MB free");
    // The tool tip names the deleted part that the label counts as free, and the gauge below keeps
    // 88 free blocks without it.
    EXPECT_EQ(m_panel->GetGauge()->GetToolTipText(), "10.0 MB used, 90.0 MB free (of which 2.0 MB deleted)");
    EXPECT_DOUBLE_EQ(m_panel->GetGauge()->GetFree(), 88.0);
    EXPECT_DOUBLE_EQ(m_panel->GetGauge()->GetUsed(), 10.0);
    EXPECT_TRUE(m_panel->HasDeletedSpace());
    EXPECT_TRUE(Librarian()->GetFileList()->IsEnabled());
    // In bytes and with deleted space included: 88 free and 2 deleted blocks of 1 MiB are 90 <<
    // 20.
    EXPECT_EQ(m_panel->GetAvailableBytes(), uint64_t(90) << 20);

    // Notice kind 2 shows the triangle and kind 1 is used elsewhere for the other look. The empty
    // second label goes with a second button that is not wanted.
    m_panel->SetNotice({2, "Card almost full", "Clean", "", true, false});
    EXPECT_TRUE(m_panel->GetWarningIcon()->IsShown());
    EXPECT_FALSE(m_panel->GetInfoIcon()->IsShown());
    EXPECT_TRUE(m_panel->GetButton(1)->IsShown());
    // State 4 undoes everything the partition state brought: the usage, the notice area and the
    // enabled list.
    m_panel->OnStateText(kPartition, 4, "Disconnected");
    EXPECT_EQ(m_panel->GetUsageText()->GetLabel(), "-- MB used, -- MB free");
    EXPECT_EQ(m_panel->GetGauge()->GetToolTipText(), "No synth connected");
    EXPECT_FALSE(m_panel->GetWarningIcon()->IsShown());
    EXPECT_FALSE(m_panel->GetNoticeText()->IsShown());
    EXPECT_FALSE(m_panel->GetButton(1)->IsShown());
    EXPECT_FALSE(Librarian()->GetFileList()->IsEnabled());

    // A failed state resets the texts and clears the tool tip.
    Connect(SampleLibrary({4, 4}));
    // State 3 comes with a full record and file map, yet the usage and the deleted space are taken
    // as unknown.
    m_panel->OnPartitionState(kPartition, 3, m_info, m_files, wxString(), 0);
    EXPECT_EQ(m_panel->GetUsageText()->GetLabel(), "-- MB used, -- MB free");
    EXPECT_FALSE(m_panel->HasDeletedSpace());
}

TEST_F(PartitionPanel, CommandsForwardedOrRefused)
{
    using Kivo::FileManager::ICommand;
    // Called through the interface, as the panel's lists do, so the test covers what a list gets
    // when it takes the panel for the file manager.
    ICommand& command = *m_panel;
    const Kivo::FileManager::TLocations one{{kPartition, 0, 1}};
    const Kivo::FileManager::CLocalFileCollection files;
    // Two results that differ from the fake's usual 0 show that the panel hands back the answer it
    // got and does not make up its own.
    m_fm.m_answers = {{"Delete", 7}, {"Erase", 9}};
    struct SCase {
        const char* what;
        std::function<int32_t()> call;
        int32_t result;
        // Commands with null are answered by the panel itself with the fixed result in the table,
        // 0, 18 or 4, and must not reach the file manager.
        const char* forwarded;  // null: nothing forwarded
    } cases[] = {
        {"AddCallback", [&] { return command.AddCallback(kPartition, nullptr); }, 0, nullptr},
        {"Download", [&] { return command.Download({}, files, 0); }, 18, nullptr},
        {"SetDependency", [&] { return command.SetDependency(one[0], {}); }, 4, nullptr},
        {"Convert", [&] { return command.Convert(one); }, 4, nullptr},
        {"Upload", [&] { return command.Upload(one, 1, "/tmp/x"); }, 0, "Upload [2.0.1] 1 "},
        {"DownloadFiles", [&] { return command.DownloadFiles(one[0], files, 3); }, 0, "DownloadFiles 2.0.1 3"},
        {"Delete", [&] { return command.Delete(one); }, 7, "Delete [2.0.1]"},
        {"Swap", [&] { return command.Swap(one, one); }, 0, "Swap [2.0.1] [2.0.1]"},
        {"Move", [&] { return command.Move(one, one); }, 0, "Move [2.0.1] [2.0.1]"},
        {"Copy", [&] { return command.Copy(one, one); }, 0, "Copy [2.0.1] [2.0.1]"},
        {"Erase", [&] { return command.Erase(kPartition); }, 9, "Erase 2"},
        {"Format", [&] { return command.Format(kPartition); }, 0, "Format 2"},
        {"GetDependency", [&] { return command.GetDependency(one); }, 0, "GetDependency [2.0.1]"},
        {"GetPartitionState", [&] { return command.GetPartitionState(kPartition); }, 0, "GetPartitionState 2"},
        {"SetFocus", [&] { return command.SetFocus(one[0]); }, 0, "SetFocus 2.0.1"},
        {"GetFocus", [&] { return command.GetFocus(kPartition); }, 0, "GetFocus 2"},
        {"UploadStream", [&] { return command.UploadStream(one[0], nullptr); }, 0, "UploadStream 2.0.1 none"},
        {"SetFileProps", [&] { wxArrayString names;
                                  names.Add("x");
                                  return command.SetFileProps(1, one, names, {}); }, 0, "SetFileProps 1 [2.0.1] x"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison also fails when a command is forwarded twice or
        // brings another one along.
        m_fm.m_calls.clear();
        EXPECT_EQ(c.call(), c.result) << c.what;
        if (c.forwarded)
            EXPECT_EQ(m_fm.m_calls, (std::vector<std::string>{c.forwarded})) << c.what;
        else
            EXPECT_TRUE(m_fm.m_calls.empty()) << c.what;
    }
    EXPECT_EQ(command.GetResultText(1), "Instrument is not ready");
    EXPECT_EQ(command.GetErrorText(), "fake last error");
}

TEST_F(PartitionPanel, FormatCleanAndRefreshTexts)
{
    Connect(SampleLibrary({4, 4}));
    m_fm.m_calls.clear();
    // No answer is scripted here, and the panel takes the outcome as a refusal: it returns 0,
    // reports the cancel and sends no command.
    EXPECT_EQ(m_panel->FormatPartition(), 0);
    ASSERT_EQ(m_prompt.m_prompt.m_boxes.size(), 1u);
    const auto& box = m_prompt.m_prompt.m_boxes[0];
    EXPECT_EQ(box.m_text, "Are you sure you want to format the Samp Lib partition? All files will be lost.");
    EXPECT_EQ(box.m_title, "Format");
    // Only the named bits are compared. wxNO_DEFAULT matters most, since it keeps Enter from
    // formatting the partition.
    EXPECT_EQ(box.m_style & (wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    EXPECT_EQ(m_progress.Last(), "Format cancelled.");
    EXPECT_TRUE(Calls("Format").empty());

    // One answer for each of the two questions that follow. The first format is accepted and
    // returns 1; the second is confirmed as well but refused by the file manager, and returns 0.
    m_prompt.m_prompt.m_answers = {wxYES, wxYES};
    EXPECT_EQ(m_panel->FormatPartition(), 1);
    m_fm.m_answers["Format"] = 4;
    EXPECT_EQ(m_panel->FormatPartition(), 0);
    EXPECT_EQ(m_progress.Last(), "Unable to issue format command.");

    m_fm.m_answers["Erase"] = 4;
    EXPECT_FALSE(m_panel->CleanPartition());
    EXPECT_EQ(m_progress.Last(), "Unable to issue erase command.");
    // Code 1 is turned into words by the file manager's own result text, which the panel puts
    // after "Refresh failed: ".
    m_fm.m_answers["GetPartitionState"] = 1;
    m_panel->RefreshPartition();
    EXPECT_EQ(m_progress.Last(), "Refresh failed: Instrument is not ready");
    // F5 in a list reaches the same refresh.
    wxCommandEvent refresh(EVT_FILE_LIST_REFRESH, CFileListCtrl::kWindowId);
    refresh.SetEventObject(Librarian()->GetFileList());
    // The expected text is the one already shown, so the list is emptied first; otherwise the
    // check would pass without any refresh.
    m_progress.texts.clear();
    Librarian()->GetFileList()->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(m_progress.Last(), "Refresh failed: Instrument is not ready");
}

TEST_F(PartitionPanel, CancelButtonAndHeldBackTexts)
{
    Connect(SampleLibrary({4, 4}));
    // Connecting may have switched the button already; only the changes from here on are compared.
    m_progress.cancel.clear();
    // Operation 2, a download, switches the cancel button on. The completion adds no entry, and
    // operation 9 switches it off, which gives {true, false}.
    m_panel->OnStarted(kPartition, 2, "Downloading Pad");
    EXPECT_EQ(m_progress.Last(), "Downloading Pad");
    m_panel->OnCompleted({2, 0, {kPartition, 0, 1}, "Download completed successfully.", ""});
    EXPECT_EQ(m_progress.Last(), "Download completed successfully.");
    m_panel->OnStarted(kPartition, 9, "Cleaning");  // Clean without progress reports
    EXPECT_EQ(m_progress.cancel, (std::vector<bool>{true, false}));

    // Location-counted: the first start shows, later ones hide; the last text waits for ready.
    SPartitionInfo counted = SampleLibrary({50, 50});
    // Such a partition counts files instead of bytes, so its usage reads "0 / 100 used" further
    // down: two banks of 50 locations and an empty file map.
    counted.m_flags[SPartitionInfo::kByteCountedInFiles] = true;
    Connect(counted);
    m_progress.cancel.clear();
    m_progress.texts.clear();
    m_panel->OnStarted(kPartition, 2, "one");
    m_panel->OnCompleted({2, 0, {kPartition, 0, 1}, "first done", ""});
    m_panel->OnStarted(kPartition, 2, "two");
    m_panel->OnCompleted({2, 0, {kPartition, 0, 2}, "second done", ""});
    // Both completion texts are held back: only the texts of the two starts have been shown at
    // this point.
    EXPECT_EQ(m_progress.texts, (std::vector<wxString>{"one", "two"}));
    m_panel->OnStateText(kPartition, 0, "Ready");
    // The ready state releases the held text, and the line ends with that of the last completion.
    EXPECT_EQ(m_progress.Last(), "second done");
    EXPECT_EQ(m_progress.cancel, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(m_panel->GetUsageText()->GetLabel(), "0 / 100 used");
}

TEST_F(PartitionPanel, ListsSelectionAndEvents)
{
    Put(m_files, MakeFile("Pad", 0, 0));
    Put(m_files, MakeFile("Bass", 1, 1));
    SViewSettings view;
    // The view must allow a second list before dual view is switched on; GetList(1) is used from
    // here on.
    view.SetFlag(SViewSettings::kSecondListAllowed, true);
    m_panel->SetViewSettings(view);
    m_panel->SetDualView(true);
    Connect(SampleLibrary({4, 4}));
    CEventCounter events;
    // Watched at the frame because command events travel up through the parents, so what arrives
    // here is what a page around the panel would get.
    for (const auto* type : {&EVT_PARTITION_CHANGED, &EVT_PARTITION_SUBSTITUTE, &EVT_PARTITION_SUBSTITUTE_FILE,
                             &EVT_PARTITION_RELINK, &EVT_PARTITION_RELINK_WITH, &EVT_PARTITION_BUTTON1,
                             &EVT_PARTITION_BUTTON2, &EVT_PARTITION_BUSY})
        events.Watch(m_frame, *type);

    CLibrarianCtrl* second = m_panel->GetList(1);
    Select(Librarian(), {{kPartition, 0, 0}});
    EXPECT_EQ(m_panel->GetActiveList(), 0);
    // A selection in one list makes it the active one and clears the other, so the panel has one
    // selection at a time and GetSelection reads it from the active list.
    Select(second, {{kPartition, 1, 1}});
    EXPECT_EQ(m_panel->GetActiveList(), 1);
    std::vector<SFileLocation> selection;
    Librarian()->GetSelectedLocations(selection);
    EXPECT_TRUE(selection.empty());
    m_panel->GetSelection(selection);
    EXPECT_EQ(selection, (std::vector<SFileLocation>{{kPartition, 1, 1}}));
    // A lower bound, since one selection may raise the event more than once.
    EXPECT_GE(events.Count(EVT_PARTITION_CHANGED), 2);

    m_panel->SelectAll(true);
    m_panel->GetSelection(selection);
    EXPECT_EQ(selection.size(), 2u);

    // Each relayed event of the table.
    const auto send = [&](const wxEventType& type, int value, const wxString& text) {
        // The event is made to look as if the first list had sent it; the panel answers with its
        // own event type and carries over the number and the text.
        wxCommandEvent event(type, CPartitionCtrl::kList1Id);
        event.SetEventObject(Librarian());
        event.SetInt(value);
        event.SetString(text);
        Librarian()->GetEventHandler()->ProcessEvent(event);
    };
    send(EVT_LIBRARIAN_SUBSTITUTE, 0, "");
    send(EVT_LIBRARIAN_SUBSTITUTE_FILE, 0, "/tmp/a.wav");
    send(EVT_LIBRARIAN_RELINK, 0, "");
    send(EVT_LIBRARIAN_RELINK_WITH, 3, "");
    // State 2 is passed on as the busy event, which is counted below with the relayed ones.
    m_panel->OnStateText(kPartition, 2, "Feature starting...");
    wxCommandEvent click(wxEVT_BUTTON, CPartitionCtrl::kButton1Id);
    m_panel->GetButton(1)->GetEventHandler()->ProcessEvent(click);
    wxCommandEvent click2(wxEVT_BUTTON, CPartitionCtrl::kButton2Id);
    m_panel->GetButton(2)->GetEventHandler()->ProcessEvent(click2);
    EXPECT_EQ(events.Count(EVT_PARTITION_SUBSTITUTE), 1);
    EXPECT_EQ(events.Count(EVT_PARTITION_SUBSTITUTE_FILE), 1);
    EXPECT_EQ(events.Count(EVT_PARTITION_RELINK), 1);
    EXPECT_EQ(events.Count(EVT_PARTITION_RELINK_WITH), 1);
    EXPECT_EQ(events.Count(EVT_PARTITION_BUSY), 1);
    EXPECT_EQ(events.Count(EVT_PARTITION_BUTTON1), 1);
    EXPECT_EQ(events.Count(EVT_PARTITION_BUTTON2), 1);
    for (const auto& [type, value, text] : events.seen) {
        // The payload is checked only for the two events that carry one; for the others the count
        // is enough.
        if (type == EVT_PARTITION_SUBSTITUTE_FILE) {
            EXPECT_EQ(text, "/tmp/a.wav");
        }
        if (type == EVT_PARTITION_RELINK_WITH) {
            EXPECT_EQ(value, 3);
        }
    }
}

TEST_F(PartitionPanel, LibrarianSearchRunsOnceAfterTheDelay)
{
    Put(m_files, MakeFile("Pad soft", 0, 0));
    Put(m_files, MakeFile("Pad hard", 0, 1));
    Put(m_files, MakeFile("Bass", 1, 0));
    Connect(SampleLibrary({4, 4}));
    // With every bank shown, the match counts below take in "Bass" from the second bank too.
    Librarian()->SelectBank(-1);
    CEventCounter events;
    events.Watch(m_frame, EVT_PARTITION_CHANGED);
    m_progress.texts.clear();

    wxSearchCtrl* search = Librarian()->GetSearch();
    // Each change starts the 250 ms delay anew, so five quick entries lead to one search, for the
    // last text. "basso" is in no name, hence no matches; a search for "bass" would have found
    // one.
    for (const char* text : {"b", "ba", "bas", "bass", "basso"})
        search->SetValue(text);
    // One millisecond before the delay ends nothing may have been searched yet.
    m_clock.Advance(249);
    EXPECT_TRUE(m_progress.texts.empty());
    m_clock.Advance(1);
    EXPECT_EQ(m_progress.texts, (std::vector<wxString>{"Found no matches"}));
    EXPECT_EQ(events.Count(EVT_PARTITION_CHANGED), 1);

    // The search ignores case and looks anywhere in the name: "PAD" finds "Pad soft" and "Pad
    // hard", and "a" finds all three.
    const struct {
        const char* text;
        const char* status;
        int32_t rows;
    } cases[] = {{"bass", "Found 1 matches", 1}, {"PAD", "Found 2 matches", 2}, {"a", "Found 3 matches", 3}};
    for (const auto& c : cases) {
        search->SetValue(c.text);
        m_clock.Advance(250);
        EXPECT_EQ(m_progress.Last(), c.status);
        EXPECT_EQ(Librarian()->GetMatchCount(), c.rows);
    }
    // Emptying clears the status line once; again changes nothing.
    m_progress.texts.clear();
    search->SetValue("");
    m_clock.Advance(250);
    search->SetValue("");
    m_clock.Advance(250);
    // A single empty entry: the second emptying did not write to the status line again.
    EXPECT_EQ(m_progress.texts, (std::vector<wxString>{""}));

    // Escape empties the box and the status line.
    search->SetValue("pad");
    m_clock.Advance(250);
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(search);
    // The key goes straight to the control's handler, so no real keyboard focus is needed.
    search->GetEventHandler()->ProcessEvent(escape);
    EXPECT_TRUE(search->GetValue().empty());
    EXPECT_EQ(m_progress.Last(), "");
    // The clock is not advanced after Escape, so all rows must be back at once, without the search
    // delay.
    EXPECT_EQ(Librarian()->GetMatchCount(), 3);
}

TEST_F(PartitionPanel, LibrarianRefreshAndBanks)
{
    EXPECT_EQ(Librarian()->GetHeaders()[1], "Location");
    Put(m_files, MakeFile("Pad", 0, 0));
    Put(m_files, MakeFile("Bass", 1, 0));
    SPartitionInfo info = SampleLibrary({4, 4});
    // Flag byte 8 changes the heading of the location column, which is why the header is compared
    // before and after connecting.
    info.m_flags[8] = true;
    Connect(info);
    EXPECT_EQ(Librarian()->GetHeaders()[1], "FFSID");
    // One entry for each of the two banks and one for all of them.
    EXPECT_EQ(Librarian()->GetBankChoice()->GetCount(), 3u);
    EXPECT_TRUE(Librarian()->IsShowingAll());
    EXPECT_EQ(Librarian()->GetMatchCount(), 2);
    Librarian()->SelectBank(1);
    EXPECT_EQ(Librarian()->GetMatchCount(), 1);
    // Headers only keeps the rows.
    Librarian()->UpdateList(true);
    EXPECT_EQ(Librarian()->GetFileList()->GetItemCount(), 1);

    // A completed Move into a bank not shown is not remembered; into the shown one it is.
    Librarian()->OnCompleted({7, 0, {kPartition, 0, 3}, "", ""});
    EXPECT_FALSE(Librarian()->HasPendingSelection());
    Librarian()->OnCompleted({7, 0, {kPartition, 1, 3}, "", ""});
    EXPECT_TRUE(Librarian()->HasPendingSelection());

    // A disconnect empties the list and forgets the counts and the pending selection.
    m_panel->OnStateText(kPartition, 4, "Disconnected");
    EXPECT_EQ(Librarian()->GetFiles().GetCount(), 0u);
    EXPECT_TRUE(Librarian()->GetBankFileCounts().empty());
    EXPECT_FALSE(Librarian()->HasPendingSelection());
    // A failed state shows an empty list.
    Connect(info);
    EXPECT_EQ(Librarian()->GetFiles().GetCount(), 2u);
    // The same map of two files is passed with state 3; the state decides, not the files.
    Librarian()->OnPartitionState(kPartition, 3, info, m_files, wxString(), 0);
    EXPECT_EQ(Librarian()->GetFiles().GetCount(), 0u);
    EXPECT_EQ(Librarian()->GetFileList()->GetItemCount(), 0);
}

TEST_F(PartitionPanel, LibraryCategoriesFilterOneBank)
{
    // The category keys are also written into the files below, and the last file has key 0, which
    // stands for no category.
    m_libraryBanks = {{"Strings", 0x00010002}, {"Pads", 0x00030004}};
    Put(m_files, MakeFile("Violin", 0, 0, 100, 0, 1, 0, 0x00010002));
    Put(m_files, MakeFile("Warm", 0, 1, 100, 0, 1, 0, 0x00030004));
    Put(m_files, MakeFile("Plain", 0, 2, 100, 0, 1, 0, 0));
    Connect(SampleLibrary({64}));
    // The keys follow the order of the rows, with -1 for all categories at the end. They take the
    // place of the bank choice, which is hidden here.
    EXPECT_EQ(Librarian()->GetLibraryKeys(), (std::vector<int32_t>{0x00010002, 0x00030004, -1}));
    EXPECT_FALSE(Librarian()->GetBankChoice()->IsShown());
    // Index 0 is "Strings": "Violin" matches by its key and "Plain" is shown with every category,
    // while "Warm" is left out.
    Librarian()->OnBankSelected(0);
    EXPECT_EQ(Librarian()->GetMatchCount(), 2);  // its category and the uncategorised one
    Librarian()->OnBankSelected(2);
    EXPECT_EQ(Librarian()->GetMatchCount(), 3);
    // -1 is kept as an unsigned value, so it has to be cast for the comparison.
    EXPECT_EQ(Librarian()->GetCategoryFilter(), (std::vector<uint32_t>{uint32_t(-1)}));
}

TEST_F(PartitionPanel, DeleteQuestionsAndResults)
{
    Put(m_files, MakeFile("Pad", 0, 0));
    Put(m_files, MakeFile("Bass", 0, 1));
    Put(m_files, MakeFile("Lead", 0, 2));
    Connect(SampleLibrary({4, 4}));
    auto& prompt = m_prompt.m_prompt;
    // Without a scripted answer the question counts as declined. For one file it names the file;
    // for several, below, it gives their number and the plural.
    EXPECT_FALSE(Librarian()->DeleteFiles({{kPartition, 0, 0}}));
    ASSERT_EQ(prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_boxes[0].m_text, "Are you sure you want to delete the sample \"Pad\"?");
    EXPECT_EQ(prompt.m_boxes[0].m_title, "Delete");
    EXPECT_EQ(prompt.m_boxes[0].m_style & (wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION),
              wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    EXPECT_EQ(m_progress.Last(), "Delete cancelled.");
    EXPECT_TRUE(Calls("Delete").empty());

    // An answer for each of the next two questions; the second of them is confirmed so that the
    // command is sent and its refusal can be seen.
    prompt.m_answers = {wxYES, wxYES};
    EXPECT_TRUE(Librarian()->DeleteFiles({{kPartition, 0, 0}, {kPartition, 0, 1}, {kPartition, 0, 2}}));
    EXPECT_EQ(prompt.m_boxes.back().m_text, "Are you sure you want to delete these 3 samples?");
    // One command with all locations, not one command for each file.
    EXPECT_EQ(Calls("Delete"), (std::vector<std::string>{"Delete [2.0.0 2.0.1 2.0.2]"}));
    m_fm.m_answers["Delete"] = 5;
    EXPECT_FALSE(Librarian()->DeleteFiles({{kPartition, 0, 1}}));
    // The status line explains the result code, while the box shows the file manager's last error.
    EXPECT_EQ(m_progress.Last(), "Delete failed: Input argument error");
    ASSERT_EQ(m_progress.errors.size(), 1u);
    EXPECT_EQ(m_progress.errors[0], std::make_pair(wxString("fake last error"), wxString("Delete Failed")));

    // A completed delete queues the updated event, which the panel relays.
    CEventCounter events;
    events.Watch(m_frame, EVT_PARTITION_CHANGED);
    Librarian()->OnCompleted({5, 0, {kPartition, 0, 1}, "", ""});
    // The event is queued and not sent from within the callback, so nothing has arrived before the
    // pending events are handled.
    EXPECT_EQ(events.Count(EVT_PARTITION_CHANGED), 0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events.Count(EVT_PARTITION_CHANGED), 1);
}

TEST_F(PartitionPanel, DuplicateDownloadAndFocus)
{
    Put(m_files, MakeFile("Pad", 0, 2));
    Put(m_files, MakeFile("Bass", 0, 3));
    Put(m_files, MakeFile("Lead", 1, 0));
    Connect(SampleLibrary({4, 4}));
    Librarian()->SelectBank(0);
    Select(Librarian(), {{kPartition, 0, 2}, {kPartition, 0, 3}});
    Librarian()->DuplicateSelection();
    // The search for free slots goes on behind the selection: after 0.3 comes bank 1, where "Lead"
    // holds slot 0, so the copies go to 1.1 and 1.2. The free slots 0.0 and 0.1 in front of the
    // selection are not taken.
    EXPECT_EQ(Calls("Copy"), (std::vector<std::string>{"Copy [2.0.2 2.0.3] [2.1.1 2.1.2]"}));
    // Only bank 0 was shown; the view changes to all banks, as the copies would have no visible
    // rows otherwise.
    EXPECT_TRUE(Librarian()->IsShowingAll());

    // A full partition fails without a copy.
    CFileMapOwner full;
    for (int location = 0; location < 2; ++location)
        Put(full, MakeFile(wxString::Format("F%d", location), 0, location));
    m_fm.m_calls.clear();
    // Two locations and two files, so there is no room for even one copy. The state goes to the
    // librarian alone; the panel keeps the earlier one.
    Librarian()->OnPartitionState(kPartition, 0, SampleLibrary({2}), full, wxString(), 0);
    Select(Librarian(), {{kPartition, 0, 1}});
    Librarian()->DuplicateSelection();
    EXPECT_TRUE(Calls("Copy").empty());
    EXPECT_EQ(m_progress.Last(), "Duplicate failed: Samp Lib partition does not contain enough empty locations");
    ASSERT_FALSE(m_progress.errors.empty());
    EXPECT_EQ(m_progress.errors.back(),
              std::make_pair(wxString("Duplicate failed since Samp Lib partition does not contain enough empty "
                                      "locations."),
                             wxString("Duplicate Failed")));

    // Select In Instrument: one row calls SetFocus; a refusal gives a status text only.
    m_fm.m_answers["SetFocus"] = 4;
    Librarian()->SelectInInstrument();
    EXPECT_EQ(Calls("SetFocus"), (std::vector<std::string>{"SetFocus 2.0.1"}));
    EXPECT_EQ(m_progress.Last(), "Focus failed: Generic error");
    // Two rows are selected now. The instrument can focus one file, so no further command is sent
    // and the count stays at one.
    Librarian()->SelectAll();
    Librarian()->SelectInInstrument();
    EXPECT_EQ(Calls("SetFocus").size(), 1u);

    // Downloads: unsupported partition, then the results.
    Kivo::FileManager::CLocalFileCollection files;
    SPartitionInfo noDownloads = SampleLibrary({4});
    noDownloads.m_flags[1] = false;
    Librarian()->OnPartitionState(kPartition, 0, noDownloads, m_files, wxString(), 0);
    // The partition's flag is checked before the command: 20 is the librarian's own answer, with a
    // status text to match.
    EXPECT_EQ(Librarian()->Download({kPartition, 0, -1}, files, 3), 20);
    EXPECT_EQ(m_progress.Last(), "Download is not supported by this file system.");
    Librarian()->OnPartitionState(kPartition, 0, SampleLibrary({4}), m_files, wxString(), 0);
    const struct {
        int32_t answer;
        // Codes 2 and 3 have their own wording; any other failure, like 4 here, gets "Download
        // failed: " and the text of its code.
        const char* status;
    } results[] = {{2, "All files already downloaded."}, {3, "Download cancelled."}, {4, "Download failed: Generic error"}};
    for (const auto& r : results) {
        m_fm.m_answers["DownloadFiles"] = r.answer;
        EXPECT_EQ(Librarian()->Download({kPartition, 0, -1}, files, 3), r.answer);
        EXPECT_EQ(m_progress.Last(), r.status);
    }
    // The box belongs to the real failure, which comes last in the table.
    EXPECT_EQ(m_progress.errors.back(), std::make_pair(wxString("fake last error"), wxString("Download Failed")));
}

TEST_F(PartitionPanel, BankListRowsAndSelection)
{
    struct CObserver : IBankSelectionCallback {
        void OnBankSelected(int32_t index) override { seen.push_back(index); }
        std::vector<int32_t> seen;
    } observer;
    auto* list = new CBankListCtrl(m_frame);
    list->AddObserver(&observer);
    Put(m_files, MakeFile("Pad", 0, 0));
    // Four banks give five rows, the last being "All". The last argument is the row to select, and
    // the observer is told of it.
    list->Fill(SampleLibrary({4, 4, 4, 4}), m_files, 4);
    EXPECT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetItemText(4), "All");
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 4);
    EXPECT_EQ(observer.seen.back(), 4);
    const size_t before = observer.seen.size();
    // Row 9 does not exist: nothing gets selected in the control, but the observer still hears of
    // index 9.
    list->Fill(SampleLibrary({4, 4, 4, 4}), m_files, 9);
    EXPECT_EQ(observer.seen.back(), 9);
    EXPECT_GT(observer.seen.size(), before);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    EXPECT_EQ(list->GetName(), "listCtrl");
    EXPECT_EQ(list->GetId(), CBankListCtrl::kWindowId);
    // The observer is a local object, so it is taken off the list before it goes out of scope.
    list->RemoveObserver(&observer);
    list->Destroy();
}

TEST_F(PartitionPanel, Screenshots)
{
    // No control may be drawn hovered: earlier tests leave the pointer where they clicked.
    ASSERT_TRUE(VaskTest::ParkPointer());
    Put(m_files, MakeFile("Pad soft", 0, 0, 200000, 0, 1, 0, 3));
    Put(m_files, MakeFile("Pad hard", 0, 1, 150000));
    Put(m_files, MakeFile("Bass", 1, 0, 50000));
    CTextFormatter formatter;
    SViewSettings view;
    view.m_formatter = &formatter;
    view.SetFlag(SViewSettings::kSecondListAllowed, true);
    view.SetFlag(SViewSettings::kCategoryColumn, true);
    view.m_itemNoun = "sample";
    m_frame->SetSize(wxSize(1700, 700));
    m_panel->SetViewSettings(view);
    m_panel->SetDualView(true);
    Connect(SampleLibrary({4, 4}));
    m_panel->SetNotice({1, "2 samples are queued for download", "Details", "", true, false});
    Librarian()->GetSearch()->SetValue("pad");
    // Lets the search run, so the picture shows the filtered rows and not just the text in the
    // box.
    m_clock.Advance(250);
    WaitForPaint();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "partition-panel-compact-dual");

    // The long layout needs a new panel, as the choice is made in the constructor; view, gauge
    // mode and partition have to be given to it again.
    Build(false);
    m_panel->SetViewSettings(view);
    m_panel->SetGaugeMode(true);
    Connect(SampleLibrary({4, 4}));
    WaitForPaint();
    // The long text lists deleted space on its own, so free is 88.0 MB here and not the 90.0 MB of
    // the compact one.
    EXPECT_EQ(m_panel->GetUsageText()->GetLabel(), "Samp Lib partition: 10.0 MB used, 2.0 MB deleted, 88.0 MB free.");
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "partition-panel-long");
}

// A drag of rows that the panel's lists report as their own, or not.
class CFakeParentDrag : public IParentDragDrop {
public:
    // A drop is accepted only when the panel says that the drag started in its own lists. The flag
    // lets a test give either answer without a real mouse drag.
    bool IsDragging() override { return dragging; }
    int32_t GetDragCount() override { return 1; }
    bool dragging = true;
};

TEST_F(PartitionPanel, LocationDropsMoveSwapAndDuplicate)
{
    Put(m_files, MakeFile("A", 0, 0));
    Put(m_files, MakeFile("B", 0, 1));
    Put(m_files, MakeFile("C", 0, 3));
    SPartitionInfo info = SampleLibrary({4, 4});
    info.m_flags[CLibrarianCtrl::kFlagDuplicate] = true;
    info.m_flags[CLibrarianCtrl::kFlagMove] = true;
    info.m_flags[CLibrarianCtrl::kFlagSwap] = true;
    Connect(info);
    CFakeParentDrag drag;
    CLibrarianCtrl* librarian = Librarian();
    // The real panel reports no drag, since none is going on, so the fake takes its place until
    // the end of the test.
    librarian->GetFileList()->SetParentDragDrop(&drag);
    librarian->SelectBank(0);
    // Does what a real drop does: the rows travel as bank and location, and the partition they
    // come from is stored once for the whole object.
    const auto drop = [&](std::vector<SFileLocation> rows, SFileLocation target, wxDragResult proposed,
                          int32_t partition = kPartition) {
        IDListDataObject data(partition);
        for (const auto& row : rows)
            data.AddLocation(row.m_bank, row.m_location);
        return librarian->DropLocations(target, data, proposed);
    };

    // Outside organise mode nothing happens.
    EXPECT_EQ(drop({{kPartition, 0, 0}}, {kPartition, 0, 2}, wxDragMove), wxDragNone);
    // The first drop was refused for lack of this mode alone; the one after it has the mode but no
    // drag of the panel's own.
    librarian->SetOrganizeMode(true);
    // Not dragged from this panel's lists (another copy of the program, for one).
    drag.dragging = false;
    EXPECT_EQ(drop({{kPartition, 0, 0}}, {kPartition, 0, 2}, wxDragMove), wxDragNone);
    drag.dragging = true;
    // Another partition's rows are refused without a word.
    m_progress.texts.clear();
    m_fm.m_calls.clear();
    EXPECT_EQ(drop({{kPartition, 0, 0}}, {kPartition, 0, 2}, wxDragMove, kPartition + 1), wxDragNone);
    EXPECT_TRUE(m_progress.texts.empty());
    // Names every call that was sent by mistake, where a check for emptiness would only tell that
    // there was one.
    for (const auto& call : m_fm.m_calls)
        ADD_FAILURE() << call;

    // A block one slot down: last file first; the moved rows become the selection.
    EXPECT_EQ(drop({{kPartition, 0, 0}, {kPartition, 0, 1}}, {kPartition, 0, 1}, wxDragMove), wxDragMove);
    // Both files go up by one slot: 0.1 to 0.2, then 0.0 to 0.1. In the other order the first file
    // would land on a slot the second still holds.
    EXPECT_EQ(Calls("Move"), (std::vector<std::string>{"Move [2.0.1 2.0.0] [2.0.2 2.0.1]"}));

    // Onto an occupied slot: one pair swaps.
    EXPECT_EQ(drop({{kPartition, 0, 0}}, {kPartition, 0, 3}, wxDragMove), wxDragMove);
    EXPECT_EQ(Calls("Swap"), (std::vector<std::string>{"Swap [2.0.0] [2.0.3]"}));
    std::vector<SFileLocation> selected;
    const auto selection = [&] {
        selected.clear();
        librarian->GetSelectedLocations(selected);
    };
    selection();
    // The selection follows the dragged file to its new slot.
    EXPECT_EQ(selected, (std::vector<SFileLocation>{{kPartition, 0, 3}}));

    // A copy onto an occupied slot: the box and the status, nothing sent.
    m_fm.m_calls.clear();
    EXPECT_EQ(drop({{kPartition, 0, 0}}, {kPartition, 0, 1}, wxDragCopy), wxDragNone);
    EXPECT_EQ(m_progress.Last(), "Duplicate failed: The destination is occupied.");
    ASSERT_FALSE(m_progress.errors.empty());
    EXPECT_EQ(m_progress.errors.back().second, "Duplicate Failed");
    EXPECT_TRUE(Calls("Copy").empty());

    // A copy to a free slot: sent, and no row stays selected.
    EXPECT_EQ(drop({{kPartition, 0, 0}}, {kPartition, 0, 2}, wxDragCopy), wxDragCopy);
    EXPECT_EQ(Calls("Copy"), (std::vector<std::string>{"Copy [2.0.0] [2.0.2]"}));
    selection();
    EXPECT_TRUE(selected.empty());

    // Refusals of the file system: status, box with the last error, and the results.
    const struct {
        const char* op;
        SFileLocation target;
        wxDragResult proposed;
        // A refused swap ends the drag with wxDragNone, while a refused move or copy still returns
        // the proposed result; only the status and the box tell of the failure.
        wxDragResult answer;
        const char* status;
        const char* title;
    } refusals[] = {
        {"Swap", {kPartition, 0, 3}, wxDragMove, wxDragNone, "Swap failed: Generic error", "Swap Failed"},
        {"Move", {kPartition, 1, 0}, wxDragMove, wxDragMove, "Move failed: Generic error", "Move Failed"},
        {"Copy", {kPartition, 1, 0}, wxDragCopy, wxDragCopy, "Duplicate failed: Generic error", "Duplicate Failed"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.op);
        m_fm.m_answers[r.op] = 4;
        librarian->DeselectAll();
        // A row that is neither source nor target is selected, so any change of the selection by
        // the failed command would show.
        Select(librarian, {{kPartition, 0, 1}});
        EXPECT_EQ(drop({{kPartition, 0, 0}}, r.target, r.proposed), r.answer);
        EXPECT_EQ(m_progress.Last(), r.status);
        EXPECT_EQ(m_progress.errors.back(), std::make_pair(wxString("fake last error"), wxString(r.title)));
        // A failed command leaves the selection alone.
        selection();
        EXPECT_EQ(selected, (std::vector<SFileLocation>{{kPartition, 0, 1}}));
        // Back to success, so that the answer is tied to this case alone.
        m_fm.m_answers[r.op] = 0;
    }

    // Partitions that allow none of it.
    info.m_flags[CLibrarianCtrl::kFlagDuplicate] = false;
    info.m_flags[CLibrarianCtrl::kFlagMove] = false;
    info.m_flags[CLibrarianCtrl::kFlagSwap] = false;
    // Flags are read from the partition state, so changing the record has no effect until it is
    // sent again.
    librarian->OnPartitionState(kPartition, 0, info, m_files, wxString(), 0);
    EXPECT_EQ(drop({{kPartition, 0, 0}}, {kPartition, 0, 2}, wxDragMove), wxDragNone);
    EXPECT_EQ(m_progress.Last(), "Move is not supported on this file system.");
    // The fake drag is a local object; the list must not keep a pointer to it after the test.
    librarian->GetFileList()->SetParentDragDrop(m_panel);
}

// Each permission comes from its own flag byte of the partition record; the byte that keeps a
// partition off the sound manager page allows nothing (a librarian on that page never has it set).
TEST_F(PartitionPanel, ADropMakesTheReceivingListActiveForTheToolbar)
{
    Put(m_files, MakeFile("A", 0, 0));
    Put(m_files, MakeFile("B", 1, 1));
    SPartitionInfo info = SampleLibrary({4, 4});
    // Swap is the only thing allowed, so dropping onto an occupied slot is the one change possible
    // here.
    info.m_flags[CLibrarianCtrl::kFlagSwap] = true;
    SViewSettings view;
    view.SetFlag(SViewSettings::kSecondListAllowed, true);
    m_panel->SetViewSettings(view);
    m_panel->SetDualView(true);
    Connect(info);
    CFakeParentDrag drag;
    CLibrarianCtrl* first = Librarian();
    CLibrarianCtrl* second = m_panel->GetList(1);
    // Only the receiving list asks whether the drag is the panel's own, so the fake is set there.
    second->GetFileList()->SetParentDragDrop(&drag);
    second->SetOrganizeMode(true);
    // B chosen in list 2, then A in list 1, which is active when the drag begins.
    Select(second, {{kPartition, 1, 1}});
    // This selection clears that of list 2, as the panel has one selection at a time. What list 2
    // has selected later must therefore come from the drops.
    Select(first, {{kPartition, 0, 0}});
    ASSERT_EQ(m_panel->GetActiveList(), 0);

    IDListDataObject data(kPartition);
    data.AddLocation(0, 0);
    // Onto its own place: nothing is sent and no selection changes, yet list 2 is active.
    EXPECT_EQ(second->DropLocations({kPartition, 0, 0}, data, wxDragMove), wxDragNone);
    // A drop makes its list active even when it changes nothing, so toolbar commands go to the
    // list the user last worked in.
    EXPECT_EQ(m_panel->GetActiveList(), 1);
    // Onto B: the two swap, and B's slot stays list 2's selection.
    EXPECT_EQ(second->DropLocations({kPartition, 1, 1}, data, wxDragMove), wxDragMove);
    // The dragged row lay in bank 0 and the target in bank 1; the swap works across banks and
    // lists.
    EXPECT_EQ(Calls("Swap"), (std::vector<std::string>{"Swap [2.0.0] [2.1.1]"}));
    EXPECT_EQ(m_panel->GetActiveList(), 1);

    // The toolbar's delete asks about list 2's selection, not the dragged row of list 1.
    std::vector<SFileLocation> offered;
    second->GetSelectedLocations(offered);
    ASSERT_EQ(offered, (std::vector<SFileLocation>{{kPartition, 1, 1}}));
    std::vector<SFileLocation> selection;
    m_panel->GetSelection(selection);
    EXPECT_EQ(selection, offered);
    auto& prompt = m_prompt.m_prompt;
    prompt.m_answers = {wxYES};
    m_panel->GetActiveLibrarian()->DeleteSelection();
    // Builds the expected call from the selection the list offers, in the fake's notation: {2, 1,
    // 1} becomes "Delete [2.1.1]". This ties the command to that selection.
    std::string wanted = "Delete [";
    for (size_t i = 0; i < offered.size(); ++i) {
        if (i)
            wanted += ' ';
        wanted += std::to_string(offered[i].m_partition);
        wanted += '.';
        wanted += std::to_string(offered[i].m_bank);
        wanted += '.';
        wanted += std::to_string(offered[i].m_location);
    }
    EXPECT_EQ(Calls("Delete"), (std::vector<std::string>{wanted + "]"}));
}

TEST_F(PartitionPanel, LocationDropPermissionsFollowTheirFlagBytes)
{
    Put(m_files, MakeFile("A", 0, 0));
    Put(m_files, MakeFile("C", 0, 3));
    const struct {
        // The byte of the record that is set for the case, followed by what it allows; a byte read
        // in the wrong place would show as two wrong rows.
        int byte;
        bool duplicate, move, swap;
    } cases[] = {
        {SPartitionInfo::kByteDuplicate, true, false, false},
        {SPartitionInfo::kByteMove, false, true, false},
        {SPartitionInfo::kByteSwap, false, false, true},
        {SPartitionInfo::kByteOffPage, false, false, false},
        {1, false, false, false},  // downloads
    };
    CFakeParentDrag drag;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        SPartitionInfo info = SampleLibrary({4, 4});
        // SampleLibrary sets byte 1 already, so every case runs with downloads on, and the last
        // one shows that they allow none of the three.
        info.m_flags[size_t(c.byte)] = true;
        Connect(info);
        CLibrarianCtrl* librarian = Librarian();
        librarian->GetFileList()->SetParentDragDrop(&drag);
        librarian->SelectBank(0);
        librarian->SetOrganizeMode(true);
        const auto drop = [&](SFileLocation target, wxDragResult proposed) {
            IDListDataObject data(kPartition);
            data.AddLocation(0, 0);
            return librarian->DropLocations(target, data, proposed);
        };
        // The record's own answers are compared first, then the behaviour of the drops, which has
        // to agree with them.
        EXPECT_EQ(info.AllowsDuplicate(), c.duplicate);
        EXPECT_EQ(info.AllowsMove(), c.move);
        EXPECT_EQ(info.AllowsSwap(), c.swap);
        m_fm.m_calls.clear();
        // "A" at 0.0 is dropped three times: as a copy and as a move onto the free slot 0.2, then
        // onto "C" at 0.3, which asks for a swap. The list does not change in between, as the fake
        // moves nothing.
        EXPECT_EQ(drop({kPartition, 0, 2}, wxDragCopy), c.duplicate ? wxDragCopy : wxDragNone);
        if (!c.duplicate) {
            EXPECT_EQ(m_progress.Last(), "Duplicate is not supported on this file system.");
        }
        EXPECT_EQ(drop({kPartition, 0, 2}, wxDragMove), c.move ? wxDragMove : wxDragNone);
        if (!c.move) {
            EXPECT_EQ(m_progress.Last(), "Move is not supported on this file system.");
        }
        EXPECT_EQ(drop({kPartition, 0, 3}, wxDragMove), c.swap ? wxDragMove : wxDragNone);
        if (!c.swap) {
            EXPECT_EQ(m_progress.Last(), "Swap is not supported on this file system.");
        }
        // Exactly one command for the allowed operation and none for the other two.
        EXPECT_EQ(Calls("Copy").size(), c.duplicate ? 1u : 0u);
        EXPECT_EQ(Calls("Move").size(), c.move ? 1u : 0u);
        EXPECT_EQ(Calls("Swap").size(), c.swap ? 1u : 0u);
        librarian->GetFileList()->SetParentDragDrop(m_panel);
    }
}

// The open rename dialog (under wxTEST_DIALOG it is not on screen).
CDlgRename* OpenRenameDialog()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<CDlgRename*>(window))
            return dialog;
    }
    return nullptr;
}

TEST_F(PartitionPanel, RenameSelectionThroughTheDialog)
{
    Put(m_files, MakeFile("Pad", 0, 0, 100, 0, 1, 0, 5));
    Put(m_files, MakeFile("Bass", 0, 1));
    Put(m_files, MakeFile("Lead", 0, 2));
    for (const auto& [location, file] : m_files)
        m_fm.m_partition.AddFile(*file);
    // The count has to be one more than the index for kPartition to be a valid partition.
    m_fm.m_partitionCount = kPartition + 1;
    SPartitionInfo info = SampleLibrary({4});
    // Comes back as the longest name the dialog accepts, checked below as 24.
    info.m_value4 = 24;
    Connect(info);
    CLibrarianCtrl* librarian = Librarian();
    Select(librarian, {{kPartition, 0, 0}, {kPartition, 0, 1}, {kPartition, 0, 2}});

    // The second dialog cancelled: nothing is sent for any file.
    m_fm.m_calls.clear();
    std::vector<wxString> asked;
    int answered = 0;
    // Takes the place of the dialog. It returns false on the second call only, which stands for
    // Cancel; the counter set to 10 later does not hit 2 again.
    librarian->SetRenameAsk([&](const SFileLocation&, const wxString& name, int32_t category, wxString& newName,
                                int32_t& newCategory) {
        asked.push_back(name);
        newName = name + "X";
        newCategory = category;
        return ++answered != 2;
    });
    librarian->RenameSelection();
    // "Lead" is not asked for any more, and the name already confirmed for "Pad" is dropped: the
    // command is sent only when all files are answered.
    EXPECT_EQ(asked, (std::vector<wxString>{"Pad", "Bass"}));
    EXPECT_EQ(m_progress.Last(), "Rename cancelled.");
    EXPECT_TRUE(Calls("SetFileProps").empty());

    // All confirmed, names only: flags 1 and category 0.
    answered = 10;
    librarian->RenameSelection();
    // One command for all files: first the names, then the categories. The callback hands back
    // category 5 for "Pad", but with names only it is sent as 0.
    EXPECT_EQ(Calls("SetFileProps"),
              (std::vector<std::string>{"SetFileProps 1 [2.0.0 2.0.1 2.0.2] PadX BassX LeadX #0 #0 #0"}));

    // A refusal names the code's text.
    m_fm.m_answers["SetFileProps"] = 4;
    librarian->RenameSelection();
    EXPECT_EQ(m_progress.Last(), "SetCategory failed: Generic error");
    m_fm.m_answers["SetFileProps"] = 0;

    // The real dialog: the second file may not take the name just given to the first
    // (names in use are refused while the sixth layout flag is clear).
    SViewSettings refusing = librarian->GetViewSettings();
    refusing.SetExtra(SViewSettings::kExtraSix, false);
    librarian->SetViewSettings(refusing);
    // An empty function brings the real dialog back.
    librarian->SetRenameAsk({});
    librarian->DeselectAll();
    Select(librarian, {{kPartition, 0, 0}, {kPartition, 0, 1}});
    // Both flags start with the opposite of what is expected, so the test fails if the second
    // dialog does not open.
    bool secondOk = true;
    bool secondWarning = false;
    int32_t maxLength = 0;
    // The expectations are used up in order: the first dialog is closed with OK and the new name
    // "Same", the second is cancelled after its checks.
    wxTEST_DIALOG(librarian->RenameSelection(), VaskTest::TRunInside<CDlgRename>(
                                                     [&] {
                                                         CDlgRename* dialog = OpenRenameDialog();
                                                         ASSERT_NE(dialog, nullptr);
                                                         maxLength = dialog->GetMaxLength();
                                                         dialog->GetNameField()->SetValue("Same");
                                                     },
                                                     wxID_OK),
                  VaskTest::TRunInside<CDlgRename>(
                      [&] {
                          CDlgRename* dialog = OpenRenameDialog();
                          ASSERT_NE(dialog, nullptr);
                          // Differs from the first name only in case, which counts as the same
                          // name: OK is disabled and the warning is shown.
                          dialog->GetNameField()->SetValue("sAME");
                          secondOk = dialog->FindWindow(wxID_OK)->IsEnabled();
                          secondWarning = dialog->GetWarningText()->IsShown();
                      },
                      wxID_CANCEL));
    EXPECT_FALSE(secondOk);
    EXPECT_TRUE(secondWarning);
    EXPECT_EQ(maxLength, 24);
    EXPECT_EQ(m_progress.Last(), "Rename cancelled.");

    // With category editing the flags are 3 and the dialog's category travels.
    SViewSettings view = librarian->GetViewSettings();
    // Flags 3 are the name and the category together. The dialog is confirmed unchanged, so the
    // file's own name and category 5 are sent.
    view.SetFlag(SViewSettings::kEditCategories, true);
    librarian->SetViewSettings(view);
    librarian->DeselectAll();
    Select(librarian, {{kPartition, 0, 0}});
    m_fm.m_calls.clear();
    bool choiceShown = false;
    wxTEST_DIALOG(librarian->RenameSelection(), VaskTest::TRunInside<CDlgRename>(
                                                     [&] {
                                                         CDlgRename* dialog = OpenRenameDialog();
                                                         ASSERT_NE(dialog, nullptr);
                                                         choiceShown = dialog->GetCategoryChoice()->IsShown();
                                                     },
                                                     wxID_OK));
    EXPECT_TRUE(choiceShown);
    EXPECT_EQ(Calls("SetFileProps"), (std::vector<std::string>{"SetFileProps 3 [2.0.0] Pad #5"}));
}

// A local file that exists for the length of a test.
class CTempDropFile {
public:
    explicit CTempDropFile(const char* name)
    {
        // CreateTempFileName makes a file to reserve its unique name. The file is removed and a
        // folder of that name takes its place, so the dropped file can have exactly the name a
        // test asks for.
        m_path = wxFileName::CreateTempFileName("vask-drop");
        wxRemoveFile(m_path);
        wxFileName::Mkdir(m_path);
        m_file = m_path + wxFileName::GetPathSeparator() + name;
        wxFile(m_file, wxFile::write).Write("not a sample");
    }
    // Recursive, because tests put further files into the same folder.
    ~CTempDropFile() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
    const wxString& Path() const { return m_file; }

private:
    wxString m_path;
    wxString m_file;
};

TEST_F(PartitionPanel, DroppedFilesAreHandledLaterAndOneAtATime)
{
    Put(m_files, MakeFile("Pad", 0, 0));
    Connect(SampleLibrary({4, 4}));
    CLibrarianCtrl* librarian = Librarian();
    librarian->SelectBank(1);
    CTempDropFile file("Strings.vsmp");
    wxFileDataObject data;
    data.AddFile(file.Path());
    m_fm.m_calls.clear();

    // The drag ends at once; the download waits for the timer.
    EXPECT_EQ(librarian->DropFiles({kPartition, 1, 2}, data, wxDragCopy), wxDragCopy);
    EXPECT_TRUE(Calls("DownloadFiles").empty());
    EXPECT_TRUE(librarian->IsHandlingDrop());
    // A second drop meanwhile is refused and leaves the first one's files and place.
    CTempDropFile other("Other.vsmp");
    wxFileDataObject second;
    second.AddFile(other.Path());
    // Refused while the first is waiting: there is one place for the waiting files and their
    // target. The bank in the download below shows that it was not overwritten.
    EXPECT_EQ(librarian->DropFiles({kPartition, 0, 3}, second, wxDragCopy), wxDragNone);
    m_clock.Advance(Librarian()->kDeferredDropMs - 1);
    EXPECT_TRUE(Calls("DownloadFiles").empty());
    m_clock.Advance(1);
    // Outside organise mode: the first free slot of the dropped bank.
    EXPECT_EQ(Calls("DownloadFiles"), (std::vector<std::string>{"DownloadFiles 2.1.-1 3"}));
    EXPECT_FALSE(librarian->IsHandlingDrop());

    // Organise mode on a free slot: exactly there, without a question.
    librarian->SetOrganizeMode(true);
    m_fm.m_calls.clear();
    EXPECT_EQ(librarian->DropFiles({kPartition, 1, 2}, data, wxDragCopy), wxDragCopy);
    m_clock.Advance(Librarian()->kDeferredDropMs);
    // The same drop now keeps its slot 2, because in organise mode the user chooses the place.
    EXPECT_EQ(Calls("DownloadFiles"), (std::vector<std::string>{"DownloadFiles 2.1.2 3"}));

    // Nothing that exists: refused.
    wxFileDataObject missing;
    missing.AddFile(file.Path() + "-gone");
    EXPECT_EQ(librarian->DropFiles({kPartition, 1, 2}, missing, wxDragCopy), wxDragNone);
}

TEST_F(PartitionPanel, DropOnAPanelThatGoesBeforeTheTimer)
{
    Connect(SampleLibrary({4}));
    CTempDropFile file("Strings.vsmp");
    wxFileDataObject data;
    data.AddFile(file.Path());
    m_fm.m_calls.clear();
    EXPECT_EQ(Librarian()->DropFiles({kPartition, 0, 1}, data, wxDragCopy), wxDragCopy);
    // Destroys the panel and its librarian while the timer is still waiting; advancing the clock
    // afterwards must neither reach the dead window nor send a download.
    Build(true);
    m_clock.Advance(1000);
    EXPECT_TRUE(Calls("DownloadFiles").empty());
}

// The end of a drop is told once, with its result, after the timer and after the
// background conversion when one runs.
TEST_F(PartitionPanel, TheEndOfADropIsToldWithItsResult)
{
    FmUtilTest::CConversionModel model;  // the sample partition takes version 4 only
    FmUtilTest::CFakeJobs jobs;
    Connect(SampleLibrary({4, 4}));
    CLibrarianCtrl* librarian = Librarian();
    librarian->SelectBank(1);
    std::vector<int> ended;
    m_panel->Bind(EVT_LIBRARIAN_DROP_ENDED, [&ended](wxCommandEvent& event) { ended.push_back(event.GetInt()); });
    auto& prompts = model.m_prompt.m_prompt;
    struct SCase {
        const char* name;
        const char* file;
        int answer;
        int32_t startCode;
        // Decides whether the case has a second step: from 0 on, a job is running and is finished
        // with this code.
        int32_t finishCode;  // -1: no background job
        wxDragResult result;
    };
    const SCase cases[] = {
        {"nothing to convert", "Pad.vsmp4", wxYES, 0, -1, wxDragCopy},
        {"declined", "Strings.vsmp3", wxNO, 0, -1, wxDragCancel},
        {"the transcoder cannot start", "Strings.vsmp3", wxYES, 7, -1, wxDragError},
        {"converted in the background", "Strings.vsmp3", wxYES, 0, 0, wxDragCopy},
        {"the background conversion fails", "Strings.vsmp3", wxYES, 0, 4, wxDragError},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, before the start code that the next job is to return.
        librarian->SetTranscodeJobFactory(jobs.Factory());
        jobs.m_startCode = c.startCode;
        prompts.m_answers = {c.answer};
        ended.clear();
        Kivo::FileManager::CLocalFileCollection files = model.Files({c.file});
        wxArrayString paths;
        files.GetPaths(paths);
        wxFileDataObject data;
        for (const auto& path : paths)
            data.AddFile(path);
        // The drop is accepted in every case, also in those that are declined or fail later; the
        // true result comes only with the event.
        ASSERT_EQ(librarian->DropFiles({kPartition, 1, 2}, data, wxDragCopy), wxDragCopy);
        m_clock.Advance(Librarian()->kDeferredDropMs - 1);
        EXPECT_TRUE(ended.empty());
        m_clock.Advance(1);
        if (c.finishCode >= 0) {
            // A running job delays the end: the timer has fired, but the event must wait for the
            // conversion.
            EXPECT_TRUE(ended.empty());
            jobs.At(jobs.m_jobs.size() - 1).Finish(c.finishCode);
            // The job reports its end through a queued event, so the result is there only after
            // the pending events are handled.
            wxTheApp->ProcessPendingEvents();
        }
        // Comparing the whole list also proves that the event came exactly once.
        EXPECT_EQ(ended, (std::vector<int>{int(c.result)}));
    }
}

TEST_F(PartitionPanel, UploadSelectionResults)
{
    Put(m_files, MakeFile("Pad", 0, 0));
    Put(m_files, MakeFile("Bass", 0, 1));
    Connect(SampleLibrary({4}));
    Select(Librarian(), {{kPartition, 0, 0}, {kPartition, 0, 1}});
    const struct {
        int32_t answer;
        // Code 3 leaves the status line alone just as success does; only other codes are reported
        // as a failure.
        const char* status;
    } cases[] = {{0, ""}, {3, ""}, {4, "Upload failed: Generic error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_fm.m_calls.clear();
        m_progress.texts.clear();
        m_fm.m_answers["Upload"] = c.answer;
        m_panel->UploadSelection();
        EXPECT_EQ(Calls("Upload"), (std::vector<std::string>{"Upload [2.0.0 2.0.1] 0 "}));
        EXPECT_EQ(m_progress.Last(), c.status);
    }
}

TEST_F(PartitionPanel, DroppedArchivesAreUnpackedOrEndTheDrop)
{
    Connect(SampleLibrary({4}));
    CLibrarianCtrl* librarian = Librarian();
    CTempDropFile first("Strings.vsmp");
    CTempDropFile second("Pad.vsmp");
    const wxString folder = wxFileName(first.Path()).GetPath();
    const wxString archivePath = folder + wxFileName::GetPathSeparator() + "Two.ZIP";
    // Both files have to lie in the one folder that Create takes as the base for the names in the
    // archive.
    wxCopyFile(second.Path(), folder + wxFileName::GetPathSeparator() + "Pad.vsmp");
    {
        // The block closes the archive before the librarian opens it for reading.
        Kivo::Zip::CArchive archive(archivePath, *librarian);
        ASSERT_EQ(archive.Create({first.Path(), folder + wxFileName::GetPathSeparator() + "Pad.vsmp"}, folder), 0);
    }

    // "ZIP" in capitals is unpacked; the archive's files replace it.
    m_fm.m_calls.clear();
    m_progress.texts.clear();
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(archivePath);
    // Called directly, without the timer, so its result can be checked at once. The collection
    // passed in is changed: the archive's path is replaced by those of the unpacked files.
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 0, -1}, files, wxDragCopy), wxDragCopy);
    EXPECT_EQ(m_progress.texts, (std::vector<wxString>{"Unzipping...", ""}));
    wxArrayString paths;
    files.GetPaths(paths);
    ASSERT_EQ(paths.size(), 2u);
    for (const auto& path : paths) {
        EXPECT_TRUE(wxFileExists(path)) << path;
        // Unpacked into a folder of their own and not beside the archive, so the user's folder
        // stays as it was.
        EXPECT_FALSE(path.StartsWith(folder)) << path;
    }
    EXPECT_EQ(Calls("DownloadFiles").size(), 1u);

    // The next unzip keeps the first one's files for its queued downloads.
    Kivo::FileManager::CLocalFileCollection again;
    again.Add(archivePath);
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 0, -1}, again, wxDragCopy), wxDragCopy);
    // The first two files are still needed: their downloads may not have started when the second
    // archive is dropped.
    for (const auto& path : paths)
        EXPECT_TRUE(wxFileExists(path)) << path;

    // A ready state while a download is still queued keeps them; the next one without goes.
    CFile queued = MakeFile("Strings", 0, 0);
    // A file that is still marked as queued tells the librarian that the unpacked files are in
    // use.
    queued.SetTransferFlag(Kivo::Protocol::FileTransfer::kTransferQueued);
    Put(m_files, queued);
    // The state goes first, as it brings the file list; the ready text after it is the moment when
    // the librarian decides whether to delete the unpacked files.
    m_panel->OnPartitionState(kPartition, 0, m_info, m_files, wxString(), 0);
    librarian->OnStateText(kPartition, 0, "Ready");
    for (const auto& path : paths)
        EXPECT_TRUE(wxFileExists(path)) << path;
    m_files.DeleteAll();
    m_panel->OnPartitionState(kPartition, 0, m_info, m_files, wxString(), 0);
    librarian->OnStateText(kPartition, 0, "Ready");
    for (const auto& path : paths)
        EXPECT_FALSE(wxFileExists(path)) << path;

    // An archive that cannot be unpacked ends the drop: nothing is downloaded.
    m_fm.m_calls.clear();
    Kivo::FileManager::CLocalFileCollection broken;
    const wxString brokenPath = folder + wxFileName::GetPathSeparator() + "Broken.zip";
    wxFile(brokenPath, wxFile::write).Write("not an archive");
    broken.Add(brokenPath);
    // An unreadable archive ends as an error, a cancel by the user, further down, as a cancel; in
    // both cases nothing is sent.
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 0, -1}, broken, wxDragCopy), wxDragError);
    EXPECT_EQ(m_progress.Last(),
              "Unzip failed: The archive \"Broken.zip\" is damaged: its table of contents cannot be read");
    EXPECT_TRUE(Calls("DownloadFiles").empty());

    // A user's cancel during the unzip ends the drop too.
    m_fm.m_calls.clear();
    // From now on the progress object answers each report with "cancelled", which stops the
    // unpacking.
    m_progress.cancelled = true;
    Kivo::FileManager::CLocalFileCollection cancelled;
    cancelled.Add(archivePath);
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 0, -1}, cancelled, wxDragCopy), wxDragCancel);
    EXPECT_EQ(m_progress.Last(), "Unzip failed: Archive extraction error");
    EXPECT_TRUE(Calls("DownloadFiles").empty());
    m_progress.cancelled = false;

    // Two archives are downloaded as files.
    Kivo::FileManager::CLocalFileCollection two;
    two.Add(archivePath);
    two.Add(brokenPath);
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 0, -1}, two, wxDragCopy), wxDragCopy);
    // The collection is left as it was. The broken archive does no harm here, because with two of
    // them neither is opened.
    EXPECT_EQ(two.GetCount(), 2u);
    EXPECT_EQ(Calls("DownloadFiles").size(), 1u);
}

// Sample files the model cannot take: the transcoding question, then the background
// conversion whose outcome decides the download.
TEST_F(PartitionPanel, DroppedSamplesAreTranscodedBeforeTheDownload)
{
    FmUtilTest::CConversionModel model;  // the sample partition takes version 4 only
    FmUtilTest::CFakeJobs jobs;
    Connect(SampleLibrary({4, 4}));
    CLibrarianCtrl* librarian = Librarian();
    librarian->SetTranscodeJobFactory(jobs.Factory());
    librarian->SelectBank(1);
    auto& prompts = model.m_prompt.m_prompt;
    struct SCase {
        const char* name;
        int answer;
        int32_t startCode;
        wxDragResult result;
        bool started;
    };
    const SCase cases[] = {
        {"declined", wxNO, 0, wxDragCancel, false},
        {"the transcoder cannot start", wxYES, 7, wxDragError, false},
        {"started in the background", wxYES, 0, wxDragCopy, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        librarian->SetTranscodeJobFactory(jobs.Factory());
        jobs.m_startCode = c.startCode;
        prompts.m_boxes.clear();
        prompts.m_answers = {c.answer};
        m_fm.m_calls.clear();
        m_progress.texts.clear();
        // Only the .vsmp3 file needs converting. The .vsmp4 file could go at once but waits with
        // it, so one drop leads to one download.
        Kivo::FileManager::CLocalFileCollection files = model.Files({"Strings.vsmp3", "Pad.vsmp4"});
        EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 1, 2}, files, wxDragCopy), c.result);
        // One question for the whole drop, however many files are in it.
        ASSERT_EQ(prompts.m_boxes.size(), 1u);
        EXPECT_EQ(prompts.m_boxes[0].m_title, "Sample Conversion Required");
        EXPECT_TRUE(Calls("DownloadFiles").empty());
        // True only while a job is running; a job that could not start must not leave the
        // librarian refusing further drops.
        EXPECT_EQ(librarian->IsTranscoding(), c.started);
        if (c.startCode != 0) {
            EXPECT_EQ(m_progress.Last(), "status 7");
        }
    }

    // While the transcoding runs, another drop is refused.
    CTempDropFile other("Other.vsmp");
    wxFileDataObject second;
    second.AddFile(other.Path());
    EXPECT_EQ(librarian->DropFiles({kPartition, 0, 3}, second, wxDragCopy), wxDragNone);

    // Done: the converted files and those that waited go to the drop's bank.
    jobs.At(jobs.m_jobs.size() - 1).Finish(0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(librarian->IsTranscoding());
    // One command for bank 1, the bank of the first drop. The drop onto bank 0 that was refused
    // meanwhile has left no trace.
    EXPECT_EQ(Calls("DownloadFiles"), (std::vector<std::string>{"DownloadFiles 2.1.-1 3"}));

    // A background failure downloads nothing.
    librarian->SetTranscodeJobFactory(jobs.Factory());
    jobs.m_startCode = 0;
    prompts.m_answers = {wxYES};
    m_fm.m_calls.clear();
    Kivo::FileManager::CLocalFileCollection files = model.Files({"Cello.vsmp3"});
    // Copy means no more than that the job has started. Its failure comes later and can be seen
    // only in the status line and the missing download.
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 1, 2}, files, wxDragCopy), wxDragCopy);
    jobs.At(jobs.m_jobs.size() - 1).Finish(4);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_progress.Last(), "An error occured: File convert failed!");
    EXPECT_TRUE(Calls("DownloadFiles").empty());
    EXPECT_FALSE(librarian->IsTranscoding());
}

// Stored programs of an older model go through the installed conversion (the program's own
// here); other files go as they are and are remembered for the restore of missing
// dependencies.
TEST_F(PartitionPanel, DroppedProgramsAreConvertedOrEndTheDrop)
{
    Kivo::Product::CProductFactory factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> factoryGuard(factory);
    Kivo::Product::SCaps caps;
    caps.m_modelId = 57;  // converts the programs of the model before it
    caps.m_osVersion = Kivo::Product::kOpenVersion;
    caps.m_build = Kivo::Product::kOpenVersion;
    // The product has to be set before the files are dropped, since the model decides which
    // extensions need converting.
    ASSERT_EQ(factory.SetCurrentProduct(caps), 0);
    Kivo::TScopedService<Kivo::FileManager::Feature::IProgramConversion> conversionGuard(
        Programs::programConverter::GetDownloadConversion());
    Connect(SampleLibrary({4, 4}));
    CLibrarianCtrl* librarian = Librarian();
    librarian->SelectBank(1);
    // Has an extension the converter takes, but the text inside is no program, so reading it
    // fails.
    CTempDropFile broken("Old.vm5p");
    CTempDropFile sample("Pad.vsmp");
    CTempDropFile unlisted("Other.vu3p");

    // A program the converter cannot read: "Conversion cancelled." and nothing downloaded.
    m_fm.m_calls.clear();
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(broken.Path());
    files.Add(sample.Path());
    // The sample in the same drop would need no conversion, yet it is not downloaded either: one
    // unreadable program ends the whole drop.
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 1, 2}, files, wxDragCopy), wxDragCancel);
    EXPECT_EQ(m_progress.Last(), "Conversion cancelled.");
    EXPECT_TRUE(Calls("DownloadFiles").empty());

    // An extension the converter does not list for the model is downloaded unconverted.
    Kivo::FileManager::CLocalFileCollection plain;
    plain.Add(unlisted.Path());
    plain.Add(sample.Path());
    EXPECT_EQ(librarian->HandleDroppedFiles({kPartition, 1, 2}, plain, wxDragCopy), wxDragCopy);
    EXPECT_EQ(Calls("DownloadFiles"), (std::vector<std::string>{"DownloadFiles 2.1.-1 3"}));
    auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
    // The two files of this second drop alone; those of the cancelled one are not in the queue.
    EXPECT_EQ(queue.Size(), 2u);
    EXPECT_FALSE(queue.IsPosted());
    EXPECT_FALSE(queue.IsAutoRestore());
    // The queue is shared by the whole process, so it is emptied for the tests that follow.
    queue.Clear();
}

}  // namespace
