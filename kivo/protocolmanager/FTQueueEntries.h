#pragma once
// Queue steps that run one file-manager operation each. A step copies its arguments when
// it is made; Execute calls the operation and, when it is refused, fills the failure
// sentence (with the text of the returned code), the message-box title and the file
// manager's last error. Every request waits for the file manager's completion.

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/protocolmanager/FileManagerSeam.h"
#include "kivo/protocolmanager/Queue.h"

namespace Kivo::ProtocolManager {

using Kivo::FileManager::TDepSpecs;
using Kivo::FileManager::TLocations;
using Kivo::Protocol::FileTransfer::SFileLocation;

class CFTBaseQueueEntry : public CQueueEntry {
public:
    // Steps that send files to the instrument; their partition is refreshed after a good run.
    virtual bool IsDownload() { return false; }
    // The file manager's code of the last call; "Generic error" until run.
    int32_t GetResult() const { return m_result; }

protected:
    int32_t m_result = Kivo::FileManager::ICommand::kGenericError;
};

class CFTReqBase : public CFTBaseQueueEntry {
public:
    int32_t Execute() override;
    // True only when the file manager's run ended inside Execute: the Run its ready state
    // made was swallowed then.
    bool IsDone() override { return m_endedInside; }
    int32_t GetPartition() const { return m_partition; }
    // The file manager reported its ready state while this entry was executing.
    void SetEndedInside() { m_endedInside = true; }

protected:
    // title null: a failure fills the sentence only.
    CFTReqBase(IFileManager* fileManager, int32_t partition, const char* format, const char* title)
        : m_fileManager(fileManager), m_partition(partition), m_failureFormat(format), m_failureTitle(title)
    {
    }
    // The operation; its code.
    virtual int32_t Call() = 0;
    // Stores the code; for a refusal fills the texts and answers 1.
    int32_t Finish(int32_t code);

    IFileManager* m_fileManager;  // not owned
    int32_t m_partition;

private:
    const char* m_failureFormat;
    const char* m_failureTitle;  // null: no title and no details
    bool m_endedInside = false;
};

class CFTReqPartList : public CFTReqBase {
public:
    explicit CFTReqPartList(IFileManager* fm);

protected:
    int32_t Call() override;
};

class CFTReqPartStates : public CFTReqBase {
public:
    explicit CFTReqPartStates(IFileManager* fm);

protected:
    int32_t Call() override;
};

class CFTReqPartitionState : public CFTReqBase {
public:
    CFTReqPartitionState(IFileManager* fm, int32_t partition);

protected:
    int32_t Call() override;
};

class CFTReqInvalidate : public CFTReqBase {
public:
    CFTReqInvalidate(IFileManager* fm, int32_t partition);

protected:
    int32_t Call() override;
};

// Its partition is that of the first location; an empty list fails with its text.
class CFTReqInvalidateFile : public CFTReqBase {
public:
    CFTReqInvalidateFile(IFileManager* fm, const TLocations& locations);

protected:
    int32_t Call() override;

private:
    TLocations m_locations;
};

class CFTReqInvalidateEnable : public CFTReqBase {
public:
    CFTReqInvalidateEnable(IFileManager* fm, bool enable);

protected:
    int32_t Call() override;

private:
    bool m_enable;
};

// Done at once when the file manager settles the query itself (code 20).
class CFTQryContentVersion : public CFTReqBase {
public:
    static constexpr int32_t kSettled = 20;

