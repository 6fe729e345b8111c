#pragma once
// The file manager's listener interface and the records it carries. The file manager
// reports to one listener; the protocol manager's notifier fans the calls out to the
// listeners of each partition. GUI thread only.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/protocol/filetransfer/records/File.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::FileManager {

// A finished step or command.
struct SCommandResult {
    int32_t m_command = 0;  // command id
    int32_t m_kind = 0;     // completion kind: 0 succeeded, 1 cancelled, 2 failed, 3 local file error, 4 other
    Kivo::Protocol::FileTransfer::SFileLocation m_location;
    wxString m_text;
    wxString m_details;  // the local file's full path for a download or an upload
};

// Progress of a queue run.
struct SQueueProgress {
    double m_stepPercent = 0.0;
    double m_totalPercent = 0.0;
    bool m_estimateValid = false;
    double m_remaining = 0.0;  // seconds
    double m_rate = 0.0;
};

// Partition arguments are 0 to 31; OnState and OnStateText also take -2 for every partition.
class ICallback {
public:
    static constexpr int32_t kAllPartitions = -2;

    // A state meant for several partitions: state for that partition, detail for the others.
    virtual void OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text) {}
    virtual void OnStateText(int32_t partition, int32_t state, const wxString& text) = 0;
    virtual void OnStarted(int32_t partition, int32_t command, const wxString& text) = 0;
    // Non-zero asks to cancel.
    virtual int32_t OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress) = 0;
    virtual void OnCompleted(const SCommandResult& result) = 0;
    virtual void OnPartitionState(int32_t partition, int32_t kind, const SPartitionInfo& info,
                                  const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                                  int32_t fromCache) = 0;
    virtual void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file) = 0;
    virtual void OnExtra() {}
    virtual ~ICallback() = default;
};

}  // namespace Kivo::FileManager
