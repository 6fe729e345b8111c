#pragma once
// Relink and substitute (bit 8): points the users of a sound at another sound already on
// the instrument, or deletes a sound, downloads a replacement into its place and points
// every user at the replacement. Each operation is one queue update; every check happens
// before the update begins, and every failure inside it rolls the update back. GUI thread
// only.

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/protocolmanager/Feature.h"

namespace Kivo::FileManager::Feature {

class CReplace : public IReplaceFeature {
public:
    enum EState : int32_t {
        kIdle = 0,
        kDialog = 1,
        kDeleting = 2,
        kDownloading = 3,
        kRelinking = 6,
        kSynchronising = 7,  // reading partitions no view had read; the operation waits
    };
    enum EMode : int32_t { kModeSubstitute = 0, kModeRelink = 1 };

    CReplace(Kivo::FileManager::ICommandEx* command, IFeature* handler);
    ~CReplace() override;

    // IReplaceFeature: 0 handled (results reach the user through the handler), 2 busy.
    // Each operation first listens to every shown partition; when one of them has not been
    // read, the operation waits for a refresh and answers 0 at once.
    int32_t RelinkOrSubstitute(const Kivo::Protocol::FileTransfer::SFileLocation& location) override
    {
        return RelinkFile(location);
    }
    int32_t Relink(const TLocations& users, int32_t dependencyIndex) override;
    int32_t SubstituteFile(const Kivo::Protocol::FileTransfer::SFileLocation& location) override;
    int32_t SubstituteWith(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                           const CLocalFileRef& file) override;

    // A sound of a substitute-capable partition has its users relinked; any other file (a
    // program) has one of its dependencies relinked.
    int32_t RelinkFile(const Kivo::Protocol::FileTransfer::SFileLocation& location);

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
    // A queue started while this feature waits: its completions still come here.
    void OnResume() override {}
    void OnCancel() override;
    void OnError(const Kivo::ProtocolManager::SQueueError& error) override
    {
        if (m_state != kIdle || m_began)
            Fail(error.m_text);
    }

    int32_t GetState() const { return m_state; }
    int32_t GetPending() const { return m_pending; }
    wxString GetTitle() const { return m_title; }
    // The downloads the last finished operation reported.
    const std::vector<Kivo::Protocol::FileTransfer::SFileLocation>& GetReportedFiles() const { return m_reported; }

    // Longest replacement name in bytes (Windows-1252); the record keeps one byte for its end.
    static constexpr size_t kMostNameBytes = 127;

private:
    struct SReplaceJob {
        wxString m_sourceName;
        wxString m_replacementName;
        uint32_t m_partition = 0;
        bool m_download = false;
        CLocalFileRef m_replacementFile = CLocalFile::GetEmpty();
        bool m_delete = false;
        TLocations m_locations;
    };

    // Runs the operation once every shown partition is watched and read.
    int32_t WithPartitionsRead(const wxString& title, std::function<int32_t()> operation);
    // The run ends here when the operation started nothing.
    void EndIfNothingStarted();
    int32_t RelinkFileNow(const Kivo::Protocol::FileTransfer::SFileLocation& location);
    int32_t RelinkUsers(const TLocations& users, int32_t dependencyIndex);
    int32_t StartReplace(const Kivo::Protocol::FileTransfer::SFileLocation& location, const CLocalFileRef& file,
                         int32_t mode);
    // 0 go on, 1 stop (any message given), 2 stop after an error.
    int32_t ChooseReplacement(int32_t mode, const Kivo::Protocol::FileTransfer::SFileLocation& location,
                              const CLocalFileRef& file, SReplaceJob& job);
    // 0 go on, 1 stop.
    int32_t CheckExistingReplacement(const CLocalFileRef& file, uint32_t partition, bool& download,
                                     bool& replaceExisting, Kivo::Protocol::FileTransfer::SFileLocation& existing);
    // Empty when the replacement can be downloaded, else why not.
    wxString CheckReplacementFile(const SReplaceJob& job);
    void AddSharedSoundPartitions(SReplaceRequest& request);
    std::vector<uint32_t> PartitionIndices(const wxArrayString& names);
    bool GetFileNameAt(const Kivo::Protocol::FileTransfer::SFileLocation& location, wxString& name);
    bool IsBusy() const { return m_state != kIdle; }
    void Begin();
    void Fail(const wxString& text);
    void OnNotCompleted(const wxString& text);
    void Report(const wxString& message, const wxString& title);
    void SetStatus(const wxString& text);

    int32_t m_state = kIdle;
    int32_t m_pending = 0;
    wxString m_title;
    bool m_began = false;  // the handler was told the operation started
    std::function<int32_t()> m_resume;  // the operation waiting for the refresh
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_downloaded;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> m_reported;
};

}  // namespace Kivo::FileManager::Feature
