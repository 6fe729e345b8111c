#pragma once
// The vertical level meter of the sample editing page: up to two bars of peak level on a
// piecewise-linear dB scale, coloured by zone, with a falling peak line per channel, and
// the record-start threshold that the user drags or moves with the wheel. The page feeds
// the levels; the meter drains them on its own 50 ms timer (clock seam). A threshold
// change leaves as a posted wxEVT_SLIDER in tenths of a dB. GUI thread only.
#include <memory>

#include "kivo/app/Clock.h"
#include "widgets/WidgetBase.h"
#include "widgets/logic/VUMeterModel.h"

namespace Widgets {

class CVUMeter : public CWidgetBase {
public:
    // The theme colour of the caption and the value text.
    static constexpr int kCaptionColour = 52;
    bool AcceptsFocusFromKeyboard() const override { return false; }

    CVUMeter();
    CVUMeter(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = 0);
    ~CVUMeter() override;

    // On: reset and start the timer. Off: stop, reset, one tick, repaint.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void Reset();
    void AddLevels(float rms1, float rms2, float peak1, float peak2) { m_model.AddLevels(rms1, rms2, peak1, peak2); }
    void SetChannelCount(int32_t count) { m_model.SetChannelCount(count); }
    void SetHoldMax(bool on) { m_model.SetHoldMax(on); }

    // The value shown beside the threshold: the setting, never below -60 dB, as "%2.1lf dB".
    static wxString ThresholdLabel(float setting);

    const CVUMeterModel& GetModel() const { return m_model; }
    bool IsDragging() const { return m_dragging; }
    bool IsHandleHovered() const { return m_handleHover; }
    const wxRect& GetHandleRect() const { return m_handleRect; }
    // The geometry of the last paint.
    const CVUMeterModel::SGeometry& GetGeometry() const { return m_geometry; }
    bool IsTimerRunning() const { return m_timer && m_timer->IsRunning(); }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    void OnMouseLeave() override;
    void OnLeftDown() override;
    void OnLeftUp() override;
    void OnMouseMove(const wxPoint& pos) override;
    void OnDrag(const wxPoint& pressPoint, const wxPoint& pos) override;

private:
    void Init();
    void OnTick();
    void OnMouseWheel(wxMouseEvent& event);
    void SendThreshold(float level);
    void RepaintNow();
    void DrawBars(wxDC& dc, int channel);
    void DrawPeak(wxDC& dc, int channel);
    void DrawThreshold(wxDC& dc, int width);

    CVUMeterModel m_model;
    CVUMeterModel::SGeometry m_geometry;
    std::unique_ptr<Kivo::ITimer> m_timer;
    bool m_active = false;
    bool m_dragging = false;
    bool m_handleHover = false;
    wxRect m_handleRect;

    wxDECLARE_DYNAMIC_CLASS(CVUMeter);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
