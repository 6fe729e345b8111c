// The keyboard panel window inside the program's application object: its back buffer, the
// timing of its events, a real mouse gesture through the X server, and a screenshot of a drag.
#include <gtest/gtest.h>

#include <memory>

#include <wx/file.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "keyboard/ui/DropTarget.h"
#include "keyboard/ui/PnlKeyboard.h"
#include "tests/keyboard/PanelFixture.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Theme.h"

namespace KbdTest {
namespace {

// Drives the panel by sent wx events, by the real pointer or by direct handler calls, and records
// what reaches the frame. m_events and m_modifiers are filled together, so the same index in both
// describes one event.
class PnlKeyboardGuiTest : public CPanelFixture {
protected:
    PnlKeyboardGuiTest()
    {
        // Only one theme may be current, so the fixture makes and owns one just when none exists
        // yet.
        if (!Widgets::CTheme::Get())
            m_theme = std::make_unique<Widgets::CTheme>();
        m_frame = new wxFrame(nullptr, wxID_ANY, "keyboard", wxPoint(0, 0), wxSize(1100, 200));
        // The binding sits on the frame, two levels above the panel, so a keyboard event is
        // recorded only after it has propagated up through the host.
        m_frame->Bind(EVT_PNL_KBD, [this](CPnlKbdEvent& e) {
            m_events.push_back(e.m_kind);
            m_modifiers.push_back(e.m_modifiers);
        });
        // A plain panel between, so that the frame does not fit the keyboard to itself.
        auto* host = new wxPanel(m_frame);
        m_panel = new CPnlKeyboard(host, wxID_ANY);
        m_panel->SetSize(0, 0, 1000, 140);
        m_frame->Show();
        Paint();
    }
    ~PnlKeyboardGuiTest() override
    {
        // At once: the panel must not outlive the fixture's engine.
        delete m_frame;
        // If another theme has become current, release() gives up the pointer without deleting, so
        // the unique_ptr does not destroy a theme that is no longer the current one.
        if (m_theme && Widgets::CTheme::Get() != m_theme.get())
            static_cast<void>(m_theme.release());
    }
    // Forces a redraw and then runs the event loop until the panel reports nothing left to draw.
    // The result of the wait is dropped, so a wait that fails shows up only in the caller's later
    // checks.
    void Paint()
    {
        m_panel->Invalidate();
        m_panel->Update();
        VaskTest::YieldUntil([this] { return !m_panel->IsRedrawNeeded(); });
    }
    // The x comes from the root key and the y from the middle of the bar between the zone's lowest
    // and highest notes. For {60, 58, 62} the point is above key 60, on the bar from 58 to 62.
    Kbd::SPoint Header(int root)
    {
        const Project::CZone& z = ZoneAt(root);
        const SRect bar = m_panel->GetGeometry().GetZoneBar(z.GetInt(Project::kZoneBtmNote),
                                                            z.GetInt(Project::kZoneTopNote));
        return Kbd::SPoint{m_panel->GetKeyCenterX(root), bar.y + bar.height / 2};
    }
    wxPoint Wx(Kbd::SPoint p) const { return wxPoint(p.x, p.y); }

