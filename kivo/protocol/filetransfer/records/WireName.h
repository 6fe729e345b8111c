#pragma once
// Partition, bank and file names travel as Windows-1252 bytes, whatever the locale.

#include <string>
#include <string_view>

#include <wx/string.h>

namespace Kivo::Protocol::FileTransfer {

// "?" stands for a character Windows-1252 lacks.
std::string ToWireName(const wxString& name);
wxString FromWireName(std::string_view bytes);

}  // namespace Kivo::Protocol::FileTransfer
