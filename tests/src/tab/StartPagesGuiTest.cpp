// The start, second start and preset pages in a frame over a current project: the sliders,
// spins and graph clicks on the focused stroke, the apply-to-all steps in one change, the
// preset groups and the release scale, and which control reaches which handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/LoopSearch.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/EmbeddedPreset.h"
#include "project/ParamIds.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/tab/Tabs.h"
#include "widgets/ArrowSpinButton.h"
#include "tests/src/tab/PageFakes.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using namespace PageTest;
using namespace Project;

// SetValue moves the slider without sending an event, so the scroll event is built by hand with
// the slider's id and object. ProcessEvent runs the handlers before it returns, but the project's
// change notification is posted later; callers that expect a change therefore wrap the call in
// Edit.
void SendScroll(wxSlider* slider, int position)
{
    slider->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, slider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// The event carries a direction and no position, so the page's handler has to work out the new
// value itself. The parameter is a plain wxWindow because no method of a particular spin class is
// needed.
void SendSpin(wxWindow* spin, bool up)
{
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->GetId());
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
}

// The control's state must be set before the call, since the event only reports that something
// happened.
void SendCommand(wxWindow* control, wxEventType type)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    // IsChecked() of a command event reads its integer, which a real click on a check box fills
    // in. Buttons and radio buttons leave it at 0 here.
    if (type == wxEVT_CHECKBOX)
        event.SetInt(static_cast<wxCheckBox*>(control)->GetValue() ? 1 : 0);
    control->GetEventHandler()->ProcessEvent(event);
}

// The event goes to the page directly, with graphId as the event id, and does not pass through a
// graph window. Action 2 is the one these tests use for a click that sets a position. The start
// page adds the frame to the current start, so negative frames are valid there.
void SendGraphMouse(wxWindow* page, int graphId, int action, int32_t frame)
{
    CGraphMouseEvent event(graphId);
    event.m_action = action;
    event.m_frame = frame;
    event.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(event);
}

// Zones of a short sine each (48, 60, 72); the one at 60 focused.
template <class Page>
class StartPageTest : public testing::Test {
protected:
    // The harness creates, activates and shows the page during construction, before SetUp runs.
    // className has to name the class given as Page, or the cast in SetUp yields null.
    explicit StartPageTest(const char* className) : h(className) {}
    void SetUp() override
    {
        // A class name that is not registered leaves the harness without a page and a different
        // class fails the cast. Both end at the assertion below, before the pointer is used.
        m_page = dynamic_cast<Page*>(h.Page());
        ASSERT_NE(m_page, nullptr);
        h.Frame()->SetClientSize(wxSize(1100, 600));
        h.Frame()->Layout();
        // The pitches are 880, 2200 and 3520 Hz for keys 48, 60 and 72, so quiet frames lie at
        // different places in the three samples. The ids are kept in key order; the tests address
        // the strokes by index 0 to 2.
        for (int key : {48, 60, 72})
            m_ids.push_back(h.AddStroke("Note " + std::to_string(key), key, 110.0 * (key - 40)));
        // AddStroke focuses what it adds, which leaves the stroke at key 72 focused. Edit also
        // waits until the page has heard of the move, so GetStroke() below already belongs to
        // index 1.
        ASSERT_TRUE(h.Edit([&] { h.Project().FocusStroke(m_ids[1], false); }));
        ASSERT_TRUE(h.Project().IsFocusValid());
        ASSERT_NE(m_page->GetStroke(), nullptr);
    }
    // The stroke is looked up by id at each call, so no reference has to survive an edit of the
    // project.
    CStroke& Stroke(int index) { return *h.Project().GetStroke(m_ids[size_t(index)]); }
    double Value(int index, int32_t param) { return Stroke(index).GetParam(param).GetNumber(); }
    // Stores a parameter straight in the model, past the page's controls, and waits for the
    // notification. kWithRules is passed where a test moves the start; the default stores with
    // kPlain. A failed assertion in here ends this helper but not the calling test.
    void SetValue(int index, int32_t param, double value, EStrokeSet mode = EStrokeSet::kPlain)
    {
        // Edit reports failure when no notification arrives, so a value that is already stored
        // returns early instead of waiting for one.
        if (Value(index, param) == value)
            return;
        // The number takes on the parameter's own type, which lets the same helper write flags
        // such as kStrokeLoopEnabled as 0.0 or 1.0.
        const CParamValue typed(Stroke(index).GetParam(param).GetType(), value);
        ASSERT_TRUE(h.Edit([&] {
            CSyncScope scope(h.Project());
            h.Project().SetStrokeParam(Stroke(index), param, typed, mode);
        }));
    }

