// "vask-harness features --sim[=DIR] [--sim-model ID] [--content-version N] --mask M [--drop
// FOLDER] [--bundle=FILE]": the program connected to the simulated instrument, its protocol
// manager making the features of mask M, and a menu "Features" on the main frame (with its
// global progress panel) that calls the protocol manager's feature entry points: "Backup..."
// (Ctrl+Alt+B), "Restore..." (Ctrl+Alt+R), "Export Sound Lists..." (Ctrl+Alt+E) and "Convert
// Programs" (Ctrl+Alt+C, the partitions whose programs the model converts), with the program's
// own choosers, boxes and dialogs. Prints "features: bundle made|absent", then "features: ready"
// with the features made once synchronised, "backup: N" / "restore: N" / "export: N" /
// "convert: N" with each entry point's answer, and "status: TEXT" for each new text of the
// progress panel.
// While a file or folder chooser is open, "chooser-entry: TEXT" tells what its focused text
// entry holds after each key and each change (" (selected)" after it while the entry's
// completion has part of it selected). "Bank Download..." (Ctrl+Alt+D, a folder for the sample
// partition), "Substitute..." (Ctrl+Alt+S) and "Relink..." (Ctrl+Alt+L, both on the first used
// sample) print "bankdl: N" / "substitute: N" / "relink: N". "Bundle Upload..." (Ctrl+Alt+U: the
// files of the first bank of the first partition with a bundle type) and "Bundle Download..."
// (Ctrl+Alt+W: a chosen bundle file handed to the protocol manager's download, which opens the
// wizard) print "bundle-upload: N" / "bundle-download: N"; with --bundle=FILE both use FILE
// instead of asking. With --drop FOLDER the folder is handed to the sample partition once
// connected, as a dropped folder. Each shown dialog prints "dialog: TITLE" and its
// "dialog-control: LABEL X Y on|off" lines whenever they change, and each command the file
// manager completes "completed: COMMAND KIND TEXT".
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/backup/Bundle.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/protocolmanager/FeatureHandler.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

uint32_t g_mask = 0;
std::string g_bundle;  // --bundle: the bundle file the two bundle entries use without a chooser
std::string g_drop;  // a folder handed to the sample partition once connected
wxTimer* g_dropper = nullptr;  // waits for the partition before the drop
constexpr int kIdBackup = wxID_HIGHEST + 2101;
constexpr int kIdRestore = wxID_HIGHEST + 2102;
constexpr int kIdExport = wxID_HIGHEST + 2103;
constexpr int kIdConvert = wxID_HIGHEST + 2104;
constexpr int kIdBankDownload = wxID_HIGHEST + 2105;
constexpr int kIdSubstitute = wxID_HIGHEST + 2106;
constexpr int kIdRelink = wxID_HIGHEST + 2107;
constexpr int kIdBundleUpload = wxID_HIGHEST + 2108;
constexpr int kIdBundleDownload = wxID_HIGHEST + 2109;

// The menu's entries: id, label with shortcut, key with Ctrl+Alt.
struct SEntry {
    int id;
    const char* label;
    int key;
};
constexpr SEntry kEntries[] = {
    {kIdBackup, "&Backup...\tCtrl+Alt+B", 'B'},
    {kIdRestore, "&Restore...\tCtrl+Alt+R", 'R'},
    {kIdExport, "&Export Sound Lists...\tCtrl+Alt+E", 'E'},
    {kIdConvert, "&Convert Programs\tCtrl+Alt+C", 'C'},
    {kIdBankDownload, "Bank &Download...\tCtrl+Alt+D", 'D'},
    {kIdSubstitute, "&Substitute...\tCtrl+Alt+S", 'S'},
    {kIdRelink, "Re&link...\tCtrl+Alt+L", 'L'},
    {kIdBundleUpload, "Bundle &Upload...\tCtrl+Alt+U", 'U'},
    {kIdBundleDownload, "Bundle Do&wnload...\tCtrl+Alt+W", 'W'},
};

