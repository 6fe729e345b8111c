#include "kivo/filemanager/CacheIndex.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_map>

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

// Local date and time "YYYY-mm-dd HH:MM:SS" through the toolkit, the whole text; false otherwise.
bool ParseStampText(const wxString& text, int64_t& millis)
{
    wxDateTime stamp;
    wxString::const_iterator end;
    if (!stamp.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) || end != text.end() || !stamp.IsValid())
        return false;
    millis = stamp.GetValue().GetValue();
    return true;
}

// Reads `count` decimal digits; false on anything else.
bool Digits(const wxString& text, size_t at, size_t count, int& value)
{
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const auto c = text[i].GetValue();
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<int>(c - '0');
    }
    return true;
}

// The local date and time of day of a stamp as the attributes "date" and "time" hold them,
// with the closing and opening quotes between them.
void AppendStamp(std::string& text, int64_t millis)
{
    struct tm local {};
    const time_t seconds = static_cast<time_t>(millis / 1000);
    if (millis >= 0 && localtime_r(&seconds, &local)) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d\" time=\"%02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        text += buffer;
        return;
    }
    // Before 1970 the toolkit computes the calendar itself.
    const wxDateTime stamp{wxLongLong(millis)};
    text += stamp.Format("%Y-%m-%d").ToStdString();
    text += "\" time=\"";
    text += stamp.Format("%H:%M:%S").ToStdString();
}

// An ASCII attribute value with the XML escapes.
void AppendEscaped(std::string& text, const wxString& value)
{
    for (const wxUniChar c : value) {
        const auto v = c.GetValue();
        switch (v) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        default:
            if (v < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(v));
                text += buffer;
            } else {
                text += static_cast<char>(v);
            }
        }
    }
}

int64_t LocalOffsetSeconds(time_t t)
{
    struct tm local {};
    return localtime_r(&t, &local) ? static_cast<int64_t>(local.tm_gmtoff) : 0;
}

// Turning local times into instants costs the C library a look at the time-zone file on
// every call; an index holds thousands of stamps within a few hours, so the start of each
// hour is converted once (by the toolkit, as ParseFormat would) and the rest added to it.
// Hours that hold a time-zone change, and every text outside the plain two-digit form,
// take the toolkit's own parse.
class CStampReader {
public:
    // Milliseconds since 1970 of a local date and time; false when they do not parse as
    // "%Y-%m-%d" and "%H:%M:%S".
    bool Parse(const wxString& date, const wxString& time, int64_t& millis);

private:
    // Start of each local hour seen (-1: that hour is parsed in full).
    std::unordered_map<int32_t, int64_t> m_hourStarts;
};

bool CStampReader::Parse(const wxString& date, const wxString& time, int64_t& millis)
{
    int year, month, day, hour, minute, second;
    const bool plain = date.length() == 10 && time.length() == 8 && date[4] == '-' && date[7] == '-' &&
                       time[2] == ':' && time[5] == ':' && Digits(date, 0, 4, year) && Digits(date, 5, 2, month) &&
                       Digits(date, 8, 2, day) && Digits(time, 0, 2, hour) && Digits(time, 3, 2, minute) &&
                       Digits(time, 6, 2, second);
    // Years well inside the 32-bit time range, where the toolkit uses the C library.
    if (!plain || year < 1971 || year > 2037 || month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year) || hour > 23 ||
        minute > 59 || second > 59)
        return ParseStampText(date + " " + time, millis);
    const int32_t key = ((year * 16 + month) * 32 + day) * 32 + hour;
    auto hourStart = m_hourStarts.find(key);
    if (hourStart == m_hourStarts.end()) {
        const wxDateTime start(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                               year, static_cast<wxDateTime::wxDateTime_t>(hour), 0, 0);
        int64_t startMillis = -1;
        if (start.IsValid()) {
            const int64_t ms = start.GetValue().GetValue();
            const time_t first = static_cast<time_t>(ms / 1000);
            // Linear through the hour only when the hour exists as given (not skipped by a
            // change to summer time) and the offset holds for all of it.
            struct tm local {};
            if (ms % 1000 == 0 && localtime_r(&first, &local) && local.tm_hour == hour && local.tm_min == 0 &&
                local.tm_sec == 0 && LocalOffsetSeconds(first) == LocalOffsetSeconds(first + 3599))
                startMillis = ms;
        }
        hourStart = m_hourStarts.emplace(key, startMillis).first;
    }
    if (hourStart->second < 0)
        return ParseStampText(date + " " + time, millis);
    millis = hourStart->second + (static_cast<int64_t>(minute) * 60 + second) * 1000;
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
    CStampReader stamps;
    for (const wxXmlNode* e = root->GetChildren(); e && accepted < kCacheIndexCap; e = e->GetNext()) {
        if (e->GetType() != wxXML_ELEMENT_NODE)
            continue;
        wxString name, date, time;
        if (!e->GetAttribute("name", &name) || !e->GetAttribute("date", &date) || !e->GetAttribute("time", &time))
            continue;
        if (name.length() > kMaxNameLength || !IsAscii(name) || !IsPlainFileName(name))
            continue;
        int64_t millis = 0;
        if (!stamps.Parse(date, time, millis))
            continue;
        // The index is written in name order: appending at the end is then constant time.
        const size_t before = m_entries.size();
        m_entries.emplace_hint(m_entries.end(), name, millis);
        if (m_entries.size() != before)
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
    // The toolkit's document form with an indentation step of 2, written as one block.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"1\"";
    text.reserve(text.size() + m_entries.size() * 72 + 16);
    size_t written = 0;
    for (const auto& [name, millis] : m_entries) {
        if (written == kCacheIndexCap)
            break;
        if (!IsAscii(name))
            continue;
        text += written == 0 ? ">\n  <entry date=\"" : "  <entry date=\"";
        AppendStamp(text, millis);
        text += "\" name=\"";
        AppendEscaped(text, name);
        text += "\"/>\n";
        ++written;
    }
    text += written == 0 ? "/>\n" : "</root>\n";
    const wxString temp = MakeTempPath(path);
    if (!WriteWholeFile(temp, text) || !GetFileOps().Rename(temp, path)) {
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
