#pragma once
// The base of every editor page: its tab id and title, the active flag and the page's own
// project observer. Pages record the calls the shell makes on them (tests). GUI thread only.

#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "project/SyncHandler.h"
#include "project/SyncInfo.h"
#include "widgets/PnlCustomBase.h"

class wxPaintEvent;

namespace NAudio {
class IRealTimeNotify;
}

class CTabBase : public Widgets::CPnlCustomBase, public Project::IView {
public:
    CTabBase(int tabId, const wxString& title);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    int GetTabId() const { return m_tabId; }
    const wxString& GetTitle() const { return m_title; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active);
    virtual void Relayout();
    virtual void OnViewReady();
    // The real-time position target of the page's first waveform graph, or null.
    virtual NAudio::IRealTimeNotify* GetRealTimeNotify() { return nullptr; }

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    // The calls received, by name, oldest first (change notifications are only counted), and
    // the change set of the last OnSync.
    const std::vector<std::string>& GetCalls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    const std::optional<Project::CSyncInfo>& GetLastSync() const { return m_lastSync; }
    int GetSyncCount() const { return m_syncCount; }

protected:
    virtual void OnActivate(bool active);
    void Record(const char* name) const { m_calls.emplace_back(name); }

private:
    void OnPaint(wxPaintEvent& event);

    int m_tabId;
    wxString m_title;
    bool m_active = false;
    mutable std::vector<std::string> m_calls;
    std::optional<Project::CSyncInfo> m_lastSync;
    int m_syncCount = 0;
};
