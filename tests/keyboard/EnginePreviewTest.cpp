// Previews of edits on a clone, and the drops: what reaches the project and the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <memory>

#include "KeyboardFixture.h"
#include "project/StrokeEdit.h"
#include "widgets/logic/ModifierKeys.h"

namespace KbdTest {
namespace {

using Kbd::EPreviewOp;
using Kbd::EPreviewSubject;

// A keyboard on which only Shift is down, so that the modifiers an event carries do not depend on
// the real keys.
class CShiftHeld : public Widgets::IKeyState {
public:
    bool IsAltDown() const override { return false; }
    bool IsControlDown() const override { return false; }
    bool IsShiftDown() const override { return true; }
};

// Helpers that place and select zones by root key and turn a layout into plain values that outlive
// its next rebuild. Throughout the tests layout 0 shows the project and layout 1 the preview, and
// the active index tells which of them is on show.
class EnginePreviewTest : public CKeyboardFixture {
protected:
    // Zones at 50, 55 and 60 with ranges of their own; 60 focused.
    void ThreeZones()
    {
        // A triple is root, lowest key, highest key. The ranges 48 to 52, 53 to 57 and 58 to 62
        // touch without overlapping, so a key below 48 or above 62 is free.
        MakeZones({{60, 58, 62}, {55, 53, 57}, {50, 48, 52}});
        P().FocusNote(60, false);
        Flush();
    }
    // Focuses first and then adds the zones to the selection by id. A zone must exist at each
    // given root. The closing flush delivers the notifications, so that a test counting them
    // afterwards starts from a quiet state.
    void SelectZones(std::initializer_list<int> roots, int focus)
    {
        P().FocusNote(focus, false);
        for (int root : roots)
            P().Select(Project::ESelection::kZones, ZoneAt(root).GetId());
        Flush();
    }
    // Null means the layout shows no enabled zone with that root, which the tests use as their
    // check for a removed zone. The pointer leads into the layout's own list, so use it before the
    // layout is built again.
    const Kbd::SZoneBox* BoxAt(const Kbd::CZoneLayout& layout, int root)
    {
        for (const auto& box : layout.GetZoneBoxes())
            if (box.rootKey == root)
                return &box;
        return nullptr;
    }
    // The zone boxes as (low, high, root) triples, for comparing two layouts.
    static std::vector<std::array<int, 3>> Boxes(const Kbd::CZoneLayout& layout)
    {
        std::vector<std::array<int, 3>> boxes;
        for (const auto& box : layout.GetZoneBoxes())
            boxes.push_back({box.lowKey, box.highKey, box.rootKey});
        // Sorted by low key, then high key, then root, so that two layouts holding the same zones
        // in a different order compare equal.
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    }
    // Everything a layout shows, for comparing two previews.
    struct SShown {
        std::vector<Kbd::SKeyZoneInfo> keys;
        std::vector<Kbd::SKeyPaint> paints;
        std::vector<std::tuple<int, int, int, std::string, std::vector<Kbd::SZoneSample>>> boxes;
        int highlight = -1;
        // Compares member by member, and the boxes in their listed order, unlike Boxes, which
        // sorts. A field added to this struct is compared automatically, but Shown has to fill it
        // or the comparison says nothing about it.
        bool operator==(const SShown&) const = default;
    };
    static SShown Shown(const Kbd::CZoneLayout& layout)
    {
        SShown shown;
        for (int key = 0; key < Kbd::kKeyCount; ++key) {
            shown.keys.push_back(layout.GetKeyZone(key));
            shown.paints.push_back(layout.GetPaint(key));
        }
        // Goes through pointers because a braced list of the two vectors themselves would copy
        // them. Disabled boxes follow the enabled ones, so a difference in either list is noticed.
        for (const auto* list : {&layout.GetZoneBoxes(), &layout.GetDisabledBoxes()})
            for (const auto& box : *list)
                shown.boxes.emplace_back(box.lowKey, box.highKey, box.rootKey, box.name, box.samples);
        shown.highlight = layout.GetHighlightKey();
        return shown;
    }
};

TEST_F(EnginePreviewTest, PreviewsNeverChangeTheProject)
{
    ThreeZones();
    SelectZones({55, 60}, 60);
    // Cloned after the selection is made, so the comparison starts from exactly the state the
    // previews are given.
    const std::unique_ptr<Project::CProject> before(P().Clone());
    // Drops the notifications of the setup from the count.
    m_view.m_syncs = 0;
    const struct {
        const char* what;
        std::function<void(Kbd::CEngine&)> preview;
    } cases[] = {
        {"move by header", [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 70); }},
        {"move by root", [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneRoot, 70); }},
        {"refused move", [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 107); }},
        {"copy", [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kCopy, EPreviewSubject::kZoneHeader, 80); }},
        {"remove", [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kRemove, EPreviewSubject::kZoneHeader, 60); }},
        {"file drop", [](Kbd::CEngine& e) { e.PreviewFileDrop(40); }},
        {"file drop on a zone", [](Kbd::CEngine& e) { e.PreviewFileDrop(60); }},
        {"zone selection", [](Kbd::CEngine& e) { e.PreviewZoneSelection({50, 55}, true); }},
        {"sample selection", [](Kbd::CEngine& e) { e.PreviewStrokeSelection({0}, true); }},
        {"can apply", [](Kbd::CEngine& e) { e.CanApplyDrop(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 70); }},
    };
    for (const auto& c : cases) {
        c.preview(*m_engine);
        // Notifications arrive with the flush, so without it the count below would be 0 whatever
        // the preview did. The two checks complement each other: a preview that changed the
        // project and then undid it would pass the comparison but still show up as a notification.
        Flush();
        EXPECT_FALSE(P().DiffersFrom(*before)) << c.what;
        EXPECT_EQ(0, m_view.m_syncs) << c.what << ": no change notification of the project";
        m_engine->ClearPreview();
    }
}

