#pragma once
// The clipboard seam: plain text in and out of the process-wide clipboard. The program's
// is the toolkit's clipboard (kivo/app/ui/WxClipboard.h); tests install an in-memory one,
// since the GTK clipboard under Xvfb answers asynchronously. GUI thread only.
#include <wx/string.h>

#include "kivo/app/Services.h"

namespace Kivo {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Replaces the clipboard's content; false when the clipboard could not be opened.
    virtual bool SetText(const wxString& text) = 0;
    // The clipboard's text; false (text empty) when it could not be opened or holds none.
    virtual bool GetText(wxString& text) = 0;
};

}  // namespace Kivo