    std::unique_ptr<Widgets::CTheme> m_theme;
    wxFrame* m_frame = nullptr;
    CPnlKeyboard* m_panel = nullptr;
    std::vector<int> m_events;
    std::vector<int> m_modifiers;
};

TEST_F(PnlKeyboardGuiTest, TheBackBufferGrowsAndNeverShrinks)
{
    EXPECT_EQ(wxString("panel"), m_panel->GetName());
    ASSERT_NE(nullptr, m_panel->GetBackBuffer());
    EXPECT_EQ(1000, m_panel->GetBackBuffer()->GetLogicalWidth());
    m_panel->SetSize(0, 0, 1080, 150);
    Paint();
    EXPECT_EQ(1080, m_panel->GetBackBuffer()->GetLogicalWidth());
    EXPECT_EQ(150, m_panel->GetBackBuffer()->GetLogicalHeight());
    m_panel->SetSize(0, 0, 700, 100);
    Paint();
    EXPECT_EQ(1080, m_panel->GetBackBuffer()->GetLogicalWidth()) << "kept, only the client area is copied";
    EXPECT_EQ(150, m_panel->GetBackBuffer()->GetLogicalHeight());
    // Resizing and repainting must leave the panel registered with the engine exactly once.
    EXPECT_EQ(1, std::count(m_engine->GetPanels().begin(), m_engine->GetPanels().end(), m_panel));
}

TEST_F(PnlKeyboardGuiTest, PressArrivesAtOnceReleaseAndContextAfterTheLoop)
{
    MakeZones({{60, 58, 62}});
    // Key 50 lies below the zone's range of 58 to 62, so the click meets a key with no zone on it.
    const wxPoint key = Wx(m_panel->GetGeometry().GetShape(50).pt[8]);
    VaskTest::SendMouse(m_panel, wxEVT_LEFT_DOWN, key);
    EXPECT_EQ(std::vector<int>({CPnlKbdEvent::kPress}), m_events) << "processed inside the handler";
    VaskTest::SendMouse(m_panel, wxEVT_LEFT_UP, key);
    VaskTest::SendMouse(m_panel, wxEVT_RIGHT_DOWN, key);
    EXPECT_EQ(1u, m_events.size()) << "release and context are queued";
    Flush();
    EXPECT_EQ(std::vector<int>({CPnlKbdEvent::kPress, CPnlKbdEvent::kRelease, CPnlKbdEvent::kContext}), m_events);
}

TEST_F(PnlKeyboardGuiTest, WindowEventsCtrlClickLostCaptureAndHelp)
{
    Setup({{60, 58, 62}, {84, 82, 86}});
    Paint();
    // A Ctrl-click on a key: the press with Ctrl, and no drag.
    const wxPoint key = Wx(m_panel->GetGeometry().GetShape(50).pt[8]);
    // The key state has to be set before the click, because the press carries the modifiers that
    // hold at that moment.
    Keys(kCtrl);
    VaskTest::SendMouse(m_panel, wxEVT_LEFT_DOWN, key);
    EXPECT_FALSE(m_panel->IsDragging());
    ASSERT_EQ(1u, m_events.size());
    EXPECT_EQ(CPnlKbdEvent::kPress, m_events[0]);
    EXPECT_EQ(kCtrl, m_modifiers[0]);
    VaskTest::SendMouse(m_panel, wxEVT_LEFT_UP, key);
    Keys(0);
    // Delivers the release still queued from this click; left waiting, it would turn up as a
    // second release in the lost capture check below.
    Flush();

    // Help ids through the tooltip's interface, at screen points.
    const wxPoint header = Wx(Header(84));
    VaskTest::SendMouse(m_panel, wxEVT_MOTION, header);
    Tooltip::IHelpText& help = *m_panel;
    wxPoint origin;
    EXPECT_EQ(16015, help.GetHelpId(m_panel->ClientToScreen(header), origin));
    Keys(kShift);
    // The point is unchanged, so the different id comes from the Shift state alone, read at the
    // time of the call.
    EXPECT_EQ(16016, help.GetHelpId(m_panel->ClientToScreen(header), origin));
    Keys(0);

    // A header drag whose capture is lost: nothing moves, the preview goes, a release is queued.
    const wxPoint from = Wx(Header(60));
    VaskTest::SendMouse(m_panel, wxEVT_MOTION, from);
    VaskTest::SendMouse(m_panel, wxEVT_LEFT_DOWN, from, true);
    VaskTest::SendMouse(m_panel, wxEVT_MOTION, wxPoint(m_panel->GetKeyCenterX(69), from.y), true);
    ASSERT_TRUE(m_panel->IsDragging());
    // Layout 1 is active while the preview shows and layout 0 once it is gone, so the index tells
    // whether a preview is in place.
    ASSERT_EQ(1, m_engine->GetActiveLayoutIndex());
    m_events.clear();
    wxMouseCaptureLostEvent lost(m_panel->GetId());
    lost.SetEventObject(m_panel);
    // ProcessWindowEvent runs the handler before it returns. The drag and preview are therefore
    // gone at once, while the release appears only after Flush.
    m_panel->ProcessWindowEvent(lost);
    EXPECT_FALSE(m_panel->IsDragging());
    EXPECT_EQ(0, m_engine->GetActiveLayoutIndex());
    EXPECT_TRUE(m_events.empty());
    Flush();
    EXPECT_EQ(std::vector<int>({CPnlKbdEvent::kRelease}), m_events);
    EXPECT_EQ(std::vector<int>({60, 84}), Roots());
}

TEST_F(PnlKeyboardGuiTest, TheStrokeFormatIsRefusedAndFilesArePosted)
{
    Kbd::CDropTarget& target = *m_panel->GetKeyboardDropTarget();
    const Kbd::SPoint key = m_panel->GetGeometry().GetShape(50).pt[8];
    EXPECT_EQ(wxDragCopy, target.OnDragOver(key.x, key.y, wxDragCopy));
    EXPECT_EQ(1, m_engine->GetActiveLayoutIndex());
    EXPECT_EQ(wxDragNone, target.OnDragOver(key.x, 1, wxDragCopy)) << "the gap above the keys";
    EXPECT_EQ(0, m_engine->GetActiveLayoutIndex());
    // SetData on the composite also marks this format as the received one, which is how the target
    // can tell a stroke from a file list.
    target.GetComposite().SetData(wxDataFormat(Kbd::CStrokeDataObject::kFormat), 0, "");
    EXPECT_EQ(wxDragNone, target.OnDataFetched(key.x, key.y));
    // A file list with no audio file.
    const std::string text = VaskTest::ScreenshotFolder() + "/kbd-drop-notes.txt";
    // The temporary wxFile closes at the end of the statement, so the file is complete on disk
    // before its name is dropped.
    wxFile(text, wxFile::write).Write("x");
    const std::string uris = "file://" + text + "\r\n";
    target.GetComposite().SetData(target.GetFileObject().GetFormat(), uris.size(), uris.c_str());
    // Proves that the list was parsed, so the refusal that follows is about the file and not about
    // an empty list.
    ASSERT_EQ(1u, target.GetFileObject().GetFilenames().size());
    EXPECT_EQ(wxDragNone, target.OnDataFetched(key.x, key.y));
    wxRemoveFile(text);
}

TEST_F(PnlKeyboardGuiTest, AZoneMovedByItsHeaderWithTheRealMouseThenUndone)
{
    Setup({{60, 58, 62}, {84, 82, 86}});
    Paint();
    const Kbd::SPoint start = Header(60);
    const wxPoint from = m_panel->ClientToScreen(Wx(start));
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    // Simulated input comes back through the X server some time later, so every step waits for its
    // visible effect before the next one is sent.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return m_panel->GetLastHit().kind == Kbd::kHitHeader; }));
    sim.MouseDown();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return m_panel->IsDragging(); }));
    // Key by key to 69; each step is seen by the hover key the header drag shows.
    for (int key = 61; key <= 69; ++key) {
        const Kbd::SPoint p{m_panel->GetKeyCenterX(key), start.y};
        int under = -1;
        // The expected hover key is looked up at the very point the pointer goes to, so the check
        // does not assume that the header's height yields the loop's own key.
        ASSERT_TRUE(m_panel->GetKeyAt(p, under));
        sim.MouseMove(m_panel->ClientToScreen(Wx(p)));
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return m_panel->GetFeedback().hoverKey == under; })) << key;
    }
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return m_panel->GetFeedback().previewKey == 69; }));
    Paint();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_panel), "keyboard-header-drag");
    sim.MouseUp();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return !m_panel->IsDragging(); }));
    Flush();
    EXPECT_EQ(std::vector<int>({69, 84}), Roots());
    // One undo takes the root from 69 back to 60, so the whole drag counts as a single step
    // despite the nine keys it passed.
    m_undo.Undo();
    Flush();
    EXPECT_EQ(std::vector<int>({60, 84}), Roots());
    // The real pointer keeps its place after the test, so it is moved away from where later
    // windows may open.
    VaskTest::ParkPointer();
}

