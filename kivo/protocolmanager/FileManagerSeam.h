#pragma once
// How the protocol manager reaches the file manager: the file manager's command
// interface plus the operations that only the protocol manager and its queue entries
// call. The file manager answers this interface and installs its factory at start-up;
// tests install a scripted fake. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filestream/Convert.h"
#include "kivo/product/Services.h"
#include "tumo/port/PortUSBBase.h"

namespace Kivo::ProtocolManager {

// The settings every file manager is made with; owned by the protocol manager.
struct SFileManagerConfig {
    bool m_uniqueNames = false;  // set from the current model for each file manager
    bool m_cacheOption = false;
    wxString m_cacheFolder;      // empty: the file cache's default folder
    int32_t m_cacheLimit = 0;
};

struct SCacheInfo {
    wxString m_folder;
    bool m_cacheOption = false;
    int32_t m_currentSize = 0;
    int32_t m_limit = 0;
};

class IFileManager : public Kivo::FileManager::ICommandEx {
public:
    // "Instrument is not ready" while busy, else 0 once the reset is sent.
    virtual int32_t OnInstrumentConnected() = 0;
    // 20 when the query was settled at once (old file-transfer versions).
    virtual int32_t QueryContentVersion() = 0;
    virtual int32_t GetFileInfo(const Kivo::FileManager::TLocations& locations) = 0;
    virtual int32_t EnableInvalidation() = 0;
    virtual int32_t DisableInvalidation() = 0;
    // bank -2: every bank.
    virtual int32_t UploadBank(int32_t partition, int32_t bank, const wxString& folder, int32_t folderMode) = 0;
    virtual void GetCacheInfo(SCacheInfo& info) = 0;
    virtual void SetReservedPartition(int32_t partition) = 0;
    // Flag byte index (0 to 13) of a partition model's descriptor.
    virtual uint8_t GetPartitionFlagByte(int32_t partition, int32_t index) = 0;
    // False while the file manager is working.
    virtual bool IsReady() = 0;
    virtual void SetConverter(Kivo::FileStream::IConvert* converter) = 0;
    virtual void SetBackChannel(Kivo::FileManager::Hack_IFileManager* backChannel) = 0;
    virtual void SetFileTransferVersion(int32_t version) = 0;
    // True when the extension is the bundle extension of one of the current model's
    // partitions; partition is then that partition's index on the instrument.
    virtual bool FindBundlePartition(const wxString& extension, int32_t& partition) = 0;
    // The catalogue's views of the file manager's partitions.
    virtual const Kivo::Product::IPartitionList& GetPartitionList() = 0;
    virtual const Kivo::Product::IPartitionFiles& GetPartitionFiles(int32_t partition) = 0;
};

// The local file cache as the protocol manager holds it: made once for its whole life,
// handed to every file manager, and asked for its figures while no file manager exists.
class IFileCache {
public:
    virtual wxString GetFolder() const = 0;
    virtual int32_t GetCurrentSize() const = 0;
    virtual int32_t GetLimit() const = 0;
    virtual ~IFileCache() = default;
};

// Installed in the services registry by the file manager's library.
class IFileManagerFactory {
public:
    // folder empty: the cache's default folder.
    virtual std::unique_ptr<IFileCache> CreateFileCache(const wxString& folder, int32_t limit) = 0;
    // One per connection; config and cache outlive it.
    virtual std::unique_ptr<IFileManager> CreateFileManager(Tumo::Port::CPortUSBBase& port,
                                                            const SFileManagerConfig* config, IFileCache& cache) = 0;
    virtual ~IFileManagerFactory() = default;
};

// Through the installed factory; null without one.
std::unique_ptr<IFileCache> CreateFileCache(const wxString& folder, int32_t limit);
std::unique_ptr<IFileManager> CreateFileManager(Tumo::Port::CPortUSBBase& port, const SFileManagerConfig* config,
                                                IFileCache& cache);

}  // namespace Kivo::ProtocolManager
