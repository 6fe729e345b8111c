/*
 * Puts the main view ahead of a dialog's controls for key events, by binding the handlers below to
 * every window in the dialog's tree.
 */
#include "src/panel/dialogs/DialogKeys.h"

#include <wx/event.h>
#include <wx/window.h>

#include "kivo/app/GuiHost.h"

namespace DialogKeys {

namespace {

wxEvtHandler* ViewHandler()
{
    wxWindow* view = Kivo::GetGuiHost().GetMainView();
    return view ? view->GetEventHandler() : nullptr;
}

void OnForwardKey(wxKeyEvent& event)
{
    wxEvtHandler* view = ViewHandler();
    // ProcessEvent answers false when no handler took the event or the one that did skipped it.
    if (!view || !view->ProcessEvent(event))
        event.Skip();
}

void OnForwardWheel(wxMouseEvent& event)
{
    if (wxEvtHandler* view = ViewHandler()) {
        wxKeyEvent empty(wxEVT_KEY_DOWN);
        // The answer is ignored: the wheel event itself is skipped either way and still reaches
        // the control.
        view->ProcessEvent(empty);
    }
    event.Skip();
}

}  // namespace

void ForwardKeysToView(wxWindow* window)
{
    if (!window)
        return;
    window->Bind(wxEVT_KEY_DOWN, &OnForwardKey);
    window->Bind(wxEVT_KEY_UP, &OnForwardKey);
    window->Bind(wxEVT_MOUSEWHEEL, &OnForwardWheel);
    // Only children that exist now are bound, so call this after the controls are created.
    for (wxWindow* child : window->GetChildren())
        ForwardKeysToView(child);
}

}  // namespace DialogKeys
