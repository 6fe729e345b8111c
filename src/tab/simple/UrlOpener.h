#pragma once
// Opening a web address in the desktop's browser. The program's opener is the stand-in
// below; tests install a recorder through Kivo::TScopedService. GUI thread.

#include <wx/string.h>

#include "kivo/app/Services.h"

namespace TabSimple {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual void OpenUrl(const wxString& url) = 0;
};

// The toolkit's default browser launch.
class CBrowserUrlOpener : public IUrlOpener {
public:
    void OpenUrl(const wxString& url) override;
};

// Through the installed opener, else the default browser.
void OpenUrl(const wxString& url);

}  // namespace TabSimple
