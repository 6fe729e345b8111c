// Drops on the librarian: archives unzipped, older programs converted, samples transcoded,
// the substitute question and the download of what was dropped; the restore of missing
// dependencies and the progress of the archive and helper work.
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"

#include "kivo/app/ui/DlgMsg.h"

#include <algorithm>

#include <wx/app.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/filemanager/util/autodelete/ui/AutoDeleteDialog.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/feature/ProgramConversion.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/RestoreQueue.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::CFile;

// --- drops, archive and helper progress ----------------------------------------------

wxDragResult CLibrarianCtrl::DropFiles(const SFileLocation& location, wxFileDataObject& data, wxDragResult proposed)
{
    // A second drop would overwrite the files and location of the one still handled.
    if (m_dropBusy || m_transcoding)
        return wxDragNone;
    Kivo::FileManager::CLocalFileCollection files;
    Kivo::FileManager::CLocalFileCollection::AddPaths(data.GetFilenames(), files);
    // An empty collection is refused before any member changes, so the panel stays ready for the
    // next drop.
    if (files.GetCount() == 0)
        return wxDragNone;
    // Files and location are copied into members because the handling starts after this call has
    // returned, when the drag's data object can no longer be relied on.
    m_droppedFiles = files;
    m_dropLocation = location;
    // Set before the timer starts and cleared in OnDeferredDrop, so a drop arriving in the waiting
    // time or during the handling is refused at the top of DropFiles.
    m_dropBusy = true;
    // Handled a moment later from a timer the panel owns, so the drag ends before any
    // dialog and nothing arrives once the panel is gone.
    if (!m_dropTimer)
        m_dropTimer = Kivo::GetClock().CreateTimer([this] { OnDeferredDrop(); });
    m_dropTimer->StartOnce(kDeferredDropMs);
    // Only a provisional answer for the drag source: nothing has been unzipped, asked or
    // downloaded yet. The real outcome follows with EVT_LIBRARIAN_DROP_ENDED.
    return proposed;
}

void CLibrarianCtrl::OnDeferredDrop()
{
    // The handling works on its own copy, since Unzip replaces the collection's content in place,
    // and the member is already empty while dialogs are open.
    Kivo::FileManager::CLocalFileCollection files = m_droppedFiles;
    m_droppedFiles.Clear();
    const wxDragResult result = HandleDroppedFiles(m_dropLocation, files, wxDragCopy);
    // Cleared only after the handling returns. The unzip yields to the event loop and the
    // questions run modal loops, so other events can be dispatched in between.
    m_dropBusy = false;
    // When a background conversion has started, OnTranscodeDone reports the end instead. Sending
    // the event here too would announce the end of a drop that is still waiting for its download.
    if (!m_transcoding)
        SendEvent(EVT_LIBRARIAN_DROP_ENDED, false, int(result));
}

void CLibrarianCtrl::NotifyActivated() { SendEvent(EVT_LIBRARIAN_ACTIVATE, false); }

