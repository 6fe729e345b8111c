// The text editor as a window: keys and mouse through its event path, the clipboard seam,
// the caret blink on the manual clock, focus and drawing.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "EventRecorder.h"
#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "logic/MemoryClipboard.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"

using VaskTest::SendMouse;
using Widgets::CTextCtrl;
using Widgets::CTextEditModel;
using WidgetsTest::TEventRecorder;
using EditKey = CTextEditModel::EKey;

namespace {

class TextEditor : public ::testing::Test {
protected:
    TextEditor() { m_frame->Show(); }
    ~TextEditor() override { m_frame->Destroy(); }

    // Answers whether the field passed the key on.
    bool Key(int keyCode, bool shift = false, bool ctrl = false, wxEventType type = wxEVT_CHAR)
    {
        wxKeyEvent event(type);
        event.SetEventObject(m_text);
        event.m_keyCode = keyCode;
        event.m_uniChar = keyCode < 0x80 ? keyCode : WXK_NONE;
        event.m_shiftDown = shift;
        event.m_controlDown = ctrl;
        m_text->ProcessWindowEvent(event);
        return event.GetSkipped();
    }
    // A key as it first reaches the window, before the frame's accelerators.
    bool HookKey(int keyCode, bool shift = false, bool ctrl = false) { return Key(keyCode, shift, ctrl, wxEVT_CHAR_HOOK); }
    void Click(int x)
    {
        SendMouse(m_text, wxEVT_ENTER_WINDOW, wxPoint(x, 10));
        SendMouse(m_text, wxEVT_LEFT_DOWN, wxPoint(x, 10));
        SendMouse(m_text, wxEVT_LEFT_UP, wxPoint(x, 10));
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    WidgetsTest::CMemoryClipboard m_clipboard;
    Kivo::TScopedService<Kivo::IClipboard> m_useClipboard{m_clipboard};
    Widgets::CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("text editor"), wxDefaultPosition, wxSize(500, 200));
    wxPanel* m_page = new wxPanel(m_frame);
    CTextCtrl* m_text = new CTextCtrl(m_page, 4712, wxPoint(10, 10), wxSize(300, 24));
    TEventRecorder<> m_changes{m_page, wxEVT_TEXT};
};

}  // namespace

TEST_F(TextEditor, TypingPostsTheWholeTextPerChange)
{
    for (int c : {'a', 'b', 'c'})
        Key(c);
    EXPECT_EQ(m_text->GetValue(), wxS("abc"));
    ASSERT_EQ(m_changes.Count(), 3u);
    EXPECT_EQ(m_changes.Events()[2].GetString(), wxS("abc"));
    EXPECT_EQ(m_changes.Events()[2].GetId(), 4712);
    EXPECT_EQ(m_changes.Events()[2].GetEventObject(), m_text);
    m_text->SetValue(wxString('x', 128));
    m_changes.Clear();
    Key('y');
    EXPECT_EQ(m_text->GetValue().length(), 128u);
    EXPECT_EQ(m_changes.Count(), 0u);
    m_text->SetValue(wxS("q"));
    EXPECT_EQ(m_changes.Count(), 0u);
}

TEST_F(TextEditor, SelectCopyCutThroughKeys)
{
    m_text->SetValue(wxS("abc"));
    m_text->SetCaret(2);
    Key(WXK_LEFT, true);
    Key(WXK_LEFT, true);
    EXPECT_EQ(m_text->GetSelectedText(), wxS("ab"));
    Key(EditKey::kKeyCtrlC);
    EXPECT_EQ(m_clipboard.m_text, wxS("ab"));
    Key('X', false, true);
    EXPECT_EQ(m_text->GetValue(), wxS("c"));
    ASSERT_EQ(m_changes.Count(), 1u);
    EXPECT_EQ(m_changes.Events()[0].GetString(), wxS("c"));
    Key(WXK_DELETE);
    Key(WXK_BACK);
    EXPECT_EQ(m_text->GetValue(), wxS(""));
    EXPECT_EQ(m_changes.Count(), 2u);
    Key(WXK_BACK);
    EXPECT_EQ(m_changes.Count(), 2u);
}