TEST_F(EnginePreviewTest, RefusedMovePreviewsTheSelectedZonesAsRemoved)
{
    ThreeZones();
    SelectZones({55, 60}, 55);
    // Tries the same move on a throwaway clone, to show that the refusal comes from the project.
    // The focus is on 55, so the step is 104 - 55 = 49 and zone 60 would land on 109. With two
    // zones selected, a drag by the root is a transpose too.
    ASSERT_FALSE(std::unique_ptr<Project::CProject>(P().Clone())
                     ->MoveSelectedZones(104, Project::EZoneMove::kTranspose, true, true))
        << "the project refuses moving 60 past the keyboard's end";
    m_engine->PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneRoot, 104);
    EXPECT_EQ(1, m_engine->GetActiveLayoutIndex());
    const Kbd::CZoneLayout& preview = m_engine->GetLayout(1);
    EXPECT_FALSE(BoxAt(preview, 55));
    EXPECT_FALSE(BoxAt(preview, 60));
    // Zone 50 is not selected, so the refused move leaves it in the preview.
    EXPECT_TRUE(BoxAt(preview, 50));
    // The target key stays highlighted although nothing can land there.
    EXPECT_EQ(104, preview.GetHighlightKey());
}

TEST_F(EnginePreviewTest, FileDropOnAFreeKeyPreviewsANewEnabledSample)
{
    ThreeZones();
    // Key 40 lies below the lowest range, which starts at 48, so the preview has to make a zone of
    // its own.
    m_engine->PreviewFileDrop(40);
    const Kbd::CZoneLayout& preview = m_engine->GetLayout(1);
    const Kbd::SZoneBox* box = BoxAt(preview, 40);
    ASSERT_TRUE(box) << "a new playable zone at the key";
    EXPECT_TRUE(preview.GetKeyZone(40).isRoot);
    EXPECT_EQ(1, preview.GetKeyZone(40).sampleCount);
    EXPECT_EQ(40, preview.GetHighlightKey());
    // The project's own layout must not gain the zone.
    EXPECT_FALSE(BoxAt(Layout0(), 40));
}