Kivo::ProtocolManager::CManager* Manager()
{
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    return main ? main->GetProtocolManager() : nullptr;
}

Kivo::ProtocolManager::CFeatureHandler* Handler()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    return manager ? &manager->GetFeatureHandler() : nullptr;
}

// The partition named "Samp Lib", -1 without one.
int32_t SamplePartition(Kivo::ProtocolManager::CManager& manager)
{
    for (int32_t p = 0; p < manager.GetPartitionCount(); ++p)
        if (manager.GetPartitionConst(p).GetName() == "Samp Lib")
            return p;
    return -1;
}

// The first sample some file uses, else the first sample.
bool FirstUsedSample(Kivo::ProtocolManager::CManager& manager, Kivo::Protocol::FileTransfer::SFileLocation& out)
{
    const int32_t partition = SamplePartition(manager);
    if (partition < 0)
        return false;
    bool found = false;
    for (const auto& entry : manager.GetPartitionConst(partition).GetFileMap()) {
        if (!entry.second)
            continue;
        Kivo::FileManager::TLocations users;
        const bool used = Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(&manager),
                                                            entry.first, users) == 0 &&
                          !users.empty();
        if (!found || used)
            out = entry.first;
        found = true;
        if (used)
            return true;
    }
    return found;
}

// The partitions whose programs the connected model converts below a version.
std::vector<uint32_t> ConvertiblePartitions()
{
    std::vector<uint32_t> partitions;
    Kivo::ProtocolManager::CManager* manager = Manager();
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    if (!manager || !product)
        return partitions;
    for (int32_t p = 0; p < manager->GetPartitionCount(); ++p) {
        const Kivo::Product::SPartition* description = product->GetPartitionAt(uint32_t(p));
        if (description && description->m_convertBelowVersion > 0)
            partitions.push_back(uint32_t(p));
    }
    return partitions;
}

// The first partition of the model with a bundle type; -1 when none.
int32_t BundlePartition(Kivo::ProtocolManager::CManager& manager)
{
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    for (int32_t p = 0; product && p < manager.GetPartitionCount(); ++p) {
        const Kivo::Product::SPartition* model = product->GetPartitionAt(uint32_t(p));
        if (model && model->HasBundle())
            return p;
    }
    return -1;
}

int32_t BundleUpload()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    const int32_t partition = manager ? BundlePartition(*manager) : -1;
    if (partition < 0)
        return -1;
    Kivo::FileManager::TLocations locations;
    for (const auto& entry : manager->GetPartitionConst(partition).GetFileMap())
        if (entry.second && entry.second->GetFileLocation().m_bank == 0)
            locations.push_back(entry.second->GetFileLocation());
    wxString path = wxString::FromUTF8(g_bundle);
    if (path.empty() && !Kivo::FileManager::Feature::ChooseBundleUploadFile(*manager, locations, "", path))
        return 1;
    return manager->GetFeatureHandler().BundleUpload(locations, Kivo::FileManager::CLocalFile::Create(path), 0);
}

int32_t BundleDownload()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    const int32_t partition = manager ? BundlePartition(*manager) : -1;
    if (partition < 0)
        return -1;
    const Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(partition));
    Kivo::SFileRequest request;
    request.m_message = "Bundle Download";
    request.m_folder = manager->GetUploadFolder();
    request.m_wildcard = model->GetBundleFileFilter().GetWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdFileMustExist;
    Kivo::SFileAnswer answer;
    answer.m_path = wxString::FromUTF8(g_bundle);
    if (answer.m_path.empty() && (!Kivo::GetUserPrompt().ChooseFile(request, answer) || answer.m_path.empty()))
        return 1;
    // As a file dropped on the program: the protocol manager hands a bundle to the feature.
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(answer.m_path);
    return manager->DownloadFiles(Kivo::Protocol::FileTransfer::SFileLocation(partition, -1, -1), files, 0);
}

