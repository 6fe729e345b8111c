// "vask-harness librarian --sim[=DIR] [--sim-model ID] [--compact] [--dual] [--only NAME]
// [--shot NAME] [--drop PATH...] [--drop-again] [--library URL] [--mask M]":
// the program connected to the simulated instrument, and a frame "Vask Librarian" with one
// partition panel per partition of the instrument (or only the named one, as the sound
// manager page builds them for "Samp Lib"); with --library the sound library is made on
// that index (the restores and the hand-over of dropped files reach it). The panels are the partitions' listeners; what
// they send to their progress object shows in the frame's status line and is printed as
// "status: TEXT". Prints "librarian: ready" once every panel has seen its partition and the
// ready state; with --shot the frame's PNG then goes to <build>/screenshots/NAME.png ("shot:
// FILE"). With --drop the paths are dropped on the first list once it is ready, as a desktop
// drop would ("drop: RESULT"); each completed command prints "completed: COMMAND KIND TEXT",
// and the first ready state after a completed download prints "drop: done" (the --shot
// screenshot then waits for it). The end of the drop's deferred handling prints "drop: ended
// RESULT after N ms" (from the drop); a drop that ends without a download takes the --shot
// screenshot then. --drop-again drops the same paths once more at once
// ("drop again: RESULT"). Ctrl+Alt+R asks the first panel's active list for "Restore", as
// its context menu's entry does. Each dialog of the program that shows prints "dialog: TITLE"
// and a "dialog-control: LABEL X Y" line per button, radio button and check box (the screen
// point a user would click). With --library a "Samp Lib" or "Piano" page holds the
// sound-library panel under the partition panel; at ready it is filled and prints
// "library-rows: N", "library-first-row: X Y" and "library-transfer: X Y"; with --only the
// --shot screenshot then waits for "drop: done", the first file arriving. The program ends
// when the frame is closed. --mask M gives the protocol manager the features of mask M (the
// program's own is 0). At the end of a drop, "restore-queue: N automatic|asking" tells what the
// drop left for the restore of missing sounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/time.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/filemanager/view/ui/SoundLibraryButton.h"
#include "kivo/filemanager/view/ui/SoundLibraryPanel.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/protocolmanager/FeatureHandler.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

using namespace Kivo::FileManager::View;
using Kivo::FileManager::ICommandEx;

struct SLibrarianOptions {
    bool compact = false;
    bool dual = false;
    std::string only;
    std::string shot;
    std::vector<std::string> drops;
    bool dropAgain = false;
    uint32_t mask = 0;  // the protocol manager's feature mask
};

SLibrarianOptions g_options;

void Print(const char* prefix, const wxString& text)
{
    std::printf("%s%s\n", prefix, text.utf8_str().data());
    std::fflush(stdout);
}

// The status line of the frame as the panels' progress object.
class CStatusProgress : public Kivo::ProtocolManager::IProgress {
public:
    explicit CStatusProgress(wxFrame& frame) : m_frame(frame) {}
    void SetStatusText(const wxString& text) override
    {
        m_frame.SetStatusText(text);
        Print("status: ", text);
    }
    void ShowError(const wxString& message, const wxString& caption) override
    {
        Print("error: ", caption + ": " + message);
    }
    void EnableCancel(bool enable) override
    {
        if (enable != m_cancelShown)
            Print("cancel: ", enable ? "shown" : "hidden");
        m_cancelShown = enable;
    }
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return false; }

private:
    wxFrame& m_frame;
    bool m_cancelShown = false;
};

class CLibrarianFrame;

