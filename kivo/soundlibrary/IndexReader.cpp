/*
 * Walks a parsed index tree from the root down and fills the caller's records, one method per
 * level of nesting. Attribute values pass from the tree's UTF-8 pool through a shared decoding
 * buffer into wide strings, so one reader serves one thread at a time. The methods that return
 * bool report failure upward, and the caller decides how much to drop: a bad file or item costs
 * its whole bank, while the banks beside it stay. Read has to set the tree pointer before any
 * other step, because the name and attribute helpers go through it.
 */
#include "kivo/soundlibrary/IndexReader.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>


namespace Kivo::SoundLibrary {

namespace {

// A whole decimal number (no other characters).
bool ReadWholeInt(const wxString& text, long& value)
{
    return !text.empty() && text.ToLong(&value, 10);
}

// The leading decimal digits; 0 when there are none. The text is NUL-terminated.
int64_t ReadLeadingInt(std::string_view text)
{
    // Needs the terminating NUL, as strtoll is given no length. It stops at the first character
    // that is not a digit, so "12 KB" gives 12, and a number too large for the type comes back as
    // its limit.
    const long long value = std::strtoll(text.data(), nullptr, 10);
    return value;
}

// Valid UTF-8 into wide characters; false on a malformed sequence.
bool DecodeUtf8(std::string_view text, std::wstring& out)
{
    // One wide character per byte is the upper bound, so the loop can write by index and the
    // buffer is cut to the real count at the end. On a false return the buffer still has this
    // provisional size and must not be used.
    out.resize(text.size());
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out[n++] = wchar_t(lead);
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        // The high bits of the lead byte tell how many continuation bytes follow, and its low bits
        // start the code. The bytes E2 82 AC give 2, then 0x82, then 0x20AC. A continuation byte
        // in the lead position matches no case and is refused.
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The index of the last byte of the sequence has to lie inside the text, or the loop below
        // would read past a sequence cut short at the end.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest code that needs that length.
        // C0 80 decodes to 0, which is below 0x80, so this overlong form is refused, as are
        // surrogates and codes above 0x10FFFF.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        out[n++] = wchar_t(code);
        i += extra + 1;
    }
    out.resize(n);
    return true;
}

// Pieces between commas; a trailing empty piece is dropped.
std::vector<wxString> SplitCommas(const wxString& text)
{
    // "1,2" and "1,2," both give two pieces, ",2" gives an empty one and "2", and an empty text
    // gives none. Only one trailing empty piece goes, so "1,," still gives "1" and an empty one.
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

bool CIndexReader::IsIndexDocument(const wxString& path)
{
    CIndexTree tree;
    // A successful load guarantees at least one element, so the root can be dereferenced without a
    // null check.
    return tree.LoadFile(path) && tree.Name(*tree.Root()) == "ostrel";
}

wxString CIndexReader::Text(const TElement& node, std::string_view name, std::string_view fallback)
{
    // The view points into the tree's pool or at the fallback, and the result is built from it
    // before returning. The member buffer is reused between calls to spare an allocation per
    // attribute; each call overwrites it.
    const std::string_view value = Attribute(node, name, fallback);
    if (!DecodeUtf8(value, m_wide))
        return wxString::FromUTF8(value.data(), value.size());
    return wxString(m_wide.data(), m_wide.size());
}

bool CIndexReader::Read(const CIndexTree& tree)
{
    m_tree = &tree;
    const TElement* root = tree.Root();
    // Checked before anything is cleared, which is what leaves the earlier records intact when the
    // document is of another kind.
    if (!root || Name(*root) != "ostrel") {
        Error("Bad XML format");
        return false;
    }
    m_data.libraries.clear();
    m_data.devices.clear();
    m_data.date = Text(*root, "datetime");
    for (const TElement* child = tree.FirstChild(*root); child; child = tree.Next(*child)) {
        const std::string_view name = Name(*child);
        if (name == "supported_devices") {
            ParseSupportedDevices(*child);
        } else if (name == "sound_libraries") {
            // Added to the present size because several 'sound_libraries' elements append to the
            // same list.
            m_data.libraries.reserve(m_data.libraries.size() + tree.ChildCount(*child));
            for (const TElement* lib = tree.FirstChild(*child); lib; lib = tree.Next(*lib)) {
                if (Name(*lib) != "lib") {
                    Error("Bad XML format expected 'lib' tag");
                    // Leaves only the inner loop: the libraries already read stay, and reading
                    // goes on with the next child of the root.
                    break;
                }
                ParseLibrary(*lib);
            }
        } else if (name == "applications") {
            ParseApplications(*child);
        } else {
            Error("Bad XML format expected 'sound_libraries' tag");
            // Ends the walk over the root's children, yet Read still returns true. A caller learns
            // of such errors from the error list, not from the result.
            break;
        }
    }
    return true;
}

void CIndexReader::ParseSupportedDevices(const TElement& node)
{
    // An unexpected tag ends this list only; devices already appended stay, and Read continues
    // with the next section.
    for (const TElement* child = m_tree->FirstChild(node); child; child = m_tree->Next(*child)) {
        if (Name(*child) != "piano" && Name(*child) != "sample") {
            Error("Bad XML format. 'supported_devices' expected 'piano' or 'sample' tag");
            return;
        }
        SSupportedDevice device;
        device.tag = wxString::FromUTF8(Name(*child).data(), Name(*child).size());
        // Stays 0 when the attribute is missing or not a number. That is reported, but the device
        // is still kept with its ids.
        long version = 0;
        if (ReadWholeInt(Text(*child, "version"), version))
            device.version = int32_t(version);
        else
            Error("Bad XML format. supported_devices item expected valid 'version' attribute");
        wxString rest = Text(*child, "supported_devices");
        // Takes one piece off the front per round. Pieces that are not whole numbers are passed
        // over without an error, so "1,x,3" yields the ids 1 and 3.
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

void CIndexReader::ParseLibrary(const TElement& node)
{
    // Built locally and appended only at the end, so the early return for a wrong tag leaves no
    // half-read library in the records.
    SLibrary library;
    library.name = Text(node, "name", "Unknown Library");
    library.type = Text(node, "type");
    library.banks.reserve(m_tree->ChildCount(node));
    for (const TElement* child = m_tree->FirstChild(node); child; child = m_tree->Next(*child)) {
        if (Name(*child) != "bank") {
            Error("Bad XML format expected 'bank' tag");
            return;  // the whole library is dropped
        }
        // Filled in place: the records' strings have no cheap move.
        SBank& bank = library.banks.emplace_back();
        // A refused bank may be partly filled, so it is taken off again and the loop goes on with
        // the next one. The failing method has already recorded the reason.
        if (!ParseBank(*child, bank))
            library.banks.pop_back();
    }
    m_data.libraries.push_back(std::move(library));
}

bool CIndexReader::ParseCategory(const wxString& text, SBank& bank)
{
    static const wxString prefix = "Bad XML format. bank attribute 'category' malformed. ";
    const std::vector<wxString> pieces = SplitCommas(text);
    // A trailing comma is tolerated, so "3,4," passes as 3 and 4, while "3," has a single piece
    // and is refused.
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
    // Keeps the low 16 bits of each number: 70000 becomes 4464, and -1 stays -1. There is no range
    // error.
    bank.categoryX = int16_t(uint16_t(uint64_t(x)));
    bank.categoryY = int16_t(uint16_t(uint64_t(y)));
    return true;
}

bool CIndexReader::ParseBank(const TElement& node, SBank& bank)
{
    bank.name = Text(node, "name", "Unknown Bank");
    // A missing category counts as "0,0" and passes; one that is present but malformed fails the
    // bank before its instruments are read.
    if (!ParseCategory(Text(node, "category", "0,0"), bank))
        return false;
    bank.instruments.reserve(m_tree->ChildCount(node));
    for (const TElement* child = m_tree->FirstChild(node); child; child = m_tree->Next(*child)) {
        if (Name(*child) != "instrument") {
            Error("Bad XML format. Expected 'instrument' tag");
            return false;
        }
        // On failure the half-filled instrument is left in place, because ParseLibrary removes the
        // whole bank.
        if (!ParseInstrument(*child, bank.instruments.emplace_back()))
            return false;
    }
    return true;
}

bool CIndexReader::ParseInstrument(const TElement& node, SInstrument& instrument)
{
    // Read once here because the instrument record has no name of its own; both texts are handed
    // down to its items.
    const wxString name = Text(node, "name", "Unknown Instrument");
    const wxString description = Text(node, "description");
    instrument.items.reserve(m_tree->ChildCount(node));
    for (const TElement* child = m_tree->FirstChild(node); child; child = m_tree->Next(*child)) {
        if (Name(*child) != "item") {
            Error("Bad XML format. Expected 'item' tag");
            return false;
        }
        SItem& item = instrument.items.emplace_back();
        // ParseItem and ParseFile fail without a message, so this is the one place where a bad
        // item or file is reported.
        if (!ParseItem(*child, item)) {
            instrument.items.pop_back();
            Error("Bad XML format. Invalid 'item' tag");
            return false;
        }
        // An item's own name wins over the instrument's, but the description is taken from the
        // instrument in every case.
        if (item.name.empty())
            item.name = name;
        item.description = description;
    }
    return true;
}

bool CIndexReader::ParseItem(const TElement& node, SItem& item)
{
    // The default fallback is empty, so a missing version and an empty one are refused alike.
    if (Attribute(node, "version").empty())
        return false;
    item.version = Text(node, "version");
    item.name = Text(node, "name");
    item.files.reserve(m_tree->ChildCount(node));
    for (const TElement* child = m_tree->FirstChild(node); child; child = m_tree->Next(*child)) {
        if (Name(*child) != "file" || !ParseFile(*child, item.files.emplace_back()))
            return false;
    }
    return true;
}

bool CIndexReader::ParseFile(const TElement& node, SFile& file)
{
    if (Attribute(node, "url").empty())
        return false;
    file.sizeDescription = Text(node, "size_description");
    file.url = Text(node, "url");
    // The explicit "" matters: the default fallback is a view with a null pointer, which strtoll
    // must not be given.
    const int64_t kb = ReadLeadingInt(Attribute(node, "size_kb", ""));
    constexpr int64_t kMaxKb = std::numeric_limits<int64_t>::max() / 1024;
    // Clamped before multiplying so the product cannot overflow. 12 gives 12288 bytes; zero,
    // negative or missing sizes give 0.
    file.size = kb <= 0 ? 0 : (kb > kMaxKb ? kMaxKb : kb) * 1024;
    return true;
}

bool CIndexReader::ParseApps(const TElement& node)
{
    for (const TElement* app = m_tree->FirstChild(node); app; app = m_tree->Next(*app)) {
        if (Name(*app) != "app") {
            Error("Bad XML format. 'apps' expected 'app' tag");
            return false;
        }
        // Other programs are skipped without an error. If the name occurs twice, the later entry's
        // addresses replace the earlier ones.
        if (Attribute(*app, "name") != kSiblingProgram)
            continue;
        long version = 0;
        if (ReadWholeInt(Text(*app, "version", "0"), version))
            m_data.application.version = int32_t(version);
        m_data.application.urlWin = Text(*app, "url_win");
        m_data.application.urlUpdateHistory = Text(*app, "url_update_history");
    }
    return true;
}

bool CIndexReader::ParseInstrumentRecords(const TElement& node)
{
    // Cleared for each 'instruments' element, so a second one replaces the records of the first
    // instead of adding to them.
    m_data.instruments.clear();
    for (const TElement* child = m_tree->FirstChild(node); child; child = m_tree->Next(*child)) {
        if (Name(*child) != "instrument") {
            Error("Bad XML format. 'instruments' expected 'instrument' tag");
            return false;
        }
        SAppInfo info;
        long id = 0;
        long version = 0;
        if (ReadWholeInt(Text(*child, "id", "0"), id))
            info.id = int32_t(id);
        if (ReadWholeInt(Text(*child, "version", "0"), version))
            info.version = int32_t(version);
        info.urlWin = Text(*child, "url_win");
        info.urlUpdateHistory = Text(*child, "url_update_history");
        // The last record with an id wins. Records whose id is missing or not a number share the
        // key 0.
        m_data.instruments[info.id] = info;
    }
    return true;
}

void CIndexReader::ParseApplications(const TElement& node)
{
    // The first failure ends this section only; what its earlier children stored remains, and Read
    // goes on.
    for (const TElement* child = m_tree->FirstChild(node); child; child = m_tree->Next(*child)) {
        if (Name(*child) == "apps") {
            if (!ParseApps(*child))
                return;
        } else if (Name(*child) == "instruments") {
            if (!ParseInstrumentRecords(*child))
                return;
        } else {
            Error("Bad XML format. 'applications' expected 'apps' or 'instruments' tag");
            return;
        }
    }
}

}  // namespace Kivo::SoundLibrary
