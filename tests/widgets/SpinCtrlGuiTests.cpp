// The template, decibel, frequency and note spin controls as windows: their children,
// sizes, arrows, typed entries and events.
#include <gtest/gtest.h>

#include <cmath>
#include <wx/frame.h>
#include <wx/panel.h>

#include "EventRecorder.h"
#include "tests/support/FakeGuiHost.h"
#include "kivo/app/DisplayScale.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/SpinEvents.h"

using namespace Widgets;
using WidgetsTest::TEventRecorder;

namespace {

// Builds spin controls on one page and checks what they store, show and send. Input takes three
// routes: arrow events go straight to the control with a child's id, a typed entry ends in an
// Enter event from the text field, and note typing sends a text event. The tests then compare the
// stored value, the field's text, which may differ after bad input, and the events recorded on the
// page. Scales have to be set before a control is made, because its children are sized then.
// Refusing, clamping and sending at a limit differ between the control families.
class SpinWindows : public ::testing::Test {
protected:
    SpinWindows() { m_frame->Show(); }
    ~SpinWindows() override { m_frame->Destroy(); }

    // A control made as the layout loader makes it: default construction, then Create.
    template <class T>
    T* Make(const wxSize& size = wxDefaultSize)
    {
        // The page becomes the owner, so the tests never delete a control. They all share the id
        // 4711.
        auto* control = new T;
        EXPECT_TRUE(control->Create(m_page, 4711, wxDefaultPosition, size, 0));
        return control;
    }
    // The real arrow button is bypassed and keeps its position. The child id alone tells the
    // control which arrows were used, which matters for the frequency control with its three
    // pairs.
    static void Spin(wxWindow* control, int childId, bool up)
    {
        wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, childId);
        control->GetEventHandler()->ProcessEvent(event);
    }
    // ChangeValue sends no text event, so this exercises the Enter handling alone.
    static void Enter(wxWindow* control, wxTextCtrl* field, const wxString& text)
    {
        field->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    }
    // The user's typing: the field's text and its change event.
    static void Type(wxTextCtrl* field, const wxString& text)
    {
        // Silent in itself; the one change event is the one sent below.
        field->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    }

    WidgetsTest::CScopedHost m_host;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("spin"), wxDefaultPosition, wxSize(600, 400));
    wxPanel* m_page = new wxPanel(m_frame);
};

// What the user sees, which is not necessarily what GetValue returns: rejected text can stay in
// the field.
template <class T>
wxString ShownText(T* control)
{
    return control->GetTextCtrl()->GetValue();
}

}  // namespace

TEST_F(SpinWindows, TemplateControlsStartWithTheirTableValues)
{
    EXPECT_EQ(ShownText(Make<CSpinCtrl>()), wxS("1"));
    EXPECT_EQ(ShownText(Make<CSpinCtrlCent>()), wxS("0 cent"));
    EXPECT_EQ(ShownText(Make<CSpinCtrlPercent>()), wxS("0 %"));
    CSpinCtrlTimeMs* ms = Make<CSpinCtrlTimeMs>();
    EXPECT_EQ(ShownText(ms), wxS("0 ms"));
    // This step explains why a value of 3 ms cannot be held in the range test.
    EXPECT_EQ(ms->m_step, 5);
    CSpinCtrldB2* db = Make<CSpinCtrldB2>();
    EXPECT_EQ(ShownText(db), wxS("0.0 dB"));
    EXPECT_EQ(db->m_min, -9.0);
    EXPECT_EQ(ShownText(Make<CSpinCtrlDouble>()), wxS("1.0"));
    CSpinCtrlCent* cent = Make<CSpinCtrlCent>();
    EXPECT_EQ(cent->m_min, -50);
    EXPECT_EQ(cent->m_max, 50);
}

