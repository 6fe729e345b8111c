/*
 * Lets code that knows just the seam's interfaces work with the concrete file manager and cache.
 * Each adapter owns its object and mostly forwards calls, adding casts or a different name where
 * the two sides differ. Two things are kept in the manager's adapter itself: the reserved
 * partition number and the last partition view handed out. The cache has to be made before the
 * manager, since the factory's second method takes it as an argument.
 */
#pragma once
// The real file manager and file cache as the protocol manager's seam sees them, and the
// factory that makes them. GUI thread only.

#include <cstdint>
#include <memory>

#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/manager/FileManager.h"
#include "kivo/protocolmanager/FileManagerSeam.h"

namespace Kivo::ProtocolManager {

// Holds the cache by value, so a reference from GetCache is good for as long as this adapter
// lives.
class CFileCacheAdapter final : public IFileCache {
public:
    CFileCacheAdapter(const wxString& folder, int32_t limit);
    wxString GetFolder() const override { return m_cache.GetFolder(); }
    // Narrows the used size, counted in whole MiB by the cache, to the signed type of the
    // interface.
    int32_t GetCurrentSize() const override { return int32_t(m_cache.GetUsedMiB()); }
    // Asks the cache, not the constructor's argument: a negative argument had already been
    // replaced by 0 when the cache was made.
    int32_t GetLimit() const override { return int32_t(m_cache.GetLimit()); }
    // Not part of IFileCache. Code that holds the interface has to cast to this class first, as
    // the factory and the library adapter do.
    Kivo::FileManager::CFileCache& GetCache() { return m_cache; }

private:
    Kivo::FileManager::CFileCache m_cache;
};

// Forwards to a CFileManager and the checks of the file-manager utilities over its
// command handle.
class CFileManagerAdapter final : public IFileManager {
public:
    using CFileManager = Kivo::FileManager::CFileManager;
    using TLocations = Kivo::FileManager::TLocations;
    using CPartition = Kivo::FileManager::CPartition;

    // cache may be null.
    CFileManagerAdapter(Tumo::Port::CPortBase& port, const SFileManagerConfig& config,
                        Kivo::FileManager::CFileCache* cache);
    // Takes ownership of a finished manager, which must not be null.
    explicit CFileManagerAdapter(std::unique_ptr<CFileManager> manager);
    // Gives direct access to the concrete manager, which stays owned here; do not delete it or
    // keep the reference beyond the adapter.
    CFileManager& GetFileManager() { return *m_manager; }