// Watches a partition beside its panel to tell when the panel has seen a ready partition.
class CLibrarianReadyWatch : public Kivo::FileManager::ICallback {
public:
    void OnStateText(int32_t, int32_t state, const wxString&) override
    {
        if (state == 0 && hasState && !ready) {
            ready = true;
            if (onReady)
                onReady();
        } else if (state == 0 && ready && downloads > 0 && onDownloaded) {
            downloads = 0;
            onDownloaded();
        }
    }
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
    void OnCompleted(const Kivo::FileManager::SCommandResult& result) override
    {
        std::printf("completed: %d %d %s\n", result.m_command, result.m_kind, result.m_text.utf8_str().data());
        std::fflush(stdout);
        if (result.m_command == 2)
            ++downloads;
    }
    void OnPartitionState(int32_t partition, int32_t state, const Kivo::FileManager::SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString&, int32_t) override
    {
        std::printf("partition %d: state %d, %zu files\n", partition, state, files.GetCount());
        std::fflush(stdout);
        if (state == 0)
            hasState = true;
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}

    bool hasState = false;
    bool ready = false;
    int downloads = 0;
    std::function<void()> onReady;
    std::function<void()> onDownloaded;
};

// The sound-library panel's host under a library partition's panel: the library's own
// banks of the partition's type, the connected model's id as the device.
// The library panel's one-line messages, printed as "library-status: TEXT".
class CLibraryStatus : public Kivo::SoundLibrary::IStatusBarDispatcher {
public:
    void Dispatch(const wxString& text, bool) override { Print("library-status: ", text); }
};

class CLibraryPanelHost : public ISoundLibraryPanelHost {
public:
    CLibraryPanelHost(CPartitionCtrl* ctrl, const wxString& partition) : m_ctrl(ctrl), m_partition(partition) {}
    wxString GetPartitionName() override { return m_partition; }
    std::vector<SLibraryHostBank> GetBanks() override
    {
        std::vector<SLibraryHostBank> banks;
        std::vector<Kivo::SoundLibrary::SBankEntry> entries;
        if (auto* library = Kivo::SoundLibrary::CSoundLibrary::GetInstance())
            library->GetBanks(LibraryType(m_partition), entries);
        for (const auto& entry : entries)
            banks.push_back({entry.name, int16_t(entry.category & 0xFFFF), int16_t(uint32_t(entry.category) >> 16)});
        return banks;
    }
    bool IsInstrumentConnected() override { return true; }
    CPartitionCtrl* GetPartitionCtrl() override { return m_ctrl; }
    int32_t GetDeviceId() override
    {
        const auto* product = Kivo::Product::GetCurrentProduct();
        return product ? product->GetProductId().m_modelId : 0;
    }

private:
    CPartitionCtrl* m_ctrl;
    wxString m_partition;
};

// Listeners live for the process: the manager may outlive the frame.
std::vector<std::unique_ptr<CLibrarianReadyWatch>> g_watches;