    CPageHarness h;
    // Not owned: the page is a child of the harness's frame and goes away with it.
    Page* m_page = nullptr;
    std::vector<int> m_ids;
};

class StartPage : public StartPageTest<CTabStart> {
protected:
    // The string and the template argument name the same class and have to be changed together.
    StartPage() : StartPageTest("CTabStart") {}
};

class SecondStartPage : public StartPageTest<CTabStart2nd> {
protected:
    SecondStartPage() : StartPageTest("CTabStart2nd") {}
};

// Every expected value follows from the one before, so the steps cannot be reordered: 1500 by
// SetValue, 500 by the graph, 1000 by spin up and 500 by spin down.
TEST_F(StartPage, SliderSpinsAndGraphClickMoveTheStart)
{
    const double begin = Value(1, kStrokeBegin);
    // Moves the start away from the beginning first. Otherwise the slider's minimum could leave
    // the value as it was and Edit would see no notification.
    SetValue(1, kStrokeStart, 1500.0, EStrokeSet::kWithRules);
    ASSERT_TRUE(h.Edit([&] { SendScroll(m_page->GetStartSlider(), m_page->GetStartSlider()->GetMin()); }));
    EXPECT_EQ(Value(1, kStrokeStart), begin);
    // At the end the model keeps the start in order with the loop.
    ASSERT_TRUE(h.Edit([&] { SendScroll(m_page->GetStartSlider(), m_page->GetStartSlider()->GetMax()); }));
    // The exact end position is left to the model, so the test checks a range: after the beginning
    // of the sample and no later than the loop start.
    EXPECT_GT(Value(1, kStrokeStart), begin);
    EXPECT_LE(Value(1, kStrokeStart), Value(1, kStrokeLoopStart));

    SetValue(1, kStrokeStart, 1500.0, EStrokeSet::kWithRules);
    ASSERT_EQ(Value(1, kStrokeStart), 1500.0);
    // The frame counts from the current start: 1500 - 1000 gives 500.
    ASSERT_TRUE(h.Edit([&] { SendGraphMouse(m_page, 0, 2, -1000); }));
    EXPECT_EQ(Value(1, kStrokeStart), 500.0);
    // One spin step is 500 here, so up leads from 500 to 1000 and down leads back.
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetStartSpin(), true); }));
    EXPECT_EQ(Value(1, kStrokeStart), 1000.0);
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetStartSpin(), false); }));
    EXPECT_EQ(Value(1, kStrokeStart), 500.0);

    // The second graph's events reach no handler.
    const int syncs = m_page->GetSyncCount();
    // Had graph 1 reached the start handler, 500 - 300 would have stored 200. Pending events are
    // run by hand afterwards, because Edit would wait for a notification that is not expected.
    SendGraphMouse(m_page, 1, 2, -300);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(Value(1, kStrokeStart), 500.0);
    EXPECT_EQ(m_page->GetSyncCount(), syncs);
    // Other strokes keep theirs.
    EXPECT_EQ(Value(0, kStrokeStart), 0.0);
}

