#pragma once
// The mouse and key behaviour of an owner-drawn button, outside any window: hover, press,
// mouse capture, auto-repeat and flash. The window feeds it abstract inputs and answers
// through IButtonHost; its two timers come from the clock seam, so tests drive the repeat
// schedule by hand. The framework buttons and the widget base both run on it; their
// differences are the host's answers and SButtonOptions. GUI thread only.
#include <memory>

#include "kivo/app/Clock.h"

namespace Kivo::Widget {

struct SPoint {
    int m_x = 0;
    int m_y = 0;
    bool operator==(const SPoint&) const = default;
};

enum class EMouse { kMotion, kEnter, kLeave, kLeftDown, kLeftDClick, kLeftUp, kRightDown, kRightDClick, kRightUp, kOther };

struct SMouseInput {
    EMouse m_kind = EMouse::kOther;
    SPoint m_pos;
    bool m_anyButtonDown = false;  // for motion: a mouse button is held
};

// Visual states, in the order the colour sets are kept.
enum EButtonState { kStateNormal = 0, kStateHover = 1, kStatePressed = 2, kStateDisabled = 3 };

class IButtonHost {
public:
    virtual ~IButtonHost() = default;
    virtual bool HasCapture() const = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // The disabled test of the state and of the release click.
    virtual bool IsEnabled() const = 0;
    // False refuses every click.
    virtual bool IsClickable() const = 0;
    // Sends the click event itself.
    virtual void SendClick() = 0;
    virtual void Refresh() = 0;
    // Hooks, in the order the machine calls them.
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void OnPress() {}
    virtual void OnDoubleClick() {}
    virtual void OnRelease() {}
    virtual void OnRightDown() {}
    virtual void OnRightUp() {}
    virtual void OnMotion(SPoint) {}
    virtual void OnDrag(SPoint /*from*/, SPoint /*to*/) {}
    virtual void FocusCurrentPage() {}
};

struct SButtonOptions {
    // A release hands the keyboard focus to the current page (the widget base does).
    bool m_focusPageOnRelease = false;
};

class CButtonMachine {
public:
    static constexpr int kFirstRepeatMs = 750;
    static constexpr int kFlashMs = 250;

    explicit CButtonMachine(IButtonHost& host, SButtonOptions options = {});
    // Stops both timers.
    ~CButtonMachine();
    CButtonMachine(const CButtonMachine&) = delete;
    CButtonMachine& operator=(const CButtonMachine&) = delete;

    void OnMouse(const SMouseInput& input);
    void OnCaptureLost();
    // The window is being hidden: back to normal, without a click.
    void OnHide();
    // Space clicks; answers true: every character is consumed.
    bool OnChar(int keyCode);
    // Shows the pressed look for kFlashMs, then restores the hover flag.
    void Flash();
    // Sends the click unless the host refuses it.
    void Click();
    // Stops the repeat timer; the tick count starts again from 0.
    void StopRepeat();

    void SetAutoRepeat(bool on) { m_autoRepeat = on; }
    bool IsAutoRepeat() const { return m_autoRepeat; }
    EButtonState GetState() const;
    bool IsHover() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }
    int GetRepeatCount() const { return m_repeatCount; }
    SPoint GetPressPosition() const { return m_pressPos; }
    bool IsRepeatRunning() const { return m_repeatTimer->IsRunning(); }
    bool IsFlashRunning() const { return m_flashTimer->IsRunning(); }
    // The gap after repeat tick count: 100 ms up to 10, 50 up to 30, 25 up to 50, then 12.
    static int RepeatInterval(int count);

private:
    void OnLeftDown(const SMouseInput& input);
    void OnLeftUp();
    void BackToNormal();
    void OnRepeatTimer();
    void OnFlashTimer();

    IButtonHost& m_host;
    SButtonOptions m_options;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_savedHover = false;
    bool m_autoRepeat = false;
    int m_repeatCount = 0;
    SPoint m_pressPos;
    std::unique_ptr<ITimer> m_repeatTimer;
    std::unique_ptr<ITimer> m_flashTimer;
};

}  // namespace Kivo::Widget
