/*
 * Keeps the host's copy of a partition: m_files holds the files by location, and m_namesIndex
 * points into the same objects by name. Files come and go through AddFile and DeleteFile, which
 * keep both in step, while moves and swaps only change a file's key. Those two leave the usage
 * counts alone; the methods that take a number of blocks adjust them. The descriptor and the
 * unique-names rule should be set before files are added, because IndexName consults them for each
 * file as it arrives.
 */
#include "kivo/filemanager/Partition.h"

namespace Kivo::FileManager {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

CPartition::CPartition() = default;

CPartition::CPartition(const CPartition& other)
    : m_valid(other.m_valid),
      m_dirty(other.m_dirty),
      m_synchronised(other.m_synchronised),
      m_watched(other.m_watched),
      m_fileListStale(other.m_fileListStale),
      m_bankMode(other.m_bankMode),
      m_refresh(other.m_refresh),
      m_invalidateEnabled(other.m_invalidateEnabled),
      m_descriptor(other.m_descriptor),
      m_beginCount(other.m_beginCount),
      m_uniqueNames(other.m_uniqueNames),
      m_postInfoHook(other.m_postInfoHook)
{
    // AddFile reads the descriptor and m_uniqueNames through IndexName, so this can run only after
    // the initialisers have copied them.
    for (const auto& [location, file] : other.m_files)
        AddFile(*file);
}

CPartition::~CPartition()
{
    m_namesIndex.clear();
    m_files.DeleteAll();
}

void CPartition::SetDescriptor(const SPartitionInfo& info)
{
    m_descriptor = info;
    if (m_postInfoHook) {
        CPartitionDescriptorView view(m_descriptor);
        m_postInfoHook->OnPartitionInfo(view);
    }
}

// The first file of a name gets the entry. A later one either replaces that file, when
// m_uniqueNames is set, or stays out of the index and is found by location only.
void CPartition::IndexName(CFile* file)
{
    if (m_descriptor.HasDuplicateNames())
        return;
    const wxString name = file->GetName();
    auto it = m_namesIndex.find(name);
    if (it == m_namesIndex.end()) {
        m_namesIndex.emplace(name, file);
        return;
    }
    if (!m_uniqueNames)
        return;
    DeleteFile(it->second->GetFileLocation());
    // DeleteFile has erased the old entry through UnindexFile, so the iterator is no longer valid
    // and the name is inserted afresh.
    m_namesIndex[name] = file;
}

void CPartition::UnindexFile(const CFile* file)
{
    // Only the entry that points at this file: another file of the same name keeps its own.
    auto it = m_namesIndex.find(file->GetName());
    if (it != m_namesIndex.end() && it->second == file)
        m_namesIndex.erase(it);
}

void CPartition::AddFile(const CFile& file)
{
    // Copying comes before the delete, so the argument may be the very file stored at that
    // location.
    auto copy = std::make_unique<CFile>(file);
    const SFileLocation location = copy->GetFileLocation();
    if (m_files.Find(location))
        DeleteFile(location);
    // The file formerly at this location has left the index by now, so adding a file again under
    // its own name does not count as a duplicate.
    IndexName(copy.get());
    m_files.Insert(std::move(copy));
}

void CPartition::SetFiles(const CFileMap& files)
{
    // The argument must not be this partition's own map, which is emptied here before the copying
    // starts.
    ClearFiles();
    for (const auto& [location, file] : files)
        AddFile(*file);
}

void CPartition::ClearFiles()
{
    // The index holds bare pointers to the files in the map, so the two must be emptied together
    // or a lookup by name would return a file that is gone.
    m_namesIndex.clear();
    m_files.DeleteAll();
}

int32_t CPartition::GetFileAtLocation(const SFileLocation& location, CFile*& file) const
{
    file = m_files.Find(location);
    return file ? 0 : 1;
}

int32_t CPartition::GetFile(const wxString& name, CFile*& file, bool ignoreCase) const
{
    file = nullptr;
    // The index is case-sensitive and holds one file per name, so these two cases need a scan of
    // the map.
    if (m_descriptor.HasDuplicateNames() || ignoreCase) {
        for (const auto& [location, f] : m_files) {
            const wxString own = f->GetName();
            if (own.length() == name.length() && own.IsSameAs(name, !ignoreCase)) {
                file = f;
                return 0;
            }
        }
        return 1;
    }
    const auto it = m_namesIndex.find(name);
    if (it == m_namesIndex.end())
        return 1;
    file = it->second;
    return 0;
}

int32_t CPartition::DeleteFile(const SFileLocation& location)
{
    CFile* file = m_files.Find(location);
    if (!file)
        return 2;
    // Unindexing reads the file's name, so it must come before the delete. Erase only takes the
    // file out of the map; freeing it is left to this method.
    UnindexFile(file);
    m_files.Erase(location);
    delete file;
    return 0;
}

int32_t CPartition::ReplaceFile(const CFile& file, bool add)
{
    m_dirty = true;
    // The result is ignored, so an empty location is no error. With add false the call only
    // removes.
    DeleteFile(file.GetFileLocation());
    if (add)
        AddFile(file);
    return 0;
}

// The caller must already have erased the file from its old key and emptied the target. The name
// index needs no change, since neither the name nor the object's address changes.
void CPartition::Rekey(CFile* file, const SFileLocation& to)
{
    file->SetFileLocation(to);
    m_files.Insert(std::unique_ptr<CFile>(file)).release();
}

int32_t CPartition::MoveFile(const SFileLocation& from, const SFileLocation& to)
{
    CFile* file = m_files.Find(from);
    if (!file)
        return 1;
    // Without this test, a move onto itself would delete the file as the occupant of its own
    // target.
    if (!(from == to)) {
        if (m_files.Find(to))
            DeleteFile(to);
        m_files.Erase(from);
        Rekey(file, to);
    }
    m_dirty = true;
    m_synchronised = false;
    return 0;
}

int32_t CPartition::SwapFiles(const SFileLocation& a, const SFileLocation& b)
{
    CFile* first = m_files.Find(a);
    CFile* second = m_files.Find(b);
    if (!first || !second)
        return 1;
    if (first != second) {
        // Both keys are freed before either file is inserted again, so each finds its new place
        // empty.
        m_files.Erase(a);
        m_files.Erase(b);
        Rekey(first, b);
        Rekey(second, a);
    }
    m_dirty = true;
    m_synchronised = false;
    return 0;
}

int32_t CPartition::RenameFile(const SFileLocation& location, const wxString& name)
{
    CFile* file = m_files.Find(location);
    if (!file)
        return 1;
    const wxString old = file->GetName();
    if (old.length() == name.length() && old == name)
        return 0;
    const auto it = m_namesIndex.find(old);
    const bool indexed = it != m_namesIndex.end() && it->second == file;
    if (indexed)
        m_namesIndex.erase(it);
    file->SetName(name);
    // emplace does not overwrite: if another file already holds the new name in the index, that
    // file keeps the entry.
    if (indexed && !m_descriptor.HasDuplicateNames())
        m_namesIndex.emplace(name, file);
    m_dirty = true;
    return 0;
}

int32_t CPartition::SetFileCategory(const SFileLocation& location, int32_t category)
{
    CFile* file = m_files.Find(location);
    if (!file)
        return 1;
    file->SetCategory(category);
    m_dirty = true;
    return 0;
}

int32_t CPartition::SetFileDependencies(const SFileLocation& location, int32_t validity, const TDepList& dependencies)
{
    CFile* file = m_files.Find(location);
    if (!file)
        return 1;
    file->SetValidity(validity);
    file->SetDependencies(dependencies);
    m_dirty = true;
    return 0;
}

int32_t CPartition::AddFileUsage(const CFile& file, int32_t blocks)
{
    AddFile(file);
    SPartitionUsage& usage = m_descriptor.m_usage;
    // Blocks only move between counters: with 100 free and 20 used, a file of 3 blocks leaves 97
    // and 23, the same total.
    usage.m_freeBlocks -= blocks;
    usage.m_usedBlocks += blocks;
    usage.m_fileCount += 1;
    m_dirty = true;
    m_synchronised = false;
    return 0;
}

int32_t CPartition::DeleteFileAndFree(const SFileLocation& location, int32_t blocks)
{
    // Set before the delete is tried, so even a call for an empty location marks the partition;
    // the usage counts change only on success.
    m_dirty = true;
    m_synchronised = false;
    if (const int32_t r = DeleteFile(location); r != 0)
        return r;
    SPartitionUsage& usage = m_descriptor.m_usage;
    usage.m_fileCount -= 1;
    usage.m_usedBlocks -= blocks;
    usage.m_freeBlocks += blocks;
    return 0;
}

int32_t CPartition::DeleteFileUsage(const SFileLocation& location, int32_t blocks)
{
    m_dirty = true;
    m_synchronised = false;
    if (const int32_t r = DeleteFile(location); r != 0)
        return r;
    SPartitionUsage& usage = m_descriptor.m_usage;
    usage.m_fileCount -= 1;
    usage.m_usedBlocks -= blocks;
    // With deferred freeing the blocks wait in m_deletedBlocks until ReleaseDeleted or AddErased
    // moves them to the free ones.
    if (m_descriptor.IsDeferredFree())
        usage.m_deletedBlocks += blocks;
    else
        usage.m_freeBlocks += blocks;
    return 0;
}

void CPartition::ReleaseDeleted(int32_t blocks)
{
    m_descriptor.m_usage.m_deletedBlocks -= blocks;
    m_descriptor.m_usage.m_freeBlocks += blocks;
    m_dirty = true;
    m_synchronised = false;
}

// Moves the blocks just as ReleaseDeleted does, but leaves m_synchronised as it is.
void CPartition::AddErased(int32_t blocks)
{
    m_descriptor.m_usage.m_deletedBlocks -= blocks;
    m_descriptor.m_usage.m_freeBlocks += blocks;
    m_dirty = true;
}

CPartitionFiles::CPartitionFiles(const CPartition& partition) : m_partition(partition)
{
    m_files.reserve(partition.GetFileCount());
    // Each wrapper refers to the partition's own file, so SetStatus changes the model itself, and
    // a wrapper must not be used once its file is deleted.
    for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it)
        m_files.push_back(std::make_unique<CInstrumentFile>(*it->second));
}

uint32_t CPartitionFiles::GetFileCount() const
{
    // This count comes from the usage record, not from the list, so it can differ from
    // GetListedFileCount.
    return static_cast<uint32_t>(m_partition.GetUsage().m_fileCount);
}

Kivo::Product::IInstrumentFile& CPartitionFiles::GetListedFile(size_t index) const
{
    // Past the end: a file of its own that no partition holds, never a read outside the list.
    static CFile nobody;
    static CInstrumentFile none(nobody);
    return index < m_files.size() ? *m_files[index] : none;
}

}  // namespace Kivo::FileManager
