#pragma once
// The shell services of the program: its temporary folder, the busy cursor, the recent
// project list (through a callback) and the main frame's title.

#include <functional>

#include "project/ManagerServices.h"

namespace Project {

class CWxAppShell : public IAppShell {
public:
    using RecentFn = std::function<void(const wxString&)>;

    explicit CWxAppShell(const wxString& tempFolder, RecentFn addRecent = RecentFn());
    ~CWxAppShell() override;

    wxString GetTempFolder() const override { return m_temp; }
    bool IsInTempFolder(const wxString& path) const override;
    void SetCursorIdle(bool idle) override;
    bool IsCursorIdle() const override { return !m_busy; }
    void AddRecentFile(const wxString& path) override;
    bool SetWindowTitle(const wxString& title) override;

private:
    wxString m_temp;
    RecentFn m_addRecent;
    bool m_busy = false;
};

}  // namespace Project
