// The keyboard panel's mouse handling without a window: the hit order, the events it sends
// and when, modifier clicks, right clicks, the lost capture, help ids and the pointer delay.
#include <gtest/gtest.h>

#include "PanelFixture.h"

namespace KbdTest {
namespace {

// Every test calls TwoZones() first: Button() reads m_row, which stays empty until that call fills
// it from the active layout. The panel only records the events it sends, so a click here never
// reaches a view, and focus and selection change only where a test or the controller itself
// changes the project.
class PanelControllerTest : public CPanelFixture {
protected:
    // Zone 60 (56..62, focused, four samples) and zone 72 (70..74).
    void TwoZones()
    {
        // Setup() focuses the first zone of the list, so 60 has the border handles and the sample
        // buttons and 72 is the zone without focus.
        Setup({{60, 56, 62}, {72, 70, 74}});
        for (int i = 0; i < 3; ++i)
            AddStrokeAt(60);
        // Setup() built the layout while zone 60 had a single stroke. The button row is taken from
        // the layout, so without this rebuild the three added strokes would be missing from the
        // count of four.
        Rebuild();
        ASSERT_TRUE(G().GetSampleButtons(m_engine->GetActiveLayout(), m_row));
        ASSERT_EQ(4, m_row.count);
    }
    // Gives a point in the left part of a button, or with indicator set one two pixels short of
    // its right edge, which lies in the last quarter. A press there activates the sample instead
    // of pressing it. The index must be below m_row.count.
    SPoint Button(int i, bool indicator)
    {
        const SRect& b = m_row.buttons[static_cast<size_t>(i)];
        return indicator ? SPoint{b.x + b.width - 2, b.y + b.height / 2} : SPoint{b.x + 1, b.y + b.height / 2};
    }
    // A point right of the keys at the bottom: no key, no zone, no button.
    SPoint Nowhere() { return SPoint{Pnl().m_size.width - 3, Pnl().m_size.height - 3}; }
    // Moves before pressing, as a real mouse does, so the hover belongs to the same point. The
    // button stays down and the modifiers stay set afterwards: the caller ends the gesture with
    // OnLeftUp() or OnCaptureLost() and clears the keys with Keys(0) or the next click.
    void Click(SPoint p, int modifiers)
    {
        Keys(modifiers);
        Pnl().OnMotion(p);
        Pnl().OnLeftDown(p);
    }