// Stands between the progress object and the main frame's panel and prints each status
// text as it is set, however briefly it shows.
class CStatusEcho : public Progress::IProgressPanel {
public:
    explicit CStatusEcho(Progress::IProgressPanel* panel) : m_panel(panel) {}
    void Detach() { m_panel = nullptr; }

    void EnableCancel(bool enable) override
    {
        if (m_panel)
            m_panel->EnableCancel(enable);
    }
    void SetText(const wxString& text) override
    {
        if (text != m_last) {
            m_last = text;
            std::printf("status: %s\n", text.utf8_str().data());
            std::fflush(stdout);
        }
        if (m_panel)
            m_panel->SetText(text);
    }
    void SetConnectedText(const wxString& text) override
    {
        if (m_panel)
            m_panel->SetConnectedText(text);
    }
    void SetGauge(int percent) override
    {
        if (m_panel)
            m_panel->SetGauge(percent);
    }
    void SetYield(bool yield) override
    {
        if (m_panel)
            m_panel->SetYield(yield);
    }
    bool IsYield() const override { return m_panel && m_panel->IsYield(); }
    void RequestCancel() override
    {
        if (m_panel)
            m_panel->RequestCancel();
    }
    bool IsCancelled() const override { return m_panel && m_panel->IsCancelled(); }
    void SetMouseCapture(bool capture) override
    {
        if (m_panel)
            m_panel->SetMouseCapture(capture);
    }
    void ShowPanel(bool show) override
    {
        if (m_panel)
            m_panel->ShowPanel(show);
    }

private:
    Progress::IProgressPanel* m_panel;
    wxString m_last;
};

// Lives for the process: the progress object may outlive the frame.
std::unique_ptr<CStatusEcho> g_echo;

// Stands in for the librarian's panels, which the frame here does not show: a partition
// somebody watches is one that a refresh reads, and the features refresh before they work.
// Prints "completed: COMMAND KIND TEXT" for each command the file manager completes.
class CPartitionWatch : public Kivo::FileManager::ICallback {
public:
    void OnStateText(int32_t, int32_t, const wxString&) override {}
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
    void OnCompleted(const Kivo::FileManager::SCommandResult& result) override
    {
        std::printf("completed: %d %d %s\n", result.m_command, result.m_kind, result.m_text.utf8_str().data());
        std::fflush(stdout);
    }
    void OnPartitionState(int32_t, int32_t, const Kivo::FileManager::SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap&, const wxString&, int32_t) override
    {
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}
};

// Lives for the process: the manager may outlive the frame.
CPartitionWatch g_partitionWatch;

// Tells where the bundle wizard's "Next"/"Download" button is on the screen whenever the
// wizard is shown, laid out or painted again: "wizard: LABEL X Y" (its centre), once per
// change. The toolkit places the controls after the size events, so the positions are read
// again when a page paints: the last line is where the controls are drawn.
class CWizardReporter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_SHOW && type != wxEVT_SIZE && type != wxEVT_IDLE && type != wxEVT_PAINT)
            return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* dialog = window ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(window)) : nullptr;
        wxWindow* next = dialog && dialog->IsShownOnScreen() ? dialog->FindWindow(12345) : nullptr;
        if (!next || !next->IsShownOnScreen())
            return Event_Skip;
        wxString line = Where(next->GetLabel(), next);
        // The auto delete page's choice that removes the suggested sounds.
        if (wxWindow* option = FindOption(dialog))
            line << "\nwizard-option: " << Where("remove", option)
                 << (static_cast<wxRadioButton*>(option)->GetValue() ? " chosen" : " free");
        if (line != m_last) {
            m_last = line;
            std::printf("wizard: %s\n", line.utf8_str().data());
            std::fflush(stdout);
        }
        return Event_Skip;
    }

