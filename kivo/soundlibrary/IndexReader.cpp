#include "kivo/soundlibrary/IndexReader.h"

#include <cstdlib>
#include <limits>

#include <wx/log.h>
#include <wx/xml/xml.h>

namespace Kivo::SoundLibrary {

namespace {

bool IsElement(const wxXmlNode* node)
{
    return node->GetType() == wxXML_ELEMENT_NODE;
}

// A whole decimal number (no other characters).
bool ReadWholeInt(const wxString& text, long& value)
{
    return !text.empty() && text.ToLong(&value, 10);
}

// The leading decimal digits; 0 when there are none.
int64_t ReadLeadingInt(const wxString& text)
{
    const long long value = std::strtoll(text.utf8_str(), nullptr, 10);
    return value;
}

// Pieces between commas; a trailing empty piece is dropped.
std::vector<wxString> SplitCommas(const wxString& text)
{
    std::vector<wxString> pieces;
    size_t begin = 0;
    while (true) {
        const size_t comma = text.find(',', begin);
        if (comma == wxString::npos) {
            pieces.push_back(text.Mid(begin));
            break;
        }
        pieces.push_back(text.Mid(begin, comma - begin));
        begin = comma + 1;
    }
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

}  // namespace

bool CIndexReader::LoadDocument(wxXmlDocument& document, const wxString& path)
{
    wxLogNull quiet;
    return wxFileExists(path) && document.Load(path, "UTF-8") && document.GetRoot();
}

bool CIndexReader::LoadDocument(wxXmlDocument& document, wxInputStream& stream)
{
    wxLogNull quiet;
    return document.Load(stream, "UTF-8") && document.GetRoot();
}

bool CIndexReader::IsIndexDocument(const wxString& path)
{
    wxXmlDocument document;
    return LoadDocument(document, path) && document.GetRoot()->GetName() == "ostrel";
}

bool CIndexReader::Read(const wxXmlNode& root)
{
    if (root.GetName() != "ostrel") {
        Error("Bad XML format");
        return false;
    }
    m_data.libraries.clear();
    m_data.devices.clear();
    m_data.date = root.GetAttribute("datetime", "");
    for (const wxXmlNode* child = root.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        const wxString& name = child->GetName();
        if (name == "supported_devices") {
            ParseSupportedDevices(*child);
        } else if (name == "sound_libraries") {
            for (const wxXmlNode* lib = child->GetChildren(); lib; lib = lib->GetNext()) {
                if (!IsElement(lib))
                    continue;
                if (lib->GetName() != "lib") {
                    Error("Bad XML format expected 'lib' tag");
                    break;
                }
                ParseLibrary(*lib);
            }
        } else if (name == "applications") {
            ParseApplications(*child);
        } else {
            Error("Bad XML format expected 'sound_libraries' tag");
            break;
        }
    }
    return true;
}

void CIndexReader::ParseSupportedDevices(const wxXmlNode& node)
{
    for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        if (child->GetName() != "piano" && child->GetName() != "sample") {
            Error("Bad XML format. 'supported_devices' expected 'piano' or 'sample' tag");
            return;
        }
        SSupportedDevice device;
        device.tag = child->GetName();
        long version = 0;
        if (ReadWholeInt(child->GetAttribute("version", ""), version))
            device.version = int32_t(version);
        else
            Error("Bad XML format. supported_devices item expected valid 'version' attribute");
        wxString rest = child->GetAttribute("supported_devices", "");
        while (!rest.empty()) {
            const wxString piece = rest.BeforeFirst(',');
            long id = 0;
            if (ReadWholeInt(piece, id))
                device.deviceIds.push_back(int32_t(id));
            rest = rest.Find(',') == wxNOT_FOUND ? wxString() : rest.AfterFirst(',');
        }
        m_data.devices.push_back(std::move(device));
    }
}

void CIndexReader::ParseLibrary(const wxXmlNode& node)
{
    SLibrary library;
    library.name = node.GetAttribute("name", "Unknown Library");
    library.type = node.GetAttribute("type", "");
    for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        if (child->GetName() != "bank") {
            Error("Bad XML format expected 'bank' tag");
            return;  // the whole library is dropped
        }
        SBank bank;
        if (ParseBank(*child, bank))
            library.banks.push_back(std::move(bank));
    }
    m_data.libraries.push_back(std::move(library));
}

