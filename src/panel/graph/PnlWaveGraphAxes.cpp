// The graph's axis controls: finding and binding them on the attached panels, keeping them
// in step with the view, their handlers, and the time and amplitude labels.
#include <algorithm>
#include <type_traits>
#include <vector>

#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/core/AxisLabels.h"

namespace {

// Position in this table fixes the zoom mode: entry i answers for mode i + 1, which is what
// AttachXControls binds and UpdateZoomButtons tests. "ID_TOGGLEBUTTON_50s" at index 1 is therefore
// mode 2, and reordering the names would rewire the buttons.
const char* const kZoomButtonNames[CPnlWaveGraph::kZoomButtonCount] = {
    "ID_TOGGLEBUTTON_ALL",   "ID_TOGGLEBUTTON_50s",   "ID_TOGGLEBUTTON_20s",   "ID_TOGGLEBUTTON_10s",
    "ID_TOGGLEBUTTON_5s",    "ID_TOGGLEBUTTON_2s",    "ID_TOGGLEBUTTON_1s",    "ID_TOGGLEBUTTON_500ms",
    "ID_TOGGLEBUTTON_200ms", "ID_TOGGLEBUTTON_100ms", "ID_TOGGLEBUTTON_50ms",  "ID_TOGGLEBUTTON_20ms",
    "ID_TOGGLEBUTTON_10ms",  "ID_TOGGLEBUTTON_1ms"};

// Runs parallel to kYButtonModes: a name and its mode share an index, so both tables must change
// together.
const char* const kYButtonNames[CPnlWaveGraph::kYButtonCount] = {"ID_TOGGLEBUTTON_YALL", "ID_TOGGLEBUTTON_Y1",
                                                                  "ID_TOGGLEBUTTON_Y05", "ID_TOGGLEBUTTON_Y01",
                                                                  "ID_TOGGLEBUTTON_Y001"};
// Y modes of the five buttons.
constexpr int kYButtonModes[CPnlWaveGraph::kYButtonCount] = {1, 3, 4, 5, 6};

// The control named so inside panel, or a hidden native control of the expected class
// (toolkit controls need their native window before any setter is safe), noted in
// placeholders.
template <class T>
T* Find(wxWindow* panel, const char* name, std::vector<wxWindow*>& placeholders)
{
    // A control that has the right name but another class fails the cast and is treated as absent,
    // so a placeholder takes its place.
    if (T* found = dynamic_cast<T*>(panel->FindWindow(wxXmlResource::GetXRCID(wxString::FromUTF8(name)))))
        return found;
    T* placeholder = new T;
    // Noted here so that ShowControl can recognise it later and refuse to show it.
    placeholders.push_back(placeholder);
    // Hiding before Create makes the native window start out hidden, so it does not flash up on
    // the panel.
    placeholder->Hide();
    if constexpr (std::is_same_v<T, wxStaticText>)
        placeholder->Create(panel, wxID_ANY, wxString());
    else if constexpr (std::is_same_v<T, wxToggleButton>)
        placeholder->Create(panel, wxID_ANY, wxString());
    else if constexpr (std::is_same_v<T, wxSlider>)
        placeholder->Create(panel, wxID_ANY, 0, 0, 100);
    else
        placeholder->Create(panel, wxID_ANY);
    return placeholder;
}

}  // namespace

wxToggleButton* CPnlWaveGraph::GetZoomButton(int mode) const
{
    // Modes count from 1: mode 1 reads entry 0 and mode 14 entry 13. Mode 0 or 15 gives null.
    return mode >= 1 && mode <= kZoomButtonCount ? m_zoomButtons[size_t(mode - 1)] : nullptr;
}

wxToggleButton* CPnlWaveGraph::GetYButton(int index) const
{
    // Takes the button's zero-based index, not its Y mode: index 2 is the button that sets mode 4.
    return index >= 0 && index < kYButtonCount ? m_yButtons[size_t(index)] : nullptr;
}

