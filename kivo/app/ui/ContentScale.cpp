/*
 * Answers scale factors from the display scale override while one is set, else from the window.
 * The override is asked first, so it also holds without a window.
 */
#include "kivo/app/ui/ContentScale.h"

#include <wx/app.h>
#include <wx/window.h>

#include "kivo/app/DisplayScale.h"

namespace Kivo {

double GetContentScale(const wxWindow* window)
{
    if (const IDisplayScale* fixed = GetDisplayScaleOverride())
        return fixed->GetScale();
    return window ? window->GetContentScaleFactor() : 1.0;
}

double GetTopWindowContentScale()
{
    if (const IDisplayScale* fixed = GetDisplayScaleOverride())
        return fixed->GetScale();
    return GetContentScale(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

}  // namespace Kivo
