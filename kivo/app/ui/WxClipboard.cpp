/*
 * Gives each clipboard access its own Open and Close pair, and picks the clipboard that the
 * program uses.
 */
#include "kivo/app/ui/WxClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace Kivo {

bool CWxClipboard::SetText(const wxString& text)
{
    if (!wxTheClipboard->Open())
        return false;
    // The clipboard owns the data object.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    return true;
}

bool CWxClipboard::GetText(wxString& text)
{
    // Cleared first, so a failed open or a clipboard without text leaves an empty string, not the
    // caller's old one.
    text.clear();
    if (!wxTheClipboard->Open())
        return false;
    wxTextDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    if (got)
        text = data.GetText();
    return got;
}

IClipboard& GetClipboard()
{
    static CWxClipboard standIn;
    return TService<IClipboard>::GetOr(standIn);
}

}  // namespace Kivo
