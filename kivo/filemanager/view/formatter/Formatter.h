#pragma once
// Column texts of a file list: the partition descriptors format their own files,
// and a list with no descriptor uses the shared do-nothing formatter.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileManager::View {

class IFormatter {
public:
    virtual wxString FormatLocation(uint32_t index) const = 0;
    virtual wxString FormatCategory(uint32_t code) const = 0;
    virtual wxString FormatName(const wxString& name) const = 0;
    virtual wxString FormatInfo(const wxString& name) const = 0;
    virtual wxString FormatVersion(uint32_t version) const = 0;
    // Sizes above 4 GiB are shown as they are.
    virtual wxString FormatSize(uint64_t bytes) const = 0;
    virtual ~IFormatter() = default;

protected:
    constexpr IFormatter() = default;
    IFormatter(const IFormatter&) = default;
    IFormatter& operator=(const IFormatter&) = default;
};

// Empty text for every column. Stateless.
class CFormatDummy final : public IFormatter {
public:
    constexpr CFormatDummy() = default;
    wxString FormatLocation(uint32_t index) const override;
    wxString FormatCategory(uint32_t code) const override;
    wxString FormatName(const wxString& name) const override;
    wxString FormatInfo(const wxString& name) const override;
    wxString FormatVersion(uint32_t version) const override;
    wxString FormatSize(uint64_t bytes) const override;
};

// The one shared do-nothing formatter, the default of every list.
extern constinit const CFormatDummy g_formatDummy;

}  // namespace Kivo::FileManager::View
