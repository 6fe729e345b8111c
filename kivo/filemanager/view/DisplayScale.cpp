#include "kivo/filemanager/view/DisplayScale.h"

#include <wx/frame.h>

#include "kivo/app/DisplayScale.h"

namespace Kivo::FileManager::View {

namespace {
double MeasureScale()
{
    // A frame that never gets a native window answers for the display it would open on.
    wxFrame probe;
    return probe.GetDPIScaleFactor();
}
}  // namespace

double GetDPIScale()
{
    if (const IDisplayScale* fixed = GetDisplayScaleOverride())
        return fixed->GetScale();
    static const double scale = MeasureScale();
    return scale;
}

int& ScaleByDPI(int& out, int value)
{
    out = static_cast<int>(value * GetDPIScale());
    return out;
}

wxSize& ScaleSizeByDPI(wxSize& out, int width, int height)
{
    int w = -1, h = -1;
    if (width != -1)
        ScaleByDPI(w, width);
    if (height != -1)
        ScaleByDPI(h, height);
    out = wxSize(w, h);
    return out;
}

}  // namespace Kivo::FileManager::View
