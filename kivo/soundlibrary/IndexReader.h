#pragma once
// The sound-library index document ("ostrel" root) read into records. Structural errors
// are collected as texts for the caller to show; the parts of the document they name are
// skipped as the format's rules say, and what was read before them stays.

#include <cstdint>
#include <map>
#include <vector>

#include <wx/string.h>

#include "kivo/soundlibrary/LibraryTypes.h"

class wxXmlDocument;
class wxXmlNode;
class wxInputStream;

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
    bool Read(const wxXmlNode& root);

    // Loads a document quietly (no log output); false when it is not well-formed XML.
    static bool LoadDocument(wxXmlDocument& document, const wxString& path);
    static bool LoadDocument(wxXmlDocument& document, wxInputStream& stream);
    // The file is a well-formed document with the root "ostrel".
    static bool IsIndexDocument(const wxString& path);

private:
    void Error(const wxString& text) { m_errors.push_back(text); }
    void ParseSupportedDevices(const wxXmlNode& node);
    void ParseLibrary(const wxXmlNode& node);
    bool ParseBank(const wxXmlNode& node, SBank& bank);
    bool ParseCategory(const wxString& text, SBank& bank);
    bool ParseInstrument(const wxXmlNode& node, SInstrument& instrument);
    static SItem ParseItem(const wxXmlNode& node);
    static SFile ParseFile(const wxXmlNode& node);
    void ParseApplications(const wxXmlNode& node);
    bool ParseApps(const wxXmlNode& node);
    bool ParseInstrumentRecords(const wxXmlNode& node);

    SIndexData& m_data;
    std::vector<wxString>& m_errors;
};

}  // namespace Kivo::SoundLibrary