    explicit CFTQryContentVersion(IFileManager* fm);
    int32_t Execute() override;
    bool IsDone() override { return m_done || CFTReqBase::IsDone(); }

protected:
    int32_t Call() override;

private:
    bool m_done = false;
};

class CFTReqDownload : public CFTReqBase {
public:
    CFTReqDownload(IFileManager* fm, const Kivo::FileManager::SDownloadDestination& destination,
                   const Kivo::FileManager::CLocalFileCollection& files, int32_t flags);
    bool IsDownload() override { return true; }

protected:
    int32_t Call() override;

private:
    Kivo::FileManager::SDownloadDestination m_destination;
    Kivo::FileManager::CLocalFileCollection m_files;
    int32_t m_flags;  // replace mode, passed on unchanged
};

// bank -2: the whole partition.
class CFTReqDownloadBank : public CFTReqBase {
public:
    CFTReqDownloadBank(IFileManager* fm, const Kivo::FileManager::CLocalFileCollection& files, int32_t partition,
                       int32_t bank);
    bool IsDownload() override { return true; }

protected:
    int32_t Call() override;

private:
    Kivo::FileManager::CLocalFileCollection m_files;
    int32_t m_bank;
};

class CFTReqUpload : public CFTReqBase {
public:
    CFTReqUpload(IFileManager* fm, const TLocations& locations, const wxString& folder, int32_t folderMode);

protected:
    int32_t Call() override;

private:
    TLocations m_locations;
    wxString m_folder;
    int32_t m_folderMode;
};

class CFTReqUploadBank : public CFTReqBase {
public:
    CFTReqUploadBank(IFileManager* fm, int32_t partition, int32_t bank, const wxString& folder, int32_t folderMode);

protected:
    int32_t Call() override;

private:
    int32_t m_bank;
    wxString m_folder;
    int32_t m_folderMode;
};

class CFTReqUploadStream : public CFTReqBase {
public:
    CFTReqUploadStream(IFileManager* fm, const SFileLocation& location, Kivo::Stream::IOutput* output);

protected:
    int32_t Call() override;

private:
    SFileLocation m_location;
    Kivo::Stream::IOutput* m_output;  // not owned
};

// Steps over one list of locations.
class CFTReqListBase : public CFTReqBase {
protected:
    CFTReqListBase(IFileManager* fm, const TLocations& locations, const char* format, const char* title)
        : CFTReqBase(fm, -1, format, title), m_locations(locations)
    {
    }
    TLocations m_locations;
};

class CFTReqDelete : public CFTReqListBase {
public:
    CFTReqDelete(IFileManager* fm, const TLocations& locations);

protected:
    int32_t Call() override;
};

class CFTReqConvert : public CFTReqListBase {
public:
    CFTReqConvert(IFileManager* fm, const TLocations& locations);

protected:
    int32_t Call() override;
};

class CFTReqGetDependency : public CFTReqListBase {
public:
    CFTReqGetDependency(IFileManager* fm, const TLocations& locations);

protected:
    int32_t Call() override;
};

// Steps over paired source and destination lists.
class CFTReqPairBase : public CFTReqBase {
protected:
    CFTReqPairBase(IFileManager* fm, const TLocations& sources, const TLocations& destinations, const char* format,
                   const char* title)
        : CFTReqBase(fm, -1, format, title), m_sources(sources), m_destinations(destinations)
    {
    }
    TLocations m_sources;
    TLocations m_destinations;
};

class CFTReqCopy : public CFTReqPairBase {
public:
    CFTReqCopy(IFileManager* fm, const TLocations& sources, const TLocations& destinations);

protected:
    int32_t Call() override;
};

class CFTReqMove : public CFTReqPairBase {
public:
    CFTReqMove(IFileManager* fm, const TLocations& sources, const TLocations& destinations);

protected:
    int32_t Call() override;
};

class CFTReqSwap : public CFTReqPairBase {
public:
    CFTReqSwap(IFileManager* fm, const TLocations& sources, const TLocations& destinations);

protected:
    int32_t Call() override;
};

class CFTReqSetFileProps : public CFTReqBase {
public:
    CFTReqSetFileProps(IFileManager* fm, int32_t flags, const TLocations& locations, const wxArrayString& names,
                       const std::vector<int32_t>& categories);

protected:
    int32_t Call() override;

private:
    int32_t m_flags;
    TLocations m_locations;
    wxArrayString m_names;
    std::vector<int32_t> m_categories;
};

class CFTReqErase : public CFTReqBase {
public:
    CFTReqErase(IFileManager* fm, int32_t partition);

protected:
    int32_t Call() override;
};

class CFTReqFormat : public CFTReqBase {
public:
    CFTReqFormat(IFileManager* fm, int32_t partition);

protected:
    int32_t Call() override;
};

class CFTReqSetDependency : public CFTReqBase {
public:
    CFTReqSetDependency(IFileManager* fm, const SFileLocation& location, const TDepSpecs& dependencies);

protected:
    int32_t Call() override;

private:
    SFileLocation m_location;
    TDepSpecs m_dependencies;
};

class CFTReqSetFocus : public CFTReqBase {
public:
    CFTReqSetFocus(IFileManager* fm, const SFileLocation& location);

protected:
    int32_t Call() override;

private:
    SFileLocation m_location;
};

class CFTReqGetFocus : public CFTReqBase {
public:
    CFTReqGetFocus(IFileManager* fm, int32_t partition);

protected:
    int32_t Call() override;
};

// Ends the file manager's update batch keeping its commands, and starts them. It waits for
// the file manager's ready state only when that started something: an empty batch ends
// with no ready state to wait for.
class CFTQueuePost : public CFTBaseQueueEntry {
public:
    explicit CFTQueuePost(IFileManager* fm) : m_fileManager(fm) {}
    int32_t Execute() override;
    bool IsDone() override { return m_fileManager->IsReady(); }

private:
    IFileManager* m_fileManager;  // not owned
};

}  // namespace Kivo::ProtocolManager
