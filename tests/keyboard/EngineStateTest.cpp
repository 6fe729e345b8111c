// The engine's key state, panel invalidation and the zone layout built from a project.
#include <functional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "KeyboardFixture.h"
#include "keyboard/EngineHome.h"
#include "keyboard/KeyboardPanelBase.h"
#include "kivo/app/Services.h"
#include "project/SyncScope.h"

namespace KbdTest {
namespace {

using Kbd::SColourRef;
using Kbd::EBrushStyle;

// Exercises the keyboard engine through the fixture's engine, project and counting panel. Key
// flags set on the engine land in its active layout and invalidate the registered panels; layout 0
// is built from the project, and layout 1 holds a file-drop preview. Some tests drive a zone
// layout directly, to see which box takes a sample and which paint a key gets. Project changes
// reach the engine as sync items, and planted stale data or the build counter then tells a full
// rebuild from a sample refresh or an in-place selection update.
class EngineStateTest : public CKeyboardFixture {};

// The fixture's panel is already registered, so the expected totals are cumulative: one for the
// press, one for the mark, one for all keys.
TEST_F(EngineStateTest, KeySettersInvalidateOnlyOnChangeAndIgnoreKeysOutsideTheTable)
{
    m_engine->SetKeyPressed(60, true);
    EXPECT_EQ(1, m_panel.m_invalidations);
    m_engine->SetKeyPressed(60, true);
    EXPECT_EQ(1, m_panel.m_invalidations) << "already pressed";
    m_engine->SetKeyMarked(60, true);
    m_engine->SetKeyMarked(60, true);
    EXPECT_EQ(2, m_panel.m_invalidations);
    // Valid keys run from 0 to 126, so -1 and 127 are the nearest misses on either side. The
    // setters must drop them without an invalidation.
    for (int key : {-1, 127, 500}) {
        m_engine->SetKeyPressed(key, true);
        m_engine->SetKeyMarked(key, true);
    }
    EXPECT_EQ(2, m_panel.m_invalidations);
    // Key 60 is already pressed, but the other keys still change, so the call has to notify, and
    // once rather than per key.
    m_engine->SetAllKeysPressed(true);
    EXPECT_EQ(3, m_panel.m_invalidations) << "one invalidation for all keys";
    m_engine->SetAllKeysPressed(true);
    EXPECT_EQ(3, m_panel.m_invalidations);
    // Both ends of the table are checked because the call covers more than the keys 17 to 108 of
    // the default keyboard.
    EXPECT_TRUE(Layout0().IsPressed(0));
    EXPECT_TRUE(Layout0().IsPressed(126));
}

TEST_F(EngineStateTest, PanelsAreInvalidatedInRegistrationOrder)
{
    // Both panels write into this one list, so it records the order of the calls. The fixture's
    // panel is notified too but adds nothing here.
    std::vector<int> order;
    struct CPanel : CCountingPanel {
        CPanel(std::vector<int>& o, int id) : m_order(o), m_id(id) {}
        void Invalidate() override { m_order.push_back(m_id); }
        std::vector<int>& m_order;
        int m_id;
    } a(order, 1), b(order, 2);
    m_engine->AddPanel(&a);
    m_engine->AddPanel(&b);
    m_engine->InvalidatePanels();
    EXPECT_EQ((std::vector<int>{1, 2}), order);
}

TEST_F(EngineStateTest, AReplacedEngineLivesOnUntilItsLastPanelLeaves)
{
    // The old engine is kept in its own pointer because m_engine moves on to the new one.
    Kbd::CEngine* first = m_engine;
    m_engine = Kbd::CEngine::Create(&m_view);
    EXPECT_EQ(Kbd::CEngine::Get(), m_engine);
    ASSERT_TRUE(Kbd::CEngine::IsLive(first)) << "its panel still uses it";
    // A press on the old engine still reaches m_panel, which was never added to the new engine.
    first->SetKeyPressed(60, true);
    EXPECT_EQ(1, m_panel.m_invalidations);
    // This ends the replaced engine, so first must not be dereferenced from here on. IsLive has to
    // answer from the address alone.
    first->RemovePanel(&m_panel);
    EXPECT_FALSE(Kbd::CEngine::IsLive(first));
    // Without panels an engine goes at once.
    Kbd::CEngine* second = m_engine;
    // m_panel left the first engine and was not added to this one, so nothing keeps second alive
    // when it is replaced.
    m_engine = Kbd::CEngine::Create(&m_view);
    EXPECT_FALSE(Kbd::CEngine::IsLive(second));
    EXPECT_TRUE(Kbd::CEngine::IsLive(m_engine));
    EXPECT_FALSE(Kbd::CEngine::IsLive(nullptr));
}

// An installed home holds the engines made meanwhile and deletes them when it goes, a replaced
// one its panel still uses included; the fixture's engine is the live one again afterwards.
TEST_F(EngineStateTest, AnInstalledHomeHoldsItsOwnEngines)
{
    // Declared outside the block so that it outlives the home: first still has this panel
    // registered when the home deletes its engines.
    CCountingPanel panel;
    {
        Kbd::CEngineHome home;
        // Made after the home, so at the end of the block the installation is undone first and the
        // home destroyed second. The service is never left pointing at a home that is gone.
        Kivo::TScopedService<Kbd::CEngineHome> install(home);
        // Get and IsLive ask the installed home, which starts without engines. The fixture's
        // engine still exists but does not count as live here.
        EXPECT_EQ(Kbd::CEngine::Get(), nullptr);
        EXPECT_FALSE(Kbd::CEngine::IsLive(m_engine));
        Kbd::CEngine* first = Kbd::CEngine::Create(nullptr);
        first->AddPanel(&panel);
        Kbd::CEngine* second = Kbd::CEngine::Create(nullptr);
        EXPECT_EQ(home.GetLive(), second);
        EXPECT_TRUE(Kbd::CEngine::IsLive(first)) << "its panel still uses it";
        EXPECT_TRUE(home.Holds(first));
    }
    EXPECT_EQ(Kbd::CEngine::Get(), m_engine);
    EXPECT_TRUE(Kbd::CEngine::IsLive(m_engine));
}

// The setters write to the active layout, which is layout 1 while the preview shows.
TEST_F(EngineStateTest, FlagSetDuringAPreviewStaysInThePreviewLayout)
{
    MakeZones({{60, 58, 62}});
    m_engine->PreviewFileDrop(40);
    ASSERT_EQ(1, m_engine->GetActiveLayoutIndex());
    m_engine->SetKeyPressed(61, true);
    m_engine->SetKeyMarked(62, true);
    // Ending the preview switches back to layout 0; the flags set meanwhile are neither copied
    // there nor wiped from layout 1.
    m_engine->ClearPreview();
    EXPECT_FALSE(Layout0().IsPressed(61));
    EXPECT_FALSE(Layout0().IsMarked(62));
    EXPECT_TRUE(m_engine->GetLayout(1).IsPressed(61));
    EXPECT_TRUE(m_engine->GetLayout(1).IsMarked(62));
}

TEST_F(EngineStateTest, NoteNames)
{
    // The octave is key / 12 - 1 and the note follows from key % 12: 70 gives 5 - 1 = 4 and
    // remainder 10, hence A#4, and 18 gives 1 - 1 = 0 and remainder 6, hence F#0. A negative key
    // yields an empty name.
    const struct {
        int key;
        const char* name;
    } cases[] = {{60, "C4"}, {18, "F#0"}, {-1, ""}, {17, "F0"}, {108, "C8"}, {70, "A#4"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.name, Kbd::KeyName(c.key)) << c.key;
}

// Samples go to the first zone box of a root, before a disabled box of the same root, also
// for a root off the keyboard; a Reset forgets every box.
TEST_F(EngineStateTest, SamplesGoToTheFirstBoxOfTheirRoot)
{
    Kbd::CZoneLayout layout(*m_engine);
    // Added before the zone boxes of root 50, so a lookup that went by order of adding would
    // wrongly pick this box.
    layout.AddDisabledZone(50, false, false, 1);
    layout.AddZoneBox(40, 45, 40);
    // Two boxes share root 50, at indices 1 and 2, and two share root 130, at 3 and 4. The lower
    // index of each pair has to receive the sample.
    layout.AddZoneBox(48, 52, 50);
    layout.AddZoneBox(50, 50, 50);
    layout.AddZoneBox(130, 140, 130);
    layout.AddZoneBox(130, 140, 130);
    layout.AddDisabledZone(70, false, false, 1);
    const struct {
        int root;
        size_t zoneBox;  // 9: the disabled box of the root, 8: none
    } cases[] = {{40, 0}, {50, 1}, {130, 3}, {70, 9}, {60, 8}};
    // The root doubles as the stroke id, which lets the search below recognise each sample. Root
    // 60 has no box, so its sample is dropped.
    for (const auto& c : cases)
        layout.AddSample(c.root, c.root, 0);
    const auto& zones = layout.GetZoneBoxes();
    const auto& disabled = layout.GetDisabledBoxes();
    for (const auto& c : cases) {
        // found keeps the last box holding the sample, and disabled boxes are searched last. A
        // second copy would therefore change the result: for root 50, one in box 2 would give 2
        // and one in the disabled box 9, instead of 1.
        size_t found = 8;
        for (size_t i = 0; i < zones.size(); ++i)
            for (const auto& sample : zones[i].samples)
                if (sample.strokeId == c.root)
                    found = i;
        for (const auto& box : disabled)
            for (const auto& sample : box.samples)
                if (sample.strokeId == c.root)
                    found = 9;
        EXPECT_EQ(found, c.zoneBox) << c.root;
    }
    EXPECT_TRUE(zones[2].samples.empty());
    EXPECT_TRUE(zones[4].samples.empty());
    EXPECT_TRUE(disabled[0].samples.empty());
    layout.ClearSamples(50);
    EXPECT_TRUE(zones[1].samples.empty());
    // Root 70 had only a disabled box before the Reset. Its sample must now land in the new zone
    // box, with the old box gone.
    layout.Reset();
    layout.AddZoneBox(70, 70, 70);
    layout.AddSample(70, 1, 0);
    ASSERT_EQ(layout.GetZoneBoxes().size(), 1u);
    EXPECT_EQ(layout.GetZoneBoxes()[0].samples.size(), 1u);
    EXPECT_TRUE(layout.GetDisabledBoxes().empty());
}

// The colour of every case of a key, straight from the layout's records.
TEST_F(EngineStateTest, KeyColoursFollowTheZoneAndItsState)
{
    Kbd::CZoneLayout layout(*m_engine);
    // Zone index 1 (odd) takes the first set, 0 (even) the second; black keys the darker fill.
    layout.MarkZoneKey(60, 60, 1, true, false, false, false, 1);
    // Key, root and zone index come first; of the four flags the third marks the zone focused and
    // the fourth selected, as keys 62 and 63 show.
    layout.MarkZoneKey(61, 60, 1, false, false, false, false, 1);
    layout.MarkZoneKey(62, 64, 0, false, false, true, false, 1);
    layout.MarkZoneKey(63, 64, 0, false, false, false, true, 1);
    layout.MarkZoneKey(64, 64, 0, false, true, false, true, 1);
    layout.MarkZoneKey(66, 66, 2, true, true, true, false, 1);
    const struct {
        int key;
        int pen;
        int fill;
        EBrushStyle style;
        int header;
    } cases[] = {
        {60, 18, 16, EBrushStyle::kSolid, 15},       // in zone, odd index
        {61, 18, 17, EBrushStyle::kSolid, 15},       // black key of it
        {62, 22, 20, EBrushStyle::kSolid, 10},       // focused, even index
        {63, 22, 21, EBrushStyle::kSolid, 11},       // selected, black
        {66, 22, 21, EBrushStyle::kSolid, 10},       // focused root on a black key
        {50, 26, 24, EBrushStyle::kForwardHatch, 23}, // outside, white
        {49, 26, 25, EBrushStyle::kForwardHatch, 23}, // outside, black
    };
    // Zone index 2 is even like 0, so key 66 takes pen 22 and, being black, fill 21. Focus and
    // selection show in the header, 10 or 11, not in pen or fill.
    for (const auto& c : cases) {
        const Kbd::SKeyPaint& p = layout.GetPaint(c.key);
        EXPECT_EQ(c.pen, p.outline.colour.index) << c.key;
        EXPECT_EQ(c.fill, p.fill.colour.index) << c.key;
        EXPECT_EQ(c.style, p.fill.style) << c.key;
        EXPECT_EQ(c.header, p.header.index) << c.key;
    }
    // Root markers of playable zones.
    EXPECT_TRUE(layout.GetPaint(60).hasMarker);
    EXPECT_EQ(27, layout.GetPaint(60).markerBrush.colour.index);
    EXPECT_EQ(SColourRef::kBlack, layout.GetPaint(60).markerPen.colour.index);
    EXPECT_EQ(11, layout.GetPaint(64).markerBrush.colour.index) << "selected, not focused";
    EXPECT_EQ(28, layout.GetPaint(66).markerBrush.colour.index) << "focused black root";
    // Key 61 belongs to the zone of root 60 but is not its root, so it carries no marker.
    EXPECT_FALSE(layout.GetPaint(61).hasMarker);

    // The four cases of a root key whose zone is not playable.
    layout.AddDisabledZone(40, true, false, 3);
    layout.AddDisabledZone(42, false, true, 2);
    layout.AddDisabledZone(43, false, false, 1);
    layout.AddDisabledZone(44, false, false, 1);
    // Focus or selection fills the marker and keeps pen 14; without either the brush is
    // transparent and the key's colour decides the pen. Key 42 is black like 44, yet its pen is
    // not darkened because its zone is selected.
    const struct {
        int key;
        SColourRef pen;
        int brush;
        EBrushStyle style;
    } roots[] = {
        {40, SColourRef{14}, 10, EBrushStyle::kSolid},
        {42, SColourRef{14}, 11, EBrushStyle::kSolid},
        {43, SColourRef{14}, 0, EBrushStyle::kTransparent},     // white key
        {44, SColourRef{31, 0.9}, 0, EBrushStyle::kTransparent}, // black key: darkened
    };
    for (const auto& r : roots) {
        const Kbd::SKeyPaint& p = layout.GetPaint(r.key);
        EXPECT_TRUE(p.hasMarker) << r.key;
        EXPECT_EQ(r.pen, p.markerPen.colour) << r.key;
        EXPECT_EQ(r.style, p.markerBrush.style) << r.key;
        // A transparent brush paints nothing, so its colour index is left unchecked.
        if (r.style == EBrushStyle::kSolid) {
            EXPECT_EQ(r.brush, p.markerBrush.colour.index) << r.key;
        }
    }
    EXPECT_EQ(4u, layout.GetDisabledBoxes().size());
}

TEST_F(EngineStateTest, NeighbouringZonesAlternateAndOverlapsKeepTheLaterZone)
{
    // Project order is by descending root key, so layout order runs upwards.
    MakeZones({{72, 70, 74}, {66, 65, 69}, {60, 58, 67}});
    // Root 60 becomes zone index 0, 66 index 1 and 72 index 2. The parity of the index picks the
    // colour set, so keys 59 and 72 share fill 20 while 69 gets 16.
    m_engine->BuildLayout(P());
    const auto& boxes = Layout0().GetZoneBoxes();
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ(60, boxes[0].rootKey);
    EXPECT_EQ(66, boxes[1].rootKey);
    EXPECT_EQ("C4", boxes[0].name);
    EXPECT_EQ(20, Layout0().GetPaint(59).fill.colour.index) << "zone index 0: second set";
    EXPECT_EQ(16, Layout0().GetPaint(69).fill.colour.index) << "zone index 1: first set";
    EXPECT_EQ(20, Layout0().GetPaint(72).fill.colour.index) << "zone index 2 repeats the first zone's set";
    // The ranges 58 to 67 and 65 to 69 overlap on 65 to 67, where the zone of root 66 replaces the
    // records of the zone below.
    EXPECT_EQ(1, Layout0().GetKeyZone(66).zoneIndex) << "the later zone in layout order keeps the key";
    EXPECT_EQ(1, Layout0().GetKeyZone(67).zoneIndex);
    // Key 67 is the top of the first zone, but its record now belongs to a zone whose top is 69.
    EXPECT_FALSE(Layout0().GetKeyZone(67).lastKey) << "the later zone's record, not the earlier zone's top";
}

TEST_F(EngineStateTest, ProjectWithoutPlayableZonesHasNoBoxesAndNoRow)
{
    MakeZones({{60, 58, 62}});
    // The last argument takes the zone out of play but leaves it in the project, so it becomes a
    // disabled box instead of a zone box.
    SetRangeRaw(60, 58, 62, false);
    P().FocusZone(ZoneAt(60).GetId());
    ASSERT_TRUE(P().HasFocus());
    m_engine->BuildLayout(P());
    Kbd::CKeyboardPanelBase base(*m_engine);
    base.GetGeometry().ComputeShapes();
    EXPECT_TRUE(Layout0().GetZoneBoxes().empty());
    ASSERT_EQ(1u, Layout0().GetDisabledBoxes().size());
    // Keys 58 to 62 are hatched too, although they lie in the zone's range: a zone out of play
    // does not colour its keys.
    for (int key = 17; key <= 108; ++key)
        EXPECT_EQ(EBrushStyle::kForwardHatch, Layout0().GetPaint(key).fill.style) << key;
    EXPECT_TRUE(Layout0().GetKeyZone(60).disabledRoot);
    EXPECT_TRUE(Layout0().GetKeyZone(60).disabledRootFocused);
    Kbd::SSampleButtonRow row;
    EXPECT_TRUE(base.GetGeometry().GetSampleButtons(Layout0(), row)) << "the focused disabled zone's row";

    // Building from a project without zones must leave nothing of the previous build behind, so
    // the sample row of the focused disabled zone goes as well.
    Project::CProject empty;
    m_engine->BuildLayout(empty);
    EXPECT_TRUE(Layout0().GetZoneBoxes().empty());
    EXPECT_FALSE(base.GetGeometry().GetSampleButtons(Layout0(), row));
    EXPECT_EQ(2, base.GetBorderAt(Kbd::SPoint{60, 25}));
}

TEST_F(EngineStateTest, SamplesOfTheFocusedZoneCarryTheirFlags)
{
    MakeZones({{60, 58, 62}, {50, 48, 52}});
    // MakeZones already gives the zone one stroke, so these two become its second and third
    // samples, the second one disabled.
    const int second = AddStrokeAt(60, false);
    const int third = AddStrokeAt(60);
    Flush();
    P().FocusNote(60, false);
    P().FocusStroke(third, true);
    P().Select(Project::ESelection::kStrokes, second);
    m_engine->BuildLayout(P());
    // Points into the layout's own list, so it holds only until the next build.
    const Kbd::SZoneBox* box = nullptr;
    for (const auto& b : Layout0().GetZoneBoxes())
        if (b.rootKey == 60)
            box = &b;
    ASSERT_TRUE(box);
    ASSERT_EQ(3u, box->samples.size());
    EXPECT_EQ(Kbd::SZoneSample::kEnabled, box->samples[0].flags & Kbd::SZoneSample::kEnabled);
    // Masking both bits checks two things at once: the second stroke is selected and it is not
    // enabled.
    EXPECT_EQ(Kbd::SZoneSample::kSelected, box->samples[1].flags & (Kbd::SZoneSample::kEnabled | Kbd::SZoneSample::kSelected));
    EXPECT_NE(0, box->samples[2].flags & Kbd::SZoneSample::kFocused);
    for (const auto& b : Layout0().GetZoneBoxes())
        if (b.rootKey != 60) {
            EXPECT_TRUE(b.samples.empty()) << "only the focused zone holds samples";
        }
}

// Every change that rebuilds the key records, and every one that only refreshes the samples.
TEST_F(EngineStateTest, ChangeNotificationsRebuildOrRefreshAsTheyMust)
{
    MakeZones({{60, 58, 62}});
    P().FocusNote(60, false);
    Flush();
    using Project::CSyncItem;
    const int zoneId = ZoneAt(60).GetId();
    // Three outcomes occur: a rebuild with new samples, new samples alone, and neither. A rebuild
    // fills the samples too, so no case has rebuild without samples.
    const struct {
        const char* what;
        CSyncItem item;
        bool rebuild;
        bool samples;
    } cases[] = {
        {"focus zone", CSyncItem::Focus(Project::kFocusZoneID), true, true},
        {"focus selection", CSyncItem::Focus(Project::kFocusSelection), false, true},
        {"zone enabled", CSyncItem::Zone(zoneId, Project::kZoneIsEnabled), true, true},
        {"zone mode", CSyncItem::Zone(zoneId, Project::kZoneZoneMode), true, true},
        {"zone root", CSyncItem::Zone(zoneId, Project::kZoneRootKey), true, true},
        {"zone bottom", CSyncItem::Zone(zoneId, Project::kZoneBtmNote), true, true},
        {"zone top", CSyncItem::Zone(zoneId, Project::kZoneTopNote), true, true},
        {"media enabled", CSyncItem::Media(1, Project::kMediaIsEnabled), true, true},
        {"stroke enabled", CSyncItem::Stroke(5, Project::kStrokeIsEnabled), true, true},
        {"stroke file", CSyncItem::Stroke(5, Project::kStrokeFileID), true, true},
        {"stroke warning", CSyncItem::Stroke(5, Project::kStrokeStrokeWarnInfo), true, true},
        {"zone added", CSyncItem::Object(Project::kSyncZone, Project::kSyncAdded, zoneId), true, true},
        {"zone moved", CSyncItem::Object(Project::kSyncZone, Project::kSyncMoved, zoneId), true, true},
        {"zone removed", CSyncItem::Object(Project::kSyncZone, Project::kSyncRemoved, zoneId), true, true},
        {"focus stroke", CSyncItem::Focus(Project::kFocusStrokeID), false, true},
        {"stroke added", CSyncItem::Object(Project::kSyncStroke, Project::kSyncAdded, 5), false, true},
        {"stroke removed", CSyncItem::Object(Project::kSyncStroke, Project::kSyncRemoved, 5), false, true},
        {"stroke gain", CSyncItem::Stroke(5, Project::kStrokeStrength), false, false},
        {"zone other", CSyncItem::Zone(zoneId, 7), false, false},
    };
    for (const auto& c : cases) {
        // A fresh layout for each case keeps the stale data of one from deciding the next.
        m_engine->BuildLayout(P());
        // A stale record that only a rebuild clears, and a stale sample list.
        const_cast<Kbd::CZoneLayout&>(Layout0()).MarkZoneKey(40, 40, 0, true, true, false, false, 0);
        const_cast<Kbd::CZoneLayout&>(Layout0()).ClearSamples(60);
        // The project stays the same through all cases and only the item varies, so a difference
        // in the outcome comes from the notification.
        Project::CSyncInfo info;
        info.Add(c.item);
        m_engine->OnProjectChanged(P(), info);
        // Key 40 lies outside the only zone, 58 to 62, so a rebuild leaves it unmarked. If the
        // planted record survives, nothing was rebuilt.
        EXPECT_EQ(c.rebuild, !Layout0().GetKeyZone(40).inZone) << c.what;
        const bool refreshed = !Layout0().GetZoneBoxes().empty() && !Layout0().GetZoneBoxes()[0].samples.empty();
        EXPECT_EQ(c.samples, refreshed) << c.what;
        EXPECT_EQ(60, Layout0().GetHighlightKey()) << c.what << ": the root is highlighted again";
    }
}

// A change of the selection alone sets the selection marks of the layout in place: no new
// layout, and the same keys, paints and samples as a layout built anew.
TEST_F(EngineStateTest, SelectionChangesSetTheMarksWithoutANewLayout)
{
    MakeZones({{60, 58, 62}, {64, 61, 66}, {70, 70, 70}});
    AddStrokeAt(60);
    SetRangeRaw(70, 70, 70, false);
    P().FocusNote(60, false);
    Flush();
    // Takes copies, not references, because the BuildLayout at the end of a step overwrites layout
    // 0 before the two states are compared.
    const auto snapshot = [this] {
        std::vector<Kbd::SKeyZoneInfo> keys;
        std::vector<Kbd::SKeyPaint> paints;
        for (int key = 0; key < Kbd::kKeyCount; ++key) {
            keys.push_back(Layout0().GetKeyZone(key));
            paints.push_back(Layout0().GetPaint(key));
        }
        std::vector<std::vector<Kbd::SZoneSample>> samples;
        for (const auto& box : Layout0().GetZoneBoxes())
            samples.push_back(box.samples);
        return std::tuple(keys, paints, samples);
    };
    const int zone60 = ZoneAt(60).GetId(), zone64 = ZoneAt(64).GetId(), zone70 = ZoneAt(70).GetId();
    const int stroke = (*ZoneAt(60).StrokeBegin())->GetId();
    // Key 66 lies only in the zone of root 64, and 70 is the root of the zone out of play. A
    // selected stroke or an empty selection has no key to check, hence -1.
    const struct {
        const char* what;
        std::function<void()> select;
        int markedKey;  // a key that shows the selection, or -1
    } steps[] = {
        {"all", [this] { P().SelectAll(); }, 61},
        {"one zone", [&] { P().SetSelection(Project::ESelection::kZones, {zone64}); }, 66},
        {"the disabled zone", [&] { P().SetSelection(Project::ESelection::kZones, {zone60, zone70}); }, 70},
        {"a stroke", [&] { P().SetSelection(Project::ESelection::kStrokes, {stroke}); }, -1},
        {"none", [this] { P().ClearSelection(); }, -1},
    };
    // From the second step on, the layout starts with the marks of the previous selection, so old
    // marks must be cleared as well as new ones set.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Read before the selection changes and compared before the step's own BuildLayout, so
        // that only builds caused by the selection can show.
        const int builds = m_engine->GetLayoutBuilds();
        step.select();
        Flush();
        EXPECT_EQ(builds, m_engine->GetLayoutBuilds()) << "a selection change laid the keyboard out again";
        const auto inPlace = snapshot();
        if (step.markedKey >= 0) {
            const Kbd::SKeyZoneInfo& z = Layout0().GetKeyZone(step.markedKey);
            // Keys of a playable zone show the selection in selectedZone, the root of one out of
            // play in disabledRootSelected.
            EXPECT_TRUE(z.selectedZone || z.disabledRootSelected) << step.markedKey;
        }
        m_engine->BuildLayout(P());
        EXPECT_TRUE(inPlace == snapshot()) << "the marks differ from a new layout's";
    }
}

TEST_F(EngineStateTest, ProjectChangeEndsThePreview)
{
    MakeZones({{60, 58, 62}});
    m_engine->PreviewFileDrop(40);
    ASSERT_EQ(1, m_engine->GetActiveLayoutIndex());
    // Counting starts again here so that invalidations from showing the preview do not satisfy the
    // check below.
    m_panel.m_invalidations = 0;
    // The change set is empty, so ending the preview must not depend on which item arrived.
    m_engine->OnProjectChanged(P(), Project::CSyncInfo());
    EXPECT_EQ(0, m_engine->GetActiveLayoutIndex());
    EXPECT_GE(m_panel.m_invalidations, 1) << "the panels still showed the preview";
}

}  // namespace
}  // namespace KbdTest