TEST_F(EnginePreviewTest, ClearPreviewInvalidatesOnlyWhenSomethingWasShown)
{
    ThreeZones();
    m_engine->PreviewFileDrop(40);
    // Counted from here, so that whatever showing the preview invalidated is left out.
    m_panel.m_invalidations = 0;
    m_engine->ClearPreview();
    // By now nothing is shown, so this second call must not add to the count.
    m_engine->ClearPreview();
    EXPECT_EQ(1, m_panel.m_invalidations);
    EXPECT_EQ(0, m_engine->GetActiveLayoutIndex());
}

TEST_F(EnginePreviewTest, RubberBandKeepingItsEndsDoesNotRebuild)
{
    ThreeZones();
    // The anchor is the pair of the band's end keys, here 50 and 60.
    m_engine->PreviewZoneSelection({50, 60}, true);
    EXPECT_EQ(1, m_engine->GetActiveLayoutIndex());
    EXPECT_TRUE(m_engine->GetLayout(1).GetKeyZone(50).selectedZone);
    m_panel.m_invalidations = 0;
    // The ends are still 50 and 60, so the zone between them does not cause a rebuild. The empty
    // list after it leaves the preview as it is too.
    m_engine->PreviewZoneSelection({50, 55, 60}, true);
    m_engine->PreviewZoneSelection({}, true);
    EXPECT_EQ(0, m_panel.m_invalidations);
    // The stale state of key 55 is the proof: a rebuild from {50, 55, 60} would have shown it
    // selected.
    EXPECT_FALSE(m_engine->GetLayout(1).GetKeyZone(55).selectedZone) << "not rebuilt";
    // The lower end moves from 50 to 55, and that is enough to rebuild.
    m_engine->PreviewZoneSelection({55, 60}, true);
    EXPECT_GT(m_panel.m_invalidations, 0);
    // The extra parentheses keep the commas inside the pair from splitting the macro's arguments.
    EXPECT_EQ((std::pair<int, int>{55, 60}), m_engine->GetZoneAnchor());
    m_engine->ClearPreview();
    EXPECT_EQ((std::pair<int, int>{-1, -1}), m_engine->GetZoneAnchor());
}

TEST_F(EnginePreviewTest, SelectZonesAndStrokesMakeOneChange)
{
    ThreeZones();
    AddStrokeAt(60);
    AddStrokeAt(60);
    Flush();
    m_view.m_syncs = 0;
    // Without extending, the zones replace the old selection: 60 drops out, and the last one
    // given, 55, takes the focus. Two zones selected still make a single notification.
    m_engine->SelectZones({50, 55}, false);
    Flush();
    EXPECT_EQ(1, m_view.m_syncs);
    EXPECT_EQ(55, Kbd::ZoneRootKey(*P().GetFocusZone())) << "focus last";
    EXPECT_TRUE(P().IsSelected(Project::ESelection::kZones, ZoneAt(50).GetId()));
    EXPECT_FALSE(P().IsSelected(Project::ESelection::kZones, ZoneAt(60).GetId()));

    // SelectStrokes takes positions within the focused zone, so 60 has to be focused again after
    // the selection above moved the focus to 55.
    P().FocusNote(60, false);
    Flush();
    m_view.m_syncs = 0;
    m_engine->SelectStrokes({0, 2}, true);
    Flush();
    EXPECT_EQ(1, m_view.m_syncs);
    const auto& strokes = ZoneAt(60).GetStrokes();
    // One sample from the setup and the two added ones. The assertion guards the indexing below.
    ASSERT_EQ(3u, strokes.size());
    EXPECT_TRUE(P().IsSelected(Project::ESelection::kStrokes, strokes[0]->GetId()));
    EXPECT_FALSE(P().IsSelected(Project::ESelection::kStrokes, strokes[1]->GetId()));
    EXPECT_TRUE(P().IsSelected(Project::ESelection::kStrokes, strokes[2]->GetId()));
}