    // IFileManager
    int32_t OnInstrumentConnected() override { return m_manager->OnInstrumentConnected(); }
    int32_t QueryContentVersion() override { return m_manager->QueryContentVersion(); }
    int32_t GetFileInfo(const TLocations& locations) override { return m_manager->GetFileInfo(locations); }
    int32_t EnableInvalidation() override { return m_manager->EnableInvalidation(); }
    int32_t DisableInvalidation() override { return m_manager->DisableInvalidation(); }
    // The folder comes before its mode here, while Upload takes the mode first.
    int32_t UploadBank(int32_t partition, int32_t bank, const wxString& folder, int32_t folderMode) override;
    // The manager calls this GetCacheSettings; it fills the caller's structure.
    void GetCacheInfo(SCacheInfo& info) override { m_manager->GetCacheSettings(info); }
    // Stored in this adapter without a range check and not passed to the manager, so a new adapter
    // starts again at -1.
    void SetReservedPartition(int32_t partition) override { m_reservedPartition = partition; }
    // The partition whose files may span locations; -1 until one is set.
    int32_t GetReservedPartition() const { return m_reservedPartition; }
    // Answers 0 for an index outside the flag bytes, which a caller cannot tell from a byte that
    // is really 0.
    uint8_t GetPartitionFlagByte(int32_t partition, int32_t index) override;
    void SetBankMode(int32_t partition, bool on) override;
    // Ready means that the manager is idle. IsAvailable is a separate question, so a caller that
    // needs both has to ask both.
    bool IsReady() override { return m_manager->IsIdle(); }
    // The adapter keeps no copy of this pointer, nor of the back channel or the listener below; a
    // change goes straight to the manager.
    void SetConverter(Kivo::FileStream::IConvert* converter) override { m_manager->SetConverter(converter); }
    void SetBackChannel(Kivo::FileManager::Hack_IFileManager* backChannel) override
    {
        m_manager->SetBackChannel(backChannel);
    }
    void SetListener(Kivo::FileManager::ICallback* listener) override { m_manager->SetListener(listener); }
    void SetFileTransferVersion(int32_t version) override { m_manager->SetFileTransferVersion(version); }
    // Answered by a utility function over the manager's command handle, not by a manager method;
    // CheckMoveAllowed and SplitDependencies work the same way.
    bool FindBundlePartition(const wxString& extension, int32_t& partition) override;
    int32_t CheckFileTypes(const CLocalFileCollection& files, const SFileLocation& location, wxString& text) override;
    // Its result has the type that Download takes, whereas DownloadFiles takes the plain location.
    Kivo::FileManager::SDownloadDestination GetDownloadLocation(const SFileLocation& location) override;
    int32_t CheckSpaceForFile(const Kivo::FileManager::CLocalFileRef& file, const SFileLocation& location,
                              int32_t replace, SSpaceShortage& shortage) override;
    // Compares against the partition with this index; the index is not checked here before the
    // partition is fetched.
    int32_t CmpFiles(int32_t partition, const CLocalFileCollection& files, CLocalFileCollection& toSend,
                     CLocalFileCollection& differing, int32_t replaceMode,
                     Kivo::FileManager::Util::SCmpRes& result) override;
    bool CheckMoveAllowed(const TLocations& sources, const TLocations& destinations, wxString& text) override;
    int32_t SplitDependencies(const Kivo::Protocol::FileTransfer::CFile& file,
                              Kivo::Protocol::FileTransfer::TDepList& found,
                              Kivo::Protocol::FileTransfer::TDepList& missing) override;
    // Passes the manager's reference through and stores nothing, unlike GetPartitionFiles, which
    // keeps a view in this adapter.
    const Kivo::Product::IPartitionList& GetPartitionList() override { return m_manager->GetPartitionList(); }
    // Valid until the next call.
    const Kivo::Product::IPartitionFiles& GetPartitionFiles(int32_t partition) override;