    Kbd::SSampleButtonRow m_row;
};

TEST_F(PanelControllerTest, HitOrderAndAreas)
{
    TwoZones();
    // Side 2 means no border, stroke 17 no sample button and key -1 no key. A border or a sample
    // button reports no key even though it belongs to a zone, while a header reports the zone's
    // root key.
    const struct {
        const char* what;
        SPoint p;
        int kind, key, side, stroke, area;
    } cases[] = {
        {"high border handle", BorderPt(1), Kbd::kHitBorder, -1, 1, 17, 4},
        {"low border handle", BorderPt(0), Kbd::kHitBorder, -1, 0, 17, 3},
        {"header of the focused zone", HeaderPt(60), Kbd::kHitHeader, 60, 2, 17, 5},
        {"header of another zone", HeaderPt(72), Kbd::kHitHeader, 72, 2, 17, 5},
        {"root key", KeyPt(72), Kbd::kHitRootKey, 72, 2, 17, 2},
        {"key inside a zone", KeyPt(57), Kbd::kHitKey, 57, 2, 17, 0},
        {"key outside every zone", KeyPt(40), Kbd::kHitKey, 40, 2, 17, 0},
        {"sample button", Button(2, false), Kbd::kHitSample, -1, 2, 2, 6},
        {"nothing", Nowhere(), Kbd::kHitKey, -1, 2, 17, 0},
    };
    // Each row is hovered first because GetLastHit() holds the result of the latest move;
    // GetAreaAt() is given the point itself and must agree with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pnl().OnMotion(c.p);
        const Kbd::SHitInfo& hit = Pnl().GetLastHit();
        EXPECT_EQ(c.kind, hit.kind);
        EXPECT_EQ(c.key, hit.key);
        EXPECT_EQ(c.side, hit.side);
        EXPECT_EQ(c.stroke, hit.stroke);
        EXPECT_EQ(c.area, Pnl().GetAreaAt(c.p));
    }
    // With two zones selected there are no border hits.
    const SPoint border = BorderPt(1);
    // The focused zone 60 is already selected, so this makes two. The border point was taken
    // before, while the frame still existed. Neither Flush() nor BuildLayout() follows, so the hit
    // test must notice the new selection without them.
    P().Select(Project::ESelection::kZones, ZoneAt(72).GetId());
    Pnl().OnMotion(border);
    EXPECT_NE(Kbd::kHitBorder, Pnl().GetLastHit().kind);
}

// Checks the order a view depends on: the press or activation is handled before OnLeftDown()
// returns, while the release is queued behind whatever is already waiting. The mouse is captured
// exactly between the two, including for a press on an empty area.
TEST_F(PanelControllerTest, PressAndActivateAtOnceReleaseAndContextPosted)
{
    TwoZones();
    const struct {
        const char* what;
        SPoint p;
        int kind, area, key, stroke;
    } cases[] = {
        {"a key", KeyPt(57), CPnlKbdEvent::kPress, 0, 57, 17},
        {"the focused zone's root key", KeyPt(60), CPnlKbdEvent::kPress, 2, 60, 17},
        {"a sample button", Button(1, false), CPnlKbdEvent::kPress, 6, -1, 1},
        {"a sample button's right quarter", Button(3, true), CPnlKbdEvent::kActivate, 6, -1, 3},
        {"nothing", Nowhere(), CPnlKbdEvent::kPress, 0, -1, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before the click, which includes a move. The count of one below therefore also
        // shows that hovering sends no event.
        Pnl().m_sent.clear();
        Click(c.p, 0);
        ASSERT_EQ(1u, Pnl().m_sent.size());
        const SSentEvent& e = Pnl().m_sent[0];
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(c.area, e.area);
        EXPECT_EQ(c.key, e.key);
        EXPECT_EQ(c.stroke, e.stroke);
        EXPECT_FALSE(e.posted) << "processed at once";
        EXPECT_TRUE(Pnl().m_capture);
        Pnl().OnLeftUp(c.p);
        ASSERT_EQ(2u, Pnl().m_sent.size());
        EXPECT_EQ(CPnlKbdEvent::kRelease, Pnl().m_sent[1].kind);
        EXPECT_TRUE(Pnl().m_sent[1].posted) << "release is queued";
        EXPECT_FALSE(Pnl().m_capture);
    }
    Pnl().m_sent.clear();
    // The double click comes without a press before it and must give a single activation by
    // itself, again not posted.
    Pnl().OnLeftDClick(HeaderPt(60));
    ASSERT_EQ(1u, Pnl().m_sent.size());
    EXPECT_EQ(CPnlKbdEvent::kActivate, Pnl().m_sent[0].kind);
    EXPECT_FALSE(Pnl().m_sent[0].posted);
}

// A modifier click must not turn into a drag. The press carries the modifier flags, but the panel
// is not dragging afterwards and layout 0 stays active; layout 1 would be the preview of a zone
// drag.
TEST_F(PanelControllerTest, CtrlAndShiftClicksSendThePressAndEndAtOnce)
{
    TwoZones();
    for (int modifiers : {kCtrl, kShift}) {
        SCOPED_TRACE(modifiers);
        for (SPoint p : {KeyPt(57), HeaderPt(72), KeyPt(72)}) {
            Pnl().m_sent.clear();
            Click(p, modifiers);
            EXPECT_FALSE(Pnl().IsDragging());
            // Only the first event is checked, so more may follow the press within the same click.
            ASSERT_FALSE(Pnl().m_sent.empty());
            EXPECT_EQ(CPnlKbdEvent::kPress, Pnl().m_sent[0].kind);
            EXPECT_EQ(modifiers, Pnl().m_sent[0].modifiers);
            EXPECT_EQ(0, m_engine->GetActiveLayoutIndex()) << "no preview";
            Pnl().OnLeftUp(p);
        }
    }
    // Ctrl or Shift alone in the middle of a header drag ends it at the next move; the drop
    // changes nothing.
    for (int modifiers : {kCtrl, kShift}) {
        // The drag starts without modifiers, and the move from key 60 to 65 makes it a real one.
        // The modifier then goes down between two moves, so it is noticed at the move to 66.
        Click(HeaderPt(60), 0);
        Pnl().OnMotion(Over(HeaderPt(60), 65));
        ASSERT_TRUE(Pnl().IsDragging());
        Keys(modifiers);
        Pnl().OnMotion(Over(HeaderPt(60), 66));
        EXPECT_FALSE(Pnl().IsDragging());
        Pnl().OnLeftUp(Over(HeaderPt(60), 66));
        Keys(0);
        Flush();
        // Had the drop been applied, root 60 would have moved with the mouse towards 66. Unchanged
        // roots after the flush show that the drag was given up and not finished.
        EXPECT_EQ(std::vector<int>({60, 72}), Roots());
    }
}

TEST_F(PanelControllerTest, RightClicks)
{
    TwoZones();
    // On a header or border the key is the zone's root and not the key under the mouse: the header
    // of zone 72 pointed at over key 73 still reports 72. On the keys it is the key itself, so 71
    // stays 71 although it lies in the same zone.
    const struct {
        const char* what;
        SPoint p;
        int key, stroke, area;
    } cases[] = {
        {"focused zone's header", HeaderPt(60), 60, 17, 5},
        {"focused zone's border", BorderPt(0), 60, 17, 3},
        {"another zone's header", Over(HeaderPt(72), 73), 72, 17, 5},
        {"key inside a zone", KeyPt(71), 71, 17, 0},
        {"key outside every zone", KeyPt(40), 40, 17, 0},
        {"sample button", Button(2, false), -1, 2, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pnl().m_sent.clear();
        // No move comes before the right click, so its target is found from the point passed in
        // and not from an earlier hover.
        Pnl().OnRightDown(c.p);
        ASSERT_EQ(1u, Pnl().m_sent.size());
        const SSentEvent& e = Pnl().m_sent[0];
        EXPECT_EQ(CPnlKbdEvent::kContext, e.kind);
        EXPECT_EQ(c.key, e.key);
        EXPECT_EQ(c.stroke, e.stroke);
        EXPECT_EQ(c.area, e.area);
        EXPECT_TRUE(e.posted);
    }
    Pnl().m_sent.clear();
    Pnl().OnRightDown(Nowhere());
    EXPECT_TRUE(Pnl().m_sent.empty()) << "a free area sends nothing";
    // Leaves the left button down on key 40. The same right click sent a context event in the
    // table above, so the silence that follows comes from the drag alone.
    Click(KeyPt(40), 0);
    Pnl().m_sent.clear();
    Pnl().OnRightDown(KeyPt(40));
    EXPECT_TRUE(Pnl().m_sent.empty()) << "ignored while dragging";
}

// Losing the capture ends the two kinds of drag differently. A zone drag has only shown a preview,
// which is dropped. A border drag has already edited the project at each move, so its edits stay
// and are joined into one undo step.
TEST_F(PanelControllerTest, LostCaptureCancelsZoneDragsAndKeepsABorderDragAsOneStep)
{
    for (bool byHeader : {true, false}) {
        SCOPED_TRACE(byHeader ? "header" : "root key");
        TwoZones();
        const SPoint from = byHeader ? HeaderPt(60) : KeyPt(60);
        Click(from, 0);
        Pnl().OnMotion(Over(from, 65));
        // Makes sure the preview layout is really active; otherwise the later check for layout 0
        // would pass without showing anything.
        ASSERT_EQ(1, m_engine->GetActiveLayoutIndex());
        Pnl().m_sent.clear();
        Pnl().OnCaptureLost();
        Flush();
        EXPECT_FALSE(Pnl().IsDragging());
        EXPECT_EQ(0, m_engine->GetActiveLayoutIndex()) << "the preview is gone";
        EXPECT_EQ(std::vector<int>({60, 72}), Roots());
        ASSERT_EQ(1u, Pnl().m_sent.size());
        EXPECT_EQ(CPnlKbdEvent::kRelease, Pnl().m_sent[0].kind);
        EXPECT_TRUE(Pnl().m_sent[0].posted);
        // The second pass needs the same two zones again, so the project is replaced and not just
        // edited back.
        TearDownZones();
    }
    // The focused zone ends at its own root 60 and the next one starts at 70, which leaves room to
    // pull the top border up to 63.
    Setup({{60, 56, 60}, {72, 70, 74}});
    const int undoBefore = m_undo.GetUndoCount();
    const SPoint at = BorderPt(1);
    Click(at, 0);
    Flush();
    // The handle was not grabbed at the middle of a key. Adding the offset remembered at the press
    // makes the move land on key 63 itself and not on a neighbour.
    const int offset = Pnl().GetLastHit().offset;
    Pnl().OnMotion(SPoint{Pnl().GetKeyCenterX(63) + offset, at.y});
    // The undo manager hears of changes through the view's OnSync(), so the edit must be delivered
    // while the drag is still going on. This is the case in which separate steps could pile up.
    Flush();
    Pnl().OnCaptureLost();
    Flush();
    EXPECT_EQ(63, Root(60, Project::kZoneTopNote)) << "the edits stay";
    EXPECT_EQ(undoBefore + 1, m_undo.GetUndoCount()) << "and are one undo step";
    // The next change is recorded, not swallowed by a pending skip.
    P().SetFocusZoneKeyParam(Project::kZoneBtmNote, 57, false);
    Flush();
    // The count rises by exactly one for the ordinary edit, which shows that the end of the border
    // drag left no skip waiting for the next change.
    EXPECT_EQ(undoBefore + 2, m_undo.GetUndoCount());
}

TEST_F(PanelControllerTest, EnteringWithTheButtonHeldStartsABandAndLeavingIdleResets)
{
    TwoZones();
    // A drag that began outside the panel: a key state without a key, dragging at once.
    const SPoint in = KeyPt(90);
    // True means the button is already down on entry. The press happened elsewhere, so none is
    // sent, but the panel still takes the capture and starts dragging.
    Pnl().OnEnterWindow(in, true);
    EXPECT_TRUE(Pnl().IsDragging());
    EXPECT_TRUE(Pnl().m_capture);
    EXPECT_EQ(Kbd::kHitKey, Pnl().GetLastHit().kind);
    EXPECT_EQ(-1, Pnl().GetLastHit().key);
    EXPECT_TRUE(Pnl().m_sent.empty()) << "no press for a drag from outside";
    // The band now runs from key 90 to the header row over key 71. Zone 72 covers 70 to 74, so the
    // band touches its bar and the release selects it.
    Pnl().OnMotion(SPoint{Pnl().GetKeyCenterX(71), HeaderPt(72).y});
    EXPECT_TRUE(Pnl().GetFeedback().rubberBand);
    Pnl().OnLeaveWindow();
    EXPECT_TRUE(Pnl().IsDragging()) << "leaving is ignored while dragging";
    Pnl().OnLeftUp(SPoint{Pnl().GetKeyCenterX(71), HeaderPt(72).y});
    Flush();
    EXPECT_TRUE(P().IsSelected(Project::ESelection::kZones, ZoneAt(72).GetId()));

    // Without the button, entering does nothing; leaving idle resets the hover, and hovers
    // again where the mouse still is inside the panel.
    Pnl().OnEnterWindow(in, false);
    EXPECT_FALSE(Pnl().IsDragging());
    Pnl().OnMotion(HeaderPt(72));
    ASSERT_EQ(72, Pnl().GetFeedback().hoverKey);
    // This is what PnlGetMousePosition() reports when the panel looks where the mouse is. A point
    // outside the panel leaves the feedback at its defaults, while one on key 40 makes that key
    // the marked one again.
    Pnl().m_mouse = SPoint{-5, -5};
    Pnl().OnLeaveWindow();
    EXPECT_EQ(Kbd::SDragFeedback{}, Pnl().GetFeedback());
    Pnl().m_mouse = KeyPt(40);
    Pnl().OnLeaveWindow();
    EXPECT_EQ(40, Pnl().GetFeedback().markKey);
}

// Checks the help id under the mouse and the height reported with it. The height is the top of the
// focused zone's frame, even over other zones or an empty area, except for a sample button, which
// reports 0.
TEST_F(PanelControllerTest, HelpIds)
{
    TwoZones();
    int frameTop = -1;
    ASSERT_TRUE(Pnl().GetFocusFrameTop(SPoint{}, frameTop));
    // A negative modifier means the key goes down after the hover. Those rows show that the id
    // follows the keys held at the time of the question: a header gives 16015, and 16016 once
    // Shift is down, without another move.
    const struct {
        const char* what;
        SPoint p;
        int modifiers;
        int id;
        bool yZero;
    } cases[] = {
        {"header", HeaderPt(72), 0, 16015, false},
        {"header, Shift pressed after", HeaderPt(72), -kShift, 16016, false},
        {"border", BorderPt(1), 0, 16011, false},
        {"border, Alt pressed after", BorderPt(1), -kAlt, 16012, false},
        {"root key", KeyPt(72), 0, 16013, false},
        {"key of the focused zone", KeyPt(57), 0, 16019, false},
        {"key of another zone", KeyPt(71), 0, 16018, false},
        {"key outside every zone", KeyPt(40), 0, 16017, false},
        {"sample button", Button(1, false), 0, 16023, true},
        {"nothing", Nowhere(), 0, 15999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative modifier is pressed after the hover, without moving.
        Keys(c.modifiers > 0 ? c.modifiers : 0);
        Pnl().OnMotion(c.p);
        if (c.modifiers < 0)
            Keys(-c.modifiers);
        // The start value of -5 equals neither 0 nor the frame top, so a call that left y unset
        // would fail the check.
        int y = -5;
        EXPECT_EQ(c.id, Pnl().GetHelpTextId(c.p, y));
        EXPECT_EQ(c.yZero ? 0 : frameTop, y);
        Keys(0);
    }
}

TEST_F(PanelControllerTest, PointerKindsAboveTwoWaitFiftyMilliseconds)
{
    TwoZones();
    Kbd::CCursor& cursor = Pnl().GetCursorChanger();
    Pnl().OnMotion(HeaderPt(72));
    // 49 and 1 milliseconds add up to the full delay of 50, which pins the change to that very
    // moment: nothing is set before it and one pointer change after it.
    m_clock.Advance(49);
    EXPECT_EQ(0, cursor.GetKind());
    EXPECT_TRUE(Pnl().m_cursors.empty());
    m_clock.Advance(1);
    EXPECT_EQ(Kbd::kCursorHand, cursor.GetKind());
    EXPECT_EQ(std::vector<int>({Kbd::kCursorHand}), Pnl().m_cursors);
    // Passing over a border and back within the delay does not change the pointer.
    Pnl().OnMotion(BorderPt(1));
    EXPECT_EQ(Kbd::kCursorResizeHigh, cursor.GetPendingKind());
    // 20 milliseconds are less than the delay, so the resize pointer is still pending when the
    // mouse returns to the header. The 100 that follow would let it through if the return had not
    // replaced it.
    m_clock.Advance(20);
    Pnl().OnMotion(HeaderPt(72));
    m_clock.Advance(100);
    EXPECT_EQ(std::vector<int>({Kbd::kCursorHand}), Pnl().m_cursors);
    // The Ctrl mark follows the mouse at once.
    Keys(kCtrl);
    const SPoint p = KeyPt(40);
    Pnl().OnMotion(p);
    // The clock is not advanced here, so the Ctrl pointer must be set by the move itself.
    EXPECT_EQ(Kbd::kCursorCtrl, cursor.GetKind());
    EXPECT_EQ(2, G().GetModifierMark());
    EXPECT_EQ(p, G().GetMarkPoint());
}

}  // namespace
}  // namespace KbdTest