TEST_F(SpinWindows, TemplateChildrenIdsNamesAndSizes)
{
    Kivo::CFixedDisplayScale contentScale(2.0);
    // Two scales are at work: this one sets the arrow button, 16 × 2 = 32, and the text margin,
    // while the host's 1.3 sets the plus and minus buttons.
    Kivo::TScopedService<Kivo::IDisplayScale> useScale(contentScale);
    m_host->m_scale = 1.3;
    CSpinCtrlCent* cent = Make<CSpinCtrlCent>();
    EXPECT_EQ(cent->GetName(), wxS("panel"));
    EXPECT_EQ(cent->GetTextCtrl()->GetId(), kSpinTextId);
    EXPECT_EQ(cent->GetTextCtrl()->GetName(), wxS("text"));
    EXPECT_EQ(cent->GetSpinButton()->GetId(), kSpinButtonId);
    EXPECT_EQ(cent->GetSpinButton()->GetName(), wxS("wxSpinButton"));
    EXPECT_EQ(cent->GetPlus()->GetId(), kSpinPlusId);
    EXPECT_EQ(cent->GetMinus()->GetId(), kSpinMinusId);
    EXPECT_EQ(cent->GetSpinButton()->GetSize().x, 32);
    // The button's range is not the control's -50 to 50. Only its up and down events count, and
    // wrapping keeps the arrows from running into an end of their own.
    EXPECT_EQ(cent->GetSpinButton()->GetMin(), 0);
    EXPECT_EQ(cent->GetSpinButton()->GetMax(), 100);
    EXPECT_TRUE(cent->GetSpinButton()->HasFlag(wxSP_WRAP));
    // 25 × 1.3 = 32.5 rounds to 33.
    EXPECT_EQ(cent->GetPlus()->GetSize(), wxSize(33, 33));
    EXPECT_FALSE(cent->GetPlus()->IsShown());
    EXPECT_FALSE(cent->GetMinus()->IsShown());
    // Fitted to the upper limit's text only, plus 12 × the content scale.
    const int width = cent->GetTextCtrl()->GetTextExtent(wxS("50 cent")).x + 24;
    EXPECT_EQ(cent->GetTextCtrl()->GetSize().x, width);
    // A height of -1 leaves the height to the layout.
    EXPECT_EQ(cent->GetTextCtrl()->GetMinSize(), wxSize(width, -1));
}

TEST_F(SpinWindows, TemplateSetValueRangeAndSilence)
{
    CSpinCtrlTimeMs* ms = Make<CSpinCtrlTimeMs>();
    TEventRecorder<> changed(m_page, EVT_SPINCTRL_CHANGED);
    // Accepted, but cut down to a multiple of the step of 5: 3 becomes 0, not the nearer 5.
    EXPECT_TRUE(ms->SetValue(3));
    EXPECT_EQ(ms->GetValue(), 0);
    EXPECT_EQ(ShownText(ms), wxS("0 ms"));
    // Past the upper limit the value is refused, not clamped.
    EXPECT_FALSE(ms->SetValue(1005));
    EXPECT_TRUE(ms->SetValue(500));
    EXPECT_EQ(ShownText(ms), wxS("500 ms"));
    CSpinCtrlDouble* d = Make<CSpinCtrlDouble>();
    d->SetValue(-2.5);
    EXPECT_EQ(ShownText(d), wxS("-2.5"));
    EXPECT_EQ(changed.Count(), 0u);
    // Pages set limits and unit by hand.
    CSpinCtrl* loop = Make<CSpinCtrl>();
    // Plain fields: a new limit takes effect with the next SetValue and does not touch the current
    // value or text.
    loop->m_min = 0;
    loop->m_max = 99;
    // The second argument decides about the blank between number and unit: false gives "42%".
    loop->SetUnit(wxS("%"), false);
    loop->SetValue(42);
    EXPECT_EQ(ShownText(loop), wxS("42%"));
    EXPECT_EQ(changed.Count(), 0u);
}

