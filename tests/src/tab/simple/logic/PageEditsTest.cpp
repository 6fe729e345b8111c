// The one-page editor's engine on real projects over sox-made WAV files: edits over the selected
// strokes in one change, sample activation, the category preset, the loop decay rules and the
// page's own loop cross-fade.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>

#include "SimpleProject.h"
#include "project/EmbeddedPreset.h"
#include "project/Zone.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/PageEdits.h"
#include "tests/support/FakeGuiHost.h"

using namespace Project;
using TabSimple::CPageEdits;

namespace {

class PageEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
    }
    // A stroke of its own one-second file on key; focused.
    int Stroke(const std::string& name, int key, double hz = 440.0)
    {
        const int media = p.AddSine(name, 1.0, 44100, hz);
        EXPECT_GE(media, 0);
        return p.AddStroke(media, key, 44100.0);
    }
    double Value(int id, int32_t param) { return p.Stroke(id).GetParam(param).GetNumber(); }
    // The change notifications delivered so far (a change scope posts its notification).
    int Syncs()
    {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        return p.view.m_syncs;
    }

    SimpleTest::SSimpleProject p;
    CPageEdits edits{[this] { return &p.Get(); }};
};

class CCountingEdit : public CPageEdits::IStrokeEdit {
public:
    void Apply(TabSimple::CMarkerEdit&, CStroke& stroke) override { m_applied.push_back(stroke.GetId()); }
    void Finish() override { ++m_finished; }
    std::vector<int32_t> m_applied;
    int m_finished = 0;
};

}  // namespace

TEST_F(PageEdits, EditsOverTheSelectionRunInSelectionOrderInOneChange)
{
    CCountingEdit none;
    edits.ApplyToSelectedStrokes(none);
    EXPECT_EQ(none.m_finished, 0) << "without a valid focus nothing runs";

    const int a = Stroke("a", 48, 262.0);
    const int b = Stroke("b", 60, 392.0);
    p.Get().SetSelection(ESelection::kStrokes, {});
    CCountingEdit empty;
    edits.ApplyToSelectedStrokes(empty);
    EXPECT_TRUE(empty.m_applied.empty());
    EXPECT_EQ(empty.m_finished, 1) << "an empty selection still finishes";

    p.Get().SetSelection(ESelection::kStrokes, {b, 4242, a});
    CCountingEdit both;
    edits.ApplyToSelectedStrokes(both);
    EXPECT_EQ(both.m_applied, (std::vector<int32_t>{b, a})) << "in selection order, a missing id skipped";
    EXPECT_EQ(both.m_finished, 1);

    // Each edit over several strokes is one change (one undo step), the loop decays included.
    const double aStart = Value(a, kStrokeLoopStart);
    const double bStart = Value(b, kStrokeLoopStart);
    p.Get().SetSelection(ESelection::kStrokes, {a, b});
    int syncs = Syncs();
    edits.ShiftSelectedLoops(a, -200.0, 0.0);
    EXPECT_EQ(Syncs(), syncs + 1);
    EXPECT_EQ(Value(a, kStrokeLoopStart), aStart) << "the moved stroke stays";
    EXPECT_LT(Value(b, kStrokeLoopStart), bStart);

    // The loop off everywhere turns the strokes' and the instrument's loop decay off; on again
    // (with the fade-out on) turns them on: each stroke reads its switch as written.
    for (int id : {a, b})
        p.Get().SetStrokeParamValue(p.Stroke(id), kStrokeFadeOutEnable, CParamValue::Flag(true));
    const struct {
        bool on;
        double expected;
    } switches[] = {{false, 0.0}, {true, 1.0}};
    for (const auto& s : switches) {
        syncs = Syncs();
        edits.SetLoop(s.on);
        EXPECT_EQ(Syncs(), syncs + 1) << s.on;
        for (int id : {a, b}) {
            EXPECT_EQ(Value(id, kStrokeLoopEnabled), s.expected) << s.on;
            EXPECT_EQ(Value(id, kStrokeLoopDecayEnabled), s.expected) << s.on;
        }
        EXPECT_EQ(p.Get().GetInstrumentParamValue(kInstLoopDecayEnabled).GetNumber(), s.expected) << s.on;
    }
}

