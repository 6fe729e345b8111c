/*
 * Turns a list of instrument files into upload steps, each writing to a temporary file in its
 * local target folder. Upload first settles the target of each location, then creates the folders,
 * and only then queues the steps in a batch and commits it. A return before the commit leaves the
 * batch uncommitted. UploadBank gathers the locations from the partition model and passes them to
 * Upload.
 */
#include "kivo/filemanager/manager/UploadCommands.h"

#include <algorithm>
#include <vector>

#include <wx/filename.h>

#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/manager/CommandBatch.h"
#include "kivo/filemanager/manager/SafeFileName.h"
#include "kivo/filesystem/Folder.h"

namespace Kivo::FileManager {

namespace {

using namespace Kivo::FileManager::Queue;

constexpr int32_t kFlatFolder = 0;
constexpr int32_t kBankNameFolder = 1;
constexpr int32_t kBankLabelFolder = 2;

wxString JoinPath(const wxString& folder, const wxString& name)
{
    // Avoids a doubled separator. The folder must not be empty, as the result would then begin
    // with a separator and point to the root; Upload refuses an empty folder beforehand.
    if (!folder.empty() && wxFileName::IsPathSeparator(folder.Last()))
        return folder + name;
    return folder + wxFILE_SEP_PATH + name;
}

}  // namespace

// Cannot be mistaken for a real sub-folder, which has a path separator between its two parts; this
// text has none.
const wxString CUploadCommands::kSubFolderError = "GetSubFolderNameError";

int32_t CUploadCommands::Refuse(int32_t result)
{
    m_state.m_errorText = GetResultText(result);
    return result;
}

wxString CUploadCommands::GetSubFolderName(int32_t mode, int32_t partition, int32_t bank)
{
    if (!m_state.m_partitions.IsIndex(partition))
        return kSubFolderError;
    const SPartitionInfo& info = m_state.m_partitions.Get(partition).GetDescriptor();
    // The stated count may differ from the number of records held, so the smaller one limits the
    // index. With a count of 40 and 32 records, banks 0 to 31 pass.
    const int32_t banks = std::min<int32_t>(info.m_bankCount, int32_t(info.m_banks.size()));
    if (bank < 0 || bank >= banks)
        return kSubFolderError;
    const auto& record = info.m_banks[size_t(bank)];
    wxString bankPart = record.GetName();
    if (mode != kBankNameFolder) {
        bankPart = record.GetLabel();
        bankPart.Replace("/", "_");
    }
    // The parts are cleaned one by one; cleaning the joined path would replace the separator
    // between them as well.
    return MakeSafeFileName(info.m_name) + wxFILE_SEP_PATH + MakeSafeFileName(bankPart);
}

int32_t CUploadCommands::Upload(const TLocations& locations, int32_t folderMode, const wxString& folder)
{
    CCommandBatch batch(m_state, m_executor);
    if (const int32_t result = batch.Open())
        return result;
    if (folderMode < kFlatFolder || folderMode > kBankLabelFolder)
        return Refuse(ICommand::kArgumentError);
    if (folder.empty() || !Kivo::FileSystem::FolderExists(folder))
        return Refuse(ICommand::kLocalFolderError);
    // Every target is known before any folder is made or any step queued.
    std::vector<wxString> targets;
    for (const SFileLocation& location : locations) {
        if (const int32_t result = batch.CheckPartition(location.m_partition))
            return result;
        // Needed here because the flat folder mode skips GetSubFolderName and its bank check, and
        // the location number goes into the temporary file's name.
        if (location.m_bank < 0 || location.m_location < 0)
            return Refuse(ICommand::kArgumentError);
        if (folderMode == kFlatFolder) {
            targets.push_back(folder);
            continue;
        }
        const wxString sub = GetSubFolderName(folderMode, location.m_partition, location.m_bank);
        if (sub == kSubFolderError)
            return Refuse(ICommand::kArgumentError);
        targets.push_back(JoinPath(folder, sub));
    }
    // Targets repeat when files share a folder, and in flat mode the folder exists already, so
    // this relies on CreateFolder succeeding for an existing folder.
    for (const wxString& target : targets) {
        if (!Kivo::FileSystem::CreateFolder(target))
            return Refuse(ICommand::kLocalFileError);
    }
    // Targets were pushed once per location in the same order, so index i pairs them. Location 12
    // is written to ".entry_12.temp".
    for (size_t i = 0; i < locations.size(); ++i) {
        const SFileLocation& location = locations[i];
        const wxString temp = JoinPath(targets[i], wxString::Format(".entry_%d.temp", location.m_location));
        batch.Steps().Push(
            std::make_unique<CUploadTempFile>(location, batch.GetBlocks(location), CLocalFile::Create(temp)));
    }
    batch.Commit();
    return ICommand::kSuccess;
}

int32_t CUploadCommands::UploadBank(int32_t partition, int32_t bank, const wxString& folder, int32_t folderMode)
{
    m_state.m_errorText = "No detailed error message available (CFileManager).";
    if (m_state.m_requestState != kStateIdle) {
        m_state.m_errorText = "Instrument is not ready";
        return ICommand::kNotReady;
    }
    // The only negative bank allowed is kEveryBank, -2; -1 and anything below -2 are refused.
    if (folder.empty() || bank == -1 || (bank < 0 && bank != kEveryBank))
        return Refuse(ICommand::kArgumentError);
    if (const int32_t result = m_state.m_partitions.Check(partition, false))
        return Refuse(result);
    const CPartition& model = m_state.m_partitions.Get(partition);
    TLocations locations;
    for (auto it = model.FilesBegin(); it != model.FilesEnd(); ++it) {
        if (bank == kEveryBank || it->first.m_bank == bank)
            locations.push_back(it->first);
    }
    // A bank without files is refused, so no run is started that has nothing to do.
    if (locations.empty())
        return Refuse(ICommand::kArgumentError);
    return Upload(locations, folderMode, folder);
}

}  // namespace Kivo::FileManager