TEST_F(TextEditor, PasteInsertsAllowedCharactersOnly)
{
    m_clipboard.m_text = wxS("a/b:c\td\be") + wxString(wxUniChar(22)) + wxS("\rf");
    Key(EditKey::kKeyCtrlV);
    EXPECT_EQ(m_text->GetValue(), wxS("abcdef"));
    EXPECT_EQ(m_changes.Count(), 6u);
    // Neither the tab nor the return gave the focus away.
    EXPECT_EQ(m_host->m_focusCalls, 0);
}

TEST_F(TextEditor, FocusKeysCallTheHost)
{
    m_text->SetValue(wxS("name"));
    for (int key : {WXK_RETURN, WXK_ESCAPE, WXK_NUMPAD_ENTER})
        EXPECT_FALSE(Key(key)) << key;
    EXPECT_EQ(m_host->m_focusCalls, 3);
    // Tab goes on to the window's navigation.
    EXPECT_TRUE(Key(WXK_TAB));
    EXPECT_EQ(m_host->m_focusCalls, 3);
    EXPECT_EQ(m_text->GetValue(), wxS("name"));
    EXPECT_EQ(m_changes.Count(), 0u);
}

// The editing keys are the field's before the frame's accelerators see them (Ctrl+A there
// selects every zone); other keys, the characters and the keys that end the editing (they
// come back as characters) pass on.
TEST_F(TextEditor, EditingKeysAreTakenBeforeTheFramesAccelerators)
{
    m_text->SetValue(wxS("Grand"));
    m_text->SetCaret(2);
    struct SCase {
        int key;
        bool shift;
        bool ctrl;
        bool passed;
        int caret;
        const char* selected;
    };
    const SCase cases[] = {
        {'A', false, true, false, 2, "Grand"},      {WXK_HOME, false, false, false, 0, ""},
        {WXK_END, true, false, false, 5, "Grand"},  {WXK_END, false, false, false, 5, ""},
        {WXK_HOME, true, false, false, 0, "Grand"}, {WXK_END, false, false, false, 5, ""},
        {WXK_LEFT, true, false, false, 4, "d"},
        {'S', false, true, true, 4, "d"},           {WXK_TAB, false, false, true, 4, "d"},
        {WXK_TAB, true, false, true, 4, "d"},       {'a', false, false, true, 4, "d"},
        {WXK_F1, false, false, true, 4, "d"},       {WXK_RETURN, false, false, true, 4, "d"},
        {WXK_ESCAPE, false, false, true, 4, "d"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.shift ? " shift" : "") << (c.ctrl ? " ctrl" : ""));
        EXPECT_EQ(HookKey(c.key, c.shift, c.ctrl), c.passed);
        EXPECT_EQ(m_text->GetModel().GetCaret(), c.caret);
        EXPECT_EQ(m_text->GetSelectedText(), c.selected);
    }
    EXPECT_EQ(m_text->GetValue(), wxS("Grand"));
    // Backspace and Delete edit once, in the hook.
    EXPECT_FALSE(HookKey(WXK_BACK));
    EXPECT_FALSE(HookKey(WXK_HOME));
    EXPECT_FALSE(HookKey(WXK_DELETE));
    EXPECT_EQ(m_text->GetValue(), wxS("ran"));
    EXPECT_EQ(m_changes.Count(), 2u);
}

TEST_F(TextEditor, ClicksPlaceTheCaret)
{
    m_text->SetValue(wxS("Grand Piano"));
    Click(3);
    EXPECT_EQ(m_text->GetModel().GetCaret(), 0);
    Click(290);
    EXPECT_EQ(m_text->GetModel().GetCaret(), 11);
    // Inside the third character: after it.
    const int inside = (m_text->PositionToX(2) + m_text->PositionToX(3)) / 2;
    Click(inside);
    EXPECT_EQ(m_text->GetModel().GetCaret(), 3);
    // The widget base hands the focus to the page on every release.
    EXPECT_EQ(m_host->m_focusCalls, 3);
}

