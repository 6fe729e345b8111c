/*
 * Reduces a toolkit mouse event to the kind, the window position and the any-button-down flag that
 * the button machine works on.
 */
#include "kivo/widget/ui/MouseInput.h"

namespace Kivo::Widget {

namespace {

EMouse MouseKind(wxEventType type)
{
    // Event types are numbers handed out at run time, not compile-time constants, so a switch
    // cannot be used. A type not listed here becomes kOther.
    if (type == wxEVT_MOTION)
        return EMouse::kMotion;
    if (type == wxEVT_ENTER_WINDOW)
        return EMouse::kEnter;
    if (type == wxEVT_LEAVE_WINDOW)
        return EMouse::kLeave;
    if (type == wxEVT_LEFT_DOWN)
        return EMouse::kLeftDown;
    if (type == wxEVT_LEFT_DCLICK)
        return EMouse::kLeftDClick;
    if (type == wxEVT_LEFT_UP)
        return EMouse::kLeftUp;
    if (type == wxEVT_RIGHT_DOWN)
        return EMouse::kRightDown;
    if (type == wxEVT_RIGHT_DCLICK)
        return EMouse::kRightDClick;
    return type == wxEVT_RIGHT_UP ? EMouse::kRightUp : EMouse::kOther;
}

}  // namespace

SMouseInput MouseInputOf(const wxMouseEvent& event)
{
    SMouseInput input;
    input.m_kind = MouseKind(event.GetEventType());
    input.m_pos = {event.GetX(), event.GetY()};
    input.m_anyButtonDown = event.ButtonIsDown(wxMOUSE_BTN_ANY);
    return input;
}

}  // namespace Kivo::Widget
