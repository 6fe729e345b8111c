#pragma once
// The plot elements' text measurer of the GUI: a scratch memory device context with the
// theme's font. GUI thread only.

#include "src/panel/graph/core/TextMeasure.h"

class wxFont;

namespace Plot {

class CDcTextMeasure : public ITextMeasure {
public:
    SSize Measure(const wxString& text, int themeFont) const override;
};

// The theme's font n, or the toolkit's normal font without a theme.
const wxFont& ThemeFont(int index);

}  // namespace Plot