private:
    static wxString Where(const wxString& label, wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        return wxString::Format("%s %d %d", label, rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
    static wxWindow* FindOption(wxWindow* parent)
    {
        for (wxWindow* child : parent->GetChildren()) {
            if (auto* radio = dynamic_cast<wxRadioButton*>(child);
                radio && radio->IsShownOnScreen() && radio->GetLabel().StartsWith("Automatically remove"))
                return radio;
            if (wxWindow* found = FindOption(child))
                return found;
        }
        return nullptr;
    }

    wxString m_last;
};

CWizardReporter g_wizardReporter;

// Tells what a person sees of each shown dialog whenever it changes: "dialog: TITLE", then
// "dialog-control: LABEL X Y on|off" per shown button, radio button, check box and choice (for
// a choice its selected text; the centre on the screen, and whether it takes a click).
class CDialogReporter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        // A dialog made later at the same address is reported afresh.
        if (type == wxEVT_DESTROY && dynamic_cast<wxDialog*>(event.GetEventObject()))
            m_last.erase(static_cast<wxWindow*>(event.GetEventObject()));
        if (type != wxEVT_IDLE && type != wxEVT_PAINT && type != wxEVT_SIZE)
            return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* dialog = window ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(window)) : nullptr;
        if (!dialog || !dialog->IsShownOnScreen())
            return Event_Skip;
        wxString lines = "dialog: " + dialog->GetTitle();
        AddControls(dialog, lines);
        wxString& last = m_last[dialog];
        if (lines != last) {
            last = lines;
            std::printf("%s\n", lines.utf8_str().data());
            std::fflush(stdout);
        }
        return Event_Skip;
    }
private:
    static void AddControls(wxWindow* parent, wxString& lines)
    {
        for (wxWindow* child : parent->GetChildren()) {
            if (!child->IsShownOnScreen())
                continue;
            auto* choice = dynamic_cast<wxChoice*>(child);
            if (choice || dynamic_cast<wxButton*>(child) || dynamic_cast<wxRadioButton*>(child) ||
                dynamic_cast<wxCheckBox*>(child)) {
                const wxRect r = child->GetScreenRect();
                lines << wxString::Format("\ndialog-control: %s %d %d %s",
                                          choice ? choice->GetStringSelection() : child->GetLabel(),
                                          r.x + r.width / 2, r.y + r.height / 2, child->IsEnabled() ? "on" : "off");
            }
            AddControls(child, lines);
        }
    }

    std::map<wxWindow*, wxString> m_last;
};

CDialogReporter g_dialogReporter;

// Tells what the toolkit's file and folder choosers hold in their focused text entry:
// "chooser-entry: TEXT" once the entry holds TEXT with nothing selected, and "chooser-entry:
// TEXT (selected)" while part of it is selected (the entry's completion offers the rest of a
// name that way), each after the keys and changes that made it. The choosers are the
// toolkit's own windows, so the few toolkit calls are looked up in the process (the toolkit
// is loaded with the program) instead of compiled against.
class CChooserReporter : public wxModalDialogHook {
public:
    CChooserReporter()
    {
        m_connect = Find<Connect>("g_signal_connect_data");
        m_isA = Find<IsA>("g_type_check_instance_is_a");
        m_entryType = Find<EntryType>("gtk_entry_get_type");
        m_entryText = Find<EntryText>("gtk_entry_get_text");
        m_selection = Find<Selection>("gtk_editable_get_selection_bounds");
        m_focus = Find<Focus>("gtk_window_get_focus");
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        if ((dynamic_cast<wxDirDialog*>(dialog) || dynamic_cast<wxFileDialog*>(dialog)) && Usable() &&
            dialog->GetHandle())
            m_connect(dialog->GetHandle(), "key-release-event", reinterpret_cast<void*>(&OnKeyReleased), this,
                      nullptr, 0);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_entries.clear();
        m_entry = nullptr;
        m_last.clear();
    }

private:
    using Connect = unsigned long (*)(void*, const char*, void*, void*, void*, int);
    using IsA = int (*)(void*, std::size_t);
    using EntryType = std::size_t (*)();
    using EntryText = const char* (*)(void*);
    using Selection = int (*)(void*, int*, int*);
    using Focus = void* (*)(void*);

