/*
 * Turns free text into names of the valid character set and finds names and paths that are not yet
 * taken. Two numberings exist side by side: MakeUniquePath counts "#n" up against the files on
 * disk, while GetUniqueName counts " k" up against whatever IsNameUsed answers. CNameCheck joins
 * the two by dropping the "#n" before it compares, so further local copies of a sound count as the
 * same name.
 */
#include "kivo/filemanager/NameRules.h"

#include <string>

#include <wx/filename.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filesystem/File.h"
#include "tumo/NameHash.h"

namespace Kivo::FileManager::Util {

const wxString kValidNameCharacters(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-");

namespace {

constexpr size_t kUniqueNameBytes = 16;

bool IsBlankName(const wxString& name)
{
    for (const wxUniChar c : name)
        if (!wxIsspace(c))
            return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

wxString From1252(const std::string& bytes)
{
    return wxString(Tumo::Windows1252ToWide(bytes));
}

}  // namespace

wxString MakeValidName(const wxString& name)
{
    if (IsBlankName(name))
        return "Unnamed";
    wxString out;
    out.reserve(name.length());
    // The replacement "-" is itself in the valid set, so a name that was already made valid passes
    // through unchanged.
    for (const wxUniChar c : name)
        out += kValidNameCharacters.Find(c) != wxNOT_FOUND ? wxString(c) : wxString("-");
    return out;
}

wxString MakeValidFileName(const wxString& name)
{
    // Both searches run from the end, so only the last parentheses can be a copy number, and the
    // ")" must close the name.
    const int lp = name.Find('(', true);
    const int rp = name.Find(')', true);
    if (lp == wxNOT_FOUND || rp == wxNOT_FOUND || static_cast<size_t>(rp) != name.length() - 1)
        return MakeValidName(name);
    if (rp < lp)
        return MakeValidName(name);
    const wxString inner = name.Mid(static_cast<size_t>(lp) + 1, static_cast<size_t>(rp - lp - 1));
    const wxString prefix = name.Left(static_cast<size_t>(lp));
    bool digits = !inner.empty();
    for (const wxUniChar c : inner)
        digits = digits && c >= '0' && c <= '9';
    // The space before the parenthesis is required: "Bass! (2)" gives "Bass- (2)", while
    // "Bass!(2)" is converted whole and gives "Bass--2-".
    if (digits && !prefix.empty() && prefix.Last() == ' ')
        return wxString::Format("%s(%s)", MakeValidName(prefix), inner);
    return MakeValidName(name);
}

bool HasHash(const wxString& name)
{
    return name.Find('#') != wxNOT_FOUND;
}

wxString StripHashSuffix(const wxString& name)
{
    const int hash = name.Find('#', true);
    return hash == wxNOT_FOUND ? name : name.Left(static_cast<size_t>(hash));
}

wxString MakeUniquePath(const wxString& path)
{
    wxString current = path;
    while (Kivo::FileSystem::FileExists(current)) {
        const wxFileName parts(current);
        wxString name = parts.GetName();
        const int hash = name.Find('#', true);
        if (hash == wxNOT_FOUND) {
            name += "#1";
        } else {
            unsigned long n = 0;
            const wxString tail = name.Mid(static_cast<size_t>(hash) + 1);
            size_t digits = 0;
            while (digits < tail.length() && tail[digits] >= '0' && tail[digits] <= '9')
                ++digits;
            if (digits > 0)
                tail.Left(digits).ToULong(&n);
            // Whatever follows the last "#" is replaced: "Pad#7" and "Pad#7b" both become "Pad#8",
            // and "Pad#x" has no digits, so n stays 0 and it becomes "Pad#1".
            name = name.Left(static_cast<size_t>(hash)) + wxString::Format("#%lu", n + 1);
        }
        const wxString folder = parts.GetPath();
        // A bare file name has no folder; adding the separator anyway would turn a relative path
        // into one at the root.
        current = folder.empty() ? wxString() : folder + wxFileName::GetPathSeparator();
        current += name;
        if (!parts.GetExt().empty())
            current += "." + parts.GetExt();
    }
    return current;
}

bool IGetUniqueName::GetUniqueName(const wxString& base, wxString& out)
{
    std::string bytes;
    if (!Tumo::WideToWindows1252(base.ToStdWstring(), bytes))
        return false;
    if (!IsNameUsed(base)) {
        out = From1252(bytes.substr(0, kUniqueNameBytes));
        return true;
    }
    std::string buffer = bytes.substr(0, kUniqueNameBytes - 1);
    const size_t kept = buffer.size();
    uint64_t first = 2;
    if (buffer.size() > 2) {
        size_t i = buffer.size() - 1;
        // Looks for a trailing number behind a space: "Pad 12" continues at 13 on "Pad". A name of
        // digits alone, such as "1234", stops at index 0 and keeps them as text.
        while (i > 0 && IsDigit(buffer[i]))
            --i;
        if (i > 0 && buffer[i] == ' ') {
            uint64_t value = 0;
            // Stopping once value reaches 1000 keeps a long run of digits from overflowing it.
            for (size_t k = i + 1; k < buffer.size() && value < 1000; ++k)
                value = value * 10 + static_cast<uint64_t>(buffer[k] - '0');
            first = value + 1;
            buffer.resize(i);
        }
    }
    for (uint64_t k = first; k < 1000; ++k) {
        std::string suffix(1, ' ');
        suffix += std::to_string(k);
        std::string candidate;
        // The text gives way to the number: "Warm Strings Pad" was cut to 15 bytes, and with the 2
        // bytes of " 2" only 14 may stay, giving "Warm Strings P 2".
        if (kept + suffix.size() > kUniqueNameBytes)
            candidate = buffer.substr(0, kUniqueNameBytes - suffix.size()) + suffix;
        else
            candidate = buffer + suffix;
        candidate.resize(std::min(candidate.size(), kUniqueNameBytes));
        const wxString name = From1252(candidate);
        if (!IsNameUsed(name)) {
            out = name;
            return true;
        }
    }
    return false;
}

bool CNameCheck::IsNameUsed(const wxString& name)
{
    for (uint32_t i = 0; i < m_files.Size(); ++i) {
        const CLocalFileRef file = m_files.At(i);
        if (file.Get() && StripHashSuffix(file.Get()->GetName()) == name)
            return true;
    }
    return false;
}

}  // namespace Kivo::FileManager::Util
