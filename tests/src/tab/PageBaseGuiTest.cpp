// The page base in a frame: the tab table, activation, the rendering kept current, the
// control binding in both directions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/link.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "audio/AStroke.h"
#include "audio/PitchCache.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Stroke.h"
#include "project/System.h"
#include "project/Zone.h"
#include "src/tab/Tabs.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FreshSlot.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrldB.h"

// The one-page editor lives in a library of its own and is made here only by its class
// name; a comparison of its class info with null is folded away in optimised builds.
wxFORCE_LINK_MODULE(TabSimple)

namespace {

// No system value or pitch estimate of one test reaches the next (this binary's pages share them).
[[maybe_unused]] const bool kFreshSystem = VaskTest::FreshSlotEachTest<Project::CSystem>();
[[maybe_unused]] const bool kFreshPitchCache = VaskTest::FreshSlotEachTest<NAudio::CPitchCache>();

using namespace PageTest;

// A page that asks for its own render settings (or the default ones), records its
// activation calls and binds one control per parameter kind.
class CTestPage : public CTabBase {
public:
    // The id and title are fixed to those of the loop page; the flag alone decides whether the
    // page shares the default rendering or asks for one of its own.
    explicit CTestPage(bool ownSettings) : CTabBase(kTabLoop, "Sample Loop/Stop"), m_own(ownSettings) {}
    void GetStrokeRenderOptions(NAudio::SRenderSettings& settings) override
    {
        // The base fills in the whole structure first, so a page with its own settings differs
        // from a default one in the rate mode alone.
        CTabBase::GetStrokeRenderOptions(settings);
        if (m_own)
            settings.rateMode = 1;
    }
    // The parameter id is ignored: whichever control the test has stored answers for every
    // parameter, and null stands for no control until then.
    wxWindow* GetZoneParamControl(int32_t) override { return m_zoneControl; }
    wxWindow* GetInstrumentParamControl(int32_t) override { return m_instrumentControl; }
    std::vector<bool> m_activations;
    wxWindow* m_zoneControl = nullptr;
    wxWindow* m_instrumentControl = nullptr;

protected:
    void OnActivate(bool active) override { m_activations.push_back(active); }

private:
    bool m_own;
};

// The row order is part of the expectation. Ids are counted up from 0, so CTabImport must report
// 0, CTabLoop 1 and CTabEncode, the tenth row, 9. The pages are made without a parent window, so
// what is checked is the state their constructors leave.
TEST(PageBase, TabTable)
{
    const std::pair<const char*, const char*> pages[] = {
        {"CTabImport", "Audio File/Assign"}, {"CTabLoop", "Sample Loop/Stop"},  {"CTabStart", "Sample Start"},
        {"CTabStart2nd", "Sample Second Start"}, {"CTabInstrument", "Instrument"}, {"CTabEqualizer", "Equalizer"},
        {"CTabSampPreset", "Samp Preset"},   {"CTabSimple", "Simple"},          {"CTabSynth", "Manager"},
        {"CTabEncode", "Encode"},
    };
    int id = 0;
    for (const auto& [className, title] : pages) {
        SCOPED_TRACE(className);
        // An unregistered class name yields null, which the cast passes on, so the assertion below
        // stops the test before the page is used.
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(className));
        auto* page = dynamic_cast<CTabBase*>(object.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetTabId(), id++);
        EXPECT_EQ(page->GetTitle(), title);
        EXPECT_FALSE(page->IsActive());
        EXPECT_EQ(page->GetStroke(), nullptr);
    }
}

