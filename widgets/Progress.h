#pragma once
// The animated progress bar of the global progress panel: a rounded trough and bar that
// climb to the requested percentage in 100 ms ticks, hold 3000 ms at 100 % and then fade
// out. A panel with its own double-buffered paint; its timer is on the clock seam.
// GUI thread only.
#include <memory>
#include <wx/bitmap.h>

#include "kivo/app/Clock.h"
#include "widgets/PnlCustomBase.h"
#include "widgets/logic/ProgressAnimation.h"

namespace Widgets::Widget {

class CProgress : public CPnlCustomBase {
public:
    CProgress();
    ~CProgress() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0) override;
    bool SetBackgroundColour(const wxColour& colour) override;

    // Percentage 0..100: starts the animation towards it.
    void SetValue(int percent);

    const CProgressAnimation& GetAnimation() const { return m_animation; }
    bool IsTimerRunning() const { return m_timer->IsRunning(); }
    // Paints into the buffer (made anew when the size changed) and answers it.
    const wxBitmap& PaintToBuffer();

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnTimer();
    void DrawBar(wxDC& dc, int width, int height);
    void StartTimer(int ms);
    void Repaint();

    std::unique_ptr<wxBitmap> m_buffer;
    wxSize m_bufferSize;
    CProgressAnimation m_animation;
    wxColour m_background;
    std::unique_ptr<Kivo::ITimer> m_timer;

    wxDECLARE_DYNAMIC_CLASS(CProgress);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets::Widget
