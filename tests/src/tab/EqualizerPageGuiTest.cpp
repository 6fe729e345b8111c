// The equaliser page in a frame over a current project: its control binding and ranges, the
// time steps on the focused zone alone, "Apply On All", the enabling rules, the frequency
// text, and a band edited and a step clicked through the X server.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "audio/AStroke.h"
#include "project/ParamIds.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/PageContext.h"
#include "tests/src/tab/PageFakes.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/src/tab/logic/EngineProject.h"
#include "widgets/ArrowSpinButton.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrldB.h"

namespace {

using namespace PageTest;
using namespace Project;

// Marks the empty half of a row in the binding table, where a control belongs to a zone or to the
// instrument but not to both. It is tested before a lookup and is never put in the sets of bound
// ids, so the sweep over ids can start at -1 and expect no control there.
constexpr int kNone = -1;

// Four zones (48, 60, 72, 84) of a short sine each; the one at 60 focused.
class EqualizerPage : public testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests may use m_page and the
    // focused zone without checking them again. The page is fetched and sized first, the strokes
    // come next, and the focus comes last because it needs a stroke's id.
    void SetUp() override
    {
        // The harness hands out a general page; the cast gives access to the equaliser page's own
        // accessors and yields null for a page of another class.
        m_page = dynamic_cast<CTabEqualizer*>(h.Page());
        ASSERT_NE(m_page, nullptr);
        // The whole page on screen, none of its controls squeezed.
        h.Frame()->SetClientSize(m_page->GetBestSize());
        h.Frame()->Layout();
        // The sine is tuned to its key, counted from 220 Hz at key 57: key 60 gives 220 *
        // 2^(3/12), about 261.6 Hz, and key 48 about 130.8 Hz. The rendering test puts an
        // equaliser band on exactly this pitch.
        for (int key : {48, 60, 72, 84})
            m_ids.push_back(h.AddStroke("Pad " + std::to_string(key), key, 220.0 * std::pow(2.0, (key - 57) / 12.0)));
        // Ids are stored in the order of creation, so index 1 is the stroke on key 60. Changing
        // the list of keys above moves the focus unless this index follows.
        ASSERT_TRUE(h.Edit([&] { h.Project().FocusStroke(m_ids[1], false); }));
        ASSERT_TRUE(h.Project().IsFocusValid());
    }
    // The lookup result is dereferenced at once, so the key must be one of the four that SetUp
    // created.
    CZone& Zone(int key) { return *h.Project().GetZoneByRootKey(key); }
    // Reads the project and not the control, so an expectation on it proves that an edit arrived
    // in the model. Switches come back as 0.0 or 1.0.
    double ZoneValue(int key, int32_t param) { return Zone(key).GetParam(param).GetNumber(); }
    // A real value, or a switch (the parameter's own type).
    void SetZoneValues(std::initializer_list<int> keys, int32_t param, double value)
    {
        // The type is asked of the zone on 60, whichever keys are passed. For a switch a value of
        // 0.0 becomes false and anything else true; other parameters take the number as it is.
        const bool flag = Zone(60).GetParam(param).GetType() == EParamType::kFlag;
        const CParamValue typed = flag ? CParamValue::Flag(value != 0.0) : CParamValue::Real(value);
        // One scope spans the whole loop and closes before the lambda returns. A failing ASSERT
        // leaves this helper alone: the calling test is marked as failed but carries on.
        ASSERT_TRUE(h.Edit([&] {
            CSyncScope scope(h.Project());
            for (int key : keys)
                h.Project().SetZoneParam(Zone(key), param, typed);
        }));
    }
    void SelectZones(std::initializer_list<int> keys)
    {
        // Selects zone by zone without clearing what was selected before, so repeated calls in one
        // test add up.
        ASSERT_TRUE(h.Edit([&] {
            CSyncScope scope(h.Project());
            for (int key : keys)
                h.Project().Select(ESelection::kZones, Zone(key).GetId());
        }));
    }
    template <class T>
    T* Find(const char* name)
    {
        // ASSERT cannot be used in a function that returns a value, so a missing control is
        // recorded as a failure and null is returned. Callers that go on to dereference the result
        // need their own ASSERT to stop the test.
        T* control = Control<T>(m_page, name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Declared first, so it is built before the other members and destroyed after them; the page
    // pointer below is not deleted by the fixture.
    CPageHarness h{"CTabEqualizer"};
    CTabEqualizer* m_page = nullptr;
    // Stroke ids in the order of the keys 48, 60, 72, 84.
    std::vector<int> m_ids;
};

TEST_F(EqualizerPage, EveryControlBoundToItsParameter)
{
    // A row names a control by its resource name, gives its parameter on one of the two sides, and
    // tells which control class it must have.
    struct SRow {
        const char* name;
        int zoneParam;
        int instrumentParam;
        const char* kind;
    };
    const SRow rows[] = {
        {"ID_CHECKBOX_STEREOIMAGE_ENABLE", kZoneImagingEnable, kNone, "check"},
        {"ID_SPIN_STEREOIMAGE_LEFT", kZoneImagingL, kNone, "real"},
        {"ID_SPIN_STEREOIMAGE_RIGHT2LEFT", kZoneImagingR2L, kNone, "real"},
        {"ID_SPIN_STEREOIMAGE_LEFT2RIGHT", kZoneImagingL2R, kNone, "real"},
        {"ID_SPIN_STEREOIMAGE_RIGHT", kZoneImagingR, kNone, "real"},
        {"ID_SPIN_ZONEEQ_LOWCUT_FREQ", kZoneEqLowCutFreq, kNone, "freq"},
        {"ID_CHECKBOX_ZONEEQ_LOWCUT_ENABLE", kZoneEqLowCutEnable, kNone, "check"},
        {"ID_SPIN_ZONEEQ_BAND1_GAIN", kZoneEqMidGain0, kNone, "db"},
        {"ID_SPIN_ZONEEQ_BAND1_FREQ", kZoneEqMidFreq0, kNone, "freq"},
        {"ID_SPIN_ZONEEQ_BAND1_Q", kZoneEqMidQ0, kNone, "real"},
        {"ID_CHECKBOX_ZONEEQ_BAND1_ENABLE", kZoneEqMidEnable0, kNone, "check"},
        {"ID_SPIN_ZONEEQ_BAND2_GAIN", kZoneEqMidGain1, kNone, "db"},
        {"ID_SPIN_ZONEEQ_BAND2_FREQ", kZoneEqMidFreq1, kNone, "freq"},
        {"ID_SPIN_ZONEEQ_BAND2_Q", kZoneEqMidQ1, kNone, "real"},
        {"ID_CHECKBOX_ZONEEQ_BAND2_ENABLE", kZoneEqMidEnable1, kNone, "check"},
        {"ID_SPIN_ZONEEQ_BAND3_GAIN", kZoneEqMidGain2, kNone, "db"},
        {"ID_SPIN_ZONEEQ_BAND3_FREQ", kZoneEqMidFreq2, kNone, "freq"},
        {"ID_SPIN_ZONEEQ_BAND3_Q", kZoneEqMidQ2, kNone, "real"},
        {"ID_CHECKBOX_ZONEEQ_BAND3_ENABLE", kZoneEqMidEnable2, kNone, "check"},
        {"ID_SPIN_ZONEEQ_HICUT_FREQ", kZoneEqHiCutFreq, kNone, "freq"},
        {"ID_CHECKBOX_ZONEEQ_HICUT_ENABLE", kZoneEqHiCutEnable, kNone, "check"},
        {"ID_CHECKBOX_ZONEEQ_BAND1_VARGAIN_ENABLE", kZoneEqMidVarGainEn0, kNone, "check"},
        {"ID_CHECKBOX_ZONEEQ_BAND2_VARGAIN_ENABLE", kZoneEqMidVarGainEn1, kNone, "check"},
        {"ID_CHECKBOX_ZONEEQ_BAND3_VARGAIN_ENABLE", kZoneEqMidVarGainEn2, kNone, "check"},
        {"ID_SPIN_DOCEQ_LOWCUT_FREQ", kNone, kInstEqLowCutFreq, "freq"},
        {"ID_CHECKBOX_DOCEQ_LOWCUT_ENABLE", kNone, kInstEqLowCutEnable, "check"},
        {"ID_SPIN_DOCEQ_BAND1_GAIN", kNone, kInstEqMidGain0, "db"},
        {"ID_SPIN_DOCEQ_BAND1_FREQ", kNone, kInstEqMidFreq0, "freq"},
        {"ID_SPIN_DOCEQ_BAND1_Q", kNone, kInstEqMidQ0, "real"},
        {"ID_CHECKBOX_DOCEQ_BAND1_ENABLE", kNone, kInstEqMidEnable0, "check"},
        {"ID_SPIN_DOCEQ_BAND2_GAIN", kNone, kInstEqMidGain1, "db"},
        {"ID_SPIN_DOCEQ_BAND2_FREQ", kNone, kInstEqMidFreq1, "freq"},
        {"ID_SPIN_DOCEQ_BAND2_Q", kNone, kInstEqMidQ1, "real"},
        {"ID_CHECKBOX_DOCEQ_BAND2_ENABLE", kNone, kInstEqMidEnable1, "check"},
    };
    // Collects the ids the table accounts for, so that the sweep after it can demand null for the
    // rest.
    std::set<int> zoneBound, instrumentBound;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        wxWindow* control = Find<wxWindow>(row.name);
        ASSERT_NE(control, nullptr);
        const std::string kind = row.kind;
        // These four lines compare in both directions: a "db" row must be a dB control and must
        // also not be one of the other three. This holds only while the spin control classes do
        // not derive from one another; a dB control derived from the plain real one would fail on
        // the "real" line.
        EXPECT_EQ(kind == "check", dynamic_cast<wxCheckBox*>(control) != nullptr);
        EXPECT_EQ(kind == "freq", dynamic_cast<Widgets::CSpinCtrlFreq*>(control) != nullptr);
        EXPECT_EQ(kind == "db", dynamic_cast<Widgets::CSpinCtrldB*>(control) != nullptr);
        EXPECT_EQ(kind == "real", dynamic_cast<Widgets::CSpinCtrlDouble*>(control) != nullptr);
        if (row.zoneParam != kNone) {
            // The page must answer with the very object found by name, not just with a control of
            // the same class.
            EXPECT_EQ(m_page->GetZoneParamControl(row.zoneParam), control);
            zoneBound.insert(row.zoneParam);
        }
        if (row.instrumentParam != kNone) {
            EXPECT_EQ(m_page->GetInstrumentParamControl(row.instrumentParam), control);
            instrumentBound.insert(row.instrumentParam);
        }
    }
    // Every other id answers none (the time parameters among them: only the steps write those).
    for (int param = -1; param < 120; ++param) {
        // The sweep runs from -1 to 119. A control bound to a parameter that the table lacks fails
        // here, so a newly bound control needs a new row. Ids from 120 upwards are not looked at.
        if (!zoneBound.count(param)) {
            EXPECT_EQ(m_page->GetZoneParamControl(param), nullptr) << "zone " << param;
        }
        if (!instrumentBound.count(param)) {
            EXPECT_EQ(m_page->GetInstrumentParamControl(param), nullptr) << "instrument " << param;
        }
    }
    EXPECT_NE(dynamic_cast<CTopPanel*>(m_page->GetTopPanel()), nullptr);
    // The accessor and the resource name must lead to the same object.
    EXPECT_EQ(m_page->GetTopPanel(), Find<CTopPanel>("ID_SAMPLIB_STYLE_TOPPANEL"));
    // The hidden panels.
    for (const char* name : {"ID_PANEL_STROKE_FREQ", "ID_PANEL_STEREO_IMAGING", "ID_PANEL_EQ_BAND1_TIME",
                             "ID_PANEL_EQ_BAND2_TIME", "ID_PANEL_EQ_BAND3_TIME"}) {
        wxWindow* panel = Find<wxWindow>(name);
        ASSERT_NE(panel, nullptr);
        // IsShown reads the panel's own flag and not that of its parents, so the panel itself has
        // to be hidden. The controls inside still exist and can be found by name.
        EXPECT_FALSE(panel->IsShown()) << name;
    }
}

TEST_F(EqualizerPage, ControlRanges)
{
    struct SRow {
        const char* name;
        double low;
        double high;
    };
    // A sample of the frequency controls with their limits in Hz: the low cuts, some of the bands
    // and the high cut have different ranges.
    const SRow freqs[] = {
        {"ID_SPIN_ZONEEQ_LOWCUT_FREQ", 20, 1000}, {"ID_SPIN_DOCEQ_LOWCUT_FREQ", 20, 1000},
        {"ID_SPIN_ZONEEQ_BAND1_FREQ", 25, 15000}, {"ID_SPIN_ZONEEQ_BAND3_FREQ", 25, 15000},
        {"ID_SPIN_DOCEQ_BAND2_FREQ", 25, 15000},  {"ID_SPIN_ZONEEQ_HICUT_FREQ", 2000, 20000},
    };
    for (const SRow& row : freqs) {
        SCOPED_TRACE(row.name);
        auto* spin = Find<Widgets::CSpinCtrlFreq>(row.name);
        ASSERT_NE(spin, nullptr);
        // 1 Hz lies below and 1e6 Hz above the limits in the table. A frequency control does not
        // refuse such a value but moves it to the nearer end, so the high cut reads 2000 and then
        // 20000.
        spin->SetValue(1.0);
        EXPECT_EQ(spin->GetValue(), row.low);
        spin->SetValue(1e6);
        EXPECT_EQ(spin->GetValue(), row.high);
    }
    for (const char* name : {"ID_SPIN_ZONEEQ_BAND2_GAIN", "ID_SPIN_DOCEQ_BAND1_GAIN"}) {
        SCOPED_TRACE(name);
        auto* spin = Find<Widgets::CSpinCtrldB>(name);
        ASSERT_NE(spin, nullptr);
        // The gain controls clamp as well, to 24 dB either way.
        spin->SetValue(-100.0);
        EXPECT_EQ(spin->GetValue(), -24.0);
        spin->SetValue(100.0);
        EXPECT_EQ(spin->GetValue(), 24.0);
    }
    const SRow reals[] = {
        {"ID_SPIN_ZONEEQ_BAND1_Q", 0.5, 10}, {"ID_SPIN_DOCEQ_BAND2_Q", 0.5, 10},
        {"ID_SPIN_STEREOIMAGE_LEFT", 0, 2},  {"ID_SPIN_STEREOIMAGE_RIGHT", 0, 2},
    };
    for (const SRow& row : reals) {
        SCOPED_TRACE(row.name);
        auto* spin = Find<Widgets::CSpinCtrlDouble>(row.name);
        ASSERT_NE(spin, nullptr);
        // The plain real controls refuse instead of clamping: SetValue returns false and the
        // earlier value stays. For a Q, 10 is taken, 10.5 and 0.2 are turned down, and the control
        // still reads 10.
        EXPECT_TRUE(spin->SetValue(row.high));
        EXPECT_FALSE(spin->SetValue(row.high + 0.5));
        EXPECT_FALSE(spin->SetValue(row.low - 0.3));
        EXPECT_EQ(spin->GetValue(), row.high);
    }
    // Unlike the refused values above, 0.05 lies within 0 to 2 and is accepted, yet it is stored
    // as 0.
    auto* stereo = Find<Widgets::CSpinCtrlDouble>("ID_SPIN_STEREOIMAGE_LEFT2RIGHT");
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->m_unit, "x");
    EXPECT_TRUE(stereo->SetValue(0.05));
    EXPECT_EQ(stereo->GetValue(), 0.0) << "below a tenth reads as 0";
}