TEST_F(SpinWindows, TemplateArrowsAndStepButtonsStepOnTheGrid)
{
    CSpinCtrl* spin = Make<CSpinCtrl>();
    TEventRecorder<> changed(m_page, EVT_SPINCTRL_CHANGED);
    spin->SetStep(5);
    spin->SetValue(7);
    // Steps land on multiples of 5: 7 goes up to 10, not 12.
    Spin(spin, kSpinButtonId, true);
    EXPECT_EQ(spin->GetValue(), 10);
    spin->SetValue(7);
    // Down from 7 gives 0, not 2 and not 5.
    Spin(spin, kSpinButtonId, false);
    EXPECT_EQ(spin->GetValue(), 0);
    ASSERT_EQ(changed.Count(), 2u);
    EXPECT_EQ(changed.Events()[0].GetId(), 4711);
    EXPECT_EQ(changed.Events()[0].GetEventObject(), spin);
    // The hidden step buttons step the same way.
    wxCommandEvent plus(wxEVT_BUTTON, kSpinPlusId);
    spin->GetEventHandler()->ProcessEvent(plus);
    EXPECT_EQ(spin->GetValue(), 5);
    wxCommandEvent minus(wxEVT_BUTTON, kSpinMinusId);
    spin->GetEventHandler()->ProcessEvent(minus);
    spin->GetEventHandler()->ProcessEvent(minus);
    // Two clicks down from 5: first 0, then -5. With the two arrow steps and the plus this makes
    // five events.
    EXPECT_EQ(spin->GetValue(), -5);
    EXPECT_EQ(changed.Count(), 5u);

    CSpinCtrldB2* db = Make<CSpinCtrldB2>();
    changed.Clear();
    Spin(db, kSpinButtonId, true);
    EXPECT_EQ(db->GetValue(), 0.5);
    EXPECT_EQ(ShownText(db), wxS("0.5 dB"));
    EXPECT_EQ(changed.Count(), 1u);
}

TEST_F(SpinWindows, TemplateRefusedStepKeepsValueAndText)
{
    CSpinCtrl* spin = Make<CSpinCtrl>();
    TEventRecorder<> changed(m_page, EVT_SPINCTRL_CHANGED);
    spin->SetStep(3);
    spin->SetValue(100);
    // Stale text, to show that a refused step writes the old value back into the field.
    spin->GetTextCtrl()->ChangeValue(wxS("typed"));
    // 100 is the upper limit, so a step of 3 has no room. Nothing is sent, unlike in the decibel
    // and frequency controls.
    Spin(spin, kSpinButtonId, true);
    EXPECT_EQ(spin->GetValue(), 100);
    EXPECT_EQ(ShownText(spin), wxS("100"));
    EXPECT_EQ(changed.Count(), 0u);
    // A step of 0 does nothing at all (no division by zero).
    spin->SetStep(0);
    spin->SetValue(7);
    Spin(spin, kSpinButtonId, true);
    Spin(spin, kSpinButtonId, false);
    EXPECT_EQ(spin->GetValue(), 7);
    EXPECT_EQ(changed.Count(), 0u);
}

TEST_F(SpinWindows, TemplateTypedEntries)
{
    CSpinCtrlPercent* percent = Make<CSpinCtrlPercent>();
    TEventRecorder<> changed(m_page, EVT_SPINCTRL_CHANGED);
    // Blanks and the control's own unit are allowed around the number.
    Enter(percent, percent->GetTextCtrl(), wxS(" 25 %"));
    EXPECT_EQ(percent->GetValue(), 25);
    EXPECT_EQ(changed.Count(), 1u);
    EXPECT_EQ(m_host->m_focusCalls, 1);
    // Bad text stays for the user to correct. The number in it equals the value, so the event
    // count is what shows that it was not taken.
    Enter(percent, percent->GetTextCtrl(), wxS("25x"));
    EXPECT_EQ(percent->GetValue(), 25);
    EXPECT_EQ(ShownText(percent), wxS("25x"));
    EXPECT_EQ(changed.Count(), 1u);
    EXPECT_EQ(m_host->m_focusCalls, 2);
    // A number out of range is refused as well, while the decibel control clamps it.
    Enter(percent, percent->GetTextCtrl(), wxS("101"));
    EXPECT_EQ(percent->GetValue(), 25);
    EXPECT_EQ(changed.Count(), 1u);

    CSpinCtrldB2* db = Make<CSpinCtrldB2>();
    changed.Clear();
    // The arrows reach 0.5, but a typed fraction is not taken by this control.
    Enter(db, db->GetTextCtrl(), wxS("0.5"));
    EXPECT_EQ(db->GetValue(), 0.0);
    EXPECT_EQ(changed.Count(), 0u);
    Enter(db, db->GetTextCtrl(), wxS("-3 dB"));
    EXPECT_EQ(db->GetValue(), -3.0);
    EXPECT_EQ(ShownText(db), wxS("-3.0 dB"));
    EXPECT_EQ(changed.Count(), 1u);
    // Five entries, five calls: Enter gives the focus away whether the entry was accepted or not.
    EXPECT_EQ(m_host->m_focusCalls, 5);
}

