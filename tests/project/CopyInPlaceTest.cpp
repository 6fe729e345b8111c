// A project copied over an existing one (CopyFrom) must be what a new clone of the source is:
// the same objects, values, flags, dates, focus and lookups, and edits on it must go exactly
// as on the clone, whatever the target held before.

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ProjectFixture.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "project/FileResult.h"
#include "project/ProjectFile.h"
#include "tests/support/TestSupport.h"

namespace ProjectTest {
namespace {

template <typename T>
void DiffValues(std::ostringstream& out, const char* what, int id, const T& a, const T& b)
{
    std::vector<int32_t> ids;
    a.Diff(b, ids);
    for (int32_t param : ids)
        out << what << " " << id << " value " << param << "; ";
    if (a.IsOwnModified() != b.IsOwnModified() || a.GetOwnModifyDate() != b.GetOwnModifyDate())
        out << what << " " << id << " modified flag or date; ";
}

// Everything that differs between a and b, in list order, with the flags and lookups.
std::string Differences(const CProject& a, const CProject& b)
{
    std::ostringstream out;
    if (a.DiffersFrom(b) || b.DiffersFrom(a))
        out << "DiffersFrom; ";
    if (a.GetMaxZoneId() != b.GetMaxZoneId() || a.GetMaxStrokeId() != b.GetMaxStrokeId() ||
        a.GetMaxMediaFileId() != b.GetMaxMediaFileId() || a.GetMaxStrength() != b.GetMaxStrength() ||
        a.GetMinStrength() != b.GetMinStrength() || a.GetLastStatus() != b.GetLastStatus() ||
        a.GetName() != b.GetName())
        out << "counters or name; ";
    if (a.IsModified() != b.IsModified() || a.GetModifyDate() != b.GetModifyDate() ||
        a.IsOwnModified() != b.IsOwnModified())
        out << "project modified flag or date; ";
    DiffValues(out, "instrument", 0, a.GetInstrument(), b.GetInstrument());
    for (auto na = a.NoteBegin(), nb = b.NoteBegin(); na != a.NoteEnd() && nb != b.NoteEnd(); ++na, ++nb)
        DiffValues(out, "note", (**na).GetKey(), **na, **nb);
    if (a.GetMediaFileCount() != b.GetMediaFileCount() || a.GetZoneCount() != b.GetZoneCount())
        return out.str() + "counts";
    for (auto ma = a.MediaFileBegin(), mb = b.MediaFileBegin(); ma != a.MediaFileEnd(); ++ma, ++mb) {
        if ((**ma).GetId() != (**mb).GetId())
            out << "media order; ";
        DiffValues(out, "media", (**ma).GetId(), **ma, **mb);
        if (a.GetMediaFile((**ma).GetId()) != ma->get())
            out << "media look-up " << (**ma).GetId() << "; ";
    }
    for (auto za = a.GetZoneBegin(), zb = b.GetZoneBegin(); za != a.GetZoneEnd(); ++za, ++zb) {
        const CZone& zone = **za;
        if (zone.GetId() != (**zb).GetId())
            out << "zone order; ";
        DiffValues(out, "zone", zone.GetId(), zone, **zb);
        if (a.GetZone(zone.GetId()) != &zone)
            out << "zone look-up " << zone.GetId() << "; ";
        const auto& sa = zone.GetStrokes();
        const auto& sb = (**zb).GetStrokes();
        if (sa.size() != sb.size()) {
            out << "zone " << zone.GetId() << " stroke count; ";
            continue;
        }
        for (size_t k = 0; k < sa.size(); ++k) {
            if (sa[k]->GetId() != sb[k]->GetId() || sa[k]->GetHoldCount() != sb[k]->GetHoldCount())
                out << "stroke order or hold; ";
            DiffValues(out, "stroke", sa[k]->GetId(), *sa[k], *sb[k]);
            if (a.GetStroke(sa[k]->GetId()) != sa[k].get() || a.GetStrokeZone(sa[k]->GetId()) != &zone)
                out << "stroke look-up " << sa[k]->GetId() << "; ";
        }
    }
    if (a.GetFocusZoneId() != b.GetFocusZoneId() || a.GetFocusStrokeId() != b.GetFocusStrokeId() ||
        a.GetFocusNoteKey() != b.GetFocusNoteKey() || a.GetFocusMediaId() != b.GetFocusMediaId() ||
        a.GetSelection(ESelection::kZones) != b.GetSelection(ESelection::kZones) ||
        a.GetSelection(ESelection::kStrokes) != b.GetSelection(ESelection::kStrokes))
        out << "focus or selection; ";
    if (!a.IsIdIndexConsistent())
        out << "id index; ";
    return out.str();
}

class CopyInPlaceTest : public CKeyRangeFixture {
protected:
    // Modify dates of edits made one after the other on two projects must agree.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};

