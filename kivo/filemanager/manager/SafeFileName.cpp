/*
 * Replaces bad characters one for one, so "a/b" becomes "a_b" and the length stays; only the empty
 * and the dot names are swapped whole.
 */
#include "kivo/filemanager/manager/SafeFileName.h"

namespace Kivo::FileManager {

wxString MakeSafeFileName(const wxString& name)
{
    if (name.empty() || name == "." || name == "..")
        return "Unnamed";
    wxString safe;
    safe.reserve(name.length());
    for (wxUniChar c : name) {
        const auto code = c.GetValue();
        safe += (c == '/' || c == '\\' || code < 0x20 || code == 0x7f) ? wxUniChar('_') : c;
    }
    return safe;
}

}  // namespace Kivo::FileManager