TEST_F(SpinWindows, DecibelTwoLinearFactors)
{
    CSpinCtrldB2* db = Make<CSpinCtrldB2>();
    ASSERT_TRUE(db->SetValue(-3.0));
    EXPECT_TRUE(db->SetLinear(1.0));
    EXPECT_EQ(db->GetValue(), 0.0);
    // A factor of 10 is 20 dB, beyond the upper limit, and is refused.
    EXPECT_FALSE(db->SetLinear(10.0));
    db->SetValue(-6.0);
    // 10 to the power of -6 / 20 is about 0.501187.
    EXPECT_NEAR(db->GetLinear(), 0.501187, 1e-6);
    // Negative, NaN and 0 factors change nothing.
    for (double factor : {-1.0, std::nan(""), 0.0}) {
        EXPECT_FALSE(db->SetLinear(factor)) << factor;
        EXPECT_EQ(db->GetValue(), -6.0) << factor;
        EXPECT_EQ(ShownText(db), wxS("-6.0 dB")) << factor;
    }
    // NaN compares false with both limits, so a plain test for below or above would let it
    // through.
    EXPECT_FALSE(db->SetValue(std::nan("")));
}

TEST_F(SpinWindows, EnableStopsAtTheFirstUnchangedChild)
{
    CSpinCtrl* spin = Make<CSpinCtrl>();
    // The first child is already on, so nothing changes and the answer is false.
    EXPECT_FALSE(spin->Enable(true));
    EXPECT_TRUE(spin->Disable());
    EXPECT_FALSE(spin->GetSpinButton()->IsThisEnabled());
    EXPECT_FALSE(spin->GetMinus()->IsThisEnabled());
    // Only the children are switched; the panel itself stays enabled.
    EXPECT_TRUE(spin->IsThisEnabled());
    // The text field already on: the plus and minus buttons are not reached.
    spin->GetTextCtrl()->Enable(true);
    EXPECT_FALSE(spin->Enable(true));
    // The arrow button comes before the text field in the order, so it was still switched.
    EXPECT_TRUE(spin->GetSpinButton()->IsThisEnabled());
    EXPECT_FALSE(spin->GetPlus()->IsThisEnabled());

    CSpinCtrldB* db = Make<CSpinCtrldB>();
    EXPECT_TRUE(db->Disable());
    EXPECT_FALSE(db->GetTextCtrl()->IsThisEnabled());
    EXPECT_FALSE(db->Enable(false));
    CSpinCtrlFreq* freq = Make<CSpinCtrlFreq>();
    EXPECT_TRUE(freq->Disable());
    EXPECT_FALSE(freq->GetFine()->IsThisEnabled());
    CSpinCtrlNote* note = Make<CSpinCtrlNote>();
    note->GetSpinButton()->Enable(false);
    // The arrow button is first here too. It is already off, so the text field is never reached.
    EXPECT_FALSE(note->Enable(false));
    EXPECT_TRUE(note->GetTextCtrl()->IsThisEnabled());
}

