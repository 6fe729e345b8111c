// The view's zone decisions without a window: clicks on the keyboard, the zone menu's items
// and states, zone enabling and the removal questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "src/main/logic/RecordFile.h"
#include "src/main/logic/ZoneCommands.h"
#include "tests/project/ProjectFixture.h"

namespace {

using namespace Project;
using namespace ViewLogic;

constexpr int kCtrl = Widgets::CModifierKeys::kModControl;
constexpr int kShift = Widgets::CModifierKeys::kModShift;

// Zones at 72 (66..77), 60 (55..65) and 48 (40..54), one media file.
class ZoneCommands : public ProjectTest::CProjectFixture {
protected:
    void SetUp() override
    {
        m_media = AddMedia();
        AddZones({72, 60, 48}, m_media);
        SetRangeRaw(72, 66, 77);
        SetRangeRaw(60, 55, 65);
        SetRangeRaw(48, 40, 54);
        Flush();
        Reset();
    }
    int Id(int root) { return ZoneAt(root).GetId(); }
    bool Selected(int root) { return m_project->IsSelected(ESelection::kZones, Id(root)); }
    std::vector<int> SelectedRoots()
    {
        std::vector<int> roots;
        for (int root : {72, 60, 48}) {
            if (Selected(root))
                roots.push_back(root);
        }
        return roots;
    }
    void SelectRoots(std::initializer_list<int> roots, int focus)
    {
        CSyncScope scope(*m_project);
        m_project->ClearSelection();
        m_project->FocusZone(Id(focus));
        for (int root : roots)
            m_project->Select(ESelection::kZones, Id(root));
    }
    int FocusRoot()
    {
        const CZone* zone = m_project->GetFocusZone();
        return zone ? zone->GetInt(kZoneRootKey) : -1;
    }
    static std::string Ids(const std::vector<SZoneMenuItem>& items)
    {
        std::string text;
        for (const SZoneMenuItem& item : items) {
            if (!text.empty())
                text += ' ';
            text += item.m_separator ? std::string("-") : std::to_string(item.m_id);
        }
        return text;
    }
    static const SZoneMenuItem* Find(const std::vector<SZoneMenuItem>& items, int id)
    {
        auto it = std::find_if(items.begin(), items.end(),
                               [id](const SZoneMenuItem& item) { return !item.m_separator && item.m_id == id; });
        return it == items.end() ? nullptr : &*it;
    }

