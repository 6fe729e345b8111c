/*
 * Turns a status record and a byte count into the icons and texts of a status line.
 */
#include "src/tab/simple/logic/StatusLine.h"

namespace TabSimple {

SStatusIcons StatusIconsFor(int kind, bool attention, bool instrumentReady)
{
    constexpr int kInfo = 1, kDone = 2, kError = 3, kCancelled = 5;
    SStatusIcons icons;
    icons.ok = kind == kDone;
    icons.info = (kind == kInfo || kind == kCancelled) && !attention;
    icons.changes = kind == kInfo && attention;
    icons.warn = kind == kError;
    // Keeps exactly one of these five set; a cancelled status with attention, for instance, ends
    // up here.
    icons.dummy = !icons.ok && !icons.info && !icons.changes && !icons.warn;
    icons.connected = instrumentReady;
    icons.notConnected = !instrumentReady;
    return icons;
}

wxString FreeSpaceText(uint64_t freeBytes, bool shortForm)
{
    double amount = double(freeBytes) / 1024.0;
    const char* unit = "KB";
    // The switch comes at 1000, not 1024, so 1000 KB becomes 0.977 and is shown as 1.0 MB.
    if (amount >= 1000.0) {
        amount /= 1024.0;
        unit = "MB";
    }
    wxString text = shortForm ? wxString() : wxString(wxS("Free "));
    // FromCDouble writes a decimal point whatever the locale.
    text += wxString::FromCDouble(amount, 1);
    text += wxS(' ');
    text += unit;
    return text;
}

wxString FitText(const wxString& longText, const wxString& shortText, int width,
                 const std::function<int(const wxString&)>& textWidth)
{
    return textWidth(longText) > width ? shortText : longText;
}

}  // namespace TabSimple
