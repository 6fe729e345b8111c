// The sound library's operations on the protocol manager, and the installed adapter.
#include "kivo/protocolmanager/library/LibraryManagerAdapter.h"

#include <memory>
#include <vector>

#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::ProtocolManager {

// Waits for a GetFileCache that is under way, so the manager cannot be taken away between that
// method's null test and its use of the pointer.
void CLibraryManagerAdapter::Detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_manager = nullptr;
}

wxString CLibraryManagerAdapter::GetFileCacheFolder()
{
    if (!m_manager)
        return {};
    // The cache object is asked first; without one, the folder comes from the manager's cache
    // settings. A detached adapter answers an empty string.
    if (IFileCache* cache = m_manager->GetFileCache())
        return cache->GetFolder();
    SCacheInfo info;
    m_manager->GetCacheInfo(info);
    return info.m_folder;
}

Kivo::FileManager::CFileCache* CLibraryManagerAdapter::GetFileCache()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_manager)
        return nullptr;
    // dynamic_cast of a null pointer gives null, so one test covers both a manager without a cache
    // and a cache of another type.
    auto* cache = dynamic_cast<CFileCacheAdapter*>(m_manager->GetFileCache());
    return cache ? &cache->GetCache() : nullptr;
}

// Clears the collection when detached, so the caller does not take its old content for pending
// files.
void CLibraryManagerAdapter::TakePendingLocalFiles(Kivo::FileManager::CLocalFileCollection& out)
{
    if (m_manager)
        m_manager->TakeLocalFiles(out);
    else
        out.Clear();
}

bool CLibraryManagerAdapter::IsAvailable()
{
    return m_manager && m_manager->IsAvailable();
}

int32_t CLibraryManagerAdapter::GetPartitionCount()
{
    // The 0 also protects GetPartitionConst: with no manager its range test rejects every index
    // before the pointer is used.
    return IsAvailable() ? m_manager->GetPartitionCount() : 0;
}

const Kivo::FileManager::CPartition* CLibraryManagerAdapter::GetPartitionConst(int32_t partition)
{
    if (partition < 0 || partition >= GetPartitionCount())
        return nullptr;
    return &m_manager->GetPartitionConst(partition);
}

bool CLibraryManagerAdapter::CheckFileExtensions(int32_t partition, const Kivo::FileManager::CLocalFileCollection& files,
                                                 wxString& message)
{
    // When unavailable it answers false and leaves the message as it was.
    return IsAvailable() && m_manager->CheckFileExtensions(partition, files, message);
}

int32_t CLibraryManagerAdapter::DownloadFiles(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                              const Kivo::FileManager::CLocalFileCollection& files, int32_t flags)
{
    // Tests just for a manager, not IsAvailable; with one present, the code returned is the
    // manager's own.
    if (!m_manager)
        return CManager::kNotConnected;
    return m_manager->DownloadFiles(location, files, flags);
}

bool CLibraryManagerAdapter::ReplaceFile(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                         const Kivo::FileManager::CLocalFileRef& file)
{
    // The feature is looked up first, so SubstituteWith is not called when it is absent. After
    // that, just kFeatureMissing counts as false.
    if (!m_manager || !m_manager->GetFeatureHandler().GetFeature(kFeatureReplace))
        return false;
    return m_manager->GetFeatureHandler().SubstituteWith(location, file) != kFeatureMissing;
}

wxString CLibraryManagerAdapter::GetLastRefusal()
{
    return m_manager ? m_manager->GetErrorText() : wxString();
}

namespace {

struct SInstalled {
    std::unique_ptr<CLibraryManagerAdapter> adapter;
    Kivo::SoundLibrary::CSoundLibrary* library = nullptr;
    // Detached adapters stay alive: the library's worker may still hold one.
    std::vector<std::unique_ptr<CLibraryManagerAdapter>> retired;
};

SInstalled& Installed()
{
    // Made at the first call and kept until the program ends, together with the retired adapters.
    static SInstalled installed;
    return installed;
}

}  // namespace

void InstallLibraryManager(CManager& manager, Kivo::SoundLibrary::CSoundLibrary* library)
{
    // The old adapter has to go first: once the library pointer is overwritten below, nothing here
    // would know which library to take it off.
    RemoveLibraryManager();
    SInstalled& installed = Installed();
    installed.library = library ? library : Kivo::SoundLibrary::CSoundLibrary::GetInstance();
    installed.adapter = std::make_unique<CLibraryManagerAdapter>(manager);
    installed.library->SetManager(installed.adapter.get());
}

void RemoveLibraryManager()
{
    SInstalled& installed = Installed();
    if (!installed.adapter)
        return;
    // The library may have been given another manager since; that one is left in place.
    if (installed.library->GetManager() == installed.adapter.get())
        installed.library->SetManager(nullptr);
    // Detached after the library has let go of it, then moved to the retired list. The move leaves
    // the adapter pointer null, so a second call returns at the top.
    installed.adapter->Detach();
    installed.retired.push_back(std::move(installed.adapter));
    installed.library = nullptr;
}

CLibraryManagerAdapter* GetLibraryManager()
{
    return Installed().adapter.get();
}

}  // namespace Kivo::ProtocolManager
