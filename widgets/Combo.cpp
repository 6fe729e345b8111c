#include "widgets/Combo.h"

#include <wx/dc.h>

#include "widgets/PopupMenu.h"
#include "widgets/logic/ButtonRules.h"
#include "widgets/Theme.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CCombo, CWidgetBase);

wxBEGIN_EVENT_TABLE(CCombo, CWidgetBase)
    EVT_MENU(wxID_ANY, CCombo::OnMenu)
wxEND_EVENT_TABLE()

CCombo::CCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
}

void CCombo::Append(const wxString& text, wxClientData* data)
{
    m_items.Add(text);
    m_data.emplace_back(data);
}

void CCombo::Clear()
{
    m_items.Clear();
    m_data.clear();
    m_selection = 0;
}

wxClientData* CCombo::GetClientData(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_data.size())
        return nullptr;
    return m_data[index].get();
}

void CCombo::SetSelection(int index)
{
    m_selection = index;
    if (GetHandle())
        Refresh();
}

void CCombo::SetStrings(const wxArrayString& items)
{
    m_items = items;
    m_data.clear();
    m_data.resize(items.size());
    if (GetHandle())
        Refresh();
}

wxString CCombo::GetSelectedText() const
{
    if (m_selection >= 0 && static_cast<size_t>(m_selection) < m_items.size())
        return m_items[m_selection];
    return wxS(" ");
}

bool CCombo::AcceptClick()
{
    std::vector<SMenuEntry> entries;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool selected = static_cast<int>(i) == m_selection;
        entries.push_back(SMenuEntry{kFirstEntryId + static_cast<int>(i), m_items[i], selected, selected});
        entries.back().m_highlighted = selected;
    }
    const wxPoint below(0, GetSize().y + static_cast<int>(4 * GetScale()));
    const int chosen = GetPopupMenu().Show(*this, entries, below);
    if (chosen != IPopupMenu::kNoChoice) {
        wxCommandEvent event(wxEVT_MENU, chosen);
        OnMenu(event);
    }
    return true;
}

void CCombo::OnMenu(wxCommandEvent& event)
{
    m_selection = event.GetId() - kFirstEntryId;
    Refresh();
    auto* choice = new wxCommandEvent(wxEVT_CHOICE, GetId());
    choice->SetInt(m_selection);
    GetEventHandler()->QueueEvent(choice);
}

void CCombo::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(1, 1, width - 2, height - 2, GetCornerRadius());
    // The widget's font: the context's own is not defined on every port.
    dc.SetFont(m_font);
    // The one-character-at-a-time cut, from one pass over the prefixes' widths.
    wxString text = GetSelectedText();
    const int limit = width - 19;
    if (!text.empty() && dc.GetTextExtent(text).x + 10 > limit) {
        wxArrayInt widths;
        dc.GetPartialTextExtents(text, widths);
        text = FitComboTextByPrefixes(text, limit, std::vector<int>(widths.begin(), widths.end()));
    }
    const int textHeight = dc.GetTextExtent(text.empty() ? wxString(wxS(" ")) : text).y;
    dc.SetTextForeground(CTheme::Readable(colours.m_text, colours.m_face));
    dc.DrawText(text, 10, (height - textHeight) / 2 - 1);
    dc.SetBrush(wxBrush(colours.m_text, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_text, 1, wxPENSTYLE_SOLID));
    const wxPoint arrow[] = {{width - 18, height / 2 - 2}, {width - 10, height / 2 - 2}, {width - 14, height / 2 + 4},
                             {width - 18, height / 2 - 2}};
    dc.DrawPolygon(4, arrow, 0, 0, wxODDEVEN_RULE);
}

}  // namespace Widgets
