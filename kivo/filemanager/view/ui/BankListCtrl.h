#pragma once
// The narrow list of a partition's banks, or of the sound-library categories of a
// one-bank partition, with an "All" row at the end. Rows come from CBankListModel;
// selecting a row tells the registered listeners. GUI thread.

#include <functional>
#include <vector>

#include <wx/listctrl.h>

#include "kivo/filemanager/view/logic/BankListModel.h"

namespace Kivo::FileManager::View {

class IBankSelectionCallback {
public:
    virtual ~IBankSelectionCallback() = default;
    virtual void OnBankSelected(int32_t index) = 0;
};

// The library banks of a kind ("sample", "piano" or a partition name). The default asks
// the installed sound library; tests replace it.
using TLibraryBanksSource = std::function<std::vector<SLibraryBankRow>(const wxString& type)>;
void SetLibraryBanksSource(TLibraryBanksSource source);
std::vector<SLibraryBankRow> GetLibraryBanks(const wxString& type);

class CBankListCtrl : public wxListCtrl {
public:
    static constexpr int kWindowId = 30006;

    CBankListCtrl() = default;
    explicit CBankListCtrl(wxWindow* parent);

    void AddObserver(IBankSelectionCallback* observer) { m_observers.push_back(observer); }
    void ClearObservers() { m_observers.clear(); }
    void RemoveObserver(IBankSelectionCallback* observer);
    // Rebuilds the rows when the per-bank counts changed, selects `selected` and tells
    // every observer.
    void Fill(const Kivo::FileManager::SPartitionInfo& partition, const Kivo::Protocol::FileTransfer::CFileMap& files,
              int32_t selected);
    void SelectRow(int32_t index);
    const CBankListModel& GetModel() const { return m_model; }
    const std::vector<int32_t>& GetRowKeys() const { return m_model.GetRowKeys(); }

private:
    void Notify(int32_t index);
    void OnItemSelected(wxListEvent& event);
    void OnSize(wxSizeEvent& event);

    CBankListModel m_model;
    std::vector<IBankSelectionCallback*> m_observers;

    wxDECLARE_DYNAMIC_CLASS(CBankListCtrl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo::FileManager::View
