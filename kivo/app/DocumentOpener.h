#pragma once
// Opening a document (a report page, a log) with the application the desktop associates
// with it. The program installs CXdgDocumentOpener; while nothing is installed a document
// is not opened. Tests install a recorder through TScopedService. GUI thread.

#include <sys/types.h>

#include <wx/string.h>

#include "kivo/app/Services.h"

namespace Kivo {

class IDocumentOpener {
public:
    virtual ~IDocumentOpener() = default;
    // Fire and forget: whether the desktop managed is not reported (an opener that cannot
    // be started at all is told in a box).
    virtual void OpenDocument(const wxString& path) = 0;
};

// Through the installed opener; nothing while none is installed.
void OpenDocument(const wxString& path);

// Starts xdg-open with the path as its one argument (never through a shell) and lets it
// run; the finished child is reaped on a thread of its own. When it cannot be started, the
// user's prompt says so.
class CXdgDocumentOpener : public IDocumentOpener {
public:
    void OpenDocument(const wxString& path) override;
    // The started child, or -1; the caller reaps it.
    static pid_t Launch(const wxString& path);
};

}  // namespace Kivo
