#pragma once
// A recording host for the widget tests: a chosen scale and settings, counted focus calls.
#include <string>
#include <vector>

#include <wx/string.h>

#include "kivo/app/GuiHost.h"

namespace WidgetsTest {

class CFakeGuiHost : public Kivo::IGuiHost {
public:
    double GetScaleFactor() const override { return m_scale; }
    void FocusCurrentTab() override { ++m_focusCalls; }
    int GetRecordTrig() const override { return m_recordTrig; }
    float GetRecordThreshold() const override { return m_threshold; }
    wxWindow* GetMainView() const override { return m_view; }
    void SkipNextUndo() override { ++m_skipCalls; }
    void ResetUndo() override { ++m_resetCalls; }
    void StartRelayoutTimer() override { ++m_relayoutStarts; }
    // Records "menu/label=0|1"; answers whether the item is one of m_menuItems ("menu/label").
    bool CheckMenuItem(const wxString& menu, const wxString& label, bool check) override
    {
        const std::string item = (menu + "/" + label).utf8_string();
        m_menuChecks.push_back(item + (check ? "=1" : "=0"));
        for (const std::string& known : m_menuItems)
            if (known == item)
                return true;
        return false;
    }

    const wxMenu* GetRecentProjectsMenu() const override { return m_recentMenu; }

    double m_scale = 1.0;
    wxWindow* m_view = nullptr;
    int m_focusCalls = 0;
    int m_recordTrig = 1;
    float m_threshold = -40.0f;
    int m_skipCalls = 0;
    int m_resetCalls = 0;
    int m_relayoutStarts = 0;
    std::vector<std::string> m_menuItems;
    std::vector<std::string> m_menuChecks;
    const wxMenu* m_recentMenu = nullptr;
};

// Installs a fake host for the guard's lifetime.
class CScopedHost {
public:
    CScopedHost() : m_guard(m_host) {}
    CFakeGuiHost& operator*() { return m_host; }
    CFakeGuiHost* operator->() { return &m_host; }

private:
    CFakeGuiHost m_host;
    Kivo::TScopedService<Kivo::IGuiHost> m_guard;
};

}  // namespace WidgetsTest