TEST(PageBase, SetActiveAlwaysReachesTheHook)
{
    auto* page = new CTestPage(false);
    CPageHarness h(page);
    // Drops whatever was recorded while the harness was set up, leaving just the three calls below
    // to compare.
    page->m_activations.clear();
    page->SetActive(false);
    // The repeated false is the point of the test: a page that skipped a call for an unchanged
    // state would record one entry fewer.
    page->SetActive(false);
    page->SetActive(true);
    EXPECT_EQ(page->m_activations, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(page->IsActive());
}

// A page put back into its sizer gets its place from a relayout alone: the containing
// sizer lays out first, then the page's own children.
TEST(PageBase, RelayoutPlacesThePageInItsSizer)
{
    auto* page = new CTestPage(false);
    CPageHarness h(page);
    wxSizer* sizer = page->GetContainingSizer();
    ASSERT_TRUE(sizer);
    // Detaching takes the page out of the sizer without destroying the window, so the same page
    // can be added again below.
    sizer->Detach(page);
    // A deliberately wrong size: if the relayout did nothing, the page would stay at 10 by 10 and
    // not match its parent's client area.
    page->SetSize(10, 10);
    sizer->Add(page, 1, wxEXPAND);
    auto* child = new wxPanel(page);
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    page->GetSizer()->Add(child, 1, wxEXPAND);
    page->Relayout();
    EXPECT_EQ(page->GetParent()->GetClientSize(), page->GetSize());
    EXPECT_EQ(page->GetClientSize(), child->GetSize());
}

TEST(PageBase, DefaultSettingsShareTheCachedRendering)
{
    auto* page = new CTestPage(false);
    CPageHarness h(page);
    const int first = h.AddStroke("Piano C4", 60);
    const int second = h.AddStroke("Piano D4", 62, 587.0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Sets the focus explicitly, so that the expected rendering does not depend on what adding two
    // strokes left focused.
    h.Project().FocusStroke(first, true);
    ASSERT_TRUE(h.Edit([&] { h.Project().RefreshAll(); }));
    // Pointers are compared here, so equality means the very same object and not merely equal
    // audio. Holding this reference also keeps the first rendering alive, so a later one cannot
    // turn up at the same address and pass for it.
    const std::shared_ptr<NAudio::CAStroke> shared = page->GetStroke();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, NAudio::GetAudioStroke(h.Project(), *h.Project().GetStroke(first)));

    // A loop change of the focused stroke keeps it; a focus change replaces it.
    ASSERT_TRUE(h.Edit([&] {
        h.Project().SetSelectedStrokesParam(Project::kStrokeLoopStart, Project::CParamValue::Real(1000.0),
                                            Project::EStrokeSet::kPlain);
    }));
    EXPECT_EQ(page->GetStroke(), shared);
    ASSERT_TRUE(h.Edit([&] { h.Project().FocusStroke(second, true); }));
    // Checked first because null would also differ from the shared rendering and let the next
    // expectation pass.
    ASSERT_NE(page->GetStroke(), nullptr);
    EXPECT_NE(page->GetStroke(), shared);
    EXPECT_EQ(page->GetStroke(), NAudio::GetAudioStroke(h.Project(), *h.Project().GetStroke(second)));
}

// With a rate mode of its own the page cannot use the cached rendering, so it holds a separate
// object. Unlike the shared one, that object is replaced after a loop start or root key change,
// while a gain change leaves it in place.
TEST(PageBase, OtherSettingsGetPrivateCopies)
{
    auto* page = new CTestPage(true);
    CPageHarness h(page);
    const int id = h.AddStroke("Piano C4", 60);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(h.Edit([&] { h.Project().RefreshAll(); }));
    std::shared_ptr<NAudio::CAStroke> last = page->GetStroke();
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last, NAudio::GetAudioStroke(h.Project(), *h.Project().GetStroke(id)));
    EXPECT_EQ(last->GetRenderSettings().rateMode, 1);

    struct SEdit {
        const char* name;
        std::function<void()> apply;
        // Whether the page must hold a different object after the edit, rather than the same one.
        bool replaced;
    };
    const SEdit edits[] = {
        {"loop start",
         [&] {
             h.Project().SetSelectedStrokesParam(Project::kStrokeLoopStart, Project::CParamValue::Real(900.0),
                                                 Project::EStrokeSet::kPlain);
         },
         true},
        {"root key", [&] { h.Project().SetSelectedZonesParam(Project::kZoneRootKey, Project::CParamValue::Int(61)); },
         true},
        {"gain",
         [&] {
             h.Project().SetSelectedStrokesParam(Project::kStrokeGain, Project::CParamValue::Real(0.5),
                                                 Project::EStrokeSet::kPlain);
         },
         false},
    };
    // The edits run in turn on one project and add up, so each is judged against the rendering
    // left by the one before.
    for (const SEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(h.Edit(edit.apply));
        if (edit.replaced)
            EXPECT_NE(page->GetStroke(), last);
        else
            EXPECT_EQ(page->GetStroke(), last);
        // Moves the baseline on. Without this the gain row would be compared with the rendering
        // from before the loop start edit and could not find it unchanged.
        last = page->GetStroke();
    }
}

