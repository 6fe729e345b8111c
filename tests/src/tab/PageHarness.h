#pragma once
// A page in a frame of its own, as the view holds it: made by class name and created from
// its layout, with the fake host and popup menu installed, a current project whose change
// notifications reach the page while it is active (open and close always), and a stroke
// cache without background rendering. Editor pages' tests build on it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "audio/PitchCache.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "kivo/app/Services.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/main/logic/PageSync.h"
#include "src/tab/TabBase.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/LayoutSupport.h"

namespace PageTest {

class CPageHarness : public Project::IView {
public:
    // className: the page's registered class ("CTabEncode", ...), or a page made by the test.
    // scale: the GUI scale factor the fake host answers while the page is created.
    explicit CPageHarness(const wxString& className, double scale = 1.0) : CPageHarness(MakePage(className), scale) {}
    explicit CPageHarness(CTabBase* page, double scale = 1.0) : m_page(page)
    {
        m_host->m_scale = scale;
        WidgetsTest::RegisterLayoutsOnce();
        m_cache.SetBackgroundRendering(false);
        m_frame = new wxFrame(nullptr, wxID_ANY, "Page", wxDefaultPosition, wxSize(900, 600));
        if (m_page) {
            m_page->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(m_page, 1, wxEXPAND);
            m_frame->SetSizer(sizer);
            m_page->SetActive(true);
        }
        m_frame->Show();
        m_frame->Layout();
    }
    ~CPageHarness() override
    {
        m_manager.reset();
        NAudio::ClearAudioCaches();
        // Stroke ids start again in the next harness's project: no estimate of these carries over.
        NAudio::ClearPitchCache();
        m_frame->Destroy();
        VaskTest::YieldUntil([] { return true; });
    }

    CTabBase* Page() const { return m_page; }
    WidgetsTest::CFakeGuiHost& Host() { return *m_host; }
    wxFrame* Frame() const { return m_frame; }
    Project::CProject& Project() { return m_manager->GetProject(); }
    NAudio::CStrokeCache& Cache() { return m_cache; }

    // A short sine of that peak (of 32767) written by the test on key, focused; its stroke
    // id, or -1.
    int AddStroke(const std::string& name, int key, double hz = 440.0, double amplitude = 12000.0)
    {
        const int frames = 4410;
        std::vector<int32_t> samples(frames);
        for (int i = 0; i < frames; ++i)
            samples[size_t(i)] = int32_t(amplitude * std::sin(2.0 * M_PI * hz * i / 44100.0));
        const auto wav = m_dir / (name + ".wav");
        VaskTest::WriteWav(wav, samples, 1, 16, 44100);
        return AddFileStroke(wav, key, frames);
    }
    // A stroke over all frames of an existing audio file on key, focused; its stroke id, or -1.
    int AddFileStroke(const std::filesystem::path& wav, int key, int frames)
    {
        const int media = Project().AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        if (media < 0)
            return -1;
        const double n = frames;
        int id = -1;
        Edit([&] {
            id = Project().CreateStroke(media, 0.5, key, 0, 0.0, n, 0.0, n, true, n / 2.0, n / 4.0, true,
                                        Project::ESearch::kUp, true);
            if (id >= 0)
                Project().FocusStroke(id, true);
        });
        return id;
    }
    // Runs an edit and waits for its change notification (scopes post them).
    bool Edit(const std::function<void()>& edit)
    {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        const int before = m_syncs;
        edit();
        const bool seen = VaskTest::YieldUntil([this, before] { return m_syncs > before; });
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        return seen;
    }
    // painted: windows repainted whole before the shot, taken once each one's paint event
    // has run (a loaded X server paints a refreshed window well after Update() returns).
    void Screenshot(const std::string& name, const std::vector<wxWindow*>& painted = {})
    {
        std::set<wxObject*> pending(painted.begin(), painted.end());
        const auto onPaint = [&pending](wxPaintEvent& event) {
            pending.erase(event.GetEventObject());
            event.Skip();
        };
        for (wxWindow* window : painted)
            window->Bind(wxEVT_PAINT, onPaint);
        m_frame->Refresh();
        for (wxWindow* window : painted)
            window->Refresh();
        m_frame->Update();
        EXPECT_TRUE(VaskTest::YieldUntil([&pending] { return pending.empty(); })) << name << ": not painted";
        for (wxWindow* window : painted)
            window->Unbind(wxEVT_PAINT, onPaint);
        VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), name);
    }

    // Project::IView, as the view forwards: changes to the active page only.
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        ++m_syncs;
        NAudio::OnProjectChange(m_cache, project, info);
        if (m_page && m_page->IsActive())
            m_page->OnSync(project, ViewLogic::MakePageSync(project, info));
    }
    void OnProjectOpen(Project::CProject& project) override
    {
        if (m_page)
            m_page->OnProjectOpen(project);
    }
    void OnProjectClose(Project::CProject& project) override
    {
        if (m_page)
            m_page->OnProjectClose(project);
    }

private:
    static CTabBase* MakePage(const wxString& className)
    {
        return dynamic_cast<CTabBase*>(wxCreateDynamicObject(className));
    }

    VaskTest::CScratchDir m_dir;
    WidgetsTest::CScopedHost m_host;
    NAudio::CStrokeCache m_cache;
    Kivo::TScopedService<NAudio::CStrokeCache> m_cacheGuard{m_cache};
    CTabBase* m_page = nullptr;
    int m_syncs = 0;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<Project::CProjectManager> m_manager = std::make_unique<Project::CProjectManager>(this);
};

}  // namespace PageTest
