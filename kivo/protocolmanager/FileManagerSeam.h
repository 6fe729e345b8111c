#pragma once
// How the protocol manager reaches the file manager: the file manager's command
// interface plus the operations that only the protocol manager and its queue entries
// call. The file manager answers this interface and installs its factory at start-up;
// tests install a scripted fake. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/protocol/filetransfer/records/File.h"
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

// What a local file lacks to fit into a partition (the free-space check).
struct SSpaceShortage {
    int32_t m_noFreeLocation = 0;  // non-zero: every location is taken
    int32_t m_missingBlocks = 0;
    int32_t m_missingBytes = 0;
};

class IFileManager : public Kivo::FileManager::ICommandEx {
public:
    using CLocalFileCollection = Kivo::FileManager::CLocalFileCollection;
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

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
    // Flag byte index (0 to 13) of the descriptor the instrument reported for a partition.
    virtual uint8_t GetPartitionFlagByte(int32_t partition, int32_t index) = 0;
    // The partition model's own flag: its files are bound to banks in download planning.
    // Ignored for a partition outside 0 to 31.
    virtual void SetBankMode(int32_t partition, bool on) = 0;
    // False while the file manager is working.
    virtual bool IsReady() = 0;
    virtual void SetConverter(Kivo::FileStream::IConvert* converter) = 0;
    virtual void SetBackChannel(Kivo::FileManager::Hack_IFileManager* backChannel) = 0;
    // The listener of states and completions while no partition is followed, so a run
    // ends whether or not a view listens; AddCallback later only adds partitions.
    virtual void SetListener(Kivo::FileManager::ICallback* listener) = 0;
    virtual void SetFileTransferVersion(int32_t version) = 0;
    // True when the extension is the bundle extension of one of the current model's
    // partitions; partition is then that partition's index on the instrument.
    virtual bool FindBundlePartition(const wxString& extension, int32_t& partition) = 0;
    // 0 when the partition takes the files as a whole (extensions, types, versions, one type
    // unless mixing is allowed, no duplicate names); else a code with the reason in text.
    virtual int32_t CheckFileTypes(const CLocalFileCollection& files, const SFileLocation& location,
                                   wxString& text) = 0;
    // The destination of a download to location: bank -2 becomes -1, and in a bank-bound
    // partition an unset location unsets the bank too; the other-bank value is 0.
    virtual Kivo::FileManager::SDownloadDestination GetDownloadLocation(const SFileLocation& location) = 0;
    // 0 when the file fits at location; 6 for a same-named file without replace, 15 without
    // room (shortage filled), 7, 8 or 9 when the local file cannot be read.
    virtual int32_t CheckSpaceForFile(const Kivo::FileManager::CLocalFileRef& file, const SFileLocation& location,
                                      int32_t replace, SSpaceShortage& shortage) = 0;
    // The local files compared with the file manager's model of a partition: those to send,
    // those left on the instrument, and the summary; 0, 2 nothing to send, 3 or 7.
    virtual int32_t CmpFiles(int32_t partition, const CLocalFileCollection& files, CLocalFileCollection& toSend,
                             CLocalFileCollection& differing, int32_t replaceMode,
                             Kivo::FileManager::Util::SCmpRes& result) = 0;
    // False, with the reason in text, when a file may not leave its bank.
    virtual bool CheckMoveAllowed(const Kivo::FileManager::TLocations& sources,
                                  const Kivo::FileManager::TLocations& destinations, wxString& text) = 0;
    // The file's dependencies sorted into those found on the instrument and those missing;
    // 0, 1 when its list was never read, 3 at a partition the instrument lacks.
    virtual int32_t SplitDependencies(const Kivo::Protocol::FileTransfer::CFile& file,
                                      Kivo::Protocol::FileTransfer::TDepList& found,
                                      Kivo::Protocol::FileTransfer::TDepList& missing) = 0;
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
