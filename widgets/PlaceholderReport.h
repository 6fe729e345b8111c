#pragma once
// Hears of every placeholder a window makes for a control its layout lacks (see
// Placeholder.h). The program installs none; the GUI test binaries install one that fails
// the running test, since a misspelt layout name is a fault, not a hidden control.
// Header-only: installed through the services registry. GUI thread only.
#include <wx/string.h>

#include "kivo/app/Services.h"

namespace Widgets {

class IPlaceholderReport {
public:
    virtual ~IPlaceholderReport() = default;
    // A placeholder of className stands in for the layout's control layoutName (missing,
    // or of another class).
    virtual void OnPlaceholder(const wxString& layoutName, const wxString& className) = 0;
};

}  // namespace Widgets
