/*
 * Plans which missing sounds the library can supply, makes room for them and gets each one onto
 * the instrument, at once or after a download or conversion. Restore runs these stages in order
 * and returns once the transfers are started, so later results arrive through callbacks: a
 * finished download reaches OnTransferReady by way of m_events, a finished conversion reaches
 * OnTranscodeDone. The size methods share RoundToAllocation, so that need and room are compared in
 * allocation blocks. Planning fills m_suggestions and MakeRoom reads it. SetCommand must have
 * supplied a command before Restore can do anything.
 */
#include "kivo/filemanager/util/Restore.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/filename.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filesystem/File.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::FileManager::Util {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::SoundLibrary::CSoundLibrary;

namespace {

// An arrival from the library's worker; carries nothing.
wxDEFINE_EVENT(EVT_RESTORE_FILE_ARRIVED, wxThreadEvent);
wxDEFINE_EVENT(EVT_RESTORE_FILE_FAILED, wxThreadEvent);

}  // namespace

// Members are initialised in declaration order, so m_library already holds the given or the
// process-wide library when m_transfers receives it; keep it declared first.
CRestore::CRestore(IRestore* owner, std::unique_ptr<ISuggestedFileList> suggestions, IAutoDeleteDialog* dialog,
                   CSoundLibrary* library, TTranscodeJobFactory jobs)
    : m_owner(owner),
      m_library(library ? library : CSoundLibrary::GetInstance()),
      m_dialog(dialog),
      m_converter(std::make_unique<CTranscodeHelper>(this, std::move(jobs))),
      m_transfers(std::make_unique<CTransferHelper>(this, m_library)),
      m_suggestions(std::move(suggestions))
{
    m_events.Bind(EVT_RESTORE_FILE_ARRIVED, &CRestore::OnTransferReady, this);
    m_events.Bind(EVT_RESTORE_FILE_FAILED, &CRestore::OnDownloadFailed, this);
}

CRestore::~CRestore()
{
    // The helper withdraws from the library: no worker call queues to m_events after this,
    // and m_events drops what was queued when it goes.
    m_transfers.reset();
    m_converter.reset();
}

void CRestore::ExcludeFromSuggestions(const CPartition& partition, std::set<wxString> names)
{
    m_suggestions->Exclude(m_command, partition, std::move(names));
}

bool CRestore::SuggestFiles(int32_t partition, std::set<SFileLocation> wanted, int64_t amount)
{
    return m_suggestions->Build(partition, std::move(wanted), amount) != 0;
}

bool CRestore::IsValidPartition(int32_t partition) const
{
    return m_command && CCommandRef(m_command).IsValidPartition(partition);
}

wxString CRestore::ModelPartitionName(int32_t partition) const
{
    const Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(partition));
    return model ? model->GetName() : wxString();
}

int64_t CRestore::RoundToAllocation(int32_t partition, int64_t bytes)
{
    if (bytes < 0 || !IsValidPartition(partition))
        return -1;
    const SPartitionInfo& info = m_command->GetPartitionConst(partition).GetDescriptor();
    // The overhead is added before rounding up. With 1000 bytes, an overhead of 30 and blocks of
    // 512, the total is 1030, and (1030 + 511) / 512 = 3 blocks give 1536. A block size of zero
    // returns the plain total, which avoids a division by zero.
    const uint64_t total = uint64_t(bytes) + info.m_fileOverhead;
    if (info.m_blockSize == 0)
        return int64_t(total);
    const uint64_t blockSize = info.m_blockSize;
    return int64_t((total + blockSize - 1) / blockSize * blockSize);
}

int64_t CRestore::GetRoom(int32_t partition)
{
    if (!IsValidPartition(partition))
        return 0;
    const CPartition& model = m_command->GetPartitionConst(partition);
    const SPartitionUsage& usage = model.GetUsage();
    // Negative counts are taken as zero, and the cast makes the addition 64-bit. With 3 free and 2
    // deleted blocks of 512 bytes the room is 2560.
    const int64_t blocks = std::max(usage.m_freeBlocks, 0) + int64_t(std::max(usage.m_deletedBlocks, 0));
    return blocks * int64_t(model.GetDescriptor().m_blockSize);
}

