#pragma once
// The popup-menu seam: widgets show their small menus through the installed IPopupMenu.
// The program's CWxPopupMenu shows the toolkit's modal popup menu; tests install a fake
// that answers with a chosen id or with no choice (a modal menu would block under Xvfb).
// GUI thread only.
#include <vector>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

namespace Widgets {

struct SMenuEntry {
    int m_id = 0;
    wxString m_text;
    bool m_checkable = false;
    bool m_checked = false;
};

class IPopupMenu {
public:
    // The answer when the menu was closed without a choice.
    static constexpr int kNoChoice = -1;

    virtual ~IPopupMenu() = default;
    // Shows entries as a modal popup menu of window at pos (window coordinates) and
    // answers the id of the chosen entry, or kNoChoice.
    virtual int Show(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos) = 0;
};

// The toolkit's popup menu, built anew for every call and destroyed after it.
class CWxPopupMenu : public IPopupMenu {
public:
    int Show(wxWindow& window, const std::vector<SMenuEntry>& entries, const wxPoint& pos) override;
};

// The installed menu, or a shared CWxPopupMenu.
IPopupMenu& GetPopupMenu();

}  // namespace Widgets
