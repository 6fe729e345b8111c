/*
 * Shows a partition's banks in a one-column list and passes each selection on to the registered
 * observers. Fill fetches the library banks, lets the model decide whether the rows must be
 * rebuilt, then selects and notifies; user clicks reach the same Notify through OnItemSelected.
 * The observers are raw pointers that the control does not own, so they must be removed before
 * they are destroyed.
 */
#include "kivo/filemanager/view/ui/BankListCtrl.h"

#include <algorithm>

#include "kivo/filemanager/view/ui/Scaled.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::FileManager::View {

namespace {

// Created on first use, so SetLibraryBanksSource works even when called during static
// initialisation.
TLibraryBanksSource& Source()
{
    static TLibraryBanksSource source;
    return source;
}

}  // namespace

void SetLibraryBanksSource(TLibraryBanksSource source) { Source() = std::move(source); }

std::vector<SLibraryBankRow> GetLibraryBanks(const wxString& type)
{
    if (Source())
        return Source()(type);
    std::vector<SLibraryBankRow> out;
    auto* library = Kivo::SoundLibrary::CSoundLibrary::GetInstance();
    if (library == nullptr)
        return out;
    std::vector<Kivo::SoundLibrary::SBankEntry> banks;
    library->GetBanks(type, banks);
    for (const auto& bank : banks)
        out.push_back({bank.name, bank.category});
    return out;
}

wxIMPLEMENT_DYNAMIC_CLASS(CBankListCtrl, wxListCtrl);

wxBEGIN_EVENT_TABLE(CBankListCtrl, wxListCtrl)
    EVT_LIST_ITEM_SELECTED(CBankListCtrl::kWindowId, CBankListCtrl::OnItemSelected)
    EVT_SIZE(CBankListCtrl::OnSize)
wxEND_EVENT_TABLE()

CBankListCtrl::CBankListCtrl(wxWindow* parent)
    : wxListCtrl(parent, kWindowId, wxDefaultPosition, ScaledSize(125, -1),
                 wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl")
{
}

void CBankListCtrl::RemoveObserver(IBankSelectionCallback* observer)
{
    // Only the first match goes: an observer added twice stays registered once. The end check is
    // needed because erasing end() is undefined.
    const auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end())
        m_observers.erase(it);
}

void CBankListCtrl::Fill(const Kivo::FileManager::SPartitionInfo& partition,
                         const Kivo::Protocol::FileTransfer::CFileMap& files, int32_t selected)
{
    Freeze();
    const auto library = GetLibraryBanks(LibraryType(partition.m_name));
    if (m_model.Fill(partition, files, library)) {
        DeleteAllItems();
        if (GetColumnCount() == 0)
            InsertColumn(0, m_model.GetTitle());
        else {
            // DeleteAllItems leaves the column in place, so only its text is replaced; inserting
            // again would add a second column.
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            column.SetText(m_model.GetTitle());
            SetColumn(0, column);
        }
        SetColumnWidth(0, std::max(GetClientSize().GetWidth(), 1));
        long row = 0;
        for (const auto& text : m_model.GetRows())
            InsertItem(row++, text);
    }
    SelectRow(selected);
    // Called directly so that observers hear the index even when no row gets selected and the
    // control raises no event.
    Notify(selected);
    Thaw();
}

void CBankListCtrl::SelectRow(int32_t index)
{
    // A row outside the list clears the selection instead of selecting anything.
    const int32_t row = m_model.SelectionFor(index);
    if (row >= 0 && row < GetItemCount())
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    else if (GetItemCount() > 0)
        SetItemState(-1, 0, wxLIST_STATE_SELECTED);  // a single-selection list cannot select every row
}

void CBankListCtrl::Notify(int32_t index)
{
    // Iterates over a copy, so a callback may add or remove observers without invalidating the
    // loop. One removed during the round is still called.
    const auto observers = m_observers;
    for (auto* observer : observers)
        observer->OnBankSelected(index);
}

void CBankListCtrl::OnItemSelected(wxListEvent& event) { Notify(int32_t(event.GetIndex())); }

void CBankListCtrl::OnSize(wxSizeEvent& event)
{
    // Skip lets the base control handle the resize too. The column check matters because size
    // events can arrive before the first Fill.
    event.Skip();
    if (GetColumnCount() > 0)
        SetColumnWidth(0, GetClientSize().GetWidth());
}

}  // namespace Kivo::FileManager::View
