/*
 * Downloads a local sample file to the instrument and selects it there, or lets the user browse
 * and delete samples, as a chain of asynchronous steps. A method that starts a command notes in
 * m_step what is pending and returns kStarted; TransferCompleted later uses that step to continue
 * or finish. A download may first read the partition, then delete an existing copy or samples the
 * user picks, before it sends the file and sets the focus. m_path and m_target carry the request
 * between steps, and Report ends the chain. A link must be attached first.
 */
#include "src/framework/instrument/InstrumentTransfer.h"

#include <string>

#include <wx/defs.h>
#include <wx/filename.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/names/VersionedName.h"
#include "kivo/product/vocabulary/SoundCategories.h"
#include "project/ManagerServices.h"
#include "src/framework/instrument/DeleteDialogSeam.h"
#include "src/framework/instrument/TransferLink.h"

using Kivo::FileManager::ICommand;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

const char* const kSampLib = "Samp Lib";

// Stands in while no dialog factory is installed. Answering cancel means that nothing is deleted:
// a download that meets a full memory then ends with kCancelled.
class CCancelDeleteDialog : public IDeleteDialogFactory {
public:
    int ShowDeleteDialog(Kivo::FileManager::ICommandEx&, int32_t, int32_t, bool, Kivo::FileManager::TLocations&) override
    {
        return wxID_CANCEL;
    }
};

// The standard cursor while a modal dialog is up, the hourglass after it.
class CIdleCursor {
public:
    CIdleCursor() { Project::GetAppShell().SetCursorIdle(true); }
    ~CIdleCursor() { Project::GetAppShell().SetCursorIdle(false); }
    CIdleCursor(const CIdleCursor&) = delete;
    CIdleCursor& operator=(const CIdleCursor&) = delete;
};

wxString BaseName(const wxString& path)
{
    // Drops the directory and the last extension only, so "x/Piano 1.2.bin" gives "Piano 1.2" and
    // the version stays in the name.
    return wxFileName(path).GetName();
}

}  // namespace

IDeleteDialogFactory& GetDeleteDialogFactory()
{
    static CCancelDeleteDialog standIn;
    return Kivo::TService<IDeleteDialogFactory>::GetOr(standIn);
}

CInstrumentTransfer::CInstrumentTransfer(IDownloader* downloader, Kivo::IUserPrompt* prompt,
                                         IDeleteDialogFactory* dialogs)
    : m_downloader(downloader), m_prompt(prompt), m_dialogs(dialogs)
{
}

CInstrumentTransfer::~CInstrumentTransfer() = default;

void CInstrumentTransfer::AttachManager(Kivo::ProtocolManager::CManager* manager)
{
    if (!manager) {
        DetachManager();
        return;
    }
    // The link made here is owned by this object, while one passed straight to AttachLink is only
    // borrowed and must outlive its use.
    m_ownLink = std::make_unique<CManagerLink>(*manager);
    AttachLink(m_ownLink.get());
}

void CInstrumentTransfer::AttachLink(ITransferLink* link)
{
    m_link = link;
    if (!m_link)
        return;
    Kivo::FileManager::ICommandEx& commands = m_link->GetCommand();
    const int32_t count = commands.GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        Kivo::FileManager::CPartition& partition = commands.GetPartition(i);
        if (partition.GetName() == "Program") {
            partition.SetRefreshFlag(true);
            break;
        }
    }
    // The first partition with this name becomes the one that downloads, copy searches and
    // browsing work on.
    for (int32_t i = 0; i < count; ++i) {
        if (m_link->GetPartitionName(i) == kSampLib) {
            m_partition = i;
            break;
        }
    }
}

void CInstrumentTransfer::DetachManager()
{
    // The borrowed pointer is cleared first, so m_link never refers to the link destroyed on the
    // next line.
    m_link = nullptr;
    m_ownLink.reset();
}

bool CInstrumentTransfer::IsInstrumentAvailable() { return m_link && m_link->GetCommand().IsAvailable(); }

