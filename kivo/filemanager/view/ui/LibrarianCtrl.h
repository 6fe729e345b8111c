#pragma once
// The librarian panel of one instrument partition: title row, bank selector, search box,
// bank (or category) list and the instrument file list. It keeps its own copy of the
// partition, filters it into the list, turns the user's commands into file manager
// commands and reports through the owner's progress object. GUI thread.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/generic/stattextg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>

#include "kivo/app/Clock.h"
#include "kivo/delegate/Delayed.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/filemanager/Callback.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filemanager/util/TranscodeHelper.h"
#include "kivo/filemanager/view/logic/LibrarianRules.h"
#include "kivo/filemanager/view/logic/MoveRules.h"
#include "kivo/filemanager/view/logic/RenameRules.h"
#include "kivo/filemanager/view/ui/BankListCtrl.h"
#include "kivo/filemanager/view/ui/FileListCtrl.h"
#include "kivo/protocolmanager/Progress.h"
#include "kivo/zip/Archive.h"

namespace Kivo::Product {
class SPartition;
}

namespace Kivo::FileManager::View {

class CSoundLibraryPanel;

wxDECLARE_EVENT(EVT_LIBRARIAN_UPDATED, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIBRARIAN_ACTIVATE, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIBRARIAN_SUBSTITUTE, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIBRARIAN_SUBSTITUTE_FILE, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIBRARIAN_RELINK, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIBRARIAN_RELINK_WITH, wxCommandEvent);
wxDECLARE_EVENT(EVT_LIBRARIAN_DEFERRED_DROP, wxCommandEvent);
// A dropped collection's handling is over (its background conversion included); the int is
// the drag result.
wxDECLARE_EVENT(EVT_LIBRARIAN_DROP_ENDED, wxCommandEvent);

class CLibrarianCtrl : public wxPanel,
                       public Kivo::FileManager::ICallback,
                       public IFileListCtrl,
                       public Kivo::Zip::IZip,
                       public Kivo::FileManager::Util::ITranscodeHelper,
                       public Kivo::FileManager::Util::IRestore,
                       public IBankSelectionCallback {
public:
    static constexpr int kBankChoiceId = 30004;
    static constexpr int kSearchId = 30005;
    static constexpr int kSearchDelayMs = 250;
    // Partition feature flags: duplicating, moving and swapping by dragging allowed.
    static constexpr size_t kFlagDuplicate = Kivo::FileManager::SPartitionInfo::kByteDuplicate;
    static constexpr size_t kFlagMove = Kivo::FileManager::SPartitionInfo::kByteMove;
    static constexpr size_t kFlagSwap = Kivo::FileManager::SPartitionInfo::kByteSwap;

    CLibrarianCtrl();
    CLibrarianCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                   const wxString& name = "LibrarianCtrl");
    ~CLibrarianCtrl() override;

    // Never disables the panel or its children.
    bool Enable(bool enable = true) override;
    virtual bool IsDragging();
    virtual int32_t GetDragCount();

    // Set-up by the owner: the partition index first, then the command interface.
    void SetPartitionIndex(int32_t index);
    void SetCommand(Kivo::FileManager::ICommand* command);
    void SetCommandEx(Kivo::FileManager::ICommandEx* command) { m_commandEx = command; }
    void SetProgress(Kivo::ProtocolManager::IProgress* progress) { m_progress = progress; }
    // Optional, not owned: brought in line after every change of the bank filter.
    void SetLibraryPanel(CSoundLibraryPanel* panel) { m_libraryPanel = panel; }
    void SetViewSettings(const SViewSettings& settings);
    void SetBankOrder(const uint32_t* values, size_t count);
    void ClearSearch();
    void FocusSearch();

    // Pass-through queries of the file list.
    void GetSelectedLocations(std::vector<SFileLocation>& out) const { m_fileList->GetSelectedLocations(out); }
    void GetSelectedRowLocations(std::vector<SFileLocation>& out) const
    {
        m_fileList->GetSelectedRowLocations(out);
    }
    uint64_t GetSelectedSize() const { return m_fileList->GetSelectedSize(); }
    bool IsDownloadQueueMode() const { return m_fileList->IsDownloadQueueMode(); }
    bool CanDeleteSelection() const { return m_fileList->CanDeleteSelection(); }
    bool CanRelinkSelection() const { return m_fileList->CanRelinkSelection(); }
    bool CanSubstituteSelection() const { return m_fileList->CanSubstituteSelection(); }
    bool HasPendingSelection() const { return m_hasPendingSelection; }
    void ClearPendingSelection();
    const std::vector<SFileLocation>& GetPendingSelection() const { return m_pendingSelection; }

