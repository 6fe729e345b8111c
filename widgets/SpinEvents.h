#pragma once
// The spin controls' own command events. Each is posted (queued) to the control's own
// handler with the control's id and the control as event object, and then travels up to
// the page as a command event. A SetValue of the owner never sends one. GUI thread only.
#include <wx/event.h>

namespace Widgets {

class CSpinCtrlCustomEvent;

// The template spin controls; no payload: the receiver calls GetValue.
wxDECLARE_EVENT(EVT_SPINCTRL_CHANGED, wxCommandEvent);
// The unit-aware control: value and kind of action.
wxDECLARE_EVENT(EVT_SPINCTRL_CUSTOM, CSpinCtrlCustomEvent);
// The decibel control.
wxDECLARE_EVENT(EVT_SPINCTRL_DB, wxCommandEvent);
// The three-arrow (frequency) control.
wxDECLARE_EVENT(EVT_SPINCTRL_EX, wxCommandEvent);
// The note control; the event's int is 1 for a step down, 0 for a step up.
wxDECLARE_EVENT(EVT_SPINCTRL_NOTE, wxCommandEvent);

class CSpinCtrlCustomEvent : public wxCommandEvent {
public:
    enum EKind {
        kChanged = 0,       // the user changed the value
        kReset = 1,         // a reset was asked for
        kFirstCommand = 2,  // the page's first menu command
        kSecondCommand = 4  // the page's second menu command
    };

    explicit CSpinCtrlCustomEvent(wxEventType type = EVT_SPINCTRL_CUSTOM, int id = 0, double value = 0.0, int kind = 0)
        : wxCommandEvent(type, id), m_value(value), m_kind(kind)
    {
    }
    wxEvent* Clone() const override { return new CSpinCtrlCustomEvent(*this); }

    // The control's value when the event was made.
    double m_value;
    int m_kind;
    // A move of a drag of the value: the receiver's write must not become an undo step of its
    // own (the control records the whole drag once, after its last move has been handled).
    bool m_dragMove = false;
};

// Posts a plain command event of type to the control's own handler.
void PostSpinEvent(wxWindow* control, wxEventType type, int intPayload = 0);

}  // namespace Widgets
