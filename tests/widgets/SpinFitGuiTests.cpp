// Every unit spin control as a person meets it under the toolkit: each value of its range
// shows whole in the text field, and the owner-drawn arrows step once per click and repeat
// while held (real pointer input through the X server).
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "src/framework/Limits.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/PlatformStyle.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"

using namespace Widgets;

namespace {

// One control under test: its field, the arrow button that steps it, the values that give
// its widest texts, a value inside the range and a reading of its value.
struct SUnit {
    wxWindow* m_control = nullptr;
    wxTextCtrl* m_field = nullptr;
    CArrowSpinButton* m_arrows = nullptr;
    // The test calls these one after another and measures the field's text after each, so they
    // must cover whichever value gives the widest text.
    std::vector<std::function<void()>> m_extremes;
    std::function<double()> m_value;
    // Sets a value away from both ends, so that the click up and the click down can each change
    // it.
    std::function<void()> m_middle;
};

// One row of the parameter table. m_name goes into the failure messages and also becomes the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct SCase {
    const char* m_name;
    wxSize m_size;
    std::function<SUnit(wxWindow*, const wxSize&)> m_make;
};

// Serves the controls that have m_min and m_max and whose GetSpinButton gives the arrows. The
// control is built in two steps, and from Create on it belongs to the parent window, so the
// lambdas may hold the bare pointer while the page lives.
template <class T>
SUnit MakeTemplate(wxWindow* parent, const wxSize& size)
{
    auto* spin = new T;
    spin->Create(parent, wxID_ANY, wxPoint(10, 10), size, 0);
    SUnit unit{spin, spin->GetTextCtrl(), spin->GetSpinButton(), {}, [spin] { return double(spin->GetValue()); }, {}};
    // The limits are copied after Create and captured by value, so the range tested is the
    // control's own and not one repeated here.
    const auto min = spin->m_min;
    const auto max = spin->m_max;
    unit.m_extremes = {[spin, min] { spin->SetValue(min); }, [spin, max] { spin->SetValue(max); }};
    // Half the span is added to the lower end, which stays inside the range when min is negative:
    // whole numbers from -10 to 5 give -10 + 7 = -3.
    unit.m_middle = [spin, min, max] { spin->SetValue(min + (max - min) / 2); };
    return unit;
}

SUnit MakeDb(wxWindow* parent, const wxSize& size)
{
    auto* spin = new CSpinCtrldB;
    spin->Create(parent, wxID_ANY, wxPoint(10, 10), size, 0);
    // The range comes from the shared limits, not from the control. The middle value of 0 dB needs
    // those limits to lie on both sides of zero.
    const CLimits& limits = CLimits::GetOrDefault();
    const double min = limits.GetMinGainDb();
    const double max = limits.GetMaxGainDb();
    return {spin,
            spin->GetTextCtrl(),
            spin->GetSpinButton(),
            {[spin, min] { spin->SetValue(min); }, [spin, max] { spin->SetValue(max); }},
            [spin] { return spin->GetValue(); },
            [spin] { spin->SetValue(0.0); }};
}

SUnit MakeNote(wxWindow* parent, const wxSize& size)
{
    auto* spin = new CSpinCtrlNote;
    spin->Create(parent, wxID_ANY, wxPoint(10, 10), size, 0);
    SUnit unit{spin, spin->GetTextCtrl(), spin->GetSpinButton(), {}, [spin] { return double(spin->GetValue()); }, {}};
    // The widest note name need not belong to the lowest or highest note, since letters and signs
    // differ in width, so all 128 are measured.
    for (int note = 0; note < 128; ++note)
        unit.m_extremes.push_back([spin, note] { spin->SetValue(note); });
    unit.m_middle = [spin] { spin->SetValue(60); };
    return unit;
}