    // ICommand
    int32_t AddCallback(int32_t partition, Kivo::FileManager::ICallback* listener) override
    {
        return m_manager->AddCallback(partition, listener);
    }
    int32_t RemoveCallback(int32_t partition, Kivo::FileManager::ICallback* listener) override
    {
        return m_manager->RemoveCallback(partition, listener);
    }
    // The caller's location goes on unchanged; nothing is tested here for space or file types, for
    // which CheckSpaceForFile and CheckFileTypes are separate calls.
    int32_t DownloadFiles(const SFileLocation& destination, const CLocalFileCollection& files,
                          int32_t replaceMode) override
    {
        return m_manager->DownloadFiles(destination, files, replaceMode);
    }
    int32_t Download(const Kivo::FileManager::SDownloadDestination& destination, const CLocalFileCollection& files,
                     int32_t replaceMode) override
    {
        return m_manager->Download(destination, files, replaceMode);
    }
    // The mode stands before the folder, the reverse of UploadBank.
    int32_t Upload(const TLocations& locations, int32_t folderMode, const wxString& folder) override
    {
        return m_manager->Upload(locations, folderMode, folder);
    }
    int32_t UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output) override
    {
        return m_manager->UploadStream(location, output);
    }
    int32_t Delete(const TLocations& locations) override { return m_manager->Delete(locations); }
    // The two lists are passed on as they are; their lengths are not compared here.
    int32_t Swap(const TLocations& sources, const TLocations& destinations) override
    {
        return m_manager->Swap(sources, destinations);
    }
    // Does not run CheckMoveAllowed itself; a caller that wants its verdict and text has to call
    // it beforehand.
    int32_t Move(const TLocations& sources, const TLocations& destinations) override
    {
        return m_manager->Move(sources, destinations);
    }
    int32_t Copy(const TLocations& sources, const TLocations& destinations) override
    {
        return m_manager->Copy(sources, destinations);
    }
    // Names and categories are separate lists, and this adapter does not compare their lengths
    // with that of the locations.
    int32_t SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                         const std::vector<int32_t>& categories) override
    {
        return m_manager->SetFileProps(flags, locations, names, categories);
    }
    int32_t Convert(const TLocations& locations) override { return m_manager->Convert(locations); }
    // Goes straight to the manager, as does Format: neither asks IsReady or checks the partition
    // number here.
    int32_t Erase(int32_t partition) override { return m_manager->Erase(partition); }
    int32_t Format(int32_t partition) override { return m_manager->Format(partition); }
    int32_t GetDependency(const TLocations& locations) override { return m_manager->GetDependency(locations); }
    // Sets the dependencies of one location, while GetDependency takes a whole list.
    int32_t SetDependency(const SFileLocation& location, const Kivo::FileManager::TDepSpecs& dependencies) override
    {
        return m_manager->SetDependency(location, dependencies);
    }
    int32_t GetPartitionState(int32_t partition) override { return m_manager->GetPartitionState(partition); }
    // Takes the code to be put into words; GetErrorText takes none and relies on what the manager
    // holds.
    wxString GetResultText(int32_t code) override { return m_manager->GetResultText(code); }
    int32_t SetFocus(const SFileLocation& location) override { return m_manager->SetFocus(location); }
    int32_t GetFocus(int32_t partition) override { return m_manager->GetFocus(partition); }
    wxString GetErrorText() override { return m_manager->GetErrorText(); }

    // ICommandEx
    bool IsAvailable() override { return m_manager->IsAvailable(); }
    int32_t GetPartitionCount() override { return m_manager->GetPartitionCount(); }
    wxString GetSubFolderName(int32_t mode, int32_t partition, int32_t bank) override
    {
        return m_manager->GetSubFolderName(mode, partition, bank);
    }
    wxString GetUploadFolder() override { return m_manager->GetUploadFolder(); }
    void SetUploadFolder(const wxString& folder) override { m_manager->SetUploadFolder(folder); }
    // Hands out a partition that can be changed. The code here that just reads uses
    // GetPartitionConst.
    CPartition& GetPartition(int32_t partition) override { return m_manager->GetPartition(partition); }
    const CPartition& GetPartitionConst(int32_t partition) override { return m_manager->GetPartitionConst(partition); }
    int32_t RefreshPartitionStates() override { return m_manager->RefreshPartitionStates(); }
    bool HasProgress(int32_t command) override { return m_manager->HasProgress(command); }
    bool IsUpdating() override { return m_manager->IsUpdating(); }
    // The state behind IsUpdating and the three calls that follow it lies in the manager; the
    // adapter counts no nesting and passes each bool back.
    bool BeginUpdate() override { return m_manager->BeginUpdate(); }
    bool EndUpdate() override { return m_manager->EndUpdate(); }
    bool CancelUpdate() override { return m_manager->CancelUpdate(); }
    bool CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text) override
    {
        return m_manager->CheckFileExtensions(partition, files, text);
    }
    // The files come first and the partition and bank after them, unlike UploadBank.
    int32_t DownloadBank(const CLocalFileCollection& files, int32_t partition, int32_t bank) override
    {
        return m_manager->DownloadBank(files, partition, bank);
    }

private:
    // Declared before the view made from one of its partitions: members are destroyed in reverse
    // order, so the view goes first.
    std::unique_ptr<CFileManager> m_manager;
    // Empty until the first GetPartitionFiles, then replaced at each call.
    std::unique_ptr<Kivo::FileManager::CPartitionFiles> m_partitionFiles;
    int32_t m_reservedPartition = -1;
};

// Makes the cache once and a file manager per connection; installed at start-up.
class CFileManagerFactory final : public IFileManagerFactory {
public:
    // The result is a CFileCacheAdapter behind the interface, which is what lets CreateFileManager
    // find the real cache in it again.
    std::unique_ptr<IFileCache> CreateFileCache(const wxString& folder, int32_t limit) override;
    // A cache not made here is not handed on: the file manager then works without one.
    std::unique_ptr<IFileManager> CreateFileManager(Tumo::Port::CPortUSBBase& port, const SFileManagerConfig* config,
                                                    IFileCache& cache) override;
};

}  // namespace Kivo::ProtocolManager