    // Commands.
    void DeleteSelection();
    bool DeleteFiles(const std::vector<SFileLocation>& locations);
    bool GetInUseWarning(const std::vector<SFileLocation>& locations, wxString& text);
    void DuplicateSelection();
    void DownloadWithDialog();
    int32_t Download(const SFileLocation& target, const Kivo::FileManager::CLocalFileCollection& files,
                     int32_t flags);
    void SelectInInstrument();
    void RenameSelection();
    void UploadSelection();
    // Drops of local files: the substitute question (0 substituted, 1 cancelled, 2 not
    // asked or "Just Download"), the download of dropped files, and their handling.
    int32_t AskSubstitute(const SFileLocation& location, const Kivo::FileManager::CLocalFileCollection& files,
                          wxDragResult result);
    wxDragResult DownloadDropped(const SFileLocation& location, const Kivo::FileManager::CLocalFileCollection& files,
                                 wxDragResult result);
    void StartSubstitute(const SFileLocation& location, const wxString& path);
    wxDragResult HandleDroppedFiles(const SFileLocation& location, Kivo::FileManager::CLocalFileCollection& files,
                                    wxDragResult result);
    void NotifyActivated();
    // Replaces the one archive in files by its content: 0, 1 failed, 2 cancelled.
    int Unzip(Kivo::FileManager::CLocalFileCollection& files);
    // A drop waits for its deferred handling; another one is refused meanwhile.
    bool IsHandlingDrop() const { return m_dropBusy; }
    static constexpr int kDeferredDropMs = 100;
    // Restores of missing dependencies: the list's "Restore" entry (dropped files, else the
    // selection, else the whole partition), the dropped files only, the selection, all.
    using TMissing = Kivo::FileManager::Util::CRestore::TMissing;
    using TSelected = Kivo::FileManager::Util::CRestore::TSelected;
    using TRestoreRun = std::function<int32_t(const TMissing&, const TSelected&, int32_t)>;
    void RestoreMissing();
    // The int of the restore event that the list update queues: the dropped files only.
    static constexpr int kRestoreDroppedOnly = 1;
    bool RestoreDroppedFiles();
    void RestoreSelection();
    void RestoreAll();
    // Replaces the restore's run (tests record what would be restored).
    void SetRestoreRun(TRestoreRun run) { m_restoreRun = std::move(run); }
    // Replaces the transcoder's jobs (tests); empty: the real transcode job.
    void SetTranscodeJobFactory(Kivo::FileManager::Util::TTranscodeJobFactory factory);
    // A drop's sample files are being transcoded in the background.
    bool IsTranscoding() const { return m_transcoding; }
    // The category choices of the rename dialog.
    SCategoryChoices CollectCategories() const;
    // Replaces the rename dialog (tests script the answers).
    void SetRenameAsk(TRenameAsk ask) { m_renameAsk = std::move(ask); }
    void RunSearch();
    bool IsSearchActive() const;

    // List refresh and steering.
    void UpdateList(bool headersOnly);
    void UpdateBankSelector();
    void SelectBank(int32_t index);
    void SetOrganizeMode(bool on);
    bool IsOrganizeMode() const { return m_organize; }
    bool IsBankListHidden() const;
    void ClearFiles();
    void SetActive(bool active);
    void SelectAll() { m_fileList->SelectAll(); }
    void DeselectAll() { m_fileList->DeselectAll(); }
    void InvertSelection() { m_fileList->InvertSelection(); }
    void SetDownloadQueueMode(bool on) { m_fileList->SetDownloadQueueMode(on); }
    void SortByStatus() { m_fileList->SortByStatus(); }
    wxArrayString GetBankLabels() const;
    void UpdateSelectionDependencies();

