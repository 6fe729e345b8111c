#pragma once
// The one object through which the program reaches a connected instrument: owns the port
// manager, the clients and file manager made per connection, the file cache, the feature
// handler, the invalidation batcher and the queue runner; accepts or refuses instruments,
// synchronises with them and reports to the main frame. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Callback.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/protocol/instrctrl/InstrCtrl.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "kivo/protocolmanager/Callback.h"
#include "kivo/protocolmanager/FeatureHandler.h"
#include "kivo/protocolmanager/FileManagerSeam.h"
#include "kivo/protocolmanager/Invalidate.h"
#include "kivo/protocolmanager/PortManagerBase.h"
#include "kivo/protocolmanager/Progress.h"
#include "kivo/protocolmanager/Queue.h"
#include "kivo/uimanager/UIManager.h"
#include "kivo/usb/DeviceFilter.h"

namespace Kivo::FileManager {
class CNotifyer;
}

namespace Kivo::ProtocolManager {

class CFTBaseQueueEntry;
class CNotifyer;

// Protocol mask bits.
enum EProtocolBit : uint32_t {
    kProtocolFileTransfer = 2,
    kProtocolUI = 4,
    kProtocolMIDIX = 8,
    kProtocolInstrCtrl = 16,
};

// Port manager kinds.
enum EPortManagerKind : int32_t {
    kSingleDevice = 0,
    kMultiDevice = 1,
};

class CManager : public IPortManager,
                 public Kivo::FileManager::ICommandEx,
                 public Kivo::FileManager::ICallback,
                 public Kivo::FileManager::Hack_IFileManager,
                 public Kivo::UIManager::ICallback,
                 public Kivo::Protocol::MIDIX::IMIDIX,
                 public Kivo::Protocol::InstrCtrl::IInstrCtrl,
                 public IFeatureHandler,
                 public IQueueProcessor,
                 public IInvalidate,
                 private IFeatureHost {
public:
    // The state word: what a command may do.
    enum EState : uint32_t {
        kIdle = 0,
        kSynchronising = 1,
        kRunning = 2,
        kClosing = 3,
    };

    // Answers of CloseLink.
    static constexpr int32_t kCloseBusy = 2;
    // "Instrument is not connected".
    static constexpr int32_t kNotConnected = 19;

    // The stand-in notification target while no notifier exists: does nothing, never cancels.
    class CDummyNotifyer : public Kivo::FileManager::ICallback {
    public:
        constexpr CDummyNotifyer() = default;
        void OnStateText(int32_t, int32_t, const wxString&) override {}
        void OnStarted(int32_t, int32_t, const wxString&) override {}
        int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
        void OnCompleted(const Kivo::FileManager::SCommandResult&) override {}
        void OnPartitionState(int32_t, int32_t, const Kivo::FileManager::SPartitionInfo&,
                              const Kivo::Protocol::FileTransfer::CFileMap&, const wxString&, int32_t) override
        {
        }
        void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}
    };
    static CDummyNotifyer s_dummyNotifyer;

    // Creating it starts the search for an instrument. portManagerKind other than 0 or 1
    // makes no port manager.
    CManager(const Kivo::USB::CDeviceFilter& filter, uint32_t protocolMask, uint32_t featureMask,
             Kivo::ProtocolManager::ICallback* callback, IProgress* progress, const SFileManagerConfig& settings,
             int32_t portManagerKind);
    ~CManager() override;
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    // ICallback::OnStatusText (text, 0).
    virtual void SetStatusText(const wxString& text) override;

    // The port manager's reports.
    void OnConnected() override;
    void OnDisconnected() override;
    void OnError(const wxString& text) override;
    void ShowMessage(const wxString& message, const wxString& caption) override;
    int RequestDisconnect() override;

    // 2 while an operation runs (the user is told when tellIfBusy), else 0; OnClosed follows
    // the farewell.
    int32_t CloseLink(bool tellIfBusy = true);

    // Queue control. Submit owns the entry; 19 without a usable file manager.
    int32_t Submit(CFTBaseQueueEntry* entry, bool append);
    void StartQueue(std::unique_ptr<CQueue> queue, bool quiet);
    void DeleteRunner();
    void OnFinished(int32_t result) override;
    void OnError(int32_t kind, const SQueueError& error) override;