int64_t CRestore::GetLibraryFileSize(const wxString& name)
{
    const int32_t partition = CSoundLibrary::GetPartitionIndex(m_library->GetManager(), name);
    return partition == -1 ? -1 : GetLibraryFileSizeIn(name, partition);
}

int64_t CRestore::GetLibraryFileSizeIn(const wxString& name, int32_t partition)
{
    const wxString url = m_library->GetFileUrl(name);
    if (url.empty())
        return -1;
    int64_t size = m_library->GetFileSize(url);
    if (size < 0)
        return -1;  // known to the library, size unknown
    // The estimate comes before the rounding because the instrument stores the converted file, so
    // that size decides the block count.
    if (CTranscodeHelper::NeedsConversion(url))
        size = CTranscodeHelper::EstimateConvertedSize(url, size);
    return RoundToAllocation(partition, size);
}

int64_t CRestore::GetLocalFileSize(const wxString& path)
{
    if (!Kivo::FileSystem::FileExists(path))
        return -1;
    const wxULongLong read = wxFileName::GetSize(path);
    if (read == wxInvalidSize)
        return -1;
    int64_t size = int64_t(read.GetValue());
    if (CTranscodeHelper::NeedsConversion(path))
        size = CTranscodeHelper::EstimateConvertedSize(path, size);
    const int32_t partition = CSoundLibrary::GetPartitionIndex(m_library->GetManager(), path);
    return partition == -1 ? -1 : RoundToAllocation(partition, size);
}

// Sends all locations in one request and runs the application's pending events before returning.
// Any non-zero answer, or having no command, becomes 2.
int32_t CRestore::DeleteSuggestedFiles()
{
    TLocations locations;
    for (const CFile* file : m_suggestions->GetFiles())
        locations.push_back(file->GetFileLocation());
    const int32_t refused = m_command ? m_command->Delete(locations) : 2;
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
    return refused != 0 ? 2 : 0;
}

int32_t CRestore::Restore(const TMissing& missing, const TSelected& selected, int32_t current)
{
    if (!m_command)
        return kRestoreFailed;

    // Keyed by partition so that need and room are compared once for each partition. Names without
    // a library URL go to unknown and do not stop the rest.
    TPlan plan;
    std::set<wxString> unknown;
    for (const auto& [name, partition] : missing) {
        const wxString url = m_library->GetFileUrl(name);
        if (url.empty())
            unknown.insert(name);
        else
            plan[partition][name] = url;
    }

    // Leftovers of an earlier call would otherwise make the test for suggestions further down open
    // the auto-delete step without need.
    m_suggestions->Clear();
    for (const auto& [partition, names] : plan) {
        // 64-bit sums; a file whose size is unknown is left out.
        int64_t needed = 0;
        for (const auto& entry : names) {
            const int64_t size = GetLibraryFileSizeIn(entry.first, partition);
            if (size > 0)
                needed += size;
        }
        // An exact fit needs no deletion: 2560 bytes into a room of 2560 pass, 3072 ask for
        // suggestions.
        if (IsValidPartition(partition) && needed > GetRoom(partition))
            BuildSuggestions(selected, partition, needed);
    }

    if (!unknown.empty()) {
        wxString list;
        for (const wxString& name : unknown)
            list += name + "\n";
        Kivo::GetUserPrompt().MessageBox(
            "The following missing dependencies could not be found in the Sound Library \n\n" + list, wxString(),
            wxOK | wxICON_INFORMATION);
    }

    if (!m_suggestions->GetFiles().empty()) {
        if (const int32_t stop = MakeRoom(current))
            return stop;
    }

    // Stops at the first file that cannot be started; those already sent or queued are not taken
    // back. A plan left empty because every name was unknown still ends in kRestoreStarted.
    for (const auto& [partition, names] : plan) {
        const wxString partitionName = ModelPartitionName(partition);
        for (const auto& entry : names) {
            if (!RestoreFile(entry.second, partitionName))
                return kRestoreFailed;
        }
    }
    return kRestoreStarted;
}

