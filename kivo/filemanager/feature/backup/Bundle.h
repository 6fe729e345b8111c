#pragma once
// The bundle feature (bit 4): makes a program bundle (a zip archive with "meta.xml") from
// programs on the instrument and the files they depend on, and installs a bundle on the
// instrument. Every instrument step is queued through the command interface; the feature
// continues on the file manager's completions and when the protocol manager is ready.
// GUI thread only.

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/feature/BundleContent.h"
#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/protocolmanager/Feature.h"
#include "kivo/zip/Archive.h"

namespace Kivo::FileManager::Feature {

// Whether a loaded meta document may be installed on the connected model. 0 accepted;
// else the status text and the details to show.
struct SBundleVerdict {
    int32_t m_result = 0;
    wxString m_status;
    wxString m_details;
};
// The format version, then the model; the content version is the model's own check.
SBundleVerdict JudgeBundleMeta(const CBundleMeta& meta, int32_t connectedModel, const wxString& connectedName);
// A model's display name, "unknown Vask instrument" for an id the catalogue lacks.
wxString GetModelDisplayName(int32_t modelId);

// The save dialog before a bundle upload, in the upload folder: titled with the partition's
// bundle name and " Upload", named after the single selected file, else givenName, else
// "Bundle". False when cancelled; path completed with the bundle extension.
bool ChooseBundleUploadFile(ICommandEx& command, const TLocations& locations, const wxString& givenName,
                            wxString& path);

class CBundle : public IBundleFeature, public Kivo::Zip::IZip, public Util::IRestore {
public:
    enum EResult : int32_t {
        kSuccess = 0,
        kCancel = 1,
        kNoMoreFiles = 2,
        kUpToDate = 3,
        kSkip = 4,
        kMissingFile = 5,
        kError = 6,
        kBusy = 7,
        kArgumentError = 8,
        kArchiveError = 9,
        kMetaError = 10,
        kFolderError = 11,
    };
    enum EState : int32_t {
        kIdle = 0,
        kReadingDependencies = 1,
        kUploading = 3,
        kDownloading = 4,
        kDownloadComplete = 6,
        kUploadCancelled = 7,
        kDownloadCancelled = 8,
    };
    static wxString GetResultText(int32_t result);

    // One file the download transfers.
    struct SDownloadItem {
        SFileLocation m_existing{-1, -1, -1};
        bool m_deleteExisting = false;
        bool m_download = false;
        CLocalFileRef m_file;
        SFileLocation m_target{-1, -1, -1};
    };

    CBundle(Kivo::FileManager::ICommandEx* command, IFeature* handler, bool hasSoundPartitions);
    ~CBundle() override;

    // sourceBank: the bank the selection was taken from, -1 for single files.
    int32_t Upload(const TLocations& locations, const CLocalFileRef& bundle, int32_t sourceBank) override;
    int32_t Download(const CLocalFileRef& bundle, const SFileLocation& location, CLocalFileCollection& files) override;

    // The file manager's notifications.
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override;
    int32_t OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress) override;
    void OnCompleted(const SCommandResult& result) override;
    void OnPartitionState(int32_t, int32_t, const SPartitionInfo&, const Kivo::Protocol::FileTransfer::CFileMap&,
                          const wxString&, int32_t) override
    {
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}
    void OnProtocolManagerReady() override;
    void OnResume() override {}
    void OnCancel() override {}
    void OnError(const Kivo::ProtocolManager::SQueueError& error) override;
    void OnError(const wxString& text);

    int OnZipProgress(double percent) override;
    void OnRestoreText(const wxString& text) override;
    int64_t OnRestoreProgress(uint32_t percent) override;

    int32_t GetState() const { return m_state; }
    bool HasSoundPartitions() const { return m_hasSoundPartitions; }
    wxString GetWorkFolder() const { return m_workFolder.GetPath(); }
    Util::CRestore& GetRestore() { return *m_restore; }
    // Unpacks the bundle into the working folder and accepts its meta document.
    int32_t UnpackAndLoad(const CLocalFileRef& bundle, bool update);
    // Test hook: runs just before the archive is packed.
    void SetBeforePackHook(std::function<void()> hook) { m_beforePack = std::move(hook); }

private:
    void Begin(const CLocalFileRef& bundle, int32_t mode, const SFileLocation& location);
    void Reset();
    void Stop();
    void Fail(const wxString& text, const wxString& details);
    void FailWithCommandError(const wxString& text);
    void Finish(const wxString& text);
    // The download's ending: success, or what was installed and which files were left out.
    void FinishDownload();
    void SetBundleName();
    void Status(const wxString& text);
    void Progress(double percent);

    // Upload.
    void OnDependenciesRead(const SFileLocation& location);
    bool WalkDependencies(const SFileLocation& location);
    bool AskMissingDependencies(const SFileLocation& location, int32_t missing, wxString& report);
    void DependencyWalkDone();
    wxString BuildEntryPath(const SFileLocation& location);
    void StartUploads();
    void PruneUpdateFolder();
    int32_t UploadEntries(const std::vector<SBundleEntry*>& entries);
    void OnFileUploaded(const SFileLocation& location, const wxString& path);
    void PackArchive();
    bool CheckArchiveFiles();
    bool CheckCapacity(wxString& report);
    bool WriteMeta();

    // Download.
    int32_t RunDownload(CLocalFileCollection& files);
    bool AskReplaceBank(int32_t bank, size_t replaced, size_t autoDeleted);
    int32_t PlanDownload(int32_t bank, CLocalFileCollection& files, bool programsOnly);
    int32_t SortByStoredPlace(std::vector<SBundleEntry*>& entries);
    int32_t PlanEntry(SBundleEntry* entry, int32_t bank, std::vector<SDownloadItem>& items, bool programsOnly);
    int32_t PlanFile(const wxString& name, int32_t bank, SDownloadItem& item);
    bool CheckPlannedFiles(const std::vector<SDownloadItem>& items);
    void OnFileDownloaded(const SFileLocation& location, const wxString& path);
    void RewriteDependencies();
    int32_t FirstBankWithRoom(int32_t partition);

    bool m_hasSoundPartitions = false;
    std::unique_ptr<CBundleContent> m_content;
    std::unique_ptr<CBundleContent> m_previousContent;
    bool m_updateExisting = false;
    int32_t m_sourceBank = -1;
    SFileLocation m_target{-1, -1, -1};
    bool m_replaceBank = false;
    std::vector<SFileLocation> m_downloaded;
    bool m_hasNestedEntries = false;
    int32_t m_contentVersion = -1;
    std::vector<std::pair<SFileLocation, int32_t>> m_missing;
    int32_t m_mode = 0;
    CLocalFileRef m_bundleFile;
    wxString m_bundleName;
    int32_t m_pendingQueries = 0;
    int32_t m_pending = 0;
    int32_t m_state = kIdle;
    std::atomic<bool> m_running{false};
    Kivo::FileSystem::CTempFolder m_workFolder{0};
    std::unique_ptr<Util::CRestore> m_restore;
    std::map<int32_t, std::set<wxString>> m_libraryRestores;
    std::set<wxString> m_leftOut;  // files a download's bundle lacks and no library offers
    bool m_isConverted = false;
    int32_t m_conversionCount = 0;
    int32_t m_issueCount = 0;
    // Every location whose dependency list was asked for, so a cycle ends.
    std::set<SFileLocation> m_walked;
    bool m_uploadsStarted = false;
    std::function<void()> m_beforePack;
};

}  // namespace Kivo::FileManager::Feature
