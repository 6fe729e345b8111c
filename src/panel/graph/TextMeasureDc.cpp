/*
 * Looks up theme fonts by index and measures text with them away from any paint, using a throwaway
 * device context.
 */
#include "src/panel/graph/TextMeasureDc.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "widgets/Theme.h"

namespace Plot {

const wxFont& ThemeFont(int index)
{
    const Widgets::CTheme* theme = Widgets::CTheme::Get();
    const wxFont* font = theme ? theme->GetFont(index) : nullptr;
    return font ? *font : *wxNORMAL_FONT;
}

SSize CDcTextMeasure::Measure(const wxString& text, int themeFont) const
{
    // A memory device context needs a bitmap selected before use; one pixel is enough for
    // measuring.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(ThemeFont(themeFont));
    const wxSize size = dc.GetTextExtent(text);
    return {size.x, size.y};
}

}  // namespace Plot