// Runs the stages of a drop in a fixed order: unzip, convert programs, fill the restore queue,
// transcode samples, then download. Each stage works on the output of the one before, and a
// cancelled or failed stage ends the drop. If samples go to the background, the returned result is
// provisional and OnTranscodeDone carries on with the download.
wxDragResult CLibrarianCtrl::HandleDroppedFiles(const SFileLocation& location,
                                                Kivo::FileManager::CLocalFileCollection& files, wxDragResult result)
{
    NotifyActivated();
    // Only a single dropped archive is unpacked, whatever the case of its extension. Two archives,
    // or an archive next to other files, pass through as ordinary files.
    if (files.GetCount() == 1 && files.At(0)->GetExt().CmpNoCase("zip") == 0) {
        // A failed or cancelled unzip ends the drop; the archive itself is not downloaded.
        const int unzipped = Unzip(files);
        if (unzipped == Kivo::Zip::kZipCancelled)
            return wxDragCancel;
        if (unzipped != Kivo::Zip::kZipOk)
            return wxDragError;
    }

    // Stored programs and bundles of older models are converted first (for the current
    // model, by the installed conversion); the rest goes as it is.
    auto* conversion = Kivo::TService<Kivo::FileManager::Feature::IProgramConversion>::Get();
    // The files are split by extension. Without a conversion service every file lands in direct
    // and toConvert stays empty, which is why the later uses of conversion need no null check of
    // their own.
    Kivo::FileManager::CLocalFileCollection toConvert;
    Kivo::FileManager::CLocalFileCollection direct;
    for (uint32_t i = 0; i < files.Size(); ++i) {
        const Kivo::FileManager::CLocalFileRef file = files.At(i);
        if (!file)
            continue;
        if (conversion && conversion->CanConvert(file->GetExt()))
            toConvert.AddRef(file);
        else
            direct.AddRef(file);
    }
    if (toConvert.Size() > 0) {
        const Kivo::Product::SPartition* descriptor = ModelPartition(m_partition);
        const wxString noun = descriptor ? descriptor->GetItemNoun() : m_viewSettings.m_itemNoun;
        // Results 0 and 1 both let the drop go on; anything above 1 ends it as cancelled. From
        // here on only direct is transcoded and downloaded, so what the conversion contributes has
        // to be in it by now.
        if (conversion->Convert(noun, toConvert, direct) > 1) {
            SetStatusText("Conversion cancelled.");
            return wxDragCancel;
        }
    }

    // Remembered for the restore of missing dependencies once they are on the instrument.
    auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
    // Filled after the conversion, so the queue is set from the collection that is going to be
    // downloaded and not from the files as they were dropped.
    queue.Set(direct);
    for (uint32_t i = 0; i < toConvert.Size(); ++i) {
        // A converted bundle that leaves its sounds to the library restores them unasked.
        if (conversion->LeavesSoundsToLibrary(toConvert.At(i)->GetExt()))
            queue.SetAutoRestore();
    }

    switch (m_transcoder->AskConvert(direct, false)) {
    case Kivo::FileManager::Util::kNothingToConvert: {
        // AskConvert found nothing to transcode, so the download happens within this call. The
        // library is offered the files afterwards, whatever the answer was.
        const wxDragResult answer = DownloadDropped(location, direct, result);
        HandToLibrary(direct);
        return answer;
    }
    case Kivo::FileManager::Util::kConversionStarted:
        // OnTranscodeDone receives files but no location, so the target has to be kept here.
        // m_transcoding also takes over the guard: m_dropBusy is cleared as soon as this method
        // returns to OnDeferredDrop, yet new drops must stay refused until the job is done.
        m_dropLocation = location;
        m_transcoding = true;
        return result;
    case Kivo::FileManager::Util::kConversionDeclined:
        return wxDragCancel;
    default:
        // The transcoder has shown its error text through OnTranscodeText.
        return wxDragError;
    }
}

// Second half of a drop whose samples were transcoded: it downloads the resulting files to the
// remembered location and sends the end event that OnDeferredDrop held back. Both the failing and
// the succeeding path send it.
void CLibrarianCtrl::OnTranscodeDone(int32_t result, Kivo::FileManager::CLocalFileCollection& files)
{
    m_transcoding = false;
    if (result != 0) {
        SetStatusText("An error occured: File convert failed!");
        SendEvent(EVT_LIBRARIAN_DROP_ENDED, false, int(wxDragError));
        return;
    }
    // The download, with its possible substitute question, is evaluated as the argument, so the
    // event goes out after it and carries its result.
    SendEvent(EVT_LIBRARIAN_DROP_ENDED, false, int(DownloadDropped(m_dropLocation, files, wxDragCopy)));
}

void CLibrarianCtrl::SetTranscodeJobFactory(Kivo::FileManager::Util::TTranscodeJobFactory factory)
{
    // The whole helper is replaced, and with it the job the panel may have been waiting for. The
    // mark is reset so that drops are not refused on behalf of the old helper.
    m_transcoder = std::make_unique<Kivo::FileManager::Util::CTranscodeHelper>(this, std::move(factory));
    m_transcoding = false;
}

void CLibrarianCtrl::HandToLibrary(const Kivo::FileManager::CLocalFileCollection& files)
{
    // Only the library the program runs with; none is made here.
    auto* library = Kivo::TService<Kivo::SoundLibrary::CSoundLibrary>::Get();
    // Files are added only if a library is registered and its ImportDroppedFiles returns 0;
    // otherwise nothing happens.
    if (library && library->ImportDroppedFiles() == 0)
        library->AddDroppedFiles(files);
}