TEST_F(EqualizerPage, TimeStepsChangeTheFocusedZoneOnly)
{
    // Both zones are selected and given the same values, so a step that wrongly went to the whole
    // selection would show on the zone at 72.
    SelectZones({60, 72});
    SetZoneValues({60, 72}, kZoneEqMidEnable0, 1.0);
    // The start values sit close to the ends of the range. A fine step is 0.005, so going up from
    // 0.998 would give 1.003 and must stop at 1.0; a coarse step down from 0.03 must stop at 0.
    SetZoneValues({60, 72}, kZoneEqMidVarGainAtcTime0, 0.998);
    SetZoneValues({60, 72}, kZoneEqMidVarGainDcyTime0, 0.03);
    auto* fineAttack = Find<wxWindow>("ID_SPINBUTTON_ZONEEQ_BAND1_VARGAIN_ATTACK");
    auto* coarseDecay = Find<wxWindow>("ID_SPINBUTTON_ZONEEQ_BAND1_VARGAIN_DECAY_TRANSPORT");
    ASSERT_NE(fineAttack, nullptr);
    ASSERT_NE(coarseDecay, nullptr);

    ASSERT_TRUE(h.Edit([&] { Arrow(fineAttack, true); }));
    EXPECT_EQ(ZoneValue(60, kZoneEqMidVarGainAtcTime0), 1.0);
    // The first argument counts bands from 0, so 0 is band 1; the second picks the decay text when
    // true and the attack text when false. The project holds seconds and the text shows
    // milliseconds, so 1.0 reads 1000ms.
    EXPECT_EQ(m_page->GetTimeText(0, false)->GetValue(), "1000ms");
    ASSERT_TRUE(h.Edit([&] { Arrow(coarseDecay, false); }));
    EXPECT_EQ(ZoneValue(60, kZoneEqMidVarGainDcyTime0), 0.0);
    EXPECT_EQ(m_page->GetTimeText(0, true)->GetValue(), "0ms");
    EXPECT_EQ(ZoneValue(72, kZoneEqMidVarGainAtcTime0), 0.998) << "a step reaches the focused zone alone";
    EXPECT_EQ(ZoneValue(72, kZoneEqMidVarGainDcyTime0), 0.03);

    // A control change reaches every selected zone.
    auto* gain = Find<Widgets::CSpinCtrldB>("ID_SPIN_ZONEEQ_BAND1_GAIN");
    ASSERT_NE(gain, nullptr);
    // The value is put into the control before the change event is sent, so 4.5 is already there
    // when the page handles the event.
    gain->SetValue(4.5);
    ASSERT_TRUE(h.Edit([&] { SendChange(gain, Widgets::EVT_SPINCTRL_DB); }));
    EXPECT_EQ(ZoneValue(60, kZoneEqMidGain0), 4.5);
    EXPECT_EQ(ZoneValue(72, kZoneEqMidGain0), 4.5);
    // Not selected, so the change passes it by.
    EXPECT_EQ(ZoneValue(48, kZoneEqMidGain0), 0.0);

    // An instrument control writes the instrument.
    auto* global = Find<wxCheckBox>("ID_CHECKBOX_DOCEQ_BAND2_ENABLE");
    ASSERT_TRUE(h.Edit([&] { Tick(global, true); }));
    // Parameter names count bands from 0 while control names count from 1: the switch of BAND2
    // writes the parameter ending in 1.
    EXPECT_EQ(h.Project().GetInstrumentParam(kInstEqMidEnable1), 1.0);
    EXPECT_TRUE(IsUsable(Find<wxWindow>("ID_SPIN_DOCEQ_BAND2_GAIN")));
    // A precondition for the two lines after it: they show that band 1 stays locked by its own
    // switch while band 2 is on.
    ASSERT_EQ(h.Project().GetInstrumentParam(kInstEqMidEnable0), 0.0);
    EXPECT_FALSE(IsUsable(Find<wxWindow>("ID_SPIN_DOCEQ_BAND1_GAIN")));
    EXPECT_FALSE(IsUsable(Find<wxWindow>("ID_SPIN_DOCEQ_BAND1_Q")));
    EXPECT_TRUE(IsUsable(Find<wxWindow>("ID_SPIN_DOCEQ_BAND2_Q")));
}

