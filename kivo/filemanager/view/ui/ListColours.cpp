/*
 * Fills the shared list palette from a table chosen by the dark flag; an entry the table leaves
 * empty keeps its previous colour.
 */
#include "kivo/filemanager/view/ui/ListColours.h"

#include <mutex>

#include <wx/settings.h>

#include "kivo/filemanager/view/logic/ListColourValues.h"

namespace Kivo::FileManager::View {

void SListColours::Update()
{
    const auto values = GetListColourValues(dark);
    for (size_t i = 0; i < colours.size(); ++i)
        if (values[i])
            colours[i] = wxColour(values[i]->r, values[i]->g, values[i]->b);
    // Set after the loop, so the system colour wins over a table value.
    colours[kSystemWindowColour] = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

SListColours& GetListColours()
{
    static std::once_flag once;
    static SListColours palette;
    std::call_once(once, [] { palette.Update(); });
    return palette;
}

}  // namespace Kivo::FileManager::View