TEST_F(TextEditor, DoubleClickSelectsAllAndTheReleaseKeepsIt)
{
    m_text->SetValue(wxS("Grand Piano"));
    Click(30);
    const int caret = m_text->GetModel().GetCaret();
    SendMouse(m_text, wxEVT_LEFT_DCLICK, wxPoint(60, 10));
    // Losing the focus just after the double click keeps the selection.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, m_text->GetId());
    m_text->ProcessWindowEvent(lost);
    SendMouse(m_text, wxEVT_LEFT_UP, wxPoint(60, 10));
    EXPECT_EQ(m_text->GetSelectedText(), wxS("Grand Piano"));
    EXPECT_EQ(m_text->GetModel().GetCaret(), caret);
    // After the release losing the focus clears it.
    m_text->ProcessWindowEvent(lost);
    EXPECT_FALSE(m_text->GetModel().HasSelection());
}

TEST_F(TextEditor, DragSelectsFromThePressPoint)
{
    m_text->SetValue(wxS("Grand Piano"));
    const int from = m_text->PositionToX(1) + 5 + 1;
    const int to = m_text->PositionToX(5) + 5 + 1;
    SendMouse(m_text, wxEVT_ENTER_WINDOW, wxPoint(from, 10));
    SendMouse(m_text, wxEVT_LEFT_DOWN, wxPoint(from, 10));
    SendMouse(m_text, wxEVT_MOTION, wxPoint(to, 10), true);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, m_text->GetId());
    m_text->ProcessWindowEvent(lost);
    SendMouse(m_text, wxEVT_LEFT_UP, wxPoint(to, 10));
    const auto& model = m_text->GetModel();
    ASSERT_TRUE(model.HasSelection());
    EXPECT_EQ(model.GetCaret(), model.GetEnd());
    EXPECT_EQ(m_text->GetSelectedText(), m_text->GetValue().Mid(model.GetAnchor(), model.GetEnd() - model.GetAnchor()));
    EXPECT_GT(model.GetEnd(), model.GetAnchor());
}

TEST_F(TextEditor, SetValueClampsTheCaretAndSelection)
{
    m_text->SetValue(wxS("abcdefgh"));
    m_text->MoveCaretToEnd();
    m_text->SetSelection(2, 8);
    m_text->SetValue(wxS("abc"));
    EXPECT_EQ(m_text->GetModel().GetCaret(), 3);
    EXPECT_EQ(m_text->GetSelectedText(), wxS("c"));
    Key(WXK_DELETE);
    EXPECT_EQ(m_text->GetValue(), wxS("ab"));
    EXPECT_EQ(m_changes.Count(), 1u);
}

TEST_F(TextEditor, CaretBlinksOnTheClockAndRestartsOnKeys)
{
    m_text->SetFocus();
    if (!VaskTest::YieldUntil([this] { return m_text->IsFocused(); }, 200))
        GTEST_SKIP() << "no keyboard focus under this display";
    EXPECT_TRUE(m_text->IsCaretVisible());
    m_clock.Advance(500);
    EXPECT_FALSE(m_text->IsCaretVisible());
    m_clock.Advance(400);
    Key(WXK_LEFT);
    EXPECT_TRUE(m_text->IsCaretVisible());
    // Restarted: the next flip is 500 ms after the key.
    m_clock.Advance(400);
    EXPECT_TRUE(m_text->IsCaretVisible());
    m_clock.Advance(100);
    EXPECT_FALSE(m_text->IsCaretVisible());
    // Any timer event toggles too.
    wxTimer timer;
    wxTimerEvent tick(timer);
    m_text->ProcessWindowEvent(tick);
    EXPECT_TRUE(m_text->IsCaretVisible());
}