TEST_F(EnginePreviewTest, CanApplyDropRefusesSplittingAContiguousSelection)
{
    MakeZones({{70, 70, 70}, {65, 65, 65}, {60, 60, 60}, {55, 55, 55}, {50, 50, 50}});
    SelectZones({50, 55}, 55);
    ASSERT_TRUE(P().IsSelectionContiguous(Project::ESelection::kZones));
    // 55 to 62 takes 50 to 57: zone 60 would sit between them.
    EXPECT_FALSE(m_engine->CanApplyDrop(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 62));
    // 55 to 45 takes 50 to 40, and no other zone lies between the two.
    EXPECT_TRUE(m_engine->CanApplyDrop(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 45));
    // A removal leaves no block to split, so the same key 62 that refuses the move does not matter
    // here.
    EXPECT_TRUE(m_engine->CanApplyDrop(EPreviewOp::kRemove, EPreviewSubject::kZoneHeader, 62));
    EXPECT_TRUE(P().IsSelected(Project::ESelection::kZones, ZoneAt(50).GetId())) << "tried on a clone";
}

TEST_F(EnginePreviewTest, CopyDropPostsOneQueuedEventAndLeavesTheProject)
{
    Widgets::CModifierKeys();
    CShiftHeld shift;
    // In force until the end of the test. The key state is declared before it and so outlives it.
    Kivo::TScopedService<Widgets::IKeyState> keys(shift);
    ThreeZones();
    const std::unique_ptr<Project::CProject> before(P().Clone());
    const struct {
        EPreviewSubject subject;
        int area;
    } cases[] = {{EPreviewSubject::kZoneRoot, 2}, {EPreviewSubject::kZoneHeader, 5}};
    for (const auto& c : cases) {
        // The events are collected across the cases, so the list is emptied for the count of one
        // to hold for this case alone.
        m_view.m_events.clear();
        m_engine->ApplyDrop(EPreviewOp::kCopy, c.subject, 80);
        EXPECT_TRUE(m_view.m_events.empty()) << "queued, not handled at once";
        Flush();
        ASSERT_EQ(1u, m_view.m_events.size());
        const CPnlKbdEvent& e = m_view.m_events[0];
        EXPECT_EQ(CPnlKbdEvent::kCopyZones, e.m_kind);
        EXPECT_EQ(c.area, e.m_area);
        EXPECT_EQ(80, e.m_note);
        // The value a default-built event carries: the drop names no particular sample.
        EXPECT_EQ(17, e.m_stroke);
        EXPECT_EQ(Widgets::CModifierKeys::kModShift, e.m_modifiers);
        EXPECT_TRUE(e.m_files.empty());
        // Even after the event is delivered the project is unchanged, since the engine leaves the
        // copying to the event's receiver. A move, by contrast, is carried out by ApplyDrop
        // itself.
        EXPECT_FALSE(P().DiffersFrom(*before));
    }
}

TEST_F(EnginePreviewTest, FilesDroppedArePostedWithACopyOfTheList)
{
    wxArrayString files;
    files.Add("/tmp/a.wav");
    files.Add("/tmp/b.aif");
    m_engine->PostFilesDropped(1, 64, files);
    // Emptied before the event is delivered. An event that merely referred to the caller's list
    // would arrive without files.
    files.Clear();
    EXPECT_TRUE(m_view.m_events.empty());
    Flush();
    ASSERT_EQ(1u, m_view.m_events.size());
    const CPnlKbdEvent& e = m_view.m_events[0];
    EXPECT_EQ(CPnlKbdEvent::kFilesDropped, e.m_kind);
    EXPECT_EQ(1, e.m_area);
    EXPECT_EQ(64, e.m_note);
    EXPECT_EQ(17, e.m_stroke);
    ASSERT_EQ(2u, e.m_files.size());
    EXPECT_EQ("/tmp/b.aif", e.m_files[1]);
}

