/*
 * Wraps one waveform plot in a panel and feeds it sample data, elements, view settings and play
 * positions. The plot is looked up in the loaded layout and may be absent, so calls that need it
 * do nothing or return a neutral value without it. A new sample passes through ApplyData, which
 * sets the plot, m_view and the panel's controls inside one update batch; a resize or a recording
 * change repeats the view and control steps. Play positions are published into m_positionSlot, and
 * a timer reads them, converts them with the shown data and moves the cursor. SetViewState applies
 * a whole set of view settings in a fixed order.
 */
#include "src/panel/graph/PnlWaveGraph.h"

#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "kivo/app/GuiHost.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/TextMeasureDc.h"
#include "src/panel/graph/core/Curve.h"
#include "src/panel/graph/GraphResize.h"
#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPnlWaveGraph, Widgets::CPnlCustomBase);

// Creation by class name goes through this default constructor, so no window or plot exists here
// yet; Create makes them. The timer is made but not started, which ShowPosition does.
CPnlWaveGraph::CPnlWaveGraph()
{
    m_pump = Kivo::GetClock().CreateTimer([this] { PumpPlayPosition(); });
    // The trailing 0 is an id filter: these three handlers run for events whose id, the plot's
    // graph index, is 0. The zoom gesture below is bound without a filter.
    Bind(EVT_GRAPH_MOUSE, &CPnlWaveGraph::OnGraphMouse, this, 0);
    Bind(EVT_GRAPH_SIZE, &CPnlWaveGraph::OnGraphSize, this, 0);
    Bind(EVT_GRAPH_MARKER, &CPnlWaveGraph::OnGraphMarker, this, 0);
    Bind(wxEVT_GESTURE_ZOOM, &CPnlWaveGraph::OnZoomGesture, this);
}

CPnlWaveGraph::~CPnlWaveGraph()
{
    // The timer goes first because its callback captures this and uses the members released
    // afterwards.
    m_pump.reset();
    m_stroke.reset();
}