void CInstrumentTransfer::Report(int kind, const wxString& text)
{
    // The step is cleared before the listener is called, so a listener that starts another
    // transfer from the callback keeps the step it sets. Kind 0 is success, 1 a transfer that
    // completed as cancelled, and 2 a failure or a dialog the user left without choosing.
    m_step = kStepNone;
    if (m_downloader)
        m_downloader->OnTransferResult(kind, text);
}

void CInstrumentTransfer::ShowBox(const wxString& text, const wxString& title)
{
    CIdleCursor cursor;
    // A prompt given to the constructor wins over the process-wide one; the dialog factory below
    // is chosen in the same way.
    Kivo::IUserPrompt& prompt = m_prompt ? *m_prompt : Kivo::GetUserPrompt();
    prompt.MessageBox(text, title, wxOK | wxCENTRE);
}

int CInstrumentTransfer::ShowDeleteDialog(int32_t partition, int32_t requiredBlocks, bool browse,
                                          std::vector<SFileLocation>& selection)
{
    CIdleCursor cursor;
    IDeleteDialogFactory& dialogs = m_dialogs ? *m_dialogs : GetDeleteDialogFactory();
    // Uses m_link unchecked, as ResultText does, so callers must have tested it first.
    return dialogs.ShowDeleteDialog(m_link->GetCommand(), partition, requiredBlocks, browse, selection);
}

wxString CInstrumentTransfer::ResultText(int32_t code) { return m_link->GetCommand().GetResultText(code); }

int CInstrumentTransfer::TransferDownload(const wxString& path)
{
    if (!m_link || !m_link->IsIdle()) {
        Report(2, "Download failed: Instrument is busy");
        ShowBox("Unable to download the generated file: Instrument is busy", "Download Failed");
        return kFailed;
    }
    // Copies and free memory come from the partition's model: with nobody having read it
    // yet (no view follows it), read it first and go on when that read ends.
    const Kivo::FileManager::CPartition& model = m_link->GetCommand().GetPartitionConst(m_partition);
    if (!model.IsValid() || !model.IsSynchronised() || model.IsFileListStale()) {
        // On 0 the request is parked: TransferCompleted picks up m_path when the read ends and
        // goes on in DownloadReadPartition. On any other answer the download goes on at once with
        // the model as it is.
        if (m_link->GetCommand().GetPartitionState(m_partition) == 0) {
            m_path = path;
            m_step = kStepReadThenDownload;
            return kStarted;
        }
    }
    return DownloadReadPartition(path);
}

int CInstrumentTransfer::DownloadReadPartition(const wxString& path)
{
    SFileLocation copy;
    // An exact name match is preferred; the looser version match runs only when there is none.
    const bool found = FindCopyByName(path, copy) || FindCopyByVersion(path, copy);
    m_path = path;
    if (!found) {
        m_target = SFileLocation(m_partition, -1, -1);
        return TransferDownloadTo(path, m_target);
    }
    m_target = copy;
    // The existing copy is deleted before the new file is sent. The download itself starts from
    // TransferCompleted once the deletion has succeeded, so a failed deletion leaves nothing half
    // replaced here.
    const int32_t result = m_link->GetCommand().Delete({copy});
    if (result != 0) {
        Report(2, "Delete failed: " + ResultText(result));
        return kFailed;
    }
    const Kivo::FileManager::CLocalFileRef local = Kivo::FileManager::CLocalFile::Create(path);
    const Kivo::FileStream::CMetaData* meta = local ? local->GetMetaData() : nullptr;
    // The old copy's location is reused only if the local file's metadata names the same bank.
    // Without metadata, or with another bank, the target is the same open one as when no copy was
    // found.
    if (!meta || meta->GetBank() != copy.m_bank)
        m_target = SFileLocation(m_partition, -1, -1);
    m_step = kStepDeleteThenDownload;
    return kStarted;
}