TEST_F(EnginePreviewTest, EventConstructorsAndClone)
{
    const CPnlKbdEvent idle;
    EXPECT_EQ(CPnlKbdEvent::kIdle, idle.m_kind);
    EXPECT_EQ(0, idle.m_area);
    EXPECT_EQ(-1, idle.m_note);
    EXPECT_EQ(17, idle.m_stroke);
    CPnlKbdEvent given(CPnlKbdEvent::kPress, 6, 60, 10);
    // Set apart from the default 17, and not a constructor argument, so a Clone that only passed
    // the constructor arguments on would be caught.
    given.m_stroke = 3;
    // The caller owns what Clone returns. wxWidgets clones an event posted with wxPostEvent, so a
    // field that Clone loses would never reach the handler.
    std::unique_ptr<wxEvent> copy(given.Clone());
    // Null if Clone were inherited and returned an object of the base type.
    const auto* clone = dynamic_cast<CPnlKbdEvent*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(3, clone->m_stroke) << "the copy keeps the sample";
    EXPECT_EQ(10, clone->m_modifiers);
    EXPECT_EQ(-1, clone->GetId());
    // Command events travel up to the parent windows by default, while a plain wxEvent does not.
    EXPECT_TRUE(clone->ShouldPropagate()) << "propagates like a command event";
}

TEST_F(EnginePreviewTest, MovePreviewEqualsTheProjectAfterTheDrop)
{
    // Empty selections move just the focused zone 60; otherwise exactly two roots are given, as
    // the loop reads both. The step is counted from the focus: the block dropped by its header on
    // 70 moves by 10, taking 55 to 65 and 60 to 70.
    const struct {
        const char* what;
        std::vector<int> selected;
        EPreviewSubject subject;
        int target;
    } cases[] = {
        {"one zone by its header", {}, EPreviewSubject::kZoneHeader, 72},
        {"one zone by its root", {}, EPreviewSubject::kZoneRoot, 61},
        {"a block by one root", {55, 60}, EPreviewSubject::kZoneRoot, 75},
        {"a block by its header", {55, 60}, EPreviewSubject::kZoneHeader, 70},
    };
    for (const auto& c : cases) {
        // The drop of the case before really moved zones, so every case starts from a new project.
        m_manager->ResetProject(0);
        m_media = -1;
        ThreeZones();
        if (!c.selected.empty())
            SelectZones({c.selected[0], c.selected[1]}, 60);
        m_engine->PreviewEdit(EPreviewOp::kMove, c.subject, c.target);
        // Taken as values before the drop, because the drop ends the preview and changes what the
        // layouts show.
        const auto preview = Boxes(m_engine->GetLayout(1));
        ASSERT_TRUE(m_engine->CanApplyDrop(EPreviewOp::kMove, c.subject, c.target)) << c.what;
        m_engine->ApplyDrop(EPreviewOp::kMove, c.subject, c.target);
        Flush();
        EXPECT_EQ(0, m_engine->GetActiveLayoutIndex()) << c.what;
        EXPECT_EQ(preview, Boxes(Layout0())) << c.what;
    }
}