    // Queries.
    bool IsIdle() const { return m_state == kIdle; }
    uint32_t GetState() const { return m_state; }
    // Null while no file-manager factory is installed.
    IFileCache* GetFileCache() { return m_fileCache.get(); }
    IFileManager* GetFileManager() { return m_fileManager.get(); }
    void GetCacheInfo(SCacheInfo& info);
    void TakeLocalFiles(Kivo::FileManager::CLocalFileCollection& files);
    // Empty without a file manager or outside its partitions.
    wxString GetPartitionName(int32_t partition);
    int32_t GetFileTransferVersion() const;
    // 19 without a file manager.
    int32_t CheckFreeSpace(const Kivo::FileManager::CLocalFileRef& file,
                           const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t replace,
                           SSpaceShortage& shortage);
    // Without a file manager it does nothing.
    void SetReservedPartition(int32_t partition);
    // The partition model's bank-bound flag (non-zero sets it); nothing without a file manager.
    void SetPartitionFlag(int32_t partition, uint8_t value);
    // 18 without the replace feature.
    int32_t ReplaceFile(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                        const Kivo::FileManager::CLocalFileRef& file);
    // One line per model of the device filter not in excluded: name, tabs to align by the
    // name's drawn width, minimum OS version (mode 1: and the recommended one). With an
    // extension, only models whose "Samp Lib" partition accepts it.
    void GetSupportedProductsText(wxString& text, int32_t mode, const std::vector<int32_t>& excluded,
                                  const wxString& extension);
    // The commands: each starts a queue, joins the running work or is refused.
    using TLocations = Kivo::FileManager::TLocations;
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using CLocalFileCollection = Kivo::FileManager::CLocalFileCollection;
    // 19 without a notifier, 5 outside 0 to 31.
    int32_t AddCallback(int32_t partition, Kivo::FileManager::ICallback* listener) override;
    // 19 without a notifier (a disconnection forgot every listener), 5 outside 0 to 31.
    int32_t RemoveCallback(int32_t partition, Kivo::FileManager::ICallback* listener) override;
    int32_t DownloadFiles(const SFileLocation& location, const CLocalFileCollection& files, int32_t mode) override;
    int32_t Download(const Kivo::FileManager::SDownloadDestination& destination, const CLocalFileCollection& files,
                     int32_t mode) override;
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
    int32_t GetDependency(const TLocations& locations) override;
    int32_t SetDependency(const SFileLocation& location, const Kivo::FileManager::TDepSpecs& dependencies) override;
    int32_t GetPartitionState(int32_t partition) override;
    wxString GetResultText(int32_t code) override;
    int32_t SetFocus(const SFileLocation& location) override;
    int32_t GetFocus(int32_t partition) override;
    wxString GetErrorText() override { return m_lastError; }
    // True with a file manager whose link is up.
    bool IsAvailable() override;
    int32_t GetPartitionCount() override;
    wxString GetSubFolderName(int32_t mode, int32_t partition, int32_t bank) override;
    wxString GetUploadFolder() override { return m_uploadFolder; }
    // Refuses an empty or missing folder, and the temporary and application-data folders
    // with everything below them.
    void SetUploadFolder(const wxString& folder) override;
    // Only while connected.
    Kivo::FileManager::CPartition& GetPartition(int32_t partition) override;
    const Kivo::FileManager::CPartition& GetPartitionConst(int32_t partition) override;
    int32_t RefreshPartitionStates() override;
    // For followers that joined after the synchronisation: the instrument's change notices
    // for every followed partition, then their states and file lists, as one command queue.
    // kNotReady while busy, kNotConnected without a file manager.
    int32_t FollowPartitions();
    bool HasProgress(int32_t command) override;
    bool IsUpdating() override;
    bool BeginUpdate() override;
    // Drops the commands queued since BeginUpdate; false outside a batch.
    bool EndUpdate() override;
    // Keeps and starts them, as a queue step.
    bool CancelUpdate() override;
    bool CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text) override;
    int32_t DownloadBank(const CLocalFileCollection& files, int32_t partition, int32_t bank) override;

    CPortManagerBase* GetPortManager() { return m_portManager.get(); }
    CFeatureHandler& GetFeatureHandler() { return *m_featureHandler; }
    CInvalidate& GetInvalidate() { return *m_invalidate; }
    CQueueProcessor* GetRunner() { return m_runner.get(); }
    Kivo::UIManager::CUIManager* GetUIManager() { return m_uiManager.get(); }
    Kivo::Protocol::MIDIX::CMIDIX* GetMIDIX() { return m_midix.get(); }
    Kivo::Protocol::InstrCtrl::CInstrCtrl* GetInstrCtrl() { return m_instrCtrl.get(); }
    CNotifyer* GetNotifyer() { return m_notifyer.get(); }
    const wxString& GetLastError() const { return m_lastError; }
    bool IsReleaseRequested() const { return m_releaseRequested; }

    // The file manager's listener side.
    void OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text) override;
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override;
    int32_t OnProgress(int32_t partition, int32_t command, const Kivo::FileManager::SQueueProgress& progress) override;
    void OnCompleted(const Kivo::FileManager::SCommandResult& result) override;
    void OnPartitionState(int32_t partition, int32_t state, const Kivo::FileManager::SPartitionInfo& info,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override;
    void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file) override;
    void OnExtra() override;

    // The file manager's back channel.
    void OnContentChanged() override;
    void InvalidateFile(const Kivo::Protocol::FileTransfer::SFileLocation& location) override;
    void InvalidatePartition(int32_t partition) override;
    void OnContentVersion(int32_t version) override;

    // The display's, MIDI extension's and instrument control's completions and events.
    void OnInfo(int32_t result, uint32_t count, const Kivo::Protocol::UI::SDisplay* displays) override;
    void OnBegin(int32_t result) override;
    void OnEnd(int32_t result) override;
    void OnResult(int32_t code) override;
    void OnEvent(const Kivo::Protocol::MIDIX::CMIDIXEvent& event) override;
    void OnResult(int32_t code, const wxString& text) override;
    void OnStrokeEvent(const Kivo::Protocol::InstrCtrl::CStrokeEvent& event) override;

    // The feature handler's reports.
    void OnFeatureStarting(uint32_t bit) override;
    int32_t OnFeatureReady(uint32_t bit) override;
    void ShowError(const wxString& text, const wxString& title) override;
    void EnableCancel(uint8_t enable) override;
    void Reserved4(int32_t value) override;
    bool SetPercent(const SProgressRecord& record) override;

    // The batcher's hand-over; false while busy, so it retries.
    bool OnInvalidate(std::vector<CInvalidate::SEntry>& entries) override;

