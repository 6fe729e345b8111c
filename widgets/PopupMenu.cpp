#include "widgets/PopupMenu.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "kivo/app/Services.h"

namespace Widgets {

int CWxPopupMenu::Show(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos)
{
    wxMenu menu;
    for (const SMenuEntry& entry : entries) {
        wxMenuItem* item =
            menu.Append(entry.m_id, entry.m_text, wxEmptyString, entry.m_checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        if (entry.m_checkable && entry.m_checked)
            item->Check(true);
    }
    const int chosen = window.GetPopupMenuSelectionFromUser(menu, pos);
    return chosen == wxID_NONE ? kNoChoice : chosen;
}

IPopupMenu& GetPopupMenu()
{
    static CWxPopupMenu standIn;
    return Kivo::TService<IPopupMenu>::GetOr(standIn);
}

}  // namespace Widgets
