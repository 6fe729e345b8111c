#pragma once
// The wedge-shaped level slider with a draggable thumb, click-to-position and wheel steps,
// and the loudspeaker volume button. Value changes by the user are posted: wxEVT_SLIDER
// from the slider, a wxEVT_BUTTON marked "_btn_volume_hack_" from the volume button.
// Values set by the program send nothing. GUI thread only.
#include "widgets/WidgetBase.h"
#include "widgets/logic/SliderScale.h"

namespace Widgets {

// Marks the volume button's volume events (the string of their wxEVT_BUTTON).
extern const char* const kVolumeEventString;

class CSlider : public CWidgetBase {
public:
    // The layout path: maximum 100.
    CSlider() = default;
    CSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = 0, int maximum = 100);

    int GetRange() const { return m_maximum; }
    int GetValue() const { return m_value; }
    // Clamped to 0..maximum; sends nothing.
    void SetValue(int value);
    void SetThumbHover(bool hover);
    int PositionToValue(int x) const { return Scale().PositionToValue(x); }
    int ValueToPosition(int value) const { return Scale().ValueToPosition(value); }
    // Posts wxEVT_SLIDER with the value.
    void SendValue(int value);

    const wxRect& GetThumbRect() const { return m_thumb; }
    bool IsDragging() const { return m_dragging; }
    bool IsThumbHover() const { return m_thumbHover; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    void OnMouseLeave() override;
    void OnLeftDown() override;
    void OnLeftUp() override;
    void OnMouseMove(const wxPoint& pos) override;
    void OnDrag(const wxPoint& pressPoint, const wxPoint& pos) override;
    void OnMouseWheel(wxMouseEvent& event);

private:
    SSliderScale Scale() const { return SSliderScale{m_margin, m_lastWidth, m_maximum}; }
    void Repaint();
    void ChangeByUser(int value);

    int m_value = 0;
    int m_thumbWidth = 9;
    int m_margin = 5;
    int m_thumbInset = 1;
    int m_lastWidth = 150;
    int m_lastHeight = 25;
    wxRect m_thumb{0, 0, 0, 0};
    bool m_dragging = false;
    bool m_thumbHover = false;
    int m_maximum = 100;

    wxDECLARE_DYNAMIC_CLASS(CSlider);
    wxDECLARE_EVENT_TABLE();
};

// A loudspeaker with up to three sound arcs, or a cross when muted. A click asks to
// mute or unmute; the wheel steps the volume by 5. The owner shows the volume.
class CButtonVolume : public CWidgetBase {
public:
    CButtonVolume() = default;
    CButtonVolume(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);

    // Unclamped; sends nothing.
    void SetVolume(int volume);
    int GetVolume() const { return m_volume; }
    // Posts the volume event.
    void SendVolume(int value);

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    bool AcceptClick() override;
    void OnMouseWheel(wxMouseEvent& event);

private:
    int m_volume = 80;

    wxDECLARE_DYNAMIC_CLASS(CButtonVolume);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
