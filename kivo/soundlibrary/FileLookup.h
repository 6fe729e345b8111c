#pragma once
// Look-ups of index files by their address, their file name or their file name without
// extension. Only hashes and positions are stored: the texts are derived from the index
// again when candidates are compared, so a large index costs no copies of its addresses.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include <wx/string.h>

#include "kivo/soundlibrary/IndexReader.h"

namespace Kivo::SoundLibrary {

// The file name of an address (the text after the last "/", or the last folder's name when
// the address ends in "/"); blanks replace the underscores of piano sound names.
wxString LibraryFileName(const wxString& url);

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
    // False when the file has no such key (a stem needs a ".").
    bool KeyOf(const SFile& file, wxString& key) const;
    static size_t Hash(const wxString& text);

    EKey m_key;
    std::unordered_multimap<size_t, SFileRef> m_refs;
};

}  // namespace Kivo::SoundLibrary
