#pragma once
// Look-ups of index files by their address, their file name or their file name without
// extension. Only hashes and positions are stored, sorted by hash: the texts are derived
// from the index again when candidates are compared, so a large index costs no copies of
// its addresses and building hashes the addresses in place.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "kivo/soundlibrary/IndexReader.h"

namespace Kivo::SoundLibrary {

// The file name of an address (the text after the last "/", or the last folder's name when
// the address ends in "/"); blanks replace the underscores of piano sound names.
wxString LibraryFileName(const wxString& url);
// Where the file of an address lies in a folder (empty, or ending in a separator). Every path
// of a library file, in the data folder or the download folder, is made here.
wxString LibraryFilePath(const wxString& folder, const wxString& url);

// Where a file sits in the index.
struct SFileRef {
    uint32_t library = 0;
    uint32_t bank = 0;
    uint32_t instrument = 0;
    uint32_t item = 0;
    uint32_t file = 0;
};

const SItem& ItemAt(const SIndexData& index, const SFileRef& ref);
const SFile& FileAt(const SIndexData& index, const SFileRef& ref);

class CFileLookup {
public:
    enum EKey { kUrl, kName, kStem };

    explicit CFileLookup(EKey key = kUrl) : m_key(key) {}
    // Keeps the first file, in index order, of each key; a file without the key is left out.
    void Build(const SIndexData& index);
    std::optional<SFileRef> Find(const SIndexData& index, const wxString& key) const;

private:
    using TEntry = std::pair<size_t, SFileRef>;

    // False when the file has no such key (a stem needs a ".").
    bool KeyOf(const SFile& file, wxString& key) const;
    // The hash of the file's key without making the key; false as KeyOf.
    bool HashOf(const SFile& file, size_t& hash) const;
    static size_t Hash(std::wstring_view text, bool blanksForUnderscores = false);

    EKey m_key;
    std::vector<TEntry> m_refs;  // sorted by hash; equal hashes in index order
};

}  // namespace Kivo::SoundLibrary