TEST_F(SpinWindows, DecibelControl)
{
    m_host->m_scale = 2.0;
    CSpinCtrldB* db = Make<CSpinCtrldB>();
    TEventRecorder<> events(m_page, EVT_SPINCTRL_DB);
    EXPECT_EQ(ShownText(db), wxS("0.0 dB"));
    // The host's scale of 2 does not reach the arrow button; it only doubles the text margin, 8 ×
    // 2 = 16.
    EXPECT_EQ(db->GetSpinButton()->GetSize().x, 16);
    EXPECT_EQ(db->GetTextCtrl()->GetSize().x, db->GetTextCtrl()->GetTextExtent(wxS("-12.0 dB")).x + 16);
    Spin(db, kSpinButtonId, true);
    EXPECT_EQ(ShownText(db), wxS("0.1 dB"));
    for (int i = 0; i < 9; ++i)
        Spin(db, kSpinButtonId, true);
    EXPECT_EQ(ShownText(db), wxS("1.0 dB"));
    // Ten additions of 0.1 do not give exactly 1.0 in binary, hence the tolerance.
    EXPECT_NEAR(db->GetValue(), 1.0, 1e-9);
    EXPECT_EQ(events.Count(), 10u);

    events.Clear();
    // Clamped to the limit of 9 and sent, where the template controls would refuse.
    Enter(db, db->GetTextCtrl(), wxS("12"));
    EXPECT_EQ(db->GetValue(), 9.0);
    EXPECT_EQ(ShownText(db), wxS("9.0 dB"));
    EXPECT_EQ(events.Count(), 1u);
    // At the limit the value cannot move, but the event still goes out.
    Spin(db, kSpinButtonId, true);
    EXPECT_EQ(db->GetValue(), 9.0);
    EXPECT_EQ(events.Count(), 2u);
    // Rounds to one decimal, and the text must read "0.0" without a minus sign.
    Enter(db, db->GetTextCtrl(), wxS("-0.04"));
    EXPECT_EQ(db->GetValue(), 0.0);
    EXPECT_EQ(ShownText(db), wxS("0.0 dB"));
    // Non-finite and exotic forms are bad text: kept as typed, nothing sent.
    events.Clear();
    // The C function strtod accepts all four of these, so a parser that relied on it alone would
    // let them in.
    for (const char* bad : {"nan", "inf", "0x1p3", "1e1"}) {
        Enter(db, db->GetTextCtrl(), wxString::FromAscii(bad));
        EXPECT_EQ(db->GetValue(), 0.0) << bad;
        EXPECT_EQ(ShownText(db), wxString::FromAscii(bad));
    }
    EXPECT_EQ(events.Count(), 0u);
    // The focus stays.
    EXPECT_EQ(m_host->m_focusCalls, 0);
    EXPECT_FALSE(db->SetLinear(-1.0));
    EXPECT_EQ(db->GetValue(), 0.0);
    // 0 is -inf dB: clamped to the lower limit.
    EXPECT_TRUE(db->SetLinear(0.0));
    EXPECT_EQ(db->GetValue(), -9.0);
    // A lower ceiling acts on later values: 5 becomes 3 below. The present -9 is already under it.
    db->SetUpperLimit(3.0);
    EXPECT_EQ(db->GetValue(), -9.0);
    db->SetValue(5.0);
    EXPECT_EQ(db->GetValue(), 3.0);
    EXPECT_EQ(events.Count(), 0u);
}