    template <class F>
    static F Find(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    bool Usable() const { return m_connect && m_isA && m_entryType && m_entryText && m_selection && m_focus; }

    static int OnKeyReleased(void* window, void*, void* self)
    {
        auto* me = static_cast<CChooserReporter*>(self);
        void* focus = me->m_focus(window);
        if (focus && me->m_isA(focus, me->m_entryType())) {
            // Completions and pastes change the text without a key.
            if (me->m_entries.insert(focus).second)
                me->m_connect(focus, "changed", reinterpret_cast<void*>(&OnChanged), me, nullptr, 0);
            me->Later(focus);
        }
        return 0;
    }
    static void OnChanged(void* entry, void* self) { static_cast<CChooserReporter*>(self)->Later(entry); }
    // A completion inserts its text, then selects it: the entry is read once both are done.
    void Later(void* entry)
    {
        m_entry = entry;
        if (m_pending)
            return;
        m_pending = true;
        wxTheApp->CallAfter([this] {
            m_pending = false;
            // Only an entry of the chooser still open.
            if (m_entry && m_entries.count(m_entry))
                Report(m_entry);
        });
    }
    void Report(void* entry)
    {
        const char* text = m_entryText(entry);
        int start = 0;
        int end = 0;
        std::string now = text ? text : "";
        if (m_selection(entry, &start, &end))
            now += " (selected)";
        if (now == m_last)
            return;
        m_last = now;
        std::printf("chooser-entry: %s\n", now.c_str());
        std::fflush(stdout);
    }

    Connect m_connect = nullptr;
    IsA m_isA = nullptr;
    EntryType m_entryType = nullptr;
    EntryText m_entryText = nullptr;
    Selection m_selection = nullptr;
    Focus m_focus = nullptr;
    std::set<void*> m_entries;  // the open chooser's entries that report their changes
    void* m_entry = nullptr;  // the one to read next
    bool m_pending = false;
    std::string m_last;
};

// Lives for the process: a read it has asked for may come after the frame has gone.
CChooserReporter g_chooserReporter;

// Watches every partition, so that the partition states are read without a view; prints
// "features: partitions read" once each has reported.
class CWatcher final : public Kivo::FileManager::ICallback {
public:
    int32_t m_count = 0;
    void OnStateText(int32_t, int32_t, const wxString&) override {}
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
    void OnCompleted(const Kivo::FileManager::SCommandResult&) override {}
    void OnPartitionState(int32_t partition, int32_t, const Kivo::FileManager::SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap&, const wxString&, int32_t) override
    {
        if (!m_reported && m_read.insert(partition).second && int32_t(m_read.size()) >= m_count) {
            m_reported = true;
            std::printf("features: partitions read\n");
            std::fflush(stdout);
        }
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}

private:
    std::set<int32_t> m_read;
    bool m_reported = false;
};

CWatcher g_watcher;

void Answer(const char* verb, int32_t answer)
{
    std::printf("%s: %d\n", verb, answer);
    std::fflush(stdout);
}

void AddMenu()
{
    CMainFrame* main = CApp::Get()->GetMainFrame();
    if (!main)
        return;
    if (Kivo::ProtocolManager::CFeatureHandler* handler = Handler())
        handler->SetMask(g_mask);
    auto* menu = new wxMenu;
    for (const SEntry& entry : kEntries)
        menu->Append(entry.id, entry.label);
    if (wxMenuBar* bar = main->GetMenuBar())
        bar->Append(menu, "F&eatures");
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("backup", handler ? handler->StartBackup() : -1);
        },
        kIdBackup);
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("restore", handler ? handler->Restore() : -1);
        },
        kIdRestore);
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("export", handler ? handler->ExportStart() : -1);
        },
        kIdExport);
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("convert", handler ? handler->ProgramConvertSynchronize(ConvertiblePartitions()) : -1);
        },
        kIdConvert);
    main->Bind(
        wxEVT_MENU, [](wxCommandEvent&) { Answer("bundle-upload", BundleUpload()); }, kIdBundleUpload);
    main->Bind(
        wxEVT_MENU, [](wxCommandEvent&) { Answer("bundle-download", BundleDownload()); }, kIdBundleDownload);
    // The shortcuts also from the key hook: the frame's own table may hide the menu's.
    main->Bind(wxEVT_CHAR_HOOK, [main](wxKeyEvent& event) {
        if (event.GetModifiers() == (wxMOD_CONTROL | wxMOD_ALT)) {
            for (const SEntry& entry : kEntries) {
                if (event.GetKeyCode() != entry.key)
                    continue;
                const int id = entry.id;
                main->CallAfter([main, id] {
                    wxCommandEvent command(wxEVT_MENU, id);
                    main->ProcessWindowEvent(command);
                });
                return;
            }
        }
        event.Skip();
    });
    // The echo goes between the progress object and the panel while the panel lives.
    Progress::CProgress* progress = main->GetProgress();
    auto* panel = progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
    if (panel) {
        g_echo = std::make_unique<CStatusEcho>(panel);
        progress->SetPanel(g_echo.get());
        panel->Bind(wxEVT_DESTROY, [panel, progress](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() != panel || !g_echo)
                return;
            if (progress->GetPanel() == g_echo.get())
                progress->SetPanel(nullptr);
            g_echo->Detach();
        });
    }
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CManager* manager = Manager();
            const int32_t partition = manager ? SamplePartition(*manager) : -1;
            Kivo::SFolderRequest request;
            request.m_message = "Please select the bank folder";
            request.m_mustExist = true;
            wxString folder;
            if (partition < 0 || !Kivo::GetUserPrompt().ChooseFolder(request, folder)) {
                Answer("bankdl", -1);
                return;
            }
            Kivo::FileManager::CLocalFileCollection files;
            files.AddFolder(folder, 0);
            files.SetFromFolder();
            Answer("bankdl", manager->DownloadFiles({partition, -1, -1}, files, 0));
        },
        kIdBankDownload);
    for (const int id : {kIdSubstitute, kIdRelink}) {
        main->Bind(
            wxEVT_MENU,
            [id](wxCommandEvent&) {
                Kivo::ProtocolManager::CManager* manager = Manager();
                Kivo::Protocol::FileTransfer::SFileLocation location;
                const char* verb = id == kIdSubstitute ? "substitute" : "relink";
                if (!manager || !FirstUsedSample(*manager, location)) {
                    Answer(verb, -1);
                    return;
                }
                Kivo::ProtocolManager::CFeatureHandler& handler = manager->GetFeatureHandler();
                Answer(verb, id == kIdSubstitute ? handler.SubstituteFile(location)
                                                 : handler.RelinkOrSubstitute(location));
            },
            id);
    }
    main->Bind(wxEVT_DESTROY, [main](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != main)
            return;
        wxEvtHandler::RemoveFilter(&g_wizardReporter);
        wxEvtHandler::RemoveFilter(&g_dialogReporter);
        g_chooserReporter.Unregister();
        if (g_dropper) {
            g_dropper->Stop();
            delete g_dropper;
            g_dropper = nullptr;
        }
    });
    wxEvtHandler::AddFilter(&g_wizardReporter);
    wxEvtHandler::AddFilter(&g_dialogReporter);
    g_chooserReporter.Register();
}