// --- restore of missing dependencies ----------------------------------------------------

void CLibrarianCtrl::OnRestore(wxCommandEvent& event)
{
    // Any other value, such as the default 0, asks for the full restore with its fallbacks.
    if (event.GetInt() != kRestoreDroppedOnly) {
        RestoreMissing();
        return;
    }
    // The list update's own event: the dropped files only. When they miss nothing the
    // queue has been emptied and nothing else is restored.
    if (Kivo::FileManager::Util::CRestoreQueue::Get().Size() > 0)
        (void)RestoreDroppedFiles();
}

void CLibrarianCtrl::RestoreMissing()
{
    // RestoreDroppedFiles returns true even when the user declines, so a "No" ends the command
    // here instead of falling through to a restore of the selection or the partition. It returns
    // false only when the dropped files miss nothing.
    if (Kivo::FileManager::Util::CRestoreQueue::Get().Size() > 0 && RestoreDroppedFiles())
        return;
    std::vector<SFileLocation> selection;
    m_fileList->GetSelectedLocations(selection);
    if (!selection.empty()) {
        RestoreSelection();
        return;
    }
    (void)RunRestore(m_missingAll, {});
}

// Finds the dropped files again on the instrument by name, collects the dependencies they lack and
// restores those, asking first unless the queue is marked for automatic restore. Returns true if
// something was missing, whether or not it was restored. The queue is cleared on every path, so
// one drop leads to at most one question.
bool CLibrarianCtrl::RestoreDroppedFiles()
{
    auto& queue = Kivo::FileManager::Util::CRestoreQueue::Get();
    const std::set<wxString> names = QueuedNames();
    TSelected files;
    TMissing missing;
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    for (const auto& [location, file] : m_files) {
        // The match is by name alone, because the queue does not know where a file ended up. A
        // file of the same name in another bank is therefore included as well.
        if (names.count(file->GetName()) == 0)
            continue;
        files.insert(location);
        // Without the command interface no dependency can be looked up; missing then stays empty
        // and the method returns false.
        if (m_commandEx == nullptr)
            continue;
        Kivo::Protocol::FileTransfer::TDepList found;
        Kivo::Protocol::FileTransfer::TDepList absent;
        if (Kivo::FileManager::Util::SplitDependencies(ref, *file, found, absent) != 0)
            continue;
        for (const auto& record : absent) {
            // A record can name a partition this instrument does not have. It is skipped before
            // the index is used for the model and the descriptor below.
            if (!ref.IsValidPartition(record.m_partition))
                continue;
            auto* model = ModelPartition(record.m_partition);
            const wxString partitionName =
                m_commandEx->GetPartitionConst(record.m_partition).GetDescriptor().m_name;
            const Kivo::FileManager::Util::CDependency dependency(m_commandEx, &record, partitionName,
                                                                  model ? model->GetItemNoun() : wxString());
            // The partition stored is that of the missing dependency, not that of the dropped
            // file: a file in partition 0 that lacks something from partition 2 adds an entry with
            // 2.
            missing.emplace(dependency.GetText(), record.m_partition);
        }
    }
    if (missing.empty()) {
        queue.Clear();
        return false;
    }
    if (queue.IsAutoRestore()) {
        // Mark and queue are cleared before the restore runs, so a list update during the restore
        // finds an empty queue in OnRestore and does not start a second one.
        queue.ClearAutoRestore();
        queue.Clear();
        (void)RunRestore(missing, files);
        return true;
    }
    const int answer =
        Kivo::GetUserPrompt().MessageBox("The dropped files have missing dependencies. Do you want to try to restore them?",
                                         "Restore missing files", wxYES_NO | wxICON_QUESTION);
    queue.Clear();
    if (answer == wxYES)
        (void)RunRestore(missing, files);
    return true;
}

