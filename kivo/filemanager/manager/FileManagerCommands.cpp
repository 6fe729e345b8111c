// The command entry points of the file manager.
#include "kivo/filemanager/manager/FileManager.h"
#include "kivo/filemanager/util/DownloadChecks.h"

namespace Kivo::FileManager {

int32_t CFileManager::DownloadFiles(const SFileLocation&, const CLocalFileCollection&, int32_t)
{
    // Partition choice and routing live in the protocol manager.
    return kUnknownError;
}

// The caller's location stays untouched: the normalised one is written into a fresh destination,
// whose other fields keep their defaults.
SDownloadDestination CFileManager::GetDownloadLocation(const SFileLocation& location)
{
    SDownloadDestination destination;
    Util::NormalizeTargetLocation(*m_commandRef, destination.m_location, location);
    return destination;
}

int32_t CFileManager::Download(const SDownloadDestination& destination, const CLocalFileCollection& files,
                               int32_t replaceMode)
{
    return m_planner.Download(destination, files, replaceMode);
}

int32_t CFileManager::Upload(const TLocations& locations, int32_t folderMode, const wxString& folder)
{
    // An explicit folder wins over the one from SetUploadFolder. If both are empty, the empty
    // string is passed on. UploadBank has no such fallback and hands over its folder as given.
    return m_uploads.Upload(locations, folderMode, folder.empty() ? m_uploadFolder : folder);
}

int32_t CFileManager::UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output)
{
    return m_singleRuns.UploadStream(location, output);
}

int32_t CFileManager::Delete(const TLocations& locations)
{
    return m_commands.Delete(locations);
}

int32_t CFileManager::Swap(const TLocations& sources, const TLocations& destinations)
{
    // Neither side is a source in the way it is for Move: the lists arrive as the first and second
    // partners of the swap.
    return m_commands.Swap(sources, destinations);
}

int32_t CFileManager::Move(const TLocations& sources, const TLocations& destinations)
{
    return m_commands.Move(sources, destinations);
}

int32_t CFileManager::Copy(const TLocations& sources, const TLocations& destinations)
{
    return m_commands.Copy(sources, destinations);
}

int32_t CFileManager::SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                                   const std::vector<int32_t>& categories)
{
    return m_commands.SetFileProps(flags, locations, names, categories);
}

int32_t CFileManager::Convert(const TLocations& locations)
{
    return m_commands.Convert(locations);
}

int32_t CFileManager::Erase(int32_t partition)
{
    // The instrument's side of an erase comes back in three steps: OnEraseStarted, OnEraseProgress
    // and OnEraseCompleted.
    return m_singleRuns.Erase(partition);
}

int32_t CFileManager::Format(int32_t partition)
{
    return m_singleRuns.Format(partition);
}

int32_t CFileManager::GetDependency(const TLocations& locations)
{
    return m_commands.GetDependency(locations);
}

int32_t CFileManager::SetDependency(const SFileLocation& location, const TDepSpecs& dependencies)
{
    return m_commands.SetDependency(location, dependencies);
}

int32_t CFileManager::GetPartitionState(int32_t partition)
{
    return m_singleRuns.GetPartitionState(partition);
}

int32_t CFileManager::SetFocus(const SFileLocation& location)
{
    return m_singleRuns.SetFocus(location);
}

int32_t CFileManager::GetFocus(int32_t partition)
{
    return m_singleRuns.GetFocus(partition);
}

// Works on the model at once, with no check of the request state and no queue step. The returned
// reference is the stored partition and not a copy, so changes made through it are seen by the
// commands.
CPartition& CFileManager::SetBankMode(int32_t partition, bool on)
{
    CPartition& model = m_state.m_partitions.Get(partition);
    model.SetBankMode(on);
    return model;
}

int32_t CFileManager::RefreshPartitionStates()
{
    // The marker takes the place of a partition index, so one request covers the whole instrument
    // and there is one result code for all partitions.
    return GetPartitionState(ICommandEx::kEveryPartition);
}

int32_t CFileManager::DownloadBank(const CLocalFileCollection& files, int32_t partition, int32_t bank)
{
    return m_planner.DownloadBank(files, partition, bank);
}

}  // namespace Kivo::FileManager