    // Read access for the owner and tests.
    CFileListCtrl* GetFileList() const { return m_fileList; }
    CBankListCtrl* GetBankList() const { return m_bankList; }
    wxChoice* GetBankChoice() const { return m_bankChoice; }
    wxSearchCtrl* GetSearch() const { return m_search; }
    wxGenericStaticText* GetStatusLabel() const { return m_statusLabel; }
    const SViewSettings& GetViewSettings() const { return m_viewSettings; }
    const Kivo::FileManager::SPartitionInfo& GetInfo() const { return m_info; }
    const Kivo::Protocol::FileTransfer::CFileMap& GetFiles() const { return m_files; }
    int32_t GetSelectedBank() const { return m_selectedBank; }
    int32_t GetMatchCount() const { return m_matchCount; }
    const std::vector<int32_t>& GetBankFileCounts() const { return m_bankFileCounts; }
    const std::vector<int32_t>& GetLibraryKeys() const { return m_libraryKeys; }
    const std::vector<uint32_t>& GetCategoryFilter() const { return m_categoryFilter; }
    // Display texts of missing dependencies with the partition each belongs to.
    const TMissing& GetMissingAll() const { return m_missingAll; }
    const std::map<SFileLocation, TMissing>& GetMissingByFile() const { return m_missingByFile; }
    const wxArrayString& GetHeaders() const { return m_headers; }
    // Measures a text in the bank selector's font (the window's own measure by default).
    void SetTextMeasure(std::function<int32_t(const wxString&)> measure) { m_measure = std::move(measure); }
    wxString FormatBankEntry(const wxString& label, int32_t count);

    // ICallback.
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override {}
    int32_t OnProgress(int32_t partition, int32_t command, const Kivo::FileManager::SQueueProgress&) override
    {
        return 0;
    }
    void OnCompleted(const Kivo::FileManager::SCommandResult& result) override;
    void OnPartitionState(int32_t partition, int32_t state, const Kivo::FileManager::SPartitionInfo& info,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override;
    void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file) override;

    // IFileListCtrl.
    wxDragResult DropFiles(const SFileLocation& location, wxFileDataObject& files, wxDragResult proposed) override;
    wxDragResult DropLocations(const SFileLocation& location, IDListDataObject& data, wxDragResult proposed) override;
    int32_t GetPartitionIndex() override { return m_partition; }
    void GetPartitionName(wxString& out) override { out = m_info.m_name; }
    int32_t GetShownBank() override { return IsShowingAll() ? -2 : m_selectedBank; }
    void GetBankLabel(wxString& out, int32_t bank) override;
    bool IsShowingAll() override;
    bool HasSingleBank() override { return m_info.m_bankCount == 1; }
    void SetStatusText(const wxString& text) override;
    uint64_t RoundToPage(uint64_t size) override;
    void GetDependencyText(wxString& out, const CItem& item, int32_t& count) override;
    void GetUsersText(wxString& out, const CItem& item, int32_t& count) override;
    Kivo::FileManager::ICommandEx* GetCommandEx() override { return m_commandEx; }
    void GetSelectionText(wxString& out, const CItem& item) override;
    void GetCategoryChoices(wxArrayString& out) override;
    // The choices as (name, key) pairs.
    std::vector<std::pair<wxString, int32_t>> GetCategoryChoicePairs();

    // IZip, ITranscodeHelper, IRestore.
    int OnZipProgress(double percent) override;
    void OnTranscodeDone(int32_t result, Kivo::FileManager::CLocalFileCollection& files) override;
    void OnTranscodeText(const wxString& text) override { SetStatusText(text); }
    void OnTranscodeProgress(uint32_t percent) override { (void)Percent(percent); }
    void OnRestoreText(const wxString& text) override { SetStatusText(text); }
    int64_t OnRestoreProgress(uint32_t percent) override { return Percent(percent) ? 1 : 0; }

    // IBankSelectionCallback.
    void OnBankSelected(int32_t index) override;

private:
    void Construct();
    void OnDeferredDrop();
    // At a ready state: the unzip folders go once no download of theirs is queued.
    void ReleaseUnzipFolders();
    SMoveContext MoveContext() const;
    bool Percent(double percent);
    void AddPendingSelection(const SFileLocation& location);
    void SelectLocations(const std::vector<SFileLocation>& locations);
    void ShowError(const wxString& text, const wxString& title);
    void SendEvent(const wxEventType& type, bool queue, int value = 0, const wxString& text = wxString());
    wxString LibraryBankName(int32_t key);
    int32_t ShownBankForChoice() const;