// A folder dropped on the sample partition: a download of a folder collection, once the
// partition has been read (as the list a person drops on has been).
class CDropWhenRead : public wxTimer {
public:
    void Notify() override
    {
        Kivo::ProtocolManager::CManager* manager = Manager();
        if (manager && !manager->IsIdle())
            return;
        Stop();
        const int32_t partition = manager ? SamplePartition(*manager) : -1;
        if (partition < 0) {
            Answer("bankdl", -1);
            return;
        }
        Kivo::FileManager::CLocalFileCollection files;
        files.AddFolder(wxString::FromUTF8(g_drop), 0);
        files.SetFromFolder();
        Answer("bankdl", manager->DownloadFiles({partition, -1, -1}, files, 0));
    }
};

void DropFolder()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    const int32_t partition = manager ? SamplePartition(*manager) : -1;
    if (partition >= 0)
        manager->GetPartitionState(partition);
    g_dropper = new CDropWhenRead;
    g_dropper->Start(50);
}

void Ready()
{
    using namespace Kivo::ProtocolManager;
    CFeatureHandler* handler = Handler();
    const auto made = [handler](uint32_t bit) { return handler && handler->GetFeature(bit) ? "made" : "absent"; };
    if (CManager* manager = Manager()) {
        for (int32_t p = 0; p < manager->GetPartitionCount(); ++p)
            manager->AddCallback(p, &g_partitionWatch);
        // The bundle entries and the relink of a sample's users need every partition's file
        // list; no view reads them here.
        if (handler && (handler->GetFeature(kFeatureBundle) || handler->GetFeature(kFeatureReplace))) {
            g_watcher.m_count = manager->GetPartitionCount();
            for (int32_t p = 0; p < manager->GetPartitionCount(); ++p)
                manager->AddCallback(p, &g_watcher);
            manager->GetPartitionState(Kivo::FileManager::ICommandEx::kEveryPartition);
        }
    }
    std::printf("features: bundle %s\n", made(kFeatureBundle));
    std::printf("features: ready (mask %u, backup %s, export %s, convert %s)\n", unsigned(g_mask),
                made(kFeatureBackup), made(kFeatureExport), made(kFeatureProgramConvert));
    if (handler) {
        const bool replace = handler->GetFeature(kFeatureReplace) != nullptr;
        const bool bank = handler->GetFeature(kFeatureBank) != nullptr;
        std::printf("features: replace %s, bank %s\n", replace ? "made" : "absent", bank ? "made" : "absent");
    }
    std::fflush(stdout);
    if (!g_drop.empty() && CApp::Get() && CApp::Get()->GetMainFrame())
        CApp::Get()->GetMainFrame()->CallAfter(&DropFolder);
    std::fflush(stdout);
}

