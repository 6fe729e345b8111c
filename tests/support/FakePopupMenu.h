#pragma once
// A scripted popup menu for window tests: keeps what it was shown and answers the chosen
// id (IPopupMenu::kNoChoice dismisses). Like a user, it can only choose an enabled command
// the menu offers: answering anything else fails the test and dismisses the menu.
// Installed for its lifetime.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "kivo/app/Services.h"
#include "widgets/PopupMenu.h"

namespace WidgetsTest {

class CFakePopupMenu : public Widgets::IPopupMenu {
public:
    CFakePopupMenu() : m_guard(*this) {}

    // Answers the next scripted id, or m_answer when the script is out.
    std::deque<int> m_script;
    int m_answer = kNoChoice;
    int m_shows = 0;
    wxWindow* m_window = nullptr;
    std::vector<Widgets::SMenuEntry> m_entries;
    wxPoint m_pos;

protected:
    int DoShow(wxWindow& window, const std::vector<Widgets::SMenuEntry>& entries, const wxPoint& pos) override
    {
        ++m_shows;
        m_window = &window;
        m_entries = entries;
        m_pos = pos;
        int answer = m_answer;
        if (!m_script.empty()) {
            answer = m_script.front();
            m_script.pop_front();
        }
        if (answer == kNoChoice)
            return kNoChoice;
        const Widgets::SMenuEntry* entry = Widgets::FindMenuEntry(entries, answer);
        if (entry == nullptr || !entry->IsChoosable()) {
            ADD_FAILURE() << "the menu offers no enabled entry " << answer;
            return kNoChoice;
        }
        return answer;
    }

private:
    Kivo::TScopedService<Widgets::IPopupMenu> m_guard;
};

}  // namespace WidgetsTest