    int m_media = -1;
};

// A click with each modifier state on a covered key, the root of a disabled zone and an
// empty key: the selection and focus it leaves.
TEST_F(ZoneCommands, KeyClickByModifierAndTarget)
{
    struct SCase {
        const char* name;
        std::vector<int> selectedBefore;  // roots; the first has the focus
        int key;
        int area;
        int modifiers;
        std::vector<int> selectedAfter;
        int focusAfter;  // root of the focused zone
    };
    const SCase cases[] = {
        {"no modifier on a covered key", {72}, 58, kAreaKey, 0, {60}, 60},
        {"ctrl+shift counts as no modifier", {72}, 58, kAreaKey, kCtrl | kShift, {60}, 60},
        {"root key of a selected zone keeps the selection", {60, 72}, 60, kAreaRootKey, 0, {72, 60}, 60},
        {"zone header of a selected zone keeps the selection", {60, 72}, 62, kAreaZoneHeader, 0,
         {72, 60}, 60},
        {"plain key of a selected zone drops the others", {60, 72}, 62, kAreaKey, 0, {60}, 60},
        {"ctrl on the only selected zone: nothing", {60}, 60, kAreaKey, kCtrl, {60}, 60},
        {"ctrl on the focused one of two: deselected, focus back", {72, 60}, 60, kAreaKey, kCtrl, {72}, 72},
        {"ctrl on an unselected zone selects and focuses it", {72}, 48, kAreaKey, kCtrl, {72, 48}, 48},
        {"shift selects the range from the focus", {72}, 48, kAreaKey, kShift, {72, 60, 48}, 72},
        {"a key with no target clears the selection (the focus stays)", {72, 60}, 100, kAreaKey, 0, {72}, 72},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> before = c.selectedBefore;
        {
            CSyncScope scope(*m_project);
            m_project->ClearSelection();
            m_project->FocusZone(Id(before.front()));
            for (int root : before)
                m_project->Select(ESelection::kZones, Id(root));
        }
        KeyClick(*m_project, c.key, c.area, Widgets::CModifierKeys(c.modifiers));
        std::vector<int> expected = c.selectedAfter;
        std::sort(expected.begin(), expected.end(), std::greater<>());
        EXPECT_EQ(expected, SelectedRoots());
        EXPECT_EQ(c.focusAfter, FocusRoot());
    }
}

// The root key of a disabled zone focuses that zone; a key in its old range finds nothing.
TEST_F(ZoneCommands, KeyClickOnDisabledZone)
{
    SetRangeRaw(60, 55, 65, false);
    SelectRoots({72}, 72);
    KeyClick(*m_project, 60, kAreaKey, Widgets::CModifierKeys(0));
    EXPECT_EQ(60, FocusRoot());
    EXPECT_EQ(std::vector<int>{60}, SelectedRoots());

    // Selected and clicked on its root: kept with the others.
    SelectRoots({60, 72}, 72);
    KeyClick(*m_project, 60, kAreaRootKey, Widgets::CModifierKeys(0));
    EXPECT_EQ(60, FocusRoot());
    EXPECT_EQ((std::vector<int>{72, 60}), SelectedRoots());

    // Off the root, inside the disabled range: no target.
    SelectRoots({72}, 72);
    SelectRoots({72, 48}, 72);
    KeyClick(*m_project, 62, kAreaKey, Widgets::CModifierKeys(0));
    EXPECT_EQ(std::vector<int>{72}, SelectedRoots()) << "cleared down to the focus";
}

// The item sets by area; none outside 0..5.
TEST_F(ZoneCommands, ZoneMenuItemSetsByArea)
{
    const struct {
        int area;
        int key;
        const char* ids;
    } cases[] = {
        {kAreaKey, 100, "4 - 13 - 15"},
        {kAreaRootOrKey, 60, "1 - 12 14 3 - 15"},
        {kAreaRootOrKey, 100, "4 - 13 - 15"},
        {kAreaRootKey, 60, "1 - 12 14 3 - 15"},
        {kAreaLowerBorder, 60, "9 11"},
        {kAreaUpperBorder, 60, "8 10"},
        {kAreaZoneHeader, 60, "1 - 12 14 3"},
        {kAreaSampleStrip, 60, ""},
        {-1, 60, ""},
        {7, 60, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ids, Ids(BuildZoneMenu(*m_project, c.area, c.key, false))) << "area " << c.area << " key " << c.key;
}

// Labels and states of the zone items: the check mark, the second labels with several
// zones selected, the clipboard and the recording limit.
TEST_F(ZoneCommands, ZoneItemStates)
{
    SelectRoots({60}, 60);
    auto items = BuildZoneMenu(*m_project, kAreaRootKey, 60, false);
    EXPECT_TRUE(Find(items, kZoneCmdEnabled)->m_checkable);
    EXPECT_EQ(m_project->IsZonePlayable(ZoneAt(60)), Find(items, kZoneCmdEnabled)->m_checked);
    EXPECT_EQ("Remove Sample", Find(items, kZoneCmdRemove)->m_label);
    EXPECT_EQ("Paste Properties to Zone", Find(items, kZoneCmdPasteProperties)->m_label);
    EXPECT_FALSE(Find(items, kZoneCmdPasteProperties)->m_enabled) << "empty clipboard";
    EXPECT_TRUE(Find(items, kZoneCmdCopy)->m_enabled);
    EXPECT_TRUE(Find(items, kZoneCmdRecordToKey)->m_enabled);
    EXPECT_TRUE(BuildZoneMenu(*m_project, kAreaRootKey, 60, true)[3].m_enabled) << "paste with a clipboard zone";

    SelectRoots({60, 72}, 60);
    items = BuildZoneMenu(*m_project, kAreaRootKey, 60, true);
    EXPECT_EQ("Remove Selected Samples", Find(items, kZoneCmdRemove)->m_label);
    EXPECT_EQ("Paste Properties to Selected Zones", Find(items, kZoneCmdPasteProperties)->m_label);
    EXPECT_FALSE(Find(items, kZoneCmdCopy)->m_enabled) << "copy wants one zone";

    // Not playable: a zone whose only sample is switched off.
    m_project->SetStrokeEnabled(ZoneAt(48).GetStrokes().front()->GetId(), false);
    Flush();
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaRootKey, 48, false), kZoneCmdEnabled)->m_checked);
    EXPECT_TRUE(Find(BuildZoneMenu(*m_project, kAreaRootKey, 72, false), kZoneCmdEnabled)->m_checked);

    // A zone with 16 samples cannot take a recording.
    for (int i = 1; i < 16; ++i)
        AddStrokeAt(60, AddMedia(), true, i);
    Flush();
    ASSERT_EQ(16, ZoneAt(60).GetStrokeCount());
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaRootKey, 60, false), kZoneCmdRecordToKey)->m_enabled);
    EXPECT_TRUE(Find(BuildZoneMenu(*m_project, kAreaKey, 100, false), kZoneCmdRecordToKey)->m_enabled);
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaKey, 72, false), kZoneCmdImportHere)->m_enabled);
    EXPECT_TRUE(Find(BuildZoneMenu(*m_project, kAreaKey, 100, false), kZoneCmdImportHere)->m_enabled);
}