// A drag step tries the move on a clone, then previews it: the preview after a trial must show
// exactly what a preview alone shows, whatever happened to the project in between.
TEST_F(EnginePreviewTest, PreviewAfterATrialShowsWhatAFreshPreviewShows)
{
    // One-key zones five keys apart leave free keys between them, so a move can land beside, on or
    // between other zones.
    const auto fiveZones = [this] {
        MakeZones({{70, 70, 70}, {65, 65, 65}, {60, 60, 60}, {55, 55, 55}, {50, 50, 50}});
        P().FocusNote(60, false);
        Flush();
    };
    // An empty function, which the loop skips.
    const std::function<void()> none;
    // The trial and preview keys differ in one case only, where a trial at 76 must not show up in
    // a preview at 80. The cases with a function change the project after the trial, so a result
    // kept from the trial would be out of date.
    const struct {
        const char* what;
        std::vector<int> selected;
        EPreviewSubject subject;
        int trialKey;
        int previewKey;
        // Run between the trial and the preview, its notifications not yet delivered.
        std::function<void()> between;
    } cases[] = {
        {"one zone by its header", {}, EPreviewSubject::kZoneHeader, 76, 76, none},
        {"one zone by its root", {}, EPreviewSubject::kZoneRoot, 77, 77, none},
        {"a block by its header", {55, 60}, EPreviewSubject::kZoneHeader, 80, 80, none},
        {"a block by one root", {55, 60}, EPreviewSubject::kZoneRoot, 44, 44, none},
        {"a block onto other zones", {55, 60}, EPreviewSubject::kZoneHeader, 70, 70, none},
        {"a move past the keyboard's end", {}, EPreviewSubject::kZoneHeader, 107, 107, none},
        {"a move splitting the block", {50, 55}, EPreviewSubject::kZoneHeader, 62, 62, none},
        {"another key", {}, EPreviewSubject::kZoneHeader, 76, 80, none},
        {"the selection changed", {55, 60}, EPreviewSubject::kZoneHeader, 80, 80,
         [this] { P().Select(Project::ESelection::kZones, ZoneAt(65).GetId()); }},
        {"the selection cleared", {55, 60}, EPreviewSubject::kZoneHeader, 80, 80, [this] { P().ClearSelection(); }},
        {"the focus moved", {}, EPreviewSubject::kZoneHeader, 76, 76, [this] { P().FocusNote(50, false); }},
        {"a zone's range changed", {}, EPreviewSubject::kZoneHeader, 76, 76, [this] { SetRangeRaw(70, 70, 78); }},
        {"a zone disabled", {55, 60}, EPreviewSubject::kZoneHeader, 80, 80,
         [this] { P().SetZoneParam(ZoneAt(55), Project::kZoneIsEnabled, Project::CParamValue::Flag(false)); }},
        {"a zone added on the target", {}, EPreviewSubject::kZoneHeader, 76, 76, [this] { AddStrokeAt(76); }},
        {"a zone moved on the project", {}, EPreviewSubject::kZoneHeader, 76, 76,
         [this] { P().MoveSelectedZones(74, Project::EZoneMove::kTranspose, false, true); }},
        {"a sample removed", {}, EPreviewSubject::kZoneHeader, 76, 76,
         [this] { P().RemoveZoneAtKey(65, Project::ERefocus::kKeep, Project::EMediaPurge::kKeep, true); }},
        {"a drop applied", {}, EPreviewSubject::kZoneHeader, 76, 76,
         [this] { m_engine->ApplyDrop(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 76); }},
    };
    for (const auto& c : cases) {
        m_manager->ResetProject(0);
        m_media = -1;
        fiveZones();
        if (!c.selected.empty())
            SelectZones({c.selected[0], c.selected[1]}, c.selected[1]);
        // The answer is ignored, since some of the trials are meant to be refused. What counts is
        // the state the trial leaves behind in the engine.
        m_engine->CanApplyDrop(EPreviewOp::kMove, c.subject, c.trialKey);
        // No flush follows, so the preview has to notice the change by itself and cannot rely on a
        // notification having arrived.
        if (c.between)
            c.between();
        m_engine->PreviewEdit(EPreviewOp::kMove, c.subject, c.previewKey);
        // Copied out, because the second preview is built into the same layout.
        const SShown afterTrial = Shown(m_engine->GetLayout(1));
        m_engine->ClearPreview();
        // The same preview with no trial since the clear; it gives the expected picture.
        m_engine->PreviewEdit(EPreviewOp::kMove, c.subject, c.previewKey);
        EXPECT_EQ(1, m_engine->GetActiveLayoutIndex()) << c.what;
        EXPECT_TRUE(afterTrial == Shown(m_engine->GetLayout(1))) << c.what;
        m_engine->ClearPreview();
        // Delivers what the step in between left queued, so that it does not reach the next case.
        Flush();
    }
}