TEST_F(StartPage, FadeInSliderSpinAndCheckBox)
{
    SetValue(1, kStrokeFadeInEnable, 1.0);
    // One second expressed in the unit of the fade length, converted through the stroke so that
    // the test does not assume lengths are frames.
    const double oneSecond = m_page->GetStroke()->FramesToLength(int32_t(m_page->GetStroke()->GetSampleRate()));
    wxSlider* slider = m_page->GetFadeInSlider();
    // The slider covers one second in 1000 steps, which makes position 500 half a second.
    ASSERT_EQ(slider->GetMax() - slider->GetMin(), 1000);
    ASSERT_TRUE(h.Edit([&] { SendScroll(slider, 500); }));
    EXPECT_DOUBLE_EQ(Value(1, kStrokeFadeInLength), oneSecond / 2.0);
    // The page refreshes the slider from the stored length after the change. Finding 500 again
    // shows that the conversion works in both directions.
    EXPECT_EQ(slider->GetValue(), 500);

    // A round length makes the spin step visible: 1000 becomes 1100 on the way up and 1000 again
    // on the way down.
    SetValue(1, kStrokeFadeInLength, 1000.0);
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetFadeInSpin(), true); }));
    EXPECT_EQ(Value(1, kStrokeFadeInLength), 1100.0);
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetFadeInSpin(), false); }));
    EXPECT_EQ(Value(1, kStrokeFadeInLength), 1000.0);

    EXPECT_TRUE(m_page->GetFadeInText()->IsEnabled());
    // SetValue on a check box sends no event, so the command is sent separately and carries the
    // new unchecked state.
    m_page->GetFadeInCheck()->SetValue(false);
    ASSERT_TRUE(h.Edit([&] { SendCommand(m_page->GetFadeInCheck(), wxEVT_CHECKBOX); }));
    EXPECT_EQ(Value(1, kStrokeFadeInEnable), 0.0);
    // Switching the fade off keeps its length, so switching it on again brings the same fade back.
    EXPECT_EQ(Value(1, kStrokeFadeInLength), 1000.0);
    for (wxWindow* control : {static_cast<wxWindow*>(m_page->GetFadeInText()),
                              static_cast<wxWindow*>(m_page->GetFadeInSlider()),
                              static_cast<wxWindow*>(m_page->GetFadeInSpin())})
        EXPECT_FALSE(control->IsEnabled()) << control->GetName();
    // The check box has to stay usable, as it is the way to turn the fade on again. The start
    // slider does not depend on the fade.
    EXPECT_TRUE(m_page->GetFadeInCheck()->IsEnabled());
    EXPECT_TRUE(m_page->GetStartSlider()->IsEnabled());
    h.Screenshot("start-page");
}

// Four strokes cover the cases: index 0 receives the fade, index 1 is the focused source, index 2
// sits in a disabled zone, and the extra one is itself disabled.
TEST_F(StartPage, ApplyOnAllSkipsDisabledAndFocusedInOneChange)
{
    CProgressRecorder progress;
    const int extra = h.AddStroke("Note 60b", 60, 300.0);
    ASSERT_GE(extra, 0);
    // Adding the extra stroke moved the focus to it. The fade is taken from the focused stroke, so
    // index 1 must be focused again before the button is pressed.
    ASSERT_TRUE(h.Edit([&] { h.Project().FocusStroke(m_ids[1], false); }));
    // This disables the zone and leaves its stroke's own flag alone, which keeps the case apart
    // from the disabled stroke set up next.
    ASSERT_TRUE(h.Edit([&] { h.Project().SetZoneEnabledRaw(*h.Project().GetZoneByRootKey(72), false, false); }));
    h.Edit([&] {
        CSyncScope scope(h.Project());
        h.Project().SetStrokeParam(*h.Project().GetStroke(extra), kStrokeIsEnabled, CParamValue::Flag(false),
                                   EStrokeSet::kPlain);
    });
    ASSERT_FALSE(h.Project().GetStroke(extra)->GetParam(kStrokeIsEnabled).AsBool());
    // The extra stroke must not hold 2000 beforehand, or the last check could not tell a skipped
    // stroke from a written one.
    ASSERT_NE(h.Project().GetStroke(extra)->GetParam(kStrokeFadeInLength).GetNumber(), 2000.0);
    SetValue(1, kStrokeFadeInEnable, 1.0);
    SetValue(1, kStrokeFadeInLength, 2000.0);
    const double untouched = Value(2, kStrokeFadeInLength);
    // Progress texts from the preparation are dropped so that the comparison below sees those of
    // the apply step alone.
    progress.m_texts.clear();
    const int syncs = m_page->GetSyncCount();

    ASSERT_TRUE(h.Edit([&] { SendCommand(m_page->GetApplyButton(), wxEVT_BUTTON); }));
    // One more sync for two parameters on another stroke means the whole run was gathered into a
    // single notification.
    EXPECT_EQ(m_page->GetSyncCount(), syncs + 1);
    EXPECT_EQ(progress.m_texts,
              (std::vector<std::string>{"Applying Fade In to all samples...", "Apply all completed."}));
    EXPECT_EQ(Value(0, kStrokeFadeInEnable), 1.0);
    EXPECT_EQ(Value(0, kStrokeFadeInLength), 2000.0);
    EXPECT_EQ(Value(2, kStrokeFadeInLength), untouched) << "disabled zone";
    EXPECT_NE(h.Project().GetStroke(extra)->GetParam(kStrokeFadeInLength).GetNumber(), 2000.0) << "disabled stroke";
}

