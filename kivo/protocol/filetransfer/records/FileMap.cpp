/*
 * Stores raw descriptor pointers under a copy of their address, taking them over from unique_ptr
 * on insertion. Changing a stored descriptor's address does not move its entry.
 */
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::Protocol::FileTransfer {

CFile* CFileMap::Find(const SFileLocation& location) const
{
    const auto it = m_files.find(location);
    return it == m_files.end() ? nullptr : it->second;
}

std::unique_ptr<CFile> CFileMap::Insert(std::unique_ptr<CFile> file)
{
    if (!file)
        return nullptr;
    const SFileLocation& location = file->GetFileLocation();
    if (m_files.count(location) != 0)
        return file;
    // The key refers into the descriptor itself, which stays alive after release().
    m_files.emplace(location, file.release());
    return nullptr;
}

void CFileMap::Erase(const SFileLocation& location)
{
    m_files.erase(location);
}

void CFileMap::DeleteAll()
{
    for (auto& entry : m_files)
        delete entry.second;
    m_files.clear();
}

void CFileMap::CopyFrom(const CFileMap& other)
{
    // For an address already present, Insert hands the copy back and it is destroyed here, so the
    // existing entry wins.
    for (const auto& entry : other.m_files)
        Insert(std::make_unique<CFile>(*entry.second));
}

}  // namespace Kivo::Protocol::FileTransfer
