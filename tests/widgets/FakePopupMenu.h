#pragma once
// A scripted popup menu for the widget tests: keeps what it was shown and answers the
// chosen id (IPopupMenu::kNoChoice dismisses). Installed for its lifetime.
#include <vector>

#include "kivo/app/Services.h"
#include "widgets/PopupMenu.h"

namespace WidgetsTest {

class CFakePopupMenu : public Widgets::IPopupMenu {
public:
    CFakePopupMenu() : m_guard(*this) {}

    int Show(wxWindow& window, const std::vector<Widgets::SMenuEntry>& entries, const wxPoint& pos) override
    {
        ++m_shows;
        m_window = &window;
        m_entries = entries;
        m_pos = pos;
        return m_answer;
    }

    int m_answer = kNoChoice;
    int m_shows = 0;
    wxWindow* m_window = nullptr;
    std::vector<Widgets::SMenuEntry> m_entries;
    wxPoint m_pos;

private:
    Kivo::TScopedService<Widgets::IPopupMenu> m_guard;
};

}  // namespace WidgetsTest