TEST_F(PageEdits, SamplesOfTheFocusedZoneAreActivatedAlone)
{
    EXPECT_FALSE(edits.StrokeIdAt(0)) << "no focus";
    const int a = Stroke("a", 60);
    ASSERT_EQ(edits.StrokeIdAt(0), a);
    EXPECT_FALSE(edits.StrokeIdAt(1)) << "n equal to the stroke count";
    EXPECT_FALSE(edits.StrokeIdAt(-1));

    // A foreign id disables every stroke of the zone.
    edits.ActivateSample(a + 1000);
    EXPECT_EQ(Value(a, kStrokeIsEnabled), 0.0);
    edits.ActivateSample(a);
    EXPECT_EQ(Value(a, kStrokeIsEnabled), 1.0);

    // Without a valid focus neither the strokes nor the focus change, and nothing is told.
    p.Get().ClearFocus();
    ASSERT_FALSE(p.Get().IsFocusValid());
    const int32_t focus = p.Get().GetFocusStrokeId();
    const int syncs = Syncs();
    edits.ActivateSample(a + 1);
    EXPECT_EQ(p.Get().GetFocusStrokeId(), focus);
    EXPECT_EQ(Value(a, kStrokeIsEnabled), 1.0);
    EXPECT_EQ(Syncs(), syncs) << "no change notification";
}

TEST_F(PageEdits, CategoryPresetAndLoopDecayRulesWriteTheProject)
{
    const int a = Stroke("a", 60);
    CProject& project = p.Get();
    const int32_t params[] = {kPresetFltSlope, kPresetFltKBT, kPresetVelTimbre,
                              kPresetVelAmpl,  kPresetDecay,  kPresetRelease};
    auto presetValues = [&] {
        std::vector<double> values;
        for (int32_t param : params)
            values.push_back(project.GetPreset().GetParam(param).GetNumber());
        return values;
    };
    std::vector<double> defaults;
    for (int32_t param : params)
        defaults.push_back(project.GetPreset().GetDefault(param).GetNumber());
    const struct {
        int category, sub;
        std::vector<double> values;
    } cases[] = {
        {7, 0, {0, 2, 1, 3, 5, 40}},
        {2, 0, {0, 1, 1, 1, 5, 30}},
        {9, 4, defaults},
        {12, 1, {0, 2, 3, 1, 5, 23}},
    };
    for (const auto& c : cases) {
        project.SetInstrumentParamValue(kInstCategoryCategory, CParamValue::Int(c.category));
        ASSERT_EQ(project.GetInstrumentParamValue(kInstCategoryCategory).GetNumber(), c.category);
        project.SetInstrumentParamValue(kInstCategorySubCategory, CParamValue(EParamType::kInt8, c.sub));
        ASSERT_EQ(project.GetInstrumentParamValue(kInstCategorySubCategory).GetNumber(), c.sub);
        edits.ApplyCategoryPreset();
        EXPECT_EQ(presetValues(), c.values) << c.category << "/" << c.sub;
    }

    CStroke& stroke = p.Stroke(a);
    const struct {
        bool loop, fadeOut, decay;
    } decays[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& d : decays) {
        project.SetStrokeParamValue(stroke, kStrokeLoopEnabled, CParamValue::Flag(d.loop));
        project.SetStrokeParamValue(stroke, kStrokeFadeOutEnable, CParamValue::Flag(d.fadeOut));
        edits.UpdateStrokeLoopDecay(stroke);
        edits.UpdateInstrumentLoopDecay();
        EXPECT_EQ(stroke.GetParam(kStrokeLoopDecayEnabled).GetNumber() != 0.0, d.decay) << d.loop << d.fadeOut;
        EXPECT_EQ(project.GetInstrumentParamValue(kInstLoopDecayEnabled).GetNumber() != 0.0, d.decay)
            << d.loop << d.fadeOut;
    }
}

