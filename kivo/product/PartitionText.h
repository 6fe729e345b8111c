#pragma once
// Text helpers of the file-list columns.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::Product {

// Cuts a trailing "d.d" or "d.dd" version before its first digit: "Royal 5.1" -> "Royal ".
wxString StripVersionSuffix(const wxString& text);
// Display name of a sample file name; mode 0 for formats 1 and 2, mode 1 from format 3 on.
wxString SampleName(const wxString& name, int mode);
// Info text of a format-1/2 sample file name: "Warm_Strings_Dark V2.1" -> "Dark ".
wxString SampleInfo(const wxString& name);
// -1 -> "", 99 -> "99", 105 -> "1.05", 110 -> "1.1".
wxString FormatVersionText(uint32_t version);
// "B" below 4096, "KB" below 1,000,000, else "MB" with one decimal; any 64-bit size.
wxString FormatSizeText(uint64_t bytes);

}  // namespace Kivo::Product