// Asks twice, first with the dialog and then with a yes/no box whose default is No. A missing or
// cancelled dialog gives kRestoreFailed, while No gives kRestoreDeleteRefused and a text to the
// owner, so a caller can tell the two apart.
int32_t CRestore::MakeRoom(int32_t current)
{
    const Kivo::Product::SPartition& nouns = ModelPartition(current);
    const int answer = m_dialog ? m_dialog->ShowModal(*this, m_suggestions->Clone(), nouns.GetItemNoun(),
                                                      nouns.GetFileNounPlural())
                                : wxID_CANCEL;
    if (answer != wxID_OK)
        return kRestoreFailed;
    if (Kivo::GetUserPrompt().MessageBox(BuildDeleteQuestion(), "Delete", wxYES_NO | wxNO_DEFAULT) != wxYES) {
        m_owner->OnRestoreText("Delete cancelled");
        return kRestoreDeleteRefused;
    }
    DeleteSuggestedFiles();
    return 0;
}

// A single file is named; otherwise the count is followed by the nouns of the requested
// partitions, joined with a slash. Three files over two partitions with the nouns Program and
// Sample end in "these 3 Programs/Samples?".
wxString CRestore::BuildDeleteQuestion() const
{
    const std::vector<const CFile*> files = m_suggestions->GetFiles();
    wxString question = "Are you sure you want to delete ";
    if (files.size() == 1)
        return question + files.front()->GetName() + "?";
    question += wxString::Format("these %zu ", files.size());
    wxString nouns;
    for (int32_t partition : m_suggestions->GetRequestedPartitions()) {
        if (!nouns.empty())
            nouns += "/";
        nouns += ModelPartition(partition).GetItemNoun() + "s";
    }
    return question + nouns + "?";
}

// Protects what the selected files depend on: a dependency found in the target partition goes on
// the exclusion list, which must be set before Build picks files. A selected file that cannot be
// located, or whose dependencies cannot be split, is passed over without stopping the others.
int32_t CRestore::BuildSuggestions(const TSelected& selected, int32_t partition, int64_t needed)
{
    if (!m_command)
        return kRestoreFailed;
    const CCommandRef command(m_command);
    std::set<wxString> protectedNames;
    const bool validTarget = command.IsValidPartition(partition);
    for (const SFileLocation& location : selected) {
        if (!validTarget || !command.IsValidPartition(location.m_partition))
            continue;
        CFile* file = nullptr;
        if (command.GetPartition(location.m_partition).GetFileAtLocation(location, file) != 0 || !file)
            continue;
        Kivo::Protocol::FileTransfer::TDepList found;
        Kivo::Protocol::FileTransfer::TDepList missing;
        if (SplitDependencies(command, *file, found, missing) != 0)
            continue;
        for (const auto& spec : found) {
            // Names are Windows-1252 bytes, whatever the locale.
            CFile* used = nullptr;
            if (command.GetPartition(partition).GetFile(GetDependencyName(spec), used, false) == 0 && used)
                protectedNames.insert(used->GetName());
        }
    }
    if (validTarget)
        ExcludeFromSuggestions(command.GetPartition(partition), std::move(protectedNames));
    m_suggestions->Build(partition, {}, needed);
    return 0;
}

// True means sent or under way, not arrived: a file still to be fetched is queued with its size,
// and its outcome comes later through OnFileDownloaded.
bool CRestore::RestoreFile(const wxString& url, const wxString& partitionName)
{
    if (m_library->IsDownloaded(url))
        return SendToInstrument(url, SFileLocation());
    STransferItem item;
    item.m_url = url;
    item.m_partitionName = partitionName;
    item.m_size = m_library->GetFileSize(url);
    // The item waits before the download can report.
    m_transfers->EnqueueTransfer(item);
    m_transfers->Add(url, 1);
    return true;
}

