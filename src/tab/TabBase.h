#pragma once
// The base of every editor page: its tab id and title, the active flag, the page's rendering
// of the focused stroke kept current from the change notifications, and the binding of its
// controls to zone and instrument parameters. Pages record the calls the shell makes on them
// (tests). GUI thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "audio/RenderSettings.h"
#include "project/EditModes.h"
#include "project/ParamValue.h"
#include "project/SyncHandler.h"
#include "project/SyncInfo.h"
#include "src/tab/logic/PageContext.h"
#include "widgets/PnlCustomBase.h"

class wxPaintEvent;

namespace ShellLogic {
class CCommandTable;
}

namespace NAudio {
class CAStroke;
class IRealTimeNotify;
}  // namespace NAudio

class CTabBase : public Widgets::CPnlCustomBase, public Project::IView {
public:
    CTabBase(int tabId, const wxString& title);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // What the page uses of the process. Pages are made by class name, so the view hands its
    // context over after creation; until then a page works over the installed services.
    void SetContext(const TabLogic::CPageContext& context) { m_context = context; }
    const TabLogic::CPageContext& Context() const { return m_context; }

    int GetTabId() const { return m_tabId; }
    const wxString& GetTitle() const { return m_title; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active);
    virtual void Relayout();
    virtual void OnViewReady();
    // Appends the rows of the commands the page handles to the program's command table;
    // called once, when the frame is made. The base page has none.
    virtual void RegisterCommands(ShellLogic::CCommandTable& table);
    // The real-time position target of the page's first waveform graph, or null.
    virtual NAudio::IRealTimeNotify* GetRealTimeNotify() { return nullptr; }
    // The render settings of the page's rendering; the base asks for the default record.
    virtual void GetStrokeRenderOptions(NAudio::SRenderSettings& settings);
    // The control showing that parameter on this page, or null.
    virtual wxWindow* GetZoneParamControl(int32_t param);
    virtual wxWindow* GetInstrumentParamControl(int32_t param);

    // The page's rendering of the focused stroke: the cache's shared one for default
    // settings, a private copy otherwise; empty before the first focus and after a close.
    const std::shared_ptr<NAudio::CAStroke>& GetStroke() const { return m_stroke; }

    // The control binding; the update and apply forms do nothing without a valid focus
    // (UpdateInstrumentParamControl excepted).
    void UpdateZoneParamControl(Project::CProject& project, int32_t param);
    void UpdateInstrumentParamControl(Project::CProject& project, int32_t param);
    void ApplyZoneParamControl(int32_t param, Project::CProject& project);
    void ApplyInstrumentParamControl(int32_t param, Project::CProject& project);
    // A check box reads as a flag, the frequency, dB and real spin controls as a real; any
    // other control is neither read (false) nor written.
    static bool GetControlValue(wxWindow* control, Project::CParamValue& value);
    static void SetControlValue(wxWindow* control, const Project::CParamValue& value);

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    // The change notifications received, and the change set of the last one.
    const std::optional<Project::CSyncInfo>& GetLastSync() const { return m_lastSync; }
    int GetSyncCount() const { return m_syncCount; }

protected:
    virtual void OnActivate(bool active);
    // Lets go of the page's rendering of the focused stroke.
    void DropStroke() { m_stroke.reset(); }

private:
    void OnPaint(wxPaintEvent& event);
    void RefreshStroke(Project::CProject& project, const Project::CSyncInfo& info);

    TabLogic::CPageContext m_context;
    int m_tabId;
    wxString m_title;
    bool m_active = false;
    std::shared_ptr<NAudio::CAStroke> m_stroke;
    std::optional<Project::CSyncInfo> m_lastSync;
    int m_syncCount = 0;
};
