// The zone update passes over zones left alone since their last rebuild. Every edit must
// leave the project exactly as when every zone is rebuilt each time (the reference run).

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProjectFixture.h"
#include "project/StrokeEdit.h"

namespace ProjectTest {
namespace {


// Zone order, stroke order and modified flags: what DiffersFrom does not look at.
std::string Shape(const CProject& project)
{
    std::ostringstream out;
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z) {
        out << (**z).GetId() << (**z).IsOwnModified() << ":";
        for (const auto& stroke : (**z).GetStrokes())
            out << stroke->GetId() << (stroke->IsOwnModified() ? "m" : "") << ",";
        out << ";";
    }
    return out.str();
}

// Every value of every zone and stroke that differs, compared in list order (a comparison by
// id cannot pair strokes that share an id), and the focus.
std::string Differences(const CProject& a, const CProject& b)
{
    std::ostringstream out;
    if (a.GetZoneCount() != b.GetZoneCount())
        return "zone count";
    for (auto za = a.GetZoneBegin(), zb = b.GetZoneBegin(); za != a.GetZoneEnd(); ++za, ++zb) {
        std::vector<int32_t> ids;
        (**za).Diff(**zb, ids);
        for (int32_t id : ids)
            out << "zone " << (**za).GetId() << " value " << id << "; ";
        const auto& sa = (**za).GetStrokes();
        const auto& sb = (**zb).GetStrokes();
        if (sa.size() != sb.size()) {
            out << "zone " << (**za).GetId() << " stroke count; ";
            continue;
        }
        for (size_t k = 0; k < sa.size(); ++k) {
            ids.clear();
            sa[k]->Diff(*sb[k], ids);
            for (int32_t id : ids)
                out << "zone " << (**za).GetId() << " stroke " << k << " value " << id << ": "
                    << sa[k]->GetNumber(id) << " / " << sb[k]->GetNumber(id) << "; ";
        }
    }
    if (a.GetFocusZoneId() != b.GetFocusZoneId() || a.GetFocusStrokeId() != b.GetFocusStrokeId() ||
        a.GetSelection(ESelection::kZones) != b.GetSelection(ESelection::kZones))
        out << "focus or selection; ";
    return out.str();
}

class ZoneUpdateTest : public CKeyRangeFixture {
protected:
    // Zones of several strokes; 52 holds an edited strength that clashes with a derived one,
    // so one rebuild does not bring it to rest; 60 and 62 overlap.
    void SetUp() override
    {
        SetUpZones({96, 84, 72, 62, 61, 60, 52, 48, 40});
        for (int root : {96, 84, 72, 62, 61, 60, 48, 40})
            for (int strength : {5, 30, 90})
                AddStrokeAt(root, m_media, true, strength + root);
        const int edited = AddStrokeAt(52, m_media, true, 0);
        AddStrokeAt(52, m_media, true, 10);
        CStroke* stroke = m_project->GetStroke(edited);
        stroke->SetParam(kStrokeRelStrength, CParamValue(EParamType::kInt16, 1.0));
        stroke->SetParam(kStrokeRelStrengthEdited, CParamValue::Flag(true));
        stroke->SetParam(kStrokeStart, CParamValue::Real(1.0));
        m_project->UpdateZones();
        SetRangesRaw({{60, 56, 64}, {62, 61, 66}});
        m_project->FocusNote(60, false);
        for (int root : {60, 61, 62})
            m_project->Select(ESelection::kZones, ZoneAt(root).GetId());
        m_project->SetModified(false);
        Flush();
        Reset();
    }

