#pragma once
// The sound library's view of the protocol manager, and the install pair that sets it on
// a sound library. GUI thread, except GetFileCache (see ILibraryManager).

#include <cstdint>
#include <mutex>

#include "kivo/soundlibrary/LibraryManager.h"

namespace Kivo::SoundLibrary {
class CSoundLibrary;
}

namespace Kivo::ProtocolManager {

class CManager;

class CLibraryManagerAdapter final : public Kivo::SoundLibrary::ILibraryManager {
public:
    explicit CLibraryManagerAdapter(CManager& manager) : m_manager(&manager) {}
    CLibraryManagerAdapter(const CLibraryManagerAdapter&) = delete;
    CLibraryManagerAdapter& operator=(const CLibraryManagerAdapter&) = delete;

    // From now on it answers as if no instrument were connected and no cache existed.
    void Detach();

    wxString GetFileCacheFolder() override;
    // Null unless the protocol manager's cache is the real file cache.
    Kivo::FileManager::CFileCache* GetFileCache() override;
    void TakePendingLocalFiles(Kivo::FileManager::CLocalFileCollection& out) override;
    bool IsAvailable() override;
    int32_t GetPartitionCount() override;
    const Kivo::FileManager::CPartition* GetPartitionConst(int32_t partition) override;
    bool CheckFileExtensions(int32_t partition, const Kivo::FileManager::CLocalFileCollection& files,
                             wxString& message) override;
    int32_t DownloadFiles(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                          const Kivo::FileManager::CLocalFileCollection& files, int32_t flags) override;
    bool ReplaceFile(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                     const Kivo::FileManager::CLocalFileRef& file) override;
    wxString GetLastRefusal() override;

private:
    // Guards m_manager against Detach while the worker asks for the cache.
    std::mutex m_mutex;
    CManager* m_manager;
};

// Sets an adapter over manager on library (the process-wide one when null), replacing one
// installed earlier. Call it once the protocol manager exists.
void InstallLibraryManager(CManager& manager, Kivo::SoundLibrary::CSoundLibrary* library = nullptr);
// Takes the adapter off its library; call it before the protocol manager goes. Nothing
// when none is installed.
void RemoveLibraryManager();
// The installed adapter, or null.
CLibraryManagerAdapter* GetLibraryManager();

}  // namespace Kivo::ProtocolManager
