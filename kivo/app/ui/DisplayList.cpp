/*
 * Queries the toolkit on each call and keeps nothing; the rectangles cover whole displays, with
 * panels and taskbars included.
 */
#include "kivo/app/ui/DisplayList.h"

#include <wx/display.h>

namespace Kivo {

std::vector<SRect> CDisplayList::GetDisplays() const
{
    std::vector<SRect> out;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const wxRect r = wxDisplay(i).GetGeometry();
        out.push_back({r.x, r.y, r.width, r.height});
    }
    return out;
}

}  // namespace Kivo
