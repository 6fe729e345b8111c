#pragma once
// The file manager's command interfaces. The file manager implements them, and the
// protocol manager implements the same interfaces in front of it; views, features and
// utilities only hold an ICommand or ICommandEx pointer. A command only checks its
// arguments and queues steps: it answers a result code at once and reports the outcome
// later through ICallback. GUI thread only.

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/Callback.h"
#include "kivo/filestream/Stream.h"
#include "tumo/protocol/Dependency.h"

namespace Kivo::FileManager {

class CLocalFileCollection;
class CPartition;

using TLocations = std::vector<Kivo::Protocol::FileTransfer::SFileLocation>;
using TDepSpecs = std::vector<Tumo::Protocol::FileTransfer::SDepSpec>;

// Where a download goes; -1 leaves a part to the planner.
struct SDownloadDestination {
    Kivo::Protocol::FileTransfer::SFileLocation m_location;
    int32_t m_otherBank = 0;  // non-zero: the planner may use another bank than the one asked for
};

class ICommand {
public:
    // Result codes; GetResultText gives their texts.
    enum EResult : int32_t {
        kSuccess = 0,
        kNotReady = 1,
        kUpToDate = 2,
        kCancelled = 3,
        kGenericError = 4,
        kArgumentError = 5,
        kFileExists = 6,
        kLocalFileError = 7,
        kBadChecksum = 8,
        kUnsupportedVersion = 9,
        kLocalFolderError = 10,
        kWrongType = 11,
        kSeveralPartitions = 12,
        kFileSystemTooSmall = 13,
        kBankTooSmall = 14,
        kFileSystemFull = 15,
        kNotRegistered = 16,
        kPartitionListFull = 17,
        kNotAllowed = 18,
        kNotConnected = 19,
        kUnknownError = 20,  // DownloadFiles of the file manager itself
    };

    // Replace modes of the downloads and the comparison.
    enum EReplace : int32_t {
        kReplaceNone = 0,
        kReplace = 1,        // same-named files are replaced
        kReplaceNoAsk = 2,   // differing files are replaced without asking
        kReplaceAsk = 3,     // the user is asked per differing file
    };

    virtual ~ICommand() = default;
    virtual int32_t AddCallback(int32_t partition, ICallback* listener) = 0;
    // Takes back every registration of the listener for the partition; the partition stays
    // watched. 18 where listeners are never taken back.
    virtual int32_t RemoveCallback(int32_t partition, ICallback* listener) { return kNotAllowed; }
    // With partition choice and feature routing; the file manager itself answers 20.
    virtual int32_t DownloadFiles(const Kivo::Protocol::FileTransfer::SFileLocation& destination,
                                  const CLocalFileCollection& files, int32_t replaceMode) = 0;
    virtual int32_t Download(const SDownloadDestination& destination, const CLocalFileCollection& files,
                             int32_t replaceMode) = 0;
    virtual int32_t Upload(const TLocations& locations, int32_t folderMode, const wxString& folder) = 0;
    virtual int32_t UploadStream(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                 Kivo::Stream::IOutput* output) = 0;
    virtual int32_t Delete(const TLocations& locations) = 0;
    virtual int32_t Swap(const TLocations& sources, const TLocations& destinations) = 0;
    virtual int32_t Move(const TLocations& sources, const TLocations& destinations) = 0;
    virtual int32_t Copy(const TLocations& sources, const TLocations& destinations) = 0;
    // Flag 1 renames file i to names[i], flag 2 sets its category to categories[i].
    virtual int32_t SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                                 const std::vector<int32_t>& categories) = 0;
    virtual int32_t Convert(const TLocations& locations) = 0;
    virtual int32_t Erase(int32_t partition) = 0;
    virtual int32_t Format(int32_t partition) = 0;
    virtual int32_t GetDependency(const TLocations& locations) = 0;
    virtual int32_t SetDependency(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                  const TDepSpecs& dependencies) = 0;
    // 33: every watched partition.
    virtual int32_t GetPartitionState(int32_t partition) = 0;
    virtual wxString GetResultText(int32_t code) = 0;
    virtual int32_t SetFocus(const Kivo::Protocol::FileTransfer::SFileLocation& location) = 0;
    virtual int32_t GetFocus(int32_t partition) = 0;
    virtual wxString GetErrorText() = 0;
};

class ICommandEx : public ICommand {
public:
    static constexpr int32_t kEveryPartition = 33;

    virtual bool IsAvailable() = 0;
    virtual int32_t GetPartitionCount() = 0;
    virtual wxString GetSubFolderName(int32_t mode, int32_t partition, int32_t bank) = 0;
    virtual wxString GetUploadFolder() = 0;
    virtual void SetUploadFolder(const wxString& folder) = 0;
    // Partition 0 to 31: the live model.
    virtual CPartition& GetPartition(int32_t partition) = 0;
    virtual const CPartition& GetPartitionConst(int32_t partition) = 0;
    virtual int32_t RefreshPartitionStates() = 0;
    virtual bool HasProgress(int32_t command) = 0;
    virtual bool IsUpdating() = 0;
    virtual bool BeginUpdate() = 0;
    // Ends a batch keeping its changes and starts the held queue.
    virtual bool EndUpdate() = 0;
    // Ends a batch discarding its changes.
    virtual bool CancelUpdate() = 0;
    // True when the partition takes every file's extension; else the refusal text.
    virtual bool CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text) = 0;
    // bank -2: the whole partition.
    virtual int32_t DownloadBank(const CLocalFileCollection& files, int32_t partition, int32_t bank) = 0;
};

// The file manager's back channel to the protocol manager.
class Hack_IFileManager {
public:
    // The instrument's partition list has arrived.
    virtual void OnContentChanged() = 0;
    virtual void InvalidateFile(const Kivo::Protocol::FileTransfer::SFileLocation& location) = 0;
    virtual void InvalidatePartition(int32_t partition) = 0;
    virtual void OnContentVersion(int32_t version) = 0;
    virtual ~Hack_IFileManager() = default;
};

}  // namespace Kivo::FileManager
