#pragma once
// Bitmap displays and the lamp buttons: the two-image button, the plain bitmap, the record
// button with its blinking lamp (500 ms, clock seam) and the play/stop button. Each
// reports the widget base's click. GUI thread only.
#include <memory>

#include "kivo/app/Clock.h"
#include "widgets/WidgetBase.h"

namespace Widgets {

// Shows the hover image while hovered or forced to, and not pressed.
class CButtonBitmap : public CWidgetBase {
public:
    CButtonBitmap() = default;
    CButtonBitmap(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0) override;
    bool SetBackgroundColour(const wxColour& colour) override;

    // Copies both images; the window takes the normal image's size as its size and least size.
    void SetBitmaps(const wxBitmap& normal, const wxBitmap& hover, const wxColour& colour);
    // Replaces the images only.
    void SetImages(const wxBitmap& normal, const wxBitmap& hover);
    // Shows on the next repaint.
    void SetForceHover(bool on) { m_forceHover = on; }
    bool IsForceHover() const { return m_forceHover; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kButton; }

private:
    wxBitmap m_normal;
    wxBitmap m_hover;
    wxColour m_colour;
    wxColour m_backgroundColour;
    bool m_forceHover = false;

    wxDECLARE_DYNAMIC_CLASS(CButtonBitmap);
    wxDECLARE_EVENT_TABLE();
};

// The record button: a body with a red lamp, dark, lit or blinking.
class CButtonRecord : public CWidgetBase {
public:
    static constexpr int kBlinkMs = 500;

    CButtonRecord();
    CButtonRecord(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);
    ~CButtonRecord() override;

    // Armed: the lamp alternates every 500 ms, starting lit.
    void StartBlinking();
    // Recording: lamp lit, timer stopped.
    void SetRecording();
    // Idle: lamp dark, timer stopped.
    void SetIdle();
    bool IsLit() const { return m_lit; }
    bool IsBlinking() const { return m_timer->IsRunning(); }
    // The lamp's fill, lit or dark.
    static wxColour LampColour(bool lit);

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kButton; }

private:
    void OnBlinkTimer();
    void Repaint();

    bool m_lit = false;
    std::unique_ptr<Kivo::ITimer> m_timer;

    wxDECLARE_DYNAMIC_CLASS(CButtonRecord);
};

// Play triangle, or a stop square while playing.
class CButtonPlay : public CWidgetBase {
public:
    CButtonPlay() = default;
    CButtonPlay(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    void SetState(bool playing);
    bool IsPlaying() const { return m_playing; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kButton; }

private:
    bool m_playing = false;

    wxDECLARE_DYNAMIC_CLASS(CButtonPlay);
};

// A bitmap at its own size.
class CBitmap : public CWidgetBase {
public:
    CBitmap() = default;
    CBitmap(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = 0);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Copies the bitmap; the window takes its size as its size and least size.
    void SetBitmap(const wxBitmap& bitmap, const wxColour& colour);

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    wxBitmap m_bitmap;
    wxColour m_colour;
    wxColour m_backgroundColour;

    wxDECLARE_DYNAMIC_CLASS(CBitmap);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Widgets