// The id, position, size and style are ignored. The parent is stored before CreateControls, which
// needs it to load the layout.
bool CPnlWaveGraph::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    m_layoutParent = parent;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void CPnlWaveGraph::CreateControls()
{
    wxWindow* parent = m_layoutParent ? m_layoutParent : GetParent();
    Widgets::LoadLayoutRoot(this, parent, wxS("ID_WAVEGRAPH"));
    // If the layout produced no window, a bare panel is created so that this object is still a
    // valid window; the plot lookup may then find nothing.
    if (!GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_plot = Widgets::FindControl<CPnlWavePlot>(this, wxS("ID_PANEL_PLOT"), wxS("CPnlWavePlot"));
    if (m_plot) {
        // The graph events carry the graph index from the start.
        m_plot->SetId(m_graphIndex);
        // The plot calls back into this panel to draw the zoom badge on top of its own picture.
        m_plot->SetDecorator(this);
        m_plot->SetGestureHandler(this);
    }
}

bool CPnlWaveGraph::SetBackgroundColour(const wxColour& colour)
{
    if (m_plot)
        m_plot->SetBackgroundColour(colour);
    return wxPanel::SetBackgroundColour(colour);
}

// The index is stored even without a plot, so a call made before CreateControls still takes effect
// when the plot is found.
void CPnlWaveGraph::SetGraphIndex(int index)
{
    m_graphIndex = index;
    if (m_plot)
        m_plot->SetId(index);
}

// ---- the sample ----

void CPnlWaveGraph::SetStroke(const std::shared_ptr<NAudio::CAStroke>& stroke)
{
    ApplyStroke(stroke, GraphCurveSpec::MakeDefault());
}

void CPnlWaveGraph::SetStroke(const std::shared_ptr<NAudio::CAStroke>& stroke, const GraphCurveSpec& spec)
{
    ApplyStroke(stroke, spec);
}

// Data that is also a stroke is kept in both roles. For other data the stroke passed on is null,
// which clears m_stroke while m_shownData holds the data.
void CPnlWaveGraph::SetStrokeData(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec)
{
    if (auto stroke = std::dynamic_pointer_cast<NAudio::CAStroke>(data))
        ApplyData(stroke, stroke, spec);
    else
        ApplyData(data, nullptr, spec);
}

void CPnlWaveGraph::ApplyStroke(const std::shared_ptr<NAudio::CAStroke>& stroke, const GraphCurveSpec& spec)
{
    ApplyData(stroke, stroke, spec);
}

// Null data leaves the present sample untouched; ClearStroke is the way to empty the graph. The
// curve is added before the view is applied, and the X and Y controls are each refreshed after the
// view values they follow.
void CPnlWaveGraph::ApplyData(const std::shared_ptr<NAudio::CAData>& data, const std::shared_ptr<NAudio::CAStroke>& stroke,
                              const GraphCurveSpec& spec)
{
    if (!data || !m_plot)
        return;
    m_plot->BeginUpdate();
    m_stroke = stroke;
    m_shownData = data;
    // A position still waiting belongs to the previous sample and would otherwise be converted
    // with the new data's ToFrame.
    DrainPositions();
    m_sampleRate = data->GetSampleRate();
    m_length = data->GetEndFrame();
    m_beginFrame = data->GetBeginFrame();
    // Added in 64 bits, so the sum cannot overflow before it is narrowed.
    m_endFrame = Plot::ClampToInt(int64_t(m_beginFrame) + m_length);
    m_view.SetSample(m_sampleRate, m_length, data.get());
    m_plot->RemoveAllCurves();
    m_plot->AddCurve(data, spec, true);
    m_view.ApplyView();
    UpdateXControls();
    m_view.UpdateAmplitudeRange();
    UpdateYControls();
    m_plot->EndUpdate();
}

void CPnlWaveGraph::AddCurve(const std::shared_ptr<NAudio::CAData>& data, const GraphCurveSpec& spec)
{
    if (m_plot)
        m_plot->AddCurve(data, spec);
}

void CPnlWaveGraph::RemoveCurves(int layer)
{
    if (m_plot)
        m_plot->RemoveCurves(layer);
}

void CPnlWaveGraph::ClearCurves()
{
    if (m_plot)
        m_plot->Model().ClearCurves();
}

// Without m_shownData the pump ignores positions that still arrive. The sample rate and length
// keep their last values, and m_view gets a null data pointer so that it does not hold on to the
// released sample.
void CPnlWaveGraph::ClearStroke()
{
    m_stroke.reset();
    m_shownData.reset();
    m_view.SetSample(m_sampleRate, m_length, nullptr);
    DrainPositions();
    if (m_plot)
        m_plot->Clear();
}

// ---- elements ----

void CPnlWaveGraph::RemoveElements(int type)
{
    if (m_plot)
        m_plot->RemoveElements(type);
}

void CPnlWaveGraph::RemoveAllElements()
{
    if (m_plot)
        m_plot->RemoveAllElements();
}

void CPnlWaveGraph::MoveRangeElement(int strokeId, int32_t start)
{
    if (m_plot)
        m_plot->SetElementStartById(strokeId, start);
}

// Removing the type first means a repeated call replaces the element instead of stacking a second
// one.
void CPnlWaveGraph::PlaceElement(int type, SGraphRange range, SGraphRange bounds)
{
    if (!m_plot)
        return;
    m_plot->RemoveElements(type);
    m_plot->AddElement(type);
    m_plot->SetElementRange(type, range);
    m_plot->SetElementBounds(type, bounds);
}

// Sets the elements of types 5, 6 and 7 from one loop. With start 1000, length 500 and crossfade
// 100 the end is 1500: type 5 spans 1000 to 1400, type 6 the 100 frames before the start (900 to
// 1000), and type 7 the last 100 frames (1400 to 1500). The sums are 64-bit and clamped, so
// extreme values do not wrap.
void CPnlWaveGraph::SetLoopMarkers(int32_t loopStart, int32_t loopLength, int32_t xfadeLength)
{
    if (!m_plot)
        return;
    const int64_t end = int64_t(loopStart) + loopLength;
    const SGraphRange ranges[] = {{loopStart, Plot::ClampToInt(end - xfadeLength)},
                                  {Plot::ClampToInt(int64_t(loopStart) - xfadeLength), loopStart},
                                  {Plot::ClampToInt(end - xfadeLength), Plot::ClampToInt(end)}};
    for (int i = 0; i < 3; ++i) {
        const int type = 5 + i;
        m_plot->RemoveElements(type);
        m_plot->AddElement(type, ranges[i]);
        m_plot->SetElementRange(type, ranges[i]);
    }
}

void CPnlWaveGraph::SetStartTab(int32_t frame)
{
    if (!m_plot)
        return;
    m_plot->RemoveElements(2);
    m_plot->AddPointElement(2, frame);
    m_plot->SetElementPosition(2, frame);
}

void CPnlWaveGraph::SetPositionMarker(int32_t frame)
{
    if (!m_plot)
        return;
    m_plot->RemoveElements(4);
    m_plot->AddPointElement(4, frame);
    m_plot->SetElementPosition(4, frame);
}

void CPnlWaveGraph::SetBand(int32_t frame)
{
    if (!m_plot)
        return;
    m_plot->RemoveElements(3);
    m_plot->AddElement(3);
    m_plot->SetElementPosition(3, frame);
}

void CPnlWaveGraph::SetRangeElement(int32_t first, int32_t last, const SRangeStyle& style, const Plot::SRangeInfo& info,
                                    int layer)
{
    if (m_plot)
        m_plot->SetRangeElementStyle({first, last}, style.pen, style.brush, info, layer);
}

void CPnlWaveGraph::SetSelection(int32_t first, int32_t last)
{
    if (m_plot)
        m_plot->AddSelection({first, last});
}

// During a running drag the selection element (type 13) stays, since the drag may be working on
// it.
void CPnlWaveGraph::ClearSelection()
{
    if (m_plot && !m_plot->Model().IsDragRunning())
        m_plot->RemoveElements(13);
}

void CPnlWaveGraph::SetMagnifier(bool on)
{
    if (m_plot)
        m_plot->SetCursorOverride(on);
}

void CPnlWaveGraph::SetPopupActive(bool active)
{
    if (m_plot)
        m_plot->SetHoverLineHeld(active);
}

// ---- batching and queries ----

void CPnlWaveGraph::BeginUpdate()
{
    if (m_plot)
        m_plot->BeginUpdate();
}

void CPnlWaveGraph::EndUpdate()
{
    if (m_plot)
        m_plot->EndUpdate();
}

int CPnlWaveGraph::GetRecordingState() const { return m_plot ? m_plot->GetRecordingState() : 0; }

// The fallback without a plot is 1.0 rather than 0, so a caller can still divide by it.
double CPnlWaveGraph::GetFramesPerPixel() const { return m_plot ? m_plot->GetFramesPerPixel() : 1.0; }

SGraphRange CPnlWaveGraph::GetVisibleRange() const { return m_plot ? m_plot->GetVisibleRange() : SGraphRange{}; }

int32_t CPnlWaveGraph::PixelToFrame(int x) const { return m_plot ? m_plot->PixelToFrame(x) : 0; }

int CPnlWaveGraph::GetPlotWidth() const { return m_plot ? m_plot->Model().Geometry().GetRect(0).width : 0; }

void CPnlWaveGraph::SetVisibleRange(SGraphRange range)
{
    if (m_plot)
        m_plot->SetVisibleRange(range);
}

void CPnlWaveGraph::SetAmplitudeRange(float bottom, float top)
{
    if (m_plot)
        m_plot->SetAmplitudeRange(bottom, top);
}

void CPnlWaveGraph::UpdateYControls()
{
    UpdateYButtons();
    UpdateYSlider();
}

// ---- play position ----

void CPnlWaveGraph::SetPlayPosition(int32_t frame)
{
    m_playPositionSet = true;
    m_playPosition = frame;
    m_view.SetPlayPositionSet(true);
    const SGraphRange view = GetVisibleRange();
    if (!m_plot || frame < view.first || frame >= view.last)
        return;
    m_plot->RemoveElements(1);
    m_plot->AddPointElement(1, frame);
    m_plot->SetElementPosition(1, frame);
}

bool CPnlWaveGraph::IsPlayPositionVisible() const
{
    const SGraphRange view = GetVisibleRange();
    return m_playPositionSet && m_playPosition >= view.first && m_playPosition < view.last;
}

bool CPnlWaveGraph::IsPositionShown() const { return m_plot && m_plot->IsPlayCursorShown(); }

// May be called off the GUI thread: the cursor flag is set at once on the calling thread, while
// the timer is handled on the main thread, directly or through CallAfter. The lambda copies show
// because it can run after this call has returned.
void CPnlWaveGraph::ShowPosition(bool show)
{
    if (!m_plot)
        return;
    m_plot->ShowPlayCursor(show);
    auto pump = [this, show] {
        if (!show) {
            m_pump->Stop();
            return;
        }
        // Drops a position left over from earlier playback, which would make the cursor jump there
        // first. A timer already running is left alone, so repeated calls do not restart its
        // period.
        DrainPositions();
        if (!m_pump->IsRunning())
            m_pump->StartPeriodic(kPumpPeriodMs);
    };
    if (wxIsMainThread())
        pump();
    else
        CallAfter(pump);
}

// Touches nothing but the slot, so the publishing thread never enters window code;
// PumpPlayPosition does the rest on the timer.
void CPnlWaveGraph::OnRealTimePosition(int32_t sourcePos) { m_positionSlot.Publish(sourcePos); }

void CPnlWaveGraph::DrainPositions()
{
    int32_t ignored = 0;
    m_positionSlot.Read(ignored);
}

void CPnlWaveGraph::PumpPlayPosition()
{
    int32_t sourcePos = 0;
    // Read comes first in the condition, so a waiting position is used up even when there is no
    // data or plot to show it on.
    if (!m_positionSlot.Read(sourcePos) || !m_shownData || !m_plot)
        return;
    m_plot->SetPlayPosition(m_shownData->ToFrame(double(sourcePos)));
}

// The plot must have the new state before the amplitude range, the view and the controls are
// worked out again.
void CPnlWaveGraph::SetRecordingState(int state, int note)
{
    if (!m_plot)
        return;
    m_plot->SetRecordingState(state, note);
    m_view.UpdateAmplitudeRange();
    m_view.ApplyView();
    UpdateXControls();
    UpdateYButtons();
    UpdateYSlider();
}

// ---- view state ----

void CPnlWaveGraph::Step(const char* name)
{
    if (m_stepLog)
        m_stepLog->push_back(name);
}

// Most settings are compared with the current ones and applied on a difference, all within one
// update batch. Whether the view may begin before the start is settled first, so the anchor is
// then placed under the new rule.
void CPnlWaveGraph::SetViewState(const GraphViewState& state)
{
    BeginUpdate();
    if (state.allowBeforeStart != m_view.GetAllowBeforeStart()) {
        Step("allow before start");
        m_view.SetAllowBeforeStart(state.allowBeforeStart);
        m_view.ApplyView();
        UpdateXControls();
    }
    m_view.StorePendingAnchor(state.anchor);
    const int32_t width = m_view.GetVisibleWidth();
    // The zoom mode tested here is still the old one, as SetZoomMode follows below. A graph
    // leaving a mode other than 0 is therefore anchored again even if anchor and width are
    // unchanged.
    if (!(state.anchor == m_view.GetAnchor()) || width != m_view.GetWidth() || m_view.GetZoomMode() != 0) {
        Step("anchor");
        m_view.SetAnchorAndWidth(state.anchor, width);
    }
    if (state.zoomMode != m_view.GetZoomMode())
        Step("zoom mode");
    // Called even for an unchanged mode; just the log entry depends on a difference.
    m_view.SetZoomMode(state.zoomMode);
    if (state.yScaleMode != m_view.GetYScaleMode()) {
        Step("y scale mode");
        m_view.SetYScaleMode(state.yScaleMode, false);
    }
    if (state.xControlsEnabled != m_axis.xControlsEnabled) {
        Step("x controls");
        m_axis.xControlsEnabled = state.xControlsEnabled;
        UpdateZoomButtons();
        UpdateScrollBar();
    }
    if (state.yControlsEnabled != m_axis.yControlsEnabled) {
        Step("y controls");
        m_axis.yControlsEnabled = state.yControlsEnabled;
        UpdateYSlider();
        UpdateYButtons();
    }
    Step("zoom buttons shown");
    m_axis.zoomButtonsShown = state.zoomButtonsShown;
    // Runs on each call without a comparison; the layout follows because showing or hiding
    // controls changes the room left for the others.
    ApplyXVisibility();
    Layout();
    // If the X controls changed above, the scroll bar was refreshed with its old flag, so a
    // changed flag needs this second refresh. The same holds for the all button and the zoom
    // buttons.
    if (state.scrollBarEnabled != m_axis.scrollBarEnabled) {
        Step("scroll bar");
        m_axis.scrollBarEnabled = state.scrollBarEnabled;
        UpdateScrollBar();
    }
    if (state.allButtonEnabled != m_axis.allButtonEnabled) {
        Step("all button");
        m_axis.allButtonEnabled = state.allButtonEnabled;
        UpdateZoomButtons();
    }
    Step("flags");
    m_timeLabelsVisible = state.timeLabelsVisible;
    m_showAmplitudeLabels = state.amplitudeLabelsShown;
    if (m_plot) {
        m_plot->SetSelectionEnabled(state.selectionEnabled);
        m_plot->SetHoverLineEnabled(state.hoverLineEnabled);
        m_plot->SetSelectionMode(state.selectionMode);
        m_plot->SetWelcomeEnabled(state.welcomeEnabled);
    }
    EndUpdate();
}

// ---- events ----

void CPnlWaveGraph::OnGraphMouse(CGraphMouseEvent& event) { event.Skip(); }

void CPnlWaveGraph::OnGraphMarker(CGraphMarkerEvent& event) { event.Skip(); }

// The event is not skipped, so it stops here and the listener is told instead. The listener comes
// last because it expects the view to fit the new size already.
void CPnlWaveGraph::OnGraphSize(CGraphSizeEvent&)
{
    if (m_plot) {
        m_view.UpdateAmplitudeRange();
        m_view.ApplyView();
        UpdateXControls();
        UpdateYButtons();
        UpdateYSlider();
    }
    if (m_resizeListener)
        m_resizeListener->OnGraphResize();
}

void CPnlWaveGraph::OnZoomGesture(wxZoomGestureEvent& event)
{
    // The position is taken as relative to this panel and converted through screen coordinates to
    // the plot's own x, which the zoom needs as its fixed point.
    const int plotX = m_plot ? m_plot->ScreenToClient(ClientToScreen(event.GetPosition())).x : event.GetPosition().x;
    m_view.OnZoomGesture(event.IsGestureStart(), plotX, event.GetZoomFactor(), wxGetKeyState(WXK_SHIFT));
}

// The returned origin has x 0 and a y in this panel's coordinates: the plot's top plus the
// reference height the plot reports.
int32_t CPnlWaveGraph::GetHelpId(const wxPoint& screenPoint, wxPoint& origin)
{
    origin = wxPoint();
    if (!m_plot)
        return Tooltip::IHelpText::kNoArea;
    int referenceY = 0;
    const int32_t id = m_plot->GetHelpArea(m_plot->ScreenToClient(screenPoint), referenceY);
    origin = wxPoint(0, m_plot->GetPosition().y + referenceY);
    return id;
}

// ---- badge ----

void CPnlWaveGraph::Decorate(wxDC& dc, const wxRect& rect, int flag)
{
    const double gain = m_view.GetVerticalGain();
    if (flag != 0 || gain == 1.0)
        return;
    const double s = Kivo::GetGuiScale();
    auto px = [s](double v) { return Plot::TruncToInt(v * s); };
    const int b = px(5.0);
    const int x0 = rect.x + b;
    const int y0 = rect.y + b;
    const int boxW = px(70.0);
    const int boxH = px(25.0);
    const wxColour ink(94, 102, 107);
    // Truncation would turn the pen width into 0 at a GUI scale below 1, so it is held at 1 or
    // more.
    dc.SetPen(wxPen(ink, std::max(px(1.0), 1), wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(wxColour(31, 36, 39)));
    dc.DrawRoundedRectangle(x0, y0, boxW, boxH, b);
    // At scale 1 with rect at 0,0 the box starts at 5,5, the lens centre is 17,17 with radius 7,
    // and the text starts at x 34.
    const int cx = Plot::TruncToInt(x0 + b + 7 * s);
    const int cy = y0 + boxH / 2;
    const int r = px(7.0);
    const int e = Plot::TruncToInt(1.2 * r);
    // The handle runs from the centre and must be drawn before the circle, whose filled brush
    // covers its inner part and leaves the end sticking out.
    dc.DrawLine(cx, cy, cx + e, cy + e);
    dc.DrawCircle(cx, cy, r);
    // The arrow's half height is 2 scaled pixels less than the radius, so both tips stay inside
    // the lens.
    const int h = Plot::TruncToInt(r - 2 * s);
    const int top = cy - h;
    const int bottom = cy + h;
    dc.DrawLine(cx, top, cx, bottom);
    const int l = px(2.0);
    dc.DrawLine(cx - l, top + l, cx, top);
    dc.DrawLine(cx + l, top + l, cx, top);
    dc.DrawLine(cx - l, bottom - l, cx, bottom);
    dc.DrawLine(cx + l, bottom - l, cx, bottom);
    dc.SetTextForeground(ink);
    dc.SetFont(Plot::ThemeFont(1));
    const int textX = cx + Plot::TruncToInt(2 * b + 7 * s);
    const int textY = s == 2.0 ? cy - 10 : cy - 7;
    dc.DrawText(wxString::Format("%.1fx", 1.0 / gain), textX, textY);
}
