#pragma once
// Instrument file descriptors by address, in ascending address order; at most one per
// address. The map deletes its descriptors only in DeleteAll: Erase and Clear leave
// them to whoever holds them, and so does the destructor. GUI thread only.

#include <cstddef>
#include <map>
#include <memory>

#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::Protocol::FileTransfer {

class CFileMap {
public:
    using TMap = std::map<SFileLocation, CFile*>;
    using const_iterator = TMap::const_iterator;

    CFileMap() = default;
    CFileMap(const CFileMap&) = delete;
    CFileMap& operator=(const CFileMap&) = delete;
    CFileMap(CFileMap&&) = default;
    CFileMap& operator=(CFileMap&&) = default;

    // The descriptor stored under exactly this address, or null.
    CFile* Find(const SFileLocation& location) const;
    // Stores the descriptor under its own address and answers null. An occupied
    // address leaves the map unchanged and hands the descriptor back.
    std::unique_ptr<CFile> Insert(std::unique_ptr<CFile> file);
    // Removes the entry; the descriptor is not deleted.
    void Erase(const SFileLocation& location);
    // Deletes every descriptor in address order, then empties the map.
    void DeleteAll();
    // Empties the map without deleting any descriptor.
    void Clear() { m_files.clear(); }
    // Inserts a copy of every descriptor of the other map.
    void CopyFrom(const CFileMap& other);
    size_t GetCount() const { return m_files.size(); }

    const_iterator Begin() const { return m_files.begin(); }
    const_iterator End() const { return m_files.end(); }
    const_iterator begin() const { return m_files.begin(); }
    const_iterator end() const { return m_files.end(); }

private:
    TMap m_files;
};

}  // namespace Kivo::Protocol::FileTransfer
