/*
 * Joins three roles in one object: the command interface for callers, the listener of the
 * file-transfer client, and the setup and query calls for the protocol manager. A command passes
 * to one of the collaborators, which share m_state and, apart from synchronisation and the
 * partition view, the queue executor. The client's replies come back through the On... overrides
 * and are passed to the executor or to synchronisation, and the outcome reaches the single
 * listener. The request state in m_state tells whether the manager is idle, busy or without a
 * link, and several calls are refused because of it.
 */
#pragma once
// The model and controller of one connected instrument's storage: it owns the
// file-transfer client, the 32 partition models and the queue run, and wires the
// collaborators that do the work (synchronisation, queue execution, commands). The
// protocol manager makes one per connection. GUI thread only; the client's replies
// arrive on that thread.

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/event.h>
#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/manager/DownloadPlanner.h"
#include "kivo/filemanager/manager/FileCommands.h"
#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/filemanager/manager/PartitionListView.h"
#include "kivo/filemanager/manager/QueueExecutor.h"
#include "kivo/filemanager/manager/SingleRunCommands.h"
#include "kivo/filemanager/manager/Synchronisation.h"
#include "kivo/filemanager/manager/UploadCommands.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filestream/Convert.h"
#include "kivo/protocol/filetransfer/IFileTransfer.h"
#include "kivo/protocolmanager/FileManagerSeam.h"

namespace Tumo::Port {
// Used only by reference in this header, so the declaration is enough and includers do not need
// the port's own header.
class CPortBase;
}

