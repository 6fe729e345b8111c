/*
 * Writes one HTML table of files per visible partition, once the partition states have been
 * refreshed. Start asks for the folder and requests the refresh; while it runs, the callbacks only
 * note in the shared sync flags whether it was cancelled or failed. OnProtocolManagerReady reads
 * those flags and either ends the run or calls Export, which has WriteList produce each file
 * through a table object built for that partition. The state field gates it all: callbacks outside
 * kSynchronising are ignored, and End returns it to idle whichever way an accepted run finishes.
 */
#include "kivo/filemanager/feature/backup/Export.h"

#include <algorithm>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "kivo/app/Clock.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/FileOps.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SDepSpec;

namespace {

constexpr int32_t kCmdExportRefresh = 11;

// Null when there is no current product, so callers test the result or pass it through IsHidden
// first.
const Kivo::Product::SPartition* ExportDescription(int32_t partition)
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    return product ? product->GetPartitionAt(uint32_t(partition)) : nullptr;
}

// A missing description counts as hidden; whatever passes this test can be dereferenced without
// another null check.
bool IsHidden(const Kivo::Product::SPartition* description) { return !description || description->m_hidden; }

// Status 0 gives an empty text, which leaves the Info cell blank for a file with nothing to remark
// on.
wxString ExportStatusText(int32_t status)
{
    switch (status) {
    case 0: return wxString();
    case 1: return "Unknown file status";
    case 2: return "Invalid checksum";
    case 3: return "Unsupported version";
    case 4: return "Unsupported type";
    default: return "Unknown state";
    }
}

// Covers the nonzero results of WriteList; 0 means success and is not passed in.
wxString ExportResultText(int32_t result)
{
    switch (result) {
    case 1: return "Unable to open stream";
    case 2: return "Unable to write to stream";
    default: return "Unknown error";
    }
}

}  // namespace

