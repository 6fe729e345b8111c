/*
 * Declares a panel that stands between its lists and the protocol manager, acting as a command
 * interface for the former and a listener for the latter. Its state is of three kinds: pointers
 * handed in by the page, widgets made by Create, and a record of the last known partition, state
 * and active list. Selection queries go to the active list, so their result depends on which list
 * was last selected in or activated. Callbacks bring the record and widgets up to date, and
 * relayed events tell the page to read them again.
 */
#pragma once
// The panel of one instrument partition: usage text and gauge, two librarian lists and
// a notice strip. Downward it forwards its lists' file commands to the protocol
// manager's command interface; upward it listens to its partition, writes status texts
// to the progress object and relays its lists' events as its own. GUI thread.

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "kivo/filemanager/Callback.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/view/logic/PartitionUsage.h"
#include "kivo/filemanager/view/logic/ViewSettings.h"
#include "kivo/filemanager/view/ui/DragDrop.h"
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"
#include "kivo/filemanager/view/ui/UsageGauge.h"
#include "kivo/protocolmanager/Progress.h"

namespace Kivo::FileManager::View {

class CSoundLibraryPanel;

// The panel sends these to its own handler, and as command events they climb to the parent
// windows. Only the substitute-file event carries a string and only the relink-with event a
// number.
wxDECLARE_EVENT(EVT_PARTITION_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EVT_PARTITION_BUSY, wxCommandEvent);
wxDECLARE_EVENT(EVT_PARTITION_SUBSTITUTE, wxCommandEvent);
wxDECLARE_EVENT(EVT_PARTITION_SUBSTITUTE_FILE, wxCommandEvent);
wxDECLARE_EVENT(EVT_PARTITION_RELINK, wxCommandEvent);
wxDECLARE_EVENT(EVT_PARTITION_RELINK_WITH, wxCommandEvent);
wxDECLARE_EVENT(EVT_PARTITION_BUTTON1, wxCommandEvent);
wxDECLARE_EVENT(EVT_PARTITION_BUTTON2, wxCommandEvent);

// The notice strip: level 0 none, 1 information, 2 warning.
struct SPartitionNotice {
    int32_t level = 0;
    wxString text;
    wxString button1;
    wxString button2;
    bool showButton1 = false;
    bool showButton2 = false;
};

class CPartitionCtrl : public wxPanel,
                       public Kivo::FileManager::ICommand,
                       public Kivo::FileManager::ICallback,
                       public IParentDragDrop {
public:
    // The event table uses the ids to tie list and button events to their handlers, so each must
    // stay distinct within the panel.
    static constexpr int kGaugeId = 20263;
    static constexpr int kList1Id = 20264;
    static constexpr int kList2Id = 20265;
    static constexpr int kButton1Id = 20266;
    static constexpr int kButton2Id = 20267;

    // Makes no window: the widget pointers stay null until Create succeeds, and nearly every other
    // method uses them.
    CPartitionCtrl();
    CPartitionCtrl(wxWindow* parent, wxWindowID id, bool compact = true, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, const wxString& name = "panel");
    bool Create(wxWindow* parent, wxWindowID id, bool compact = true, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, const wxString& name = "panel");
    ~CPartitionCtrl() override;

    // Set-up by the page: the partition first, then the command interfaces (which
    // register the panel and its lists as listeners), the progress object and the view.
    void SetPartitionIndex(int32_t index);
    void SetCommand(Kivo::FileManager::ICommandEx* command);
    void SetProgress(Kivo::ProtocolManager::IProgress* progress);
    void SetViewSettings(const SViewSettings& settings);
    void SetDualView(bool dual);
    bool IsDualView() const { return m_dualView; }
    // Sorts nothing by itself; the flag is read at the next SetNotice with a level other than 0.
    void SetSortByStatus(bool on) { m_sortByStatus = on; }
    // Both lists load the file under the cursor as the user moves with the arrow keys.
    void SetLoadMode(bool on);
    // Reads the active list only, which is enough as long as the mode is changed through
    // SetLoadMode, since that sets both.
    bool GetLoadMode() const { return GetActiveLibrarian()->GetFileList()->GetLoadMode(); }
    // The descriptor's bank display order (at most six bank indices) for both lists.
    void SetBankOrder(const int32_t* values, size_t count);
    // Optional, not owned: brought in line after every partition state; null for none.
    // Optional, not owned; the first list brings it in line after its bank filter changes too.
    void SetSoundLibraryPanel(CSoundLibraryPanel* panel);

    // Page operations.
    int32_t GetState() const { return m_lastState; }
    // Reflects the latest partition state; a failed one resets it to false.
    bool HasDeletedSpace() const { return m_hasDeletedSpace; }
    bool IsOrganizeMode() const;
    void SetOrganizeMode(bool on);
    void GetSelection(std::vector<SFileLocation>& out) const;
    void GetSelectedSlots(std::vector<SFileLocation>& out) const;
    // Computed from the last good partition info, which a disconnect or a failed state does not
    // clear.
    uint64_t GetAvailableBytes() const { return View::GetAvailableBytes(m_partition); }
    void SelectAll(bool select);
    void UploadSelection() { GetActiveLibrarian()->UploadSelection(); }
    int FormatPartition();
    bool CleanPartition();
    void RefreshPartition();
    void SetNotice(const SPartitionNotice& notice);
    void SetGaugeMode(bool showDeletedSeparately);
    void SetEnableMode(int mode);
    int GetActiveList() const { return m_activeList; }
    // Counts from zero: 0 is the first list, and any other index gives the second.
    CLibrarianCtrl* GetList(int index) const { return index == 0 ? m_list1 : m_list2; }
    // Falls back to the first list for any value but 1, so after Create the result is not null.
    CLibrarianCtrl* GetActiveLibrarian() const { return m_activeList == 1 ? m_list2 : m_list1; }
    CUsageBase* GetGauge() const { return m_gauge; }
    wxStaticText* GetUsageText() const { return m_usageText; }
    wxStaticText* GetNoticeText() const { return m_noticeText; }
    wxStaticBitmap* GetInfoIcon() const { return m_infoIcon; }
    wxStaticBitmap* GetWarningIcon() const { return m_warningIcon; }
    // Counts from one, unlike GetList: 1 is the first button, and any other index, 0 included,
    // gives the second.
    wxButton* GetButton(int index) const { return index == 1 ? m_button1 : m_button2; }
    const Kivo::FileManager::SPartitionInfo& GetPartition() const { return m_partition; }
    bool IsCompact() const { return m_form.compact; }

    // ICommand: what a list may start.
    int32_t AddCallback(int32_t partition, Kivo::FileManager::ICallback* listener) override { return 0; }
    int32_t DownloadFiles(const SFileLocation& destination, const Kivo::FileManager::CLocalFileCollection& files,
                          int32_t replaceMode) override;
    int32_t Download(const Kivo::FileManager::SDownloadDestination&, const Kivo::FileManager::CLocalFileCollection&,
                     int32_t) override
    {
        // Refused whether or not a command interface is set; lists download through DownloadFiles
        // instead.
        return kNotAllowed;
    }
    int32_t Upload(const Kivo::FileManager::TLocations& locations, int32_t folderMode, const wxString&) override;
    int32_t UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output) override;
    int32_t Delete(const Kivo::FileManager::TLocations& locations) override;
    int32_t Swap(const Kivo::FileManager::TLocations& sources, const Kivo::FileManager::TLocations& to) override;
    int32_t Move(const Kivo::FileManager::TLocations& sources, const Kivo::FileManager::TLocations& to) override;
    int32_t Copy(const Kivo::FileManager::TLocations& sources, const Kivo::FileManager::TLocations& to) override;
    int32_t SetFileProps(int32_t flags, const Kivo::FileManager::TLocations& locations, const wxArrayString& names,
                         const std::vector<int32_t>& categories) override;
    // Conversion is not offered through the panel, so this fails without asking the command
    // interface, as SetDependency does.
    int32_t Convert(const Kivo::FileManager::TLocations&) override { return kGenericError; }
    int32_t Erase(int32_t partition) override;
    int32_t Format(int32_t partition) override;
    int32_t GetDependency(const Kivo::FileManager::TLocations& locations) override;
    int32_t SetDependency(const SFileLocation&, const Kivo::FileManager::TDepSpecs&) override { return kGenericError; }
    int32_t GetPartitionState(int32_t partition) override;
    wxString GetResultText(int32_t code) override;
    int32_t SetFocus(const SFileLocation& location) override;
    int32_t GetFocus(int32_t partition) override;
    wxString GetErrorText() override;

