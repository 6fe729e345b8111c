/*
 * Finds files of the sound index by address, name or stem through a sorted table of hashes and
 * positions. Build fills the table from an index, sorts it and drops later files with the same
 * key; Find searches it by hash and confirms each candidate by deriving its text again. HashOf and
 * KeyOf work out the same key in two ways and must be changed together, or Find misses files that
 * are there. The positions fit only the index given to Build, so Find needs that index or an
 * identical one.
 */
#include "kivo/soundlibrary/FileLookup.h"

#include <algorithm>
#include <string_view>

namespace Kivo::SoundLibrary {

// "a/b/x_y.vpno" gives "x y.vpno" and "a/b/" gives "b". Only one closing slash is stepped over, so
// "a//" gives an empty name. HashOf repeats these steps on a view of the text.
wxString LibraryFileName(const wxString& url)
{
    const int slash = url.Find('/', true);
    wxString name = slash == wxNOT_FOUND ? url : url.Mid(size_t(slash) + 1);
    if (name.empty() && slash != wxNOT_FOUND) {
        const wxString before = url.Left(size_t(slash));
        const int previous = before.Find('/', true);
        name = previous == wxNOT_FOUND ? before : before.Mid(size_t(previous) + 1);
    }
    // Piano sounds have underscores in their addresses and blanks on the instrument.
    if (name.EndsWith(wxS("vpno")))
        name.Replace(wxS("_"), wxS(" "));
    return name;
}

wxString LibraryFilePath(const wxString& folder, const wxString& url)
{
    return folder + LibraryFileName(url);
}

// The positions are not checked against the sizes, so the reference must have been taken from this
// index or an identical one.
const SItem& ItemAt(const SIndexData& index, const SFileRef& ref)
{
    return index.libraries[ref.library].banks[ref.bank].instruments[ref.instrument].items[ref.item];
}

const SFile& FileAt(const SIndexData& index, const SFileRef& ref)
{
    return ItemAt(index, ref).files[ref.file];
}

size_t CFileLookup::Hash(std::wstring_view text, bool blanksForUnderscores)
{
    // FNV-1a over the characters, so a mapped key hashes without being made.
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : text) {
        if (blanksForUnderscores && c == L'_')
            c = L' ';
        // The cast through uint32_t keeps a signed wchar_t from being sign-extended. Where size_t
        // is narrower than 64 bits the result is cut, which is harmless because equal hashes are
        // settled by comparing keys.
        hash = (hash ^ uint64_t(uint32_t(c))) * 1099511628211ull;
    }
    return size_t(hash);
}

// Must give the value that Find gets by hashing the text KeyOf returns. The views borrow the
// address's own buffer, so no string is built.
bool CFileLookup::HashOf(const SFile& file, size_t& hash) const
{
    const std::wstring_view url(file.url.wx_str(), file.url.length());
    if (m_key == kUrl) {
        hash = Hash(url);
        return true;
    }
    // The range LibraryFileName takes.
    size_t begin = 0;
    size_t end = url.size();
    const size_t slash = url.rfind(L'/');
    if (slash != std::wstring_view::npos) {
        begin = slash + 1;
        if (begin == end) {
            // For "/" alone, slash - 1 would wrap round and search the whole text. The test leaves
            // begin and end at 0, an empty name, as in LibraryFileName.
            const size_t previous = slash == 0 ? std::wstring_view::npos : url.rfind(L'/', slash - 1);
            begin = previous == std::wstring_view::npos ? 0 : previous + 1;
            end = slash;
        }
    }
    std::wstring_view name = url.substr(begin, end - begin);
    // Decided before the stem is cut, because the ending is gone afterwards: "my_grand.vpno" must
    // hash as "my grand".
    const bool piano = name.ends_with(L"vpno");
    if (m_key == kStem) {
        const size_t dot = name.rfind(L'.');
        if (dot == std::wstring_view::npos)
            return false;
        name = name.substr(0, dot);
    }
    hash = Hash(name, piano);
    return true;
}