    // Runs edit on two copies of the project, one as the program does and one rebuilding
    // every zone each time, and compares them.
    void ExpectSameAsFullUpdate(const std::function<void(CProject&)>& edit, const std::string& what)
    {
        std::unique_ptr<CProject> limited(m_project->Clone());
        std::unique_ptr<CProject> full(m_project->Clone());
        full->SetFullZoneUpdate(true);
        edit(*limited);
        edit(*full);
        EXPECT_FALSE(limited->IsFullZoneUpdate()) << what;
        EXPECT_EQ(Differences(*limited, *full), "") << what;
        EXPECT_EQ(Shape(*limited), Shape(*full)) << what;
        EXPECT_EQ(limited->GetZoneCount(), full->GetZoneCount()) << what;
    }
};

TEST_F(ZoneUpdateTest, EditsGiveWhatAFullUpdateGives)
{
    const auto stroke = [](CProject& p, int root, int index) -> CStroke& {
        return *p.GetZoneByRootKey(root)->GetStrokes()[static_cast<size_t>(index)];
    };
    const struct {
        const char* what;
        std::function<void(CProject&)> edit;
    } cases[] = {
        {"block by header onto free keys",
         [](CProject& p) { p.MoveSelectedZones(104, EZoneMove::kTranspose, false, true); }},
        {"block by header, origin kept",
         [](CProject& p) { p.MoveSelectedZones(104, EZoneMove::kTranspose, true, true); }},
        {"block down over 52 and 48", [](CProject& p) { p.MoveSelectedZones(45, EZoneMove::kTranspose, false, false); }},
        {"block onto an unselected zone merges",
         [](CProject& p) { p.MoveSelectedZones(72, EZoneMove::kTranspose, false, true); }},
        {"block by root", [](CProject& p) { p.MoveSelectedZones(66, EZoneMove::kReroot, false, false); }},
        {"one zone by root inside its range", [](CProject& p) { p.MoveZone(40, 38, EZoneMove::kReroot, false, false); }},
        {"one zone onto the unsettled one", [](CProject& p) { p.MoveZone(48, 52, EZoneMove::kTranspose, false, true); }},
        {"the unsettled zone moved", [](CProject& p) { p.MoveZone(52, 54, EZoneMove::kTranspose, false, false); }},
        {"removals",
         [](CProject& p) {
             p.RemoveZoneAtKey(61, ERefocus::kKeep, EMediaPurge::kKeep, true);
             p.RemoveZoneAtKey(84, ERefocus::kNote, EMediaPurge::kKeep, false);
         }},
        {"copies of the block", [](CProject& p) { p.CopySelectedZonesToKey(100); }},
        {"transpose all", [](CProject& p) { p.TransposeZones(3, -1); }},
        {"strength through the project",
         [&](CProject& p) {
             p.SetStrokeParamValue(stroke(p, 72, 1).GetId(), kStrokeStrength, CParamValue::Int(500));
             p.UpdateZones();
         }},
        {"values set on strokes directly",
         [&](CProject& p) {
             stroke(p, 84, 0).SetParam(kStrokeStrength, CParamValue::Int(1000));
             stroke(p, 96, 2).SetParam(kStrokeRelStrengthEdited, CParamValue::Flag(false));
             stroke(p, 40, 1).SetParam(kStrokeStart, CParamValue::Real(-5.0));
             p.UpdateZones();
         }},
        {"an edit handle", [&](CProject& p) {
             {
                 CStrokeEdit edit(p, stroke(p, 48, 2));
                 edit.SetParam(kStrokeStrokeType, CParamValue::Int(1));
             }
             p.UpdateZones();
         }},
        {"a stroke's id", [&](CProject& p) {
             stroke(p, 40, 0).SetId(stroke(p, 40, 2).GetId());
             p.UpdateZones();
         }},
        {"a stroke removed and one added", [&](CProject& p) {
             CZone& zone = *p.GetZoneByRootKey(72);
             zone.RemoveStroke(zone.GetStrokes()[1]->GetId());
             zone.AddStrokeCopy(stroke(p, 40, 0));
             p.UpdateZones();
         }},
        {"second strokes enabled directly", [&](CProject& p) {
             stroke(p, 72, 2).SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
             stroke(p, 96, 1).SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
             p.UpdateZones();
         }},
        {"ranges stored directly, then derived", [](CProject& p) {
             // Derived twice first, so the ranges are at rest before they are changed.
             p.UpdateZones();
             p.UpdateZones();
             p.GetZoneByRootKey(72)->SetParamUnmarked(kZoneTopNote, CParamValue::Int(90));
             p.GetZoneByRootKey(48)->SetParamUnmarked(kZoneBtmNote, CParamValue::Int(49));
             p.GetKeyRange().Update();
             p.GetZoneByRootKey(84)->SetParam(kZoneIsEnabled, CParamValue::Flag(false));
             p.GetZoneByRootKey(72)->SetParamUnmarked(kZoneTopNote, CParamValue::Int(95));
             p.UpdateZones();
         }},
        {"a stroke added", [&](CProject& p) {
             CStroke added;
             added.SetParam(kStrokeFileID, CParamValue::Int(stroke(p, 40, 0).GetInt(kStrokeFileID)));
             added.SetParam(kStrokeStrength, CParamValue::Int(77));
             p.AddStrokeAndUpdate(62, added, true);
         }},
    };
    for (const auto& c : cases)
        ExpectSameAsFullUpdate(c.edit, c.what);
}

// An undo takes back a snapshot: edits after it still match the reference run, and so do
// edits on a snapshot taken mid-way.
TEST_F(ZoneUpdateTest, EditsAfterAnUndoGiveWhatAFullUpdateGives)
{
    const auto moveThenUndo = [](CProject& p) {
        std::unique_ptr<CProject> snapshot(p.Clone());
        p.MoveSelectedZones(104, EZoneMove::kTranspose, false, true);
        p.GetZoneByRootKey(104)->GetStrokes()[0]->SetParam(kStrokeStrength, CParamValue::Int(9));
        p.UpdateZones();
        // The restored snapshot is edited in turn.
        snapshot->GetZoneByRootKey(60)->GetStrokes()[2]->SetParam(kStrokeStrength, CParamValue::Int(-40));
        snapshot->MoveSelectedZones(30, EZoneMove::kTranspose, false, false);
        p.RemoveZoneAtKey(104, ERefocus::kKeep, EMediaPurge::kKeep, true);
        // Carry the snapshot's zones over so the comparison sees them.
        for (auto z = snapshot->GetZoneBegin(); z != snapshot->GetZoneEnd(); ++z)
            p.AddZoneCopyAtKey(z->get(), (**z).GetInt(kZoneRootKey) + 1);
    };
    ExpectSameAsFullUpdate(moveThenUndo, "move, undo, edit both");
}

// The update orders the zones by falling root key and keeps zones of equal roots in the
// order they had, whatever moved.
TEST_F(ZoneUpdateTest, UpdateOrdersZonesAsAStableSort)
{
    const std::vector<std::vector<int>> newRoots = {
        {96, 84, 72, 62, 61, 60, 52, 48, 40},  // already in order
        {20, 84, 72, 62, 61, 60, 52, 48, 40},  // the first to the end
        {96, 84, 72, 62, 61, 60, 52, 48, 100}, // the last to the front
        {40, 48, 52, 60, 61, 62, 72, 84, 96},  // reversed
        {60, 60, 72, 60, 61, 72, 52, 60, 40},  // equal roots
    };
    for (const auto& roots : newRoots) {
        std::unique_ptr<CProject> p(m_project->Clone());
        std::vector<CZone*> expected;
        size_t i = 0;
        for (auto z = p->GetZoneBegin(); z != p->GetZoneEnd(); ++z, ++i) {
            (**z).SetParamUnmarked(kZoneRootKey, CParamValue::Int(roots[i]));
            expected.push_back(z->get());
        }
        std::stable_sort(expected.begin(), expected.end(), &CZone::CompareRootKey);
        p->UpdateZones();
        std::vector<CZone*> order;
        for (auto z = p->GetZoneBegin(); z != p->GetZoneEnd(); ++z)
            order.push_back(z->get());
        EXPECT_EQ(order, expected) << ::testing::PrintToString(roots);
    }
}

// A zone found at rest is passed over only while nothing that its rebuild reads changes;
// a clone keeps the state with its copies of the strokes.
TEST_F(ZoneUpdateTest, ZonesAtRestAndWhatUnsettlesThem)
{
    CZone& zone = ZoneAt(72);
    EXPECT_TRUE(zone.IsSettled());
    EXPECT_FALSE(ZoneAt(52).IsSettled()) << "an edited strength clashes: a second pass would store again";
    std::unique_ptr<CProject> clone(m_project->Clone());
    EXPECT_TRUE(clone->GetZoneByRootKey(72)->IsSettled());

    zone.GetStrokes()[0]->SetParam(kStrokeGain, CParamValue::Real(0.5));
    EXPECT_FALSE(zone.IsSettled());
    EXPECT_TRUE(clone->GetZoneByRootKey(72)->IsSettled()) << "the clone's strokes are its own";
    m_project->UpdateZones();
    EXPECT_TRUE(zone.IsSettled());
    zone.RemoveStroke(zone.GetStrokes()[0]->GetId());
    EXPECT_FALSE(zone.IsSettled());
}

// The full update is a project's own setting: a snapshot takes it from its source, and no
// other project follows it.
TEST_F(ZoneUpdateTest, FullUpdateIsEachProjectsOwn)
{
    std::unique_ptr<CProject> other(m_project->Clone());
    m_project->SetFullZoneUpdate(true);
    std::unique_ptr<CProject> snapshot(m_project->Clone());
    EXPECT_TRUE(snapshot->IsFullZoneUpdate());
    EXPECT_FALSE(other->IsFullZoneUpdate());
    m_project->SetFullZoneUpdate(false);
    EXPECT_TRUE(snapshot->IsFullZoneUpdate());
}

}  // namespace
}  // namespace ProjectTest
