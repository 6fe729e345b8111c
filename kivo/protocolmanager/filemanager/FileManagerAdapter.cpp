/*
 * Carries the seam's calls to the one CFileManager an adapter owns, or to utility functions that
 * work on that manager's command handle or on one of its partitions. The cache adapter wraps a
 * file cache in the same way. The factory creates both and joins them: it takes the real cache out
 * of its adapter and gives the manager a plain pointer to it.
 */
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/FileStatus.h"

namespace Kivo::ProtocolManager {

using Kivo::FileManager::ICommand;

// A negative limit becomes 0 before the cast; cast directly, -1 would turn into 4294967295.
CFileCacheAdapter::CFileCacheAdapter(const wxString& folder, int32_t limit)
    : m_cache(folder, limit > 0 ? uint32_t(limit) : 0)
{
}

CFileManagerAdapter::CFileManagerAdapter(Tumo::Port::CPortBase& port, const SFileManagerConfig& config,
                                         Kivo::FileManager::CFileCache* cache)
    : m_manager(std::make_unique<CFileManager>(port, config, cache))
{
}

// Takes over a manager made elsewhere. It must not be null, because the forwarding methods
// dereference it without a test.
CFileManagerAdapter::CFileManagerAdapter(std::unique_ptr<CFileManager> manager) : m_manager(std::move(manager)) {}

int32_t CFileManagerAdapter::UploadBank(int32_t partition, int32_t bank, const wxString& folder, int32_t folderMode)
{
    return m_manager->UploadBank(partition, bank, folder, folderMode);
}

uint8_t CFileManagerAdapter::GetPartitionFlagByte(int32_t partition, int32_t index)
{
    // The range is tested before the partition is fetched, so a bad index costs no lookup. Without
    // the test for negative values, -1 would become a huge size_t and read far outside the flags.
    if (index < 0 || index >= int32_t(Kivo::FileManager::kPartitionFlagBytes))
        return 0;
    return uint8_t(m_manager->GetPartitionConst(partition).GetBanks().m_flags[size_t(index)]);
}

bool CFileManagerAdapter::FindBundlePartition(const wxString& extension, int32_t& partition)
{
    return Kivo::FileManager::Util::FindBundlePartition(m_manager->GetCommandRef(), extension, &partition);
}

int32_t CFileManagerAdapter::CheckFileTypes(const CLocalFileCollection& files, const SFileLocation& location,
                                            wxString& text)
{
    return m_manager->CheckFileTypes(files, location, text);
}

Kivo::FileManager::SDownloadDestination CFileManagerAdapter::GetDownloadLocation(const SFileLocation& location)
{
    return m_manager->GetDownloadLocation(location);
}

int32_t CFileManagerAdapter::CheckSpaceForFile(const Kivo::FileManager::CLocalFileRef& file,
                                               const SFileLocation& location, int32_t replace,
                                               SSpaceShortage& shortage)
{
    return m_manager->CheckSpaceForFile(file, location, replace, shortage);
}

int32_t CFileManagerAdapter::CmpFiles(int32_t partition, const CLocalFileCollection& files,
                                      CLocalFileCollection& toSend, CLocalFileCollection& differing,
                                      int32_t replaceMode, Kivo::FileManager::Util::SCmpRes& result)
{
    // The utility gets the partition in its const form; the two file collections and the result
    // are passed on by reference for it to fill.
    return Kivo::FileManager::Util::CmpFiles(m_manager->GetPartitionConst(partition), files, toSend, differing,
                                             replaceMode, result);
}

bool CFileManagerAdapter::CheckMoveAllowed(const TLocations& sources, const TLocations& destinations,
                                           wxString& text)
{
    return Kivo::FileManager::Util::CheckMoveAllowed(m_manager->GetCommandRef(), sources, destinations, text);
}

int32_t CFileManagerAdapter::SplitDependencies(const Kivo::Protocol::FileTransfer::CFile& file,
                                               Kivo::Protocol::FileTransfer::TDepList& found,
                                               Kivo::Protocol::FileTransfer::TDepList& missing)
{
    return Kivo::FileManager::Util::SplitDependencies(m_manager->GetCommandRef(), file, found, missing);
}

const Kivo::Product::IPartitionFiles& CFileManagerAdapter::GetPartitionFiles(int32_t partition)
{
    // The new view is built first, then the assignment deletes the one from the previous call,
    // even when the partition is the same. A caller that needs two partitions at once cannot hold
    // both references.
    m_partitionFiles = std::make_unique<Kivo::FileManager::CPartitionFiles>(m_manager->GetPartitionConst(partition));
    return *m_partitionFiles;
}

std::unique_ptr<IFileCache> CFileManagerFactory::CreateFileCache(const wxString& folder, int32_t limit)
{
    return std::make_unique<CFileCacheAdapter>(folder, limit);
}

std::unique_ptr<IFileManager> CFileManagerFactory::CreateFileManager(Tumo::Port::CPortUSBBase& port,
                                                                     const SFileManagerConfig* config,
                                                                     IFileCache& cache)
{
    // The pointer form of dynamic_cast answers null for a foreign cache instead of throwing, and
    // that null is what the manager receives below.
    auto* ours = dynamic_cast<CFileCacheAdapter*>(&cache);
    // A null config stands for default-constructed settings.
    const SFileManagerConfig settings = config ? *config : SFileManagerConfig{};
    // The cache stays owned by the caller's adapter; the manager gets just its address, so the
    // adapter has to outlive the manager's use of it.
    return std::make_unique<CFileManagerAdapter>(port, settings, ours ? &ours->GetCache() : nullptr);
}

}  // namespace Kivo::ProtocolManager
