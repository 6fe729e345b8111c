#pragma once
// Finding a page's controls when its layout may lack some: a placeholder of a toolkit
// control class has no native window behind it, and every call on it asserts, so the page
// keeps such a control as absent (null) while the placeholder stays as the hidden stand-in.
// GUI thread only.

#include <wx/window.h>

#include "widgets/Placeholder.h"

namespace TabPage {

template <class T>
T* FindNativeControl(wxWindow* page, const wxString& layoutName, const wxString& className)
{
    T* control = Widgets::FindControl<T>(page, layoutName, className);
    return control && control->GetHandle() ? control : nullptr;
}

// Enables or disables a control the layout may lack.
inline void EnableIfPresent(wxWindow* window, bool enable)
{
    if (window)
        window->Enable(enable);
}

}  // namespace TabPage