// Previews edit one kept copy of the project, made equal to it again before every step. Each
// step here runs after the others, so the copy still holds the previous step's edits (zones
// moved, removed, copied, a sample added); what it shows must be what the same edit shows on
// a new clone of the project.
TEST_F(EnginePreviewTest, PreviewsOnTheKeptCopyShowWhatANewCloneShows)
{
    using Project::CProject;
    using Project::ESelection;
    const auto removeSelected = [](CProject& p) {
        // A copy of the ids, because removing zones changes the selection while the loop runs. An
        // id whose zone has gone meanwhile is skipped.
        const std::vector<int32_t> ids = p.GetSelection(ESelection::kZones);
        for (int32_t id : ids)
            if (const Project::CZone* zone = p.GetZone(id))
                p.RemoveZoneAtKey(Kbd::ZoneRootKey(*zone), Project::ERefocus::kKeep, Project::EMediaPurge::kKeep, true);
    };
    // The move as the drop makes it; refused, the selected zones shown removed.
    const auto move = [&](EPreviewSubject subject, int key) {
        // The subject and key are captured by value, as they are parameters of the outer lambda
        // and end when it returns. The rest is captured by reference and lives as long as the
        // test.
        return [&, subject, key](std::unique_ptr<CProject>& p) {
            const bool several = p->HasMultipleSelected(ESelection::kZones);
            // Only a single zone can be rerooted. With several selected, a drag by the root moves
            // the whole block like a drag by the header.
            const bool byRoot = subject == EPreviewSubject::kZoneRoot && !several;
            if (!p->MoveSelectedZones(key, byRoot ? Project::EZoneMove::kReroot : Project::EZoneMove::kTranspose,
                                      true, !byRoot)) {
                // Starts again from a new clone, so that nothing of the refused attempt is left in
                // the picture. This is why a reference edit receives the owning pointer and not
                // just the project.
                p.reset(P().Clone());
                removeSelected(*p);
            }
        };
    };
    const std::function<void()> none;
    // The order matters, as a step inherits both the project and the engine's copy from the one
    // before. The first selection, 55, 60 and 65 with the focus on 60, holds for the next four
    // steps too: key 80 moves it by 20 to 75, 80 and 85, while key 50 moves it by -10 to 45, 50
    // and 55, onto zone 50.
    const struct {
        const char* what;
        // Changes the project before the step (its notifications delivered or not).
        std::function<void()> before;
        std::function<void(Kbd::CEngine&)> preview;
        // The same edit on a new clone.
        std::function<void(std::unique_ptr<CProject>&)> reference;
    } steps[] = {
        {"a block moved onto free keys", [this] { SelectZones({55, 60, 65}, 60); },
         [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 80); },
         move(EPreviewSubject::kZoneHeader, 80)},
        {"a refused move shows the block removed", none,
         [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 107); },
         move(EPreviewSubject::kZoneHeader, 107)},
        {"the block onto other zones", none,
         [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 50); },
         move(EPreviewSubject::kZoneHeader, 50)},
        {"a copy", none, [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kCopy, EPreviewSubject::kZoneHeader, 90); },
         [](std::unique_ptr<CProject>& p) { p->CopySelectedZonesToKey(90); }},
        {"a removal", none,
         [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kRemove, EPreviewSubject::kZoneHeader, 60); },
         [&](std::unique_ptr<CProject>& p) { removeSelected(*p); }},
        {"a file dropped on a free key", none, [](Kbd::CEngine& e) { e.PreviewFileDrop(40); },
         [](std::unique_ptr<CProject>& p) {
             Project::CStroke stroke;
             {
                 // The inner braces end the edit before the sample is handed to the project.
                 Project::CStrokeEdit edit(stroke);
                 edit.SetParam(Project::kStrokeIsEnabled, Project::CParamValue::Flag(true));
                 edit.SetParam(Project::kStrokeFileID,
                               Project::CParamValue::Int(p->AddMediaFile(Project::CMediaFile())));
             }
             p->AddStrokeAndUpdate(40, stroke, false);
             // Has to follow the adding of the sample, because there is no zone with root 40 to
             // enable until then.
             p->SetZoneParam(*p->GetZoneByRootKey(40), Project::kZoneIsEnabled, Project::CParamValue::Flag(true));
         }},
        {"one zone by its root, after zones left the project", [this] {
             // Zones leave the project while the engine's copy may still hold them from the
             // previous step; they must not reappear in the preview.
             P().RemoveZoneAtKey(65, Project::ERefocus::kKeep, Project::EMediaPurge::kKeep, true);
             P().RemoveZoneAtKey(50, Project::ERefocus::kKeep, Project::EMediaPurge::kKeep, true);
             P().ClearSelection();
             P().FocusNote(55, false);
         },
         [](Kbd::CEngine& e) { e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneRoot, 57); },
         move(EPreviewSubject::kZoneRoot, 57)},
        {"a zone selection, after zones and samples came in unnotified", [this] {
             // Keys 30, 35 and 36 gain new zones, and 60, which already has three samples, gains
             // two more. Without a flush, the copy has to take them over unannounced.
             for (int key : {30, 35, 36, 60, 60})
                 AddStrokeAt(key);
         },
         [](Kbd::CEngine& e) { e.PreviewZoneSelection({35, 55}, false); },
         [](std::unique_ptr<CProject>& p) { Kbd::CEngine::SelectZones(*p, {35, 55}, false); }},
        {"a sample selection", [this] { P().FocusNote(60, false); },
         [](Kbd::CEngine& e) { e.PreviewStrokeSelection({0, 2}, true); },
         [](std::unique_ptr<CProject>& p) { Kbd::CEngine::SelectStrokes(*p, {0, 2}, true); }},
        {"a trial, then its move", [this] { SelectZones({55, 60}, 55); },
         [](Kbd::CEngine& e) {
             // The trial leaves its move on the copy. Were the copy not made equal to the project
             // again, the move after it would start from zones already shifted by 45.
             e.CanApplyDrop(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 100);
             e.PreviewEdit(EPreviewOp::kMove, EPreviewSubject::kZoneHeader, 100);
         },
         move(EPreviewSubject::kZoneHeader, 100)},
    };
    MakeZones({{70, 70, 70}, {65, 65, 65}, {60, 60, 60}, {55, 55, 55}, {50, 50, 50}});
    // With the sample from the setup, zone 60 now has three, enough for the sample selection {0,
    // 2} further down.
    AddStrokeAt(60);
    AddStrokeAt(60);
    Flush();
    for (const auto& step : steps) {
        if (step.before)
            step.before();
        // Taken after the step's own change to the project, so that only a change made by the
        // preview counts as a difference.
        const std::unique_ptr<CProject> before(P().Clone());
        step.preview(*m_engine);
        ASSERT_EQ(1, m_engine->GetActiveLayoutIndex()) << step.what;
        // Copied before the reference is built, because that overwrites layout 1.
        SShown shown = Shown(m_engine->GetLayout(1));
        EXPECT_FALSE(P().DiffersFrom(*before)) << step.what;
        // The reference, built into the same preview layout.
        std::unique_ptr<CProject> clone(P().Clone());
        step.reference(clone);
        m_engine->BuildLayout(*clone);
        SShown expected = Shown(m_engine->GetLayout(1));
        // BuildLayout is given a project but no target key, so the highlight cannot be expected to
        // match and is taken out of the comparison.
        shown.highlight = expected.highlight = -1;
        EXPECT_TRUE(shown == expected) << step.what;
        // Two empty layouts would compare equal and prove nothing.
        EXPECT_FALSE(expected.boxes.empty()) << step.what;
        // Only the preview is cleared; the project is deliberately carried over to the next step.
        m_engine->ClearPreview();
    }
}

}  // namespace
}  // namespace KbdTest