    // Zones of one to three strokes over two media files, ranges of their own, a focused and
    // selected block, an edited note and instrument value, some objects modified.
    void SetUp() override
    {
        SetUpZones({96, 84, 72, 62, 61, 60, 52, 48, 40});
        const int second = AddMedia();
        for (int root : {72, 62, 60})
            for (int strength : {20, 90})
                AddStrokeAt(root, second, true, strength + root);
        SetRangesRaw({{62, 61, 66}, {60, 56, 60}});
        m_project->SetNoteParam(64, kNoteGain, CParamValue::Real(0.5));
        m_project->SetInstrumentParam(kInstGain, CParamValue::Real(0.25));
        m_project->FocusNote(60, false);
        for (int root : {60, 61, 62})
            m_project->Select(ESelection::kZones, ZoneAt(root).GetId());
        m_project->SetModified(false);
        ZoneAt(52).SetParam(kZoneZoneMode, CParamValue::Int(1));
        Reset();
    }

    void Edit(CProject& p)
    {
        p.MoveSelectedZones(76, EZoneMove::kTranspose, false, true);
        p.RemoveZoneAtKey(48, ERefocus::kKeep, EMediaPurge::kKeep, true);
        CStroke stroke;
        stroke.SetParam(kStrokeFileID, CParamValue::Int(m_media));
        p.AddStrokeAndUpdate(30, stroke, false);
        p.SetStrokeParamValue(*p.GetZoneByRootKey(96)->GetStrokes()[0], kStrokeStart, CParamValue::Real(2.0));
    }
};

TEST_F(CopyInPlaceTest, CopyGivesWhatANewCloneGivesWhateverTheTargetHeld)
{
    CRecorder targetView;
    const struct {
        const char* what;
        std::function<std::unique_ptr<CProject>()> target;
    } cases[] = {
        {"a new empty project", [] { return std::make_unique<CProject>("Other"); }},
        {"an unchanged clone", [this] { return std::unique_ptr<CProject>(m_project->Clone()); }},
        {"a clone whose zones were moved, merged and removed",
         [this] {
             std::unique_ptr<CProject> p(m_project->Clone());
             p->MoveSelectedZones(52, EZoneMove::kTranspose, true, true);
             p->RemoveZoneAtKey(96, ERefocus::kKeep, EMediaPurge::kUnused, true);
             p->RemoveZoneAtKey(84, ERefocus::kKeep, EMediaPurge::kKeep, false);
             p->RemoveMediaFile(m_media);
             return p;
         }},
        {"a larger project, edited, modified and looked up",
         [this] {
             std::unique_ptr<CProject> p(m_project->Clone());
             for (int key = 20; key < 110; key += 3) {
                 p->AddMediaFile(CMediaFile(wxString::Format("/nonexistent/more_%d.wav", key), 44100));
                 CStroke stroke;
                 stroke.SetParam(kStrokeFileID, CParamValue::Int(p->GetMaxMediaFileId()));
                 p->AddStrokeAndUpdate(key, stroke, false);
                 p->AddStrokeAndUpdate(key, stroke, false);
             }
             p->SetNoteParam(30, kNoteGain, CParamValue::Real(0.1));
             p->SetInstrumentParam(kInstGain, CParamValue::Real(0.75));
             p->FocusNote(99, false);
             p->SelectAll();
             p->SetModified(true);
             p->GetStroke(p->GetMaxStrokeId());
             p->SetName("Larger");
             return p;
         }},
        {"a project with a view and undelivered notifications",
         [&targetView] {
             auto p = std::make_unique<CProject>();
             p->AddView(&targetView);
             p->AddMediaFile(CMediaFile("/nonexistent/viewed.wav", 48000));
             return p;
         }},
    };
    for (const auto& c : cases) {
        targetView.m_infos.clear();
        std::unique_ptr<CProject> target = c.target();
        const std::unique_ptr<CProject> source(m_project->Clone());
        target->CopyFrom(*m_project);
        const std::unique_ptr<CProject> clone(m_project->Clone());
        EXPECT_EQ(Differences(*target, *clone), "") << c.what;

        // The same edits on both: the copy holds no state of its own from before.
        Edit(*target);
        Edit(*clone);
        Flush();
        EXPECT_EQ(Differences(*target, *clone), "") << c.what << ", after the edits";
        const std::unique_ptr<CProject> now(m_project->Clone());
        EXPECT_EQ(Differences(*now, *source), "") << c.what << ": the source is left alone";
        EXPECT_TRUE(targetView.m_infos.empty()) << c.what << ": no view is told";
        EXPECT_TRUE(m_view.m_infos.empty()) << c.what << ": the source's view is not told";
    }
}

TEST_F(CopyInPlaceTest, CopyingAgainAndAgainOverTheSameTargetFollowsTheSource)
{
    // The source changes between copies; the target is edited after each.
    auto target = std::make_unique<CProject>();
    const std::vector<std::function<void()>> changes = {
        [] {},
        [this] { m_project->RemoveZoneAtKey(62, ERefocus::kKeep, EMediaPurge::kKeep, true); },
        [this] { AddStrokeAt(20, m_media, true, 5); },
        [this] { m_project->MoveSelectedZones(90, EZoneMove::kTranspose, false, true); },
        [this] { m_project->SetStrokeEnabled(ZoneAt(96).GetStrokes()[0]->GetId(), false); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        target->CopyFrom(*m_project);
        const std::unique_ptr<CProject> clone(m_project->Clone());
        EXPECT_EQ(Differences(*target, *clone), "") << "change " << i;
        Edit(*target);
        Edit(*clone);
        EXPECT_EQ(Differences(*target, *clone), "") << "change " << i << ", after the edits";
    }
    target->CopyFrom(*target);
    EXPECT_TRUE(target->IsIdIndexConsistent()) << "a copy onto itself changes nothing";
}

// One change of each kind of member the project's member list holds. A member of a new kind
// does not compile here until it gets a change of its own.
void ChangeMember(int32_t& value) { ++value; }
void ChangeMember(wxString& text) { text += "+"; }
void ChangeMember(std::unique_ptr<CInstrument>& instrument)
{
    instrument->SetParam(kInstGain, CParamValue::Real(0.75));
}
void ChangeMember(CProject::ZoneList& zones)
{
    CZone& zone = *zones.front();
    zone.SetParam(kZoneZoneMode, CParamValue::Int(zone.GetParam(kZoneZoneMode).GetNumber() == 1 ? 0 : 1));
}
void ChangeMember(CProject::MediaList& media)
{
    media.front()->SetParam(kMediaSampleRate, CParamValue::Int(12345));
}
void ChangeMember(std::unique_ptr<CFocus>& focus)
{
    CFocusState state = focus->GetState();
    state.m_noteKey = state.m_noteKey == 64 ? 65 : 64;
    focus->SetState(state);
}

// Every member of the list travels with a clone and a copy in place, and a change of that
// member alone is a difference; DiffersFrom (the undo steps) sees the contents only.
TEST_F(CopyInPlaceTest, EveryListedMemberIsCopiedAndCompared)
{
    CProject target("Target");
    target.CopyFrom(*m_project);
    std::unique_ptr<CProject> clone(m_project->Clone());
    for (const CProject* copy : {static_cast<const CProject*>(&target), static_cast<const CProject*>(clone.get())}) {
        EXPECT_FALSE(copy->MembersDiffer(*m_project));
        EXPECT_FALSE(copy->DiffersFrom(*m_project));
    }

    std::vector<std::string> seen;
    CProject::VisitMembers([&](const char* name, auto member, CProject::EMember kind, CProject::SStored) {
        seen.push_back(name);
        std::unique_ptr<CProject> changed(m_project->Clone());
        ChangeMember((*changed).*member);
        EXPECT_TRUE(changed->MembersDiffer(*m_project)) << name;
        EXPECT_TRUE(m_project->MembersDiffer(*changed)) << name;
        EXPECT_EQ(changed->DiffersFrom(*m_project), kind == CProject::EMember::kContents) << name;

        target.CopyFrom(*changed);
        std::unique_ptr<CProject> again(changed->Clone());
        EXPECT_FALSE(target.MembersDiffer(*changed)) << name;
        EXPECT_FALSE(again->MembersDiffer(*changed)) << name;
    });
    // The contents the undo steps compare are all listed.
    for (const char* contents : {"instrument", "zones", "mediaFiles", "focus"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), contents), seen.end()) << contents;
}

// The file's reader and writer walk the same list: a change of a member the file holds is
// written, and read back whole; a change of any other member leaves the file as it was.
TEST_F(CopyInPlaceTest, EveryListedMemberIsWrittenAndReadAsListed)
{
    using E = CProject::EStored;
    VaskTest::CScratchDir dir;
    const std::string path = (dir / "p.vsmpproj").string();
    auto written = [&](CProject& project) {
        EXPECT_EQ(WriteProjectFile(path, project), kFileOk);
        return VaskTest::ReadText(path);
    };
    // A project as read, which writes back as it was read; its clones are changed.
    written(*m_project);
    CProject base;
    ASSERT_EQ(ReadProjectFile(path, base), kFileOk);
    const std::string before = written(*std::unique_ptr<CProject>(base.Clone()));
    std::vector<std::string> stored;
    CProject::VisitMembers([&](const char* name, auto member, CProject::EMember, CProject::SStored where) {
        std::unique_ptr<CProject> changed(base.Clone());
        ChangeMember((*changed).*member);
        const std::string after = written(*changed);
        CProject back;
        ASSERT_EQ(ReadProjectFile(path, back), kFileOk) << name;
        using T = std::decay_t<decltype(back.*member)>;
        if (where.where == E::kDocument || where.where == E::kBlocks) {
            stored.push_back(name);
            EXPECT_TRUE(after != before) << name;
            EXPECT_TRUE(written(back) == after) << name;
            if constexpr (std::is_same_v<T, int32_t>) {
                EXPECT_EQ(back.*member, (*changed).*member) << name;
            }
        } else {
            EXPECT_TRUE(after == before) << name;
        }
        if constexpr (std::is_same_v<T, wxString>) {
            // The program that wrote the file is this one; the name comes from the path.
            EXPECT_NE(back.*member, (*changed).*member) << name;
        }
    });
    EXPECT_EQ(stored, (std::vector<std::string>{"maxStrength", "minStrength", "zones", "instrument", "mediaFiles"}));
}

}  // namespace
}  // namespace ProjectTest