class CLibrarianFrame : public wxFrame {
public:
    CLibrarianFrame(ICommandEx& command, int32_t version, const std::vector<int32_t>& partitions)
        : wxFrame(nullptr, wxID_ANY, "Vask Librarian", wxPoint(20, 20), wxSize(g_options.dual ? 1860 : 1280, 760)), m_progress(*this)
    {
        CreateStatusBar();
        auto* book = new wxNotebook(this, wxID_ANY);
        for (const int32_t index : partitions) {
            // With a library, a library partition's page holds the sound-library panel below.
            const wxString name = command.GetPartitionConst(index).GetName();
            wxWindow* page = book;
            if (!VaskHarness::CHarnessApp::Options().libraryUrl.empty() && IsLibraryPartition(name))
                page = new wxPanel(book, wxID_ANY);
            auto* panel = new CPartitionCtrl(page, wxID_ANY, g_options.compact);
            panel->SetPartitionIndex(index);
            panel->SetProgress(&m_progress);
            // The view as the sound manager page fills it from the model's descriptor.
            const auto& partition = command.GetPartitionConst(index);
            Kivo::Product::SDescriptorFlags flags;
            partition.GetDescriptor().FillDescriptorFlags(flags);
            Kivo::Product::SPartitionViewInfo info;
            Kivo::FileManager::Util::ModelPartition(index).GetViewInfo(flags, version, info);
            SViewSettings view;
            CompleteViewSettings(view, info);
            view.SetFlag(SViewSettings::kSecondListAllowed, view.Flag(SViewSettings::kSecondListAllowed) || g_options.dual);
            panel->SetViewSettings(view);
            panel->SetDualView(g_options.dual);
            if (page != book) {
                m_libraryHosts.push_back(std::make_unique<CLibraryPanelHost>(panel, name));
                auto* library = new CSoundLibraryPanel(page, m_libraryHosts.back().get(), &m_libraryStatus);
                auto* column = new wxBoxSizer(wxVERTICAL);
                column->Add(panel, 3, wxEXPAND);
                column->Add(library, 2, wxEXPAND | wxTOP, 5);
                page->SetSizer(column);
                m_libraryPanels.push_back(library);
                panel->SetSoundLibraryPanel(library);
                book->AddPage(page, partition.GetName());
            } else {
                book->AddPage(panel, partition.GetName());
            }
            m_panels.push_back(panel);
        }
        // The selection the page would read, whenever a panel reports a change.
        Bind(EVT_PARTITION_CHANGED, [](wxCommandEvent& event) {
            event.Skip();
            auto* panel = wxDynamicCast(event.GetEventObject(), CPartitionCtrl);
            if (panel == nullptr)
                return;
            std::vector<SFileLocation> selection;
            panel->GetSelection(selection);
            std::printf("selection: %zu\n", selection.size());
            std::fflush(stdout);
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(book, 1, wxEXPAND);
        SetSizer(sizer);
        Bind(wxEVT_CLOSE_WINDOW, &CLibrarianFrame::OnClose, this);
        // Idle events reach every top-level window, also while a dialog runs modally.
        Bind(wxEVT_IDLE, &CLibrarianFrame::ReportDialogs, this);
        wxAcceleratorEntry restore(wxACCEL_CTRL | wxACCEL_ALT, 'R', kIdRestore);
        SetAcceleratorTable(wxAcceleratorTable(1, &restore));
        Bind(wxEVT_MENU, &CLibrarianFrame::OnRestore, this, kIdRestore);
        Bind(EVT_LIBRARIAN_DROP_ENDED, &CLibrarianFrame::OnDropEnded, this);
    }
    const std::vector<CPartitionCtrl*>& Panels() const { return m_panels; }

    // Hides the frame; its lists no longer ask the manager for their texts, as it goes first.
    void Detach()
    {
        Hide();
        for (CPartitionCtrl* panel : m_panels)
            for (int list = 0; list < 2; ++list)
                if (CLibrarianCtrl* librarian = panel->GetList(list))
                    librarian->SetCommandEx(nullptr);
    }

    static void PrintLibrary(CSoundLibraryPanel* library)
    {
        library->GetParent()->Layout();
        const wxPoint row = library->GetList()->GetScreenPosition();
        const wxRect button = library->GetTransferButton()->GetScreenRect();
        std::printf("library-rows: %d\n", library->GetList()->GetItemCount());
        std::printf("library-first-row: %d %d\n", row.x + 150, row.y + 40);
        std::printf("library-transfer: %d %d\n", button.x + button.width / 2, button.y + button.height / 2);
        std::fflush(stdout);
    }

    void OnAllReady()
    {
        Print("librarian: ready", "");
        // The sound-library panels: filled once, then where a user would click.
        for (CSoundLibraryPanel* library : m_libraryPanels) {
            library->SyncWithHost();
            PrintLibrary(library);
            // The index may arrive later: the panel rebuilds, and the rows are printed again.
            library->Bind(EVT_LIBRARY_UPDATED, [library](wxThreadEvent& event) {
                event.Skip();
                library->CallAfter([library] { PrintLibrary(library); });
            });
            library->Bind(EVT_SOUND_LIBRARY_SELECTION, [library](wxCommandEvent& event) {
                event.Skip();
                std::printf("library-selection: %d\n", library->GetList()->GetSelectedItemCount());
                std::fflush(stdout);
            });
        }
        // The picture then waits for the first library file on the instrument.
        const bool awaitLibrary = !m_libraryPanels.empty() && !g_options.only.empty() && g_options.drops.empty();
        // Where a user would click: the first panel's search box and its first row.
        if (!m_panels.empty()) {
            CLibrarianCtrl* list = m_panels.front()->GetList(0);
            const wxPoint search = list->GetSearch()->GetScreenRect().GetPosition();
            const wxSize searchSize = list->GetSearch()->GetSize();
            const wxPoint rows = list->GetFileList()->GetRowWindow()->GetScreenPosition();
            std::printf("search-box: %d %d\n", search.x + searchSize.x / 2, search.y + searchSize.y / 2);
            std::printf("first-row: %d %d\n", rows.x + 200, rows.y + 10);
            std::fflush(stdout);
        }
        if (!g_options.drops.empty() && !m_panels.empty()) {
            CLibrarianCtrl* list = m_panels.front()->GetList(0);
            wxFileDataObject data;
            for (const auto& path : g_options.drops)
                data.AddFile(wxString::FromUTF8(path));
            m_dropTime = wxGetLocalTimeMillis();
            const wxDragResult result =
                list->DropFiles(SFileLocation(list->GetPartitionIndex(), -1, -1), data, wxDragCopy);
            std::printf("drop: %d\n", int(result));
            if (g_options.dropAgain) {
                const wxDragResult again =
                    list->DropFiles(SFileLocation(list->GetPartitionIndex(), -1, -1), data, wxDragCopy);
                std::printf("drop again: %d\n", int(again));
            }
            std::fflush(stdout);
            // The picture shows the dropped files once they are on the instrument.
            if (result != wxDragNone && result != wxDragError && result != wxDragCancel) {
                m_awaitingDrop = true;
                return;
            }
        }
        if (awaitLibrary) {
            m_awaitingDrop = true;
            return;
        }
        if (!g_options.shot.empty())
            TakeShot();
    }

    void OnDropDownloaded()
    {
        if (!m_awaitingDrop)
            return;
        m_awaitingDrop = false;
        Print("drop: done", "");
        ShotAfterDrop();
    }

private:
    void OnDropEnded(wxCommandEvent& event)
    {
        event.Skip();
        std::printf("drop: ended %d after %lld ms\n", event.GetInt(),
                    static_cast<long long>((wxGetLocalTimeMillis() - m_dropTime).GetValue()));
        const auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
        std::printf("restore-queue: %u %s\n", unsigned(queue.Size()), queue.IsAutoRestore() ? "automatic" : "asking");
        std::fflush(stdout);
        const wxDragResult result = static_cast<wxDragResult>(event.GetInt());
        // Nothing goes to the instrument: the picture is taken now.
        if (m_awaitingDrop && (result == wxDragNone || result == wxDragError || result == wxDragCancel)) {
            m_awaitingDrop = false;
            ShotAfterDrop();
        }
    }

    void ShotAfterDrop()
    {
        if (g_options.shot.empty() || m_panels.empty())
            return;
        // A box of the drop (a conversion's question or summary) brings the main frame up when
        // it closes: the frame goes on top again before the picture. The picture waits until
        // the rows have been drawn again with the new files.
        Raise();
        Refresh();
        TakeShot();
    }

    // The picture once every list holds its partition's files and shows them.
    void TakeShot()
    {
        std::vector<CLibrarianCtrl*> lists;
        for (CPartitionCtrl* panel : m_panels) {
            for (int index : {0, 1}) {
                CLibrarianCtrl* list = panel->GetList(index);
                if (list && (index == 0 || panel->IsDualView()))
                    lists.push_back(list);
            }
        }
        VaskHarness::CHarnessApp::ShotWhenFilled(
            this, g_options.shot, [lists] { return VaskHarness::CHarnessApp::ListsHoldPartitions(lists); },
            [lists] {
                std::vector<wxWindow*> rows;
                for (CLibrarianCtrl* list : lists) {
                    if (list->IsShownOnScreen())
                        rows.push_back(list->GetFileList()->GetRowWindow());
                }
                return rows;
            },
            [this](bool ok) {
                // Without its picture the run ends at once, as a failure.
                if (!ok)
                    Close();
            });
    }

    static constexpr int kIdRestore = wxID_HIGHEST + 2201;

    void OnRestore(wxCommandEvent&)
    {
        if (m_panels.empty())
            return;
        CPartitionCtrl* panel = m_panels.front();
        CLibrarianCtrl* list = panel->GetList(panel->GetActiveList());
        auto* event = new wxCommandEvent(EVT_FILE_LIST_RESTORE, 0);
        event->SetEventObject(list->GetFileList());
        list->GetFileList()->GetEventHandler()->QueueEvent(event);
        Print("restore: asked", "");
    }

    static void ReportControls(wxWindow* parent)
    {
        for (wxWindow* child : parent->GetChildren()) {
            if (!child->IsShownOnScreen())
                continue;
            if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxRadioButton*>(child) ||
                dynamic_cast<wxCheckBox*>(child)) {
                const wxRect r = child->GetScreenRect();
                std::printf("dialog-control: %s %d %d\n", child->GetLabel().utf8_str().data(), r.x + r.width / 2,
                            r.y + r.height / 2);
            }
            ReportControls(child);
        }
    }

    void ReportDialogs(wxIdleEvent& event)
    {
        event.Skip();
        std::set<wxWindow*> open;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog == nullptr || !dialog->IsShown())
                continue;
            open.insert(dialog);
            if (m_reported.count(dialog) != 0)
                continue;
            Print("dialog: ", dialog->GetTitle());
            ReportControls(dialog);
            std::fflush(stdout);
        }
        m_reported = std::move(open);
    }

    // The manager keeps the panels as listeners until it goes: the frame only hides, and
    // goes itself once the main frame (which owns the manager) is gone.
    void OnClose(wxCloseEvent& event)
    {
        Detach();
        CMainFrame* main = CApp::Get()->GetMainFrame();
        if (main == nullptr) {
            Destroy();
            return;
        }
        main->Bind(wxEVT_DESTROY, [this, main](wxWindowDestroyEvent& destroyed) {
            destroyed.Skip();
            if (destroyed.GetEventObject() == main)
                Destroy();
        });
        main->Close(true);
    }

    CStatusProgress m_progress;
    std::vector<CPartitionCtrl*> m_panels;
    std::vector<std::unique_ptr<CLibraryPanelHost>> m_libraryHosts;
    std::vector<CSoundLibraryPanel*> m_libraryPanels;
    CLibraryStatus m_libraryStatus;
    bool m_awaitingDrop = false;
    wxLongLong m_dropTime = -1;
    std::set<wxWindow*> m_reported;
};

