#pragma once
// How an owner-drawn view names the area under the pointer for the help tooltips.
// Area ids run from 16001 to 16025; kNoArea means no area lies under the point.
#include <cstdint>
#include <wx/gdicmn.h>

namespace Tooltip {

class IHelpText {
public:
    static constexpr int32_t kNoArea = 15999;

    virtual ~IHelpText() = default;
    // The help id of the area under screenPoint; areaOrigin receives the area's top-left
    // corner relative to the view's window.
    virtual int32_t GetHelpId(const wxPoint& screenPoint, wxPoint& areaOrigin) = 0;
};

}  // namespace Tooltip
