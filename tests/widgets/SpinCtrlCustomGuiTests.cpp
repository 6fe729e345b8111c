// The unit-aware spin control as a window: segments, clicks, wheel, drag with its undo
// hooks, the right-click menu through the menu seam and the double click.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "EventRecorder.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/support/FakePopupMenu.h"
#include "kivo/app/DisplayScale.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinEvents.h"
#include "widgets/Theme.h"

using VaskTest::SendMouse;
using namespace Widgets;
using CustomEvents = WidgetsTest::TEventRecorder<CSpinCtrlCustomEvent>;

namespace {

// Drives a three-part spin control with made-up events and watches three results: the value, the
// middle segment's label and the events that reach the parent page. Clicks go to a side segment,
// the wheel to the control itself, and drags, double clicks and right clicks to the middle
// segment. The fake host counts the undo calls and the fake menu answers in place of a user. Most
// tests call Setup and then SetValue before they send input, because the range, unit and step come
// from Setup and the label is written by SetValue.
class UnitSpin : public ::testing::Test {
protected:
    UnitSpin()
    {
        m_frame->Show();
        m_spin->Create(m_page, 4713, wxPoint(10, 10), wxSize(120, 24), 0);
    }
    // Destroying the frame takes the page and the control with it, while the host, menu and theme
    // members still exist.
    ~UnitSpin() override { m_frame->Destroy(); }

    // Skips the mouse handling of the segment and sends only its button event, which climbs to the
    // control as command events do.
    void Click(wxWindow* segment)
    {
        wxCommandEvent event(wxEVT_BUTTON, segment->GetId());
        event.SetEventObject(segment);
        segment->GetEventHandler()->ProcessEvent(event);
    }
    // One notch is a rotation equal to delta. The second parameter exists for the zero and
    // negative deltas that the control has to refuse.
    void Wheel(int rotation, int delta = 120)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = delta;
        m_spin->GetEventHandler()->ProcessEvent(event);
    }
    // Positions are relative to the middle segment. For a motion, leftDown says whether the button
    // is held, which decides between a drag and a mere passing by.
    void Middle(wxEventType type, const wxPoint& pos, bool leftDown = false)
    {
        SendMouse(m_spin->GetMiddle(), type, pos, leftDown);
    }
    // The kinds in order of arrival: 0 is a step or drag move, 1 a reset, 2 the first menu command
    // and 4 the second.
    std::vector<int> Kinds()
    {
        std::vector<int> kinds;
        for (const auto& e : m_events.Events())
            kinds.push_back(e.m_kind);
        return kinds;
    }

    // The order of these members matters: they are initialised from top to bottom, so the host,
    // menu and theme exist before any window, and the page before the recorder that binds to it.
    WidgetsTest::CScopedHost m_host;
    WidgetsTest::CFakePopupMenu m_menu;
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("unit spin"), wxDefaultPosition, wxSize(400, 200));
    wxPanel* m_page = new wxPanel(m_frame);
    // Has no window yet after this; the fixture's constructor calls Create.
    CSpinCtrlCustom* m_spin = new CSpinCtrlCustom;
    // Listens on the parent, so an event counts only if it has travelled up from the control.
    CustomEvents m_events{m_page, EVT_SPINCTRL_CUSTOM};
};

}  // namespace

