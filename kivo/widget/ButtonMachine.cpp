/*
 * Turns mouse, key and timer inputs into the hover and pressed flags and into calls on the host. A
 * left press takes the capture and may start the repeat timer; the release ends both and clicks.
 * Clicks from a release, Space or a repeat tick all go through Click, where the host can refuse
 * them.
 */
#include "kivo/widget/ButtonMachine.h"

namespace Kivo::Widget {

CButtonMachine::CButtonMachine(IButtonHost& host, SButtonOptions options)
    : m_host(host),
      m_options(options),
      m_repeatTimer(GetClock().CreateTimer([this] { OnRepeatTimer(); })),
      m_flashTimer(GetClock().CreateTimer([this] { OnFlashTimer(); }))
{
}

CButtonMachine::~CButtonMachine()
{
    // The timer callbacks capture this, so neither may fire once the machine is gone.
    m_repeatTimer->Stop();
    m_flashTimer->Stop();
}

// Disabled wins over pressed, and pressed over hover, whatever the flags hold.
EButtonState CButtonMachine::GetState() const
{
    if (!m_host.IsEnabled())
        return kStateDisabled;
    if (m_pressed)
        return kStatePressed;
    return m_hover ? kStateHover : kStateNormal;
}

// The first tick comes after 750 ms with count 1, so tick 11 falls at 750 + 10 * 100 = 1750 ms and
// the next gap is 50 ms.
int CButtonMachine::RepeatInterval(int count)
{
    if (count <= 10)
        return 100;
    if (count <= 30)
        return 50;
    return count <= 50 ? 25 : 12;
}

void CButtonMachine::OnMouse(const SMouseInput& input)
{
    switch (input.m_kind) {
    case EMouse::kMotion:
        if (!input.m_anyButtonDown)
            m_host.OnMotion(input.m_pos);
        break;
    case EMouse::kEnter:
        m_host.OnEnter();
        // While the button holds the capture the press goes on: coming back keeps it.
        if (!m_host.HasCapture()) {
            m_hover = true;
            m_pressed = false;
        }
        m_host.Refresh();
        break;
    case EMouse::kLeave:
        m_host.OnLeave();
        m_hover = false;
        m_host.Refresh();
        break;
    case EMouse::kRightDown:
    case EMouse::kRightDClick:
        m_host.OnRightDown();
        break;
    case EMouse::kRightUp:
        m_host.OnRightUp();
        break;
    case EMouse::kLeftDown:
    case EMouse::kLeftDClick:
        OnLeftDown(input);
        break;
    case EMouse::kLeftUp:
        OnLeftUp();
        break;
    case EMouse::kOther:
        break;
    }
    // Tested after the switch, so it sees the flags this input has just set: a press lies at its
    // own m_pressPos and a release has cleared m_pressed, and neither counts as a drag.
    if (m_pressed && !(input.m_pos == m_pressPos))
        m_host.OnDrag(m_pressPos, input.m_pos);
}

void CButtonMachine::OnLeftDown(const SMouseInput& input)
{
    if (input.m_kind == EMouse::kLeftDown && !m_host.HasCapture())
        m_host.CaptureMouse();
    if (m_autoRepeat) {
        m_repeatCount = 0;
        m_repeatTimer->StartOnce(kFirstRepeatMs);
    }
    m_pressed = true;
    m_pressPos = input.m_pos;
    m_host.OnPress();
    if (input.m_kind == EMouse::kLeftDClick)
        m_host.OnDoubleClick();
    m_host.Refresh();
}

void CButtonMachine::OnLeftUp()
{
    if (m_host.HasCapture())
        m_host.ReleaseMouse();
    StopRepeat();
    // After a hide or a lost capture m_pressed is already false, so a late release sends no click.
    if (m_pressed) {
        m_pressed = false;
        // The focus moves before the release hook runs, so the hook may take it back.
        if (m_options.m_focusPageOnRelease)
            m_host.FocusCurrentPage();
        m_host.OnRelease();
        // The click comes wherever the mouse is released, inside the button or not.
        if (m_host.IsEnabled())
            Click();
    }
    m_host.Refresh();
}

// Abandons a press: the host gets OnLeave but no OnRelease and no click, and the repeat stops so
// that it cannot go on clicking.
void CButtonMachine::BackToNormal()
{
    m_host.OnLeave();
    StopRepeat();
    m_hover = false;
    m_pressed = false;
    m_host.Refresh();
}

void CButtonMachine::StopRepeat()
{
    m_repeatTimer->Stop();
    m_repeatCount = 0;
}

void CButtonMachine::OnCaptureLost() { BackToNormal(); }

void CButtonMachine::OnHide() { BackToNormal(); }

bool CButtonMachine::OnChar(int keyCode)
{
    if (keyCode == ' ')
        Click();
    return true;
}

// Changes only the look: no click is sent and no press or release hook runs.
void CButtonMachine::Flash()
{
    m_savedHover = m_hover;
    m_hover = false;
    m_pressed = true;
    m_host.Refresh();
    m_flashTimer->StartOnce(kFlashMs);
}

void CButtonMachine::Click()
{
    if (m_host.IsClickable())
        m_host.SendClick();
}

void CButtonMachine::OnRepeatTimer()
{
    if (!m_autoRepeat)
        return;
    ++m_repeatCount;
    // The timer is armed again before the click, so a click handler that calls StopRepeat also
    // cancels the next tick.
    if (m_pressed)
        m_repeatTimer->StartOnce(RepeatInterval(m_repeatCount));
    Click();
}

void CButtonMachine::OnFlashTimer()
{
    m_hover = m_savedHover;
    m_pressed = false;
    m_host.Refresh();
}

}  // namespace Kivo::Widget
