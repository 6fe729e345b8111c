/*
 * Turns file-manager operations into queue steps: a constructor keeps the arguments and the
 * failure texts, and the operation itself is called only when the step executes.
 * CFTReqBase::Execute passes the code of the virtual Call to Finish, which answers 0 for success,
 * or 1 with the message fields filled in. CFTQryContentVersion replaces Execute because its
 * request can be complete when the call returns, and CFTQueuePost replaces it to close a batch of
 * commands.
 */
#include "kivo/protocolmanager/FTQueueEntries.h"

namespace Kivo::ProtocolManager {

namespace {

constexpr const char* kListingFailed = "File Listing Failed";

}  // namespace

int32_t CFTReqBase::Execute()
{
    return Finish(Call());
}

// Keeps the raw code in m_result but returns only 0 or 1: code 7 is stored as 7 and returned as 1.
// The failure format must hold one string placeholder, which takes the file manager's text for the
// code.
int32_t CFTReqBase::Finish(int32_t code)
{
    m_result = code;
    if (code == 0)
        return 0;
    m_text = wxString::Format(m_failureFormat, m_fileManager->GetResultText(code));
    // Steps built with a null title set only m_text and leave title and details untouched. The
    // error text is fetched here, straight after the failed call, before another operation can
    // replace it.
    if (m_failureTitle) {
        m_title = m_failureTitle;
        m_details = m_fileManager->GetErrorText();
    }
    return 1;
}

// Partition -1 stands for a step that is not tied to a single partition. The list is requested by
// telling the file manager that the instrument is connected.
CFTReqPartList::CFTReqPartList(IFileManager* fm) : CFTReqBase(fm, -1, "GetPartitionList failed: %s", kListingFailed)
{
}

int32_t CFTReqPartList::Call()
{
    return m_fileManager->OnInstrumentConnected();
}

CFTReqPartStates::CFTReqPartStates(IFileManager* fm)
    : CFTReqBase(fm, -1, "GetPartitionStatesAndFileLists failed: %s", kListingFailed)
{
}

int32_t CFTReqPartStates::Call()
{
    return m_fileManager->RefreshPartitionStates();
}

CFTReqPartitionState::CFTReqPartitionState(IFileManager* fm, int32_t partition)
    : CFTReqBase(fm, partition, "GetPartitionStateAndFileList failed: %s", kListingFailed)
{
}

int32_t CFTReqPartitionState::Call()
{
    return m_fileManager->GetPartitionState(m_partition);
}

CFTReqInvalidate::CFTReqInvalidate(IFileManager* fm, int32_t partition)
    : CFTReqBase(fm, partition, "InvalidatePartition failed: %s", nullptr)
{
}

// Makes the same call as CFTReqPartitionState, so the partition's state is read again; only the
// failure text and the null title set the two steps apart.
int32_t CFTReqInvalidate::Call()
{
    return m_fileManager->GetPartitionState(m_partition);
}

// The first location names the step's partition. The empty test has to come first, since front()
// on an empty list is undefined; an empty list gives -1.
CFTReqInvalidateFile::CFTReqInvalidateFile(IFileManager* fm, const TLocations& locations)
    : CFTReqBase(fm, locations.empty() ? -1 : locations.front().m_partition, "InvalidateFile failed: %s", nullptr),
      m_locations(locations)
{
}

int32_t CFTReqInvalidateFile::Call()
{
    // An empty list does not reach the file manager; the argument error takes the same way through
    // Finish as a code from a real call.
    if (m_locations.empty())
        return Kivo::FileManager::ICommand::kArgumentError;
    return m_fileManager->GetFileInfo(m_locations);
}

CFTReqInvalidateEnable::CFTReqInvalidateEnable(IFileManager* fm, bool enable)
    : CFTReqBase(fm, -1, "InvalidateEnable failed: %s", nullptr), m_enable(enable)
{
}

int32_t CFTReqInvalidateEnable::Call()
{
    return m_enable ? m_fileManager->EnableInvalidation() : m_fileManager->DisableInvalidation();
}

CFTQryContentVersion::CFTQryContentVersion(IFileManager* fm)
    : CFTReqBase(fm, -1, "GetContentVersion failed: %s", "Get Content Version Failed")
{
}

int32_t CFTQryContentVersion::Call()
{
    return m_fileManager->QueryContentVersion();
}

// Handles kSettled before Finish sees it, because Finish would report any nonzero code as a
// failure. Other codes, 0 included, take the usual path. For a settled call m_done is set here, as
// no later answer is due to set it.
int32_t CFTQryContentVersion::Execute()
{
    const int32_t code = Call();
    if (code != kSettled)
        return Finish(code);
    // The version was reported inside the call; the run goes on at once.
    m_result = code;
    m_done = true;
    return 0;
}

CFTReqDownload::CFTReqDownload(IFileManager* fm, const Kivo::FileManager::SDownloadDestination& destination,
                               const Kivo::FileManager::CLocalFileCollection& files, int32_t flags)
    : CFTReqBase(fm, destination.m_location.m_partition, "Unable to download: %s", "Download Failed"),
      m_destination(destination),
      m_files(files),
      m_flags(flags)
{
}

int32_t CFTReqDownload::Call()
{
    return m_fileManager->Download(m_destination, m_files, m_flags);
}

CFTReqDownloadBank::CFTReqDownloadBank(IFileManager* fm, const Kivo::FileManager::CLocalFileCollection& files,
                                       int32_t partition, int32_t bank)
    : CFTReqBase(fm, partition, "Unable to download: %s", "Download Failed"), m_files(files), m_bank(bank)
{
}

// The partition kept by the base class is also the argument of the call, so changing the one given
// to the constructor changes where the bank goes.
int32_t CFTReqDownloadBank::Call()
{
    return m_fileManager->DownloadBank(m_files, m_partition, m_bank);
}

// Each location carries its own partition, so the base gets -1 instead of one picked from the
// list.
CFTReqUpload::CFTReqUpload(IFileManager* fm, const TLocations& locations, const wxString& folder, int32_t folderMode)
    : CFTReqBase(fm, -1, "Unable to upload: %s", "Upload Failed"),
      m_locations(locations),
      m_folder(folder),
      m_folderMode(folderMode)
{
}

int32_t CFTReqUpload::Call()
{
    // The folder mode comes before the folder here, while UploadBank takes them the other way
    // round.
    return m_fileManager->Upload(m_locations, m_folderMode, m_folder);
}

CFTReqUploadBank::CFTReqUploadBank(IFileManager* fm, int32_t partition, int32_t bank, const wxString& folder,
                                   int32_t folderMode)
    : CFTReqBase(fm, partition, "Unable to upload: %s", "Upload Failed"),
      m_bank(bank),
      m_folder(folder),
      m_folderMode(folderMode)
{
}

int32_t CFTReqUploadBank::Call()
{
    return m_fileManager->UploadBank(m_partition, m_bank, m_folder, m_folderMode);
}

// Only the pointer to the output is handed over, so the stream must still exist when the step
// executes, which can be long after it was queued.
CFTReqUploadStream::CFTReqUploadStream(IFileManager* fm, const SFileLocation& location, Kivo::Stream::IOutput* output)
    : CFTReqBase(fm, -1, "Unable to upload: %s", "Upload Failed"), m_location(location), m_output(output)
{
}

int32_t CFTReqUploadStream::Call()
{
    return m_fileManager->UploadStream(m_location, m_output);
}

CFTReqDelete::CFTReqDelete(IFileManager* fm, const TLocations& locations)
    : CFTReqListBase(fm, locations, "Unable to delete: %s", "Delete Failed")
{
}

int32_t CFTReqDelete::Call()
{
    return m_fileManager->Delete(m_locations);
}

CFTReqConvert::CFTReqConvert(IFileManager* fm, const TLocations& locations)
    : CFTReqListBase(fm, locations, "Unable to convert: %s", "Convert Failed")
{
}

int32_t CFTReqConvert::Call()
{
    return m_fileManager->Convert(m_locations);
}

// With the null title a failed query sets m_text alone, unlike the delete and convert steps, which
// also supply a title and details.
CFTReqGetDependency::CFTReqGetDependency(IFileManager* fm, const TLocations& locations)
    : CFTReqListBase(fm, locations, "GetDependency failed: %s", nullptr)
{
}

int32_t CFTReqGetDependency::Call()
{
    return m_fileManager->GetDependency(m_locations);
}

CFTReqCopy::CFTReqCopy(IFileManager* fm, const TLocations& sources, const TLocations& destinations)
    : CFTReqPairBase(fm, sources, destinations, "Unable to duplicate: %s", "Duplicate Failed")
{
}

// Both lists are passed on without comparing their lengths here, so any check that they pair up is
// left to the callee; move and swap do the same.
int32_t CFTReqCopy::Call()
{
    return m_fileManager->Copy(m_sources, m_destinations);
}

CFTReqMove::CFTReqMove(IFileManager* fm, const TLocations& sources, const TLocations& destinations)
    : CFTReqPairBase(fm, sources, destinations, "Unable to move: %s", "Move Failed")
{
}

int32_t CFTReqMove::Call()
{
    return m_fileManager->Move(m_sources, m_destinations);
}

CFTReqSwap::CFTReqSwap(IFileManager* fm, const TLocations& sources, const TLocations& destinations)
    : CFTReqPairBase(fm, sources, destinations, "Unable to swap: %s", "Swap Failed")
{
}

int32_t CFTReqSwap::Call()
{
    return m_fileManager->Swap(m_sources, m_destinations);
}

// Names and categories travel in one call together with the flags, which are passed on unread. A
// failure is worded as a rename, whatever the flags say.
CFTReqSetFileProps::CFTReqSetFileProps(IFileManager* fm, int32_t flags, const TLocations& locations,
                                       const wxArrayString& names, const std::vector<int32_t>& categories)
    : CFTReqBase(fm, -1, "Unable to rename: %s", "Rename Failed"),
      m_flags(flags),
      m_locations(locations),
      m_names(names),
      m_categories(categories)
{
}

int32_t CFTReqSetFileProps::Call()
{
    return m_fileManager->SetFileProps(m_flags, m_locations, m_names, m_categories);
}

// The failure texts speak of cleaning although the call is Erase; Format is a separate step with
// its own texts.
CFTReqErase::CFTReqErase(IFileManager* fm, int32_t partition)
    : CFTReqBase(fm, partition, "Clean failed: %s", "Clean Failed")
{
}

int32_t CFTReqErase::Call()
{
    return m_fileManager->Erase(m_partition);
}

CFTReqFormat::CFTReqFormat(IFileManager* fm, int32_t partition)
    : CFTReqBase(fm, partition, "Format failed: %s", "Format Failed")
{
}

int32_t CFTReqFormat::Call()
{
    return m_fileManager->Format(m_partition);
}

CFTReqSetDependency::CFTReqSetDependency(IFileManager* fm, const SFileLocation& location,
                                         const TDepSpecs& dependencies)
    : CFTReqBase(fm, -1, "SetDependency failed: %s", "Relink Failed"),
      m_location(location),
      m_dependencies(dependencies)
{
}

int32_t CFTReqSetDependency::Call()
{
    return m_fileManager->SetDependency(m_location, m_dependencies);
}

// The base is given -1 because the location already names its partition; GetFocus has no location
// and passes the partition itself.
CFTReqSetFocus::CFTReqSetFocus(IFileManager* fm, const SFileLocation& location)
    : CFTReqBase(fm, -1, "Unable to set focus: %s", nullptr), m_location(location)
{
}

int32_t CFTReqSetFocus::Call()
{
    return m_fileManager->SetFocus(m_location);
}

CFTReqGetFocus::CFTReqGetFocus(IFileManager* fm, int32_t partition)
    : CFTReqBase(fm, partition, "Unable to get focus: %s", nullptr)
{
}

int32_t CFTReqGetFocus::Call()
{
    return m_fileManager->GetFocus(m_partition);
}

// EndUpdate answers yes or no, not with a result code, so Finish cannot be used and the three
// message fields are filled by hand. The title is the same whichever commands the batch holds.
int32_t CFTQueuePost::Execute()
{
    // The file manager's keeping end of the batch: the commands queued since its start run.
    if (m_fileManager->EndUpdate())
        return 0;
    m_text = "Unable to start processing.";
    m_title = "Restore Failed";
    m_details = m_fileManager->GetErrorText();
    return 1;
}

}  // namespace Kivo::ProtocolManager