TEST_F(StartPage, WithoutFocusTheControlsAreDisabledAndTheGraphEmpty)
{
    ASSERT_TRUE(h.Edit([&] { h.Project().ClearFocus(); }));
    ASSERT_FALSE(h.Project().IsFocusValid());
    EXPECT_EQ(m_page->GetCurrentFileText()->GetLabel(), "No Audio File Opened");
    for (wxWindow* control :
         {static_cast<wxWindow*>(m_page->GetStartText()), static_cast<wxWindow*>(m_page->GetStartSlider()),
          static_cast<wxWindow*>(m_page->GetStartSpin()), static_cast<wxWindow*>(m_page->GetFadeInText()),
          static_cast<wxWindow*>(m_page->GetFadeInSlider()), static_cast<wxWindow*>(m_page->GetFadeInSpin()),
          static_cast<wxWindow*>(m_page->GetFadeInCheck())})
        EXPECT_FALSE(control->IsEnabled()) << control->GetName();
    // Handlers do nothing without a focus.
    SendScroll(m_page->GetStartSlider(), 700);
    // With a focus, either this click or the slider move above would shift the start. Value()
    // reads stroke 1 through its id, so the check below works although nothing is focused.
    SendGraphMouse(m_page, 0, 2, 100);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(Value(1, kStrokeStart), 0.0);
}

TEST_F(SecondStartPage, CreatedWithTheQuickSetHiddenAndApplyDisabled)
{
    EXPECT_FALSE(m_page->GetQuickSetPanel()->IsShown());
    EXPECT_FALSE(m_page->GetAllAtLoopButton()->IsShown());
    // Apply is disabled even though a stroke is focused and its slider is usable, so its state
    // does not simply follow the focus.
    EXPECT_FALSE(m_page->GetApplyButton()->IsEnabled());
    EXPECT_TRUE(m_page->GetSecondStartSlider()->IsEnabled());
    // The helper derives the second start from the same project and stroke, giving a value to
    // compare with that does not come from the page.
    NAudio::LoopCycleHelper helper(h.Project(), m_page->GetStroke());
    EXPECT_EQ(m_page->GetPlayStartFrame(), helper.m_start2);
    ASSERT_TRUE(h.Edit([&] { h.Project().ClearFocus(); }));
    EXPECT_EQ(m_page->GetPlayStartFrame(), 0);
    EXPECT_FALSE(m_page->GetApplyButton()->IsEnabled());
}

