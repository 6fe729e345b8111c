// The instrument and equaliser pages' project edits without a window: normalising with its
// limits and its silent cases, the resets, the interval map and the transpose as one
// notification, the focused note's detune step, the time steps and the band copy to the other
// zones, and the name parts of a project file's name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <wx/app.h>

#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/tab/logic/EqualizerEdits.h"
#include "src/tab/logic/InstrumentEdits.h"
#include "src/tab/logic/InstrumentNames.h"
#include "tests/src/tab/logic/EngineProject.h"

namespace {

using namespace Project;

// Zones made from stroke templates (no audio); the peaks come from a table by stroke id.
struct SGainProject {
    // The member order matters: the manager is built with the view's address, and media's
    // initialiser already goes through the manager, so both must be declared before it.
    TabLogicTest::CNullView view;
    CProjectManager manager{&view};
    // Keyed by the id that AddStrokeAndUpdate returns. PeakOf reads it at call time, so a sample
    // added after PeakOf was called is still found.
    std::map<int, float> peaks;

    int media = Get().AddMediaFile(CMediaFile("/nonexistent/take.wav", 48000));

    CProject& Get() { return manager.GetProject(); }
    // A sample on key at gain 0.5, so that every normalised gain is a change.
    int Add(int key, float peak, bool enabled = true)
    {
        CStroke stroke;
        stroke.SetParam(kStrokeFileID, CParamValue::Int(media));
        stroke.SetParam(kStrokeGain, CParamValue::Real(0.5));
        stroke.SetParam(kStrokeIsEnabled, CParamValue::Flag(enabled));
        // The enabled flag set above belongs to the sample, not to its zone; a test that needs a
        // disabled zone switches it off separately. Tests give each sample its own key, because
        // Zone(key) looks a zone up by root key alone.
        const int id = Get().AddStrokeAndUpdate(key, stroke, true);
        peaks[id] = peak;
        return id;
    }
    // The returned function captures this, so it must not outlive the SGainProject. An id without
    // an entry in the table counts as silent, with a peak of 0.
    TabLogic::StrokePeak PeakOf()
    {
        return [this](const CStroke& stroke) {
            const auto found = peaks.find(stroke.GetId());
            return found == peaks.end() ? 0.0f : found->second;
        };
    }
    double Gain(int id) { return Get().GetStroke(id)->GetParam(kStrokeGain).GetNumber(); }
    // Delivers the posted notifications; answers how many arrived.
    int Deliver()
    {
        // The view's counter runs on for the life of the project, so the answer is the difference
        // across the event processing. Tests also call this after their setup and drop the answer,
        // which keeps the setup's own notifications out of the next count. It needs a wxAppConsole
        // instance to exist.
        const int before = view.m_syncs;
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        return view.m_syncs - before;
    }
    // Dereferences the lookup without a check, so key must be the root key of an existing zone.
    // After a transpose or a move, the old key no longer names that zone.
    CZone& Zone(int key) { return *Get().GetZoneByRootKey(key); }
    // Focuses the zone on key through its first sample.
    void Focus(int key) { Get().FocusStroke((*Zone(key).StrokeBegin())->GetId(), false); }
};

// Amplitude ratios: 9 dB is 10^(9/20), about 2.818, and -9 dB is its reciprocal, about 0.355.
const double kPlus9dB = std::pow(10.0, 0.45);
const double kMinus9dB = std::pow(10.0, -0.45);

TEST(NormalizeGains, LevelsAndLimits)
{
    struct SCase {
        const char* name;
        std::vector<float> peaks;
        std::vector<double> gains;
        double instrumentGain;
    };
    // The mean peak over the loudest, each gain the mean over its own peak within ±9 dB.
    const SCase cases[] = {
        {"equal peaks keep unity", {0.5f, 0.5f, 0.5f}, {1.0, 1.0, 1.0}, 1.0},
        {"a quarter of the mean is held at +9 dB, not +12", {0.5f, 0.5f, 0.5f, 0.1f}, {0.8, 0.8, 0.8, kPlus9dB},
         0.5 / 0.4},
        {"a sample far above the mean is held at -9 dB", {0.95f, 0.025f, 0.025f}, {kMinus9dB, kPlus9dB, kPlus9dB},
         0.95 / (1.0 / 3.0)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SGainProject p;
        std::vector<int> ids;
        for (size_t i = 0; i < c.peaks.size(); ++i)
            ids.push_back(p.Add(40 + 5 * int(i), c.peaks[i]));
        // Empties the queue of what adding the samples posted; otherwise the count of one below
        // would include it.
        p.Deliver();
        ASSERT_TRUE(TabLogic::NormalizeStrokeGains(p.Get(), p.PeakOf()));
        EXPECT_EQ(p.Deliver(), 1);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_NEAR(p.Gain(ids[i]), std::clamp(c.gains[i], kMinus9dB, kPlus9dB), 1e-5) << "sample " << i;
        // The tolerance is needed because the peaks are floats: 0.1f and 0.95f are not exactly the
        // doubles that the expected values are worked out from.
        EXPECT_NEAR(p.Get().GetGain(), c.instrumentGain, 1e-5);
    }
}

TEST(NormalizeGains, LoudestCountsOnlyEnabledSamplesOfEnabledZones)
{
    SGainProject p;
    const int quiet = p.Add(40, 0.2f);
    const int loudDisabled = p.Add(50, 0.8f, false);
    const int loudInDisabledZone = p.Add(60, 0.8f);
    // The sample on key 60 keeps its own enabled flag, so this case tests the zone's switch apart
    // from the sample's. If either 0.8 peak counted as the loudest, the instrument gain would be
    // 0.8 / 0.6 = 1.33 instead of 0.33.
    p.Get().SetZoneEnabledRaw(p.Zone(60), false, false);
    p.Deliver();
    ASSERT_TRUE(TabLogic::NormalizeStrokeGains(p.Get(), p.PeakOf()));
    // Mean 0.6 over all three; the loudest usable peak is the quiet one.
    EXPECT_NEAR(p.Get().GetGain(), 0.2 / 0.6, 1e-5);
    // The mean over its own peak is 0.6 / 0.2 = 3, above the upper limit of about 2.818, so the
    // limit applies here too.
    EXPECT_NEAR(p.Gain(quiet), kPlus9dB, 1e-5);
    EXPECT_NEAR(p.Gain(loudDisabled), 0.75, 1e-5) << "every sample is normalised";
    EXPECT_NEAR(p.Gain(loudInDisabledZone), 0.75, 1e-5);
}

TEST(NormalizeGains, SilenceChangesNothing)
{
    struct SCase {
        const char* name;
        std::vector<float> peaks;
        std::vector<bool> enabled;
    };
    // In the second case the mean is 0.35 and not zero, but the loudest usable peak is 0, which
    // would give an instrument gain of 0 and mute everything. Normalising has to refuse on the
    // loudest enabled peak, not just on the mean. With no samples there is no mean to divide by.
    const SCase cases[] = {
        {"every sample silent", {0.0f, 0.0f}, {true, true}},
        {"every enabled sample silent", {0.0f, 0.7f}, {true, false}},
        {"no samples", {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SGainProject p;
        std::vector<int> ids;
        for (size_t i = 0; i < c.peaks.size(); ++i)
            ids.push_back(p.Add(40 + 5 * int(i), c.peaks[i], c.enabled[i]));
        p.Deliver();
        // A false answer goes with no edit at all: no notification, the instrument gain still at
        // 1.0 and each sample still at the 0.5 that Add gave it.
        EXPECT_FALSE(TabLogic::NormalizeStrokeGains(p.Get(), p.PeakOf()));
        EXPECT_EQ(p.Deliver(), 0);
        EXPECT_EQ(p.Get().GetGain(), 1.0);
        for (int id : ids)
            EXPECT_EQ(p.Gain(id), 0.5);
    }
}

TEST(NormalizeGains, SilentSampleKeepsItsGain)
{
    SGainProject p;
    const int silent = p.Add(40, 0.0f);
    const int loud = p.Add(50, 0.6f);
    {
        CSyncScope scope(p.Get());
        // 0.7 differs from the 0.5 of Add and from unity, so a gain that was reset or recomputed
        // would show. Mean over peak has no finite value for a peak of 0, which is why the sample
        // must be left out of the gain step.
        p.Get().SetStrokeParam(*p.Get().GetStroke(silent), kStrokeGain, CParamValue::Real(0.7), EStrokeSet::kPlain);
    }
    p.Deliver();
    ASSERT_TRUE(TabLogic::NormalizeStrokeGains(p.Get(), p.PeakOf()));
    EXPECT_EQ(p.Gain(silent), 0.7);
    EXPECT_FALSE(std::isnan(p.Gain(silent)));
    // The silent sample still counts in the mean: (0 + 0.6) / 2 = 0.3, so the loud one gets 0.3 /
    // 0.6 = 0.5 and the instrument 0.6 / 0.3 = 2.
    EXPECT_NEAR(p.Gain(loud), 0.5, 1e-6);
    EXPECT_NEAR(p.Get().GetGain(), 2.0, 1e-6);
}

TEST(InstrumentResets, EachIsOneNotification)
{
    SGainProject p;
    const int a = p.Add(40, 0.5f);
    const int b = p.Add(50, 0.5f);
    {
        // Each value set in this block is away from its reset value, so every reset below has
        // something to change. The inner braces end the scope before Deliver is called.
        CSyncScope scope(p.Get());
        for (int id : {a, b}) {
            p.Get().SetStrokeParam(*p.Get().GetStroke(id), kStrokeGain, CParamValue::Real(2.0), EStrokeSet::kPlain);
            p.Get().SetStrokeParam(*p.Get().GetStroke(id), kStrokeDetune, CParamValue::Int(12), EStrokeSet::kPlain);
        }
        p.Get().SetInstrumentParamValue(kInstGain, CParamValue::Real(0.5));
        p.Get().SetInstrumentParamValue(kInstDetune, CParamValue::Int(-7));
        // The eight values are reached by adding to the first id, so their parameter ids must stay
        // consecutive.
        for (int i = 0; i < 8; ++i)
            p.Get().SetInstrumentParamValue(kInstMacroSpinCtrlVal0 + i, CParamValue::Real(0.25));
        // None of these keys holds a sample; the samples sit on 40 and 50. The keyboard reset
        // therefore has to reach notes across the keyboard, not just those with zones.
        for (int key : {20, 60, 100})
            p.Get().SetNoteParam(key, kNoteGain, CParamValue::Real(0.3));
    }
    p.Deliver();

    TabLogic::ResetStrokeGains(p.Get());
    EXPECT_EQ(p.Deliver(), 1);
    EXPECT_EQ(p.Get().GetGain(), 1.0);
    EXPECT_EQ(p.Gain(a), 1.0);
    EXPECT_EQ(p.Gain(b), 1.0);

    TabLogic::ResetStrokeDetunes(p.Get());
    EXPECT_EQ(p.Deliver(), 1);
    EXPECT_EQ(p.Get().GetDetune(), 0);
    for (int id : {a, b})
        EXPECT_EQ(p.Get().GetStroke(id)->GetParam(kStrokeDetune).AsInt(), 0);

    TabLogic::ResetKeyboardGain(p.Get());
    EXPECT_EQ(p.Deliver(), 1) << "every note's reset in the one scope";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.Get().GetInstrumentParam(kInstMacroSpinCtrlVal0 + i), 1.0);
    for (int key : {20, 60, 100})
        EXPECT_EQ(p.Get().GetNote(key)->GetParam(kNoteGain).GetNumber(),
                  p.Get().GetDefaultNote().GetParam(kNoteGain).GetNumber());
}

TEST(InstrumentMap, OneZonePerIntervalInOneNotification)
{
    SGainProject p;
    for (int key = 36; key < 72; key += 3)
        p.Add(key, 0.5f);
    p.Deliver();
    TabLogic::MapZonesByInterval(p.Get(), 12);
    EXPECT_EQ(p.Deliver(), 1);
    std::vector<int> enabled;
    // Zones that the mapping switches off stay in the project, so the walk covers all of them and
    // picks the enabled ones by their flag.
    for (auto zone = p.Get().GetZoneBegin(); zone != p.Get().GetZoneEnd(); ++zone)
        if ((*zone)->GetParam(kZoneIsEnabled).AsBool())
            enabled.push_back((*zone)->GetParam(kZoneRootKey).AsInt());
    // One per group of twelve keys, the groups starting half an octave below the lowest root.
    std::sort(enabled.begin(), enabled.end());
    // The lowest root is 36, so the groups are 30-41, 42-53, 54-65 and 66-77. The zone left
    // enabled in each is the one with the highest root: 39 out of 36 and 39, 51 out of 42 to 51,
    // 63 out of 54 to 63, and 69 out of 66 and 69.
    ASSERT_EQ(enabled, (std::vector<int>{39, 51, 63, 69}));
    // The enabled zones' ranges meet without a gap.
    for (size_t i = 0; i + 1 < enabled.size(); ++i)
        EXPECT_EQ(p.Zone(enabled[i]).GetParam(kZoneTopNote).AsInt() + 1,
                  p.Zone(enabled[i + 1]).GetParam(kZoneBtmNote).AsInt());
}

// Every zone moves by the semitones, one notification a move; no move, no notification.
TEST(InstrumentTranspose, EveryZoneMovesInOneNotification)
{
    SGainProject p;
    for (int key : {48, 60, 72})
        p.Add(key, 0.5f);
    p.Deliver();
    // Sorted, so that the comparison does not depend on the order in which the project holds its
    // zones.
    const auto roots = [&p] {
        std::vector<int> keys;
        for (auto zone = p.Get().GetZoneBegin(); zone != p.Get().GetZoneEnd(); ++zone)
            keys.push_back((*zone)->GetParam(kZoneRootKey).AsInt());
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // The cases run one after another on the same project, so each expected list builds on the one
    // before: 48 goes to 60, 59, 59 and then 47. Reordering or removing a case changes the later
    // ones.
    const struct {
        int semitones;
        std::vector<int> roots;
    } cases[] = {{12, {60, 72, 84}}, {-1, {59, 71, 83}}, {0, {59, 71, 83}}, {-12, {47, 59, 71}}};
    for (const auto& c : cases) {
        TabLogic::TransposeInstrument(p.Get(), c.semitones);
        // The roots are read before Deliver: the edit itself takes effect at once, and just the
        // notification waits in the event queue.
        EXPECT_EQ(roots(), c.roots) << c.semitones;
        EXPECT_EQ(p.Deliver(), c.semitones == 0 ? 0 : 1) << c.semitones;
    }
}

TEST(InstrumentNotes, StepFocusNoteDetune)
{
    SGainProject p;
    p.Add(60, 0.5f);
    p.Focus(60);
    ASSERT_TRUE(p.Get().IsFocusValid());
    ASSERT_EQ(p.Get().GetFocusNoteKey(), 60);
    p.Deliver();
    // The steps add up on the one note, 0, 1, 2, 1, 0, -1, and the last one shows that the detune
    // goes below zero instead of stopping there.
    for (const auto& [step, expected] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {-1, 1}, {-1, 0}, {-1, -1}}) {
        TabLogic::StepFocusNoteDetune(p.Get(), step);
        EXPECT_EQ(p.Get().GetNote(60)->GetParam(kNoteDetune).AsInt(), expected);
    }
    // Without a focus the step has no note to act on, so key 60 keeps the -1 that the loop left.
    p.Get().ClearFocus();
    TabLogic::StepFocusNoteDetune(p.Get(), 1);
    EXPECT_EQ(p.Get().GetNote(60)->GetParam(kNoteDetune).AsInt(), -1);
}

// The focused sample's zone controls: its root key moves it to a free key, its top note and
// its switch need a focus; the play mode only where the sample format has one.
TEST(InstrumentFocusEdits, RootKeyTopNoteSwitchAndPlayMode)
{
    SGainProject p;
    const int a = p.Add(48, 0.5f);
    p.Add(60, 0.5f);
    p.Get().FocusStroke(a, true);
    ASSERT_TRUE(p.Get().IsFocusValid());
    // Looks the zone up through the sample on every call, so the answer follows the sample through
    // each move.
    const auto root = [&] { return p.Get().GetStrokeZone(a)->GetParam(kZoneRootKey).AsInt(); };
    TabLogic::MoveFocusStrokeToKey(p.Get(), 48, ESearch::kUp);
    EXPECT_EQ(48, root()) << "its own key: nothing";
    TabLogic::MoveFocusStrokeToKey(p.Get(), 60, ESearch::kUp);
    // Checks just the direction of the search, as key 60 belongs to the other sample; the exact
    // key is left open.
    EXPECT_GT(root(), 60) << "a taken key: the next free one up";
    TabLogic::MoveFocusStrokeToKey(p.Get(), 55, ESearch::kDown);
    EXPECT_EQ(55, root());
    TabLogic::SetFocusZoneTopNote(p.Get(), 58);
    EXPECT_EQ(58, p.Get().GetStrokeZone(a)->GetParam(kZoneTopNote).AsInt());
    TabLogic::SetFocusStrokeEnabled(p.Get(), false);
    EXPECT_FALSE(p.Get().GetStroke(a)->GetParam(kStrokeIsEnabled).AsBool());

    struct SCase {
        int format;
        int mode;
    };
    for (const SCase& c : {SCase{1, 0}, SCase{5, 0}, SCase{3, 1}, SCase{4, 1}}) {
        // Puts the mode back to 0 before each case, so that a 1 left by an earlier format cannot
        // pass for a result. Formats 3 and 4 take the mode; for 1 and 5 the call leaves it at 0.
        p.Get().SetZoneParam(*p.Get().GetStrokeZone(a), kZoneZoneMode, CParamValue::Int(0));
        // SetZonesPlayMode is given no zone, so the selection is set explicitly to the one that is
        // checked.
        p.Get().SetSelection(ESelection::kZones, {p.Get().GetStrokeZone(a)->GetId()});
        TabLogic::SetZonesPlayMode(p.Get(), 1, c.format);
        EXPECT_EQ(c.mode, p.Get().GetStrokeZone(a)->GetParam(kZoneZoneMode).AsInt()) << c.format;
    }

    // The three calls below ask for 70, 59 and true, each different from the present 55, 58 and
    // false, so an edit made without a focus would show.
    p.Get().ClearFocus();
    TabLogic::MoveFocusStrokeToKey(p.Get(), 70, ESearch::kUp);
    TabLogic::SetFocusZoneTopNote(p.Get(), 59);
    TabLogic::SetFocusStrokeEnabled(p.Get(), true);
    EXPECT_EQ(55, root());
    EXPECT_EQ(58, p.Get().GetStrokeZone(a)->GetParam(kZoneTopNote).AsInt());
    EXPECT_FALSE(p.Get().GetStroke(a)->GetParam(kStrokeIsEnabled).AsBool());
}

// The category and sub-category each in its parameter's own type, in one notification.
TEST(InstrumentCategory, BothValuesInOneNotification)
{
    SGainProject p;
    p.Deliver();
    // The types are read before the edit and compared after it, so the test fixes no particular
    // type. The values are compared through GetNumber for the same reason.
    const auto typeOf = [&](int32_t param) { return p.Get().GetInstrumentParamValue(param).GetType(); };
    const auto categoryType = typeOf(kInstCategoryCategory);
    const auto subType = typeOf(kInstCategorySubCategory);
    TabLogic::SetSoundCategory(p.Get(), 3, 17);
    EXPECT_EQ(1, p.Deliver());
    EXPECT_EQ(3.0, p.Get().GetInstrumentParamValue(kInstCategoryCategory).GetNumber());
    EXPECT_EQ(17.0, p.Get().GetInstrumentParamValue(kInstCategorySubCategory).GetNumber());
    EXPECT_EQ(categoryType, typeOf(kInstCategoryCategory));
    EXPECT_EQ(subType, typeOf(kInstCategorySubCategory));
}

TEST(EqualizerEdits, TimeStepsStayWithinASecond)
{
    struct SCase {
        double start;
        double delta;
        double expected;
    };
    // The expected values imply a fine step of 0.005 and a coarse one of 0.05. So 0.998 + 0.005 =
    // 1.003 is held at 1, and 0.03 - 0.05 = -0.02 is held at 0.
    const SCase cases[] = {
        {0.998, TabLogic::kFineTimeStep, 1.0},   {0.03, -TabLogic::kCoarseTimeStep, 0.0},
        {0.5, TabLogic::kCoarseTimeStep, 0.55},  {0.0, -TabLogic::kFineTimeStep, 0.0},
        {0.1, TabLogic::kFineTimeStep, 0.105},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta);
        SGainProject p;
        p.Add(60, 0.5f);
        p.Add(72, 0.5f);
        CZone& focused = p.Zone(60);
        CZone& other = p.Zone(72);
        {
            CSyncScope scope(p.Get());
            for (CZone* zone : {&focused, &other})
                p.Get().SetZoneParam(*zone, kZoneEqMidVarGainAtcTime1, CParamValue::Real(c.start));
            p.Focus(60);
            // The second zone is selected but not focused, and it starts from the same time. A
            // step that followed the selection would move it as well.
            p.Get().Select(ESelection::kZones, other.GetId());
        }
        TabLogic::StepZoneTime(p.Get(), c.delta, kZoneEqMidVarGainAtcTime1);
        EXPECT_NEAR(focused.GetParam(kZoneEqMidVarGainAtcTime1).GetNumber(), c.expected, 1e-9);
        EXPECT_EQ(other.GetParam(kZoneEqMidVarGainAtcTime1).GetNumber(), c.start) << "only the focused zone";
    }
}

TEST(EqualizerEdits, ApplyBandOnAllCopiesOneBandToTheOtherEnabledZones)
{
    SGainProject p;
    for (int key : {40, 50, 60, 70})
        p.Add(key, 0.5f);
    CProject& project = p.Get();
    // The band index counts from zero, so 1 is the second band. The values in source are matched
    // to these parameter ids by position.
    const std::array<int32_t, 7>& band2 = TabLogic::ZoneBandParams(1);
    const double source[7] = {6.0, 2500.0, 3.0, 1.0, 1.0, 0.25, 0.75};
    {
        CSyncScope scope(project);
        for (size_t i = 0; i < band2.size(); ++i)
            project.SetZoneParam(p.Zone(50), band2[i], CParamValue::Real(source[i]));
        // Two values outside the band are changed on the source zone only; if the copy took more
        // than the band's seven parameters, they would turn up in the other zones.
        project.SetZoneParam(p.Zone(50), kZoneEqMidGain0, CParamValue::Real(-5.0));
        project.SetZoneParam(p.Zone(50), kZoneEqLowCutFreq, CParamValue::Real(300.0));
        project.SetZoneEnabledRaw(p.Zone(70), false, false);
        p.Focus(50);
    }
    p.Deliver();
    // Copies, not references, so they keep the state from before the edit. The one of key 40 also
    // serves as the baseline for key 60, since Add set up both the same way.
    const CZone before70(p.Zone(70));
    const CZone before40(p.Zone(40));

    // The answer is the number of zones written: 40 and 60. The source zone 50 and the disabled
    // zone 70 are not counted.
    EXPECT_EQ(TabLogic::ApplyZoneBandOnAll(project, 1, nullptr), 2);
    EXPECT_EQ(p.Deliver(), 1);
    for (int key : {40, 60}) {
        SCOPED_TRACE(key);
        // Compares with what the source zone holds, not with the source array, so the check is
        // purely that the zones agree.
        for (size_t i = 0; i < band2.size(); ++i)
            EXPECT_EQ(p.Zone(key).GetParam(band2[i]).GetNumber(), p.Zone(50).GetParam(band2[i]).GetNumber());
        EXPECT_EQ(p.Zone(key).GetParam(kZoneEqMidGain0).GetNumber(), before40.GetParam(kZoneEqMidGain0).GetNumber());
        EXPECT_EQ(p.Zone(key).GetParam(kZoneEqLowCutFreq).GetNumber(),
                  before40.GetParam(kZoneEqLowCutFreq).GetNumber());
    }
    for (int32_t param : band2)
        EXPECT_EQ(p.Zone(70).GetParam(param).GetNumber(), before70.GetParam(param).GetNumber()) << "disabled zone";

    project.ClearFocus();
    // Clears away anything that dropping the focus posted, so the zero below speaks for the band
    // copy alone. Without a focused zone there is nothing to copy from.
    p.Deliver();
    EXPECT_EQ(TabLogic::ApplyZoneBandOnAll(project, 1, nullptr), 0);
    EXPECT_EQ(p.Deliver(), 0);
}

TEST(InstrumentNames, FromProjectFileNames)
{
    struct SCase {
        const char* path;
        const char* main;
        const char* sub;
        const char* aux;
        int revision;
    };
    // The folder and the extension are dropped and the rest is split at the underscores. Three
    // parts fill main, sub and aux; with two, the second goes to aux and sub stays empty. A
    // trailing " 3.25" yields revision 25, while " 2.5" is also cut from the name but yields 0.
    const SCase cases[] = {
        {"/home/u/Projects/Warm_Pad_Soft.vsp", "Warm", "Pad", "Soft", 0},
        {"Warm_Pad_Soft 3.25.vsp", "Warm", "Pad", "Soft", 25},
        {"Warm_Pad_Soft 2.5.vsp", "Warm", "Pad", "Soft", 0},
        {"Piano.vsp", "Piano", "", "", 0},
        {"Lead_Saw", "Lead", "", "Saw", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        const TabLogic::SInstrumentNames names = TabLogic::NamesFromProjectName(c.path);
        EXPECT_EQ(names.main, c.main);
        EXPECT_EQ(names.sub, c.sub);
        EXPECT_EQ(names.aux, c.aux);
        EXPECT_EQ(names.revision, c.revision);
    }
    EXPECT_EQ(TabLogic::FormatSuffix(1), " v");
    EXPECT_EQ(TabLogic::FormatSuffix(3), " 3.");
    TabLogic::SInstrumentNames names;
    names.main = "Warm";
    names.sub = "Pad";
    names.aux = "Soft";
    names.revision = 25;
    // The full name here joins main and aux and leaves out sub, then adds the suffix for 3 and the
    // revision: "Warm_Soft" + " 3." + "25".
    EXPECT_EQ(TabLogic::PreviewNames(names, 0, 0, 3).fullName, "Warm_Soft 3.25");
}

}  // namespace