// Join and Detach at the keyboard's ends and beside neighbours.
TEST_F(ZoneCommands, JoinAndDetachRules)
{
    const struct {
        const char* name;
        int root;
        int bottom;
        int top;
        bool joinAbove, detachAbove, joinBelow, detachBelow;
    } cases[] = {
        // The highest zone joins nothing above; below it touches 60's range, so it can
        // only be detached there.
        {"highest zone", 72, 66, 77, false, false, false, true},
        {"middle zone with a gap", 60, 57, 63, true, true, true, true},
        {"middle zone at its root", 60, 60, 60, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetRangeRaw(72, 66, 77);
        SetRangeRaw(48, 40, 54);
        SetRangeRaw(c.root, c.bottom, c.top);
        auto upper = BuildZoneMenu(*m_project, kAreaUpperBorder, c.root, false);
        auto lower = BuildZoneMenu(*m_project, kAreaLowerBorder, c.root, false);
        EXPECT_EQ(c.joinAbove, Find(upper, kZoneCmdJoinAbove)->m_enabled);
        EXPECT_EQ(c.detachAbove, Find(upper, kZoneCmdDetachAbove)->m_enabled);
        EXPECT_EQ(c.joinBelow, Find(lower, kZoneCmdJoinBelow)->m_enabled);
        EXPECT_EQ(c.detachBelow, Find(lower, kZoneCmdDetachBelow)->m_enabled);
    }
    // Beside a neighbour that reaches past its own root: detaching is offered, joining not.
    SetRangeRaw(72, 66, 77);
    SetRangeRaw(60, 55, 65);
    auto upper = BuildZoneMenu(*m_project, kAreaUpperBorder, 60, false);
    EXPECT_FALSE(Find(upper, kZoneCmdJoinAbove)->m_enabled);
    EXPECT_TRUE(Find(upper, kZoneCmdDetachAbove)->m_enabled);
    // The keyboard's ends: a zone reaching the highest and lowest keys.
    SetRangeRaw(72, 66, 108);
    SetRangeRaw(48, 17, 54);
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaUpperBorder, 72, false), kZoneCmdJoinAbove)->m_enabled);
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaUpperBorder, 72, false), kZoneCmdDetachAbove)->m_enabled);
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaLowerBorder, 48, false), kZoneCmdJoinBelow)->m_enabled);
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaLowerBorder, 48, false), kZoneCmdDetachBelow)->m_enabled);
}

// A right click on a disabled zone's root focuses it; off the root nothing is found.
TEST_F(ZoneCommands, PrepareMenuOnDisabledZone)
{
    SetRangeRaw(60, 55, 65, false);
    SelectRoots({72}, 72);
    PrepareZoneMenu(*m_project, 60);
    EXPECT_EQ(60, FocusRoot());
    EXPECT_TRUE(SelectedRoots().empty() || SelectedRoots() == std::vector<int>{60});
    EXPECT_TRUE(Find(BuildZoneMenu(*m_project, kAreaRootKey, 60, false), kZoneCmdEnabled)->m_enabled);

    SelectRoots({72}, 72);
    PrepareZoneMenu(*m_project, 62);
    EXPECT_EQ(72, FocusRoot()) << "no zone found off the root";
    EXPECT_FALSE(Find(BuildZoneMenu(*m_project, kAreaZoneHeader, 62, false), kZoneCmdEnabled)->m_enabled);
}

TEST_F(ZoneCommands, GrowAndEnds)
{
    EXPECT_FALSE(IsLowestZone(*m_project, ZoneAt(60)));
    EXPECT_TRUE(IsLowestZone(*m_project, ZoneAt(48)));
    EXPECT_TRUE(IsHighestZone(*m_project, ZoneAt(72)));
    EXPECT_FALSE(CanGrowZone(*m_project, ZoneAt(60))) << "touching both neighbours";
    SetRangeRaw(60, 60, 60);
    EXPECT_TRUE(CanGrowZone(*m_project, ZoneAt(60)));
    ShrinkZoneToRoot(*m_project, ZoneAt(72));
    EXPECT_EQ(72, Btm(72));
    EXPECT_EQ(72, Top(72));
}

