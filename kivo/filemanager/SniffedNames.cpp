/*
 * Finds sound names by their MurmurHash2 value in two tables, each made of fixed factory names
 * from the resources and names learned while running. A lookup asks the factory names first and
 * then the learned ones, which a mutex guards. Learned text is stored once and shared by the hash
 * map and the list that records the order of learning. Get creates the shared registry and loads
 * its XML file, and Free saves and deletes it, so learned names last from one run to the next.
 */
#include "kivo/filemanager/SniffedNames.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/FileOps.h"
#include "kivo/filemanager/names/SoundName.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/StandardFolders.h"
#include "resources/Resources.h"
#include "tumo/NameHash.h"

namespace Kivo::FileManager::Util {

namespace {

constexpr size_t kMaxNameLength = 128;
// Indexes start at 0, so this admits 16386 entries, in reading and writing alike.
constexpr size_t kLastEntryIndex = 16385;
constexpr int32_t kMaxVariantMinor = 99;

std::mutex g_instanceMutex;
std::unique_ptr<CSniffedNames> g_instance;

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What an XML attribute can carry and the reader takes back.
bool IsWritable(std::string_view text)
{
    // ReadDocument stops at the first entry it rejects, so one unsuitable name in the file would
    // cost all those after it. Bytes from 0x80 up fail the test whether char is signed or not.
    return text.size() <= kMaxNameLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

using NameTable = std::unordered_map<uint32_t, std::string_view>;

void AddFactoryTable(NameTable& table, const char* resource, size_t count, size_t width)
{
    const Resources::SResource* r = Resources::Find(resource);
    if (!r)
        return;
    const size_t records = std::min(count, r->m_size / width);
    for (size_t i = 0; i < records; ++i) {
        const char* record = reinterpret_cast<const char*>(r->m_data) + i * width;
        // A name that fills its whole record has no terminator, hence the bounded length. The view
        // points into the resource data, and emplace keeps the first name when two share a hash.
        const std::string_view name(record, strnlen(record, width));
        table.emplace(Tumo::MurmurHash2(name), name);
    }
}

// The factory names never change: one copy for every registry, built on first use.
const NameTable& FactoryTable(int table)
{
    // The first call builds both tables, whichever index it asks for, and static initialization
    // makes that happen once even with several threads. They are then only read, so lookups need
    // no lock. The index must already be checked to be 0 or 1.
    static const NameTable tables[2] = {
        [] {
            NameTable t;
            AddFactoryTable(t, "names/piano.names", kPianoRecordCount, kPianoRecordBytes);
            return t;
        }(),
        [] {
            NameTable t;
            AddFactoryTable(t, "names/samplib.names", kLibraryRecordCount, kLibraryRecordBytes);
            return t;
        }(),
    };
    return tables[table];
}

}  // namespace

bool GetLongAttribute(const wxXmlNode& element, const wxString& name, long& value)
{
    wxString text;
    return element.GetAttribute(name, &text) && text.ToLong(&value, 10);
}

CSniffedNames& CSniffedNames::Get()
{
    // An installed registry takes precedence and stays outside g_instance, so Free neither saves
    // nor deletes it.
    if (CSniffedNames* installed = Kivo::TService<CSniffedNames>::Get())
        return *installed;
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        static Kivo::FileManager::CExitHook hook;
        const wxString folder = Kivo::FileSystem::GetUserDataFolder();
        g_instance = std::make_unique<CSniffedNames>(folder + wxFileName::GetPathSeparator() + "sniffed_names.xml");
        g_instance->Load();
    }
    return *g_instance;
}

void CSniffedNames::Free()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        return;
    // Saving has to come first, and references obtained from Get must not be used once the
    // instance is gone.
    g_instance->Save();
    g_instance.reset();
}

CSniffedNames::CSniffedNames(const wxString& filePath) : m_path(filePath)
{
    FactoryTable(0);
}

bool CSniffedNames::GetTable(const wxString& partitionName, int& table)
{
    if (partitionName == "Piano")
        table = 0;
    else if (partitionName == "Samp Lib")
        table = 1;
    else
        return false;
    return true;
}

std::string CSniffedNames::GetName(int table, uint32_t hash) const
{
    if (table != 0 && table != 1)
        return std::string();
    const NameTable& factory = FactoryTable(table);
    if (const auto it = factory.find(hash); it != factory.end())
        return std::string(it->second);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_learned[table].find(hash);
    return it == m_learned[table].end() ? std::string() : std::string(it->second);
}

bool CSniffedNames::Contains(int table, const std::string& name) const
{
    if (table != 0 && table != 1)
        return false;
    const uint32_t hash = Tumo::MurmurHash2(name);
    if (FactoryTable(table).count(hash))
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_learned[table].count(hash) != 0;
}

size_t CSniffedNames::GetCount(int table) const
{
    if (table != 0 && table != 1)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing is counted twice, because AddSingleLocked refuses a hash that the factory table has.
    return FactoryTable(table).size() + m_learned[table].size();
}

void CSniffedNames::AddSingleName(int table, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AddSingleLocked(table, name);
}

void CSniffedNames::AddName(int table, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AddNameLocked(table, name);
}

void CSniffedNames::AddName(int table, const wxString& name)
{
    std::string bytes;
    // Hashes are taken over Windows-1252 bytes, so a name that does not convert is dropped. One
    // with accented letters is learned but not saved, as IsWritable rejects it.
    if (Tumo::WideToWindows1252(name.ToStdWstring(), bytes))
        AddName(table, bytes);
}