private:
    // Connection.
    bool CheckProtocols();
    void CheckFileTransfer(const Kivo::USB::SDeviceInfo& info, wxString& message, bool& result);
    void Synchronise();
    void DeleteClients();
    // kind: what was refused; a refused content version tears the whole connection down.
    enum class ERejected { kIdentity, kContent };
    void RejectDevice(ERejected what);
    bool IsPortConnected();
    void ReportClosed();

    // Routing.
    Kivo::FileManager::ICallback& Target();
    // Run only when the current entry is of one of the types: a late or duplicate answer
    // finishes nothing.
    template <class... T>
    void RunIfWaitingFor();
    void NoteDownloadPartition(CFTBaseQueueEntry& entry);
    // After a good run that sent files to partition: files elsewhere that refer to it and
    // miss dependencies are queued for a fresh read.
    void RecheckDependents(int32_t partition);
    // The current model's checks of a refreshed partition, reported to the owner.
    void CheckContent(int32_t partition, const Kivo::FileManager::SPartitionInfo& info);
    void StartInvalidation(const std::vector<CInvalidate::SEntry>& entries);

    // Commands.
    void FreshError();
    bool Joins();
    int32_t PrepareDownload(const CLocalFileCollection& files, const SFileLocation& location, const wxString& status,
                            bool& append);
    // 0 when the bundle feature took the file (or the busy box was shown), else 1.
    int32_t TryBundle(const Kivo::FileManager::CLocalFileRef& file,
                      const Kivo::FileManager::SDownloadDestination& destination);
    // True when the restore feature took the archive (or the busy box was shown).
    bool TryRestore(const Kivo::FileManager::CLocalFileRef& file);
    bool IsRefusedUploadFolder(const wxString& folder) const;

    // IFeatureHost.
    Kivo::FileManager::ICommandEx* GetCommand() override { return this; }
    uint8_t GetPartitionFlagByte(int32_t partition, int32_t index) override;

    uint32_t m_state = kIdle;
    std::vector<int32_t> m_downloadPartitions;
    IProgress* m_progress;    // not owned
    Kivo::ProtocolManager::ICallback* m_callback;    // not owned
    std::unique_ptr<CNotifyer> m_notifyer;
    std::unique_ptr<IFileManager> m_fileManager;
    SFileManagerConfig m_settings;
    std::unique_ptr<IFileCache> m_fileCache;
    std::unique_ptr<CQueueProcessor> m_runner;
    // Runners let go of while one of their entries was executing (a rejection from inside a
    // query): they live until that call has returned, and go at the next DeleteRunner.
    std::vector<std::unique_ptr<CQueueProcessor>> m_retiredRunners;
    wxString m_uploadFolder;
    std::unique_ptr<Kivo::UIManager::CUIManager> m_uiManager;
    std::unique_ptr<Kivo::Protocol::MIDIX::CMIDIX> m_midix;
    std::unique_ptr<Kivo::Protocol::InstrCtrl::CInstrCtrl> m_instrCtrl;
    std::unique_ptr<CPortManagerBase> m_portManager;
    std::unique_ptr<CFeatureHandler> m_featureHandler;
    bool m_releaseRequested = false;
    int32_t m_portManagerKind;
    Kivo::USB::CDeviceFilter m_filter;
    uint32_t m_protocolMask;
    Kivo::FileManager::CLocalFileCollection m_pendingLocalFiles;
    wxString m_lastError;
    std::unique_ptr<SQueueError> m_queueError;
    bool m_queueErrorRecorded = false;
    std::unique_ptr<CInvalidate> m_invalidate;
};

template <class... T>
void CManager::RunIfWaitingFor()
{
    if (m_runner && (... || (dynamic_cast<T*>(m_runner->GetCurrent()) != nullptr)))
        m_runner->Run();
}

}  // namespace Kivo::ProtocolManager