namespace Export {

// Replaces one character by one, so the length stays the same: "Rev A/B" becomes "Rev A_B".
// Without it a separator in a model or partition name would turn the file name into a path through
// another folder.
wxString SafeNamePart(const wxString& name)
{
    wxString out;
    out.reserve(name.length());
    for (const wxUniChar c : name) {
        const wxUniChar::value_type v = c.GetValue();
        out << ((c == '/' || c == '\\' || v < 0x20 || v == 0x7f) ? wxUniChar('_') : c);
    }
    return out;
}

CExportCSV::CExportCSV(uint32_t partition, Kivo::FileManager::ICommandEx* command,
                       const Kivo::Product::SPartition* description)
    : m_partition(partition), m_command(command), m_description(description)
{
}

// The last two digits are the minor part and are padded to two places: 305 gives "3.05" and 1234
// gives "12.34". Below 100 the number stands alone, without a point.
wxString CExportCSV::FormatVersion(uint32_t version)
{
    if (version == 0xffffffffu)
        return wxString();
    if (version < 100)
        return wxString::Format("%u", version);
    return wxString::Format("%u.%02u", version / 100, version % 100);
}

// The overhead is added before rounding, so it can push a file into one more unit. With a unit of
// 1048576 and an overhead of 16, a file of exactly 1048576 bytes becomes 1048592, rounds up to two
// units and shows as "2.0 MB".
wxString CExportCSV::FormatSize(int64_t size, uint32_t unit, uint32_t overhead)
{
    if (size == -1)
        return wxString();
    // Negative sizes other than -1 count as 0 and leave just the overhead. The sum is made in 64
    // bits, so adding the overhead cannot wrap at 32.
    const uint64_t bytes = uint64_t(size < 0 ? 0 : size) + overhead;
    // A unit of 0 cannot round: the plain size.
    const uint64_t total = unit == 0 ? bytes : (bytes + unit - 1) / unit * unit;
    wxString text = wxString::Format("%.1f", double(total) / 1048576.0);
    text << " MB";
    return text;
}

// The writer signals trouble by throwing an EResult, which is turned into the return value here so
// that callers need no handler. A hidden partition returns 0 before anything is written.
int CExportCSV::Write(Kivo::FileManager::Format::CFormatStreamBase& writer)
{
    if (IsHidden(m_description))
        return 0;
    try {
        WriteRows(writer);
    } catch (Kivo::FileManager::Format::EResult result) {
        return int(result);
    }
    return 0;
}

// Header and rows test the same category, size and dependency flags. A column added or made
// optional in one place has to change in the other too, or the cells no longer stand under their
// headings.
void CExportCSV::WriteRows(Kivo::FileManager::Format::CFormatStreamBase& writer)
{
    const CPartition& partition = m_command->GetPartitionConst(int32_t(m_partition));
    const SPartitionInfo& info = partition.GetBanks();
    const bool category = m_description->HasCategories();
    const bool size = !info.IsCountedInFiles();
    const bool dependencies = info.HasDependencyFlag();
    const Kivo::Product::SDependencyInfo& kinds = m_description->GetDependencyInfo();

    writer.BeginDocument();
    writer.BeginRow();
    writer.AddCell("Partition");
    writer.AddCell("Bank");
    writer.AddCell("Location");
    writer.AddCell("Name");
    if (category)
        writer.AddCell("Category");
    writer.AddCell("Version");
    if (size)
        writer.AddCell("Size");
    if (dependencies) {
        // The count is held to the entries that exist, and both indexes are checked before use. An
        // entry without a usable name still gets its cell, perhaps an empty one, so that the
        // headings after it keep their places.
        const size_t count = std::min<size_t>(kinds.m_count, kinds.m_entries.size());
        for (size_t i = 0; i < count; ++i) {
            const Kivo::Product::SDependencyEntry& entry = kinds.m_entries[i];
            wxString header;
            if (entry.m_nameIndex >= 0 && size_t(entry.m_nameIndex) < kinds.m_names.size())
                header = kinds.m_names[size_t(entry.m_nameIndex)];
            if (kinds.m_hasLabels && entry.m_labelIndex >= 0 && size_t(entry.m_labelIndex) < kinds.m_labels.size())
                header << " " << kinds.m_labels[size_t(entry.m_labelIndex)];
            writer.AddCell(header);
        }
    }
    writer.AddCell("Info");
    writer.EndRow();

    const Kivo::FileManager::Util::CCommandRef ref(m_command);
    for (const auto& [location, file] : partition.GetFileMap()) {
        if (!file)
            continue;
        writer.BeginRow();
        // A file is shown under the partition its own location names; the partition being exported
        // stands in when that index is not valid.
        const wxString partitionName = ref.IsValidPartition(location.m_partition)
                                           ? m_command->GetPartitionConst(location.m_partition).GetName()
                                           : partition.GetName();
        writer.AddCell(partitionName);
        // A bank outside the partition's list gives an empty cell instead of an out-of-range read,
        // and the row keeps its width.
        writer.AddCell(location.m_bank >= 0 && uint32_t(location.m_bank) < info.m_banks.size()
                           ? info.m_banks[size_t(location.m_bank)].GetLabel()
                           : wxString());
        writer.AddCell(m_description->FormatLocation(uint32_t(location.m_location)));
        writer.AddCell(file->GetName());
        if (category) {
            // The category number is looked up in the description of the file's own partition when
            // it has one, since that need not be the partition being exported.
            const Kivo::Product::SPartition* own = ExportDescription(file->GetPartition() >= 0 ? file->GetPartition()
                                                                                        : int32_t(m_partition));
            writer.AddCell(own ? own->LookupCategoryName(uint32_t(file->GetCategory())) : wxString());
        }
        writer.AddCell(FormatVersion(uint32_t(file->GetVersion())));
        if (size)
            writer.AddCell(FormatSize(file->GetSize(), info.m_blockSize, info.m_fileOverhead));
        if (dependencies) {
            for (const SDepSpec& entry : file->GetDependencies())
                writer.AddCell(GetDependencyText(entry, partitionName));
        }
        writer.AddCell(GetInfoText(*file));
        writer.EndRow();
    }
    writer.EndDocument();
}

// The prefix appears just for a dependency that is present but leads to no file. One that is not
// present keeps its plain text, as it has nothing to be found.
wxString CExportCSV::GetDependencyText(const SDepSpec& entry, const wxString& partitionName) const
{
    const Kivo::FileManager::Util::CDependency dependency(m_command, &entry, partitionName, "sound");
    wxString text;
    if (dependency.IsPresent() && !dependency.FindFile())
        text = "Not found: ";
    text << dependency.GetText();
    return text;
}

// The first call builds the whole table and later calls only look names up. The table is never
// refreshed, so an object of this class must not outlive a change to the files; WriteList makes a
// new one for each list.
int32_t CExportCSV::CountUsers(const wxString& name) const
{
    if (!m_users) {
        m_users.emplace();
        const Kivo::FileManager::Util::CCommandRef ref(m_command);
        const int32_t home = int32_t(m_partition);
        // With an invalid partition index the table stays empty but counts as built, so every name
        // then gives 0.
        if (ref.IsValidPartition(home)) {
            const wxString homeName = m_command->GetPartitionConst(home).GetName();
            std::vector<std::string> named;
            for (int32_t i = 0; i < ref.GetPartitionCount(); ++i) {
                const CPartition& users = m_command->GetPartitionConst(i);
                if (!users.GetBanks().HasDependencyLists())
                    continue;
                for (const auto& entry : users.GetFileMap()) {
                    const CFile* user = entry.second;
                    // Files whose dependency lists have not been read are left out, since their
                    // records cannot be counted.
                    if (!user || user->GetValidity() != Kivo::Protocol::FileTransfer::kDepsRead)
                        continue;
                    // Each user counts once for every name it refers to.
                    named.clear();
                    for (const SDepSpec& record : user->GetDependencies()) {
                        if (record.m_state == Kivo::FileManager::Util::kDepNone || record.m_partition != home)
                            continue;
                        const Kivo::FileManager::Util::CDependency dependency(m_command, &record, homeName, wxString());
                        named.push_back(dependency.GetText().utf8_string());
                    }
                    // Sorting brings equal names together so that unique can drop the repeats. A
                    // file that refers to "Grand" twice and "Bell" once adds 1 to each, not 2 to
                    // "Grand".
                    std::sort(named.begin(), named.end());
                    named.erase(std::unique(named.begin(), named.end()), named.end());
                    for (const std::string& key : named)
                        ++(*m_users)[key];
                }
            }
        }
    }
    const auto found = m_users->find(name.utf8_string());
    return found == m_users->end() ? 0 : found->second;
}

// The first case that applies decides the text: a nonzero status, then for a partition without the
// dependency flag the number of users, and for the others the state of the file's own
// dependencies. An empty result means that nothing is wrong or worth telling.
wxString CExportCSV::GetInfoText(const CFile& file) const
{
    const Kivo::FileManager::Util::CCommandRef ref(m_command);
    const int32_t index = file.GetPartition() >= 0 ? file.GetPartition() : int32_t(m_partition);
    if (!ref.IsValidPartition(index))
        return ExportStatusText(file.GetStatus());
    const CPartition& partition = m_command->GetPartitionConst(index);
    const Kivo::Product::SPartition* description =
        index == int32_t(m_partition) && m_description ? m_description : ExportDescription(index);
    if (file.GetStatus() != 0 || !description)
        return ExportStatusText(file.GetStatus());
    if (!partition.GetBanks().HasDependencyFlag()) {
        int32_t count = 0;
        // The prepared table covers just the names of the exported partition. A file that belongs
        // to another one is counted by GetUsers, with a search of its own.
        if (index == int32_t(m_partition)) {
            count = CountUsers(file.GetName());
        } else {
            Kivo::FileManager::TLocations users;
            Kivo::FileManager::Util::GetUsers(ref, file.GetFileLocation(), users);
            count = int32_t(users.size());
        }
        if (count == 0)
            return "Unused";
        // The "s" is added for any count but 1: with the noun "program", 1 gives "Used by 1
        // program" and 3 gives "Used by 3 programs".
        return wxString::Format("Used by %d %s%s", int(count), description->GetContentNoun(), count == 1 ? "" : "s");
    }
    // This comes before the split into found and missing, so no missing count is reported from a
    // list that is not ready.
    if (file.GetValidity() != 0)
        return "WARNING: Sound dependencies not initialized!";
    Kivo::Protocol::FileTransfer::TDepList found;
    Kivo::Protocol::FileTransfer::TDepList missing;
    Kivo::FileManager::Util::SplitDependencies(ref, file, found, missing);
    if (!missing.empty())
        return wxString::Format("WARNING: %s is missing %d %s", description->GetItemNoun(), int(missing.size()),
                                description->GetFileNounPlural());
    return ExportStatusText(0);
}

}  // namespace Export