void CSniffedNames::AddSingleLocked(int table, const std::string& name)
{
    if (table != 0 && table != 1)
        return;
    const uint32_t hash = Tumo::MurmurHash2(name);
    if (FactoryTable(table).count(hash) || m_learned[table].count(hash))
        return;
    // The list and the map share one stored copy of the text. The first name learned for a hash
    // stays.
    m_order.emplace_back(table, Keep(name));
    m_learned[table].emplace(hash, m_order.back().second);
}

std::string_view CSniffedNames::Keep(std::string_view text)
{
    constexpr size_t kBlockBytes = 64 * 1024;
    // Blocks are never resized, so views handed out earlier stay valid. With 65530 bytes of a
    // block used, a 10-byte name starts a new block and the last 6 bytes stay unused; a text over
    // 64 KB gets a block of its own size. The empty test covers a zero-length text, which would
    // otherwise fit with no block there.
    if (m_text.empty() || text.size() > m_textSize - m_textUsed) {
        m_textSize = std::max(kBlockBytes, text.size());
        m_text.push_back(std::make_unique_for_overwrite<char[]>(m_textSize));
        m_textUsed = 0;
    }
    char* out = m_text.back().get() + m_textUsed;
    std::memcpy(out, text.data(), text.size());
    m_textUsed += text.size();
    return std::string_view(out, text.size());
}

void CSniffedNames::AddNameLocked(int table, const std::string& name)
{
    AddSingleLocked(table, name);
    const SSoundName parsed = ParseSoundName(name, false);
    if (parsed.major == -1 || parsed.minor == -1)
        return;
    // The name up to its minor version, as MakeVersionVariant builds it.
    const std::string stem = name.substr(0, name.rfind('.') + 1);
    std::string variant;
    // A name ending in 5.2 also teaches 5.1 and 5.0; the repeated 5.2 is refused as known. A minor
    // version of 150 starts at 99, which bounds the work for one name.
    for (int32_t k = std::min(parsed.minor, kMaxVariantMinor); k >= 0; --k) {
        variant.assign(stem);
        variant += std::to_string(k);
        AddSingleLocked(table, variant);
    }
}

void CSniffedNames::Load()
{
    wxLogNull quiet;
    if (!Kivo::FileSystem::FileExists(m_path))
        return;
    wxXmlDocument doc;
    if (doc.Load(m_path, "UTF-8"))
        ReadDocument(doc);
}

void CSniffedNames::Load(wxInputStream& in)
{
    wxLogNull quiet;
    wxXmlDocument doc;
    if (doc.Load(in, "UTF-8"))
        ReadDocument(doc);
}

void CSniffedNames::ReadDocument(const wxXmlDocument& doc)
{
    if (!doc.GetRoot())
        return;
    long version = 0;
    if (!GetLongAttribute(*doc.GetRoot(), "version", version) || version != 1)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t index = 0;
    for (const wxXmlNode* e = doc.GetRoot()->GetChildren(); e && index <= kLastEntryIndex; e = e->GetNext()) {
        if (e->GetType() != wxXML_ELEMENT_NODE)
            continue;
        ++index;
        long map = 0;
        wxString name;
        // The cast turns a negative map into a huge value, so one comparison rejects it. Entries
        // read before a bad one are kept.
        if (!GetLongAttribute(*e, "map", map) || static_cast<unsigned long>(map) > 1 || !e->GetAttribute("name", &name))
            return;
        const std::string bytes = name.ToStdString(wxConvUTF8);
        // IsAscii accepts empty bytes, so the length comparison is what catches a conversion that
        // yields nothing.
        if (name.length() > kMaxNameLength || !IsAscii(bytes) || bytes.size() != name.length())
            return;
        AddNameLocked(static_cast<int>(map), bytes);
    }
}

void CSniffedNames::BuildDocumentLocked(wxXmlDocument& doc) const
{
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "root");
    root->AddAttribute("version", "1");
    wxXmlNode* last = nullptr;
    size_t index = 0;
    // Goes from the last name added to the first, so the limit cuts off those added earliest.
    // Names that cannot be written are skipped without using up an index.
    for (auto it = m_order.rbegin(); it != m_order.rend() && index <= kLastEntryIndex; ++it) {
        if (!IsWritable(it->second))
            continue;
        auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "entry");
        entry->AddAttribute("map", it->first == 0 ? "0" : "1");
        entry->AddAttribute("name", wxString::FromAscii(it->second.data(), it->second.size()));
        // AddChild walks the whole child list to find its end, so later entries are linked to the
        // last one directly. SetNext does not set the parent, which is why that is done
        // separately.
        if (last)
            last->SetNext(entry);
        else
            root->AddChild(entry);
        entry->SetParent(root);
        last = entry;
        ++index;
    }
    doc.SetRoot(root);
}

void CSniffedNames::Save() const
{
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsWritableOrMissing(m_path))
        return;
    Kivo::FileSystem::CreateFolder(wxFileName(m_path).GetPath());
    wxXmlDocument doc;
    BuildDocumentLocked(doc);
    // The document goes to a temporary file that then replaces the old one, so a failed write
    // leaves the previous names intact. If either step fails, the temporary file is removed.
    const wxString temp = MakeTempPath(m_path);
    if (!doc.Save(temp, 2) || !GetFileOps().Rename(temp, m_path))
        GetFileOps().Remove(temp);
}

bool CSniffedNames::Save(wxOutputStream& out) const
{
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(m_mutex);
    wxXmlDocument doc;
    BuildDocumentLocked(doc);
    return doc.Save(out, 2);
}

}  // namespace Kivo::FileManager::Util

namespace Kivo::FileManager {

void CExitHook::OnExit()
{
    Util::CSniffedNames::Free();
}

}  // namespace Kivo::FileManager
