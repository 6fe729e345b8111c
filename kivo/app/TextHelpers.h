#pragma once
// Small text helpers shared by many classes.

#include <string>
#include <wx/string.h>

namespace Kivo {

// Upper-cases (a to z only) the first character and every character right after a space.
wxString CapitalizeWords(const wxString& text);

// Decodes UTF-8; every malformed sequence becomes U+FFFD, nothing throws.
std::wstring Utf8ToWide(const std::string& text);
std::wstring Utf8ToWide(const char* text);

}  // namespace Kivo