// Handlers are bound on the panel and filtered by control id, which works because these command
// events travel up from the child to its parent. A null panel is only stored; the control pointers
// keep their values, and the update methods stop at their check of m_xPanel.
void CPnlWaveGraph::AttachXControls(wxWindow* panel)
{
    m_xPanel = panel;
    if (!panel)
        return;
    m_scrollBar = Find<wxScrollBar>(panel, "ID_XSCROLL", m_placeholders);
    m_xSlider = Find<wxSlider>(panel, "ID_XSLIDE", m_placeholders);
    m_profileText = Find<wxStaticText>(panel, "ID_PROFILE_TEXT", m_placeholders);
    if (m_profileText)
        m_profileText->Hide();
    // Rebuilt on each attach, so ApplyXVisibility walks the buttons of the current panel only.
    m_xButtonList.clear();
    for (int i = 0; i < kZoomButtonCount; ++i) {
        m_zoomButtons[size_t(i)] = Find<wxToggleButton>(panel, kZoomButtonNames[i], m_placeholders);
        if (m_zoomButtons[size_t(i)])
            m_xButtonList.push_back(m_zoomButtons[size_t(i)]);
    }
    m_xUnitText = Find<wxStaticText>(panel, "wxID_STATIC_X_TEXT", m_placeholders);
    if (m_scrollBar) {
        const int id = m_scrollBar->GetId();
        using TScroll = wxEventTypeTag<wxScrollEvent>;
        for (const TScroll& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_THUMBTRACK,
                                    wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN})
            panel->Bind(type, &CPnlWaveGraph::OnScrollEvent, this, id);
        // Line steps get their own handler because their target is computed from the bar's
        // previous position; the types above use the event's position as it is.
        for (const TScroll& type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN})
            panel->Bind(type, &CPnlWaveGraph::OnScrollLineEvent, this, id);
    }
    if (m_xSlider)
        panel->Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) { OnXSlider(e.GetInt()); }, m_xSlider->GetId());
    for (int i = 0; i < kZoomButtonCount; ++i) {
        if (wxToggleButton* button = m_zoomButtons[size_t(i)])
            panel->Bind(wxEVT_TOGGLEBUTTON, [this, i](wxCommandEvent&) { OnZoomButton(i + 1); }, button->GetId());
    }
    // Hidden before the panel came.
    if (!m_axis.scrollBarShown || !m_axis.zoomButtonsShown)
        ApplyXVisibility();
}

void CPnlWaveGraph::AttachYControls(wxWindow* panel)
{
    m_yPanel = panel;
    if (!panel)
        return;
    m_ySlider = Find<wxSlider>(panel, "ID_YSLIDE", m_placeholders);
    for (int i = 0; i < kYButtonCount; ++i)
        m_yButtons[size_t(i)] = Find<wxToggleButton>(panel, kYButtonNames[i], m_placeholders);
    if (m_ySlider)
        panel->Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) { OnYSlider(e.GetInt()); }, m_ySlider->GetId());
    for (int i = 0; i < kYButtonCount; ++i) {
        // The lambda passes on the mode from the table, not the index: the second button, i = 1,
        // calls OnYScaleButton(3).
        if (wxToggleButton* button = m_yButtons[size_t(i)])
            panel->Bind(wxEVT_TOGGLEBUTTON, [this, i](wxCommandEvent&) { OnYScaleButton(kYButtonModes[i]); },
                        button->GetId());
    }
    // A ShowYSlider(false) that came before the panel had no slider to hide, and repeating it
    // would return early on the unchanged flag, so the stored flag is applied here.
    if (!m_axis.ySliderShown)
        ShowControl(m_ySlider, false);
}

void CPnlWaveGraph::OnScrollEvent(wxScrollEvent& event) { OnXScroll(event.GetPosition()); }

void CPnlWaveGraph::OnScrollLineEvent(wxScrollEvent& event) { OnXScrollLine(event.GetPosition()); }

void CPnlWaveGraph::EnableXControls(bool enabled)
{
    if (enabled == m_axis.xControlsEnabled)
        return;
    // Stored before the updates, which work out the controls' state from a copy of m_axis.
    m_axis.xControlsEnabled = enabled;
    UpdateZoomButtons();
    UpdateScrollBar();
}

