#pragma once
// The browser of the online sound library inside the librarian: lists the library's
// sounds for the host's partition and banks with their cache, instrument and download
// state, and transfers, substitutes, caches and cancels them. GUI thread; the library's
// listener calls arrive on its worker thread and are queued to the GUI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "kivo/app/Clock.h"
#include "kivo/delegate/Delayed.h"
#include "kivo/filemanager/util/TransferHelper.h"
#include "kivo/filemanager/view/logic/SoundLibraryRows.h"
#include "kivo/soundlibrary/LibraryTypes.h"

namespace Kivo::SoundLibrary {
class CSoundLibrary;
}
namespace Kivo::Widget {
class CTabBarButton;
}

namespace Kivo::FileManager::View {

class CPartitionCtrl;
class CSoundLibraryButton;

wxDECLARE_EVENT(EVT_SOUND_LIBRARY_SELECTION, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_READY, wxThreadEvent);
wxDECLARE_EVENT(EVT_LIBRARY_UPDATED, wxThreadEvent);

class ISoundLibraryPanelHost {
public:
    virtual ~ISoundLibraryPanelHost() = default;
    virtual wxString GetPartitionName() = 0;
    virtual std::vector<SLibraryHostBank> GetBanks() = 0;
    virtual bool IsInstrumentConnected() = 0;
    // The instrument's partition panel of this partition, or null.
    virtual CPartitionCtrl* GetPartitionCtrl() = 0;
    virtual int32_t GetDeviceId() = 0;
};

class ISoundLibraryButtonListener {
public:
    virtual ~ISoundLibraryButtonListener() = default;
    virtual void TransferEnabled(bool enabled) = 0;
    virtual void SubstituteEnabled(bool enabled) = 0;
};

class CSoundLibraryPanel : public wxPanel,
                           public Kivo::SoundLibrary::ISoundLibraryListener,
                           public Kivo::FileManager::Util::ITransferHelper {
public:
    enum {
        kListId = 30001,
        kMenuCache = 30002,
        kMenuTransfer = 30003,
        kMenuSubstitute = 30004,
        kMenuCacheAll = 30005,
        kMenuCancelAll = 30006,
        kSearchId = 30009,
        kTransferId = 30010,
        kSubstituteId = 30011,
        kSaveId = 30012,
        kSizeButtonFirst = 30013,
    };

    // library null: the process-wide one.
    CSoundLibraryPanel(wxWindow* parent, ISoundLibraryPanelHost* host,
                       Kivo::SoundLibrary::IStatusBarDispatcher* statusSink, wxWindowID id = wxID_ANY,
                       Kivo::SoundLibrary::CSoundLibrary* library = nullptr);
    // Withdraws from the library before anything else goes: no call reaches it afterwards.
    ~CSoundLibraryPanel() override;

    void SyncWithHost();
    void Rebuild();
    void RefreshRows();
    void SelectAll(bool select);
    void SetHidden(bool hidden);
    void SetButtonListener(ISoundLibraryButtonListener* listener) { m_buttonListener = listener; }
    void SetTransferEnabled(bool enabled);
    void SetSubstituteEnabled(bool enabled);
    bool HasSearchText() const;
    void ClearSearch();

    // Commands.
    void TransferSelected();
    void SubstituteSelected();
    void CacheSelected();
    void CacheAll();
    void CancelAll();
    void HandOverReady();
    void ShowContextMenu(const wxPoint& pos);
    void ChooseVariant(size_t variant, bool fromButton);
    void SortBy(int32_t column);

    // Views for tests and the harness.
    wxListView* GetList() const { return m_list; }
    wxSearchCtrl* GetSearch() const { return m_search; }
    CSoundLibraryButton* GetTransferButton() const { return m_transferButton; }
    CSoundLibraryButton* GetSubstituteButton() const { return m_substituteButton; }
    CSoundLibraryButton* GetSaveButton() const { return m_saveButton; }
    wxPanel* GetSizePanel() const { return m_sizePanel; }
    wxStaticText* GetSizeLabel() const { return m_sizeLabel; }
    Kivo::Widget::CTabBarButton* GetSizeButton(size_t i) const { return m_sizeButtons[i]; }
    const std::vector<Kivo::SoundLibrary::SItem>& GetRows() const { return m_rows; }
    // The item of a list row.
    const Kivo::SoundLibrary::SItem* RowItem(long listRow) const;
    size_t GetChosenFile(size_t row) const { return row < m_chosen.size() ? m_chosen[row] : 0; }
    bool IsShowingSizes() const { return m_showSizes; }
    bool IsTickRunning() const { return m_tick && m_tick->IsRunning(); }
    bool IsRebuildPending() const { return m_delayedRebuild.IsRunning(); }
    int32_t GetSortColumn() const { return m_sort.GetColumn(); }
    bool IsSortAscending() const { return m_sort.IsAscending(); }
    wxString GetColumnTitle(int column) const;
    Kivo::FileManager::Util::CTransferHelper& GetTransferHelper() { return *m_transferHelper; }

    // ISoundLibraryListener: worker thread.
    void OnLibraryUpdated() override;
    void OnDownloadComplete(const wxString&, bool) override {}
    // ITransferHelper: worker thread.
    void OnFileDownloaded(const wxString& url, bool failed) override;

private:
    void CreateColumns();
    // A text's width in the list's font (or its bold) with the room a cell needs around it.
    int TextWidth(const wxString& text, bool bold) const;
    // Widens the size description column to its widest text.
    void FitSizeDescriptions();
    void InsertItemRow(size_t index);
    void UpdateRow(long listRow);
    SLibraryRowState QueryState(const wxString& key) const;
    wxString KeyOf(size_t row) const;
    int64_t SizeOf(size_t row) const;
    std::vector<size_t> SelectedRows() const;
    void UpdateSizePanel();
    void SelectFile(size_t row);
    void UpdateButtonsForSelection();
    bool SendToInstrument(const wxString& url, const SFileLocation& location);
    void Message(const wxString& text, const wxString& title, long icon);
    wxString ModelName() const;

    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnSizeButton(wxCommandEvent& event);
    void OnSearchText(wxCommandEvent& event);
    void OnSearchKey(wxKeyEvent& event);
    void OnFileReady(wxThreadEvent& event);
    void OnLibraryUpdatedEvent(wxThreadEvent& event);
    void OnSysColour(wxSysColourChangedEvent& event);

    Kivo::Delegate::CDelayed m_delayedRebuild;
    ISoundLibraryPanelHost* m_host;
    Kivo::SoundLibrary::CSoundLibrary* m_library;
    Kivo::SoundLibrary::IStatusBarDispatcher* m_statusSink;
    ISoundLibraryButtonListener* m_buttonListener = nullptr;
    wxStaticText* m_title = nullptr;
    wxSearchCtrl* m_search = nullptr;
    wxListView* m_list = nullptr;
    CSoundLibraryButton* m_transferButton = nullptr;
    CSoundLibraryButton* m_substituteButton = nullptr;
    CSoundLibraryButton* m_saveButton = nullptr;
    bool m_showSizes = false;
    wxPanel* m_sizePanel = nullptr;
    wxStaticText* m_sizeLabel = nullptr;
    std::vector<Kivo::Widget::CTabBarButton*> m_sizeButtons;
    std::vector<Kivo::SoundLibrary::SItem> m_rows;
    std::vector<size_t> m_chosen;
    std::vector<wxString> m_statusTexts;
    // What each row (by row index) last showed in the cells that a refresh sets.
    struct SShownRow {
        bool valid = false;
        bool bold = false;
        bool failed = false;
        int cacheImage = -1;
        int instImage = -1;
        wxString version;
        wxString status;
    };
    std::vector<SShownRow> m_shown;
    std::unique_ptr<Kivo::ITimer> m_tick;
    CLibrarySort m_sort;
    std::optional<SLibraryBuildKey> m_built;
    std::unique_ptr<Kivo::FileManager::Util::CTransferHelper> m_transferHelper;
};

}  // namespace Kivo::FileManager::View
