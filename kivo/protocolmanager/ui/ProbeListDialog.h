#pragma once
// The modal list of probed USB devices in which the user picks the instrument to connect.
// Incompatible devices are grey, the connected one bold. GUI thread only.

#include <memory>
#include <vector>

#include <wx/dialog.h>

#include "kivo/protocolmanager/ProbeDialog.h"

class wxButton;
class wxListCtrl;
class wxListEvent;

namespace Kivo::ProtocolManager {

class CProbeListDialog : public wxDialog {
public:
    CProbeListDialog();
    CProbeListDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~CProbeListDialog() override;

    void SetListener(IProbeDialog* listener) { m_listener = listener; }
    void AddRow(const SProbeRow& row);
    void ClearRows();
    int CountSelectedCompatible() const;

    wxListCtrl* GetList() const { return m_list; }
    wxButton* GetOkButton() const { return m_okButton; }
    wxButton* GetCancelButton() const { return m_cancelButton; }

private:
    void BuildControls();
    void ResizeColumn();
    // The selected compatible row, when there is one.
    const SProbeRow* SelectedCompatible() const;
    void UpdateOkButton();

    void OnSelectionChanged(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    wxListCtrl* m_list = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    std::vector<std::unique_ptr<SProbeRow>> m_rows;
    IProbeDialog* m_listener = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CProbeListDialog);
    wxDECLARE_EVENT_TABLE();
};

// The dialog behind the port manager's device list; installed as a service by the program.
class CWxProbeListViewFactory : public IProbeListViewFactory {
public:
    std::unique_ptr<IProbeListView> CreateProbeListView(const wxString& title) override;
};

}  // namespace Kivo::ProtocolManager