// Only the arrows returned by GetCoarse are clicked here. The start of 440 leaves room both ways
// between the two ends set below.
SUnit MakeFreq(wxWindow* parent, const wxSize& size)
{
    auto* spin = new CSpinCtrlFreq;
    spin->Create(parent, wxID_ANY, wxPoint(10, 10), size, 0);
    return {spin,
            spin->GetTextCtrl(),
            spin->GetCoarse(),
            {[spin] { spin->SetValue(20.0); }, [spin] { spin->SetValue(20000.0); }},
            [spin] { return spin->GetValue(); },
            [spin] { spin->SetValue(440.0); }};
}

class SpinFit : public ::testing::TestWithParam<SCase> {
protected:
    SpinFit() { m_frame->Show(); }
    // Destroying the frame takes the page and the spin control with it, as child windows; nothing
    // here deletes them singly.
    ~SpinFit() override { m_frame->Destroy(); }

    // The arrow's centre, in screen coordinates.
    static wxPoint ArrowCentre(CArrowSpinButton* arrows, bool up)
    {
        // The simulator takes screen coordinates while the rectangle is in the button's own. An
        // arrow at (50, 0) of size 16 by 10 gives (58, 5) before the conversion.
        const wxRect rect = arrows->GetArrowRect(up);
        return arrows->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    // Members are built in the order of declaration: the manual clock must exist before it is put
    // in place as the service, and both come before the frame and its controls.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("fit"), wxPoint(40, 40), wxSize(400, 300));
    wxPanel* m_page = new wxPanel(m_frame);
};

TEST_P(SpinFit, EveryValueShowsWholeAndTheArrowsStepOncePerClickAndRepeatWhileHeld)
{
    const SCase& c = GetParam();
    SUnit unit = c.m_make(m_page, c.m_size);
    wxTextCtrl* field = unit.m_field;
    // The toolkit applies a field's style on a later frame: wait for the compact padding
    // (at most 3 pixels of padding and border a side).
    wxWindow* page = m_page;
    // Each round asks for a repaint, because the style arrives only with a drawn frame. A field 60
    // pixels wide passes once its text area reaches 54.
    ASSERT_TRUE(VaskTest::YieldUntil([page, field] {
        page->Refresh();
        page->Update();
        return GetTextAreaWidth(field) >= field->GetSize().x - 6;
    }))
        << c.m_name << ": text area " << GetTextAreaWidth(field) << " of " << field->GetSize().x;
    // Read only after the wait; measured earlier, it could still reflect the wider padding.
    const int area = GetTextAreaWidth(field);
    for (const auto& setExtreme : unit.m_extremes) {
        setExtreme();
        const wxString text = field->GetValue();
        EXPECT_LE(field->GetTextExtent(text).x, area) << c.m_name << " \"" << text << "\"";
    }
    unit.m_middle();
    CArrowSpinButton* arrows = unit.m_arrows;
    // Repeat is on during the single clicks too. The manual clock stands still through them, so a
    // count above one would come from the click itself.
    arrows->SetAutoRepeat(true);
    int ups = 0;
    int downs = 0;
    // Skip hands the event on to the control's own handling; without it the counter would take the
    // step and the value would not move.
    arrows->Bind(wxEVT_SPIN_UP, [&ups](wxSpinEvent& e) { ++ups, e.Skip(); });
    arrows->Bind(wxEVT_SPIN_DOWN, [&downs](wxSpinEvent& e) { ++downs, e.Skip(); });

    wxUIActionSimulator sim;
    const double start = unit.m_value();
    sim.MouseMove(ArrowCentre(arrows, true));
    // The press is sent only once the button has noticed the pointer, since simulated input
    // arrives through the event loop.
    ASSERT_TRUE(VaskTest::YieldUntil([arrows] { return arrows->IsHover(); }));
    sim.MouseClick();
    ASSERT_TRUE(VaskTest::YieldUntil([&ups] { return ups > 0; }));
    // Waits for the release to be handled before counting, so a second step sent with it would be
    // seen.
    VaskTest::YieldUntil([arrows] { return !arrows->IsPressed(); });
    EXPECT_EQ(ups, 1) << c.m_name;
    EXPECT_EQ(downs, 0) << c.m_name;
    const double stepped = unit.m_value();
    EXPECT_GT(stepped, start) << c.m_name;

    sim.MouseMove(ArrowCentre(arrows, false));
    // The condition is never true, so this just lets events run for a while. The pointer stays on
    // the same button, so its hover flag would not show that the move had arrived.
    VaskTest::YieldUntil([] { return false; }, 50);
    sim.MouseClick();
    ASSERT_TRUE(VaskTest::YieldUntil([&downs] { return downs > 0; }));
    VaskTest::YieldUntil([arrows] { return !arrows->IsPressed(); });
    EXPECT_EQ(ups, 1) << c.m_name;
    EXPECT_EQ(downs, 1) << c.m_name;
    EXPECT_LT(unit.m_value(), stepped) << c.m_name;

    // Held on the up arrow: it repeats on the clock until released.
    sim.MouseDown();
    ASSERT_TRUE(VaskTest::YieldUntil([arrows] { return arrows->IsPressed(); }));
    // This press began on the down arrow, where the pointer still was, and ends over the up arrow.
    // Its steps are dropped by the reset below.
    sim.MouseMove(ArrowCentre(arrows, true));
    VaskTest::YieldUntil([] { return false; }, 50);
    sim.MouseUp();
    ASSERT_TRUE(VaskTest::YieldUntil([arrows] { return !arrows->IsPressed(); }));
    // From here the counters cover only the press that starts on the up arrow.
    ups = downs = 0;
    sim.MouseMove(ArrowCentre(arrows, true));
    VaskTest::YieldUntil([] { return false; }, 50);
    sim.MouseDown();
    ASSERT_TRUE(VaskTest::YieldUntil([arrows] { return arrows->IsPressed(); }));
    // The repeat is driven by moving the clock by hand, so no real time passes. The lower bound of
    // 4 leaves the exact delay and rate open.
    m_clock.Advance(1200);
    EXPECT_GE(ups, 4) << c.m_name;
    const int held = ups;
    sim.MouseUp();
    ASSERT_TRUE(VaskTest::YieldUntil([arrows] { return !arrows->IsPressed(); }));
    m_clock.Advance(1000);
    // One step beyond the held count is accepted around the release; with held at 7, 8 passes and
    // 9 fails. A repeat still running would go on counting through this second.
    EXPECT_LE(ups, held + 1) << c.m_name;
    EXPECT_EQ(downs, 0) << c.m_name;
}

// wxDefaultSize leaves the size to the control. The frequency control runs a second time at 140 by
// 120, to check the fit at a given size as well.
INSTANTIATE_TEST_SUITE_P(
    Units, SpinFit,
    ::testing::Values(SCase{"CSpinCtrl", wxDefaultSize, MakeTemplate<CSpinCtrl>},
                      SCase{"CSpinCtrlCent", wxDefaultSize, MakeTemplate<CSpinCtrlCent>},
                      SCase{"CSpinCtrlDouble", wxDefaultSize, MakeTemplate<CSpinCtrlDouble>},
                      SCase{"CSpinCtrlPercent", wxDefaultSize, MakeTemplate<CSpinCtrlPercent>},
                      SCase{"CSpinCtrlTimeMs", wxDefaultSize, MakeTemplate<CSpinCtrlTimeMs>},
                      SCase{"CSpinCtrldB2", wxDefaultSize, MakeTemplate<CSpinCtrldB2>},
                      SCase{"CSpinCtrldB", wxDefaultSize, MakeDb}, SCase{"CSpinCtrlNote", wxDefaultSize, MakeNote},
                      SCase{"CSpinCtrlFreq", wxDefaultSize, MakeFreq},
                      SCase{"CSpinCtrlFreqLarge", wxSize(140, 120), MakeFreq}),
    [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.m_name); });

}  // namespace
