#pragma once
// Measures label texts for the plot elements. The GUI installs a measurer that draws on a
// scratch memory device context with the theme's font; without one, texts measure (0, 0).

#include <wx/string.h>

#include "kivo/app/Services.h"
#include "src/panel/graph/core/GraphTypes.h"

namespace Plot {

class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    // Extent of text in the theme font with the given number.
    virtual SSize Measure(const wxString& text, int themeFont) const = 0;
};

inline SSize MeasureText(const wxString& text, int themeFont)
{
    const ITextMeasure* measure = Kivo::TService<ITextMeasure>::Get();
    return measure ? measure->Measure(text, themeFont) : SSize{};
}

}  // namespace Plot
