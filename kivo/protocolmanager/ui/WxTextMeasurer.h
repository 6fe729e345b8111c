#pragma once
// Text widths measured with the screen's default GUI font. GUI thread only.

#include "kivo/protocolmanager/TextMeasurer.h"

namespace Kivo::ProtocolManager {

class CWxTextMeasurer : public ITextMeasurer {
public:
    int GetTextWidth(const wxString& text) override;
};

}  // namespace Kivo::ProtocolManager
