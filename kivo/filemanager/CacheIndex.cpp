#include "kivo/filemanager/CacheIndex.h"

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/FileOps.h"
#include "kivo/filesystem/File.h"

namespace Kivo::FileManager {

namespace {

constexpr size_t kMaxNameLength = 128;

bool IsAscii(const wxString& text)
{
    for (const wxUniChar c : text)
        if (c.GetValue() > 0x7F)
            return false;
    return true;
}

// Local date and time "YYYY-mm-dd HH:MM:SS", the whole text; false otherwise.
bool ParseStamp(const wxString& text, int64_t& millis)
{
    wxDateTime stamp;
    wxString::const_iterator end;
    if (!stamp.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) || end != text.end() || !stamp.IsValid())
        return false;
    millis = stamp.GetValue().GetValue();
    return true;
}

}  // namespace

bool IsPlainFileName(const wxString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const wxUniChar c : name) {
        const auto v = c.GetValue();
        if (v < 0x20 || v == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

int32_t CCacheIndex::Read()
{
    wxLogNull quiet;
    if (!Kivo::FileSystem::FileExists(m_path))
        return 3;
    wxXmlDocument doc;
    if (!doc.Load(m_path, "UTF-8"))
        return 1;
    const wxXmlNode* root = doc.GetRoot();
    if (!root)
        return 5;
    wxString versionText;
    long version = 0;
    if (!root->GetAttribute("version", &versionText) || !versionText.ToLong(&version, 10))
        return 5;
    if (version != 1)
        return 4;
    size_t accepted = 0;
    for (const wxXmlNode* e = root->GetChildren(); e && accepted < kCacheIndexCap; e = e->GetNext()) {
        if (e->GetType() != wxXML_ELEMENT_NODE)
            continue;
        wxString name, date, time;
        if (!e->GetAttribute("name", &name) || !e->GetAttribute("date", &date) || !e->GetAttribute("time", &time))
            continue;
        if (name.length() > kMaxNameLength || !IsAscii(name) || !IsPlainFileName(name))
            continue;
        int64_t millis = 0;
        if (!ParseStamp(date + " " + time, millis))
            continue;
        if (m_entries.emplace(name, millis).second)
            ++accepted;
    }
    m_dirty = false;
    return 0;
}

int32_t CCacheIndex::Write()
{
    const int32_t result = WriteTo(m_path);
    if (result == 0)
        m_dirty = false;
    return result;
}

int32_t CCacheIndex::WriteTo(const wxString& path) const
{
    wxLogNull quiet;
    if (!IsWritableOrMissing(path))
        return 2;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "root");
    root->AddAttribute("version", "1");
    wxXmlNode* last = nullptr;
    size_t written = 0;
    for (const auto& [name, millis] : m_entries) {
        if (written == kCacheIndexCap)
            break;
        if (!IsAscii(name))
            continue;
        const wxDateTime stamp{wxLongLong(millis)};
        auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "entry");
        entry->AddAttribute("date", stamp.Format("%Y-%m-%d"));
        entry->AddAttribute("time", stamp.Format("%H:%M:%S"));
        entry->AddAttribute("name", name);
        // Appending after the last child keeps writing linear in the entry count.
        if (last)
            last->SetNext(entry);
        else
            root->AddChild(entry);
        entry->SetParent(root);
        last = entry;
        ++written;
    }
    wxXmlDocument doc;
    doc.SetRoot(root);
    const wxString temp = MakeTempPath(path);
    if (!doc.Save(temp, 2) || !GetFileOps().Rename(temp, path)) {
        GetFileOps().Remove(temp);
        return 2;
    }
    return 0;
}

int32_t CCacheIndex::WriteIfDirty()
{
    if (!m_dirty)
        return 0;
    return Write();
}

void CCacheIndex::Touch(const wxString& name)
{
    m_entries[name] = Kivo::GetClock().WallMillis();
    m_dirty = true;
}

void CCacheIndex::Remove(const wxString& name)
{
    m_entries.erase(name);
    m_dirty = true;
}

}  // namespace Kivo::FileManager