// Uses the missing entries already gathered per file in m_missingByFile. A selected file without
// an entry still joins the file set but adds nothing to restore.
void CLibrarianCtrl::RestoreSelection()
{
    std::vector<SFileLocation> selection;
    m_fileList->GetSelectedLocations(selection);
    TSelected files;
    TMissing missing;
    for (const auto& location : selection) {
        files.insert(location);
        const auto found = m_missingByFile.find(location);
        if (found != m_missingByFile.end())
            missing.insert(found->second.begin(), found->second.end());
    }
    (void)RunRestore(missing, files);
}

void CLibrarianCtrl::RestoreAll() { (void)RunRestore(m_missingAll, {}); }

int32_t CLibrarianCtrl::RunRestore(const TMissing& missing, const TSelected& files)
{
    // An injected run replaces everything below, so the restore helper is then not even created.
    if (m_restoreRun)
        return m_restoreRun(missing, files, m_partition);
    if (!m_restore) {
        // The helper gets only a raw pointer to the shower. Being static, the shower is shared by
        // the panels and outlives each panel's m_restore.
        static Kivo::FileManager::Util::CAutoDeleteDialogShower shower;
        m_restore = std::make_unique<Kivo::FileManager::Util::CRestore>(
            this, std::make_unique<Kivo::FileManager::Util::CSuggestedFileList>(), &shower);
    }
    // Set on every run, since the helper is kept between restores while the owner may have passed
    // a different interface through SetCommandEx.
    m_restore->SetCommand(m_commandEx);
    return m_restore->Restore(missing, files, m_partition);
}

// Extracts the first file of the collection into a new temporary folder and, on success, replaces
// the collection with the folder's content. On failure or cancellation the collection is left as
// it was.
int CLibrarianCtrl::Unzip(Kivo::FileManager::CLocalFileCollection& files)
{
    SetStatusText("Unzipping...");
    auto folder = std::make_unique<Kivo::FileSystem::CTempFolder>(0);
    // These initial values stand when there is no file or the folder cannot be created; the
    // archive's own error text replaces the general reason if it has one.
    int result = Kivo::Zip::kZipFailed;
    wxString reason = "Archive extraction error";
    if (files.GetCount() > 0 && folder->Create() == 0) {
        Kivo::Zip::CArchive archive(files.At(0)->GetFullPath(), *this);
        result = archive.Extract(folder->GetPath());
        if (!archive.GetError().empty())
            reason = archive.GetError();
    }
    if (result != Kivo::Zip::kZipOk) {
        SetStatusText("Unzip failed: " + reason);
        // Results other than success and cancellation are folded into kZipFailed, so callers have
        // three values to tell apart. The local folder object is released on this return.
        return result == Kivo::Zip::kZipCancelled ? Kivo::Zip::kZipCancelled : Kivo::Zip::kZipFailed;
    }
    SetStatusText(wxString());
    files.Clear();
    files.AddFolder(folder->GetPath(), 0);
    // The path is read before this move, which leaves folder empty. From here the panel owns the
    // folder, because the listed files are still needed by downloads that run later.
    m_unzipFolders.push_back(std::move(folder));
    return Kivo::Zip::kZipOk;
}