TEST(PageBase, IncompleteFocusKeepsTheRendering)
{
    auto* page = new CTestPage(false);
    CPageHarness h(page);
    ASSERT_GE(h.AddStroke("Piano C4", 60), 0);
    ASSERT_TRUE(h.Edit([&] { h.Project().RefreshAll(); }));
    const std::shared_ptr<NAudio::CAStroke> held = page->GetStroke();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(h.Edit([&] { h.Project().ClearFocus(); }));
    // Confirms the precondition: with a focus still valid, the refresh below would not exercise
    // the incomplete case.
    ASSERT_FALSE(h.Project().IsFocusValid());
    ASSERT_TRUE(h.Edit([&] { h.Project().RefreshAll(); }));
    EXPECT_EQ(page->GetStroke(), held);
    // A close empties it.
    page->OnProjectClose(h.Project());
    // The local reference still owns the rendering, so this shows the page letting go of its own
    // reference, not the object being destroyed.
    EXPECT_EQ(page->GetStroke(), nullptr);
}

TEST(PageBase, ControlValuesBothWays)
{
    CPageHarness h(new CTestPage(false));
    wxWindow* parent = h.Page();
    auto* box = new wxCheckBox(parent, wxID_ANY, "On");
    Project::CParamValue value;
    // A check box takes any number other than zero as ticked and reads back as a flag, so 0.5 goes
    // in and 1.0 comes out.
    CTabBase::SetControlValue(box, Project::CParamValue::Real(0.5));
    EXPECT_TRUE(box->GetValue());
    ASSERT_TRUE(CTabBase::GetControlValue(box, value));
    EXPECT_EQ(value.GetType(), Project::EParamType::kFlag);
    EXPECT_EQ(value.GetNumber(), 1.0);
    CTabBase::SetControlValue(box, Project::CParamValue::Real(0.0));
    EXPECT_FALSE(box->GetValue());
    // NaN compares unequal to zero, so it ticks the box just as an ordinary nonzero number does.
    // The box was cleared just above, so the tick must come from this call.
    CTabBase::SetControlValue(box, Project::CParamValue::Real(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(box->GetValue());

    // The real spin control refuses a number outside its range and keeps its value; the
    // frequency and dB controls clamp.
    auto* real = new Widgets::CSpinCtrlDouble;
    real->Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    auto* freq = new Widgets::CSpinCtrlFreq;
    freq->Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    auto* db = new Widgets::CSpinCtrldB;
    db->Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // The dB range is set here, which is why 30.0 is expected back as 12.0. The other two controls
    // are tested with the ranges they have after creation.
    db->SetLowerLimit(-12.0);
    db->SetUpperLimit(12.0);
    struct SRow {
        wxWindow* control;
        double in;
        double shown;
    };
    // The order of the rows matters: 500.0 is refused by the real control, and the 42.5 expected
    // there is what the row before it left. The frequency control instead moves to its nearest
    // limit, 50000.0 becoming 20000.0 and 1.0 becoming 20.0.
    const SRow rows[] = {
        {real, 42.5, 42.5}, {real, 500.0, 42.5}, {freq, 440.0, 440.0}, {freq, 50000.0, 20000.0},
        {freq, 1.0, 20.0},  {db, -6.0, -6.0},    {db, 30.0, 12.0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.in);
        CTabBase::SetControlValue(row.control, Project::CParamValue::Real(row.in));
        ASSERT_TRUE(CTabBase::GetControlValue(row.control, value));
        EXPECT_EQ(value.GetType(), Project::EParamType::kReal);
        EXPECT_DOUBLE_EQ(value.GetNumber(), row.shown);
    }

    // Any other class is neither read nor written.
    auto* text = new wxTextCtrl(parent, wxID_ANY, "keep");
    CTabBase::SetControlValue(text, Project::CParamValue::Real(3.0));
    EXPECT_EQ(text->GetValue(), "keep");
    // Both a control of an unsupported class and a null pointer are reported by a false result, so
    // a caller has to check it before using the value.
    EXPECT_FALSE(CTabBase::GetControlValue(text, value));
    EXPECT_FALSE(CTabBase::GetControlValue(nullptr, value));
}

TEST(PageBase, BindingToTheProject)
{
    auto* page = new CTestPage(false);
    CPageHarness h(page);
    auto* box = new wxCheckBox(page, wxID_ANY, "Enable");
    auto* text = new wxTextCtrl(page, wxID_ANY, "1");
    Project::CProject& project = h.Project();

    // Without a focused stroke nothing is applied, not even the instrument parameter.
    page->m_instrumentControl = box;
    box->SetValue(true);
    const double before = project.GetInstrumentParam(Project::kInstLoopDecayEnabled);
    page->ApplyInstrumentParamControl(Project::kInstLoopDecayEnabled, project);
    EXPECT_EQ(project.GetInstrumentParam(Project::kInstLoopDecayEnabled), before);

    // From here on there is a focused stroke, which is what lets the same apply call that was
    // ignored above reach the project.
    ASSERT_GE(h.AddStroke("Piano C4", 60), 0);
    // Shows the opposite of the stored value, so the apply has to change something: a stored 0
    // ticks the box and must end as 1.0.
    box->SetValue(before == 0.0);
    page->ApplyInstrumentParamControl(Project::kInstLoopDecayEnabled, project);
    EXPECT_EQ(project.GetInstrumentParam(Project::kInstLoopDecayEnabled), before == 0.0 ? 1.0 : 0.0);
    // Clears the box so that a tick can only come from the update. If the parameter began at 0,
    // the project now holds 1 and the box must turn on again.
    box->SetValue(false);
    page->UpdateInstrumentParamControl(project, Project::kInstLoopDecayEnabled);
    EXPECT_EQ(box->GetValue(), before == 0.0);

    // Zone side: the focused zone's value in, the control's value out to the selection.
    page->m_zoneControl = box;
    // The flag is written straight to the project while the box is cleared, so the two disagree
    // and the update has to bring them together.
    project.SetSelectedZonesParam(Project::kZoneIsOneShot, Project::CParamValue::Flag(true));
    box->SetValue(false);
    page->UpdateZoneParamControl(project, Project::kZoneIsOneShot);
    EXPECT_TRUE(box->GetValue());
    // Now the other direction: the project still holds the flag as set, and the cleared box must
    // turn it to 0.
    box->SetValue(false);
    page->ApplyZoneParamControl(Project::kZoneIsOneShot, project);
    EXPECT_EQ(project.GetFocusZone()->GetParam(Project::kZoneIsOneShot).GetNumber(), 0.0);

    // A control of another class leaves the project as it was.
    page->m_zoneControl = text;
    // The text field holds "1" while the flag is 0, so the expectation would fail if the field's
    // content were taken as the value.
    page->ApplyZoneParamControl(Project::kZoneIsOneShot, project);
    EXPECT_EQ(project.GetFocusZone()->GetParam(Project::kZoneIsOneShot).GetNumber(), 0.0);
}

}  // namespace
