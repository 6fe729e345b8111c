#pragma once
// The waveform plot's window: paints its content through a double buffer with a fast path
// for the moving play cursor, shows the welcome and recording texts, turns toolkit mouse
// events into the mouse machine's records and its results into graph events, and settles
// resizes on a timer. GUI thread only.

#include <functional>
#include <memory>
#include <vector>

#include <wx/bitmap.h>

#include "kivo/app/Clock.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PlotDecorator.h"
#include "src/panel/graph/core/PlotModel.h"
#include "src/panel/graph/core/PlotMouse.h"
#include "widgets/PnlCustomBase.h"

class wxMouseEvent;
class wxRegion;
class wxMouseCaptureLostEvent;
class wxPaintEvent;
class wxEraseEvent;
class wxSizeEvent;
class wxZoomGestureEvent;

class CPnlWavePlot : public Widgets::CPnlCustomBase,
                     public Plot::IHost,
                     private Plot::IPlotSurface,
                     private Plot::IPlotMouseOutput {
public:
    static constexpr int kResizeSettleMs = 100;

    CPnlWavePlot();
    CPnlWavePlot(wxWindow* parent, wxWindowID id);
    ~CPnlWavePlot() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    bool SetBackgroundColour(const wxColour& colour) override;

    // Plot::IHost
    int FrameToPixel(int32_t frame) const override { return m_model.FrameToPixel(frame); }
    int32_t PixelToFrame(int x) const override { return m_model.PixelToFrame(x); }
    int AmplitudeToPixel(int channel, float value) const override { return m_model.AmplitudeToPixel(channel, value); }
    SGraphRange GetVisibleRange() const override { return m_model.GetVisibleRange(); }

    Plot::CPlotModel& Model() { return m_model; }
    const Plot::CPlotModel& Model() const { return m_model; }
    Plot::CPlotMouse& Mouse() { return m_mouse; }

    // Content.
    void AddCurve(std::shared_ptr<NAudio::CAData> data, const GraphCurveSpec& spec, bool sample = false)
    {
        m_model.AddCurve(std::move(data), spec, sample);
    }
    void RemoveAllCurves() { m_model.RemoveAllCurves(); }
    void RemoveCurves(int layer) { m_model.RemoveCurves(layer); }
    void Clear() { m_model.Clear(); }
    Plot::CElement* AddElement(int type, SGraphRange range) { return m_model.AddElement(type, range); }
    Plot::CElement* AddElement(int type) { return m_model.AddElement(type); }
    Plot::CElement* AddPointElement(int type, int32_t frame) { return m_model.AddPointElement(type, frame); }
    void RemoveElements(int type) { m_model.RemoveElements(type); }
    void RemoveAllElements() { m_model.RemoveAllElements(); }
    Plot::CElement* SetElementRange(int type, SGraphRange range) { return m_model.SetElementRange(type, range); }
    Plot::CElement* SetElementPosition(int type, int32_t frame) { return m_model.SetElementPosition(type, frame); }
    void SetElementBounds(int type, SGraphRange bounds) { m_model.SetElementBounds(type, bounds); }
    bool GetElementRange(int type, SGraphRange& range) const { return m_model.GetElementRange(type, range); }
    void SetElementStartById(int id, int32_t frame) { m_model.SetElementStartById(id, frame); }
    Plot::CElement* SetRangeElementStyle(SGraphRange range, const Plot::SPenSpec& pen, const Plot::SBrushSpec& brush,
                                         const Plot::SRangeInfo& info, int layer)
    {
        return m_model.SetRangeElementStyle(range, pen, brush, info, layer);
    }
    Plot::CElement* AddSelection(SGraphRange range) { return m_model.AddSelection(range); }
    void AddTimeLabel(int32_t frame, const wxString& text) { m_model.AddTimeLabel(frame, text); }
    void ClearTimeLabels() { m_model.ClearTimeLabels(); }
    void AddAmplitudeLabels(float value, const wxString& text) { m_model.AddAmplitudeLabels(value, text); }
    void ClearAmplitudeLabels() { m_model.ClearAmplitudeLabels(); }
    void SetTimeLabelsVisible(bool visible) { m_model.SetTimeLabelsVisible(visible); }
    void SetElementsVisible(bool visible) { m_model.SetElementsVisible(visible); }
    void SetWelcomeEnabled(bool enabled) { m_model.SetWelcomeEnabled(enabled); }
    void SetHoverLineEnabled(bool enabled) { m_model.SetHoverLineEnabled(enabled); }
    void SetHoverLineHeld(bool held) { m_model.SetHoverLineHeld(held); }
    void SetSelectionEnabled(bool enabled) { m_model.SetSelectionEnabled(enabled); }
    void SetSelectionMode(bool on) { m_model.SetSelectionMode(on); }
    void SetDecorator(IPlotDecorator* decorator) { m_decorator = decorator; }
    // Also sets the pointer at once.
    void SetCursorOverride(bool on);

    // View.
    void SetVisibleRange(SGraphRange range) { m_model.SetVisibleRange(range); }
    void SetAmplitudeRange(float low, float high) { m_model.SetAmplitudeRange(low, high); }
    void BeginUpdate() { m_model.BeginUpdate(); }
    void EndUpdate() { m_model.EndUpdate(); }
    bool IsUpdating() const { return m_model.IsUpdating(); }
    double GetFramesPerPixel() const { return m_model.Geometry().GetFramesPerPixel(); }

    // Recording and play.
    void SetRecordingState(int state, int note) { m_model.SetRecordingState(state, note); }
    int GetRecordingState() const { return m_model.GetRecordingState(); }
    bool IsRecordingState() const { return m_model.IsRecordingState(); }
    void ShowPlayCursor(bool on);
    bool IsPlayCursorShown() const { return m_model.IsPlayCursorShown(); }
    // GUI thread: places the cursor and posts at most one play-position notice.
    void SetPlayPosition(int32_t frame) { m_model.SetPlayPosition(frame); }

    // The help area under a client point, and the tooltip's reference y.
    int GetHelpArea(const wxPoint& point, int& referenceY) const { return m_model.GetHelpArea(point.x, point.y, referenceY); }

    // The zoom gesture goes to this handler unchanged.
    void SetGestureHandler(wxEvtHandler* handler) { m_gestureHandler = handler; }

    // Paints as the paint handler does, onto dc (the window's or a test's). A full redraw
    // paints the back image; a cursor move only the old and new cursor columns; a paint with
    // nothing asked (an expose) the front image unchanged.
    void PaintTo(wxDC& dc) { Paint(dc, nullptr); }
    const wxBitmap& GetBackImage() const { return m_back; }
    const wxBitmap& GetFrontImage() const { return m_front; }
    // Every text the empty-state drawing writes, for checks.
    void SetTextLog(std::vector<wxString>* log) { m_textLog = log; }
    // How many times a redraw was requested of the window.
    int GetInvalidateCount() const { return m_invalidates; }
    // How many paints drew the back image anew.
    int GetFullRedrawCount() const { return m_fullRedraws; }

private:
    void Init();
    // IPlotSurface
    void Invalidate() override;
    void PostPlayPosition() override;
    // IPlotMouseOutput
    // Only a window on screen can take the pointer.
    void CaptureMouse() override
    {
        if (IsShownOnScreen())
            wxWindow::CaptureMouse();
    }
    void ReleaseMouse() override { wxWindow::ReleaseMouse(); }
    bool HasCapture() const override { return wxWindow::HasCapture(); }
    void SetPointerShape(int shape) override;
    void SendCurve(const Plot::SCurveEventData& data) override;
    void SendMarker(const Plot::SMarkerEventData& data) override;
    void SendMouse(const Plot::SMouseEventData& data, bool post) override;
    int GetPointerX() const override;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSettled();
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnPlayPos(CPlayPosEvent& event);
    void OnGesture(wxZoomGestureEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void SendSizeEvent(Plot::SSize size);
    void ApplyClientSize();

    // update: the window's invalid region, or null for PaintTo.
    void Paint(wxDC& dc, const wxRegion* update);
    // Moves the cursor on the front image; fills changed with the columns that changed (at
    // most two spans) and answers their count.
    int MoveFrontCursor(wxRect* changed);
    // The columns a cursor at x covers, over the whole height.
    wxRect CursorColumns(int x) const;
    // Invalidates the window under the drawn and the new cursor only.
    void InvalidateCursorColumns();
    void DrawAll(wxDC& dc);
    void DrawChannel(wxDC& dc, int channel);
    void DrawElementBodies(wxDC& dc, int channel, const wxRect& r);
    // The elements whose bodies DrawElementBodies draws, the grabbed one last.
    std::vector<Plot::CElement*> BodyElements() const;
    // The time labels in the band above the last channel r, each on the ground under it.
    void DrawTimeLabels(wxDC& dc, const wxRect& r, const wxRect& band, bool bodies);
    void DrawRanges(wxDC& dc, int channel, const wxRect& r, bool captions);
    void DrawCurves(wxDC& dc, int channel, const wxRect& r);
    void PrepareCurves();
    void DrawEmptyText(wxDC& dc, const wxRect& r);
    void DrawSideCaptions(wxDC& dc);
    void DrawPlayCursor(wxDC& dc);
    // Elements drawn this paint: the stored ones and the dragged copy.
    std::vector<Plot::CElement*> DrawnElements() const;

    Plot::CPlotModel m_model{this};
    Plot::CPlotMouse m_mouse{m_model, *this};
    std::unique_ptr<Kivo::ITimer> m_timer;
    Plot::SSize m_lastSizeEventSize{-1, -1};
    wxBitmap m_front;
    wxBitmap m_back;
    wxColour m_background;
    IPlotDecorator* m_decorator = nullptr;
    wxEvtHandler* m_gestureHandler = nullptr;
    std::vector<wxString>* m_textLog = nullptr;
    int m_invalidates = 0;
    int m_fullRedraws = 0;

    wxDECLARE_DYNAMIC_CLASS(CPnlWavePlot);
    wxDECLARE_EVENT_TABLE();
};