    // ICallback.
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override;
    int32_t OnProgress(int32_t partition, int32_t command, const Kivo::FileManager::SQueueProgress& progress) override;
    void OnCompleted(const Kivo::FileManager::SCommandResult& result) override;
    void OnPartitionState(int32_t partition, int32_t state, const Kivo::FileManager::SPartitionInfo& info,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override;
    void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file) override;

    // IParentDragDrop.
    bool IsDragging() override;
    int32_t GetDragCount() override;

private:
    void CreateControls(bool compact);
    void ResetUsage();
    void ApplyCancel(CCancelButtonRule::EAction action);
    void Post(const wxEventType& type, int value = 0, const wxString& text = wxString());
    void SetStatusText(const wxString& text);
    bool OwnsList(wxObject* object, int& index) const;

    void OnListSelected(wxCommandEvent& event);
    // The active list stays the same here; the page is only told to read the selection again.
    void OnListDeselected(wxCommandEvent& event) { Post(EVT_PARTITION_CHANGED); }
    void OnListRefresh(wxCommandEvent& event) { RefreshPartition(); }
    void OnActivate(wxCommandEvent& event);
    void OnUpdated(wxCommandEvent& event) { Post(EVT_PARTITION_CHANGED); }
    void OnSubstitute(wxCommandEvent& event) { Post(EVT_PARTITION_SUBSTITUTE); }
    // The string from the list is passed on unchanged, so the page receives it without access to
    // the list's event.
    void OnSubstituteFile(wxCommandEvent& event) { Post(EVT_PARTITION_SUBSTITUTE_FILE, 0, event.GetString()); }
    void OnRelink(wxCommandEvent& event) { Post(EVT_PARTITION_RELINK); }
    void OnRelinkWith(wxCommandEvent& event) { Post(EVT_PARTITION_RELINK_WITH, event.GetInt()); }
    // Skipping lets the original event climb on to the parent window, so here the page handles the
    // list's own event and not a copy from the panel.
    void OnUploadToBundle(wxCommandEvent& event) { event.Skip(); }
    void OnButton1(wxCommandEvent& event) { Post(EVT_PARTITION_BUTTON1); }
    void OnButton2(wxCommandEvent& event) { Post(EVT_PARTITION_BUTTON2); }