// With three selected, enabling one switches all three to the same state.
TEST_F(ZoneCommands, ZoneEnabledOnSeveralSelected)
{
    SelectRoots({72, 60, 48}, 60);
    SetZonesEnabled(*m_project, &ZoneAt(60), !m_project->IsZonePlayable(ZoneAt(60)));
    for (int root : {72, 60, 48})
        EXPECT_FALSE(m_project->IsZonePlayable(ZoneAt(root))) << root;
    SetZonesEnabled(*m_project, &ZoneAt(60), true);
    for (int root : {72, 60, 48})
        EXPECT_TRUE(m_project->IsZonePlayable(ZoneAt(root))) << root;
}

// Expand fits the zone under the key, or every selected enabled zone, to its free
// neighbourhood in one notification; the header's double click alternates between fitting
// and the root alone.
TEST_F(ZoneCommands, ExpandAndTheHeaderToggle)
{
    // Fitted: grown on both sides up to its neighbours, which it touches.
    const auto fitted = [this](int root) {
        return Btm(root) < root && Top(root) > root && Btm(root) == Top(48) + 1 && Top(root) == Btm(72) - 1;
    };
    SetRangeRaw(60, 60, 60);
    Flush();
    Reset();
    ExpandZones(*m_project, 60);
    EXPECT_TRUE(fitted(60)) << Top(48) << " " << Btm(60) << ".." << Top(60) << " " << Btm(72);
    const int bottom = Btm(60);
    SetRangeRaw(60, bottom, 60);
    ExpandZones(*m_project, 100);
    EXPECT_EQ(60, Top(60)) << "no zone under the key: nothing";

    SetRangeRaw(60, 60, 60);
    SetRangeRaw(48, 48, 48);
    SetRangeRaw(72, 72, 72, false);
    SelectRoots({72, 60, 48}, 60);
    Flush();
    Reset();
    ExpandZones(*m_project, 100);
    Flush();
    EXPECT_EQ(1u, m_view.m_infos.size()) << "one notification for the selection";
    EXPECT_LT(Btm(60), 60);
    EXPECT_LT(Btm(48), 48);
    EXPECT_EQ(72, Btm(72)) << "a disabled zone stays";
    EXPECT_EQ(72, Top(72));

    SetRangeRaw(72, 66, 77);
    SetRangeRaw(48, 40, 54);
    SetRangeRaw(60, 60, 60);
    ToggleZoneFit(*m_project, ZoneAt(60));
    EXPECT_TRUE(fitted(60));
    ToggleZoneFit(*m_project, ZoneAt(60));
    EXPECT_EQ(60, Btm(60)) << "no room left: back to the root";
    EXPECT_EQ(60, Top(60));
}

// The join and detach commands move the zone's edge to its neighbour or away from it; any
// other command changes nothing.
TEST_F(ZoneCommands, JoinAndDetachCommands)
{
    SetRangeRaw(60, 57, 63);
    JoinOrDetachZone(*m_project, kZoneCmdJoinAbove, 60);
    EXPECT_EQ(Btm(72) - 1, Top(60));
    EXPECT_EQ(57, Btm(60));
    SetRangeRaw(72, 66, 77);
    SetRangeRaw(60, 57, 63);
    JoinOrDetachZone(*m_project, kZoneCmdJoinBelow, 60);
    EXPECT_EQ(Top(48) + 1, Btm(60));
    EXPECT_EQ(63, Top(60));
    const int top = Top(60);
    const int bottom = Btm(60);
    JoinOrDetachZone(*m_project, kZoneCmdDetachAbove, 60);
    EXPECT_LT(Top(60), top);
    JoinOrDetachZone(*m_project, kZoneCmdDetachBelow, 60);
    EXPECT_GT(Btm(60), bottom);
    for (int other : {int(kZoneCmdCopy), int(kZoneCmdRemove), int(kZoneCmdEnabled)}) {
        SetRangeRaw(60, 57, 63);
        JoinOrDetachZone(*m_project, other, 60);
        EXPECT_EQ(57, Btm(60)) << other;
        EXPECT_EQ(63, Top(60)) << other;
    }
}