TEST_F(SpinWindows, FrequencyControl)
{
    CSpinCtrlFreq* freq = Make<CSpinCtrlFreq>();
    TEventRecorder<> events(m_page, EVT_SPINCTRL_EX);
    EXPECT_EQ(ShownText(freq), wxS("20Hz"));
    EXPECT_EQ(freq->GetCoarse()->GetId(), kSpinExCoarseId);
    EXPECT_EQ(freq->GetSemitone()->GetId(), kSpinExSemitoneId);
    EXPECT_EQ(freq->GetFine()->GetId(), kSpinExFineId);
    EXPECT_EQ(freq->GetCoarse()->GetSize(), wxSize(40, freq->GetTextCtrl()->GetSize().y - 5));
    EXPECT_TRUE(freq->GetCoarse()->HasFlag(wxSP_HORIZONTAL));
    // The coarse step depends on the value: 25 up to 120, then 100.
    for (double expected : {45.0, 70.0, 95.0, 120.0, 220.0}) {
        Spin(freq, kSpinExCoarseId, true);
        EXPECT_EQ(freq->GetValue(), expected);
    }
    freq->SetValue(1999.0);
    // From 1999 the step down is 100, although from 2000 it is 1000.
    Spin(freq, kSpinExCoarseId, false);
    EXPECT_EQ(freq->GetValue(), 1899.0);
    freq->SetValue(1000.0);
    Spin(freq, kSpinExCoarseId, true);
    EXPECT_EQ(freq->GetValue(), 2000.0);
    // The step down from 2000 has to undo the step up from 1000, so that up and down return to the
    // same value.
    Spin(freq, kSpinExCoarseId, false);
    EXPECT_EQ(freq->GetValue(), 1000.0);
    freq->SetValue(440.0);
    Spin(freq, kSpinExSemitoneId, true);
    // A semitone multiplies by the twelfth root of 2: 440 becomes about 466.16, and the field
    // shows whole hertz.
    EXPECT_EQ(ShownText(freq), wxS("466Hz"));
    Spin(freq, kSpinExSemitoneId, false);
    // Works only because the fraction is kept. Going down from the shown 466 would give about
    // 439.85.
    EXPECT_NEAR(freq->GetValue(), 440.0, 1e-9);
    Spin(freq, kSpinExFineId, true);
    // A tenth of the semitone's rise of about 5.946 %: 440 × 1.005946.
    EXPECT_NEAR(freq->GetValue(), 442.616, 1e-3);
    Spin(freq, kSpinExFineId, false);
    EXPECT_NEAR(freq->GetValue(), 440.0, 1e-9);
    freq->SetValue(20.0);
    // The result would be below 20, so the value stays there and the event is still sent.
    Spin(freq, kSpinExSemitoneId, false);
    EXPECT_EQ(freq->GetValue(), 20.0);
    EXPECT_EQ(events.Count(), 13u);

    events.Clear();
    Enter(freq, freq->GetTextCtrl(), wxS("1000 Hz"));
    EXPECT_EQ(freq->GetValue(), 1000.0);
    EXPECT_EQ(events.Count(), 1u);
    // Whole numbers only: the value stays, the text is left as typed and the focus is handed on.
    Enter(freq, freq->GetTextCtrl(), wxS("1000.5"));
    EXPECT_EQ(freq->GetValue(), 1000.0);
    EXPECT_EQ(ShownText(freq), wxS("1000.5"));
    EXPECT_EQ(events.Count(), 1u);
    EXPECT_EQ(m_host->m_focusCalls, 2);
    freq->SetValue(20000.0);
    events.Clear();
    Spin(freq, kSpinExCoarseId, true);
    EXPECT_EQ(freq->GetValue(), 20000.0);
    EXPECT_EQ(events.Count(), 1u);
}

TEST_F(SpinWindows, FrequencyFieldSizes)
{
    // A height of 30 selects the larger font of 16 points; the default size does not.
    CSpinCtrlFreq* sized = Make<CSpinCtrlFreq>(wxSize(140, 30));
    EXPECT_EQ(sized->GetTextCtrl()->GetFont().GetPointSize(), 16);
    CSpinCtrlFreq* plain = Make<CSpinCtrlFreq>();
    EXPECT_NE(plain->GetTextCtrl()->GetFont().GetPointSize(), 16);
    m_host->m_scale = 1.5;
    // Also fits the field again, to the upper limit's text with the new unit plus 8 × 1.5 = 12
    // pixels. The control was made before the scale changed.
    plain->SetUnit(wxS("Hz"), true);
    EXPECT_EQ(plain->GetTextCtrl()->GetSize().x, plain->GetTextCtrl()->GetTextExtent(wxS("20000 Hz")).x + 12);
    // The unit alone does not re-render the value.
    EXPECT_EQ(ShownText(plain), wxS("20Hz"));
}

TEST_F(SpinWindows, NoteControl)
{
    CSpinCtrlNote* note = Make<CSpinCtrlNote>();
    TEventRecorder<> events(m_page, EVT_SPINCTRL_NOTE);
    EXPECT_EQ(note->GetValue(), 36);
    EXPECT_EQ(ShownText(note), wxS("C2"));
    EXPECT_EQ(note->GetTextCtrl()->GetId(), kNoteTextId);
    EXPECT_EQ(note->GetSpinButton()->GetId(), kNoteSpinId);
    EXPECT_EQ(note->GetSpinButton()->GetSize().x, 16);
    Spin(note, kNoteSpinId, true);
    EXPECT_EQ(note->GetValue(), 37);
    EXPECT_EQ(ShownText(note), wxS("C#2"));
    ASSERT_EQ(events.Count(), 1u);
    // The event's integer gives the direction: 0 for up, 1 for down.
    EXPECT_EQ(events.Events()[0].GetInt(), 0);
    Spin(note, kNoteSpinId, false);
    ASSERT_EQ(events.Count(), 2u);
    EXPECT_EQ(events.Events()[1].GetInt(), 1);

    events.Clear();
    EXPECT_TRUE(note->SetValue(17));
    EXPECT_EQ(events.Count(), 0u);
    note->GetTextCtrl()->ChangeValue(wxS("xx"));
    // 17 is the lowest note, so the step is refused: the old name replaces the typed text and
    // nothing is sent.
    Spin(note, kNoteSpinId, false);
    EXPECT_EQ(ShownText(note), wxS("F0"));
    EXPECT_EQ(note->GetValue(), 17);
    EXPECT_EQ(events.Count(), 0u);
    EXPECT_FALSE(note->SetValue(109));
    EXPECT_TRUE(note->SetValue(60));
    EXPECT_EQ(events.Count(), 0u);
}