TEST_F(PnlKeyboardGuiTest, ScreenshotOfACopyDrag)
{
    Setup({{60, 58, 62}, {84, 82, 86}});
    Paint();
    const Kbd::SPoint root = m_panel->GetGeometry().GetShape(60).pt[8];
    Keys(0);
    // The handlers are called directly, without wx events. The pointer first hovers with no
    // modifier, and Alt is down before the press that starts the copy.
    m_panel->OnMotion(root);
    Keys(kAlt);
    m_panel->OnLeftDown(root);
    m_panel->OnMotion(Kbd::SPoint{m_panel->GetKeyCenterX(69), root.y});
    // The cursor changes only after its delay has passed on the fixture's clock, so advancing that
    // clock replaces a real wait.
    m_clock.Advance(Kbd::CCursor::kDelayMs);
    EXPECT_EQ(Kbd::kCursorDragCopy, m_panel->GetCursorChanger().GetKind());
    EXPECT_EQ(1, m_panel->GetFeedback().previewOp);
    Paint();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_panel), "keyboard-copy-drag");
    // Losing the capture ends the drag without a drop, so no copy is made and the roots stay 60
    // and 84.
    m_panel->OnCaptureLost();
    Keys(0);
    Flush();
    EXPECT_EQ(std::vector<int>({60, 84}), Roots());
}

}  // namespace
}  // namespace KbdTest
