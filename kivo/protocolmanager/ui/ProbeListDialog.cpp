/*
 * Lists devices and reports the one the user picks to a listener. AddRow copies each row and
 * stores the copy's address in its list item; the selection methods read that address back to tell
 * compatible rows from others. OK is enabled while exactly one compatible row is selected. The
 * view at the end owns such a dialog and offers it through the IProbeListView interface.
 */
#include "kivo/protocolmanager/ui/ProbeListDialog.h"


#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace Kivo::ProtocolManager {

wxIMPLEMENT_DYNAMIC_CLASS(CProbeListDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CProbeListDialog, wxDialog)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, CProbeListDialog::OnSelectionChanged)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, CProbeListDialog::OnSelectionChanged)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, CProbeListDialog::OnItemActivated)
    EVT_BUTTON(wxID_OK, CProbeListDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, CProbeListDialog::OnCancelButton)
    EVT_SIZE(CProbeListDialog::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const wxColour kIncompatibleColour(192, 192, 192);
constexpr int kBorder = 5;

}  // namespace

// Needed by the dynamic class macro. It creates no controls, so AddRow and ClearRows, which use
// the list untested, must not be called on such an object.
CProbeListDialog::CProbeListDialog() = default;

CProbeListDialog::CProbeListDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    // The controls come first, because the next line needs the sizer they are placed in to find
    // the smallest size and fit the dialog to it.
    BuildControls();
    GetSizer()->SetSizeHints(this);
}

CProbeListDialog::~CProbeListDialog()
{
    // The items point at the rows.
    if (m_list)
        m_list->DeleteAllItems();
    m_rows.clear();
}

void CProbeListDialog::BuildControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    // No single-selection style is set, so several rows can be selected; that is why the OK button
    // depends on a count.
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(300, -1), wxLC_REPORT | wxLC_NO_HEADER,
                            wxDefaultValidator, "listCtrl");
    column->Add(m_list, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    m_okButton = new wxButton(this, wxID_OK, "OK");
    m_okButton->Disable();
    buttons->Add(m_okButton, 0, wxALL, kBorder);
    m_cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->Add(m_cancelButton, 0, wxALL, kBorder);
    column->Add(buttons, 0, wxEXPAND | wxALL, kBorder);

    SetSizer(column);
    m_list->InsertColumn(0, "Device", wxLIST_FORMAT_LEFT);
    ResizeColumn();
}

void CProbeListDialog::ResizeColumn()
{
    // Layout events can come before the column exists, hence the tests. A client width of 300
    // gives a column of 295.
    if (m_list && m_list->GetColumnCount() > 0)
        m_list->SetColumnWidth(0, m_list->GetClientSize().GetWidth() - kBorder);
}

void CProbeListDialog::AddRow(const SProbeRow& row)
{
    // Each copy has its own heap block, so its address in the list item stays good when the vector
    // grows.
    m_rows.push_back(std::make_unique<SProbeRow>(row));
    SProbeRow* owned = m_rows.back().get();

    wxListItem item;
    // Placed by slot index; an index past the end appends.
    item.SetId(row.m_deviceIndex);
    item.SetText(row.m_label);
    item.SetData(owned);
    if (row.m_current) {
        wxFont font = *wxNORMAL_FONT;
        font.SetWeight(wxFONTWEIGHT_BOLD);
        item.SetFont(font);
    }
    if (!row.m_compatible)
        item.SetTextColour(kIncompatibleColour);
    const long index = m_list->InsertItem(item);
    // InsertItem answers -1 on failure. The current device starts out selected, so OK is already
    // enabled if it is compatible.
    if (row.m_current && index >= 0) {
        const long state = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
        // The second state is the mask: it names the bits to change.
        m_list->SetItemState(index, state, state);
        m_list->SetFocus();
    }
    UpdateOkButton();
}