TEST_F(PageEdits, GainStepsSeveralStrokesAwayFromALimitAlsoWithSavedGains)
{
    const int a = Stroke("a", 60);
    const int b = Stroke("b", 62);
    const int c = Stroke("c", 64);
    CProject& project = p.Get();
    auto db = [&](int id) { return 20.0 * std::log10(Value(id, kStrokeGain)); };
    const struct {
        double focusedDb, secondDb, thirdDb;
        bool saved;  // gains rounded to six decimals as a project file keeps them
        double expectSecond, expectThird;
    } cases[] = {
        {9.0, 0.0, -3.0, false, 0.5, -2.5},
        {9.0, 0.0, -3.0, true, 0.5, -2.5},
        {-9.0, 0.0, 3.0, true, -0.5, 2.5},
    };
    for (const auto& k : cases) {
        auto gain = [&](double d) {
            const double g = std::pow(10.0, d / 20.0);
            return k.saved ? std::round(g * 1e6) / 1e6 : g;
        };
        project.SetStrokeParamValue(p.Stroke(a), kStrokeGain, CParamValue::Real(gain(k.focusedDb)));
        project.SetStrokeParamValue(p.Stroke(b), kStrokeGain, CParamValue::Real(gain(k.secondDb)));
        project.SetStrokeParamValue(p.Stroke(c), kStrokeGain, CParamValue::Real(gain(k.thirdDb)));
        project.FocusStroke(a, true);
        project.SetSelection(ESelection::kStrokes, {a, b, c});
        // The spin stays at the focused stroke's limit: the others still step, in one change.
        const int syncs = Syncs();
        edits.SetGain(k.focusedDb, false);
        EXPECT_EQ(Syncs(), syncs + 1);
        EXPECT_NEAR(db(a), k.focusedDb, 1e-4) << k.focusedDb << " saved " << k.saved;
        EXPECT_NEAR(db(b), k.expectSecond, 1e-4) << k.focusedDb << " saved " << k.saved;
        EXPECT_NEAR(db(c), k.expectThird, 1e-4) << k.focusedDb << " saved " << k.saved;
    }
    // One stroke: the value itself.
    project.SetSelection(ESelection::kStrokes, {a});
    edits.SetGain(-6.0, false);
    EXPECT_DOUBLE_EQ(Value(a, kStrokeGain), std::pow(10.0, -0.3));
    // Reset: the default gain on every selected stroke.
    project.SetSelection(ESelection::kStrokes, {a, b});
    edits.SetGain(3.0, true);
    for (int id : {a, b})
        EXPECT_EQ(Value(id, kStrokeGain), p.Stroke(id).GetDesc(kStrokeGain).m_default.GetNumber()) << id;
}