// The exact questions of the removals.
TEST_F(ZoneCommands, RemovalTexts)
{
    const int media = m_media;
    AddStrokeAt(60, media, true, 1);
    AddStrokeAt(60, media, true, 2);
    Flush();
    CZone& c4 = ZoneAt(60);
    ASSERT_EQ(3, c4.GetStrokeCount());
    const int second = c4.GetStrokes()[1]->GetId();
    {
        CSyncScope scope(*m_project);
        m_project->ClearSelection();
        m_project->FocusZone(c4.GetId());
        m_project->Select(ESelection::kZones, c4.GetId());
        for (const auto& stroke : c4.GetStrokes())
            m_project->Select(ESelection::kStrokes, stroke->GetId());
    }
    EXPECT_EQ("Are you sure you want to remove 3 selected Samples from Zone C4?", RemoveSamplesText(*m_project).ToStdString());
    {
        CSyncScope scope(*m_project);
        m_project->ClearSelection();
        m_project->FocusStroke(second, false);
    }
    EXPECT_EQ("Are you sure you want to remove Sample 2 from Zone C4?", RemoveSamplesText(*m_project).ToStdString());
    EXPECT_EQ("Are you sure you want to remove Zone C4 from the Project?", RemoveZonesText(*m_project).ToStdString());

    SelectRoots({72}, 72);
    EXPECT_EQ("Are you sure you want to remove Zone C5 from the Project?", RemoveSamplesText(*m_project).ToStdString())
        << "a zone with one sample goes as a whole";
    SelectRoots({72, 48}, 72);
    EXPECT_EQ("Are you sure you want to remove 2 selected Samples from 2 Zones?",
              RemoveSamplesText(*m_project).ToStdString());
    EXPECT_EQ("Are you sure you want to remove 2 selected Zones from the Project?", RemoveZonesText(*m_project).ToStdString());
}

// The growing take: each update replaces the take's file and sample (one notification each),
// its zone at the root key alone and its file focused; a dropped take leaves nothing.
TEST_F(ZoneCommands, RecordingTakeGrowsAndIsDropped)
{
    const wxString take = "/nonexistent/rec_take.wav";
    const int files = int(m_project->MediaFileEnd() - m_project->MediaFileBegin());
    for (double frames : {1000.0, 5000.0}) {
        ShowRecordingTake(*m_project, take, frames);
        Flush();
        EXPECT_EQ(files + 1, int(m_project->MediaFileEnd() - m_project->MediaFileBegin())) << frames;
        const CZone* zone = m_project->GetZoneByRootKey(CProject::kRecordingRootKey);
        ASSERT_NE(nullptr, zone) << frames;
        ASSERT_EQ(1, zone->GetStrokeCount()) << frames;
        EXPECT_DOUBLE_EQ(frames, zone->GetStrokes().front()->GetNumber(kStrokeEnd));
        EXPECT_EQ(zone->GetInt(kZoneRootKey), zone->GetInt(kZoneBtmNote));
        EXPECT_EQ(zone->GetInt(kZoneRootKey), zone->GetInt(kZoneTopNote));
        ASSERT_NE(nullptr, m_project->FindMediaFile(take));
        EXPECT_EQ(m_project->FindMediaFile(take)->GetId(), m_project->GetFocusMediaId());
    }
    Reset();
    DropRecordingTake(*m_project, take);
    DropRecordingTake(*m_project, "/nonexistent/other.wav");
    Flush();
    EXPECT_EQ(nullptr, m_project->FindMediaFile(take));
    EXPECT_EQ(nullptr, m_project->GetZoneByRootKey(CProject::kRecordingRootKey));
    EXPECT_EQ(files, int(m_project->MediaFileEnd() - m_project->MediaFileBegin()));
}

// A recording's name: two slashes, the local stamp, and a number when the name is taken.
TEST(RecordFile, NameFromLocalTimeAndTakenNames)
{
    const wxDateTime local(31, wxDateTime::Jan, 2024, 13, 5, 9);
    std::vector<wxString> taken;
    auto exists = [&taken](const wxString& name) { return std::find(taken.begin(), taken.end(), name) != taken.end(); };
    EXPECT_EQ("F//rec_2024-01-31_13-05-09.wav", RecordFileName("F", local, exists));
    taken = {"F//rec_2024-01-31_13-05-09.wav"};
    EXPECT_EQ("F//rec_2024-01-31_13-05-09_1.wav", RecordFileName("F", local, exists));
    taken.push_back("F//rec_2024-01-31_13-05-09_1.wav");
    EXPECT_EQ("F//rec_2024-01-31_13-05-09_2.wav", RecordFileName("F", local, exists));
}

}  // namespace