int RunFeatures(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    bool maskGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        char* end = nullptr;
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            o.simDir = a.substr(6);
        } else if (a == "--sim-model" && hasValue) {
            const long id = std::strtol(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || id < 0 || id > INT32_MAX) {
                std::fprintf(stderr, "vask-harness features: bad model id '%s'\n", args[i].c_str());
                return 2;
            }
            o.simModel = int32_t(id);
        } else if (a == "--content-version" && hasValue) {
            const unsigned long version = std::strtoul(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || version > 0xFFFFFFFFul) {
                std::fprintf(stderr, "vask-harness features: bad content version '%s'\n", args[i].c_str());
                return 2;
            }
            o.contentVersion = uint32_t(version);
        } else if (a == "--drop" && hasValue) {
            g_drop = args[++i];
        } else if (a.rfind("--bundle=", 0) == 0) {
            g_bundle = a.substr(9);
        } else if (a == "--mask" && hasValue) {
            const unsigned long mask = std::strtoul(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || mask > 0xFFFFFFFFul) {
                std::fprintf(stderr, "vask-harness features: bad mask '%s'\n", args[i].c_str());
                return 2;
            }
            g_mask = uint32_t(mask);
            maskGiven = true;
        } else {
            std::fprintf(stderr, "vask-harness features: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (!maskGiven) {
        std::fprintf(stderr, "vask-harness features: needs --mask\n");
        return 2;
    }
    o.usb = !o.sim;
    VaskHarness::CHarnessApp::AfterStart() = &AddMenu;
    VaskHarness::CHarnessApp::AfterConnect() = &Ready;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), nullptr};
    int argc = 1;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister features("features",
                                "--sim[=DIR] [--sim-model ID] [--content-version N] --mask M [--drop FOLDER] [--bundle=FILE]",
                                RunFeatures);

}  // namespace