TEST_F(PageEdits, ZoneSettingsGoToTheSelectedStrokesWithTheLoopMovedByTheirOwnStart)
{
    const int source = Stroke("source", 60);
    const int moved = Stroke("moved", 64);
    const int kept = Stroke("kept", 64, 330.0);
    CProject& project = p.Get();
    CZone* from = project.GetStrokeZone(source);
    CZone* to = project.GetStrokeZone(moved);
    ASSERT_EQ(to, project.GetStrokeZone(kept));
    ASSERT_NE(from, to);

    // The source: its own values and a loop 1500 frames after its start.
    project.FocusStroke(source, true);
    CStroke& stroke = p.Stroke(source);
    project.SetZoneParam(*from, kZoneZoneMode, CParamValue::Int(1));
    project.SetStrokeParamValue(stroke, kStrokeGain, CParamValue::Real(0.5));
    project.SetStrokeParamValue(stroke, kStrokeDetune, CParamValue::Int(12));
    project.SetStrokeParamValue(stroke, kStrokeFadeInEnable, CParamValue::Flag(true));
    project.SetStrokeParamValue(stroke, kStrokeFadeOutEnable, CParamValue::Flag(true));
    {
        TabSimple::CMarkerEdit edit(project, stroke, nullptr, true, false, 1, 0);
        edit.SetLoopStart(1500.0);
        edit.SetEnd(2600.0);
    }
    // The one selected stroke of the target zone starts later than the source.
    project.SetStrokeParamValue(p.Stroke(moved), kStrokeStart, CParamValue::Real(400.0));
    project.FocusStroke(moved, true);
    project.SetSelection(ESelection::kStrokes, {moved});
    const TabSimple::SMarkers sourceMarkers(p.Stroke(source), 1, 0);
    ASSERT_TRUE(sourceMarkers.IsLoopOn());
    const double offset = sourceMarkers.GetLoopStart() - sourceMarkers.GetStart();
    const double length = sourceMarkers.GetLoopLength();
    const int32_t keptParams[] = {kStrokeGain, kStrokeDetune, kStrokeFadeInEnable, kStrokeLoopStart, kStrokeStart};
    std::vector<double> keptBefore;
    for (int32_t param : keptParams)
        keptBefore.push_back(Value(kept, param));

    const int syncs = Syncs();
    edits.CopyZoneSettings(from, to);
    EXPECT_EQ(Syncs(), syncs + 1) << "one change";

    EXPECT_EQ(to->GetParam(kZoneZoneMode).GetNumber(), 1.0);
    EXPECT_DOUBLE_EQ(Value(moved, kStrokeGain), 0.5);
    EXPECT_DOUBLE_EQ(Value(moved, kStrokeDetune), 12.0);
    EXPECT_NE(Value(moved, kStrokeFadeInEnable), 0.0);
    const TabSimple::SMarkers movedMarkers(p.Stroke(moved), 1, 0);
    EXPECT_DOUBLE_EQ(movedMarkers.GetStart(), 400.0);
    EXPECT_TRUE(movedMarkers.IsLoopOn());
    EXPECT_NEAR(movedMarkers.GetLoopStart(), 400.0 + offset, 1.0);
    // The loop length may be snapped to whole periods of the 440 Hz sine (about 100 frames).
    EXPECT_NEAR(movedMarkers.GetLoopLength(), length, 101.0);
    // Fade-out and loop on: the copied stroke decays, and so does the instrument.
    EXPECT_NE(Value(moved, kStrokeLoopDecayEnabled), 0.0);
    EXPECT_NE(project.GetInstrumentParamValue(kInstLoopDecayEnabled).GetNumber(), 0.0);
    for (size_t i = 0; i < std::size(keptParams); ++i)
        EXPECT_EQ(Value(kept, keptParams[i]), keptBefore[i]) << keptParams[i];
    // Missing zones change nothing.
    const int before = Syncs();
    edits.CopyZoneSettings(nullptr, to);
    edits.CopyZoneSettings(from, nullptr);
    EXPECT_EQ(Syncs(), before);
}

// The loop cross-fade is the page's own: what it sets becomes its current one, which its later
// marker edits write; another page (a successor built before the old one goes) keeps its own.
TEST_F(PageEdits, LoopCrossFadeIsThePagesOwn)
{
    CPageEdits successor{[this] { return &p.Get(); }};
    const int a = Stroke("a", 60);
    p.Get().SetSelection(ESelection::kStrokes, {a});
    edits.SetLoopXFade(25);
    EXPECT_EQ(edits.GetLoopXFadePercent(), 25);
    EXPECT_EQ(successor.GetLoopXFadePercent(), 0);
    EXPECT_NEAR(TabSimple::LoopXFadePercentOf(p.Stroke(a)), 25, 1);

    const auto rendering = p.Rendering(int(Value(a, kStrokeFileID)));
    const double loopStart = Value(a, kStrokeLoopStart);
    edits.SetMarker(CPageEdits::EMarker::kLoopStart, loopStart - 500.0, rendering);
    EXPECT_NEAR(TabSimple::LoopXFadePercentOf(p.Stroke(a)), 25, 1) << "written again at the page's percent";
    successor.SetMarker(CPageEdits::EMarker::kLoopStart, loopStart - 1000.0, rendering);
    EXPECT_EQ(TabSimple::LoopXFadePercentOf(p.Stroke(a)), 0) << "the other page writes its own";
}
