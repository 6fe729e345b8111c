#pragma once
// A page's controls come from Widgets::FindControl: a control the layout lacks is a hidden
// placeholder of its class that takes every call. What a page keeps by name may still be
// absent. GUI thread only.

#include <wx/window.h>

namespace TabPage {

// Enables or disables a control that may be absent.
inline void EnableIfPresent(wxWindow* window, bool enable)
{
    if (window)
        window->Enable(enable);
}

}  // namespace TabPage