int32_t CLibrarianCtrl::AskSubstitute(const SFileLocation& location,
                                      const Kivo::FileManager::CLocalFileCollection& files, wxDragResult)
{
    SSubstituteCheck check;
    check.usedByOthers = m_viewSettings.Flag(SViewSettings::kUsedByOthers);
    check.organize = m_organize;
    check.slot = location.m_location;
    check.fileCount = files.GetCount();
    // The bank is checked before it indexes m_banks, since a drop need not name a valid one. A
    // slot is beyond the bank from its location count on: with 128 locations, 127 is inside and
    // 128 is beyond.
    const bool bankKnown = location.m_bank >= 0 && location.m_bank < int32_t(Kivo::FileManager::kMaxBanks);
    const bool beyond = bankKnown && location.m_location >= 0 &&
                        uint32_t(location.m_location) >= m_info.m_banks[size_t(location.m_bank)].GetLocationCount();
    const CFile* old = m_files.Find(SFileLocation(m_partition, location.m_bank, location.m_location));
    // A slot beyond the bank does not count as free although no file is found there. The question
    // can then still come up, with "(Unknown)" as the old name.
    check.slotFree = !beyond && old == nullptr;
    if (!SubstituteApplies(check))
        return 2;
    const Kivo::Product::SPartition* descriptor = ModelPartition(m_partition);
    const Kivo::FileManager::CLocalFileRef dropped = files.At(0);
    const Kivo::FileStream::CMetaData* meta = dropped->GetMetaData();
    // A file without readable metadata, or of a type the partition's model does not accept (a
    // nonzero result), is not offered as a substitute; the caller goes on to the download.
    if (descriptor == nullptr || meta == nullptr || descriptor->CheckFileType(meta->GetType()) != 0)
        return 2;
    const wxString oldName = old ? old->GetName() : wxString("(Unknown)");
    const wxString newName = dropped->GetName();
    Kivo::FileManager::TLocations users;
    if (m_commandEx == nullptr ||
        Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(m_commandEx), location, users) != 0)
        return 2;
    const wxString text = BuildSubstituteQuestion(descriptor->GetItemNoun(), descriptor->GetContentNounPlural(),
                                                  oldName, newName, users.size());
    Kivo::CDlgMsg dialog(this, text, "Substitute", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    dialog.SetButtonLabel(Kivo::kDlgMsgYes, "Substitute");
    dialog.SetButtonLabel(Kivo::kDlgMsgNo, "Just Download");
    // "Just Download" falls under default and gives 2, the same answer as when no question was
    // asked, so DownloadDropped treats both alike.
    switch (dialog.ShowModal()) {
    case wxID_YES:
        StartSubstitute(location, dropped->GetFullPath());
        return 0;
    case wxID_CANCEL:
        return 1;
    default:
        return 2;
    }
}

void CLibrarianCtrl::StartSubstitute(const SFileLocation& location, const wxString& path)
{
    // The event carries only the path, so the location to be replaced is conveyed by the
    // selection, which has to be made first.
    SelectLocations({location});
    SendEvent(EVT_LIBRARIAN_SUBSTITUTE_FILE, false, 0, path);
}

wxDragResult CLibrarianCtrl::DownloadDropped(const SFileLocation& location,
                                             const Kivo::FileManager::CLocalFileCollection& files, wxDragResult result)
{
    // Answer 0 means the substitution has taken over and nothing is downloaded here; 1 means the
    // user cancelled; 2 goes on to the download below.
    const int32_t answer = AskSubstitute(location, files, result);
    if (answer == 0)
        return result;
    if (answer == 1)
        return wxDragNone;
    const SFileLocation target = DropDownloadTarget(location, m_organize, IsShowingAll(),
                                                    m_viewSettings.Flag(SViewSettings::kIgnoreDropBank));
    return Download(target, files, 3) == 0 ? result : wxDragNone;
}

// Describes the partition for the move rules. The bank sizes are copied, but the callbacks read
// the panel's files and list at the time they are called, so the context must not outlive the
// panel.
SMoveContext CLibrarianCtrl::MoveContext() const
{
    SMoveContext context;
    context.partition = m_partition;
    // Keeps the loop inside the m_banks array whatever count the partition reports: a count of -1
    // gives no banks at all.
    const int32_t bankCount = std::clamp<int32_t>(m_info.m_bankCount, 0, int32_t(Kivo::FileManager::kMaxBanks));
    // Capped before the cast to a signed value: a count of 4294967295 becomes 2147483647 rather
    // than -1.
    for (int32_t bank = 0; bank < bankCount; ++bank)
        context.bankCounts.push_back(int32_t(std::min<uint32_t>(m_info.m_banks[size_t(bank)].GetLocationCount(),
                                                                 uint32_t(INT32_MAX))));
    // The lookup puts in the panel's own partition index, so only bank and location of the
    // argument matter.
    context.occupied = [this](const SFileLocation& location) {
        return m_files.Find(SFileLocation(m_partition, location.m_bank, location.m_location)) != nullptr;
    };
    context.spans = m_fileList->SpansLocations();
    context.isSpanHead = [this](const SFileLocation& location) { return m_fileList->IsSpanHead(location); };
    context.isSpanContinuation = [this](const SFileLocation& location) {
        return m_fileList->IsSpanContinuation(location);
    };
    return context;
}

