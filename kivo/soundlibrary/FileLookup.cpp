#include "kivo/soundlibrary/FileLookup.h"

#include <functional>
#include <string_view>

namespace Kivo::SoundLibrary {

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

const SItem& ItemAt(const SIndexData& index, const SFileRef& ref)
{
    return index.libraries[ref.library].banks[ref.bank].instruments[ref.instrument].items[ref.item];
}

const SFile& FileAt(const SIndexData& index, const SFileRef& ref)
{
    return ItemAt(index, ref).files[ref.file];
}

size_t CFileLookup::Hash(const wxString& text)
{
    return std::hash<std::wstring_view>{}(std::wstring_view(text.wx_str(), text.length()));
}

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
    m_refs.reserve(count);
    SFileRef ref;
    wxString key;
    for (ref.library = 0; ref.library < index.libraries.size(); ++ref.library) {
        const auto& banks = index.libraries[ref.library].banks;
        for (ref.bank = 0; ref.bank < banks.size(); ++ref.bank) {
            const auto& instruments = banks[ref.bank].instruments;
            for (ref.instrument = 0; ref.instrument < instruments.size(); ++ref.instrument) {
                const auto& items = instruments[ref.instrument].items;
                for (ref.item = 0; ref.item < items.size(); ++ref.item) {
                    for (ref.file = 0; ref.file < items[ref.item].files.size(); ++ref.file) {
                        if (KeyOf(items[ref.item].files[ref.file], key) && !Find(index, key))
                            m_refs.emplace(Hash(key), ref);
                    }
                }
            }
        }
    }
}

std::optional<SFileRef> CFileLookup::Find(const SIndexData& index, const wxString& key) const
{
    auto [it, end] = m_refs.equal_range(Hash(key));
    wxString candidate;
    for (; it != end; ++it) {
        if (KeyOf(FileAt(index, it->second), candidate) && candidate == key)
            return it->second;
    }
    return std::nullopt;
}

}  // namespace Kivo::SoundLibrary