// A page handed a context edits that context's project, not the installed one; handed the
// standard context again, it edits the installed one.
TEST_F(EqualizerPage, EditsTheProjectOfItsContext)
{
    // Remembered before the second project is built, so that this manager can be installed again
    // whatever that construction does to the service.
    Project::CProjectManager* installed = Project::CProjectManager::Get();
    TabLogicTest::SEngineProject other;
    Kivo::TService<Project::CProjectManager>::Install(installed);  // the harness's stays installed
    ASSERT_TRUE(other.AddFocusedStroke("Other", 60));
    CZone& otherZone = *other.Get().GetZoneByRootKey(60);
    // Start values of both projects, since the step is judged by which of the two has moved.
    const double otherAttack = otherZone.GetParam(kZoneEqMidVarGainAtcTime0).GetNumber();
    const double attack = ZoneValue(60, kZoneEqMidVarGainAtcTime0);
    auto* band2 = Find<wxCheckBox>("ID_CHECKBOX_DOCEQ_BAND2_ENABLE");
    auto* fineAttack = Find<wxWindow>("ID_SPINBUTTON_ZONEEQ_BAND1_VARGAIN_ATTACK");
    ASSERT_NE(band2, nullptr);
    ASSERT_NE(fineAttack, nullptr);

    // From here on the page refers to a manager that lives on this test's stack. The checks up to
    // the switch back are EXPECTs, so a failing one cannot end the test with the page still
    // pointing at it.
    m_page->SetContext(TabLogic::CPageContext(&other.manager, nullptr));
    Tick(band2, true);
    Arrow(fineAttack, true);
    // These edits do not go through h.Edit, so events they left in the queue are delivered here,
    // before the values are read.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(other.Get().GetInstrumentParam(kInstEqMidEnable1), 1.0);
    EXPECT_GT(otherZone.GetParam(kZoneEqMidVarGainAtcTime0).GetNumber(), otherAttack);
    EXPECT_EQ(h.Project().GetInstrumentParam(kInstEqMidEnable1), 0.0);
    EXPECT_EQ(ZoneValue(60, kZoneEqMidVarGainAtcTime0), attack);

    // Must happen before the test ends: the other project is a local and is destroyed before the
    // fixture and its page.
    m_page->SetContext(TabLogic::CPageContext());
    ASSERT_TRUE(h.Edit([&] { Tick(band2, true); }));
    EXPECT_EQ(h.Project().GetInstrumentParam(kInstEqMidEnable1), 1.0);
}