// Checks the space, then starts the download. The caller must already have put path and target
// into m_path and m_target, because the retry after a deletion takes them from there.
int CInstrumentTransfer::TransferDownloadTo(const wxString& path, const SFileLocation& target)
{
    if (!m_link)
        return kFailed;
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(path);
    int32_t missingBlocks = 0;
    const int32_t space =
        m_link->CheckDownloadSpace(Kivo::FileManager::CLocalFile::Create(path), target, 1, missingBlocks);
    if (space == ICommand::kFileSystemFull) {
        std::vector<SFileLocation> selection;
        // missingBlocks, filled by the space check, tells the dialog how much must be freed.
        if (ShowDeleteDialog(target.m_partition, missingBlocks, false, selection) != wxID_OK) {
            Report(2, "Sample memory is full");
            return kCancelled;
        }
        const int32_t result = m_link->GetCommand().Delete(selection);
        if (result != 0) {
            Report(2, "Delete failed: " + ResultText(result));
            return kFailed;
        }
        // When this deletion ends, TransferCompleted calls this method again and the space is
        // checked afresh. If the memory is still too full, the dialog opens once more.
        m_step = kStepDeleteThenDownload;
        return kStarted;
    }
    if (space != 0) {
        // Only a full memory is worth deleting samples for; anything else is a failure.
        Report(2, "Download failed: " + ResultText(space));
        return kFailed;
    }
    const int32_t result = m_link->GetCommand().DownloadFiles(target, files, 1);
    if (result == ICommand::kSuccess) {
        m_step = kStepDownload;
        return kStarted;
    }
    if (result == ICommand::kUpToDate) {
        // The file is already on the instrument, so no download completion will come. The
        // selection step is entered directly with a successful result, and the outcome is reported
        // from there.
        TransferSelect(0);
        return kAlreadyThere;
    }
    Report(2, "Download failed: " + ResultText(result));
    return kFailed;
}

int CInstrumentTransfer::TransferBrowse()
{
    if (!m_link || !m_link->IsIdle()) {
        Report(2, "Browse failed: Instrument is busy");
        ShowBox("Instrument is busy", "Browse Failed");
        return kFailed;
    }
    std::vector<SFileLocation> selection;
    // Browse mode requires no blocks, so the user may pick any samples or leave without deleting.
    if (ShowDeleteDialog(m_partition, 0, true, selection) != wxID_OK) {
        Report(2, "Browse/Delete Cancel");
        return kCancelled;
    }
    const int32_t result = m_link->GetCommand().Delete(selection);
    if (result != 0) {
        Report(2, "Delete failed: " + ResultText(result));
        return kFailed;
    }
    m_step = kStepBrowseDelete;
    return kStarted;
}

// Ends the download step and, if it succeeded, starts the selection of the new file. Result 2 is
// reported as kind 1, other non-zero results as kind 2.
void CInstrumentTransfer::TransferSelect(int32_t result)
{
    if (result != 0) {
        Report(result == 2 ? 1 : 2, "Download failed");
        return;
    }
    // With file transfer version 3 or lower no focus is attempted, and the download still counts
    // as a success.
    if (!m_link || m_link->GetFileTransferVersion() <= 3) {
        Report(0, "Success, but no focus since not supported");
        return;
    }
    SFileLocation found;
    // The search reads the partition's model, so the downloaded file must be listed there by now
    // under the local file's base name.
    if (!FindCopyByName(m_path, found)) {
        Report(2, "Select failed: Cannot find downloaded instrument");
        return;
    }
    // Set before SetFocus is called; if the call is refused, Report puts the step back to none.
    m_step = kStepSelect;
    const int32_t focus = m_link->GetCommand().SetFocus(found);
    if (focus != 0)
        Report(2, "Select failed: " + ResultText(focus));
}