void ShowLibrarian()
{
    CMainFrame* main = CApp::Get()->GetMainFrame();
    Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr;
    if (!manager) {
        std::fprintf(stderr, "vask-harness librarian: no instrument connection\n");
        VaskHarness::CHarnessApp::Result() = 1;
        return;
    }
    ICommandEx& command = *manager;
    std::vector<int32_t> partitions;
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i) {
        if (g_options.only.empty() || command.GetPartitionConst(i).GetName() == wxString::FromUTF8(g_options.only))
            partitions.push_back(i);
    }
    if (partitions.empty()) {
        std::fprintf(stderr, "vask-harness librarian: no partition to show\n");
        VaskHarness::CHarnessApp::Result() = 1;
        main->Close(true);
        return;
    }
    auto* frame = new CLibrarianFrame(command, manager->GetFileTransferVersion(), partitions);
    auto remaining = std::make_shared<size_t>(partitions.size());
    for (size_t i = 0; i < partitions.size(); ++i) {
        CPartitionCtrl* panel = frame->Panels()[i];
        // Registers the panel (and, through it, its lists) before the states arrive.
        panel->SetCommand(&command);
        auto watch = std::make_unique<CLibrarianReadyWatch>();
        watch->onReady = [frame, remaining] {
            if (--*remaining == 0)
                frame->OnAllReady();
        };
        watch->onDownloaded = [frame] { frame->OnDropDownloaded(); };
        command.AddCallback(partitions[i], watch.get());
        g_watches.push_back(std::move(watch));
    }
    frame->Show();
    frame->Raise();
    // The main frame closed first (by its own window) takes the manager with it.
    main->Bind(wxEVT_CLOSE_WINDOW, [frame, main](wxCloseEvent& event) {
        event.Skip();
        if (event.GetEventObject() == main)
            frame->Detach();
    });
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == frame) {
            for (auto& watch : g_watches) {
                watch->onReady = nullptr;
                watch->onDownloaded = nullptr;
            }
        }
    });
    // Features work on partitions no panel shows: with a mask every partition is watched, so
    // that it is read, and all are asked for at once.
    if (g_options.mask != 0) {
        for (int32_t p = 0; p < command.GetPartitionCount(); ++p) {
            if (std::find(partitions.begin(), partitions.end(), p) != partitions.end())
                continue;
            g_watches.push_back(std::make_unique<CLibrarianReadyWatch>());
            command.AddCallback(p, g_watches.back().get());
        }
        command.GetPartitionState(ICommandEx::kEveryPartition);
    } else if (partitions.size() == 1) {
        // One request for a single partition; every partition at once otherwise.
        command.GetPartitionState(partitions.front());
    } else {
        command.RefreshPartitionStates();
    }
}

