#pragma once
// The main view as far as the frame needs it today: the frame's layout creates it by class
// name and the frame calls its operations, each of which does nothing yet and answers
// "nothing happened". Every call is recorded for tests. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "project/SyncHandler.h"
#include "widgets/PnlCustomBase.h"

class wxEvent;

namespace Kivo::FileManager::View {
class CPartitionCtrl;
}
namespace Kivo::ProtocolManager {
class CManager;
class IProgress;
}  // namespace Kivo::ProtocolManager

class CView : public Widgets::CPnlCustomBase, public Project::IView {
public:
    CView() = default;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    void SetAdvancedMode(bool advanced);
    bool IsAdvancedMode() const;
    void FinishStartup();
    // Gives the keyboard focus to the current editor page.
    void FocusCurrentTab();
    void OnManagerCreated(Kivo::ProtocolManager::CManager* manager, Kivo::ProtocolManager::IProgress* progress);
    void OnConnected(int32_t status);
    void OnOnline(int32_t state);
    void OnOffline();
    void OnDisconnected();
    // Refreshes the connection indicator.
    void RefreshConnection();
    // The manager page's partition list; null while there is none.
    Kivo::FileManager::View::CPartitionCtrl* GetPartitionCtrl() const;
    // An instrument event from the protocol manager.
    void OnInstrumentEvent(const wxEvent& event);

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    // The operations called so far, by name, oldest first (tests).
    const std::vector<std::string>& GetCalls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    void Record(const char* name) const { m_calls.emplace_back(name); }

    mutable std::vector<std::string> m_calls;

    wxDECLARE_DYNAMIC_CLASS(CView);
};
