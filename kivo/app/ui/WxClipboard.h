#pragma once
// The toolkit's clipboard through the clipboard seam, with a text data object.
#include "kivo/app/Clipboard.h"

namespace Kivo {

class CWxClipboard : public IClipboard {
public:
    bool SetText(const wxString& text) override;
    bool GetText(wxString& text) override;
};

// The installed clipboard, or a shared CWxClipboard.
IClipboard& GetClipboard();

}  // namespace Kivo