TEST_F(SpinWindows, NoteTyping)
{
    CSpinCtrlNote* note = Make<CSpinCtrlNote>();
    TEventRecorder<> events(m_page, EVT_SPINCTRL_NOTE);
    // Octave 9 gives 12 × (9 + 1) = 120, past the top of the range, so the field returns to the
    // old note at once.
    Type(note->GetTextCtrl(), wxS("C9"));
    EXPECT_EQ(ShownText(note), wxS("C2"));
    EXPECT_EQ(events.Count(), 0u);
    // Taken without Enter, 12 × (4 + 1) = 60, and rewritten with a capital letter.
    Type(note->GetTextCtrl(), wxS("c4"));
    EXPECT_EQ(note->GetValue(), 60);
    EXPECT_EQ(ShownText(note), wxS("C4"));
    // A flat is rewritten as the equal sharp: 12 × (3 + 1) + 1 = 49.
    Type(note->GetTextCtrl(), wxS("Db3"));
    EXPECT_EQ(note->GetValue(), 49);
    EXPECT_EQ(ShownText(note), wxS("C#3"));
    ASSERT_EQ(events.Count(), 2u);
    // From 60 to 49 the note falls, so typing reports the direction as the arrows do.
    EXPECT_EQ(events.Events()[1].GetInt(), 1);
    // Waiting for a third character; not a note: both stay as typed.
    for (const char* text : {"b3", "CD"}) {
        Type(note->GetTextCtrl(), wxString::FromAscii(text));
        EXPECT_EQ(ShownText(note), wxString::FromAscii(text));
        EXPECT_EQ(note->GetValue(), 49);
    }
    EXPECT_EQ(events.Count(), 2u);
    // The note is already set, so Enter only has to hand the focus on.
    Enter(note, note->GetTextCtrl(), wxS("C#3"));
    EXPECT_EQ(m_host->m_focusCalls, 1);
}

TEST_F(SpinWindows, PlaceholdersTakeTheirSettersSafely)
{
    // A placeholder has its panel but none of its children.
    auto* spin = new CSpinCtrlCent;
    // The qualified call bypasses the control's own Create, which is what would build the
    // children.
    spin->wxPanel::Create(m_page, wxID_ANY);
    // The value is stored even though there is no field to show it.
    EXPECT_TRUE(spin->SetValue(3));
    spin->SetUnit(wxS("cent"), true);
    // No child changes its state, so the answer is false.
    EXPECT_FALSE(spin->Enable(false));
    auto* db = new CSpinCtrldB;
    db->wxPanel::Create(m_page, wxID_ANY);
    EXPECT_TRUE(db->SetValue(3.0));
    EXPECT_FALSE(db->Enable(false));
    auto* freq = new CSpinCtrlFreq;
    freq->wxPanel::Create(m_page, wxID_ANY);
    EXPECT_TRUE(freq->SetValue(300.0));
    freq->SetUnit(wxS("Hz"), false);
    EXPECT_FALSE(freq->Enable(false));
    auto* note = new CSpinCtrlNote;
    note->wxPanel::Create(m_page, wxID_ANY);
    // Needs no text field or arrow button either; 40 lies within the note range.
    EXPECT_TRUE(note->SetValue(40));
    EXPECT_FALSE(note->Enable(false));
}
