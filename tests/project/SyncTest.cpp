// Change scopes, change sets and their delivery to views.

#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "ProjectTestSupport.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/StrokeEdit.h"
#include "project/SyncScope.h"

using namespace Project;

namespace {

// Checks how changes recorded inside nested scopes are gathered into one change set, and when that
// set reaches the views. A view that stores what it receives is registered with a project, changes
// are made, and the pending events are pumped by hand, so a test can tell a posted notification
// from one delivered at once. Further tests cover the filters with which a receiver questions a
// change set, and the rules for modification stamps.
class CRecordingView : public IView {
public:
    void OnSync(CProject&, const CSyncInfo& info) override { m_received.push_back(info); }
    void OnProjectOpen(CProject&) override { ++m_opened; }
    void OnProjectClose(CProject&) override { ++m_closed; }

    std::vector<CSyncInfo> m_received;
    int m_opened = 0;
    int m_closed = 0;
};

// Posted notifications wait in the application's event queue, so nothing posted arrives before
// this call. An application object must already exist.
void Pump()
{
    wxAppConsole::GetInstance()->ProcessPendingEvents();
}

}  // namespace

TEST(Sync, NestedScopesMergeIntoOneNotification)
{
    CProject project;
    CRecordingView view;
    project.AddView(&view);
    {
        CSyncScope a(project);
        project.AddSync(CSyncItem::Zone(129, kZoneIsEnabled));
        {
            CSyncScope b(project);
            project.AddSync(CSyncItem::Stroke(1, kStrokeGain));
            {
                CSyncScope c(project);
                project.AddSync(CSyncItem::Note(60, kNoteGain));
            }
        }
        // Closing the two inner scopes sends nothing; their items wait, in the order added, for
        // the outermost scope to end.
        EXPECT_TRUE(view.m_received.empty());
    }
    EXPECT_TRUE(view.m_received.empty());  // posted, not yet delivered
    Pump();
    ASSERT_EQ(view.m_received.size(), 1u);
    const auto& items = view.m_received[0].GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], CSyncItem::Zone(129, kZoneIsEnabled));
    EXPECT_EQ(items[1], CSyncItem::Stroke(1, kStrokeGain));
    EXPECT_EQ(items[2], CSyncItem::Note(60, kNoteGain));
    // The scope stack is shared by the whole program, so a scope left on it would affect later
    // tests.
    EXPECT_TRUE(CSyncScope::GetStack().empty());
}

TEST(Sync, EmptyBracketSendsNothingAndLevelsDo)
{
    CProject project;
    CRecordingView view;
    project.AddView(&view);
    { CSyncScope scope(project, 1); }
    project.AddSync(CSyncItem::System(0));  // outside a bracket: ignored
    Pump();
    EXPECT_TRUE(view.m_received.empty());
    // A refresh carries a level instead of items, so it is sent although the set is empty.
    project.RefreshGraph();
    Pump();
    ASSERT_EQ(view.m_received.size(), 1u);
    EXPECT_TRUE(view.m_received[0].IsGraphLevel());
    EXPECT_TRUE(view.m_received[0].IsEmpty());
}

TEST(Sync, DeliverAtOnceFromAnyLevel)
{
    CProject project;
    CRecordingView view;
    project.AddView(&view);
    project.AddView(&view);
    {
        // The outer scope gets 0 and the inner one 1. Closing the inner scope delivers nothing,
        // and the view is told when the outer one closes, without a pump.
        CSyncScope outer(project, 0);
        {
            CSyncScope inner(project, 1);
            project.AddSync(CSyncItem::Preset(kPresetDecay));
        }
        EXPECT_TRUE(view.m_received.empty());
    }
    EXPECT_EQ(view.m_received.size(), 2u);  // registered twice, told twice
    // One removal drops one of the two registrations, so the refresh adds a single entry: 2 + 1 =
    // 3.
    EXPECT_TRUE(project.RemoveView(&view));
    project.RefreshAll();
    Pump();
    EXPECT_EQ(view.m_received.size(), 3u);
    EXPECT_TRUE(view.m_received.back().IsAllLevel());
}

TEST(Sync, ProjectDeletedWithLiveScopeOrPendingEvent)
{
    CRecordingView view;
    auto project = std::make_unique<CProject>();
    project->AddView(&view);
    // Held by pointer so that the scope can outlive its project, an order that plain locals would
    // not allow.
    auto scope = std::make_unique<CSyncScope>(*project);
    project->AddSync(CSyncItem::Focus(kFocusZoneID));
    project.reset();
    scope.reset();  // must not touch the deleted project
    EXPECT_TRUE(CSyncScope::GetStack().empty());

    project = std::make_unique<CProject>();
    project->AddView(&view);
    project->RefreshAll();  // posted
    // The event is still queued when its project goes away; the pump must then drop it without
    // telling the view.
    project.reset();
    Pump();
    EXPECT_TRUE(view.m_received.empty());
}

TEST(Sync, OpenAndCloseNotifications)
{
    CProject project;
    CRecordingView view;
    project.AddView(&view);
    project.NotifyProjectOpen();
    EXPECT_EQ(view.m_opened, 1);
    Pump();
    ASSERT_EQ(view.m_received.size(), 1u);
    EXPECT_TRUE(view.m_received[0].IsAllLevel());
    // Closing calls the view directly and, unlike opening, posts no notification, so the count
    // stays at 1.
    project.NotifyProjectClose();
    EXPECT_EQ(view.m_closed, 1);
    Pump();
    EXPECT_EQ(view.m_received.size(), 1u);

    CSyncInfo prepared;
    prepared.Add(CSyncItem::Object(kSyncStroke, kSyncAdded, 5));
    // Filters belong to the receiver: the one set here does not travel with the posted items.
    prepared.SetAll(kSyncZone);
    project.PostSync(prepared);
    Pump();
    ASSERT_EQ(view.m_received.size(), 2u);
    EXPECT_EQ(view.m_received[1].GetItems(), prepared.GetItems());
    EXPECT_EQ(view.m_received[1].GetFilter(kSyncZone), kSyncIdNone);  // filters stay the defaults
}