TEST_F(UnitSpin, SegmentsIdsSizesAndLabels)
{
    EXPECT_EQ(m_spin->GetLeft()->GetId(), kSegmentLeftId);
    EXPECT_EQ(m_spin->GetRight()->GetId(), kSegmentRightId);
    EXPECT_EQ(m_spin->GetMiddle()->GetId(), kSegmentMiddleId);
    EXPECT_EQ(m_spin->GetLeft()->GetSegment(), 0);
    EXPECT_EQ(m_spin->GetMiddle()->GetSegment(), 1);
    EXPECT_EQ(m_spin->GetRight()->GetSegment(), 2);
    // The side segments are squares of the control's height and the middle takes the rest: 120 - 2
    // × 24 = 72, so the right one starts at 24 + 72 = 96.
    EXPECT_EQ(m_spin->GetLeft()->GetSize(), wxSize(24, 24));
    EXPECT_EQ(m_spin->GetMiddle()->GetSize(), wxSize(72, 24));
    EXPECT_EQ(m_spin->GetRight()->GetPosition(), wxPoint(96, 0));
    EXPECT_EQ(m_spin->GetMiddle()->GetLabel(), wxS(""));
    // Same sum for the new size: 103 - 2 × 20 = 63. The middle's minimum size has to follow.
    m_spin->SetControlSize(wxSize(103, 20));
    EXPECT_EQ(m_spin->GetSize(), wxSize(103, 20));
    EXPECT_EQ(m_spin->GetLeft()->GetSize(), wxSize(20, 20));
    EXPECT_EQ(m_spin->GetMiddle()->GetSize(), wxSize(63, 20));
    EXPECT_EQ(m_spin->GetMiddle()->GetMinSize(), wxSize(63, 20));

    m_spin->Setup(0, 0.0, 40000.0, 1.0, false, 0);
    EXPECT_EQ(m_spin->GetMiddle()->GetLabel(), wxS(""));
    m_spin->SetValue(1500.0);
    EXPECT_EQ(m_spin->GetMiddle()->GetLabel(), wxS("1.5 s"));
    // A new unit does not touch the text: the old "1.5 s" stays until the next SetValue.
    m_spin->Setup(3, -50.0, 50.0, 1.0, false, 1);
    EXPECT_EQ(m_spin->GetMiddle()->GetLabel(), wxS("1.5 s"));
    m_spin->SetValue(12.0);
    // Keeps the number and only marks it with a star. The next SetValue removes the mark.
    m_spin->SetNoValue();
    EXPECT_EQ(m_spin->GetMiddle()->GetLabel(), wxS("12 cent *"));
    // Above the limit of 50, so it is clamped and not refused.
    m_spin->SetValue(80.0);
    EXPECT_EQ(m_spin->GetMiddle()->GetLabel(), wxS("50 cent"));
    // Setters are silent; only user input sends events.
    EXPECT_EQ(m_events.Count(), 0u);
}

TEST_F(UnitSpin, SideSegmentsStepAndSendKindZero)
{
    m_spin->Setup(0, 0.0, 40000.0, 1.0, false, 0);
    m_spin->SetValue(98.0);
    Click(m_spin->GetRight());
    EXPECT_EQ(m_spin->GetValue(), 105.0);
    // The text changes only through SetValue.
    EXPECT_EQ(m_spin->GetMiddle()->GetLabel(), wxS("98 ms"));
    // From 105 the step is 25: 80 / 25 rounds to 3.
    Click(m_spin->GetLeft());
    EXPECT_EQ(m_spin->GetValue(), 75.0);
    ASSERT_EQ(m_events.Count(), 2u);
    EXPECT_EQ(m_events.Events()[0].m_value, 105.0);
    // The event carries the control's own id and object, not those of the clicked segment, so a
    // page can tell several controls apart.
    EXPECT_EQ(m_events.Events()[0].GetId(), 4713);
    EXPECT_EQ(m_events.Events()[0].GetEventObject(), m_spin);
    EXPECT_EQ(Kinds(), (std::vector<int>{0, 0}));

    // At the upper limit, and with a step of 0: still kind 0, the value unchanged.
    m_spin->Setup(6, 0.0, 100.0, 5.0, false, 0);
    m_spin->SetValue(100.0);
    m_events.Clear();
    Click(m_spin->GetRight());
    m_spin->Setup(6, 0.0, 100.0, 0.0, false, 0);
    Click(m_spin->GetLeft());
    // An event is therefore no proof of a change; a receiver that cares has to compare the values.
    ASSERT_EQ(m_events.Count(), 2u);
    EXPECT_EQ(m_events.Events()[0].m_value, 100.0);
    EXPECT_EQ(m_events.Events()[1].m_value, 100.0);
    EXPECT_EQ(m_events.Events()[1].m_kind, 0);
}