    // Not deleted by the panel. Null stands for no connection, and every use has to check for it.
    Kivo::FileManager::ICommandEx* m_command = nullptr;
    // Not deleted by the panel. While it is null, status texts and cancel actions are dropped
    // without a word.
    Kivo::ProtocolManager::IProgress* m_progress = nullptr;
    // Info of the last good partition state; failed states leave it untouched.
    Kivo::FileManager::SPartitionInfo m_partition;
    int32_t m_partitionIndex = -1;
    SViewSettings m_viewSettings;
    // Layout, name and gauge mode that shape the usage text; shared by ResetUsage and ComputeUsage
    // so both use the same form.
    SUsageForm m_form;
    // Keeps its own memory between callbacks, so it must be told of each state, start and
    // completion in the order they arrive.
    CCancelButtonRule m_cancel;
    // Both lists exist from Create to the destructor; the second is hidden, not removed, when the
    // view is single.
    CLibrarianCtrl* m_list1 = nullptr;
    CLibrarianCtrl* m_list2 = nullptr;
    CUsageBase* m_gauge = nullptr;
    wxStaticText* m_usageText = nullptr;
    wxStaticBitmap* m_infoIcon = nullptr;
    wxStaticBitmap* m_warningIcon = nullptr;
    wxStaticText* m_noticeText = nullptr;
    wxButton* m_button1 = nullptr;
    wxButton* m_button2 = nullptr;
    // 0 for the first list, 1 for the second; set by selection and activation.
    int m_activeList = 0;
    // The state from the latest OnStateText, or -1 before the first one.
    int32_t m_lastState = -1;
    bool m_dualView = false;
    // Decides whether the second list is given data; m_dualView decides whether it is seen.
    bool m_secondListAllowed = false;
    CSoundLibraryPanel* m_soundLibraryPanel = nullptr;
    bool m_sortByStatus = false;
    bool m_hasDeletedSpace = false;

    wxDECLARE_DYNAMIC_CLASS(CPartitionCtrl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo::FileManager::View