int RunLibrarian(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            o.simDir = a.substr(6);
        } else if (a == "--compact") {
            g_options.compact = true;
        } else if (a == "--dual") {
            g_options.dual = true;
        } else if (a == "--sim-model" && hasValue) {
            try {
                size_t used = 0;
                o.simModel = std::stoi(args[++i], &used, 0);
                if (used != args[i].size())
                    throw std::invalid_argument("trailing");
            } catch (const std::exception&) {
                std::fprintf(stderr, "vask-harness librarian: bad model id '%s'\n", args[i].c_str());
                return 2;
            }
        } else if (a == "--library" && hasValue) {
            o.libraryUrl = args[++i];
        } else if (a == "--only" && hasValue) {
            g_options.only = args[++i];
        } else if (a == "--drop" && hasValue) {
            // Every following argument up to the next option.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                g_options.drops.push_back(args[++i]);
        } else if (a == "--drop-again") {
            g_options.dropAgain = true;
        } else if (a == "--mask" && hasValue) {
            char* end = nullptr;
            const unsigned long mask = std::strtoul(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || mask > 0xFFFFFFFFul) {
                std::fprintf(stderr, "vask-harness librarian: bad mask '%s'\n", args[i].c_str());
                return 2;
            }
            g_options.mask = uint32_t(mask);
        } else if (a == "--shot" && hasValue) {
            const std::string name = args[++i];
            g_options.shot = name.find('/') != std::string::npos ? name
                                                                 : std::string(VASK_BUILD_DIR) + "/screenshots/" + name + ".png";
        } else {
            std::fprintf(stderr, "vask-harness librarian: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    o.usb = !o.sim;
    VaskHarness::CHarnessApp::AfterConnect() = &ShowLibrarian;
    if (g_options.mask != 0)
        VaskHarness::CHarnessApp::AfterStart() = [] {
            CMainFrame* main = CApp::Get()->GetMainFrame();
            if (Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr)
                manager->GetFeatureHandler().SetMask(g_options.mask);
        };
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), nullptr};
    int argc = 1;
    const int status = wxEntry(argc, argv.data());
    g_watches.clear();
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister librarian("librarian",
                                 "--sim[=DIR] [--sim-model ID] [--compact] [--dual] [--only NAME] [--shot NAME] "
                                 "[--drop PATH...] [--drop-again] [--library URL] [--mask M]",
                                 RunLibrarian);

}  // namespace