TEST_F(UnitSpin, WheelStepsWholeDeltasWhileEnabled)
{
    m_spin->Setup(7, 0.0, 100.0, 1.0, false, 0);
    m_spin->SetValue(10.0);
    // 240 / 120 makes two steps but a single event, as the count of 2 after both turns shows.
    Wheel(240);
    EXPECT_EQ(m_spin->GetValue(), 12.0);
    Wheel(-120);
    EXPECT_EQ(m_spin->GetValue(), 11.0);
    // Half a notch gives no whole step, a delta of 0 would be a division by zero, and a negative
    // delta is refused too. None of them sends an event.
    Wheel(60);
    Wheel(120, 0);
    Wheel(120, -120);
    EXPECT_EQ(m_spin->GetValue(), 11.0);
    EXPECT_EQ(m_events.Count(), 2u);
    // Enable(false) switches off the segments and leaves the control's own flag on, so the wheel
    // handling cannot rely on that flag.
    m_spin->Enable(false);
    Wheel(120);
    EXPECT_EQ(m_spin->GetValue(), 11.0);
    EXPECT_EQ(m_events.Count(), 2u);
}

TEST_F(UnitSpin, DragFollowsTheVerticalAxisAndMakesOneUndoStep)
{
    m_spin->Setup(7, 0.0, 100.0, 1.0, false, 0);
    m_spin->SetValue(10.0);
    Middle(wxEVT_ENTER_WINDOW, wxPoint(30, 12));
    Middle(wxEVT_LEFT_DOWN, wxPoint(30, 12));
    EXPECT_TRUE(m_spin->IsDragging());
    // 12 pixels up at 5 pixels a step are two whole steps: 10 + 2.
    Middle(wxEVT_MOTION, wxPoint(30, 0), true);
    EXPECT_EQ(m_spin->GetValue(), 12.0);
    // Distances count from the press at y = 12, not from the last move: 3 pixels are no whole
    // step, so the value returns to 10.
    Middle(wxEVT_MOTION, wxPoint(30, 9), true);
    EXPECT_EQ(m_spin->GetValue(), 10.0);
    // The drag has settled on the vertical axis, so 40 pixels sideways add nothing. The move still
    // sends its event.
    Middle(wxEVT_MOTION, wxPoint(70, 9), true);
    EXPECT_EQ(m_spin->GetValue(), 10.0);
    // Each move is marked as one, for the receiver to write without an undo step of its own.
    int resetsWhenHandled = -1;
    // Notes how many undo resets had happened when a move is handled; -1 would mean that no move
    // arrived. wxWidgets calls the handler bound last first, so without Skip the recorder would
    // miss the event.
    m_page->Bind(EVT_SPINCTRL_CUSTOM, [&](CSpinCtrlCustomEvent& e) {
        resetsWhenHandled = m_host->m_resetCalls;
        e.Skip();
    });
    Middle(wxEVT_LEFT_UP, wxPoint(70, 9));
    EXPECT_FALSE(m_spin->IsDragging());
    EXPECT_EQ(m_host->m_resetCalls, 0) << "the drag is recorded after its queued moves";
    ASSERT_EQ(m_events.Count(), 3u);
    EXPECT_EQ(Kinds(), (std::vector<int>{0, 0, 0}));
    for (const auto& e : m_events.Events())
        EXPECT_TRUE(e.m_dragMove);
    EXPECT_EQ(resetsWhenHandled, 0);
    // Three moves, one reset: the whole drag is a single undo step.
    EXPECT_EQ(m_host->m_resetCalls, 1);
    EXPECT_EQ(m_host->m_skipCalls, 0) << "the receiver asks for the skip where it writes";
    // A press and release without motion records nothing.
    Middle(wxEVT_LEFT_DOWN, wxPoint(30, 12));
    Middle(wxEVT_LEFT_UP, wxPoint(30, 12));
    // Without this a reset still in the queue would go unnoticed and the check below would prove
    // nothing.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_host->m_resetCalls, 1);
    // A step by the side segments is no drag move.
    m_events.Clear();
    Click(m_spin->GetRight());
    ASSERT_EQ(m_events.Count(), 1u);
    EXPECT_FALSE(m_events.Events()[0].m_dragMove);
}