CExport::CExport(Kivo::FileManager::ICommandEx* command, IFeature* handler)
{
    m_command = command;
    m_handler = handler;
}

void CExport::Status(const wxString& text) { m_handler->SetStatusText(this, text); }

void CExport::Progress(double percent)
{
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = percent;
    m_handler->SetPercent(this, record);
}

// Returns 0 in every case, also when the user picks no folder or the refresh is refused; the
// outcome shows in the state and the status text. OnFeatureStarted is sent only for an accepted
// refresh, and End sends the matching OnFeatureFinished.
int32_t CExport::Start()
{
    // A refused refresh leaves nothing running, so it permits a new start just as idle does.
    // During a run the call does nothing.
    if (m_state != kIdle && m_state != kRefreshRefused)
        return 0;
    Kivo::SFolderRequest request;
    request.m_message = "Please select the folder where the exported sound lists will be placed.";
    request.m_folder = m_command->GetUploadFolder();
    request.m_windowName = "wxDirCtrl";
    wxString folder;
    if (!Kivo::GetUserPrompt().ChooseFolder(request, folder) || folder.empty())
        return 0;
    m_folder = folder;
    CStepProgress& steps = GetStepProgress();
    steps.Reset();
    // The first step is the synchronisation and the second the writing of the lists; Export moves
    // on to the second with NextStep.
    steps.AddStep(100);
    steps.AddStep(10);
    Progress(0);
    Status("Synchronizing...");
    // The flags of an earlier run must go before the refresh, or an old cancel or failure would
    // end this run without a list.
    m_syncCancelled = false;
    m_syncFailed = false;
    m_syncError.clear();
    // Every listed partition is read by the refresh, whether or not a view shows it; the
    // users of a sound live in other partitions.
    std::vector<int32_t> listed;
    for (int32_t i = 0; i < m_command->GetPartitionCount(); ++i)
        if (!IsHidden(ExportDescription(i)))
            listed.push_back(i);
    WatchPartitions(listed);
    const int32_t code = m_command->RefreshPartitionStates();
    if (code != 0) {
        UnwatchPartitions();
        m_state = kRefreshRefused;
        Status("Unable to sync: " + m_command->GetResultText(code));
        return 0;
    }
    m_state = kSynchronising;
    m_handler->OnFeatureStarted(this);
    return 0;
}

