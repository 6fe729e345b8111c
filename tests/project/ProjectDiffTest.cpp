// Project difference: ordered change items between two projects.

#include <functional>

#include "ProjectFixture.h"

namespace ProjectTest {
namespace {

// Checks what CProject::Diff reports between a project and an edited clone of it, and that
// DiffersFrom gives the matching yes or no. The fixture builds one media file with strokes on
// three keys; the tests clone that project and edit one side, so the objects start out with equal
// ids and a reported item comes from the edit. Expected items are built with the CSyncItem helpers
// and compared in order, since the order of the items is part of what is tested. System values
// belong to the process and stay out of the difference.
class ProjectDiffTest : public CProjectFixture {
protected:
    ProjectDiffTest()
    {
        m_media = AddMedia();
        // Stroke ids count up from 1, so key 72 gets stroke 1, key 60 gets strokes 2 and 3, and
        // key 48 gets stroke 4. Tests that ask for stroke 1 or 2 by number depend on this order.
        AddStrokeAt(72, m_media);
        AddStrokeAt(60, m_media);
        AddStrokeAt(60, m_media);
        AddStrokeAt(48, m_media);
        Reset();
    }
    // The project of the fixture is the base and the argument is the changed state, so an object
    // that the argument lacks comes back as kSyncRemoved.
    CSyncInfo DiffTo(const CProject& other) const
    {
        CSyncInfo info;
        // The change set goes in already filled, so a Diff that added to old contents instead of
        // starting afresh would fail the test that expects an empty result and a filter of -1.
        info.SetAll(kSyncZone);
        return m_project->Diff(other, info);
    }
    int m_media = -1;
};

// The items of one operation, in order.
std::vector<CSyncItem> ItemsOf(const CSyncInfo& info, int op)
{
    std::vector<CSyncItem> out;
    for (const CSyncItem& item : info.GetItems())
        if (item.m_op == op)
            out.push_back(item);
    return out;
}

TEST_F(ProjectDiffTest, CloneHasNoDifference)
{
    std::unique_ptr<CProject> clone(m_project->Clone());
    const CSyncInfo info = DiffTo(*clone);
    EXPECT_TRUE(info.IsEmpty());
    EXPECT_EQ(info.GetFilter(kSyncZone), -1);  // a fresh change set's filter
    m_project->SetSystemParam(kSystemLoopTrim, CParamValue::Flag(true));
    EXPECT_TRUE(DiffTo(*clone).IsEmpty());
    // The flag lives in the process-wide system object and not in this project, so it has to be
    // put back by hand; dropping the project would not undo it.
    m_project->SetSystemParam(kSystemLoopTrim, CParamValue::Flag(false));
}

TEST_F(ProjectDiffTest, OneGainChangeIsOneItem)
{
    std::unique_ptr<CProject> clone(m_project->Clone());
    // Stroke 2 is the first of the two on key 60. The item expected below names the stroke and the
    // parameter that changed, and carries no value.
    CStroke& stroke = *clone->GetStroke(2);
    clone->SetStrokeParam(stroke, kStrokeGain, CParamValue::Real(0.25), EStrokeSet::kPlain);
    const CSyncInfo info = DiffTo(*clone);
    ASSERT_EQ(info.GetItems().size(), 1u);
    EXPECT_EQ(info.GetItems()[0], CSyncItem::Stroke(2, kStrokeGain));
}

TEST_F(ProjectDiffTest, RemovedZoneListsItsStrokesAndTheReverseAddsThem)
{
    std::unique_ptr<CProject> clone(m_project->Clone());
    // The zone id and its stroke ids are collected before the removal, because the clone can no
    // longer supply them afterwards.
    const int zoneId = clone->GetZoneByRootKey(60)->GetId();
    std::vector<int> strokes;
    for (auto it = clone->GetZone(zoneId)->StrokeBegin(); it != clone->GetZone(zoneId)->StrokeEnd(); ++it)
        strokes.push_back((*it)->GetId());
    clone->RemoveZoneAtKey(60, ERefocus::kKeep, EMediaPurge::kKeep, true);
    // The zone comes first and its strokes follow in the zone's own order. Items of other
    // operations are filtered out before comparing.
    EXPECT_EQ(ItemsOf(DiffTo(*clone), kSyncRemoved),
              (std::vector<CSyncItem>{CSyncItem::Object(kSyncZone, kSyncRemoved, zoneId),
                                      CSyncItem::Object(kSyncStroke, kSyncRemoved, strokes[0]),
                                      CSyncItem::Object(kSyncStroke, kSyncRemoved, strokes[1])}));
    CSyncInfo reverse;
    // With the roles swapped the clone is the base, so the same zone and strokes turn up as
    // additions, in the same order.
    clone->Diff(*m_project, reverse);
    EXPECT_EQ(ItemsOf(reverse, kSyncAdded),
              (std::vector<CSyncItem>{CSyncItem::Object(kSyncZone, kSyncAdded, zoneId),
                                      CSyncItem::Object(kSyncStroke, kSyncAdded, strokes[0]),
                                      CSyncItem::Object(kSyncStroke, kSyncAdded, strokes[1])}));
}

TEST_F(ProjectDiffTest, ItemsFollowTheFixedOrder)
{
    std::unique_ptr<CProject> clone(m_project->Clone());
    // The edits run from stroke up to focus, the exact reverse of the order expected below, so the
    // order of the items has to come from Diff and not from the order of the edits.
    clone->SetStrokeParam(*clone->GetStroke(1), kStrokeDetune, CParamValue::Int(3), EStrokeSet::kPlain);
    clone->SetZoneParam(*clone->GetZoneByRootKey(72), kZoneIsOneShot, CParamValue::Flag(true));
    clone->SetMediaFileEnabled(m_media, false);
    clone->SetNoteParam(50, kNoteDetune, CParamValue::Int(2));
    clone->SetPresetParam(kPresetDecay, CParamValue::Int(9));
    clone->SetInstrumentParam(kInstRevision, CParamValue::Int(4));
    clone->FocusZone(clone->GetZoneByRootKey(72)->GetId());
    std::vector<int> kinds;
    const CSyncInfo info = DiffTo(*clone);
    // Neighbouring items of one kind collapse into one entry, so zone, zone, stroke gives {zone,
    // stroke}. A kind that came back later would be entered twice and fail the comparison.
    for (const CSyncItem& item : info.GetItems())
        if (kinds.empty() || kinds.back() != item.m_kind)
            kinds.push_back(item.m_kind);
    EXPECT_EQ(kinds, (std::vector<int>{kSyncFocus, kSyncInstrument, kSyncPreset, kSyncNote, kSyncMediaFile,
                                       kSyncZone, kSyncStroke}));
}

// Objects are paired by id: projects whose lists line up and projects where one side
// holds an object the other lacks give the items in list order either way.
TEST_F(ProjectDiffTest, ItemsPairObjectsByIdWhetherOrNotTheListsLineUp)
{
    // This file is added before cloning, so both sides hold it and the two media lists line up for
    // the first half of the test.
    const int second = AddMedia();
    std::unique_ptr<CProject> clone(m_project->Clone());
    CZone& z48 = *clone->GetZoneByRootKey(48);
    CZone& z72 = *clone->GetZoneByRootKey(72);
    const int s48 = (*z48.StrokeBegin())->GetId();
    const int s72 = (*z72.StrokeBegin())->GetId();
    clone->SetStrokeParam(**z72.StrokeBegin(), kStrokeGain, CParamValue::Real(0.5), EStrokeSet::kPlain);
    clone->SetStrokeParam(**z48.StrokeBegin(), kStrokeDetune, CParamValue::Int(4), EStrokeSet::kPlain);
    clone->SetZoneParam(z72, kZoneIsOneShot, CParamValue::Flag(true));
    // The second file is switched off before the first, yet the items are expected in list order:
    // m_media, then second.
    clone->SetMediaFileEnabled(second, false);
    clone->SetMediaFileEnabled(m_media, false);
    const std::vector<CSyncItem> lined = DiffTo(*clone).GetItems();
    const std::vector<int> kinds = {kSyncMediaFile, kSyncMediaFile, kSyncZone, kSyncStroke, kSyncStroke};
    ASSERT_EQ(lined.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(lined[i].m_kind, kinds[i]) << i;
    EXPECT_EQ(lined[0].m_id, m_media);
    EXPECT_EQ(lined[1].m_id, second);
    EXPECT_EQ(lined[2], CSyncItem::Zone(z72.GetId(), kZoneIsOneShot));
    // Strokes follow the zones' order.
    EXPECT_EQ(lined[3], CSyncItem::Stroke(s72, kStrokeGain));
    EXPECT_EQ(lined[4], CSyncItem::Stroke(s48, kStrokeDetune));

    // One more media file on this side only: the same items, one removal among them.
    const int third = AddMedia();
    std::vector<CSyncItem> unlined;
    bool removed = false;
    // The base now holds a media file that the clone lacks, so matching by position would no
    // longer work and the ids have to decide the pairs.
    const CSyncInfo info = DiffTo(*clone);
    for (const CSyncItem& item : info.GetItems()) {
        // The one expected removal is set aside. Any other media, zone or stroke item goes into
        // unlined, where a surplus or misplaced one breaks the comparison with lined.
        if (item.m_kind == kSyncMediaFile && item.m_op == kSyncRemoved && item.m_id == third)
            removed = true;
        else if (item.m_kind == kSyncMediaFile || item.m_kind == kSyncZone || item.m_kind == kSyncStroke)
            unlined.push_back(item);
    }
    EXPECT_TRUE(removed);
    EXPECT_EQ(unlined, lined);
}

// The early answer agrees with the full difference for every kind of edit, both ways.
TEST_F(ProjectDiffTest, DiffersFromAgreesWithDiff)
{
    // One row of the table: apply edits a clone, differs is the answer expected in both
    // directions, and name labels a failure.
    struct SEdit {
        const char* name;
        std::function<void(CProject&)> apply;
        bool differs;
    };
    // A zone above the others: ids are neither rising nor falling in key order.
    AddStrokeAt(100, m_media);
    // A lambda capture names local variables, not data members, so the id is copied into a local
    // first.
    const int media = m_media;
    const SEdit edits[] = {
        {"nothing", [](CProject&) {}, false},
        {"system only", [](CProject& p) { p.SetSystemParam(kSystemLoopTrim, CParamValue::Flag(true)); }, false},
        {"instrument", [](CProject& p) { p.SetInstrumentParam(kInstRevision, CParamValue::Int(4)); }, true},
        {"preset", [](CProject& p) { p.SetPresetParam(kPresetDecay, CParamValue::Int(9)); }, true},
        {"note", [](CProject& p) { p.SetNoteParam(50, kNoteDetune, CParamValue::Int(2)); }, true},
        {"focus", [](CProject& p) { p.FocusZone(p.GetZoneByRootKey(72)->GetId()); }, true},
        {"media", [media](CProject& p) { p.SetMediaFileEnabled(media, false); }, true},
        {"zone", [](CProject& p) { p.SetZoneParam(*p.GetZoneByRootKey(48), kZoneIsOneShot, CParamValue::Flag(true)); },
         true},
        {"last stroke",
         [](CProject& p) {
             // Strokes on key 48 come after those on key 72 in the order of items, so a comparison
             // that stopped too early would miss this edit.
             CZone& zone = *p.GetZoneByRootKey(48);
             p.SetStrokeParam(**zone.StrokeBegin(), kStrokeGain, CParamValue::Real(0.5), EStrokeSet::kPlain);
         },
         true},
        {"top zone",
         [](CProject& p) { p.SetZoneParam(*p.GetZoneByRootKey(100), kZoneIsOneShot, CParamValue::Flag(true)); }, true},
        {"stroke removed", [](CProject& p) { p.RemoveStroke(2, ERefocus::kKeep); }, true},
        {"zone removed", [](CProject& p) { p.RemoveZoneAtKey(60, ERefocus::kKeep, EMediaPurge::kKeep, true); }, true},
    };
    for (const SEdit& edit : edits) {
        // Each edit gets a fresh clone, so edits to project data do not add up from row to row.
        std::unique_ptr<CProject> clone(m_project->Clone());
        edit.apply(*clone);
        CSyncInfo there, back;
        EXPECT_EQ(m_project->DiffersFrom(*clone), !m_project->Diff(*clone, there).IsEmpty()) << edit.name;
        EXPECT_EQ(clone->DiffersFrom(*m_project), !clone->Diff(*m_project, back).IsEmpty()) << edit.name;
        // The two checks above show that both methods agree; this one compares with the table, so
        // they cannot pass by being wrong together.
        EXPECT_EQ(m_project->DiffersFrom(*clone), edit.differs) << edit.name;
    }
}

// A copied stroke keeps its id: strokes that share one pair by their order, so a copy added,
// removed or edited is a difference either way.
TEST_F(ProjectDiffTest, StrokesThatShareAnIdPairInOrder)
{
    CZone& zone = *m_project->GetZoneByRootKey(48);
    const int id = (*zone.StrokeBegin())->GetId();
    struct SEdit {
        const char* name;
        std::function<void(CZone&)> apply;
        bool differs;
    };
    // Both sides start with two strokes of one id. A second copy makes three against two, and
    // editing the later stroke leaves the first pair equal, so looking up just the first stroke
    // with that id would miss the change.
    const SEdit edits[] = {
        {"a second copy", [](CZone& z) { z.AddStrokeCopy(**z.StrokeBegin()); }, true},
        {"the copy removed", [](CZone& z) { z.RemoveStroke((*z.StrokeBegin())->GetId()); }, true},
        {"the copy edited",
         [](CZone& z) { (*std::next(z.StrokeBegin()))->SetParam(kStrokeGain, CParamValue::Real(0.5)); }, true},
        {"nothing", [](CZone&) {}, false},
    };
    // The copy is made before any clone is taken, so every clone begins with the same pair of
    // strokes.
    zone.AddStrokeCopy(**zone.StrokeBegin());
    ASSERT_EQ(zone.GetStrokeCount(), 2);
    for (const SEdit& edit : edits) {
        std::unique_ptr<CProject> clone(m_project->Clone());
        edit.apply(*clone->GetZoneByRootKey(48));
        CSyncInfo there, back;
        EXPECT_EQ(m_project->DiffersFrom(*clone), edit.differs) << edit.name;
        EXPECT_EQ(clone->DiffersFrom(*m_project), edit.differs) << edit.name;
        EXPECT_EQ(!m_project->Diff(*clone, there).IsEmpty(), edit.differs) << edit.name;
        EXPECT_EQ(!clone->Diff(*m_project, back).IsEmpty(), edit.differs) << edit.name;
        // Stroke items can name no other id than the shared one, whichever of the two strokes was
        // touched.
        for (const CSyncItem& item : there.GetItems()) {
            if (item.m_kind == kSyncStroke) {
                EXPECT_EQ(item.m_id, id) << edit.name;
            }
        }
    }
}

}  // namespace
}  // namespace ProjectTest
