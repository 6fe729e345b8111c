#pragma once
// The popup-menu seam: windows show their small menus through the installed IPopupMenu.
// The program's CWxPopupMenu shows the toolkit's modal popup menu; tests install a fake
// that answers with a chosen id or with no choice (a modal menu would block under Xvfb).
// GUI thread only.
#include <functional>
#include <memory>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxMenu;
class wxWindow;

namespace Widgets {

// One line of a popup menu: a command (plain or check entry), a separator line or a
// sub-menu titled m_text holding m_subMenu.
struct SMenuEntry {
    int m_id = 0;
    wxString m_text;
    bool m_checkable = false;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_separator = false;
    std::vector<SMenuEntry> m_subMenu{};
    // Shown highlighted when the menu opens, as a list's current item: Up and Down move on
    // from it and Return chooses it. At most one, in the top level of the menu.
    bool m_highlighted = false;

    static SMenuEntry Separator();
    static SMenuEntry Check(int id, const wxString& text, bool checked, bool enabled = true);
    static SMenuEntry SubMenu(const wxString& text, std::vector<SMenuEntry> entries, bool enabled = true);

    bool IsSubMenu() const { return !m_separator && !m_subMenu.empty(); }
    // Whether a user can choose this entry (an enabled command, not a separator or sub-menu title).
    bool IsChoosable() const { return m_enabled && !m_separator && m_subMenu.empty(); }
};

// The entry with id among entries and their sub-menus (depth first), or nullptr.
const SMenuEntry* FindMenuEntry(const std::vector<SMenuEntry>& entries, int id);

class IPopupMenu {
public:
    // The answer when the menu was closed without a choice.
    static constexpr int kNoChoice = -1;

    virtual ~IPopupMenu() = default;
    // Shows entries as a modal popup menu of window at pos (window coordinates) and
    // answers the id of the chosen entry, or kNoChoice. When the menu closes without a
    // choice, onDismissed is called exactly once before Show answers (never otherwise).
    int Show(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos,
             const std::function<void()>& onDismissed = {});

protected:
    // Shows the menu; answers the chosen id or kNoChoice.
    virtual int DoShow(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos) = 0;
};

// The toolkit's popup menu, built anew for every call and destroyed after it. The
// toolkit's own close event of the menu is consumed here: callers learn of a closing
// through Show's answer and its dismissal notice only.
class CWxPopupMenu : public IPopupMenu {
public:
    // The toolkit menu of entries (separators, disabled, check entries and sub-menus); the
    // highlighted entry is highlighted once the menu shows.
    static std::unique_ptr<wxMenu> BuildMenu(const std::vector<SMenuEntry>& entries);

protected:
    int DoShow(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos) override;
    // Pops menu up over window and answers the toolkit's choice (wxID_NONE for none).
    virtual int PopUp(wxWindow& window, wxMenu& menu, const wxPoint& pos);
};

// The installed menu, or a shared CWxPopupMenu.
IPopupMenu& GetPopupMenu();

}  // namespace Widgets