// When this returns false the key may already hold the name, so callers look at the result first.
bool CFileLookup::KeyOf(const SFile& file, wxString& key) const
{
    if (m_key == kUrl) {
        key = file.url;
        return true;
    }
    key = LibraryFileName(file.url);
    if (m_key == kName)
        return true;
    const int dot = key.Find('.', true);
    if (dot == wxNOT_FOUND)
        return false;
    key.Truncate(size_t(dot));
    return true;
}

void CFileLookup::Build(const SIndexData& index)
{
    m_refs.clear();
    size_t count = 0;
    for (const SLibrary& library : index.libraries)
        for (const SBank& bank : library.banks)
            for (const SInstrument& instrument : bank.instruments)
                for (const SItem& item : instrument.items)
                    count += item.files.size();
    // An upper bound, as files without a stem are counted too.
    m_refs.reserve(count);
    SFileRef ref;
    size_t hash = 0;
    for (ref.library = 0; ref.library < index.libraries.size(); ++ref.library) {
        const auto& banks = index.libraries[ref.library].banks;
        for (ref.bank = 0; ref.bank < banks.size(); ++ref.bank) {
            const auto& instruments = banks[ref.bank].instruments;
            for (ref.instrument = 0; ref.instrument < instruments.size(); ++ref.instrument) {
                const auto& items = instruments[ref.instrument].items;
                for (ref.item = 0; ref.item < items.size(); ++ref.item) {
                    for (ref.file = 0; ref.file < items[ref.item].files.size(); ++ref.file) {
                        if (HashOf(items[ref.item].files[ref.file], hash))
                            m_refs.emplace_back(hash, ref);
                    }
                }
            }
        }
    }
    // The sort must be stable: entries were added in index order, and keeping that order among
    // equal hashes is what makes the first file of a key win below.
    std::stable_sort(m_refs.begin(), m_refs.end(),
                     [](const TEntry& a, const TEntry& b) { return a.first < b.first; });
    // Of the files sharing a key only the first in index order stays; keys are compared
    // only where hashes meet.
    std::vector<TEntry> kept;
    kept.reserve(m_refs.size());
    wxString key;
    wxString other;
    for (size_t run = 0; run < m_refs.size();) {
        size_t runEnd = run + 1;
        while (runEnd < m_refs.size() && m_refs[runEnd].first == m_refs[run].first)
            ++runEnd;
        // Equal keys have equal hashes, so a duplicate can only be among the entries kept from
        // this run.
        const size_t firstKept = kept.size();
        for (size_t i = run; i < runEnd; ++i) {
            bool duplicate = false;
            // A hash that occurs once cannot have a duplicate, so no text is made for it. The
            // result of KeyOf needs no test here, as HashOf already left out files without a key.
            if (runEnd - run > 1) {
                KeyOf(FileAt(index, m_refs[i].second), key);
                for (size_t k = firstKept; k < kept.size() && !duplicate; ++k)
                    duplicate = KeyOf(FileAt(index, kept[k].second), other) && other == key;
            }
            if (!duplicate)
                kept.push_back(m_refs[i]);
        }
        run = runEnd;
    }
    m_refs.swap(kept);
}

// The key must be in its derived form: a piano file is found by name as "my grand.vpno", not
// "my_grand.vpno". The loop passes over other keys that share the hash.
std::optional<SFileRef> CFileLookup::Find(const SIndexData& index, const wxString& key) const
{
    const size_t hash = Hash(std::wstring_view(key.wx_str(), key.length()));
    auto it = std::lower_bound(m_refs.begin(), m_refs.end(), hash,
                               [](const TEntry& entry, size_t value) { return entry.first < value; });
    wxString candidate;
    for (; it != m_refs.end() && it->first == hash; ++it) {
        if (KeyOf(FileAt(index, it->second), candidate) && candidate == key)
            return it->second;
    }
    return std::nullopt;
}

}  // namespace Kivo::SoundLibrary
