#pragma once
// The sound-library index document ("ostrel" root) read into records. Structural errors
// are collected as texts for the caller to show; the parts of the document they name are
// skipped as the format's rules say, and what was read before them stays.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "kivo/soundlibrary/IndexTree.h"
#include "kivo/soundlibrary/LibraryTypes.h"


namespace Kivo::SoundLibrary {

struct SIndexData {
    std::vector<SLibrary> libraries;
    std::vector<SSupportedDevice> devices;
    wxString date;
    SAppInfo application;  // the sibling program's record
    std::map<int32_t, SAppInfo> instruments;
};

// The sibling program whose record the index carries.
inline constexpr const char* kSiblingProgram = "Vask Sound Manager";

class CIndexReader {
public:
    CIndexReader(SIndexData& data, std::vector<wxString>& errors) : m_data(data), m_errors(errors) {}

    // False, with "Bad XML format" and the records untouched, when the root is not "ostrel".
    bool Read(const CIndexTree& tree);

    // The file is a well-formed document with the root "ostrel".
    static bool IsIndexDocument(const wxString& path);

private:
    using TElement = CIndexTree::SElement;

    void Error(const wxString& text) { m_errors.push_back(text); }
    std::string_view Name(const TElement& node) const { return m_tree->Name(node); }
    std::string_view Attribute(const TElement& node, std::string_view name, std::string_view fallback = {}) const
    {
        return m_tree->Attribute(node, name, fallback);
    }
    // An attribute as text; expat hands over valid UTF-8.
    wxString Text(const TElement& node, std::string_view name, std::string_view fallback = {});
    void ParseSupportedDevices(const TElement& node);
    void ParseLibrary(const TElement& node);
    bool ParseBank(const TElement& node, SBank& bank);
    bool ParseCategory(const wxString& text, SBank& bank);
    bool ParseInstrument(const TElement& node, SInstrument& instrument);
    bool ParseItem(const TElement& node, SItem& item);
    bool ParseFile(const TElement& node, SFile& file);
    void ParseApplications(const TElement& node);
    bool ParseApps(const TElement& node);
    bool ParseInstrumentRecords(const TElement& node);

    const CIndexTree* m_tree = nullptr;
    std::wstring m_wide;  // decoding buffer of Text
    SIndexData& m_data;
    std::vector<wxString>& m_errors;
};

}  // namespace Kivo::SoundLibrary
