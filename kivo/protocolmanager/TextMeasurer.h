#pragma once
// How wide a text is drawn, in pixels, with the screen's default GUI font. The GUI tier
// installs the toolkit's measurer (kivo/protocolmanager/ui); tests install widths.

#include <wx/string.h>

namespace Kivo::ProtocolManager {

class ITextMeasurer {
public:
    virtual int GetTextWidth(const wxString& text) = 0;
    virtual ~ITextMeasurer() = default;
};

// The installed measurer, or a stand-in that answers 0 for every text.
ITextMeasurer& GetTextMeasurer();

}  // namespace Kivo::ProtocolManager
