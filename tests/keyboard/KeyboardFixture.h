#pragma once
// Shared helpers of the keyboard tests: a panel that counts invalidations, a view that
// records the posted keyboard events, and a fixture with a current project and the engine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/app.h>

#include "keyboard/Engine.h"
#include "keyboard/KeyGeometry.h"
#include "keyboard/PnlKbdEvent.h"
#include "kivo/app/Services.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/UndoManager.h"

namespace KbdTest {

class CCountingPanel : public Kbd::IKeyboardPnl {
public:
    void Invalidate() override { ++m_invalidations; }
    void Freeze() override {}
    void Thaw() override {}
    void UpdateHover() override {}
    int m_invalidations = 0;
};

// Receives the engine's posted events and every change notification of the project.
class CRecordingView : public wxEvtHandler, public Project::IView {
public:
    CRecordingView() { Bind(EVT_PNL_KBD, [this](CPnlKbdEvent& e) { m_events.emplace_back(e); }); }
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        ++m_syncs;
        if (Project::CUndoManager* undo = Project::CUndoManager::Get())
            undo->OnProjectSync(project, info);
        if (Kbd::CEngine* engine = Kbd::CEngine::Get())
            engine->OnProjectChanged(project, info);
    }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}

    std::vector<CPnlKbdEvent> m_events;
    int m_syncs = 0;
};

// The top window's height as the tests set it; negative for none.
class CFakeTopWindow : public Kbd::ITopWindowHeight {
public:
    explicit CFakeTopWindow(int height) : m_height(height) {}
    int GetTopWindowHeight() const override { return m_height; }
    int m_height;
};

class CKeyboardFixture : public ::testing::Test {
protected:
    CKeyboardFixture()
        : m_manager(std::make_unique<Project::CProjectManager>(&m_view)),
          m_engine(Kbd::CEngine::Create(&m_view))
    {
        m_engine->AddPanel(&m_panel);
        Flush();
        m_view.m_events.clear();
        m_panel.m_invalidations = 0;
    }
    ~CKeyboardFixture() override
    {
        // The test's panels leave first: an engine still used by panels would live on.
        if (Kbd::CEngine* engine = Kbd::CEngine::Get())
            for (Kbd::IKeyboardPnl* panel : std::vector<Kbd::IKeyboardPnl*>(engine->GetPanels()))
                engine->RemovePanel(panel);
        Kbd::CEngine::Destroy();
        m_manager.reset();
    }

    Project::CProject& P() { return m_manager->GetProject(); }
    // Delivers the posted change notifications and events.
    static void Flush()
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
    }

    int AddMedia()
    {
        return P().AddMediaFile(Project::CMediaFile(wxString::Format("/nonexistent/k%d.wav", m_nextPath++), 48000));
    }
    // Adds an enabled stroke at a key (a new zone there when none).
    int AddStrokeAt(int key, bool enabled = true)
    {
        if (m_media < 0)
            m_media = AddMedia();
        Project::CStroke stroke;
        stroke.SetParam(Project::kStrokeFileID, Project::CParamValue::Int(m_media));
        stroke.SetParam(Project::kStrokeIsEnabled, Project::CParamValue::Flag(enabled));
        return P().AddStrokeAndUpdate(key, stroke, true);
    }
    Project::CZone& ZoneAt(int root)
    {
        Project::CZone* zone = P().GetZoneByRootKey(root);
        if (!zone)
            ADD_FAILURE() << "no zone at " << root;
        return *zone;
    }
    // A zone's range and enabled flag set directly, past every rule.
    void SetRangeRaw(int root, int bottom, int top, bool enabled = true)
    {
        Project::CZone& zone = ZoneAt(root);
        zone.SetParam(Project::kZoneIsEnabled, Project::CParamValue::Flag(enabled));
        zone.SetParam(Project::kZoneBtmNote, Project::CParamValue::Int(bottom));
        zone.SetParam(Project::kZoneTopNote, Project::CParamValue::Int(top));
    }
    // Zones as {root, bottom, top}, one stroke each, then every notification delivered.
    void MakeZones(std::initializer_list<std::array<int, 3>> zones)
    {
        for (const auto& z : zones)
            AddStrokeAt(z[0]);
        for (const auto& z : zones)
            SetRangeRaw(z[0], z[1], z[2]);
        Flush();
    }
    const Kbd::CZoneLayout& Layout0() const { return m_engine->GetLayout(0); }

    CRecordingView m_view;
    CCountingPanel m_panel;
    std::unique_ptr<Project::CProjectManager> m_manager;
    Kbd::CEngine* m_engine;
    int m_nextPath = 0;
    int m_media = -1;
};

}  // namespace KbdTest
