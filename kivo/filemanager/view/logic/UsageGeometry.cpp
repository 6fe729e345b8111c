/*
 * Converts percentage shares into pixel segments for a bar and into an angle for a circle, and
 * picks the colour of each share. Both geometry functions start from a result that shows no shares
 * and switch parts on only where size and values allow it.
 */
#include "kivo/filemanager/view/logic/UsageGeometry.h"

#include <cmath>

namespace Kivo::FileManager::View {

SRgb GetShareColour(EShare share, bool vivid)
{
    switch (share) {
    case EShare::kUsed: return vivid ? SRgb{255, 0, 0} : SRgb{224, 116, 116};
    case EShare::kFree: return vivid ? SRgb{0, 255, 0} : SRgb{116, 224, 116};
    case EShare::kDeleted: break;
    }
    return vivid ? SRgb{255, 255, 0} : SRgb{224, 224, 116};
}

namespace {

int Width(double share, int w)
{
    // NaN, infinity and negative shares become 0, and the cap at twice the bar keeps a huge share
    // from overflowing the conversion to int.
    const double v = std::trunc(double(w) * share / 100.0);
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return v >= double(w) * 2 ? w * 2 : int(v);
}

}  // namespace

SBarGeometry ComputeBarGeometry(double freeShare, double deletedShare, double usedShare, bool merge, int w)
{
    SBarGeometry g;
    if (w <= 0)
        return g;
    const int deletedWidth = merge ? 0 : Width(deletedShare, w);
    const int freeWidth = merge ? Width(deletedShare + freeShare, w) : Width(freeShare, w);
    const int usedWidth = Width(usedShare, w);
    int x = 0;
    if (usedWidth > 0) {
        g.used = {true, 0, usedWidth, false};
        x = usedWidth == 1 ? 2 : usedWidth;
    }
    if (!merge && deletedWidth > 0) {
        g.deleted = {true, x, deletedWidth, true};
        x += deletedWidth + (deletedWidth == 1 ? 1 : 0);
    }
    // freeWidth only decides whether this part appears; it then takes the rest of the bar,
    // including pixels lost to truncation. With w = 200 and shares of 50 used, 10 deleted and 40
    // free, the parts start at 0, 100 and 120, and free is 80 wide.
    if (freeWidth > 0)
        g.free = {true, x, w - x, true};
    return g;
}

SCircleGeometry ComputeCircleGeometry(double freeShare, double deletedShare, double usedShare, int w, int h)
{
    SCircleGeometry g;
    g.radius = w / 2 - 1;
    g.boxX = w / 2 - g.radius;
    g.boxY = h / 2 - g.radius;
    g.boxSize = 2 * g.radius;
    if ((freeShare == 0 && deletedShare == 0 && usedShare == 0) || w <= 4 || h <= 4)
        return g;
    const double a = std::trunc(freeShare + deletedShare);
    const double u = std::trunc(usedShare);
    // Both shares below one percent: nothing but the outline (no angle from 0 / 0).
    if (!(a + u > 0) || !std::isfinite(a + u) || a < 0 || u < 0)
        return g;
    g.shares = true;
    g.angle = a / (a + u) * 360.0;
    // With 20 free, 5 deleted and 75 used the angle is 25 / 100 * 360 = 90. At a full 360 the used
    // sector would be empty, so it is left out.
    g.usedSector = g.angle < 360.0;
    return g;
}

}  // namespace Kivo::FileManager::View
