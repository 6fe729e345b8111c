#pragma once
// The drop-down choice: shows the selected item and, on a click (or Space or Alt+Down while
// it has the keyboard focus), a popup menu of the items with the selected one highlighted
// (through the popup-menu seam). Reports every click as wxEVT_BUTTON once the menu has
// closed; a chosen item also posts wxEVT_CHOICE with the new selection. GUI thread only.
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/clntdata.h>

#include "widgets/WidgetBase.h"

namespace Widgets {

class CCombo : public CWidgetBase {
public:
    // Past the toolkit's stock ids: GTK gives a stock id its stock accelerator
    // (wxID_OPEN's "Ctrl+O") whatever the item's text.
    static constexpr int kFirstEntryId = wxID_HIGHEST + 1;

    CCombo() = default;
    CCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
           long style = 0);

    // Takes ownership of data (may be null).
    void Append(const wxString& text, wxClientData* data = nullptr);
    // No items, no client data, selection 0; no repaint.
    void Clear();
    // Null for an empty slot and for an index outside the items.
    wxClientData* GetClientData(int index) const;
    int GetSelection() const { return m_selection; }
    void SetSelection(int index);
    const wxArrayString& GetStrings() const { return m_items; }
    // New items with empty client-data slots; the selection stays.
    void SetStrings(const wxArrayString& items);
    // The text drawn for the selection: its item, or one space past the items.
    wxString GetSelectedText() const;

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    bool AcceptClick() override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kList; }
    void OnMenu(wxCommandEvent& event);

private:
    wxArrayString m_items;
    std::vector<std::unique_ptr<wxClientData>> m_data;
    int m_selection = 0;

    wxDECLARE_DYNAMIC_CLASS(CCombo);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