TEST_F(UnitSpin, DragStepIsFivePixelsTimesTheContentScale)
{
    Kivo::CFixedDisplayScale scale(2.0);
    // Must come before the drag: a step is now 5 × 2 = 10 pixels.
    Kivo::TScopedService<Kivo::IDisplayScale> useScale(scale);
    m_spin->Setup(7, 0.0, 100.0, 1.0, false, 0);
    m_spin->SetValue(10.0);
    // Motion with the button down starts the drag.
    Middle(wxEVT_MOTION, wxPoint(10, 10), true);
    EXPECT_TRUE(m_spin->IsDragging());
    EXPECT_EQ(m_events.Count(), 0u);
    // 21 pixels to the right are two whole steps. This drag began sideways, so the horizontal axis
    // counts and right means up.
    Middle(wxEVT_MOTION, wxPoint(31, 10), true);
    EXPECT_EQ(m_spin->GetValue(), 12.0);
    // Ten pixels left of the start at x = 10 are one step down from the starting value: 10 - 1 =
    // 9.
    Middle(wxEVT_MOTION, wxPoint(0, 10), true);
    EXPECT_EQ(m_spin->GetValue(), 9.0);
    // Motion without a button only passes by.
    Middle(wxEVT_LEFT_UP, wxPoint(0, 10));
    Middle(wxEVT_MOTION, wxPoint(60, 10));
    EXPECT_EQ(m_spin->GetValue(), 9.0);
}

TEST_F(UnitSpin, DoubleClickAsksForAReset)
{
    // The fifth argument, when true, withholds the reset, here and in the right-click menu.
    m_spin->Setup(3, -50.0, 50.0, 1.0, true, 0);
    Middle(wxEVT_LEFT_DCLICK, wxPoint(30, 12));
    EXPECT_EQ(m_events.Count(), 0u);
    // Without a reset, a quick second click (the toolkit's double click) is a click: the field
    // takes the keyboard focus.
    EXPECT_EQ(wxWindow::FindFocus(), m_spin->GetMiddle());
    Middle(wxEVT_LEFT_UP, wxPoint(30, 12));
    m_spin->Setup(3, -50.0, 50.0, 1.0, false, 0);
    Middle(wxEVT_LEFT_DCLICK, wxPoint(30, 12));
    EXPECT_EQ(Kinds(), (std::vector<int>{1}));
}

TEST_F(UnitSpin, RightClickMenuThroughTheSeam)
{
    m_spin->Setup(4, 17.0, 108.0, 1.0, true, 0);
    // With no reset and no items there is nothing to offer, so the menu is not opened at all.
    Middle(wxEVT_RIGHT_DOWN, wxPoint(30, 12));
    EXPECT_EQ(m_menu.m_shows, 0);
    m_spin->SetMenuItem(1, wxS("Clear Warning"), true);
    // Only the indices 0 and 1 have a place in the menu.
    m_spin->SetMenuItem(2, wxS("ignored"), true);
    m_menu.m_answer = CSpinCtrlCustom::kMenuSecond;
    Middle(wxEVT_RIGHT_DOWN, wxPoint(30, 12));
    ASSERT_EQ(m_menu.m_shows, 1);
    ASSERT_EQ(m_menu.m_entries.size(), 1u);
    // An id belongs to its command and not to its position: the second item keeps 3 even when it
    // stands alone.
    EXPECT_EQ(m_menu.m_entries[0].m_id, 3);
    EXPECT_EQ(m_menu.m_entries[0].m_text, wxS("Clear Warning"));
    EXPECT_EQ(m_menu.m_window, m_spin->GetMiddle());
    EXPECT_EQ(m_menu.m_pos, wxPoint(30, 12));

    m_spin->Setup(4, 17.0, 108.0, 1.0, false, 0);
    m_spin->SetMenuItem(0, wxS("Reanalyze"), true);
    Middle(wxEVT_RIGHT_DOWN, wxPoint(30, 12));
    // The item set before the new Setup is still there, after Reset and the first item.
    ASSERT_EQ(m_menu.m_entries.size(), 3u);
    EXPECT_EQ(m_menu.m_entries[0].m_id, 1);
    EXPECT_EQ(m_menu.m_entries[0].m_text, wxS("Reset"));
    EXPECT_EQ(m_menu.m_entries[1].m_text, wxS("Reanalyze"));
    for (int answer : {1, 2, IPopupMenu::kNoChoice}) {
        m_menu.m_answer = answer;
        Middle(wxEVT_RIGHT_DOWN, wxPoint(30, 12));
    }
    // Both 4s come from the two clicks answered with kMenuSecond. After that, answer 1 gives kind
    // 1, answer 2 gives kind 2, and closing the menu sends nothing.
    EXPECT_EQ(Kinds(), (std::vector<int>{4, 4, 1, 2}));
}