TEST_F(EqualizerPage, ApplyOnAllCopiesTheBandToTheOtherEnabledZones)
{
    // Also records what the setup below may announce, which is why its texts are cleared just
    // before the click.
    CProgressRecorder progress;
    SetZoneValues({60}, kZoneEqMidEnable1, 1.0);
    SetZoneValues({60}, kZoneEqMidGain1, -7.5);
    SetZoneValues({60}, kZoneEqMidFreq1, 3300.0);
    // Band 1's gain and the low cut are changed as a counter-check: the button belongs to band 2
    // and must leave them uncopied.
    SetZoneValues({60}, kZoneEqMidGain0, 9.0);
    SetZoneValues({60}, kZoneEqLowCutFreq, 400.0);
    ASSERT_TRUE(h.Edit([&] { h.Project().SetZoneEnabledRaw(Zone(84), false, false); }));
    // Taken after the setup edits, so that the difference counts the click alone.
    const int syncs = m_page->GetSyncCount();
    progress.m_texts.clear();

    auto* button = Find<wxButton>("ID_BUTTON_APPLY_ZONE_BAND2_ON_ALL");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(h.Edit([&] {
        // The click is built by hand and ProcessEvent runs the handlers before it returns, so the
        // copying happens within the edit.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }));
    // Two zones receive the band, yet the page is synchronised once for the whole operation.
    EXPECT_EQ(m_page->GetSyncCount(), syncs + 1);
    EXPECT_EQ(progress.m_texts,
              (std::vector<std::string>{"Applying Zone EQ  to all samples...", "Apply all completed."}));
    for (int key : {48, 72}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ZoneValue(key, kZoneEqMidEnable1), 1.0);
        EXPECT_EQ(ZoneValue(key, kZoneEqMidGain1), -7.5);
        EXPECT_EQ(ZoneValue(key, kZoneEqMidFreq1), 3300.0);
        EXPECT_EQ(ZoneValue(key, kZoneEqMidGain0), 0.0) << "band 1 stays";
        // The zone at 84 is disabled and receives nothing, so it serves as the reference for an
        // untouched low cut instead of a number written here.
        EXPECT_EQ(ZoneValue(key, kZoneEqLowCutFreq), ZoneValue(84, kZoneEqLowCutFreq)) << "the cuts stay";
    }
    EXPECT_EQ(ZoneValue(84, kZoneEqMidGain1), 0.0) << "the disabled zone stays";
    EXPECT_EQ(ZoneValue(84, kZoneEqMidEnable1), 0.0);
}

TEST_F(EqualizerPage, EnablingRulesAndTheFrequencyText)
{
    // Band 3 is index 2 in the parameter names.
    SetZoneValues({60}, kZoneEqMidEnable2, 1.0);
    const char* const band3[] = {"ID_SPIN_ZONEEQ_BAND3_GAIN", "ID_SPIN_ZONEEQ_BAND3_Q", "ID_SPIN_ZONEEQ_BAND3_FREQ"};
    for (const char* name : band3)
        EXPECT_TRUE(IsUsable(Find<wxWindow>(name))) << name;
    EXPECT_TRUE(Find<wxWindow>("ID_SPINBUTTON_ZONEEQ_BAND3_VARGAIN_DECAY_TRANSPORT")->IsEnabled());
    auto* band3Switch = Find<wxCheckBox>("ID_CHECKBOX_ZONEEQ_BAND3_ENABLE");
    ASSERT_TRUE(h.Edit([&] { Tick(band3Switch, false); }));
    EXPECT_EQ(ZoneValue(60, kZoneEqMidEnable2), 0.0);
    for (const char* name : band3)
        EXPECT_FALSE(IsUsable(Find<wxWindow>(name))) << name;
    // The switch is exempt from its own rule; otherwise a band once turned off could not be turned
    // on again.
    EXPECT_TRUE(band3Switch->IsEnabled());
    EXPECT_STREQ(m_page->GetStrokeFreqText()->GetLabel().BeforeFirst(' ').c_str(), "Frequency:");
    // With a focused stroke the label must differ from the placeholder; the exact number is left
    // open.
    EXPECT_NE(m_page->GetStrokeFreqText()->GetLabel(), "Frequency: - Hz");

    // Focus lost: every band and switch off, and no frequency.
    SetZoneValues({60}, kZoneEqMidEnable0, 1.0);
    // Band 1 was switched on just before, so its controls can become unusable only through the
    // lost focus and not because the band is off.
    ASSERT_TRUE(h.Edit([&] {
        CSyncScope scope(h.Project());
        h.Project().ClearFocus();
    }));
    ASSERT_FALSE(h.Project().IsFocusValid());
    for (int band = 1; band <= 3; ++band) {
        for (const char* format : {"ID_SPIN_ZONEEQ_BAND%d_GAIN", "ID_SPIN_ZONEEQ_BAND%d_Q", "ID_SPIN_ZONEEQ_BAND%d_FREQ",
                                   "ID_CHECKBOX_ZONEEQ_BAND%d_ENABLE"}) {
            // Builds the resource name from the band number, such as ID_SPIN_ZONEEQ_BAND2_GAIN for
            // band 2.
            const wxString name = wxString::Format(format, band);
            EXPECT_FALSE(IsUsable(m_page->FindWindow(wxXmlResource::GetXRCID(name)))) << name;
        }
    }
    // Losing the focus locks this instrument switch too, although it edits no zone.
    EXPECT_FALSE(Find<wxWindow>("ID_CHECKBOX_DOCEQ_LOWCUT_ENABLE")->IsEnabled());
    EXPECT_EQ(m_page->GetStrokeFreqText()->GetLabel(), "Frequency: - Hz");
}

TEST_F(EqualizerPage, ProjectValuesOutsideTheControlsRanges)
{
    auto* q = Find<Widgets::CSpinCtrlDouble>("ID_SPIN_ZONEEQ_BAND1_Q");
    auto* lowCut = Find<Widgets::CSpinCtrlFreq>("ID_SPIN_ZONEEQ_LOWCUT_FREQ");
    // A value within the range comes first, to show that the control follows the project and to
    // give it something to keep.
    SetZoneValues({60}, kZoneEqMidQ0, 2.5);
    EXPECT_EQ(q->GetValue(), 2.5);
    // 0.2 lies below the Q control's lower limit of 0.5. The project keeps it, while the control
    // refuses it and goes on showing 2.5, so the two may differ.
    SetZoneValues({60}, kZoneEqMidQ0, 0.2);
    EXPECT_EQ(ZoneValue(60, kZoneEqMidQ0), 0.2);
    EXPECT_EQ(q->GetValue(), 2.5) << "the control keeps its previous value";
    // The same situation ends differently on a frequency control: 10 Hz stays in the project and
    // the control clamps to its lower limit of 20.
    SetZoneValues({60}, kZoneEqLowCutFreq, 10.0);
    EXPECT_EQ(ZoneValue(60, kZoneEqLowCutFreq), 10.0);
    EXPECT_EQ(lowCut->GetValue(), 20.0);
    EXPECT_EQ(lowCut->GetTextCtrl()->GetValue(), "20Hz");
}

// Through the X server: band 1's gain typed and its fine attack step clicked; the shared
// rendering of the focused stroke follows the new equaliser.
TEST_F(EqualizerPage, TypedGainAndClickedStepOnScreen)
{
    SetZoneValues({60}, kZoneEqMidEnable0, 1.0);
    // The pitch of the focused stroke by the formula in SetUp, (60 - 57) / 12 of an octave above
    // 220 Hz, about 261.6 Hz. Placing the band there lets its gain act fully on the sine.
    SetZoneValues({60}, kZoneEqMidFreq0, 220.0 * std::pow(2.0, 3 / 12.0));
    SetZoneValues({60}, kZoneEqMidQ0, 1.0);
    // The time panel is hidden on this page; shown here so that its arrow can be clicked.
    auto* fine = Find<Widgets::CArrowSpinButton>("ID_SPINBUTTON_ZONEEQ_BAND1_VARGAIN_ATTACK");
    ASSERT_NE(fine, nullptr);
    fine->GetParent()->Show();
    m_page->Layout();
    // The shown panel changes what the page needs, so the frame is sized again; the arrow must be
    // on screen to be clicked.
    h.Frame()->SetClientSize(m_page->GetBestSize());
    h.Frame()->Layout();
    // The condition never holds, so this yields until the limit of 50 runs out, giving the window
    // time to settle. The result carries no information and is dropped.
    VaskTest::YieldUntil([] { return false; }, 50);
    // Held for the whole test, so that it can be compared later with the page's stroke and
    // measured again.
    const std::shared_ptr<NAudio::CAStroke> stroke = m_page->GetStroke();
    ASSERT_NE(stroke, nullptr);
    const SFrameRange whole{stroke->GetBeginFrame(), stroke->GetEndFrame()};
    const float before = stroke->GetPeakInRange(whole);

    auto* gain = Find<Widgets::CSpinCtrldB>("ID_SPIN_ZONEEQ_BAND1_GAIN");
    ASSERT_NE(gain, nullptr);
    ASSERT_TRUE(IsUsable(gain));
    ASSERT_TRUE(VaskTest::SimulateClick(gain->GetTextCtrl()));
    wxUIActionSimulator sim;
    // Selects the text already in the field, so that 12 replaces it instead of being added to it.
    sim.Char('A', wxMOD_CONTROL);
    sim.Text("12");
    sim.Char(WXK_RETURN);
    // Simulated input reaches the program through the event loop, so the test waits for the
    // project to change rather than reading it straight away.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return ZoneValue(60, kZoneEqMidGain0) == 12.0; }));

    ASSERT_TRUE(fine->IsEnabled());
    const wxRect up = fine->GetArrowRect(true);
    // The offset is counted from the middle of the control: the middle of the arrow minus the
    // middle of the control. In a control of 20 by 30 with the up arrow filling the top 15 rows,
    // that is (10, 7) - (10, 15) = (0, -8).
    ASSERT_TRUE(VaskTest::SimulateClick(fine, up.GetPosition() + wxPoint(up.width / 2, up.height / 2) -
                                                  wxPoint(fine->GetSize().x / 2, fine->GetSize().y / 2)));
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return ZoneValue(60, kZoneEqMidVarGainAtcTime0) > 0.0; }));
    // One fine step up from 0 is 0.005, five milliseconds.
    EXPECT_NEAR(ZoneValue(60, kZoneEqMidVarGainAtcTime0), 0.005, 1e-12);
    // The outcome of the wait is not tested here; the comparison after it fails with the actual
    // text if the time runs out.
    VaskTest::YieldUntil([&] { return m_page->GetTimeText(0, false)->GetValue() == "5ms"; });
    EXPECT_EQ(m_page->GetTimeText(0, false)->GetValue(), "5ms");

    // The same object must still be in use, or the peak measured next would not belong to the
    // rendering measured before.
    ASSERT_EQ(m_page->GetStroke(), stroke) << "the focused stroke's shared rendering";
    const float after = stroke->GetPeakInRange(whole);
    // 12 dB is a factor of about 3.98 in amplitude. The test asks for more than 1.5, enough to
    // tell a boosted rendering from the old one without fixing an exact level.
    EXPECT_GT(after, before * 1.5f) << "+12 dB at the stroke's pitch";
    VaskTest::ParkPointer();
    h.Screenshot("page-equalizer");
}

}  // namespace