TEST_F(SecondStartPage, GraphClicksAndSpinsStoreSnappedPositions)
{
    // Repeats the expected calculation: find the quiet frame nearest to the given one, then
    // convert it to a source position. The stroke is fetched from the page at each call, so the
    // result refers to the current one.
    auto snapped = [&](int32_t frame) {
        NAudio::CAStroke& audio = *m_page->GetStroke();
        return audio.ToSourcePos(NAudio::FindNearestQuietFrame(audio, frame).GetFrame());
    };
    auto toFrame = [&](double position) { return m_page->GetStroke()->ToFrame(position); };
    // Looping: a click at or beyond the loop start does nothing.
    ASSERT_EQ(Value(1, kStrokeLoopEnabled), 1.0);
    const double loopStart = Value(1, kStrokeLoopStart);
    const int32_t loopFrame = toFrame(loopStart);
    const int syncs = m_page->GetSyncCount();
    // 100 frames past the loop start is refused while looping. The sync count proves it better
    // than the value, since even storing the same number again could notify.
    SendGraphMouse(m_page, 0, 2, loopFrame + 100);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_page->GetSyncCount(), syncs);

    ASSERT_TRUE(h.Edit([&] { SendGraphMouse(m_page, 0, 2, 1000); }));
    EXPECT_DOUBLE_EQ(Value(1, kStrokeStartSecondary), snapped(1000));

    // With the loop on the spins hold the value between the start and the loop start.
    SetValue(1, kStrokeStart, 300.0, EStrokeSet::kWithRules);
    // The value is near 1000 and the start is now 300. The step down ends at the start, whose
    // position is then snapped to a quiet frame; the tolerance of 2 covers the conversion between
    // positions and frames.
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetSpin(), false); }));
    EXPECT_GE(Value(1, kStrokeStartSecondary), 0.0);
    EXPECT_NEAR(Value(1, kStrokeStartSecondary), snapped(toFrame(300.0)), 2.0);
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetSpin(), true); }));
    // Snapping a stored position again should return about the same position, so this shows that
    // the spin result was itself snapped.
    EXPECT_NEAR(Value(1, kStrokeStartSecondary), snapped(toFrame(Value(1, kStrokeStartSecondary))), 2.0);
    EXPECT_GT(Value(1, kStrokeStartSecondary), 1000.0);
    EXPECT_LE(Value(1, kStrokeStartSecondary), loopStart);

    // Without the loop, a click after the loop start moves it there, in one change.
    SetValue(1, kStrokeLoopEnabled, 0.0);

    NAudio::CAStroke& unlooped = *m_page->GetStroke();
    // Computed after the loop was switched off, 500 frames beyond the old loop start, a place that
    // was refused while looping.
    const int32_t click = unlooped.ToFrame(loopStart) + 500;
    const int before = m_page->GetSyncCount();
    ASSERT_TRUE(h.Edit([&] { SendGraphMouse(m_page, 0, 2, click); }));
    // The click changes both the loop start and the second start, yet the page is notified once.
    EXPECT_EQ(m_page->GetSyncCount(), before + 1);
    // The loop start takes the clicked position exactly, while the second start goes to a quiet
    // frame nearby, within 200 of the click.
    EXPECT_DOUBLE_EQ(Value(1, kStrokeLoopStart), unlooped.ToSourcePos(click));
    EXPECT_NEAR(Value(1, kStrokeStartSecondary), snapped(toFrame(Value(1, kStrokeStartSecondary))), 2.0);
    EXPECT_NEAR(Value(1, kStrokeStartSecondary), unlooped.ToSourcePos(click), 200.0);
    h.Screenshot("second-start-page");
}

// A new focused sample or the page's activation brings 0.3 s either side of the second start
// into view; an edit of the same sample leaves the view where the user put it.
TEST_F(SecondStartPage, FocusAndActivationScrollToTheSecondStartEditsDoNot)
{
    CPnlWaveGraph* graph = m_page->GetGraph();
    ASSERT_NE(graph, nullptr);
    // Evaluated anew at each use, because both the spin and the change of focus give a different
    // second start.
    auto secondStart = [&] { return NAudio::LoopCycleHelper(h.Project(), m_page->GetStroke()).m_start2; };
    // At 44100 Hz this is 13230 frames, three times the length of the 4410-frame test samples. The
    // left edge expected below is therefore cut off at 0.
    const int32_t margin = int32_t(0.3 * m_page->GetStroke()->GetSampleRate());
    // A narrow view past the second start, as after zooming in on the loop.
    auto narrow = [&] {
        // The view is 100 frames wide and begins 2000 after the second start, so the start itself
        // is out of sight until the page scrolls.
        const SGraphRange away{secondStart() + 2000, secondStart() + 2100};
        graph->View().ZoomToRange(away);
        ASSERT_EQ(graph->GetVisibleRange().first, away.first);
    };
    auto expectShown = [&](const char* what) {
        const SGraphRange range = graph->GetVisibleRange();
        EXPECT_LE(range.first, std::max(secondStart() - margin, 0)) << what;
        EXPECT_GE(range.last, secondStart() + margin) << what;
    };

    narrow();
    const SGraphRange before = graph->GetVisibleRange();
    // The spin moves the second start itself, the edit most likely to drag the view along; the
    // fade length that follows is an unrelated parameter of the same stroke.
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetSpin(), true); }));
    SetValue(1, kStrokeFadeInLength, 50.0);
    EXPECT_EQ(graph->GetVisibleRange().first, before.first);
    EXPECT_EQ(graph->GetVisibleRange().last, before.last);

    ASSERT_TRUE(h.Edit([&] { h.Project().FocusStroke(m_ids[2], false); }));
    expectShown("another sample focused");

    // The last check left the second start in view. Without zooming away again, the activation
    // check would pass even if nothing scrolled.
    narrow();
    // Activation is announced through the project: storing the page's own tab id as the focused
    // tab sends the change it reacts to.
    ASSERT_TRUE(h.Edit([&] {
        h.Project().SetSystemParam(kSystemTabFocus, CParamValue::Int(m_page->GetTabId()));
    }));
    expectShown("the page activated");
}

