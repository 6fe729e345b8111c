/*
 * Turns a list of SMenuEntry values into a toolkit menu, shows it modally and answers the chosen
 * id. Show calls the virtual DoShow, which builds the menu, pops it up and checks the toolkit's
 * answer against the same entries before passing it on. The dismissal notice is sent from Show
 * alone, so implementations of DoShow need not know about it. The menu lives just for the one
 * call.
 */
#include "widgets/PopupMenu.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "kivo/app/Services.h"

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace Widgets {

SMenuEntry SMenuEntry::Separator()
{
    SMenuEntry entry;
    entry.m_separator = true;
    return entry;
}

SMenuEntry SMenuEntry::Check(int id, const wxString& text, bool checked, bool enabled)
{
    // The values go by member order (id, text, checkable, checked), so reordering the fields of
    // SMenuEntry would change their meaning here.
    SMenuEntry entry{id, text, true, checked};
    entry.m_enabled = enabled;
    return entry;
}

SMenuEntry SMenuEntry::SubMenu(const wxString& text, std::vector<SMenuEntry> entries, bool enabled)
{
    SMenuEntry entry{wxID_ANY, text};
    entry.m_enabled = enabled;
    // A sub-menu is recognised by its non-empty list alone. With an empty one the entry counts as
    // a plain command with the id wxID_ANY.
    entry.m_subMenu = std::move(entries);
    return entry;
}

const SMenuEntry* FindMenuEntry(const std::vector<SMenuEntry>& entries, int id)
{
    for (const SMenuEntry& entry : entries) {
        // A sub-menu's title is never matched by its own id, just its contents are. Separators are
        // skipped below because their id stays at the default 0, which a search for 0 would
        // otherwise hit. Of duplicate ids the first in depth-first order wins.
        if (entry.IsSubMenu()) {
            if (const SMenuEntry* found = FindMenuEntry(entry.m_subMenu, id))
                return found;
        } else if (!entry.m_separator && entry.m_id == id) {
            return &entry;
        }
    }
    return nullptr;
}

int IPopupMenu::Show(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos,
                     const std::function<void()>& onDismissed)
{
    const int chosen = DoShow(window, entries, pos);
    // Calling an empty std::function throws, hence the second test.
    if (chosen == kNoChoice && onDismissed)
        onDismissed();
    return chosen;
}

namespace {

void AppendEntries(wxMenu& menu, const std::vector<SMenuEntry>& entries)
{
    // The toolkit's close event ends here, for the menu and each sub-menu alike.
    menu.Bind(wxEVT_MENU_CLOSE, [](wxMenuEvent&) {});
    for (const SMenuEntry& entry : entries) {
        wxMenuItem* item = nullptr;
        if (entry.m_separator) {
            menu.AppendSeparator();
            continue;
        }
        if (entry.IsSubMenu()) {
            // The parent menu takes ownership of sub in AppendSubMenu, so it is not deleted here.
            auto* sub = new wxMenu;
            AppendEntries(*sub, entry.m_subMenu);
            item = menu.AppendSubMenu(sub, entry.m_text);
        } else {
            item = menu.Append(entry.m_id, entry.m_text, wxEmptyString,
                               entry.m_checkable ? wxITEM_CHECK : wxITEM_NORMAL);
            // The toolkit allows Check on checkable items only.
            if (entry.m_checkable)
                item->Check(entry.m_checked);
        }
        // The state is set once the item belongs to its menu.
        if (!entry.m_enabled)
            item->Enable(false);
    }
}

// Highlights the item id of menu once the menu shows. The toolkit has no call for it; GTK's
// is looked up in the toolkit library the program runs on, so that building needs no GTK
// headers.
void HighlightWhenShown(wxMenu& menu, int id)
{
    menu.Bind(wxEVT_MENU_OPEN, [&menu, id](wxMenuEvent& event) {
        event.Skip();
#ifdef __WXGTK__
        using SelectItem = void (*)(GtkWidget*, GtkWidget*);
        // Looked up once, at the first opening. It is null if the loaded libraries lack the
        // function, and the menu then opens without a highlight. The test below also demands that
        // the event names this very menu, so the opening of a sub-menu selects nothing here.
        static const auto select = reinterpret_cast<SelectItem>(dlsym(RTLD_DEFAULT, "gtk_menu_shell_select_item"));
        const wxMenuItem* item = menu.FindItem(id);
        if (event.GetMenu() == &menu && select && menu.m_menu && item && item->GetMenuItem())
            select(menu.m_menu, item->GetMenuItem());
#endif
    });
}

}  // namespace

std::unique_ptr<wxMenu> CWxPopupMenu::BuildMenu(const std::vector<SMenuEntry>& entries)
{
    auto menu = std::make_unique<wxMenu>();
    AppendEntries(*menu, entries);
    // Looks at the top level only and stops at the first entry that is both highlighted and
    // choosable; a highlighted but disabled entry is passed over.
    for (const SMenuEntry& entry : entries)
        if (entry.m_highlighted && entry.IsChoosable()) {
            HighlightWhenShown(*menu, entry.m_id);
            break;
        }
    return menu;
}

int CWxPopupMenu::DoShow(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos)
{
    const std::unique_ptr<wxMenu> menu = BuildMenu(entries);
    // Blocks until the menu closes; menu must outlive this call and is destroyed when DoShow
    // returns.
    const int chosen = PopUp(window, *menu, pos);
    // Only an entry the caller offered, enabled, counts as a choice.
    const SMenuEntry* entry = chosen == wxID_NONE ? nullptr : FindMenuEntry(entries, chosen);
    // Maps every other answer to kNoChoice: wxID_NONE (-3) becomes -1, as does an id that is not
    // among entries.
    return entry != nullptr && entry->IsChoosable() ? chosen : kNoChoice;
}

int CWxPopupMenu::PopUp(wxWindow& window, wxMenu& menu, const wxPoint& pos)
{
    return window.GetPopupMenuSelectionFromUser(menu, pos);
}

IPopupMenu& GetPopupMenu()
{
    // Made at the first call and kept until the program ends, so the returned reference stays
    // valid when it is the one handed out.
    static CWxPopupMenu standIn;
    return Kivo::TService<IPopupMenu>::GetOr(standIn);
}

}  // namespace Widgets
