/*
 * Converts names through wide strings in both directions; a "?" substituted on sending stays "?"
 * when read back.
 */
#include "kivo/protocol/filetransfer/records/WireName.h"

#include "tumo/NameHash.h"

namespace Kivo::Protocol::FileTransfer {

std::string ToWireName(const wxString& name)
{
    return Tumo::WideToWindows1252Replacing(name.ToStdWstring());
}

wxString FromWireName(std::string_view bytes)
{
    return wxString(Tumo::Windows1252ToWide(bytes));
}

}  // namespace Kivo::Protocol::FileTransfer