TEST_F(SecondStartPage, AllAtLoopAsksAndApplyToAllIsOneChange)
{
    CProgressRecorder progress;
    VaskTest::CScriptedPrompt prompt;
    // Installs the scripted prompt for the rest of the test, so the question is answered from
    // m_answers and no dialog opens.
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard{prompt};
    std::vector<double> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(Value(i, kStrokeStartSecondary));
    prompt.m_answers.push_back(wxNO);
    // The button for this is hidden, so the handler is called directly. The temporary event lives
    // until the end of the statement, long enough for the call.
    m_page->OnAllAtLoop(*std::make_unique<wxCommandEvent>());
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_boxes[0].m_text, "Are You Sure?");
    EXPECT_EQ(prompt.m_boxes[0].m_title, "Set Second Start At Loop");
    // wxYES_NO is a combination of two bits, and comparing the masked style with it requires both.
    EXPECT_EQ(prompt.m_boxes[0].m_style & (wxYES_NO), wxYES_NO);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Value(i, kStrokeStartSecondary), before[size_t(i)]);

    prompt.m_answers.push_back(wxYES);
    progress.m_texts.clear();
    int syncs = m_page->GetSyncCount();
    ASSERT_TRUE(h.Edit([&] { m_page->OnAllAtLoop(*std::make_unique<wxCommandEvent>()); }));
    EXPECT_EQ(m_page->GetSyncCount(), syncs + 1);
    EXPECT_EQ(progress.m_texts, (std::vector<std::string>{"Applying alternate starts...", "Alternate starts applied."}));
    for (int i = 0; i < 3; ++i) {
        auto audio = NAudio::GetAudioStroke(h.Project(), Stroke(i));
        // The target is 95 % of each stroke's own loop start, so a loop start of 2000 would aim at
        // 1900 before snapping.
        const int32_t frame = audio->ToFrame(Value(i, kStrokeLoopStart) * 0.95);
        EXPECT_DOUBLE_EQ(Value(i, kStrokeStartSecondary),
                         audio->ToSourcePos(NAudio::FindNearestQuietFrame(*audio, frame).GetFrame()))
            << i;
    }

    // Gives the focused stroke a second start that differs from the result of the previous step,
    // so the copy to the others can be seen.
    ASSERT_TRUE(h.Edit([&] { SendGraphMouse(m_page, 0, 2, 800); }));
    syncs = m_page->GetSyncCount();
    ASSERT_TRUE(h.Edit([&] { m_page->OnApplySecondStartToAll(*std::make_unique<wxCommandEvent>()); }));
    EXPECT_EQ(m_page->GetSyncCount(), syncs + 1);
    const double b = Value(1, kStrokeStartSecondary);
    for (int i = 0; i < 3; ++i) {
        auto audio = NAudio::GetAudioStroke(h.Project(), Stroke(i));
        // The focused stroke's position is snapped again in each stroke's own audio. With
        // different pitches the stored values may differ slightly from one stroke to the next.
        EXPECT_DOUBLE_EQ(Value(i, kStrokeStartSecondary),
                         audio->ToSourcePos(NAudio::FindNearestQuietFrame(*audio, audio->ToFrame(b)).GetFrame()))
            << i;
    }
}

// ---- Preset page ----

class PresetPage : public testing::Test {
protected:
    void SetUp() override
    {
        m_page = dynamic_cast<CTabSampPreset*>(h.Page());
        ASSERT_NE(m_page, nullptr);
        h.Frame()->SetClientSize(m_page->GetBestSize());
        h.Frame()->Layout();
        ASSERT_GE(h.AddStroke("Note", 60), 0);
    }
    int Preset(int32_t param) { return h.Project().GetPreset().GetParam(param).AsInt(); }
    // SetValue(true) selects the button without an event, so the command is sent by hand. The
    // choice has to change something stored, or Edit gets no notification and the assertion fails.
    void Choose(wxRadioButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(h.Edit([&] {
            button->SetValue(true);
            SendCommand(button, wxEVT_RADIOBUTTON);
        }));
    }
    // The position is not range checked; it has to lie within the group.
    wxRadioButton* Button(CTabSampPreset::EGroup group, int position)
    {
        return m_page->GetGroup(group)[size_t(position)];
    }
    // Returns the index of the checked release button, or -1 when the stored release matches none
    // of them.
    int SelectedRelease()
    {
        int selected = -1;
        for (size_t i = 0; i < m_page->GetReleaseButtons().size(); ++i)
            if (m_page->GetReleaseButtons()[i]->GetValue())
                selected = int(i);
        return selected;
    }