TEST_F(UnitSpin, EnableBackgroundAndFont)
{
    EXPECT_TRUE(m_spin->Enable(false));
    EXPECT_FALSE(m_spin->GetMiddle()->IsThisEnabled());
    EXPECT_TRUE(m_spin->IsThisEnabled());
    m_spin->GetLeft()->Enable(true);
    // The left segment was already on, which makes the result false, yet the right one is still
    // switched on.
    EXPECT_FALSE(m_spin->Enable(true));
    EXPECT_TRUE(m_spin->GetRight()->IsThisEnabled());
    const wxColour colour(10, 20, 30);
    m_spin->SetBackgroundColour(colour);
    EXPECT_EQ(m_spin->GetRight()->GetColourSets()[kNormal].m_background, colour);
    EXPECT_EQ(m_spin->GetBackgroundColour(), colour);
    m_spin->SetValueFont(wxFontInfo(15));
    EXPECT_EQ(m_spin->GetMiddle()->GetWidgetFont().GetPointSize(), 15);
}

TEST_F(UnitSpin, MiddleClickReachesThePageAsAButton)
{
    // The middle's click travels on to the page under the segment's id, which is the same constant
    // in each control of this type.
    WidgetsTest::TEventRecorder<> buttons(m_page, wxEVT_BUTTON);
    Middle(wxEVT_ENTER_WINDOW, wxPoint(30, 12));
    Middle(wxEVT_LEFT_DOWN, wxPoint(30, 12));
    Middle(wxEVT_LEFT_UP, wxPoint(30, 12));
    ASSERT_EQ(buttons.Count(), 1u);
    EXPECT_EQ(buttons.Events()[0].GetId(), kSegmentMiddleId);
    EXPECT_EQ(m_events.Count(), 0u);
}

TEST_F(UnitSpin, EventCloneKeepsValueAndKind)
{
    CSpinCtrlCustomEvent event(EVT_SPINCTRL_CUSTOM, 7, -3.5, CSpinCtrlCustomEvent::kSecondCommand);
    // wxWidgets clones an event to post it, so a Clone that left out the added fields would
    // deliver a wrong value or kind.
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* typed = dynamic_cast<CSpinCtrlCustomEvent*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_value, -3.5);
    EXPECT_EQ(typed->m_kind, 4);
    EXPECT_EQ(typed->GetId(), 7);
    EXPECT_EQ(typed->GetEventType(), EVT_SPINCTRL_CUSTOM);
}

TEST_F(UnitSpin, SegmentsDrawTheirSigns)
{
    m_spin->Setup(6, 0.0, 100.0, 5.0, false, 0);
    m_spin->SetValue(25.0);
    const SWidgetColours normal = m_spin->GetLeft()->GetColourSets()[kNormal];
    const wxBitmap left = m_spin->GetLeft()->PaintToCache();
    // The minus at mid-height, in the symbol colour; the face around it.
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(left, 12, 12), normal.m_symbol, 40));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(left, 12, 6), normal.m_face, 10));
    const wxBitmap right = m_spin->GetRight()->PaintToCache();
    // The upright of the plus. A minus has only the face colour this far above the middle.
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(right, 12, 7), normal.m_symbol, 40));
    // The middle has no fill until hovered.
    const wxBitmap middle = m_spin->GetMiddle()->PaintToCache();
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(middle, 3, 12), normal.m_background, 10));
    Middle(wxEVT_ENTER_WINDOW, wxPoint(3, 12));
    const wxBitmap hovered = m_spin->GetMiddle()->PaintToCache();
    const SWidgetColours hover = m_spin->GetMiddle()->GetColourSets()[kHover];
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(hovered, 3, 12), hover.m_face, 10));
}