void CProbeListDialog::ClearRows()
{
    // ClearAll removes the columns as well, so the column is inserted again below. The items go
    // before the rows they point at.
    m_list->ClearAll();
    m_rows.clear();
    m_list->InsertColumn(0, "Device", wxLIST_FORMAT_LEFT);
    ResizeColumn();
    UpdateOkButton();
}

const SProbeRow* CProbeListDialog::SelectedCompatible() const
{
    // Starting at -1 includes the first item; -1 comes back when no further selected item is
    // found.
    for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const auto* row = reinterpret_cast<const SProbeRow*>(m_list->GetItemData(i));
        if (row && row->m_compatible)
            return row;
    }
    return nullptr;
}

int CProbeListDialog::CountSelectedCompatible() const
{
    int count = 0;
    for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const auto* row = reinterpret_cast<const SProbeRow*>(m_list->GetItemData(i));
        // Selected incompatible rows are not counted: one compatible and one incompatible give 1
        // and enable OK, two compatible give 2 and disable it.
        count += row && row->m_compatible;
    }
    return count;
}

void CProbeListDialog::UpdateOkButton()
{
    m_okButton->Enable(CountSelectedCompatible() == 1);
}

void CProbeListDialog::OnSelectionChanged(wxListEvent& event)
{
    UpdateOkButton();
    event.Skip();
}

void CProbeListDialog::OnItemActivated(wxListEvent&)
{
    // Decided by the selection, not by the activated item. A count of 1 also ensures that
    // SelectedCompatible is not null below.
    if (CountSelectedCompatible() != 1)
        return;
    // Copied before the dialog closes, so the value no longer depends on the row. Here the
    // listener is told after closing; OnOK tells it before.
    const int32_t deviceIndex = SelectedCompatible()->m_deviceIndex;
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
    if (m_listener)
        m_listener->OnSelect(deviceIndex);
}

void CProbeListDialog::OnOK(wxCommandEvent& event)
{
    if (const SProbeRow* row = SelectedCompatible(); row && m_listener)
        m_listener->OnSelect(row->m_deviceIndex);
    // The dialog's own OK handling closes it.
    event.Skip();
}

void CProbeListDialog::OnCancelButton(wxCommandEvent& event)
{
    if (m_listener)
        m_listener->OnCancel();
    event.Skip();
}

void CProbeListDialog::OnSize(wxSizeEvent& event)
{
    Freeze();
    // Layout gives the list its new width, which ResizeColumn then reads; the reverse order would
    // use the old one. Freezing holds back repainting until both are done.
    Layout();
    ResizeColumn();
    Thaw();
    event.Skip();
}

namespace {

class CWxProbeListView : public IProbeListView {
public:
    explicit CWxProbeListView(const wxString& title)
        : m_dialog(new CProbeListDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
    {
    }
    ~CWxProbeListView() override
    {
        // Cleared first, so that nothing during the destruction can reach the listener. The dialog
        // has no parent, so it is deleted here.
        m_dialog->SetListener(nullptr);
        delete m_dialog;
    }
    void SetListener(IProbeDialog* listener) override { m_dialog->SetListener(listener); }
    void AddRow(const SProbeRow& row) override { m_dialog->AddRow(row); }
    void ClearRows() override { m_dialog->ClearRows(); }
    // The modal result is dropped; the choice arrives through the listener.
    void ShowListModal() override { m_dialog->ShowModal(); }
    void HideList() override
    {
        // EndModal is valid just for a modal dialog. It sends no button event, so the listener
        // gets no OnCancel from this.
        if (m_dialog->IsModal())
            m_dialog->EndModal(wxID_CANCEL);
        else
            m_dialog->Hide();
    }
    bool IsListShown() const override { return m_dialog->IsShown(); }

private:
    CProbeListDialog* m_dialog;
};

}  // namespace

std::unique_ptr<IProbeListView> CWxProbeListViewFactory::CreateProbeListView(const wxString& title)
{
    return std::make_unique<CWxProbeListView>(title);
}

}  // namespace Kivo::ProtocolManager
