// The progress panel built from its layout: controls, connection text, clamped gauge, the
// cancel button (clicked, and in capture mode), and placeholders for a missing document or
// gauge. Under Xvfb.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "resources/Resources.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/StrictPlaceholders.h"
#include "tests/widgets/LayoutSupport.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/logic/Layouts.h"

namespace {

using Progress::CProgress;

// A frame holding the panel at the bottom, as the main frame does, and a progress object
// driving it.
class ProgressPnlTest : public ::testing::Test {
protected:
    ProgressPnlTest()
    {
        WidgetsTest::RegisterLayoutsOnce();
        m_frame = new wxFrame(nullptr, wxID_ANY, "progress", wxPoint(0, 0), wxSize(900, 120));
        m_panel = new CProgressPnl;
        m_panel->Create(m_frame);
        m_panel->SetId(wxXmlResource::GetXRCID("ID_PROGRESS_BASE"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->AddStretchSpacer();
        sizer->Add(m_panel, 0, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Layout();
        m_progress.SetPanel(m_panel);
    }
    ~ProgressPnlTest() override
    {
        m_panel->SetMouseCapture(false);
        m_frame->Destroy();
        VaskTest::YieldUntil([] { return false; }, 5);
    }

    void ShowFrame()
    {
        m_frame->Show();
        ASSERT_TRUE(VaskTest::YieldUntil([this] { return m_panel->GetCancelButton()->IsShownOnScreen(); }));
        m_frame->Update();
    }

    wxFrame* m_frame = nullptr;
    CProgressPnl* m_panel = nullptr;
    CProgress m_progress;
};

TEST_F(ProgressPnlTest, BuiltFromItsLayout)
{
    ASSERT_NE(m_panel->GetCancelButton(), nullptr);
    ASSERT_NE(m_panel->GetStatusText(), nullptr);
    ASSERT_NE(m_panel->GetGauge(), nullptr);
    ASSERT_NE(m_panel->GetConnectedText(), nullptr);
    EXPECT_FALSE(m_panel->GetCancelButton()->IsEnabled());
    EXPECT_EQ(m_panel->GetCancelButton()->GetLabel(), "Cancel");
    EXPECT_EQ(m_panel->GetStatusText()->GetLabel(), "Welcome to the Vask Sample Editor");
    EXPECT_EQ(m_panel->GetGauge()->GetRange(), 100);
    // The layout gives the connection text 130 pixels; the panel widens it by 40.
    EXPECT_EQ(m_panel->GetConnectedText()->GetLabel(), "Connected: ----");
    EXPECT_EQ(m_panel->GetConnectedText()->GetSize().x, 130 + CProgressPnl::kConnectedExtraWidth);
    EXPECT_EQ(m_panel->GetConnectedText()->GetMinSize().x, 130 + CProgressPnl::kConnectedExtraWidth);
    for (const char* hidden : {"ID_BUTTON_PLAY_AUDIO", "ID_BUTTON_PLAY_AUDIO_NO_LOOP", "ID_BUTTON_STOP_AUDIO",
                               "ID_BUTTON_GLOBALPROGRESS_ENCODE", "ID_BUTTON_GLOBALPROGRESS_ENCODE_ONLY",
                               "ID_BUTTON12"}) {
        wxWindow* button = m_panel->FindWindow(wxXmlResource::GetXRCID(hidden));
        ASSERT_NE(button, nullptr) << hidden;
        EXPECT_FALSE(button->IsShown()) << hidden;
    }
    // The three images registered with the document reach the bitmap buttons.
    for (const char* name : {"ID_BUTTON_PLAY_AUDIO", "ID_BUTTON_PLAY_AUDIO_NO_LOOP", "ID_BUTTON_STOP_AUDIO"}) {
        auto* button = dynamic_cast<wxBitmapButton*>(m_panel->FindWindow(wxXmlResource::GetXRCID(name)));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->GetBitmapLabel().IsOk()) << name;
        EXPECT_EQ(button->GetBitmapLabel().GetWidth(), 16) << name;
    }

    m_progress.SetText("Loading");
    m_progress.SetConnectedText("Connected to Piano");
    EXPECT_EQ(m_panel->GetStatusText()->GetLabel(), "Loading");
    EXPECT_EQ(m_panel->GetConnectedText()->GetLabel(), "Connected to Piano");

    bool painted = false;
    m_panel->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    ShowFrame();
    m_progress.SetAppState(kGenerating, "Generating the instrument", 40);
    m_progress.SetConnectedText("Connected: ----");
    m_panel->Refresh();
    EXPECT_TRUE(VaskTest::YieldUntil([&painted] { return painted; }));
    VaskTest::YieldUntil([] { return false; }, 50);
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_panel), "global-progress-panel");
}

// The gauge takes 0..100; the value outside is clamped (the toolkit would assert).
TEST_F(ProgressPnlTest, GaugeIsClamped)
{
    const std::pair<int, int> cases[] = {{0, 0}, {55, 55}, {100, 100}, {101, 100}, {250, 100}, {-1, 0}, {-40, 0}};
    for (const auto& [given, shown] : cases) {
        EXPECT_FALSE(m_progress.SetProgress(given));
        EXPECT_EQ(m_panel->GetGauge()->GetValue(), shown) << given;
    }
    m_progress.SetAppState(kDownloading, kAppStateNoMessage, 180);
    EXPECT_EQ(m_panel->GetGauge()->GetValue(), 100);
}

// The button's click, its disabled state and Show, on the real controls.
TEST_F(ProgressPnlTest, CancelButtonAndVisibility)
{
    wxButton* cancel = m_panel->GetCancelButton();
    m_progress.SetCancelEnabled(true);
    EXPECT_TRUE(cancel->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, cancel->GetId());
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(m_progress.SetProgress(10));
    EXPECT_FALSE(cancel->IsEnabled());
    m_progress.SetCancelEnabled(false);
    EXPECT_FALSE(m_progress.SetProgress(10));
    EXPECT_FALSE(cancel->IsEnabled());

    // The panel's own SetProgress answers the same flag, with or without the yield.
    m_panel->RequestCancel();
    EXPECT_TRUE(m_panel->SetProgress(20));
    m_panel->SetYield(true);
    EXPECT_TRUE(m_panel->SetProgress(30));
    EXPECT_EQ(m_panel->GetGauge()->GetValue(), 30);
    m_panel->EnableCancel(false);
    EXPECT_FALSE(m_panel->SetProgress(40));
    m_panel->SetYield(false);

    m_progress.Show(false);
    EXPECT_FALSE(m_panel->IsShown());
    m_progress.Show(true);
    EXPECT_TRUE(m_panel->IsShown());
}

// A real click on Cancel, made while a loop reports progress with the yield flag on, is
// handled inside SetProgress and stops the loop.
TEST_F(ProgressPnlTest, ClickOnCancelStopsAYieldingLoop)
{
    ShowFrame();
    m_progress.SetCancelEnabled(true);
    Progress::CYieldScope yield(&m_progress);
    wxButton* cancel = m_panel->GetCancelButton();
    wxUIActionSimulator sim;
    const wxRect rect = cancel->GetScreenRect();
    sim.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    VaskTest::YieldUntil([] { return false; }, 50);
    sim.MouseClick();
    int steps = 0;
    bool stopped = false;
    for (; steps < 1000000 && !stopped; ++steps)
        stopped = m_progress.SetProgress(steps % 101);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(cancel->IsEnabled());
    m_progress.SetCancelEnabled(false);
}

// In capture mode the panel takes the click itself: inside the button's rectangle (both
// bounds inclusive) it cancels, outside it does not; nothing happens with capture mode off
// or a disabled button.
TEST_F(ProgressPnlTest, CaptureModeClicks)
{
    ShowFrame();
    const wxRect button(m_panel->GetCancelButton()->GetPosition(), m_panel->GetCancelButton()->GetSize());
    const wxPoint right(button.x + button.width, button.y + button.height);
    struct SCase {
        const char* name;
        bool capture;
        bool enabled;
        wxPoint point;
        bool cancels;
    };
    const SCase cases[] = {
        {"top left corner", true, true, button.GetTopLeft(), true},
        {"bottom right bound", true, true, right, true},
        {"centre", true, true, button.GetTopLeft() + wxPoint(button.width / 2, button.height / 2), true},
        {"right of the bound", true, true, right + wxPoint(1, 0), false},
        {"below the bound", true, true, right + wxPoint(0, 1), false},
        {"left of the button", true, true, button.GetTopLeft() - wxPoint(1, 0), false},
        {"capture mode off", false, true, button.GetTopLeft(), false},
        {"disabled button", true, false, button.GetTopLeft(), false},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        m_progress.SetCancelEnabled(row.enabled);
        m_progress.SetMouseCapture(row.capture);
        EXPECT_EQ(m_panel->IsCaptureMode(), row.capture);
        EXPECT_EQ(m_panel->HasCapture(), row.capture);
        VaskTest::SendMouse(m_panel, wxEVT_LEFT_DOWN, row.point);
        EXPECT_EQ(m_progress.IsCancelled(), row.cancels);
        if (row.cancels) {
            EXPECT_FALSE(m_panel->GetCancelButton()->IsEnabled());
        }
        m_progress.SetMouseCapture(false);
        EXPECT_FALSE(m_panel->HasCapture());
    }
}

// In capture mode with the button enabled, the pointer shows the standard cursor over the
// button and the hourglass elsewhere; with capture mode off the cursor is left alone.
TEST_F(ProgressPnlTest, CaptureModeCursor)
{
    ShowFrame();
    const wxPoint onButton = m_panel->GetCancelButton()->GetPosition() + wxPoint(1, 1);
    const wxPoint away = m_panel->GetConnectedText()->GetPosition();
    m_progress.SetCancelEnabled(true);
    VaskTest::SendMouse(m_panel, wxEVT_MOTION, away);
    EXPECT_FALSE(m_panel->GetCursor().IsOk());
    m_progress.SetMouseCapture(true);
    VaskTest::SendMouse(m_panel, wxEVT_MOTION, away);
    EXPECT_TRUE(m_panel->GetCursor().IsSameAs(*wxHOURGLASS_CURSOR));
    VaskTest::SendMouse(m_panel, wxEVT_MOTION, onButton);
    EXPECT_TRUE(m_panel->GetCursor().IsSameAs(*wxSTANDARD_CURSOR));
    m_progress.SetMouseCapture(false);
    m_progress.SetCancelEnabled(false);
}

// The frame's child "ID_PROGRESS_BASE" becomes the instance's panel; without one a hidden
// placeholder panel is made and every operation stays safe.
TEST(ProgressAttach, FindsThePanelOrMakesAPlaceholder)
{
    WidgetsTest::RegisterLayoutsOnce();
    CProgress* progress = CProgress::Create();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "attach");
    auto* panel = new CProgressPnl;
    panel->Create(frame);
    panel->SetId(wxXmlResource::GetXRCID("ID_PROGRESS_BASE"));
    CProgress::AttachPanel(frame);
    EXPECT_EQ(progress->GetPanel(), panel);