TEST(Sync, FiltersAndTests)
{
    CSyncInfo info;
    info.Add(CSyncItem::Zone(129, kZoneTopNote));
    info.Add(CSyncItem::Object(kSyncStroke, kSyncAdded, kSyncIdAnyOne));
    info.Add(CSyncItem::Instrument(kInstGain));
    EXPECT_TRUE(info.IsInstrumentChanged(kInstGain));
    // An instrument change is answered without a filter, while a zone change also needs a filter
    // that admits its id. The default filter admits none.
    EXPECT_FALSE(info.IsZoneChanged(kZoneTopNote));  // filter -1
    info.SetAnyId(kSyncZone);
    EXPECT_TRUE(info.IsZoneChanged(kZoneTopNote));
    EXPECT_FALSE(info.IsZoneChanged(kZoneBtmNote));
    info.SetId(kSyncZone, 130);
    EXPECT_FALSE(info.IsZoneChanged(kZoneTopNote));
    info.SetId(kSyncZone, 129);
    EXPECT_TRUE(info.IsZoneChanged(kZoneTopNote));
    EXPECT_TRUE(info.HasChanged(kSyncZone));

    EXPECT_FALSE(info.HasAdded(kSyncStroke));
    // The item names no particular stroke, so a filter for stroke 4 does not match it; the filter
    // for any id does.
    info.SetId(kSyncStroke, 4);
    EXPECT_FALSE(info.HasAdded(kSyncStroke));
    info.SetAnyId(kSyncStroke);
    EXPECT_TRUE(info.HasAdded(kSyncStroke));
    info.SetAll(kSyncStroke);
    // A filter set to all is not narrowed by a later request for any id. It also answers yes for
    // removals, although just an addition was recorded.
    info.SetAnyId(kSyncStroke);
    EXPECT_EQ(info.GetFilter(kSyncStroke), kSyncIdAll);
    EXPECT_TRUE(info.HasRemoved(kSyncStroke));
    // Object events never answer a parameter test.
    CSyncInfo added;
    added.Add(CSyncItem::Object(kSyncZone, kSyncAdded, 129));
    added.SetId(kSyncZone, 129);
    EXPECT_FALSE(added.IsZoneChanged(0));

    CSyncInfo all(ESync::kAll);
    EXPECT_TRUE(all.IsNoteChanged(kNoteGain));
    // The level cannot be lowered: after kAll, setting kGraph has no effect.
    all.SetLevel(ESync::kGraph);
    EXPECT_TRUE(all.IsAllLevel());

    CSyncInfo target;
    target.SetAll(kSyncNote);
    // Assignment takes over the items but leaves the target's own filters, while the copy
    // constructor below takes both, hence zone filter 129.
    target = info;
    EXPECT_EQ(target.GetFilter(kSyncNote), kSyncIdAll);
    EXPECT_EQ(target.GetFilter(kSyncZone), kSyncIdNone);
    EXPECT_EQ(target.GetItems(), info.GetItems());
    CSyncInfo copy(info);
    EXPECT_EQ(copy.GetFilter(kSyncZone), 129);
    EXPECT_STREQ(GetSyncLevelText(ESync::kGraph), "ESync::kGraph");
}

TEST(Sync, StrokeEditRecordsOneNotification)
{
    CProject project;
    CZone* zone = project.InsertZone(std::make_unique<CZone>(60));
    zone->SetId(project.NextZoneId());
    CStroke* stroke = zone->AddStroke(std::make_unique<CStroke>(project.NextStrokeId()));
    stroke->SetParamRaw(kStrokeEnd, CParamValue::Real(5000));
    stroke->SetParamRaw(kStrokeLoopStart, CParamValue::Real(1000));
    CRecordingView view;
    project.AddView(&view);
    {
        CStrokeEdit edit(project, *stroke);
        // While the edit is open the start may pass loop start 1000 and reads back as 3000. The
        // end of the block lowers it to 1000, and that correction adds no third item to the set.
        edit.SetParam(kStrokeStart, CParamValue::Real(3000));
        edit.SetParam(kStrokeGain, CParamValue::Real(2));
        EXPECT_EQ(edit.GetParam(kStrokeStart).GetNumber(), 3000);
    }
    EXPECT_EQ(stroke->GetNumber(kStrokeStart), 1000);
    Pump();
    ASSERT_EQ(view.m_received.size(), 1u);
    EXPECT_EQ(view.m_received[0].GetItems().size(), 2u);
}

TEST(Modifiable, StampRules)
{
    // The stamp holds whole seconds: 2147483646999 ms gives 2147483646. One millisecond later the
    // result would be 2147483647, which is already out of range and becomes -1.
    ProjectTest::CClockGuard clock(2147483646999LL);
    CModifiable m;
    m.SetModified(true);
    EXPECT_EQ(m.GetModifyDate(), 2147483646);
    clock.Clock().SetWallMillis(2147483647000LL);
    m.SetModified(true);
    EXPECT_EQ(m.GetModifyDate(), -1);
    // Dividing -5 by 1000 in integers would give 0, the stamp of an untouched object, so a time
    // before zero must yield -1 instead.
    clock.Clock().SetWallMillis(-5);
    m.SetModified(false);
    EXPECT_EQ(m.GetModifyDate(), -1);
    EXPECT_FALSE(m.IsModified());
    m.SetModified(true);
    EXPECT_EQ(m.GetModifyDate(), -1);
}
