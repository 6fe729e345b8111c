// The one-page editor's event table on the real page: every row's event, sent the way the
// toolkit delivers it (from its control, from the graph, or to the page), runs that row's
// handler exactly once and no other row's; and the graph's "Import Selection" reaches the
// main frame's import command once.

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/xrc/xmlres.h>

#include "audio/MonitorEvents.h"
#include "kivo/app/Services.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "src/tab/simple/UrlOpener.h"
#include "src/tab/simple/logic/PageCommands.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"
#include "widgets/SpinEvents.h"
#include "widgets/Theme.h"

namespace {

using PageTest::CPageHarness;

class CNoBrowser : public TabSimple::IUrlOpener {
public:
    void OpenUrl(const wxString&) override {}
};

// The event a row's type is delivered as; null for a type this test does not know.
std::unique_ptr<wxEvent> MakeEvent(wxEventType type, int id)
{
    if (type == wxEVT_BUTTON || type == wxEVT_MENU || type == wxEVT_TEXT || type == wxEVT_CHOICE ||
        type == wxEVT_SLIDER || type == wxEVT_RECORD_STATUS)
        return std::make_unique<wxCommandEvent>(type, id);
    if (type == Widgets::EVT_SPINCTRL_CUSTOM)
        return std::make_unique<Widgets::CSpinCtrlCustomEvent>(type, id, 0.0, 0);
    if (type == wxEVT_SIZE)
        return std::make_unique<wxSizeEvent>(wxSize(1200, 800), id);
    if (type == EVT_APP_STATE)
        return std::make_unique<CEventAppState>();
    if (type == NAudio::EVT_RECORD_MONITOR_DATA)
        return std::make_unique<NAudio::CRecordMonitorDataEvent>(type, id);
    if (type == NAudio::EVT_PLAYER_MONITOR_DATA)
        return std::make_unique<NAudio::CPlayerMonitorDataEvent>(type, id);
    if (type == EVT_GRAPH_MOUSE)
        return std::make_unique<CGraphMouseEvent>(id);
    if (type == EVT_GRAPH_MARKER)
        return std::make_unique<CGraphMarkerEvent>(id);
    if (type == EVT_GRAPH_CURVE)
        return std::make_unique<CGraphCurveEvent>(id);
    return nullptr;
}

bool IsGraphEvent(wxEventType type)
{
    return type == EVT_GRAPH_MOUSE || type == EVT_GRAPH_MARKER || type == EVT_GRAPH_CURVE;
}

class SimpleEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<CPageHarness>(new CTabSimple);
        ASSERT_TRUE(h->Page());
        h->Frame()->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_frameMenus.push_back(event.GetId()); });
    }
    CTabSimple& Page() { return *static_cast<CTabSimple*>(h->Page()); }

    Widgets::CTheme m_theme;
    std::unique_ptr<CPageHarness> h;
    std::vector<int> m_frameMenus;
};

TEST_F(SimpleEvents, EveryRowsEventRunsItsHandlerExactlyOnce)
{
    CTabSimple& p = Page();
    // The handlers' outside effects go to stand-ins: menus chosen from, messages, browser, folder.
    WidgetsTest::CFakePopupMenu menu;
    VaskTest::CScopedPrompt prompt;
    CNoBrowser browser;
    Kivo::TScopedService<TabSimple::IUrlOpener> browserGuard(browser);
    VaskTest::CRecordingDocumentOpener opener;
    Kivo::TScopedService<Kivo::IDocumentOpener> openerGuard(opener);
    const int stroke = h->AddStroke("tone", 60);
    ASSERT_GE(stroke, 0);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return p.GetStroke() != nullptr; }));

    const std::vector<CTabSimpleProbe::SEventSource> sources = CTabSimpleProbe::EventSources();
    ASSERT_EQ(Probe(p).GetEventRowHits().size(), sources.size());
    for (size_t row = 0; row < sources.size(); ++row) {
        const CTabSimpleProbe::SEventSource& source = sources[row];
        std::vector<int> ids;
        if (source.name) {
            ids.push_back(int(wxXmlResource::GetXRCID(source.name)));
        } else if (source.first == wxID_ANY) {
            ids.push_back(0);
        } else {
            for (int id = source.first; id <= source.last; ++id)
                ids.push_back(id);
        }
        for (const int id : ids) {
            SCOPED_TRACE((source.name ? std::string(source.name) : "id " + std::to_string(id)) + ", row " +
                         std::to_string(row));
            std::unique_ptr<wxEvent> event = MakeEvent(source.type, id);
            ASSERT_TRUE(event) << "no event of this row's type";
            // Where the toolkit delivers it: from the control (menus to the page), from the
            // graph, or to the page itself.
            wxWindow* from = &p;
            if (source.name && source.type != wxEVT_MENU) {
                from = p.FindWindow(id);
                ASSERT_NE(from, nullptr) << "the layout has no such control";
            } else if (IsGraphEvent(source.type)) {
                from = p.GetGraph();
                ASSERT_NE(from, nullptr);
            }
            event->SetEventObject(from);
            const std::vector<int> before = Probe(p).GetEventRowHits();
            from->GetEventHandler()->ProcessEvent(*event);
            std::vector<int> ran = Probe(p).GetEventRowHits();
            for (size_t i = 0; i < ran.size(); ++i)
                ran[i] -= before[i];
            EXPECT_EQ(ran[row], 1);
            EXPECT_EQ(std::accumulate(ran.begin(), ran.end(), 0), 1) << "another row ran too";
            // A chosen menu entry or a dialog is answered before the next row.
            wxTheApp->ProcessPendingEvents();
        }
    }
}

TEST_F(SimpleEvents, ImportSelectionFromTheGraphReachesTheMainFrameOnce)
{
    static_assert(int(CTabSimple::kMenuImportSelection) == int(TabSimple::kMenuImportSelection));
    // The forwarders table holds the menu id once, for the main frame's import of the selection.
    int forwards = 0;
    for (const TabSimple::SForwarder& forward : TabSimple::Forwarders()) {
        if (!forward.button && forward.menuId == TabSimple::kMenuImportSelection) {
            ++forwards;
            EXPECT_STREQ(forward.command, "ID_MENUITEM_IMPORT_SELECTION");
        }
    }
    EXPECT_EQ(forwards, 1);

    CTabSimple& p = Page();
    const int stroke = h->AddStroke("tone", 60);
    ASSERT_GE(stroke, 0);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return p.GetStroke() != nullptr; }));
    WidgetsTest::CFakePopupMenu menu;
    menu.m_answer = CTabSimple::kMenuImportSelection;
    m_frameMenus.clear();
    // A selection dropped on the graph: its menu, "Import Selection" chosen.
    CGraphMarkerEvent drop(0);
    drop.m_elementType = 13;
    drop.m_action = 2;
    drop.m_range = {1000, 2000};
    drop.SetEventObject(p.GetGraph());
    p.GetGraph()->GetEventHandler()->ProcessEvent(drop);
    ASSERT_EQ(menu.m_shows, 1);
    EXPECT_EQ(m_frameMenus, std::vector<int>{int(wxXmlResource::GetXRCID("ID_MENUITEM_IMPORT_SELECTION"))});
    // Nothing more arrives later.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_frameMenus.size(), 1u);
}

}  // namespace