namespace Kivo::FileManager {

// Expects a fixed order of use: construct, set the back channel and the listener, then call
// OnInstrumentConnected. Commands answer at once with a result code, while the instrument's reply
// arrives later in the matching On... override, so a good answer from a command does not yet mean
// that the work is done.
class CFileManager : public wxEvtHandler,
                     public Kivo::Protocol::FileTransfer::IFileTransfer,
                     public ICommandEx {
public:
    using IFileTransfer = Kivo::Protocol::FileTransfer::IFileTransfer;
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using CFile = Kivo::Protocol::FileTransfer::CFile;
    using CFileMap = Kivo::Protocol::FileTransfer::CFileMap;
    using TDepList = Kivo::Protocol::FileTransfer::TDepList;
    using SFileManagerConfig = Kivo::ProtocolManager::SFileManagerConfig;
    using SCacheInfo = Kivo::ProtocolManager::SCacheInfo;
    // Builds the client with the file manager as its listener.
    using TClientMaker = std::function<std::unique_ptr<IFileTransferClient>(IFileTransfer& listener)>;

    // The real client on the port. cache may be null (no file cache).
    CFileManager(Tumo::Port::CPortBase& port, const SFileManagerConfig& config, CFileCache* cache);
    // Takes any maker, so a client that does not sit on a port can be used as well. The maker is
    // called once, from the constructor body, when the members exist but the partition models have
    // not been created yet; it should therefore not trigger callbacks that read partitions. The
    // client it returns belongs to the state.
    CFileManager(const TClientMaker& makeClient, const SFileManagerConfig& config, CFileCache* cache);
    // Releases the command reference, the client and the partition models in that order, after
    // ending the run.
    ~CFileManager() override;
    // Copying is ruled out because the collaborators refer to this object's own m_state and the
    // client reports to this very address. A copy would have collaborators working on the other
    // object's state.
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // Set by the protocol manager right after construction.
    void SetBackChannel(Hack_IFileManager* backChannel) { m_state.m_backChannel = backChannel; }
    // The one listener of states and completions, watching no partition yet (AddCallback
    // watches one); the protocol manager hears every run's end through it.
    void SetListener(ICallback* listener) { m_state.m_listener = listener; }
    // Replaces the default converter chosen at construction. The caller keeps ownership, so the
    // converter has to outlive its use here; a null pointer is stored as it is.
    void SetConverter(Kivo::FileStream::IConvert* converter) { m_converter = converter; }
    Kivo::FileStream::IConvert* GetConverter() const { return m_converter; }
    void SetFileTransferVersion(int32_t version) { m_state.m_client->SetVersion(version); }
    // HasProgress uses the same number, so the set of commands that report progress depends on the
    // protocol version.
    int32_t GetFileTransferVersion() const { return m_state.GetVersion(); }

    // Starts a synchronisation: 0, or 4 when the reset cannot be sent.
    int32_t OnInstrumentConnected();
    // 1 while busy, 20 when settled at once (old protocol versions), 4 when unsendable.
    int32_t QueryContentVersion();
    // Also false while the link is down, because that is a state of its own. IsAvailable tells a
    // busy manager from a disconnected one.
    bool IsIdle() const { return m_state.m_requestState == kStateIdle; }
    int32_t GetRequestState() const { return m_state.m_requestState; }
    void GetCacheSettings(SCacheInfo& info) const;
    // Takes the cache-enabled flag; answers 1.
    int32_t SetCacheSettings(const SCacheInfo& info);
    // Only the option: it can be true although no cache object was given at construction.
    bool IsCacheEnabled() const { return m_state.m_cacheEnabled; }
    // The reference holds for the manager's lifetime, since the object behind it is made in the
    // constructor and released in the destructor.
    const Util::CCommandRef& GetCommandRef() const { return *m_commandRef; }
    // File info for locations the instrument invalidated, bracketed per partition.
    int32_t GetFileInfo(const TLocations& locations) { return m_singleRuns.GetFileInfo(locations); }
    // Enabling and disabling are the same request with opposite flags; the instrument's answer to
    // either arrives in OnInvalidateEnable.
    int32_t EnableInvalidation() { return m_singleRuns.SetInvalidation(true); }
    int32_t DisableInvalidation() { return m_singleRuns.SetInvalidation(false); }
    CPartition& SetBankMode(int32_t partition, bool on);
    // Every file of the bank (bank -2: of the partition) into folder; see Upload.
    int32_t UploadBank(int32_t partition, int32_t bank, const wxString& folder, int32_t folderMode)
    {
        return m_uploads.UploadBank(partition, bank, folder, folderMode);
    }
    // Checks before a download is forwarded; see CDownloadPlanner.
    int32_t CheckFileTypes(const CLocalFileCollection& files, const SFileLocation& location, wxString& text)
    {
        // The planner's check is static and has no state to consult, so the command reference is
        // handed in.
        return CDownloadPlanner::CheckFileTypes(*m_commandRef, files, location, text);
    }
    int32_t CheckSpaceForFile(const CLocalFileRef& file, const SFileLocation& location, int32_t replace,
                              Kivo::ProtocolManager::SSpaceShortage& shortage)
    {
        return m_planner.CheckSpaceForFile(file, location, replace, shortage);
    }
    // Bank -2 becomes -1; in a bank-bound partition an unset location unsets the bank too.
    SDownloadDestination GetDownloadLocation(const SFileLocation& location);
    // Valid while the file manager lives; reflects the models of the moment.
    const Kivo::Product::IPartitionList& GetPartitionList() const { return m_partitionList; }

    // ICommand
    int32_t AddCallback(int32_t partition, ICallback* listener) override;
    // Answers kUnknownError for any arguments. Work reaches the planner through Download and
    // DownloadBank instead.
    int32_t DownloadFiles(const SFileLocation& destination, const CLocalFileCollection& files,
                          int32_t replaceMode) override;
    int32_t Download(const SDownloadDestination& destination, const CLocalFileCollection& files,
                     int32_t replaceMode) override;
    int32_t Upload(const TLocations& locations, int32_t folderMode, const wxString& folder) override;
    int32_t UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output) override;
    int32_t Delete(const TLocations& locations) override;
    int32_t Swap(const TLocations& sources, const TLocations& destinations) override;
    int32_t Move(const TLocations& sources, const TLocations& destinations) override;
    int32_t Copy(const TLocations& sources, const TLocations& destinations) override;
    int32_t SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                         const std::vector<int32_t>& categories) override;
    int32_t Convert(const TLocations& locations) override;
    int32_t Erase(int32_t partition) override;
    int32_t Format(int32_t partition) override;
    // The lists themselves are not returned here; they arrive in OnGetDependency, each with the
    // location it belongs to.
    int32_t GetDependency(const TLocations& locations) override;
    int32_t SetDependency(const SFileLocation& location, const TDepSpecs& dependencies) override;
    int32_t GetPartitionState(int32_t partition) override;
    wxString GetResultText(int32_t code) override;
    int32_t SetFocus(const SFileLocation& location) override;
    // The focused location arrives in OnGetFocusCompleted, not in the return value.
    int32_t GetFocus(int32_t partition) override;
    wxString GetErrorText() override { return m_state.m_errorText; }

    // ICommandEx
    bool IsAvailable() override { return m_state.m_requestState != kStateLinkDown; }
    int32_t GetPartitionCount() override { return int32_t(m_state.m_partitions.GetCount()); }
    // Both parts are made safe file names; "GetSubFolderNameError" for a bad index.
    wxString GetSubFolderName(int32_t mode, int32_t partition, int32_t bank) override
    {
        return m_uploads.GetSubFolderName(mode, partition, bank);
    }
    // The fallback for an Upload call with an empty folder. It is empty until SetUploadFolder is
    // called.
    wxString GetUploadFolder() override { return m_uploadFolder; }
    void SetUploadFolder(const wxString& folder) override { m_uploadFolder = folder; }
    // Refers into the partition store, whose Delete runs when the instrument disconnects. Fetch
    // the reference again when needed rather than keeping it across events.
    CPartition& GetPartition(int32_t partition) override { return m_state.m_partitions.Get(partition); }
    const CPartition& GetPartitionConst(int32_t partition) override { return m_state.m_partitions.Get(partition); }
    int32_t RefreshPartitionStates() override;
    bool HasProgress(int32_t command) override;
    // True from a BeginUpdate that answered true until EndUpdate succeeds or CancelUpdate restores
    // the models.
    bool IsUpdating() override { return m_state.m_updating; }
    // Opens a bracket around model changes by taking snapshots of the partitions. EndUpdate drops
    // the snapshots, reports the changes and starts a waiting queue; CancelUpdate drops the queue
    // and puts the snapshots back. Brackets do not nest: a second BeginUpdate inside the first
    // answers false.
    bool BeginUpdate() override;
    bool EndUpdate() override;
    bool CancelUpdate() override;
    bool CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text) override;
    int32_t DownloadBank(const CLocalFileCollection& files, int32_t partition, int32_t bank) override;

    // IFileTransfer
    void OnDownloadStarted() override;
    int32_t OnDownloadProgress(double percent, double rate) override;
    void OnDownloadCreated(const SFileLocation& requested, const SFileLocation& assigned) override;
    void OnDownloadCompleted(int32_t status, const SFileLocation& location, double rate,
                             const wxString& text) override;
    void OnUploadStarted() override;
    int32_t OnUploadProgress(double percent, double rate) override;
    void OnUploadCompleted(int32_t status, const SFileLocation& location, double rate, const wxString& text) override;
    void OnDeleteStarted(const SFileLocation& location) override;
    void OnDeleteCompleted(int32_t status, const wxString& text) override;
    void OnConvertStarted(const SFileLocation& location) override;
    void OnConvertCompleted(int32_t status, const SFileLocation& location, const wxString& text) override;
    void OnEraseStarted(uint32_t partition) override;
    int32_t OnEraseProgress(double percent, double rate) override;
    void OnEraseCompleted(int32_t status, uint32_t totalUnits, uint32_t erasedUnits, double rate,
                          const wxString& text) override;
    // This reply, the content version and the partition list belong to synchronisation and go to
    // m_sync. Replies to queue steps go to m_executor instead.
    void OnResetSent(int32_t status, const wxString& text) override;
    void OnContentVersion(uint32_t version) override;
    void OnBeginSent(int32_t status, uint32_t partition, const wxString& text) override;
    void OnEndSent(int32_t status, uint32_t partition, const wxString& text) override;
    void OnMoveCompleted(int32_t status, const SFileLocation& destination, const wxString& text) override;
    void OnRenameCompleted(int32_t status, const SFileLocation& location, const wxString& text) override;
    void OnSwapCompleted(int32_t status, const wxString& text) override;
    void OnCopyCompleted(int32_t status, const SFileLocation& destination, const wxString& text) override;
    void OnPartitionListCompleted(int32_t status, const TPartitionTable& table, uint32_t count,
                                  const wxString& text) override;
    void OnPartitionStateAndFileList(int32_t status, const CFileMap& files, const SPartitionInfo& partition,
                                     const wxString& text) override;
    void OnPartitionStateOnly(int32_t status, const SPartitionInfo& partition, const wxString& text) override;
    void OnFileInfoCompleted(int32_t status, const CFile& file, const wxString& text) override;
    void OnGetDependency(int32_t status, const SFileLocation& location, const TDepList& dependencies,
                         const wxString& text) override;
    void OnSetDependency(int32_t status, const SFileLocation& location, const wxString& text) override;
    void OnError(const wxString& text, const wxString& details) override;
    void OnConnected() override;
    void OnDisconnected() override;
    void OnInvalidateEnable(bool failed, uint32_t value) override;
    void OnInvalidatePartition(uint32_t partition) override;
    void OnInvalidateBank(uint32_t partition, uint32_t bank) override;
    void OnInvalidateFile(uint32_t partition, uint32_t bank, uint32_t location) override;
    void OnSetFocusCompleted(int32_t status, const wxString& text) override;
    void OnSetCategoryCompleted(int32_t status, const wxString& text) override;
    void OnGetFocusCompleted(int32_t status, const SFileLocation& location, const wxString& text) override;