// An unfocused field draws no caret, so nothing ticks for it: an idle window does not wake.
TEST_F(TextEditor, CaretTimerRunsOnlyWhileFocused)
{
    if (m_text->IsFocused())
        GTEST_SKIP() << "the field took the focus under this display";
    EXPECT_EQ(m_clock.RunningTimers(), 0u) << "a new field";
    Key(WXK_LEFT);
    EXPECT_EQ(m_clock.RunningTimers(), 0u) << "a key to an unfocused field";
    wxFocusEvent gained(wxEVT_SET_FOCUS, m_text->GetId());
    gained.SetEventObject(m_text);
    m_text->ProcessWindowEvent(gained);
    EXPECT_EQ(m_clock.RunningTimers(), 1u);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, m_text->GetId());
    lost.SetEventObject(m_text);
    m_text->ProcessWindowEvent(lost);
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
    EXPECT_TRUE(m_text->IsCaretVisible());
    // Focus reported without the toolkit's focus behind it: the first tick stops the blink.
    m_text->ProcessWindowEvent(gained);
    m_clock.Advance(500);
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
    EXPECT_TRUE(m_text->IsCaretVisible());
}

TEST_F(TextEditor, DrawsTheSelectionBandAndTheHoverFrame)
{
    m_text->SetValue(wxS("Grand Piano"));
    const Widgets::SWidgetColours normal = m_text->GetColourSets()[Widgets::kNormal];
    m_text->SetSelection(0, 11);
    const int x = m_text->GetModel().GetAnchorX() + 2;
    // Above the band the face; inside it the set's background (between the glyphs).
    const wxBitmap selected = m_text->PaintToCache();
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(selected, x, 3), normal.m_background));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(selected, x, 2), normal.m_face));
    m_text->ClearSelection();
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(m_text->PaintToCache(), x, 3), normal.m_face));
    // The frame: m_frame of the state's set, m_symbol of the normal set when hovered.
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(m_text->PaintToCache(), 150, 1), normal.m_frame, 30));
    SendMouse(m_text, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(m_text->PaintToCache(), 150, 1), normal.m_symbol, 30));
}

TEST_F(TextEditor, CaretIsDrawnOnlyWhenFocusedWithoutSelectionAndVisible)
{
    m_text->SetValue(wxS("ab"));
    // After the text, clear of the glyphs.
    m_text->MoveCaretToEnd();
    m_text->SetFocus();
    if (!VaskTest::YieldUntil([this] { return m_text->IsFocused(); }, 200))
        GTEST_SKIP() << "no keyboard focus under this display";
    const Widgets::SWidgetColours normal = m_text->GetColourSets()[Widgets::kNormal];
    const int x = m_text->GetModel().GetCaretX() + 1;
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(m_text->PaintToCache(), x, 12), normal.m_text, 40));
    m_clock.Advance(500);
    EXPECT_FALSE(VaskTest::ColourNear(VaskTest::PixelAt(m_text->PaintToCache(), x, 12), normal.m_text, 40));
    m_clock.Advance(500);
    m_text->SetSelection(0, 1);
    EXPECT_FALSE(VaskTest::ColourNear(VaskTest::PixelAt(m_text->PaintToCache(), x, 12), normal.m_text, 40));
}

TEST_F(TextEditor, RealKeysAndClickThroughTheDisplay)
{
    // Earlier tests' frames wait for idle time to go; the real pointer must not reach them.
    wxTheApp->ProcessIdle();
    m_text->SetValue(wxS("ab"));
    ASSERT_TRUE(VaskTest::SimulateClick(m_text, wxPoint(140, 0)));
    EXPECT_EQ(m_text->GetModel().GetCaret(), 2);
    if (!VaskTest::YieldUntil([this] { return m_text->IsFocused(); }, 200))
        GTEST_SKIP() << "no keyboard focus under this display";
    wxUIActionSimulator sim;
    sim.Text("c/d");
    EXPECT_TRUE(VaskTest::YieldUntil([this] { return m_text->GetValue() == wxS("abcd"); }));
    sim.Char(WXK_LEFT, wxMOD_SHIFT);
    EXPECT_TRUE(VaskTest::YieldUntil([this] { return m_text->GetSelectedText() == wxS("d"); }));
}