// Returning 1 asks the queue to stop, 0 lets it go on. The handler's SetPercent answers true when
// the user wants to cancel.
int32_t CExport::OnProgress(int32_t, int32_t, const SQueueProgress& progress)
{
    if (m_state != kSynchronising)
        return 0;
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = GetStepProgress().GetPercent(progress.m_stepPercent);
    record.m_rate = progress.m_rate;
    record.m_estimateValid = progress.m_estimateValid;
    record.m_remaining = progress.m_remaining;
    // A cancel asked here ends the queue with a failed step; remember it was the user's.
    if (!m_handler->SetPercent(this, record))
        return 0;
    m_syncCancelled = true;
    return 1;
}

// The synchronisation's outcome is followed so that a cancelled or failed one writes nothing.
void CExport::OnStateText(int32_t, int32_t state, const wxString& text)
{
    if (m_state != kSynchronising || (state != 4 && state != 5))
        return;
    if (!m_syncFailed) {
        m_syncFailed = true;
        m_syncError = text;
    }
}

// Kind 0 is success and needs no note, kind 1 is a cancel, and any other kind is a failure.
// Completions of other commands are passed over.
void CExport::OnCompleted(const SCommandResult& result)
{
    if (m_state != kSynchronising || result.m_command != kCmdExportRefresh || result.m_kind == 0)
        return;
    if (result.m_kind == 1) {
        m_syncCancelled = true;
    } else if (!m_syncFailed) {
        m_syncFailed = true;
        m_syncError = result.m_text;
    }
}

void CExport::OnCancel()
{
    if (m_state == kSynchronising)
        m_syncCancelled = true;
}

void CExport::OnError(const Kivo::ProtocolManager::SQueueError& error)
{
    if (m_state != kSynchronising)
        return;
    if (!m_syncFailed) {
        m_syncFailed = true;
        m_syncError = error.m_text;
    }
}

void CExport::OnProtocolManagerReady()
{
    if (m_state != kSynchronising)
        return;
    // Leaving kSynchronising first makes the callbacks ignore late reports, and keeps Start from
    // beginning a second run while the lists are written.
    m_state = kExporting;
    // The cancel is tested before the failure because a cancelled queue also reports a failed
    // step, which would otherwise be shown as an error.
    if (m_syncCancelled) {
        Status("Sound list export cancelled.");
        End();
        return;
    }
    if (m_syncFailed) {
        Status("Unable to sync: " + m_syncError);
        End();
        return;
    }
    Export();
}

