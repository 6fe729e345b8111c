#pragma once
// The sound-list export (bit 16): after a synchronisation of the partitions, one HTML table
// per visible partition of the instrument, written into a folder the user picks. Each list
// is written to a temporary file beside it and renamed into place when complete, so a
// failed export leaves an earlier list as it was. GUI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include <wx/string.h>

#include "kivo/filemanager/format/FormatStream.h"
#include "kivo/protocolmanager/Feature.h"

namespace Kivo::Product {
class SPartition;
}

namespace Kivo::FileManager::Feature {

namespace Export {

// One partition's sound list through any table writer.
class CExportCSV {
public:
    using CFormatStreamCSV = Kivo::FileManager::Format::CFormatStreamCSV;

    CExportCSV(uint32_t partition, Kivo::FileManager::ICommandEx* command, const Kivo::Product::SPartition* description);

    // 0, or the result the writer raised (2 for a short write); the table ends there.
    int Write(Kivo::FileManager::Format::CFormatStreamBase& writer);
    wxString GetDependencyText(const Kivo::Protocol::FileTransfer::SDepSpec& entry, const wxString& partitionName) const;
    wxString GetInfoText(const Kivo::Protocol::FileTransfer::CFile& file) const;

    // "" for all bits set, "57", "3.00".
    static wxString FormatVersion(uint32_t version);
    // "" for -1; whole allocation units in MB with one decimal; a unit of 0 counts bytes.
    static wxString FormatSize(int64_t size, uint32_t unit, uint32_t overhead);

private:
    void WriteRows(Kivo::FileManager::Format::CFormatStreamBase& writer);
    // How many files use each name of this partition's files, from one pass over every
    // dependency list: the same count GetUsers gives, without a scan per row.
    int32_t CountUsers(const wxString& name) const;

    uint32_t m_partition;
    Kivo::FileManager::ICommandEx* m_command;  // not owned
    const Kivo::Product::SPartition* m_description;  // not owned
    mutable std::optional<std::unordered_map<std::string, int32_t>> m_users;  // by UTF-8 name
};

// A model or partition name as one file-name part: path separators and control
// characters become "_".
wxString SafeNamePart(const wxString& name);

}  // namespace Export

class CExport : public IExportFeature {
public:
    enum EState : int32_t { kIdle = 0, kSynchronising = 1, kExporting = 2, kRefreshRefused = 3 };

    CExport(Kivo::FileManager::ICommandEx* command, IFeature* handler);

    int32_t Start() override;
    // The run after the synchronisation.
    void Export();

    void OnStateText(int32_t partition, int32_t state, const wxString& text) override;
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress) override;
    void OnCompleted(const SCommandResult& result) override;
    void OnPartitionState(int32_t, int32_t, const SPartitionInfo&, const Kivo::Protocol::FileTransfer::CFileMap&,
                          const wxString&, int32_t) override
    {
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}

    void OnProtocolManagerReady() override;
    void OnResume() override {}
    void OnCancel() override;
    void OnError(const Kivo::ProtocolManager::SQueueError& error) override;

    int32_t GetState() const { return m_state; }
    wxString GetFolder() const { return m_folder; }

private:
    // 0, 1 when the file cannot be opened, 2 when the list cannot be written or put in place;
    // reason gets the system's text for a failure.
    int32_t WriteList(uint32_t partition, const Kivo::Product::SPartition* description, const wxString& path,
                      wxString& reason);
    void End();
    void Status(const wxString& text);
    void Progress(double percent);

    int32_t m_state = kIdle;
    wxString m_folder;
    // How the synchronisation ended: a cancel, or a failure with its text.
    bool m_syncCancelled = false;
    bool m_syncFailed = false;
    wxString m_syncError;
};

}  // namespace Kivo::FileManager::Feature
