/*
 * Points files that depend on one sound at another by rewriting their dependency records; a
 * substitution also deletes the old sound and downloads a local file in the same update. Requests
 * go through WithPartitionsRead, which may park the work as a closure until a refresh is done.
 * StartReplace or RelinkUsers then asks the user, checks the answer and queues the commands. After
 * that the queue's callbacks drive it: OnCompleted moves m_state on, and OnProtocolManagerReady
 * reports the end. m_state says what is awaited, while m_began says whether the handler is still
 * owed a finish call.
 */
#include "kivo/filemanager/feature/backup/Replace.h"

#include <string>

#include <wx/filename.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/ModelPartition.h"
#include "kivo/filemanager/feature/RestorePlan.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "tumo/NameHash.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Tumo::Protocol::FileTransfer::SDepSpec;

namespace {

// Command numbers that OnCompleted compares with result.m_command to tell which queued step has
// ended.
constexpr int32_t kReplaceCmdDownload = 2;
constexpr int32_t kReplaceCmdDelete = 5;
constexpr int32_t kReplaceCmdClean = 9;
constexpr int32_t kReplaceCmdSetDependency = 14;
constexpr int32_t kReplaceCmdRefresh = 11;
// Values of the state argument of OnStateText. They are a different numbering from EState, which
// has no 4 or 5.
constexpr int32_t kStateDisconnected = 4;
constexpr int32_t kStateError = 5;

const wxString kSubstituteTitle = wxS("Substitute");
const wxString kRelinkTitle = wxS("Relink");
const wxString kSharedSoundsModel = wxS("Vask Sarvel 4");

const Kivo::Product::SPartition* Describe(Kivo::FileManager::ICommandEx* command, int32_t partition)
{
    return DescribePartition(command, partition);
}

wxString ItemNoun(Kivo::FileManager::ICommandEx* command, int32_t partition)
{
    const Kivo::Product::SPartition* description = Describe(command, partition);
    return description ? description->GetItemNoun() : wxString("sound");
}

bool IsSubstituteCapable(Kivo::FileManager::ICommandEx* command, int32_t partition)
{
    const Kivo::Product::SPartition* description = Describe(command, partition);
    return description && description->m_soundPartition;
}

bool HasPath(const CLocalFileRef& file)
{
    return file && !file->GetFileName().GetFullPath().empty();
}

wxString NameWithoutExtension(const CLocalFileRef& file)
{
    return file ? file->GetFileName().GetName() : wxString();
}

// The name as the record's bytes; false when it does not fit or has no Windows-1252 form.
bool NameBytes(const wxString& name, std::string& bytes)
{
    // The limit counts encoded bytes. Windows-1252 uses one byte per character, so a name of 127
    // characters passes and one of 128 is refused.
    return Tumo::WideToWindows1252(name.ToStdWstring(), bytes) && bytes.size() <= CReplace::kMostNameBytes;
}

void SetRecordName(SDepSpec& record, const std::string& bytes)
{
    record.SetName(bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

CReplace::CReplace(Kivo::FileManager::ICommandEx* command, IFeature* handler)
{
    m_command = command;
    m_handler = handler;
}

CReplace::~CReplace() = default;

void CReplace::SetStatus(const wxString& text)
{
    if (m_handler)
        m_handler->SetStatusText(this, text);
}

// Called once the commands are handed over, or once the refresh was accepted. A failure before
// that point shows its error without a started and finished pair at the handler.
void CReplace::Begin()
{
    m_began = true;
    m_handler->OnFeatureStarted(this);
}

// Copies the name out, so callers hold no CFile pointer across a dialog or an update. On false,
// name keeps its old value.
bool CReplace::GetFileNameAt(const SFileLocation& location, wxString& name)
{
    const Util::CCommandRef ref(m_command);
    if (!ref.IsValidPartition(location.m_partition))
        return false;
    CFile* file = nullptr;
    if (m_command->GetPartition(location.m_partition).GetFileAtLocation(location, file) != 0 || !file)
        return false;
    name = file->GetName();
    return true;
}

int32_t CReplace::WithPartitionsRead(const wxString& title, std::function<int32_t()> operation)
{
    // A busy feature goes straight to the operation, whose own busy test sets the message and
    // answers 2. Parking it here would overwrite the m_resume and m_title of the run in progress.
    if (IsBusy())
        return operation();
    // The users of a sound and the candidates for a relink live in partitions no view may
    // show; unwatched partitions are never read by the file manager.
    std::vector<int32_t> shown;
    const Util::CCommandRef ref(m_command);
    for (int32_t i = 0; i < ref.GetPartitionCount(); ++i) {
        const Kivo::Product::SPartition* description = Describe(m_command, i);
        if (description && !description->m_hidden)
            shown.push_back(i);
    }
    WatchPartitions(shown);
    bool unread = false;
    // One partition without a valid model or with a stale file list is enough to ask for the
    // refresh.
    for (int32_t partition : GetWatchedPartitions()) {
        const CPartition& model = m_command->GetPartitionConst(partition);
        unread = unread || !model.IsValid() || model.IsFileListStale();
    }
    // A refused refresh leaves the models as they are; the operation works from them.
    if (unread && m_command->RefreshPartitionStates() == 0) {
        m_title = title;
        m_state = kSynchronising;
        m_resume = std::move(operation);
        SetStatus("Synchronizing...");
        Begin();
        return 0;
    }
    // No refresh is needed or it was refused, so the operation runs now and its answer goes to the
    // caller. When it is parked instead, the caller has already received 0 and the later result is
    // dropped.
    const int32_t result = operation();
    EndIfNothingStarted();
    return result;
}

void CReplace::EndIfNothingStarted()
{
    // Both tests are needed: m_state is already kIdle after the last dependency completes, while
    // m_began stays true until the queue is ready. The partitions must stay watched until then.
    if (m_state == kIdle && !m_began)
        UnwatchPartitions();
}

int32_t CReplace::RelinkFile(const SFileLocation& location)
{
    // The closure holds copies of the arguments because it may run from OnProtocolManagerReady,
    // long after the caller's references are gone.
    return WithPartitionsRead(kRelinkTitle, [this, location] { return RelinkFileNow(location); });
}

int32_t CReplace::Relink(const TLocations& users, int32_t dependencyIndex)
{
    return WithPartitionsRead(kRelinkTitle, [this, users, dependencyIndex] { return RelinkUsers(users, dependencyIndex); });
}

int32_t CReplace::SubstituteWith(const SFileLocation& location, const CLocalFileRef& file)
{
    return WithPartitionsRead(kSubstituteTitle,
                              [this, location, file] { return StartReplace(location, file, kModeSubstitute); });
}

int32_t CReplace::RelinkFileNow(const SFileLocation& location)
{
    // A sound has all its users moved to another sound, and StartReplace makes its own busy test.
    // Any other file goes on below, where one of its own dependencies is moved.
    if (IsSubstituteCapable(m_command, location.m_partition))
        return StartReplace(location, CLocalFile::GetEmpty(), kModeRelink);
    if (IsBusy()) {
        SetStatus("Unable to relink: Instrument seems busy.");
        return 2;
    }
    // With no or one declared dependency there is nothing to pick, so index 0 is used. RelinkUsers
    // still compares it with the file's real list, which may be empty.
    int32_t index = 0;
    const Kivo::Product::SPartition* description = Describe(m_command, location.m_partition);
    if (description && description->GetDependencyInfo().m_count >= 2) {
        if (ShowDepSelect(m_command, location, index) != wxID_OK)
            return 0;
    }
    return RelinkUsers({location}, index);
}

int32_t CReplace::SubstituteFile(const SFileLocation& location)
{
    // Tested before WithPartitionsRead, so a partition that holds no sounds causes no watching and
    // no refresh.
    if (!IsSubstituteCapable(m_command, location.m_partition))
        return 0;
    return WithPartitionsRead(kSubstituteTitle, [this, location] {
        return StartReplace(location, CLocalFile::GetEmpty(), kModeSubstitute);
    });
}

std::vector<uint32_t> CReplace::PartitionIndices(const wxArrayString& names)
{
    // The result follows the order of names, and a name no partition has is left out. With
    // partitions A and B, the names {B, X} give {1}.
    std::vector<uint32_t> indices;
    const Util::CCommandRef ref(m_command);
    const int32_t count = ref.GetPartitionCount();
    for (const wxString& name : names) {
        for (int32_t i = 0; i < count; ++i) {
            if (m_command->GetPartitionConst(i).GetName() == name) {
                indices.push_back(uint32_t(i));
                break;
            }
        }
    }
    return indices;
}

void CReplace::AddSharedSoundPartitions(SReplaceRequest& request)
{
    // Does nothing unless the current product is the one named model. For that model the relink
    // dialog is offered the partitions that the first "Program" partition lists for its first
    // dependency, instead of leaving the request's partition list untouched.
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    if (!product || product->GetName() != kSharedSoundsModel)
        return;
    const Util::CCommandRef ref(m_command);
    for (int32_t i = 0; i < ref.GetPartitionCount(); ++i) {
        const Kivo::Product::SPartition* description = Describe(m_command, i);
        if (!description || description->GetName() != "Program")
            continue;
        const Kivo::Product::SDependencyInfo& info = description->GetDependencyInfo();
        if (info.m_count >= 1)
            request.m_partitions = PartitionIndices(info.m_entries[0].m_partitions);
        return;
    }
}

// Shared by substitute and by relinking all users of a sound. Up to BeginUpdate it can stop with
// nothing queued; after that, each early exit has to close the update. Apart from busy, it answers
// 0 even on failure, as the handler carries the message.
int32_t CReplace::StartReplace(const SFileLocation& location, const CLocalFileRef& file, int32_t mode)
{
    const wxString& title = mode == kModeSubstitute ? kSubstituteTitle : kRelinkTitle;
    if (IsBusy()) {
        SetStatus(wxString::Format("Unable to %s: Instrument seems busy.", title));
        return 2;
    }
    m_title = title;
    m_downloaded.clear();
    m_began = false;
    SReplaceJob job;
    // A cancelled dialog and an error both stop here without a further message, since
    // ChooseReplacement has already given any that is due.
    if (ChooseReplacement(mode, location, file, job) != 0)
        return 0;

    // Everything the update would need is checked before it begins: a refusal inside it
    // would leave the users pointing at a deleted sound.
    std::string replacementBytes;
    if (!NameBytes(job.m_replacementName, replacementBytes)) {
        Fail("The name \"" + job.m_replacementName + "\" is too long.");
        return 0;
    }
    if (job.m_download) {
        const wxString refusal = CheckReplacementFile(job);
        if (!refusal.empty()) {
            Fail(refusal);
            return 0;
        }
    }
    // Only a file that exists sets the folder. A relink to a sound already on the instrument has
    // the empty file and leaves the folder as it was.
    if (job.m_replacementFile && job.m_replacementFile->Exists())
        m_command->SetUploadFolder(job.m_replacementFile->GetFileName().GetPath(wxPATH_GET_VOLUME));

    // The users are collected before the delete is queued, because they are looked up through the
    // sound's present location. A failed lookup stops the run; going on would delete a sound whose
    // users are unknown.
    TLocations users;
    if (Util::GetUsers(Util::CCommandRef(m_command), location, users) != 0) {
        SetStatus(m_title + " failed: Unable to get references to this sound.");
        return 0;
    }
    if (!m_command->BeginUpdate()) {
        Fail(m_command->GetErrorText());
        return 0;
    }
    // For failures between BeginUpdate and a successful CancelUpdate. The update is closed before
    // Fail resets the state and shows the error, so no half-built update stays open.
    auto rollBack = [this](const wxString& text) {
        m_command->EndUpdate();
        Fail(text);
    };
    // job.m_delete counts only inside this branch. When the user settles for a sound already on
    // the instrument, m_delete is still true, yet nothing is deleted.
    if (job.m_download) {
        if (job.m_delete && m_command->Delete(job.m_locations) != 0) {
            rollBack(m_command->GetErrorText());
            return 0;
        }
        // The delete is queued before the download so that the old slot and its space are free
        // when the new file arrives.
        SDownloadDestination destination;
        destination.m_location = SFileLocation(int32_t(job.m_partition), location.m_bank, location.m_location);
        // In bank mode the old slot is used only if the file's header names the same bank. For an
        // old sound in bank 2 and a file for bank 3, the destination becomes -1, -1 within the
        // partition.
        if (m_command->GetPartitionConst(int32_t(job.m_partition)).IsBankMode()) {
            Kivo::FileStream::CMetaData* meta = job.m_replacementFile->GetMetaData();
            if (!meta) {
                rollBack(job.m_replacementFile->GetOpenErrorMessage());
                return 0;
            }
            if (meta->GetBank() != location.m_bank)
                destination.m_location = SFileLocation(int32_t(job.m_partition), -1, -1);
        }
        CLocalFileCollection files;
        files.AddRef(job.m_replacementFile);
        if (m_command->Download(destination, files, 0) != 0) {
            rollBack(m_command->GetErrorText());
            return 0;
        }
    }

    // Counts the queued SetDependency commands, one per user however many of its records change.
    // OnCompleted counts them down again.
    m_pending = 0;
    for (const SFileLocation& user : users) {
        CFile* userFile = nullptr;
        if (m_command->GetPartition(user.m_partition).GetFileAtLocation(user, userFile) != 0 || !userFile) {
            rollBack(m_command->GetErrorText());
            return 0;
        }
        // The list is changed as a whole and sent back as a whole, so records naming other sounds
        // must stay in it unchanged. A user that names the source twice has both records
        // rewritten.
        Util::TDepList list = userFile->GetDependencies();
        for (SDepSpec& record : list) {
            if (Util::GetDependencyName(record) != job.m_sourceName)
                continue;
            record.m_partition = int32_t(job.m_partition);
            SetRecordName(record, replacementBytes);
        }
        if (m_command->SetDependency(user, list) != 0) {
            rollBack(m_command->GetErrorText());
            return 0;
        }
        ++m_pending;
    }
    // Without a download and without users the update would be empty. A substitution of an unused
    // sound still goes on, since its delete and download are work in themselves.
    if (!job.m_download && m_pending < 1) {
        SetStatus(m_title + ": Nothing to be done.");
        m_command->EndUpdate();
        return 0;
    }
    m_state = kDeleting;
    // In this class CancelUpdate is the call that ends a successfully built update, after which
    // the run begins; EndUpdate is the one used to abandon it. Swapping them by their names would
    // reverse the two outcomes.
    if (!m_command->CancelUpdate()) {
        rollBack(m_command->GetErrorText());
        return 0;
    }
    Begin();
    return 0;
}

// Run before the update opens. It checks that the file exists and is readable, that its type is
// accepted by the target partition and that it fits, and returns the first refusal as text.
wxString CReplace::CheckReplacementFile(const SReplaceJob& job)
{
    const CLocalFileRef& file = job.m_replacementFile;
    if (!file || !file->Exists())
        return "Cannot find \"" + (file ? file->GetFileName().GetFullPath() : wxString()) + "\".";
    // The whole file is read with its checksum checked; that reopens it, so the header is
    // taken afterwards.
    int32_t error = 0;
    // Both tests matter: a stream may be returned while error is set. In either case the header is
    // not read and the file is closed after its error text is taken.
    const bool checked = file->GetStream(&error, false) && error == 0;
    Kivo::FileStream::CMetaData* meta = checked ? file->GetMetaData(&error) : nullptr;
    if (!meta) {
        const wxString text = file->GetErrorText();
        file->Close();
        return text.empty() ? file->GetOpenErrorMessage() : text;
    }
    file->ReleaseFileHandle();
    // Going through uint32_t prevents sign extension. A size read as -2147483648 becomes
    // 2147483648 instead of a number near the 64-bit maximum that could never fit.
    const uint64_t size = uint64_t(uint32_t(meta->GetSize()));

    CLocalFileCollection files;
    files.AddRef(file);
    wxString refusal;
    if (!m_command->CheckFileExtensions(int32_t(job.m_partition), files, refusal))
        return refusal.empty() ? wxString("The file type is not accepted here.") : refusal;

    const CPartition& partition = m_command->GetPartitionConst(int32_t(job.m_partition));
    const SPartitionInfo& info = partition.GetDescriptor();
    // Without a block size there is nothing to measure in, so the space test is skipped and the
    // file accepted.
    if (info.m_blockSize == 0)
        return wxString();
    std::vector<uint64_t> freed;
    // Space held by the sounds about to be deleted counts as available, because their delete runs
    // first. Only those in the target partition count; a location with no file adds nothing.
    if (job.m_delete) {
        for (const SFileLocation& location : job.m_locations) {
            CFile* old = nullptr;
            if (location.m_partition == int32_t(job.m_partition) &&
                partition.GetFileAtLocation(location, old) == 0 && old)
                freed.push_back(uint64_t(uint32_t(old->GetSize())));
        }
    }
    // Both sides are in blocks and include the overhead per file. With 3 free blocks and an old
    // sound taking 5, a replacement needing 8 passes and one needing 9 is refused.
    const uint64_t available = uint64_t(uint32_t(info.m_usage.m_freeBlocks)) +
                               UnitsNeeded(freed, info.m_fileOverhead, info.m_blockSize);
    if (UnitsNeeded({size}, info.m_fileOverhead, info.m_blockSize) > available)
        return "Not enough free space for \"" + file->GetFileName().GetFullName() + "\".";
    return wxString();
}

// Fills job from the given file or from the dialog. The name of the old sound is taken first,
// since StartReplace later finds the records to change by that name.
int32_t CReplace::ChooseReplacement(int32_t mode, const SFileLocation& location, const CLocalFileRef& file,
                                    SReplaceJob& job)
{
    job.m_partition = uint32_t(location.m_partition);
    if (!GetFileNameAt(location, job.m_sourceName)) {
        SetStatus(m_title + " failed: Unable to get source file information");
        return 1;
    }
    if (HasPath(file)) {
        job.m_replacementName = NameWithoutExtension(file);
        job.m_replacementFile = file;
        job.m_download = true;
    } else {
        SReplaceRequest request;
        request.m_command = m_command;
        request.m_partition = uint32_t(location.m_partition);
        request.m_mode = mode == kModeSubstitute ? SReplaceRequest::kSubstitute : SReplaceRequest::kRelinkAll;
        request.m_sourceText = job.m_sourceName;
        if (mode == kModeRelink)
            AddSharedSoundPartitions(request);
        SReplaceResult result;
        // kDialog makes IsBusy true while the dialog is open, so a second request is answered as
        // busy. It also lets OnStateText close the dialog on a disconnect.
        m_state = kDialog;
        const int answer = ShowReplace(request, result);
        m_state = kIdle;
        if (answer != wxID_OK)
            return 1;
        // A substitute takes the old sound's place and so keeps its partition, whereas a relink
        // may point to a sound in another one.
        job.m_partition = uint32_t(mode == kModeSubstitute ? location.m_partition : result.m_location.m_partition);
        // A sound on the instrument needs no file, no delete and no check for an existing copy, so
        // the job ends here with its name alone.
        if (result.m_onInstrument) {
            job.m_download = false;
            if (!GetFileNameAt(result.m_location, job.m_replacementName)) {
                Fail(m_command->GetErrorText());
                return 2;
            }
            return 0;
        }
        job.m_replacementName = NameWithoutExtension(result.m_file);
        job.m_replacementFile = result.m_file;
        job.m_download = true;
    }
    // A relink leaves the old sound in place, so m_delete stays false and no locations are
    // collected.
    if (mode == kModeRelink)
        return 0;
    bool replaceExisting = false;
    SFileLocation existing;
    if (CheckExistingReplacement(job.m_replacementFile, job.m_partition, job.m_download, replaceExisting, existing) !=
        0)
        return 1;
    // Keeps a location from being listed twice. If the file has the same name as the sound it
    // replaces, existing equals location and the list holds that one entry; otherwise both are
    // deleted.
    if (replaceExisting && !(existing == location))
        job.m_locations.push_back(existing);
    job.m_delete = true;
    job.m_locations.push_back(location);
    return 0;
}

// Settles what happens when the target partition already has a sound for this file. The defaults
// set first mean download and replace nothing extra, and they stand when the file is not on the
// instrument.
int32_t CReplace::CheckExistingReplacement(const CLocalFileRef& file, uint32_t partition, bool& download,
                                           bool& replaceExisting, SFileLocation& existing)
{
    download = true;
    replaceExisting = false;
    Util::SFileStatus status;
    const CPartition& target = m_command->GetPartitionConst(int32_t(partition));
    if (Util::GetFileStatus(target, file, status) != 0 || !(status.m_flags & Util::SFileStatus::kOnInstrument))
        return 0;
    const wxString noun = ItemNoun(m_command, int32_t(partition));
    const wxString name = NameWithoutExtension(file);
    constexpr uint32_t kDiffering = Util::SFileStatus::kDiffers | Util::SFileStatus::kOlder | Util::SFileStatus::kNewer;
    // A differing copy gives three ways on. Yes deletes the copy and downloads the file, No keeps
    // the copy and only points the users at it, and Cancel stops the operation.
    if (status.m_flags & kDiffering) {
        const wxString age = (status.m_flags & Util::SFileStatus::kOlder) ? "older" : "newer";
        const int answer = Kivo::GetUserPrompt().MessageBox(
            wxString::Format("The %s \"%s\" does already exist in instrument. The %s you are downloading is %s than "
                             "the one in the instrument.\n\nDo you wish to replace this %s?",
                             noun, name, noun, age, noun),
            kSubstituteTitle, wxYES_NO | wxCANCEL | wxICON_QUESTION);
        if (answer == wxYES) {
            replaceExisting = true;
            existing = status.m_location;
            return 0;
        }
        if (answer == wxNO) {
            download = false;
            return 0;
        }
        return 1;
    }
    // The copy on the instrument matches, so a download would gain nothing. The number of its
    // present users is looked up just for the question.
    TLocations users;
    Util::GetUsers(Util::CCommandRef(m_command), status.m_location, users);
    const Kivo::Product::SPartition* description = Describe(m_command, int32_t(partition));
    const wxString contentNoun = description ? description->GetContentNoun() : wxString("program");
    const int answer = Kivo::GetUserPrompt().MessageBox(
        wxString::Format("The substitute %s \"%s\" does already exist in instrument and will not be downloaded. It is "
                         "currently used by %zu %ss.\n\nIf you proceed a Relink operation to this %s will be "
                         "performed instead of a Substitute (nothing will be deleted).\n\nDo you wish to continue?",
                         noun, name, users.size(), contentNoun, noun),
        kSubstituteTitle, wxYES_NO | wxICON_QUESTION);
    if (answer != wxYES)
        return 1;
    // Turns the substitute into a relink. StartReplace then skips its delete and download and
    // writes the existing sound's name into the users.
    download = false;
    return 0;
}

// Moves one dependency, chosen by its index, in each of the given files. The dialog shows the
// dependency of the first file, and the answer is applied at the same index in all of them.
int32_t CReplace::RelinkUsers(const TLocations& users, int32_t dependencyIndex)
{
    if (IsBusy()) {
        SetStatus("Unable to relink: Instrument seems busy.");
        return 2;
    }
    m_title = kRelinkTitle;
    m_downloaded.clear();
    m_began = false;
    if (users.empty() || dependencyIndex < 0) {
        SetStatus("Unable to relink: Incorrect dep index.");
        return 0;
    }
    const Util::CCommandRef ref(m_command);
    // Every user is checked before anything is asked or queued.
    for (const SFileLocation& user : users) {
        CFile* file = nullptr;
        if (!ref.IsValidPartition(user.m_partition) ||
            m_command->GetPartitionConst(user.m_partition).GetFileAtLocation(user, file) != 0 || !file) {
            SetStatus("Unable to relink: Cannot find source file.");
            return 0;
        }
        // The index must lie within the list of each user, because the loop that builds the update
        // indexes every list with it.
        if (size_t(dependencyIndex) >= file->GetDependencies().size()) {
            SetStatus("Unable to relink: Incorrect dep index.");
            return 0;
        }
    }
    const SFileLocation& first = users.front();
    CFile* firstFile = nullptr;
    m_command->GetPartitionConst(first.m_partition).GetFileAtLocation(first, firstFile);
    // A copy, so the address passed on to dependency does not point into a list owned by
    // firstFile.
    const SDepSpec record = firstFile->GetDependencies()[size_t(dependencyIndex)];
    const wxString firstName = m_command->GetPartitionConst(first.m_partition).GetName();
    const Util::CDependency dependency(m_command, &record, firstName, ItemNoun(m_command, record.m_partition));

    SReplaceRequest request;
    request.m_command = m_command;
    request.m_partition = uint32_t(dependency.GetPartition());
    request.m_mode = SReplaceRequest::kRelinkDependency;
    request.m_sourceText = dependency.GetText();
    request.m_noun = ItemNoun(m_command, first.m_partition);
    // Limits the choice to the partitions declared for this dependency. An index past the declared
    // entries leaves the list empty; both the count and the real vector size are tested before
    // indexing.
    if (const Kivo::Product::SPartition* description = Describe(m_command, first.m_partition)) {
        const Kivo::Product::SDependencyInfo& info = description->GetDependencyInfo();
        if (uint32_t(dependencyIndex) < info.m_count && uint32_t(dependencyIndex) < info.m_entries.size())
            request.m_partitions = PartitionIndices(info.m_entries[size_t(dependencyIndex)].m_partitions);
    }
    SReplaceResult result;
    m_state = kDialog;
    const int answer = ShowReplace(request, result);
    m_state = kIdle;
    if (answer != wxID_OK)
        return 0;

    // The answer is looked up in the model again before use, and a choice that no longer leads to
    // a file ends the run before an update is opened.
    CFile* target = nullptr;
    if (!ref.IsValidPartition(result.m_location.m_partition) ||
        m_command->GetPartitionConst(result.m_location.m_partition).GetFileAtLocation(result.m_location, target) != 0 ||
        !target) {
        Fail("Cannot find the chosen file.");
        return 0;
    }
    // A target that reports a negative partition takes the one from the dialog's answer.
    // Partition, location and name are all copied before the update, so target is not needed in
    // the loop.
    const int32_t targetPartition = target->GetPartition() >= 0 ? target->GetPartition() : result.m_location.m_partition;
    const SFileLocation targetLocation = target->GetFileLocation();
    std::string targetBytes;
    if (!NameBytes(target->GetName(), targetBytes)) {
        Fail("The name \"" + target->GetName() + "\" is too long.");
        return 0;
    }
    if (!m_command->BeginUpdate()) {
        Fail(m_command->GetErrorText());
        return 0;
    }
    m_state = kRelinking;
    m_pending = int32_t(users.size());
    for (const SFileLocation& user : users) {
        CFile* file = nullptr;
        // This exit uses SetStatus, which resets nothing, so the update, m_state and m_pending are
        // put back by hand. The exits through Fail leave that to Report.
        if (m_command->GetPartitionConst(user.m_partition).GetFileAtLocation(user, file) != 0 || !file) {
            m_command->EndUpdate();
            m_state = kIdle;
            m_pending = 0;
            SetStatus("Unable to relink: Cannot find source file.");
            return 0;
        }
        Util::TDepList list = file->GetDependencies();
        // Named records are checked again; records without a dependency or by location keep
        // their values.
        for (SDepSpec& entry : list) {
            if (entry.m_mode != Util::kDepByName || (entry.m_state != 0 && entry.m_state != 1))
                continue;
            // State 0 stands for a name found in its partition and 1 for a name that is missing.
            CFile* named = nullptr;
            const bool found = ref.IsValidPartition(entry.m_partition) &&
                               m_command->GetPartitionConst(entry.m_partition)
                                       .GetFile(Util::GetDependencyName(entry), named, false) == 0 &&
                               named;
            entry.m_state = found ? 0 : 1;
        }
        // Done after the recheck, so the chosen record ends with state 0 whatever its old target
        // was. With A found, B missing and index 1, B is first marked 1, then becomes the new
        // target with 0.
        SDepSpec& entry = list[size_t(dependencyIndex)];
        entry.m_partition = targetPartition;
        if (entry.m_mode == Util::kDepByLocation) {
            entry.m_bank = targetLocation.m_bank;
            entry.m_location = targetLocation.m_location;
        } else {
            SetRecordName(entry, targetBytes);
        }
        entry.m_state = 0;
        if (m_command->SetDependency(user, list) != 0) {
            m_command->EndUpdate();
            Fail(m_command->GetErrorText());
            return 0;
        }
    }
    // On success the run is announced and completions are counted down from m_pending. On failure
    // the update is closed first, then Fail resets what was set before the loop.
    if (!m_command->CancelUpdate()) {
        m_command->EndUpdate();
        Fail(m_command->GetErrorText());
        return 0;
    }
    Begin();
    return 0;
}

void CReplace::OnStateText(int32_t, int32_t state, const wxString& text)
{
    if (m_state == kIdle)
        return;
    // A lost connection leaves nothing to choose from, so the open dialog is cancelled.
    // ShowReplace then returns something other than wxID_OK and the caller stops by its normal
    // cancel path.
    if (state == kStateDisconnected && m_state == kDialog) {
        if (IFeatureDialogs* dialogs = Kivo::TService<IFeatureDialogs>::Get())
            dialogs->CancelReplace();
        return;
    }
    if (state == kStateError)
        Fail(text);
}

void CReplace::OnStarted(int32_t, int32_t command, const wxString& text)
{
    if (m_state == kIdle)
        return;
    SetStatus(text);
    // Cancel is offered per command, only for those that have progress, so this is set anew each
    // time a command starts.
    m_handler->EnableCancel(this, m_command->HasProgress(command));
}

int32_t CReplace::OnProgress(int32_t, int32_t, const SQueueProgress& progress)
{
    if (m_state == kIdle)
        return 0;
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = progress.m_totalPercent;
    // The handler's answer is handed back to the queue as 1 or 0. An idle feature answers 0 and
    // leaves the handler alone.
    return m_handler->SetPercent(this, record) ? 1 : 0;
}

// Follows a substitution through kDeleting, kDownloading and kRelinking, each left when its own
// command succeeds. Completions of other commands are ignored, which matters because a queue
// started by someone else also reports here.
void CReplace::OnCompleted(const SCommandResult& result)
{
    // Kind 1 is reported as "not completed" and the other nonzero kinds as "failed". Both go
    // through Report and end the run.
    auto failed = [this, &result] {
        if (result.m_kind == 1)
            OnNotCompleted(result.m_text);
        else
            Fail(result.m_text);
    };
    switch (m_state) {
    // Success needs no action here: the waiting operation is started by OnProtocolManagerReady,
    // once the queue has finished.
    case kSynchronising:
        if (result.m_command == kReplaceCmdRefresh && result.m_kind != 0)
            failed();
        return;
    case kDeleting:
        if (result.m_command != kReplaceCmdDelete)
            return;
        if (result.m_kind == 0)
            m_state = kDownloading;
        else
            Fail(result.m_text);
        return;
    case kDownloading:
        if (result.m_command == kReplaceCmdClean) {
            if (result.m_kind != 0)
                failed();
        } else if (result.m_command == kReplaceCmdDownload) {
            if (result.m_kind == 0) {
                // Recorded here but only published as m_reported when the whole run ends, so a
                // later failure does not report the file.
                m_downloaded.push_back(result.m_location);
                m_state = kRelinking;
            } else {
                failed();
            }
        }
        return;
    case kRelinking:
        if (result.m_command != kReplaceCmdSetDependency)
            return;
        if (result.m_kind != 0) {
            failed();
            return;
        }
        // With 3 users, m_pending goes 3, 2, 1, 0 and the last completion sets kIdle. The end is
        // not announced yet, since m_began is still true and the queue has still to become ready.
        if (--m_pending <= 0) {
            m_pending = 0;
            m_state = kIdle;
        }
        return;
    default: return;
    }
}

void CReplace::OnProtocolManagerReady()
{
    // After Report or OnCancel m_began is false, so a failed or cancelled run stops here and
    // cannot go on to the success message.
    if (!m_began)
        return;
    if (m_state == kSynchronising) {
        // The refresh is done: the waiting operation runs as if just asked for.
        m_began = false;
        m_state = kIdle;
        m_handler->EnableCancel(this, false);
        m_handler->OnFeatureFinished(this);
        // Moved to a local because the operation may call Fail, and Report clears m_resume;
        // running it from the member would destroy the closure while it executes. The state is
        // idle by now, or the operation would refuse itself as busy.
        std::function<int32_t()> operation = std::move(m_resume);
        m_resume = nullptr;
        if (operation)
            operation();
        EndIfNothingStarted();
        return;
    }
    // The end of a real run, whatever m_state is. A substitution of a sound without users is still
    // in kRelinking here, as no dependency command came to set it idle.
    m_began = false;
    UnwatchPartitions();
    // Cleared even when nothing was downloaded, so after a plain relink the getter does not return
    // files from an earlier run.
    m_reported.clear();
    if (!m_downloaded.empty()) {
        m_reported = m_downloaded;
        m_handler->Reserved4(this, int32_t(m_reported.size()));
        m_downloaded.clear();
    }
    m_state = kIdle;
    m_pending = 0;
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = 100;
    m_handler->SetPercent(this, record);
    SetStatus(m_title + " completed successfully.");
}

// Ends the run quietly, with no status text or error. Dropping m_resume keeps an operation that
// was waiting for the refresh from starting afterwards.
void CReplace::OnCancel()
{
    m_state = kIdle;
    m_pending = 0;
    m_resume = nullptr;
    UnwatchPartitions();
    if (m_began) {
        m_began = false;
        m_handler->EnableCancel(this, false);
        m_handler->OnFeatureFinished(this);
    }
}

void CReplace::Report(const wxString& message, const wxString& title)
{
    // OnFeatureFinished is sent only if OnFeatureStarted was, which keeps the two paired when an
    // error comes before Begin. m_began is cleared before the handler is called, so a nested call
    // cannot send it twice.
    if (m_began) {
        m_began = false;
        m_handler->EnableCancel(this, false);
        m_handler->OnFeatureFinished(this);
    }
    m_state = kIdle;
    m_pending = 0;
    // A failed refresh must not leave its operation behind to run later. All the state is reset
    // before ShowError, so the feature is idle while the message is shown.
    m_resume = nullptr;
    UnwatchPartitions();
    SetStatus(message);
    m_handler->ShowError(this, message, title);
}

void CReplace::Fail(const wxString& text)
{
    Report(m_title + " failed: " + text, m_title + " Failed");
}

void CReplace::OnNotCompleted(const wxString& text)
{
    Report(m_title + " not completed: " + text, m_title + " Not Completed");
}

}  // namespace Kivo::FileManager::Feature