    CPageHarness h{"CTabSampPreset"};
    CTabSampPreset* m_page = nullptr;
};

TEST_F(PresetPage, EachGroupStoresThePositionOfItsButton)
{
    // The value is the button's position within its group, counted from 0, and is what the model
    // stores.
    const struct {
        const char* name;
        int32_t param;
        int value;
    } cases[] = {
        {"ID_RADIO_FLT_LP24DB", kPresetFltSlope, 1},
        {"ID_RADIO_FLTKBT_OFF", kPresetFltKBT, 0},
        {"ID_RADIOBUTTON_DCY_SUS", kPresetDecay, 5},
        {"ID_RADIOBUTTON_FLTDYN_60HZ", kPresetVelTimbre, 5},
        {"ID_RADIOBUTTON_AMP_18DB", kPresetVelAmpl, 2},
        {"ID_RADIOBUTTON_PHASEVAR_HIGH", kPresetPhaseVar, 2},
        {"ID_RB_START_RND", kPresetRndStart, 2},
        {"ID_RB_VM_LEGATO", kPresetVoiceMode, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(Control<wxRadioButton>(m_page, c.name));
        EXPECT_EQ(Preset(c.param), c.value);
    }
    // A stored value selects its button.
    ASSERT_TRUE(h.Edit([&] { h.Project().SetPresetParam(kPresetDecay, CParamValue::Int(6)); }));
    EXPECT_TRUE(Control<wxRadioButton>(m_page, "ID_RADIOBUTTON_DCY_45S")->GetValue());
    EXPECT_EQ(Control<wxRadioButton>(m_page, "ID_RADIOBUTTON_DCY_45S")->GetLabel(), "45 s");
    // The hidden attack group is still written.
    for (wxRadioButton* button : m_page->GetGroup(CTabSampPreset::kAttack))
        EXPECT_FALSE(button->IsShown());
    // No event is sent for this selection. It reaches the model because the voice mode choice that
    // follows writes the other groups along with its own.
    m_page->GetGroup(CTabSampPreset::kAttack)[2]->SetValue(true);
    Choose(Control<wxRadioButton>(m_page, "ID_RB_VM_MONO"));
    EXPECT_EQ(Preset(kPresetAtkVelocityAmount), 2);
    EXPECT_EQ(Preset(kPresetVoiceMode), 2);
    h.Screenshot("preset-page");
}

TEST_F(PresetPage, StoredValuesSelectExactlyTheirButtons)
{
    const struct {
        CTabSampPreset::EGroup group;
        int32_t param;
        int value;
    } cases[] = {
        {CTabSampPreset::kFilterType, kPresetFltSlope, 0}, {CTabSampPreset::kFilterKbt, kPresetFltKBT, 2},
        {CTabSampPreset::kFilterDyn, kPresetVelTimbre, 0}, {CTabSampPreset::kAmpDyn, kPresetVelAmpl, 3},
        {CTabSampPreset::kDecay, kPresetDecay, 0},         {CTabSampPreset::kPhaseVar, kPresetPhaseVar, 1},
        {CTabSampPreset::kStartPos, kPresetRndStart, 0},   {CTabSampPreset::kVoiceMode, kPresetVoiceMode, 0},
    };
    // Each value set twice: from another button and back, so a stale selection would show;
    // the first while the page is hidden, as the program keeps it.
    m_page->Hide();
    // Round 0 stores something other than the target: 1 for a target of 0, and 0 for a target of
    // 1, 2 or 3. Round 1 then stores the target with the page visible.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            m_page->Show();
        ASSERT_TRUE(h.Edit([&] {
            CSyncScope scope(h.Project());
            for (const auto& c : cases)
                h.Project().SetPresetParam(c.param, CParamValue::Int(round == 0 ? 1 - std::min(c.value, 1) : c.value));
            // Release 41 has no button of its own, so round 0 leaves the release group unselected;
            // 30 then has to select the button at index 2.
            h.Project().SetPresetParam(kPresetRelease, CParamValue::Int(round == 0 ? 41 : 30));
        }));
    }
    for (const auto& c : cases) {
        const std::vector<wxRadioButton*>& group = m_page->GetGroup(c.group);
        // Every button is compared, so a second one left selected fails as surely as a missing
        // selection.
        for (size_t i = 0; i < group.size(); ++i)
            EXPECT_EQ(group[i]->GetValue(), int(i) == c.value) << group[i]->GetName() << " " << i;
    }
    EXPECT_EQ(SelectedRelease(), 2);
    EXPECT_EQ(m_page->GetReleaseText()->GetValue(), "100 ms");
}

