#pragma once
// Reading and writing the small XML documents of backups and bundles.

#include <wx/string.h>
#include <wx/xml/xml.h>

namespace Kivo::FileManager::Feature {

// Parses the file as UTF-8, white-space-only text dropped; false for a missing or
// malformed file. Reports nothing.
bool LoadXmlFile(wxXmlDocument& document, const wxString& path);
// Writes the document with an indentation step of 2 through a temporary file, so the file
// is the old one or the complete new one; error gets the reason on failure.
bool SaveXmlFile(const wxXmlDocument& document, const wxString& path, wxString* error = nullptr);
// The root element named name, or null.
wxXmlNode* RootNamed(const wxXmlDocument& document, const wxString& name);

}  // namespace Kivo::FileManager::Feature
