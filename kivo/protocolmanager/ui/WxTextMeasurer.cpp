/*
 * Measures a string's pixel width on a screen device context that is built anew for each call.
 */
#include "kivo/protocolmanager/ui/WxTextMeasurer.h"

#include <wx/dcscreen.h>
#include <wx/settings.h>

namespace Kivo::ProtocolManager {

int CWxTextMeasurer::GetTextWidth(const wxString& text)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent(text).GetWidth();
}

}  // namespace Kivo::ProtocolManager
