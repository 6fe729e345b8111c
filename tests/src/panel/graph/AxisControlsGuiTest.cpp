// The axis panels from their layouts, attached to a graph: placeholders, bindings, the
// controls kept in step with the view, and the labels the graph places.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "src/panel/graph/core/AxisLabels.h"
#include "tests/src/panel/graph/GraphFixture.h"

namespace {

// Tests a graph together with the two axis panels that hold its scroll bar, zoom buttons, sliders
// and unit text. The constructor creates both panels and attaches them to the fixture's graph
// before it sets the stroke. Control runs both ways: Click and Slide send the events a user would
// cause and the tests read the view, or the tests change the view and read the controls. Zoom
// modes count from 1 to 14, while the amplitude buttons are indexed from 0 to 4 and map to mode
// numbers of their own.
class AxisControls : public VaskTest::CGraphFixture {
protected:
    AxisControls()
    {
        m_x->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        m_y->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        m_graph->AttachXControls(m_x);
        m_graph->AttachYControls(m_y);
        m_graph->SetStroke(m_stroke);
    }
    // A click as the native button reports it: the toggle's new value, then its event.
    static void Click(wxToggleButton* button, bool value = true)
    {
        button->SetValue(value);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
        event.SetEventObject(button);
        event.SetInt(value ? 1 : 0);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // SetValue on a wxSlider sends no event, so the handler is reached only through the event
    // built here. It goes through ProcessEvent, so the graph has reacted by the time this returns.
    static void Slide(wxSlider* slider, int value)
    {
        slider->SetValue(value);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetEventObject(slider);
        event.SetInt(value);
        slider->GetEventHandler()->ProcessEvent(event);
    }

    // Both panels are built in two steps: made here without a window, then given one by Create in
    // the constructor. From then on m_frame is their parent and destroys them, so the fixture does
    // not delete them.
    CPnlGraphXAxisManager* m_x = new CPnlGraphXAxisManager;
    CPnlGraphYAxisManager* m_y = new CPnlGraphYAxisManager;
};

TEST_F(AxisControls, LayoutsGiveEveryControl)
{
    // The parent shows that the bar came from the panel's layout.
    EXPECT_EQ(m_graph->GetScrollBar()->GetParent(), m_x);
    EXPECT_FALSE(m_graph->GetProfileText()->IsShown());
    EXPECT_FALSE(m_graph->GetXSlider()->IsShown());
    EXPECT_EQ(m_graph->GetXUnitText()->GetLabel(), "[s]");
    // Listed in mode order starting at mode 1, hence the index mode - 1: mode 1 is "All" and mode
    // 14 is "1m".
    const char* labels[] = {"All", "50", "20", "10", "5", "2", "1", "0.5", "0.2", "0.1", "50m", "20m", "10m", "1m"};
    for (int mode = 1; mode <= 14; ++mode) {
        wxToggleButton* button = m_graph->GetZoomButton(mode);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetParent(), m_x) << mode;
        EXPECT_EQ(button->GetLabel(), labels[mode - 1]);
    }
    const char* yLabels[] = {"All", "1", "0.5", "0.1", "0.01"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_graph->GetYButton(i)->GetLabel(), yLabels[i]);
    EXPECT_EQ(m_graph->GetYSlider()->GetParent(), m_y);
}

TEST_F(AxisControls, MissingControlsGetPlaceholders)
{
    // A bare panel without any of the controls the graph looks for. It serves as both axis panels
    // below.
    wxPanel* empty = new wxPanel(m_frame);
    CPnlWaveGraph other;
    other.Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    other.AttachXControls(empty);
    other.AttachYControls(empty);
    // A control that was not found is still not null, so the graph can update it without a check.
    // It is merely hidden.
    ASSERT_NE(other.GetScrollBar(), nullptr);
    EXPECT_FALSE(other.GetScrollBar()->IsShown());
    ASSERT_NE(other.GetZoomButton(14), nullptr);
    EXPECT_FALSE(other.GetZoomButton(14)->IsShown());
    ASSERT_NE(other.GetYSlider(), nullptr);
    other.OnZoomButton(3);  // every update is safe on them
    other.OnYSlider(10);
    // Nothing shows a placeholder.
    other.SetViewState(GraphViewState{});
    // With real controls, switching off and on again shows them. Placeholders must stay hidden
    // through the same calls.
    other.ShowScrollBar(false);
    other.ShowScrollBar(true);
    other.ShowYSlider(false);
    other.ShowYSlider(true);
    EXPECT_FALSE(other.GetScrollBar()->IsShown());
    EXPECT_FALSE(other.GetZoomButton(14)->IsShown());
    EXPECT_FALSE(other.GetXUnitText()->IsShown());
    EXPECT_FALSE(other.GetYSlider()->IsShown());
}

TEST_F(AxisControls, ShowScrollBarAndYSlider)
{
    // Counts the visible zoom buttons over modes 1 to 14, so the result is 14 with all shown and 0
    // with none.
    auto buttonsShown = [this] {
        int shown = 0;
        for (int mode = 1; mode <= 14; ++mode)
            shown += m_graph->GetZoomButton(mode)->IsShown() ? 1 : 0;
        return shown;
    };
    // Leaves the "All" mode for a view of 4410 frames starting at 1000, because the bar is
    // disabled while the whole file is shown.
    m_graph->View().SetFreeWidth(4410);
    m_graph->View().SetAnchorAndWidth({1000, 0.0}, 4410);
    ASSERT_TRUE(m_graph->GetScrollBar()->IsEnabled());
    EXPECT_EQ(buttonsShown(), 14);

    // No focused file: the time bar with its buttons and the amplitude slider go.
    m_graph->ShowScrollBar(false);
    m_graph->ShowYSlider(false);
    EXPECT_FALSE(m_graph->GetScrollBar()->IsShown());
    EXPECT_EQ(buttonsShown(), 0);
    EXPECT_FALSE(m_graph->GetXUnitText()->IsShown());
    EXPECT_FALSE(m_graph->GetYSlider()->IsShown());
    // Only the slider is hidden by ShowYSlider; the amplitude buttons stay.
    EXPECT_TRUE(m_graph->GetYButton(0)->IsShown());
    // Hidden controls keep following the view.
    m_graph->View().SetAnchorAndWidth({2000, 0.0}, 4410);
    // The thumb moves from 1000 to 2000 while the bar is hidden, so showing it again needs no
    // catching up.
    EXPECT_EQ(m_graph->GetScrollBar()->GetThumbPosition(), 2000);
    EXPECT_TRUE(m_graph->GetScrollBar()->IsEnabled());

    m_graph->ShowScrollBar(true);
    m_graph->ShowYSlider(true);
    EXPECT_TRUE(m_graph->GetScrollBar()->IsShown());
    EXPECT_EQ(buttonsShown(), 14);
    EXPECT_TRUE(m_graph->GetXUnitText()->IsShown());
    EXPECT_TRUE(m_graph->GetYSlider()->IsShown());

    // A view state without zoom buttons keeps them hidden when the bar comes back.
    GraphViewState state;
    // The buttons need both this flag and a visible bar. With the flag off, ShowScrollBar(true)
    // brings back the bar alone and the count stays 0.
    state.zoomButtonsShown = false;
    m_graph->SetViewState(state);
    m_graph->ShowScrollBar(false);
    m_graph->ShowScrollBar(true);
    EXPECT_TRUE(m_graph->GetScrollBar()->IsShown());
    EXPECT_EQ(buttonsShown(), 0);

    // A graph told before its panels came hides them on attaching.
    CPnlWaveGraph* later = new CPnlWaveGraph;
    later->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // Called while the graph has no panels yet, so it has to remember both settings and apply them
    // in the attach calls below.
    later->ShowScrollBar(false);
    later->ShowYSlider(false);
    CPnlGraphXAxisManager* x = new CPnlGraphXAxisManager;
    CPnlGraphYAxisManager* y = new CPnlGraphYAxisManager;
    // The panels get their windows before they are attached, in the same order as in the fixture's
    // constructor.
    x->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    y->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    later->AttachXControls(x);
    later->AttachYControls(y);
    EXPECT_FALSE(later->GetScrollBar()->IsShown());
    EXPECT_FALSE(later->GetZoomButton(2)->IsShown());
    EXPECT_FALSE(later->GetYSlider()->IsShown());
}

TEST_F(AxisControls, ButtonsMapToModes)
{
    for (int mode = 1; mode <= 14; ++mode) {
        Click(m_graph->GetZoomButton(mode));
        EXPECT_EQ(m_graph->View().GetZoomMode(), mode);
        // The buttons act as one group: after a click the chosen mode's button is down and the
        // other thirteen are up.
        for (int other = 1; other <= 14; ++other)
            EXPECT_EQ(m_graph->GetZoomButton(other)->GetValue(), other == mode) << mode;
    }
    // The button index is not the mode. Button 0 gives mode 1 and button 1 gives mode 3, so mode 2
    // has no button here.
    const int yModes[] = {1, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
        Click(m_graph->GetYButton(i));
        EXPECT_EQ(m_graph->View().GetYScaleMode(), yModes[i]);
    }
    // The active mode's button again: nothing changes, the native state stays as clicked.
    Click(m_graph->GetZoomButton(7));
    // A second click releases a native toggle, hence the false. The mode is already 7, so the
    // graph does not press the button down again.
    Click(m_graph->GetZoomButton(7), false);
    EXPECT_EQ(m_graph->View().GetZoomMode(), 7);
    EXPECT_FALSE(m_graph->GetZoomButton(7)->GetValue());
}

TEST_F(AxisControls, ScrollBarFollowsTheView)
{
    Click(m_graph->GetZoomButton(1));
    EXPECT_FALSE(m_graph->GetScrollBar()->IsEnabled());
    // Switching the controls off and on must not enable the bar, since in mode 1 there is nothing
    // to scroll.
    m_graph->EnableXControls(false);
    m_graph->EnableXControls(true);
    EXPECT_FALSE(m_graph->GetScrollBar()->IsEnabled());  // mode 1 whatever the flags

    m_graph->View().SetFreeWidth(4410);
    m_graph->View().SetAnchorAndWidth({1000, 0.0}, 4410);
    EXPECT_TRUE(m_graph->GetScrollBar()->IsEnabled());
    EXPECT_EQ(m_graph->GetScrollPos(), 1000);
    EXPECT_EQ(m_graph->GetScrollBar()->GetThumbPosition(), 1000);
    // The argument is one past the current position and means one step to the right, not a target.
    // The view moves by 44, which is 4410 / 100 cut to a whole number: 1000 + 44 = 1044.
    m_graph->OnXScrollLine(1001);
    EXPECT_EQ(m_graph->GetVisibleRange().first, 1044);
    m_graph->OnXScrollLine(m_graph->GetScrollPos() + 1000);  // clamped to the length
    // The start itself may reach the length; it is not held back by the width of the view.
    EXPECT_EQ(m_graph->GetVisibleRange().first, m_graph->GetLength());
    // At this width a hundredth would be cut to 0, but a line still moves by 1, from 1000 to 1001.
    m_graph->View().SetAnchorAndWidth({1000, 0.0}, 50);
    m_graph->OnXScrollLine(1001);
    EXPECT_EQ(m_graph->GetVisibleRange().first, 1001);

    // A second thumb release at the handled position does nothing.
    m_graph->OnXScroll(2000);
    EXPECT_EQ(m_graph->GetVisibleRange().first, 2000);
    // Moves the view away from the handled position, so that a repeated release would show: if it
    // were handled, the start would jump from 500 back to 2000.
    m_graph->View().SetAnchorAndWidth({500, 0.0}, 50);
    m_graph->OnXScroll(2000);
    EXPECT_EQ(m_graph->GetVisibleRange().first, 500);
}

TEST_F(AxisControls, SlidersAndLabels)
{
    // Moving the slider leaves the numbered button modes for mode 0, a fixed scale. The scale
    // covers the full height, so half of 1.105 lies on either side of zero: 0.5525 and -0.5525.
    Slide(m_graph->GetYSlider(), 50);
    EXPECT_EQ(m_graph->View().GetYScaleMode(), 0);
    EXPECT_NEAR(m_graph->View().GetFixedYScale(), 1.105, 1e-12);
    EXPECT_NEAR(m_graph->View().GetAmplitudeTop(), 0.5525, 1e-6);
    EXPECT_NEAR(m_graph->View().GetAmplitudeBottom(), -0.5525, 1e-6);

    GraphViewState state;
    state.amplitudeLabelsShown = true;
    state.timeLabelsVisible = true;
    // Mode 3 belongs to the button labelled "1", which is why the labels below run from -1.0 to
    // 1.0 in steps of 0.2.
    state.yScaleMode = 3;
    m_graph->SetViewState(state);
    m_graph->View().SetYScaleMode(3, true);
    std::vector<std::string> amplitudes;
    // The model holds labels by channel, so only those of channel 0 are gathered for the
    // comparison.
    for (const auto& label : Plot().Model().GetAmplitudeLabels())
        if (label.channel == 0)
            amplitudes.push_back(label.text.ToStdString());
    EXPECT_EQ(amplitudes, (std::vector<std::string>{"-1.0", "-0.8", "-0.6", "-0.4", "-0.2", "0.0", "0.2", "0.4", "0.6",
                                                    "0.8", "1.0"}));
    // Two seconds of the stroke's rate.
    const int32_t twoSeconds = int32_t(2 * m_graph->GetSampleRate());
    m_graph->View().SetFreeWidth(twoSeconds);
    m_graph->View().SetAnchorAndWidth({0, 0.0}, twoSeconds);
    // Guards the two lookups by index below. The first label is at 200 ms, so there is none at the
    // start of the view.
    ASSERT_GE(Plot().Model().GetTimeLabels().size(), 2u) << m_graph->GetSampleRate();
    EXPECT_EQ(Plot().Model().GetTimeLabels()[0].text, "200 ms");
    EXPECT_EQ(Plot().Model().GetTimeLabels()[1].text, "400 ms");
    EXPECT_TRUE(Plot().Model().GetTimeLabelsVisible());
    // The hidden width slider shows the cube root of the width.
    EXPECT_EQ(m_graph->GetXSlider()->GetValue(), Plot::WidthSliderValue(twoSeconds));
    // The slider works although it is hidden. The expected width is the cube of its value plus 20:
    // 10 * 10 * 10 + 20 = 1020.
    Slide(m_graph->GetXSlider(), 10);
    EXPECT_EQ(m_graph->View().GetWidth(), 1020);
}

}  // namespace