bool CIndexReader::ParseCategory(const wxString& text, SBank& bank)
{
    static const wxString prefix = "Bad XML format. bank attribute 'category' malformed. ";
    const std::vector<wxString> pieces = SplitCommas(text);
    if (pieces.size() != 2) {
        Error(prefix + "Expected format \"x,y\"");
        return false;
    }
    long x = 0;
    long y = 0;
    if (!ReadWholeInt(pieces[0], x)) {
        Error(prefix + "First arg not integer");
        return false;
    }
    if (!ReadWholeInt(pieces[1], y)) {
        Error(prefix + "Second arg not integer");
        return false;
    }
    bank.categoryX = int16_t(uint16_t(uint64_t(x)));
    bank.categoryY = int16_t(uint16_t(uint64_t(y)));
    return true;
}

bool CIndexReader::ParseBank(const wxXmlNode& node, SBank& bank)
{
    bank.name = node.GetAttribute("name", "Unknown Bank");
    if (!ParseCategory(node.GetAttribute("category", "0,0"), bank))
        return false;
    for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        if (child->GetName() != "instrument") {
            Error("Bad XML format. Expected 'instrument' tag");
            return false;
        }
        SInstrument instrument;
        if (!ParseInstrument(*child, instrument))
            return false;
        bank.instruments.push_back(std::move(instrument));
    }
    return true;
}

bool CIndexReader::ParseInstrument(const wxXmlNode& node, SInstrument& instrument)
{
    const wxString name = node.GetAttribute("name", "Unknown Instrument");
    const wxString description = node.GetAttribute("description", "");
    for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        if (child->GetName() != "item") {
            Error("Bad XML format. Expected 'item' tag");
            return false;
        }
        SItem item = ParseItem(*child);
        if (item.version.empty()) {
            Error("Bad XML format. Invalid 'item' tag");
            return false;
        }
        if (item.name.empty())
            item.name = name;
        item.description = description;
        instrument.items.push_back(std::move(item));
    }
    return true;
}

SItem CIndexReader::ParseItem(const wxXmlNode& node)
{
    SItem item;
    item.version = node.GetAttribute("version", "");
    if (item.version.empty())
        return {};
    item.name = node.GetAttribute("name", "");
    for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        if (child->GetName() != "file")
            return {};
        SFile file = ParseFile(*child);
        if (file.url.empty())
            return {};
        item.files.push_back(std::move(file));
    }
    return item;
}

SFile CIndexReader::ParseFile(const wxXmlNode& node)
{
    SFile file;
    file.sizeDescription = node.GetAttribute("size_description", "");
    file.url = node.GetAttribute("url", "");
    if (file.url.empty())
        return {};
    const int64_t kb = ReadLeadingInt(node.GetAttribute("size_kb", ""));
    constexpr int64_t kMaxKb = std::numeric_limits<int64_t>::max() / 1024;
    file.size = kb <= 0 ? 0 : (kb > kMaxKb ? kMaxKb : kb) * 1024;
    return file;
}

bool CIndexReader::ParseApps(const wxXmlNode& node)
{
    for (const wxXmlNode* app = node.GetChildren(); app; app = app->GetNext()) {
        if (!IsElement(app))
            continue;
        if (app->GetName() != "app") {
            Error("Bad XML format. 'apps' expected 'app' tag");
            return false;
        }
        if (app->GetAttribute("name", "") != kSiblingProgram)
            continue;
        long version = 0;
        if (ReadWholeInt(app->GetAttribute("version", "0"), version))
            m_data.application.version = int32_t(version);
        m_data.application.urlWin = app->GetAttribute("url_win", "");
        m_data.application.urlUpdateHistory = app->GetAttribute("url_update_history", "");
    }
    return true;
}

bool CIndexReader::ParseInstrumentRecords(const wxXmlNode& node)
{
    m_data.instruments.clear();
    for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        if (child->GetName() != "instrument") {
            Error("Bad XML format. 'instruments' expected 'instrument' tag");
            return false;
        }
        SAppInfo info;
        long id = 0;
        long version = 0;
        if (ReadWholeInt(child->GetAttribute("id", "0"), id))
            info.id = int32_t(id);
        if (ReadWholeInt(child->GetAttribute("version", "0"), version))
            info.version = int32_t(version);
        info.urlWin = child->GetAttribute("url_win", "");
        info.urlUpdateHistory = child->GetAttribute("url_update_history", "");
        m_data.instruments[info.id] = info;
    }
    return true;
}

void CIndexReader::ParseApplications(const wxXmlNode& node)
{
    for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child))
            continue;
        if (child->GetName() == "apps") {
            if (!ParseApps(*child))
                return;
        } else if (child->GetName() == "instruments") {
            if (!ParseInstrumentRecords(*child))
                return;
        } else {
            Error("Bad XML format. 'applications' expected 'apps' or 'instruments' tag");
            return;
        }
    }
}

}  // namespace Kivo::SoundLibrary