TEST_F(PresetPage, ReleaseButtonsTextAndSpin)
{
    // The stored release for each button in order. The numbers are steps on a scale of 0 to 127,
    // not milliseconds: 30 is shown as 100 ms.
    const int values[] = {17, 23, 30, 40, 49, 59, 72, 83, 96, 104};
    ASSERT_EQ(m_page->GetReleaseButtons().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        Choose(m_page->GetReleaseButtons()[i]);
        EXPECT_EQ(Preset(kPresetRelease), values[i]);
        EXPECT_EQ(SelectedRelease(), int(i));
    }
    Choose(Control<wxRadioButton>(m_page, "ID_RADIOBUTTON_REL_250MS"));
    EXPECT_EQ(Preset(kPresetRelease), 40);
    // The text shows the time of the stored step rather than the button's label, hence 244 ms for
    // the 250 ms button.
    EXPECT_EQ(m_page->GetReleaseText()->GetValue(), "244 ms");
    ASSERT_TRUE(h.Edit([&] { SendSpin(m_page->GetReleaseSpin(), true); }));
    EXPECT_EQ(Preset(kPresetRelease), 41);
    EXPECT_EQ(m_page->GetReleaseText()->GetValue(), "265 ms");
    // Step 41 lies between two buttons, so the selection is cleared instead of staying on the
    // nearest one.
    EXPECT_EQ(SelectedRelease(), -1);

    // The scale stops at both ends. Each start also differs from the result of the row before, so
    // setting it gives the notification that the assertion in the loop waits for.
    const struct {
        int start;
        bool up;
        int result;
    } ends[] = {{0, false, 0}, {127, true, 127}, {1, false, 0}, {126, true, 127}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.start);
        ASSERT_TRUE(h.Edit([&] { h.Project().SetPresetParam(kPresetRelease, CParamValue::Int(e.start)); }));
        // The result of Edit is ignored, because a step against either end changes nothing and may
        // send no notification.
        h.Edit([&] { SendSpin(m_page->GetReleaseSpin(), e.up); });
        EXPECT_EQ(Preset(kPresetRelease), e.result);
    }
}

TEST_F(PresetPage, AReleaseButtonNeverWritesTheOtherGroups)
{
    // The filter button shows a value the model does not hold: only a general apply
    // would store it.
    Button(CTabSampPreset::kFilterType, 1)->SetValue(true);
    // Confirms that selecting the button did not store anything: the page shows 1 while the model
    // still holds 0.
    ASSERT_EQ(Preset(kPresetFltSlope), 0);
    Choose(Control<wxRadioButton>(m_page, "ID_RADIOBUTTON_REL_5S"));
    EXPECT_EQ(Preset(kPresetRelease), 83);
    EXPECT_EQ(Preset(kPresetFltSlope), 0);

    // Any other radio button writes all ten in one change.
    Button(CTabSampPreset::kFilterType, 1)->SetValue(true);
    // Selected without an event as well, so two groups now differ from the model before the voice
    // mode button is pressed.
    Button(CTabSampPreset::kDecay, 3)->SetValue(true);
    const int syncs = m_page->GetSyncCount();
    Choose(Button(CTabSampPreset::kVoiceMode, 2));
    EXPECT_EQ(m_page->GetSyncCount(), syncs + 1);
    EXPECT_EQ(Preset(kPresetFltSlope), 1);
    EXPECT_EQ(Preset(kPresetDecay), 3);
    EXPECT_EQ(Preset(kPresetVoiceMode), 2);
    // The general write leaves the release at the value its own button stored.
    EXPECT_EQ(Preset(kPresetRelease), 83);
}

}  // namespace