bool CRestore::SendToInstrument(const wxString& url, SFileLocation location)
{
    if (m_library->IsOnInstrument(url))
        return true;
    const wxString path = m_library->GetDataPath(url);
    CLocalFileCollection files;
    files.Add(path);
    // A started conversion counts as success here because OnTranscodeDone sends the converted
    // files later. Only kNothingToConvert goes on to the direct transfer.
    const int asked = m_converter->AskConvert(files, true);
    if (asked == kConversionStarted)
        return true;
    if (asked != kNothingToConvert || !m_library->IsDownloaded(url))
        return false;
    wxString refusal;
    if (m_library->TransferToInstrument(url, location, &refusal))
        return true;
    Kivo::GetUserPrompt().MessageBox(LibraryRestoreErrorText(wxFileName(path).GetFullName(), refusal),
                                     "Restore error", wxOK | wxICON_ERROR);
    return false;
}

// The handler takes ownership of the queued event. Success carries no URL, since OnTransferReady
// asks m_transfers which items are ready.
void CRestore::OnFileDownloaded(const wxString& url, bool failed)
{
    if (failed) {
        auto* event = new wxThreadEvent(EVT_RESTORE_FILE_FAILED);
        event->SetString(url.Clone());  // nothing shared with the worker thread
        wxQueueEvent(&m_events, event);
        return;
    }
    wxQueueEvent(&m_events, new wxThreadEvent(EVT_RESTORE_FILE_ARRIVED));
}

void CRestore::OnDownloadFailed(wxThreadEvent& event)
{
    const wxString path = m_library->GetDataPath(event.GetString());
    m_owner->OnRestoreText(LibraryRestoreErrorText(wxFileName(path).GetFullName(), "the download failed"));
}

// Handles whatever items are ready, not just the one that raised the event, so a later event may
// find nothing left. m_replace selects replacement at the item's location instead of an ordinary
// send.
void CRestore::OnTransferReady(wxThreadEvent&)
{
    for (STransferItem& item : m_transfers->TakeReady()) {
        if (!m_library->IsDownloaded(item.m_url))
            continue;
        if (item.m_replace)
            m_library->ReplaceOnInstrument(item.m_location, item.m_url);
        else
            SendToInstrument(item.m_url, item.m_location);
    }
}

void CRestore::OnTranscodeDone(int32_t result, CLocalFileCollection& files)
{
    if (result != 0) {
        m_owner->OnRestoreText("Transcode failed");
        return;
    }
    for (auto it = files.Begin(); it != files.End(); ++it) {
        const CLocalFileRef file = *it;
        const wxString url = "file://" + file->GetFullName();
        if (!m_library->IsDownloaded(url))
            m_library->AddToLocalCache(file->GetFullPath());
        if (m_library->IsOnInstrument(url))
            continue;
        SFileLocation unset;
        if (!m_library->TransferToInstrument(url, unset)) {
            Kivo::GetUserPrompt().MessageBox(wxString::Format("Unable to repair %s", file->GetName()),
                                             "Repair error", wxOK | wxICON_ERROR);
        }
    }
}

void CRestore::OnTranscodeText(const wxString& text)
{
    m_owner->OnRestoreText(text);
}

void CRestore::OnTranscodeProgress(uint32_t percent)
{
    // While files still wait for their download, the progress is theirs, not the job's.
    if (m_transfers->GetQueueCount() == 0)
        m_owner->OnRestoreProgress(percent);
}

// The name kick.wav with the reason "the download failed" gives "Unable to restore kick.wav: the
// download failed"; without a reason the colon is dropped too.
wxString LibraryRestoreErrorText(const wxString& name, const wxString& reason)
{
    return reason.empty() ? "Unable to restore " + name : "Unable to restore " + name + ": " + reason;
}

}  // namespace Kivo::FileManager::Util
