#pragma once
// The backup feature (bit 2): copies the instrument's backup partitions into a zip archive
// with a "meta.xml", brings an existing archive up to date, and restores an archive into
// the instrument. Every instrument step is queued through the command interface; the
// feature continues when the protocol manager is ready again. GUI thread only.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/feature/BackupTexts.h"
#include "kivo/filemanager/feature/RestorePlan.h"
#include "kivo/filemanager/feature/backup/ArchiveNames.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/protocolmanager/Feature.h"
#include "kivo/protocolmanager/FeatureHandler.h"
#include "kivo/zip/Archive.h"

namespace Kivo::FileManager::Feature {

class CBackup : public IBackupFeature, public Kivo::Zip::IZip {
public:
    CBackup(Kivo::FileManager::ICommandEx* command, IFeature* handler,
            const Kivo::ProtocolManager::SFeatureConfig& config);
    ~CBackup() override;

    // IBackupFeature: the entry points.
    int32_t StartBackup() override;
    int32_t Restore() override { return ChooseRestoreArchive(); }
    int32_t StartRestore(const wxString& path) override;
    int32_t ChooseRestoreArchive();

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

    void OnProtocolManagerReady() override { Continue(); }
    void OnResume() override {}
    void OnCancel() override {}
    void OnError(const Kivo::ProtocolManager::SQueueError& error) override;

    int OnZipProgress(double percent) override;

    int32_t GetState() const { return m_state; }
    const Kivo::ProtocolManager::SFeatureConfig& GetConfig() const { return m_config; }
    wxString GetArchivePath() const { return m_archivePath; }
    wxString GetBackupFolder() const { return m_backupFolder.GetPath(); }
    wxString GetErrorText() const { return m_errorText; }
    // The code the last backup or restore ended with once it had started (the entry point
    // answered 0 then): 7 for a refused archive, 6 for a refused request, 0 while running.
    int32_t GetLastResult() const { return m_result; }
    // The locations the last restore planned to change (deletes, swap and move sources).
    const std::vector<Kivo::Protocol::FileTransfer::SFileLocation>& GetReportedFiles() const { return m_reported; }
    // Unpacks an archive into folder and checks its meta data and content version. With
    // changed (for a restore), names no file can hold are changed and listed there.
    // 0, or the code of the failure with m_refusal telling why (empty when a box already did).
    int32_t ExtractArchive(const wxString& archive, const wxString& folder,
                           std::vector<SChangedName>* changed = nullptr);

private:
    int32_t PrepareBackup(const wxString& path, bool update);
    // Listens to every configured partition until the run's Finish.
    void WatchConfiguredPartitions();
    void Continue();
    int32_t PerformBackup();
    void PruneExtractedFiles(const wxString& folder);
    int32_t CleanLocalPartition(int32_t partition, bool whole);
    int32_t BuildUploadList(int32_t partition, bool whole, TLocations& list);
    // Names each uploaded file after its instrument file (BackupFileName).
    int32_t NameFilesAsTheInstrument();
    int32_t WriteArchive();
    int32_t WriteMeta();
    int32_t RunRestore();
    int32_t PlanPartitionRestore(int32_t partition, bool whole, SRestorePlan& plan, CLocalFileCollection& files);
    void HandleState(int32_t state, const wxString& text);
    void Finish();
    void ResetError();
    void Status(const wxString& text);
    void Progress(double percent);
    wxString PartitionName(int32_t partition);
    wxString PartitionFolder(int32_t partition);
    wxString ResultText(int32_t code);
    // The unpacking's own reason when it gave one, else a general text.
    wxString ExtractFailureText() const;

    int32_t m_state = kIdle;
    Kivo::FileSystem::CTempFolder m_backupFolder{0};
    wxString m_archiveName;
    wxString m_archivePath;
    bool m_error = false;
    bool m_update = false;
    Kivo::ProtocolManager::SFeatureConfig m_config;
    wxString m_errorText;
    size_t m_asked = 0;             // files the backup's upload asked for
    // distinct local files its steps completed, with the instrument's location of each
    std::map<wxString, Kivo::Protocol::FileTransfer::SFileLocation> m_written;
    std::vector<SChangedName> m_changedNames;  // by the restore's unpacking
    int32_t m_contentVersion = 0;
    wxString m_refusal;  // why the last ExtractArchive failed; empty when a box already said it
    wxString m_archiveError;  // why the last WriteArchive failed: the file and the system's reason
    int32_t m_result = kBackupSuccess;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_reported;
};

// The features library's factory: the backup for bit 2, the bundle for 4, relink and substitute
// for 8, the sound-list export for 16, the program conversion for 32 and the bank download for 64;
// nothing for other bits.
class CFeatureFactory : public Kivo::ProtocolManager::IFeatureFactory {
public:
    std::unique_ptr<CFeatureBase> Create(uint32_t bit, const Kivo::ProtocolManager::SFeatureArgs& args) override;
};

}  // namespace Kivo::FileManager::Feature
