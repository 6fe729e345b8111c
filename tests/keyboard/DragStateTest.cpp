// Gestures on the keyboard panel without a window: zone moves and copies by header and root
// key, the rubber band, border drags and their undo step (also when their moves come before
// the queued change notifications), and the pointer they show.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "PanelFixture.h"

namespace KbdTest {
namespace {

class DragStateTest : public CPanelFixture {
protected:
    // Press at from, move to to (the modifiers held throughout).
    void Drag(SPoint from, SPoint to, int modifiers)
    {
        // The pointer first moves to the start with no modifiers, as a real one would, so that the
        // hit under it is known before the press. The button stays down at the end: tests look at
        // the drag in progress and then call Release.
        Keys(0);
        Pnl().OnMotion(from);
        Keys(modifiers);
        Pnl().OnLeftDown(from);
        // A step halfway, already at the target's height, so that the drag gets more than one
        // move.
        Pnl().OnMotion(SPoint{(from.x + to.x) / 2, to.y});
        Pnl().OnMotion(to);
    }
    void Release(SPoint at)
    {
        // The button goes up while the modifiers are still held. They are cleared only afterwards,
        // and Flush then delivers the queued notifications before the test looks at the zones.
        Pnl().OnLeftUp(at);
        Keys(0);
        Flush();
    }
    // Counts the copy requests the view received since m_events was last cleared.
    int Kind5Events() const
    {
        int n = 0;
        for (const auto& e : m_view.m_events)
            n += e.m_kind == CPnlKbdEvent::kCopyZones;
        return n;
    }
};

TEST_F(DragStateTest, ZoneDragsByHeaderAndRootKey)
{
    // Alt matters only for a root key: with it the header still moves 60 to 70, while the root key
    // leaves 60 in place and asks the view for a copy. Dropping on root 84 of the other zone
    // changes nothing, by header or by root key.
    const struct {
        const char* what;
        bool byHeader;
        int target;
        int modifiers;
        int cursor;          // after the delay, while over the target
        int previewOp;       // of the feedback
        int previewCheck;
        int activeLayout;    // 1 while a preview shows
        std::vector<int> rootsAfter;
        int copyEvents;
    } cases[] = {
        {"header onto its own root key", true, 60, 0, 8, 0, 0, 0, {60, 84}, 0},
        {"header onto an unselected zone's root key", true, 84, 0, 14, 0, 2, 1, {60, 84}, 0},
        {"header onto a free key", true, 70, 0, 8, 0, 1, 1, {70, 84}, 0},
        {"header with Alt never copies", true, 70, kAlt, 8, 0, 1, 1, {70, 84}, 0},
        {"root key onto a free key", false, 69, 0, 8, 0, 1, 1, {69, 84}, 0},
        {"root key onto its own place", false, 60, 0, 8, 0, 0, 0, {60, 84}, 0},
        {"root key with Alt onto a free key copies", false, 69, kAlt, 13, 1, 0, 1, {60, 84}, 1},
        {"root key with Alt onto an occupied root key", false, 84, kAlt, 14, 2, 0, 0, {60, 84}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each zone is given as root, lowest and highest key. The cases share one fixture, so
        // every round builds its zones here and removes them at its end.
        Setup({{60, 58, 62}, {84, 82, 86}});
        const SPoint from = c.byHeader ? HeaderPt(60) : KeyPt(60);
        const SPoint to = Over(from, c.target);
        Drag(from, to, c.modifiers);
        ASSERT_TRUE(Pnl().IsDragging());
        EXPECT_EQ(c.byHeader ? Kbd::kHitHeader : Kbd::kHitRootKey, Pnl().GetLastHit().kind);
        EXPECT_EQ(c.cursor, Cursor());
        EXPECT_EQ(c.previewOp, Pnl().GetFeedback().previewOp);
        EXPECT_EQ(c.previewCheck, Pnl().GetFeedback().previewCheck);
        EXPECT_EQ(c.activeLayout, m_engine->GetActiveLayoutIndex());
        EXPECT_EQ(std::vector<int>({60, 84}), Roots()) << "nothing changes before the drop";
        // Cleared just before the drop, so the count and front() below see only what the drop
        // sends.
        m_view.m_events.clear();
        Release(to);
        EXPECT_EQ(c.rootsAfter, Roots());
        EXPECT_EQ(c.copyEvents, Kind5Events());
        // A copy reaches the view as an event carrying the target key; the project's own roots are
        // still 60 and 84 after it.
        if (c.copyEvents) {
            EXPECT_EQ(2, m_view.m_events.front().m_area);
            EXPECT_EQ(c.target, m_view.m_events.front().m_note);
        }
        EXPECT_FALSE(Pnl().IsDragging());
        TearDownZones();
    }
}

TEST_F(DragStateTest, ARepeatedStepOnTheSameKeyMakesNoSecondTrial)
{
    Setup({{60, 58, 62}, {84, 82, 86}});
    const SPoint from = HeaderPt(60);
    Keys(0);
    Pnl().OnMotion(from);
    Pnl().OnLeftDown(from);
    // Read after the press, so that only trials made by the moves are counted.
    const int before = Pnl().m_trials;
    const SPoint at70 = Over(from, 70);
    Pnl().OnMotion(at70);
    EXPECT_EQ(before + 1, Pnl().m_trials);
    // One pixel to the side and back again: both points are over key 70, so neither move makes a
    // trial.
    Pnl().OnMotion(SPoint{at70.x + 1, at70.y});
    Pnl().OnMotion(at70);
    EXPECT_EQ(before + 1, Pnl().m_trials) << "same key, same modifiers";
    Keys(kAlt);
    Pnl().OnMotion(at70);
    EXPECT_EQ(before + 2, Pnl().m_trials) << "other modifiers: tried again";
    // The modifiers and the key change together here, and the single move that follows makes one
    // trial, not two.
    Keys(0);
    Pnl().OnMotion(Over(from, 71));
    EXPECT_EQ(before + 3, Pnl().m_trials) << "another key";
    Release(Over(from, 71));
}

TEST_F(DragStateTest, AHeaderGrabbedOffCentreLandsOnItsNeighboursRootThenFollowsThePointer)
{
    Setup({{48, 46, 50}, {60, 58, 62}, {72, 70, 74}});
    // Grabbed over key 62, two keys right of the root.
    const SPoint grab = Over(HeaderPt(60), 62);
    // Hover first, then press: the hit checked below, with its offset from the root's centre, is
    // the one the drag starts from.
    Keys(0);
    Pnl().OnMotion(grab);
    ASSERT_EQ(Kbd::kHitHeader, Pnl().GetLastHit().kind);
    const int offset = grab.x - Pnl().GetKeyCenterX(60);
    ASSERT_EQ(offset, Pnl().GetLastHit().offset);
    Pnl().OnLeftDown(grab);
    // The cast checks that the press led to the header drag state, and gives access to its grab
    // offset.
    auto* header = dynamic_cast<Kbd::CDragDropZoneHeader*>(Pnl().GetState());
    ASSERT_NE(nullptr, header);
    // Inside the span the zone keeps the grab: its key is the one under the offset point.
    int shifted = -1;
    // The key the root should land on: the one under the pointer after taking off the grab offset,
    // and so to the left of key 65.
    ASSERT_TRUE(Pnl().GetKeyAt(SPoint{Over(grab, 65).x - offset, grab.y}, shifted));
    // All steps belong to one drag, each starting from the offset the one before left. With the
    // pointer on 49, the old offset of about two keys would carry the root past 48, so the offset
    // shrinks to the distance from 49 to 48. At 44 it becomes 0 and the root sits under the
    // pointer.
    const struct {
        const char* what;
        int pointerKey;
        int grabOffset;
        int previewKey;
    } steps[] = {
        {"inside the span: the grab offset holds", 65, offset, shifted},
        {"the offset point would pass the lower neighbour: it lands on its root",
         49, Pnl().GetKeyCenterX(49) - Pnl().GetKeyCenterX(48), 48},
        {"outside the span: the zone follows the pointer", 44, 0, 44},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        Pnl().OnMotion(Over(grab, st.pointerKey));
        EXPECT_EQ(st.grabOffset, header->GetGrabOffset());
        EXPECT_EQ(st.previewKey, Pnl().GetFeedback().previewKey);
    }
    // Losing the capture ends the drag without a drop, so the three roots stay where they were
    // although a preview was showing.
    Pnl().OnCaptureLost();
    Flush();
    EXPECT_EQ(std::vector<int>({48, 60, 72}), Roots());
}

TEST_F(DragStateTest, RubberBandSelectsTheZonesItMeetsBeyondFivePixels)
{
    Setup({{60, 58, 62}, {72, 70, 74}, {84, 82, 86}});
    // Start on a free key below the zones, in the keys' row.
    const SPoint start = KeyPt(50);
    // The limit holds for each axis by itself: 5 and 5 make a diagonal of about 7 pixels and still
    // no band, while 6 on one axis is enough.
    struct {
        const char* what;
        int dx;
        int dy;
        bool band;
    } cases[] = {
        {"5 pixels: no band", 5, 5, false},
        {"6 pixels: the band", 6, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Keys(0);
        Pnl().OnMotion(start);
        Pnl().OnLeftDown(start);
        Pnl().OnMotion(SPoint{start.x + c.dx, start.y - c.dy});
        EXPECT_EQ(c.band, Pnl().GetFeedback().rubberBand);
        Release(SPoint{start.x + c.dx, start.y - c.dy});
        // Both small gestures stay around key 50, where there is no zone, so the focus remains on
        // zone 60 and zone 72 is not selected.
        EXPECT_FALSE(P().IsSelected(Project::ESelection::kZones, ZoneAt(72).GetId()));
        EXPECT_EQ(60, Kbd::ZoneRootKey(*P().GetFocusZone()));
    }
    // A band from the right over zones 72 and 84 into the header row: the zones it meets
    // are selected and the one nearest the start (84) gets the focus.
    const SPoint right = KeyPt(90);
    Keys(0);
    Pnl().OnMotion(right);
    Pnl().OnLeftDown(right);
    // Key 71 is inside zone 72 (70 to 74) and above zone 60, which ends at 62: the band crosses
    // two headers and misses the third.
    const SPoint end{Pnl().GetKeyCenterX(71), HeaderPt(72).y};
    Pnl().OnMotion(end);
    EXPECT_TRUE(Pnl().GetFeedback().rubberBand);
    EXPECT_EQ(1, m_engine->GetActiveLayoutIndex()) << "the selection is previewed";
    Release(end);
    EXPECT_FALSE(Pnl().GetFeedback().rubberBand);
    EXPECT_FALSE(P().IsSelected(Project::ESelection::kZones, ZoneAt(60).GetId()));
    EXPECT_TRUE(P().IsSelected(Project::ESelection::kZones, ZoneAt(72).GetId()));
    EXPECT_TRUE(P().IsSelected(Project::ESelection::kZones, ZoneAt(84).GetId()));
    EXPECT_EQ(84, Kbd::ZoneRootKey(*P().GetFocusZone()));
}

TEST_F(DragStateTest, ABandMeetingNoZoneSelectsTheSamplesWhoseButtonsItMeets)
{
    Setup({{60, 58, 62}});
    // Three more strokes beside the one the zone has from Setup, which makes the four buttons
    // expected below.
    for (int i = 0; i < 3; ++i)
        AddStrokeAt(60);
    // The layout has to be built again before the button positions are read, as the strokes were
    // added after Setup.
    Rebuild();
    Kbd::SSampleButtonRow row;
    ASSERT_TRUE(G().GetSampleButtons(m_engine->GetActiveLayout(), row));
    ASSERT_EQ(4, row.count);
    // From above the row's left, across buttons 0 and 1.
    const SPoint a{row.buttons[0].x + 2, 1};
    const SPoint b{row.buttons[1].x + 2, row.buttons[1].y + 2};
    // Makes sure the column of the start point belongs to button 0; otherwise the expected
    // selection would not follow from the band.
    ASSERT_EQ(0, Pnl().GetStrokeAt(SPoint{a.x, row.buttons[0].y + 2}));
    Keys(0);
    Pnl().OnMotion(a);
    Pnl().OnLeftDown(a);
    Pnl().OnMotion(b);
    Release(b);
    const auto& strokes = P().GetFocusZone()->GetStrokes();
    std::vector<bool> selected;
    for (const auto& s : strokes)
        selected.push_back(P().IsSelected(Project::ESelection::kStrokes, s->GetId()));
    // The focused sample (the last one added) stays selected with the focus.
    ASSERT_TRUE(P().IsFocusedStroke(strokes.back()->GetId()));
    // Buttons 0 and 1 are met by the band, 2 is not, and 3 is selected only because it has the
    // focus.
    EXPECT_EQ(std::vector<bool>({true, true, false, true}), selected);
}

TEST_F(DragStateTest, BorderDragEditsAtEveryKeyAndLeavesOneUndoStep)
{
    Setup({{60, 56, 60}, {72, 70, 74}});
    const int undoBefore = m_undo.GetUndoCount();
    // The high border of zone 60 (free: 61 is covered by no zone).
    SPoint at = BorderPt(1);
    Keys(0);
    Pnl().OnMotion(at);
    ASSERT_EQ(Kbd::kHitBorder, Pnl().GetLastHit().kind);
    Pnl().OnLeftDown(at);
    EXPECT_TRUE(Pnl().m_sent.empty()) << "the border consumes the press";
    Flush();
    // Where on the border the pointer took hold. Adding it to a key's centre puts the border, not
    // the pointer, on that key.
    const int offset = Pnl().GetLastHit().offset;
    std::vector<int> tops;
    // Up to 64 and back to 60, with the queue processed after each move: the project follows at
    // every key, not only at the release.
    for (int key : {61, 62, 63, 64, 63, 62, 61, 60}) {
        Pnl().OnMotion(SPoint{Pnl().GetKeyCenterX(key) + offset, at.y});
        Flush();
        tops.push_back(Root(60, Project::kZoneTopNote));
    }
    EXPECT_EQ(std::vector<int>({61, 62, 63, 64, 63, 62, 61, 60}), tops);
    Release(SPoint{Pnl().GetKeyCenterX(60) + offset, at.y});
    EXPECT_EQ(undoBefore, m_undo.GetUndoCount()) << "back where it started: no step";

    // The second drag reads the border's position from a fresh layout. It grabs the same point
    // again, so the offset from the first drag still applies.
    Rebuild();
    at = BorderPt(1);
    Pnl().OnMotion(at);
    Pnl().OnLeftDown(at);
    Flush();
    for (int key : {62, 64}) {
        Pnl().OnMotion(SPoint{Pnl().GetKeyCenterX(key) + offset, at.y});
        Flush();
    }
    Release(SPoint{Pnl().GetKeyCenterX(64) + offset, at.y});
    EXPECT_EQ(64, Root(60, Project::kZoneTopNote));
    // Two keys were edited, 62 and 64, but the count rises by one only.
    EXPECT_EQ(undoBefore + 1, m_undo.GetUndoCount()) << "one step for the whole drag";
}

// Under load several moves of a border drag come before the queued change notifications of
// the first ones are delivered: however they arrive, the drag is one undo step that puts the
// border back.
TEST_F(DragStateTest, BorderDragIsOneUndoStepHoweverTheQueueIsProcessed)
{
    // With {63}, the moves to 61, 62 and 63 are queued together and 64 is still waiting at the
    // release. With the empty list all four wait until Release flushes them.
    const struct {
        const char* what;
        std::vector<int> queueAfter;  // the keys after whose move the queue is processed
    } cases[] = {
        {"one at a time", {61, 62, 63, 64}},
        {"two moves, then the queue", {62, 64}},
        {"three moves, then the queue", {63}},
        {"all moves, then the queue", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Setup({{60, 56, 60}, {72, 70, 74}});
        const int undoBefore = m_undo.GetUndoCount();
        const SPoint at = BorderPt(1);
        Keys(0);
        Pnl().OnMotion(at);
        ASSERT_EQ(Kbd::kHitBorder, Pnl().GetLastHit().kind);
        Pnl().OnLeftDown(at);
        // Delivers what the press itself queued, so the cases differ only in how the moves are
        // handled.
        Flush();
        const int offset = Pnl().GetLastHit().offset;
        for (int key : {61, 62, 63, 64}) {
            Pnl().OnMotion(SPoint{Pnl().GetKeyCenterX(key) + offset, at.y});
            if (std::find(c.queueAfter.begin(), c.queueAfter.end(), key) != c.queueAfter.end())
                Flush();
        }
        Release(SPoint{Pnl().GetKeyCenterX(64) + offset, at.y});
        EXPECT_EQ(64, Root(60, Project::kZoneTopNote));
        EXPECT_EQ(undoBefore + 1, m_undo.GetUndoCount()) << "one step for the whole drag";
        // One undo must bring the top note back to 60, where the drag began, and not to a key on
        // the way such as 62.
        m_undo.Undo();
        Flush();
        EXPECT_EQ(60, Root(60, Project::kZoneTopNote));
        TearDownZones();
    }
}

TEST_F(DragStateTest, AClickOnABorderAlreadyEdits)
{
    Setup({{60, 56, 60}, {66, 65, 70}});
    const SPoint at = BorderPt(1);
    Keys(0);
    Pnl().OnMotion(at);
    Pnl().OnLeftDown(at);
    Flush();
    // Released at the point of the press with no move between, so any edit recorded below comes
    // from the click alone.
    Release(at);
    EXPECT_EQ(1, m_host.m_skips);
    EXPECT_EQ(1, m_host.m_resets) << "the click's edit is recorded";
}

TEST_F(DragStateTest, BorderPointerKinds)
{
    // Zone 66 starts at key 65, so a top note of 64 makes the two zones adjacent, while 62 leaves
    // 63 and 64 free between them. Alt on a shared border shows the same pointer as a border with
    // no neighbour. With Ctrl the pointer is 0, though the hit is still a border.
    const struct {
        const char* what;
        int top;       // zone 60's top note
        int modifiers;
        int cursor;
    } cases[] = {
        {"adjacent zone, no modifier", 64, 0, 9},
        {"adjacent zone, Alt", 64, kAlt, 11},
        {"adjacent zone, Ctrl", 64, kCtrl, 0},
        {"no adjacent zone", 62, 0, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Setup({{60, 56, c.top}, {66, 65, 70}});
        Keys(c.modifiers);
        Pnl().OnMotion(BorderPt(1));
        EXPECT_EQ(Kbd::kHitBorder, Pnl().GetLastHit().kind);
        // Has to be asked before Cursor(), which reads the pointer after the delay. The Ctrl case,
        // with kind 0, is left out because only kinds above 2 wait.
        if (c.cursor > 2) {
            EXPECT_TRUE(Pnl().GetCursorChanger().IsPending()) << "kinds above 2 wait";
        }
        EXPECT_EQ(c.cursor, Cursor());
        Keys(0);
        // Clears the hover and lets the pointer settle before the zones go, so the next case does
        // not start from this one's pointer.
        Pnl().ResetHover();
        Cursor();
        TearDownZones();
    }
}

}  // namespace
}  // namespace KbdTest