// Moves, swaps or duplicates rows dragged within the partition panel, in organize mode only.
// DecideLocationDrop picks the operation from the locations, the permissions and the proposed
// result; this method sends the command and adjusts the selection.
wxDragResult CLibrarianCtrl::DropLocations(const SFileLocation& target, IDListDataObject& data, wxDragResult proposed)
{
    if (!m_organize)
        return wxDragNone;
    // The receiving list becomes the active one first: the selection and the toolbar then act
    // on it, not on the list the rows came from.
    NotifyActivated();
    // Only rows dragged from a list of this partition panel are moved.
    IParentDragDrop* parent = m_fileList->GetParentDragDrop();
    if (parent == nullptr || !parent->IsDragging())
        return wxDragNone;
    SMovePermissions permissions;
    permissions.duplicate = m_info.AllowsDuplicate();
    permissions.move = m_info.AllowsMove();
    permissions.swap = m_info.AllowsSwap();
    const SMoveContext context = MoveContext();
    const SLocationDrop drop = DecideLocationDrop(context, data.GetPartition(), data.GetLocations(), target,
                                                  proposed == wxDragCopy, IsShowingAll(), permissions);
    // A missing command interface is treated like a refused drop. The error box and the status
    // text appear only if the decision supplied them.
    if (drop.operation == EMoveOperation::kNone || m_command == nullptr) {
        if (!drop.errorText.empty())
            ShowError(drop.errorText, drop.errorTitle);
        if (!drop.status.empty())
            SetStatusText(drop.status);
        return wxDragNone;
    }
    std::vector<SFileLocation> selection;
    bool sent = false;
    switch (drop.operation) {
    case EMoveOperation::kSwap: {
        const int32_t result = m_command->Swap(drop.sources, drop.destinations);
        if (result != 0) {
            SetStatusText(wxString::Format("Swap failed: %s", m_command->GetResultText(result)));
            ShowError(m_command->GetErrorText(), "Swap Failed");
            return wxDragNone;
        }
        selection = drop.destinations;
        sent = true;
        break;
    }
    case EMoveOperation::kMove: {
        // The plan separates rows that have to move from those that can stay. If nothing is left
        // to move, no command is sent.
        const SMovePlan plan = PlanMoves(drop.sources, drop.destinations, context.occupied);
        if (plan.sources.empty())
            return wxDragNone;
        const int32_t result = m_command->Move(plan.sources, plan.targets);
        if (result != 0) {
            SetStatusText(wxString::Format("Move failed: %s", m_command->GetResultText(result)));
            ShowError(m_command->GetErrorText(), "Move Failed");
            break;
        }
        if (m_fileList->GetKeepSelection())
            selection = plan.targets;
        // Rows that stayed are not among the command's targets, so they are noted in the pending
        // selection separately.
        for (const auto& location : plan.stayed)
            AddPendingSelection(location);
        sent = true;
        break;
    }
    case EMoveOperation::kDuplicate: {
        const int32_t result = m_command->Copy(drop.sources, drop.destinations);
        if (result != 0) {
            SetStatusText(wxString::Format("Duplicate failed: %s", m_command->GetResultText(result)));
            ShowError(m_command->GetErrorText(), "Duplicate Failed");
            break;
        }
        sent = true;
        break;
    }
    // Already handled by the early return above; listed so that the switch covers this value too.
    case EMoveOperation::kNone:
        break;
    }
    if (sent && m_fileList->GetKeepSelection())
        SelectLocations(selection);
    return proposed;
}

// Forwards a percentage to the owner's progress object and passes back its answer, which
// OnZipProgress and OnRestoreProgress turn into 1 or 0. Without a progress object the answer is
// false.
bool CLibrarianCtrl::Percent(double percent)
{
    if (m_progress == nullptr)
        return false;
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = percent;
    record.m_command = 20;
    return m_progress->SetPercent(record);
}

int CLibrarianCtrl::OnZipProgress(double percent)
{
    // Extraction runs on the GUI thread, so pending events are processed here to keep the window
    // alive. The argument true makes a nested call return quietly instead of asserting. A drop
    // dispatched from here during a deferred drop is refused through m_dropBusy.
    if (wxTheApp)
        wxTheApp->Yield(true);
    return Percent(percent) ? 1 : 0;
}

}  // namespace Kivo::FileManager::View