void CPnlWaveGraph::EnableYControls(bool enabled)
{
    if (enabled == m_axis.yControlsEnabled)
        return;
    m_axis.yControlsEnabled = enabled;
    UpdateYSlider();
    UpdateYButtons();
}

// The zoom mode belongs to the view, so the copy of m_axis gets the current one on every call.
// Take the flags from here wherever the zoom mode matters.
Plot::SAxisFlags CPnlWaveGraph::AxisFlags() const
{
    Plot::SAxisFlags flags = m_axis;
    flags.zoomMode = m_view.GetZoomMode();
    return flags;
}

void CPnlWaveGraph::ShowControl(wxWindow* control, bool show)
{
    if (!control || std::find(m_placeholders.begin(), m_placeholders.end(), control) != m_placeholders.end())
        return;
    control->Show(show);
}

void CPnlWaveGraph::ApplyXVisibility()
{
    const Plot::SAxisLook look = Plot::MakeAxisLook(AxisFlags());
    ShowControl(m_scrollBar, look.scrollBarShown);
    for (wxWindow* button : m_xButtonList)
        ShowControl(button, look.zoomButtonsShown);
    ShowControl(m_xUnitText, look.zoomButtonsShown);
    // Showing or hiding a child does not move its neighbours; the panel's sizer has to lay them
    // out again.
    if (m_xPanel)
        m_xPanel->Layout();
}

void CPnlWaveGraph::ShowScrollBar(bool show)
{
    if (show == m_axis.scrollBarShown)
        return;
    // Kept even when no panel is attached; AttachXControls applies it once the controls exist.
    m_axis.scrollBarShown = show;
    ApplyXVisibility();
}

void CPnlWaveGraph::ShowYSlider(bool show)
{
    if (show == m_axis.ySliderShown)
        return;
    m_axis.ySliderShown = show;
    ShowControl(m_ySlider, show);
    if (m_yPanel)
        m_yPanel->Layout();
}

void CPnlWaveGraph::UpdateXControls()
{
    UpdateScrollBar();
    UpdateZoomButtons();
    // SetValue on a wxSlider sends no event, so this does not come back through OnXSlider and
    // change the width again.
    if (m_xPanel && m_xSlider)
        m_xSlider->SetValue(Plot::WidthSliderValue(m_view.GetVisibleWidth()));
}

void CPnlWaveGraph::UpdateScrollBar()
{
    if (!m_xPanel || !m_scrollBar)
        return;
    const bool enabled = Plot::MakeAxisLook(AxisFlags()).scrollBarEnabled;
    m_scrollBar->Enable(enabled);
    // A disabled bar keeps its last position and range, and m_scrollPos stays as it was too.
    if (!enabled)
        return;
    const SGraphRange view = GetVisibleRange();
    m_scrollPos = view.first;
    const int thumb = Plot::ClampToInt(int64_t(view.last) - view.first);
    // The range is the visible width plus the sample's length, which lets the view's start travel
    // to the sample's end. With width 1000, thumb 1000 and length 5000 the range is 6000 and the
    // largest position 5000. The sum is made in 64 bits so that two large values cannot overflow
    // before narrowing.
    const int range = Plot::ClampToInt(int64_t(m_view.GetVisibleWidth()) + m_length);
    m_scrollBar->SetScrollbar(m_scrollPos, thumb, range, Plot::TruncToInt(m_tickSpacing), true);
}

void CPnlWaveGraph::UpdateZoomButtons()
{
    if (!m_xPanel)
        return;
    const Plot::SAxisFlags flags = AxisFlags();
    for (int i = 0; i < kZoomButtonCount; ++i) {
        wxToggleButton* button = m_zoomButtons[size_t(i)];
        if (!button)
            continue;
        button->SetValue(Plot::IsZoomButtonPressed(flags, i + 1));
        button->Enable(Plot::IsZoomButtonEnabled(flags, i + 1));
    }
}