private:
    // Has to stay the first member: the collaborators below bind references to it in their
    // initialisers, and members are constructed in declaration order. It is also destroyed after
    // them.
    SManagerState m_state;
    // Receives this object while the members below are not constructed yet, so its constructor may
    // keep the reference but not call through it. The same holds for the executor.
    CSynchronisation m_sync{m_state, *this};
    // Declared ahead of the command collaborators, which bind a reference to it.
    CQueueExecutor m_executor{m_state, *this};
    CFileCommands m_commands{m_state, m_executor};
    CSingleRunCommands m_singleRuns{m_state, m_executor};
    CDownloadPlanner m_planner{m_state, m_executor};
    CUploadCommands m_uploads{m_state, m_executor};
    CPartitionListView m_partitionList{m_state.m_partitions};
    // A copy of the construction settings that SetCacheSettings does not change. It supplies the
    // unique-names option at every start of a synchronisation, and the folder and limit reported
    // when there is no cache.
    SFileManagerConfig m_settings;
    wxString m_uploadFolder;
    Kivo::FileStream::IConvert* m_converter = nullptr;  // not owned
    // Held by pointer so that the destructor can release it before the client goes, ahead of the
    // normal member destruction.
    std::unique_ptr<Util::CCommandRef> m_commandRef;
};

}  // namespace Kivo::FileManager