// Drives the chain: m_step says which command has just ended, and result decides between the next
// step and a final report.
void CInstrumentTransfer::TransferCompleted(int32_t result, int32_t a, int32_t b)
{
    // On a cancel the downloader hears OnTransferCancelled first and the step's own report after
    // it. The read, delete and download steps then report kind 1, while select and browse-delete
    // report kind 2.
    if (m_step != kStepNone && result == 2 && m_downloader)
        m_downloader->OnTransferCancelled(result, a, b);
    switch (m_step) {
    case kStepReadThenDownload:
        if (result == 0) {
            // Cleared before the call and not after it, because DownloadReadPartition sets the
            // next step itself.
            m_step = kStepNone;
            // Already there: the selection it starts reports the end.
            DownloadReadPartition(m_path);
        } else {
            Report(result == 2 ? 1 : 2, "Download failed: the instrument's sample library could not be read");
        }
        break;
    case kStepDeleteThenDownload:
        if (result == 0) {
            // The return value is not needed: a failed space check, deletion or download start has
            // already gone through Report.
            TransferDownloadTo(m_path, m_target);
        } else {
            // The deletion failed or was cancelled: the download will not follow.
            Report(result == 2 ? 1 : 2, "Delete failed");
        }
        break;
    case kStepDownload:
        TransferSelect(result);
        break;
    case kStepSelect:
        if (result == 0)
            Report(0, "Success");
        else
            Report(2, "SetFocus failed");
        break;
    case kStepBrowseDelete:
        if (result == 0)
            Report(0, "Success");
        else
            Report(2, "Delete failed");
        break;
    // With no step pending, the completion belongs to a command that this object did not start,
    // and it is ignored.
    default:
        break;
    }
}

// Compares whole names, case included. location is written only when a copy is found, which lets
// the caller try FindCopyByVersion with the same variable.
bool CInstrumentTransfer::FindCopyByName(const wxString& path, SFileLocation& location)
{
    if (!m_link)
        return false;
    const wxString name = BaseName(path);
    const Kivo::FileManager::CPartition& partition = m_link->GetCommand().GetPartitionConst(m_partition);
    for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
        const auto& file = it->second;
        if (file->GetName() == name) {
            location = file->GetFileLocation();
            return true;
        }
    }
    return false;
}

bool CInstrumentTransfer::FindCopyByVersion(const wxString& path, SFileLocation& location)
{
    if (!m_link)
        return false;
    std::wstring first, second, last;
    int32_t major = -1;
    int32_t minor = -1;
    // The local name and each name on the instrument go through the same parser, so their parts
    // can be compared one by one.
    Kivo::FileManager::Util::ParseVersionedName(BaseName(path).ToStdWstring(), first, second, last, major, minor);
    const Kivo::FileManager::CPartition& partition = m_link->GetCommand().GetPartitionConst(m_partition);
    for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
        const auto& file = it->second;
        std::wstring f, s, l;
        int32_t fileMajor = -1;
        int32_t fileMinor = -1;
        Kivo::FileManager::Util::ParseVersionedName(file->GetName().ToStdWstring(), f, s, l, fileMajor, fileMinor);
        // All three name parts and the major version must be equal, but the minor version only has
        // to share its tens: 21 matches 27 (both 2), while 19 does not match 20 (1 and 2). The
        // first match in the partition's order is taken.
        if (f == first && s == second && l == last && fileMajor == major &&
            (fileMinor == minor || fileMinor / 10 == minor / 10)) {
            location = file->GetFileLocation();
            return true;
        }
    }
    return false;
}

void CInstrumentTransfer::GetSoundCategoryNameList(wxArrayString& list)
{
    list.Clear();
    using Kivo::Product::SoundCategoryIndex;
    // This order defines the positions that GetSoundCategoryListIndex returns, so both loops must
    // walk the same range and skip nothing.
    for (auto i = SoundCategoryIndex::Begin(); i != SoundCategoryIndex::End(); ++i) {
        const Kivo::Product::SCategoryPair pair = i.GetCategory();
        list.Add(wxString::FromUTF8(Kivo::Product::FormatCategoryLong(pair.m_category, pair.m_subCategory, true)));
    }
}

int CInstrumentTransfer::GetSoundCategoryListIndex(int32_t category, int32_t subCategory)
{
    using Kivo::Product::SoundCategoryIndex;
    int index = 0;
    for (auto i = SoundCategoryIndex::Begin(); i != SoundCategoryIndex::End(); ++i, ++index) {
        const Kivo::Product::SCategoryPair pair = i.GetCategory();
        // Only the low 8 bits of the subcategory are compared, so -1 and 255 are equal here; the
        // category is compared in full. A pair that is not in the list gives -1.
        if (pair.m_category == category && uint8_t(pair.m_subCategory) == uint8_t(subCategory))
            return index;
    }
    return -1;
}