void CPnlWaveGraph::OnXScroll(int position)
{
    if (position == m_lastScrollPos)
        return;
    m_lastScrollPos = position;
    const int32_t w = m_view.GetVisibleWidth();
    const double fraction = m_view.GetAnchor().fraction;
    // Puts the view's left edge at position while the anchor keeps its place in the view. With w =
    // 1000, fraction = 0.5 and position = 3000 the anchor becomes frame 3500, halfway across a
    // view that starts at 3000.
    m_view.SetAnchorAndWidth({Plot::TruncToInt(w * fraction + position), fraction}, w);
}

void CPnlWaveGraph::OnXScrollLine(int position)
{
    // m_scrollPos is the position UpdateScrollBar last wrote and position is the event's, so the
    // target can be worked out from both ends of the step.
    OnXScroll(Plot::ScrollLineTarget(m_scrollPos, position, m_view.GetVisibleWidth(), m_length));
}

void CPnlWaveGraph::OnXSlider(int value)
{
    if (value == m_lastXSliderValue)
        return;
    m_lastXSliderValue = value;
    // The cube gives fine steps at narrow widths and coarse ones at wide: 0 gives 20 frames, 10
    // gives 1020, 100 gives 1000020. From 1291 on the cube exceeds 32 bits, hence the 64-bit
    // product.
    m_view.SetFreeWidth(Plot::ClampToInt(int64_t(value) * value * value + 20));
}

void CPnlWaveGraph::OnZoomButton(int mode)
{
    // Runs even when mode 1 is already set, unlike the mode change below.
    if (mode == 1)
        m_view.ApplyPendingAnchor();
    if (mode >= 1 && mode <= kZoomButtonCount && mode != m_view.GetZoomMode())
        m_view.SetZoomMode(mode);
}

void CPnlWaveGraph::OnYScaleButton(int mode)
{
    if (mode != m_view.GetYScaleMode())
        m_view.SetYScaleMode(mode, false);
}

void CPnlWaveGraph::OnYSlider(int value)
{
    if (value == m_lastYSliderValue)
        return;
    m_lastYSliderValue = value;
    m_view.SetFixedYScale(Plot::YScaleOfSlider(value));
}

void CPnlWaveGraph::UpdateYButtons()
{
    if (!m_yPanel)
        return;
    const int mode = m_view.GetYScaleMode();
    for (int i = 0; i < kYButtonCount; ++i) {
        wxToggleButton* button = m_yButtons[size_t(i)];
        if (!button)
            continue;
        // At most one button is pressed. A mode that is not in the table, such as 2, or disabled Y
        // controls leave all five released.
        button->SetValue(m_axis.yControlsEnabled && kYButtonModes[i] == mode);
        button->Enable(Plot::MakeAxisLook(m_axis).yButtonsEnabled);
    }
}

void CPnlWaveGraph::UpdateYSlider()
{
    if (!m_yPanel || !m_ySlider)
        return;
    m_ySlider->SetValue(Plot::YSliderOfScale(m_view.GetYScale()));
    m_ySlider->Enable(Plot::MakeAxisLook(m_axis).ySliderEnabled);
}

void CPnlWaveGraph::FormatTimeAxisLabel()
{
    if (!m_plot)
        return;
    const Plot::STimeLabels labels = Plot::MakeTimeLabels(m_sampleRate, GetVisibleRange());
    // UpdateScrollBar uses this spacing as the bar's page step, so the labels must be rebuilt
    // first for the bar to page by the new spacing.
    m_tickSpacing = labels.tickSpacing;
    m_plot->ClearTimeLabels();
    m_plot->SetTimeLabelsVisible(m_timeLabelsVisible);
    for (const Plot::STimeLabel& label : labels.labels)
        m_plot->AddTimeLabel(label.frame, label.text);
}

void CPnlWaveGraph::UpdateAmplitudeLabels()
{
    if (!m_plot)
        return;
    m_plot->ClearAmplitudeLabels();
    for (const Plot::SAmplitudeLabel& label : Plot::MakeAmplitudeLabels(
             m_view.GetYScale(), m_view.GetAmplitudeBottom(), m_view.GetAmplitudeTop(), m_showAmplitudeLabels))
        m_plot->AddAmplitudeLabels(label.value, label.text);
}
