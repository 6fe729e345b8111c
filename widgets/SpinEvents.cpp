/*
 * Defines the spin controls' event types and queues their plain command events, whose handlers run
 * after the posting method has returned.
 */
#include "widgets/SpinEvents.h"

#include <wx/window.h>

namespace Widgets {

wxDEFINE_EVENT(EVT_SPINCTRL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SPINCTRL_CUSTOM, CSpinCtrlCustomEvent);
wxDEFINE_EVENT(EVT_SPINCTRL_DB, wxCommandEvent);
wxDEFINE_EVENT(EVT_SPINCTRL_EX, wxCommandEvent);
wxDEFINE_EVENT(EVT_SPINCTRL_NOTE, wxCommandEvent);

void PostSpinEvent(wxWindow* control, wxEventType type, int intPayload)
{
    auto* event = new wxCommandEvent(type, control->GetId());
    event->SetEventObject(control);
    event->SetInt(intPayload);
    // The queue takes ownership of the event, so it is not deleted here.
    wxQueueEvent(control->GetEventHandler(), event);
}

}  // namespace Widgets
