/*
 * Answers an empty string for every column, so a list can format through a reference even when no
 * descriptor supplies real texts.
 */
#include "kivo/filemanager/view/formatter/Formatter.h"

namespace Kivo::FileManager::View {

// constinit makes it ready before any dynamic initialiser runs.
constinit const CFormatDummy g_formatDummy;

wxString CFormatDummy::FormatLocation(uint32_t) const { return wxString(); }
wxString CFormatDummy::FormatCategory(uint32_t) const { return wxString(); }
wxString CFormatDummy::FormatName(const wxString&) const { return wxString(); }
wxString CFormatDummy::FormatInfo(const wxString&) const { return wxString(); }
wxString CFormatDummy::FormatVersion(uint32_t) const { return wxString(); }
wxString CFormatDummy::FormatSize(uint64_t) const { return wxString(); }

}  // namespace Kivo::FileManager::View