    void OnBankChoice(wxCommandEvent& event);
    void OnSearchText(wxCommandEvent& event);
    void OnSearchKey(wxKeyEvent& event);
    void OnListSelected(wxCommandEvent& event);
    void OnSelectionChanged(wxCommandEvent& event) { UpdateSelectionDependencies(); }
    void OnSelectInInstrument(wxCommandEvent&) { SelectInInstrument(); }
    void OnDelete(wxCommandEvent&) { DeleteSelection(); }
    void OnDuplicate(wxCommandEvent&) { DuplicateSelection(); }
    void OnDownload(wxCommandEvent&) { DownloadWithDialog(); }
    void OnRename(wxCommandEvent&) { RenameSelection(); }
    void OnUpload(wxCommandEvent&) { UploadSelection(); }
    void OnSubstitute(wxCommandEvent&) { SendEvent(EVT_LIBRARIAN_SUBSTITUTE, false); }
    void OnRelink(wxCommandEvent&) { SendEvent(EVT_LIBRARIAN_RELINK, false); }
    void OnRelinkEntry(wxCommandEvent& event) { SendEvent(EVT_LIBRARIAN_RELINK_WITH, false, event.GetInt()); }
    void OnPassOn(wxCommandEvent& event) { event.Skip(); }
    void OnRelabel(wxCommandEvent& event);
    void OnIgnored(wxCommandEvent&) {}
    void OnRestore(wxCommandEvent& event);
    int32_t RunRestore(const TMissing& missing, const TSelected& files);
    void HandToLibrary(const Kivo::FileManager::CLocalFileCollection& files);
    // The current model's description of the partition at index; null without a product.
    static Kivo::Product::SPartition* ModelPartition(int32_t index);
    // The names of the dropped files waiting in the restore queue: the header's name, else
    // the file's own.
    static std::set<wxString> QueuedNames();

    std::unique_ptr<Kivo::Delegate::CDelayed> m_searchDelay;
    Kivo::ProtocolManager::IProgress* m_progress = nullptr;
    CSoundLibraryPanel* m_libraryPanel = nullptr;
    CFileListCtrl* m_fileList = nullptr;
    wxChoice* m_bankChoice = nullptr;
    std::vector<int32_t> m_bankFileCounts;
    wxGenericStaticText* m_statusLabel = nullptr;
    CBankListCtrl* m_bankList = nullptr;
    wxBoxSizer* m_bankSizer = nullptr;
    wxSearchCtrl* m_search = nullptr;
    Kivo::FileManager::ICommand* m_command = nullptr;
    Kivo::FileManager::ICommandEx* m_commandEx = nullptr;
    Kivo::FileManager::SPartitionInfo m_info;
    Kivo::Protocol::FileTransfer::CFileMap m_files;
    int32_t m_partition = -1;
    int32_t m_selectedBank = -1;
    SViewSettings m_viewSettings;
    std::vector<SFileLocation> m_pendingSelection;
    bool m_hasPendingSelection = false;
    bool m_organize = false;
    int32_t m_matchCount = 0;
    bool m_searchShown = false;
    std::vector<int32_t> m_libraryKeys;
    std::vector<uint32_t> m_categoryFilter;
    TMissing m_missingAll;
    std::map<SFileLocation, TMissing> m_missingByFile;
    SFileLocation m_dropLocation;
    CBankOrder m_bankOrder;
    wxArrayString m_headers;
    std::function<int32_t(const wxString&)> m_measure;
    TRenameAsk m_renameAsk;
    // The deferred drop: files, a one-shot timer that dies with the panel, and the busy mark.
    Kivo::FileManager::CLocalFileCollection m_droppedFiles;
    std::unique_ptr<Kivo::ITimer> m_dropTimer;
    bool m_dropBusy = false;
    // Every unzip gets its own folder, kept until a ready state finds no download queued (or
    // the panel goes), so that a drop's queued downloads still find their files after the
    // next unzip.
    std::vector<std::unique_ptr<Kivo::FileSystem::CTempFolder>> m_unzipFolders;
    // Sample files the instrument cannot take are transcoded in the background; the drop
    // waits for OnTranscodeDone.
    std::unique_ptr<Kivo::FileManager::Util::CTranscodeHelper> m_transcoder;
    bool m_transcoding = false;
    // Made on the first restore (the sound library is only needed then).
    std::unique_ptr<Kivo::FileManager::Util::CRestore> m_restore;
    TRestoreRun m_restoreRun;

    wxDECLARE_DYNAMIC_CLASS(CLibrarianCtrl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo::FileManager::View