// The state is idle and the partitions are unwatched before the handler is told, so a handler that
// calls Start from OnFeatureFinished is not turned away.
void CExport::End()
{
    Progress(100);
    m_state = kIdle;
    UnwatchPartitions();
    m_handler->OnFeatureFinished(this);
}

int32_t CExport::WriteList(uint32_t partition, const Kivo::Product::SPartition* description, const wxString& path,
                           wxString& reason)
{
    // A folder that already has this name cannot be replaced by a file. The reason stays empty,
    // and the message then shows the general text alone.
    if (wxDirExists(path))
        return 1;
    Kivo::FileSystem::CSafeWrite target(path);
    if (!target.IsOk()) {
        // Keeps what follows the last colon, without leading blanks: "cannot open x: Permission
        // denied" becomes "Permission denied". A text without a colon is kept whole.
        reason = target.GetErrorText().AfterLast(':').Trim(false);
        return 1;
    }
    Kivo::FileManager::Format::CFormatStreamHTML writer(target.Stream(), wxString());
    Export::CExportCSV table(partition, m_command, description);
    int32_t result = table.Write(writer);
    // Commit runs only after a complete table. When it fails, the result becomes 2, the same as
    // for a failed write, and the lines below choose which object has the reason.
    if (result == 0 && !target.Commit())
        result = 2;
    if (result == 2 && target.Output().HasFailed())
        reason = target.Output().GetErrorText();
    else if (result == 2)
        reason = target.GetErrorText().AfterLast(':').Trim(false);
    return result;
}

// One failed list does not stop the others: failures are gathered as pairs of path and text at
// equal positions and shown in a single message at the end.
void CExport::Export()
{
    Status("Exporting...");
    GetStepProgress().NextStep();
    wxArrayString failedPaths;
    wxArrayString failedTexts;
    bool cancelled = false;
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    const wxString model = Export::SafeNamePart(product ? product->GetName() : wxString());
    // The date is read once, so all the lists of a run carry the same one. A file is named like
    // "Model Samples 2024-05-01.html".
    const wxString date = Kivo::GetClock().LocalTime().Format("%Y-%m-%d");
    for (int32_t i = 0; i < m_command->GetPartitionCount(); ++i) {
        const Kivo::Product::SPartition* description = ExportDescription(i);
        if (IsHidden(description))
            continue;
        wxString name = model;
        name << " " << Export::SafeNamePart(m_command->GetPartitionConst(i).GetName()) << " " << date << ".html";
        wxString path = m_folder;
        if (!path.EndsWith(wxFileName::GetPathSeparator()))
            path << wxFileName::GetPathSeparator();
        path << name;
        if (wxFileExists(path)) {
            // No skips this list and goes on with the next partition. Cancel, or any answer other
            // than Yes, ends the loop; lists written before it stay in the folder.
            const int answer = Kivo::GetUserPrompt().MessageBox(
                wxString::Format("File %s does already exist. Do you wish to overwrite it?", path),
                "Export Sound Lists", wxYES_NO | wxCANCEL | wxICON_QUESTION);
            if (answer == wxNO)
                continue;
            if (answer != wxYES) {
                cancelled = true;
                break;
            }
        }
        wxString reason;
        const int32_t result = WriteList(uint32_t(i), description, path, reason);
        if (result != 0) {
            failedPaths.Add(path);
            failedTexts.Add(reason.empty() ? ExportResultText(result) : ExportResultText(result) + " (" + reason + ")");
        }
    }
    if (cancelled) {
        Status("Sound list export cancelled.");
    } else if (failedPaths.empty()) {
        Status("Sound lists exported successfully");
    } else {
        Status("Sound list export failed.");
        wxString message = "Unable to export sound lists:\n\n";
        for (size_t j = 0; j < failedPaths.size(); ++j)
            message << wxString::Format("%s%s: %s", j == 0 ? "" : "\n", failedPaths[j], failedTexts[j]);
        message << "\n\nMake sure you close any application that might use these files, and try again.";
        m_handler->ShowError(this, message, "Sound List Export Failed");
    }
    End();
}

}  // namespace Kivo::FileManager::Feature