    auto* bare = new wxFrame(nullptr, wxID_ANY, "bare");
    {
        VaskTest::CAllowPlaceholders allow;
        CProgress::AttachPanel(bare);
    }
    auto* placeholder = dynamic_cast<CProgressPnl*>(progress->GetPanel());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_NE(placeholder, panel);
    EXPECT_FALSE(placeholder->IsShown());
    progress->SetText("t");
    progress->SetCancelEnabled(true);
    progress->RequestCancel();
    EXPECT_TRUE(progress->SetProgress(150));
    progress->SetAppState(kIdle, "x", 5);
    // Capture mode on a hidden panel grabs nothing (the toolkit cannot grab with it).
    progress->SetMouseCapture(true);
    EXPECT_TRUE(placeholder->IsCaptureMode());
    EXPECT_FALSE(placeholder->HasCapture());
    progress->SetMouseCapture(false);
    // The panel lets go of the progress object when it is destroyed.
    bare->Destroy();
    frame->Destroy();
    VaskTest::YieldUntil([] { return false; }, 5);
    EXPECT_EQ(progress->GetPanel(), nullptr);
    EXPECT_FALSE(progress->SetProgress(1));
}

// A layout that holds the panel as the main frame's does (a CPnlCustomBase child named
// "ID_PROGRESS_BASE" of subclass CProgressPnl): the layout handler makes and builds the
// panel, and AttachPanel finds it.
TEST(ProgressAttach, PanelMadeByAHostLayout)
{
    WidgetsTest::RegisterLayoutsOnce();
    const std::string host = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.3.0.1">
  <object class="wxPanel" name="ID_TEST_PROGRESS_HOST">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <flag>wxEXPAND</flag>
        <object class="CPnlCustomBase" name="ID_PROGRESS_BASE" subclass="CProgressPnl"/>
      </object>
    </object>
  </object>
</resource>)";
    wxMemoryFSHandler::AddFile("progress-host.xrc", host.data(), host.size());
    ASSERT_TRUE(wxXmlResource::Get()->Load("memory:progress-host.xrc"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    wxPanel* hostPanel = wxXmlResource::Get()->LoadPanel(frame, "ID_TEST_PROGRESS_HOST");
    ASSERT_NE(hostPanel, nullptr);
    CProgress* progress = CProgress::Create();
    CProgress::AttachPanel(frame);
    auto* panel = dynamic_cast<CProgressPnl*>(progress->GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetId(), wxXmlResource::GetXRCID("ID_PROGRESS_BASE"));
    ASSERT_NE(panel->GetGauge(), nullptr);
    EXPECT_TRUE(panel->GetGauge()->GetHandle() != nullptr);
    progress->SetProgress(30);
    EXPECT_EQ(panel->GetGauge()->GetValue(), 30);
    frame->Destroy();
    VaskTest::YieldUntil([] { return false; }, 5);
    EXPECT_EQ(progress->GetPanel(), nullptr);
    wxXmlResource::Get()->Unload("memory:progress-host.xrc");
    wxMemoryFSHandler::RemoveFile("progress-host.xrc");
}

// The panel's document is replaced for one test (its real one is loaded again afterwards).
class CReplacedDocument {
public:
    explicit CReplacedDocument(const std::string& text)
    {
        wxXmlResource::Get()->Unload(RealDocument());
        if (!text.empty()) {
            wxMemoryFSHandler::AddFile(kAltered, text.data(), text.size());
            wxXmlResource::Get()->Load(AlteredDocument());
        }
        m_loaded = !text.empty();
    }
    ~CReplacedDocument()
    {
        if (m_loaded) {
            wxXmlResource::Get()->Unload(AlteredDocument());
            wxMemoryFSHandler::RemoveFile(kAltered);
        }
        wxXmlResource::Get()->Load(RealDocument());
    }
    static wxString AlteredDocument()
    {
        std::string url = "memory:";
        url += kAltered;
        return wxString::FromUTF8(url);
    }
    static wxString RealDocument()
    {
        // Appended piece by piece: gcc 12 at -O2 takes the concatenation for an overflow.
        std::string url = Widgets::CLayoutNames::kMemoryPrefix;
        url += Widgets::CLayoutNames::kFolder;
        url += Widgets::CLayoutNames::StoredDocument("resVRGlobalProgress");
        return wxString::FromUTF8(url);
    }
    static std::string RealText()
    {
        const Resources::SResource* resource =
            Resources::Find(Widgets::CLayoutNames::DocumentResource("resVRGlobalProgress"));
        return resource ? std::string(reinterpret_cast<const char*>(resource->m_data), resource->m_size)
                        : std::string();
    }

private:
    static constexpr const char* kAltered = "progress-altered.xrc";
    bool m_loaded = false;
};

// Without its gauge, or without its document, the panel gets hidden placeholders and
// stays usable.
TEST(ProgressPnlMissing, PlaceholdersForAMissingGaugeOrDocument)
{
    WidgetsTest::RegisterLayoutsOnce();
    std::string withoutGauge = CReplacedDocument::RealText();
    const size_t gauge = withoutGauge.find("<object class=\"wxGauge\"");
    ASSERT_NE(gauge, std::string::npos);
    const size_t end = withoutGauge.find("</object>", gauge);
    withoutGauge.erase(gauge, end + 9 - gauge);
    struct SCase {
        const char* name;
        std::string document;
        bool buttonFromLayout;
    };
    const SCase cases[] = {{"no gauge", withoutGauge, true}, {"no document", "", false}};
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        CReplacedDocument replaced(row.document);
        VaskTest::CAllowPlaceholders allow;
        WidgetsTest::CLogCapture log;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "missing");
        auto* panel = new CProgressPnl;
        panel->Create(frame);
        ASSERT_NE(panel->GetGauge(), nullptr);
        EXPECT_FALSE(panel->GetGauge()->IsShown());
        EXPECT_EQ(panel->GetCancelButton()->IsShown(), row.buttonFromLayout);
        EXPECT_EQ(log.Contains("Missing wxXmlResource::Get()->Load() in OnInit()?"), !row.buttonFromLayout);
        CProgress progress;
        progress.SetPanel(panel);
        progress.SetCancelEnabled(true);
        EXPECT_FALSE(progress.SetProgress(250));
        progress.SetText("still works");
        if (row.buttonFromLayout) {
            EXPECT_EQ(panel->GetStatusText()->GetLabel(), "still works");
        }
        progress.RequestCancel();
        EXPECT_TRUE(progress.SetProgress(-3));
        frame->Destroy();
        VaskTest::YieldUntil([] { return false; }, 5);
    }
}

}  // namespace
