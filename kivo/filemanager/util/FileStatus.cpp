/*
 * Decides, file by file, whether a local file must be sent to an instrument partition, by
 * comparing it with the copy stored there. GetFileStatus looks the file up and sets status flags
 * from checksums or modification times, as the partition's reply flags direct. AskReplace turns
 * those flags into a send or replace decision and may put a question to the user. Compare runs
 * that over a collection, sorts the files into the caller's lists and sums up what stays behind.
 * Nothing is sent from here, and results travel only through the out parameters and return codes.
 */
#include "kivo/filemanager/util/FileStatus.h"

#include <wx/datetime.h>
#include <wx/defs.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filesystem/Folder.h"

namespace Kivo::FileManager::Util {

namespace {

// Reply flags of the partition descriptor read here.
constexpr int kFlagValidNames = 6;
constexpr int kFlagDuplicateNames = 7;
constexpr int kFlagComparableTimes = 8;
constexpr int kFlagCacheable = 11;
constexpr int kFlagChecksumIdentity = 12;

// Leaves out kOnInstrument, so a copy that is present but shows no difference tests as zero and
// need not be sent again.
constexpr uint32_t kAnyDifference = SFileStatus::kDiffers | SFileStatus::kOlder | SFileStatus::kNewer;

// Gives -1 when the file system has no valid time, the same value TimeToSeconds uses for a time it
// cannot take.
int64_t LocalSeconds(const CLocalFileRef& file)
{
    const wxDateTime time = Kivo::FileSystem::GetModificationTime(file->GetFullPath());
    return time.IsValid() ? TimeToSeconds(time.GetValue().GetValue()) : -1;
}

// The local file's checksum; false with the open error text when it cannot be had.
bool LocalChecksum(const CLocalFileRef& file, uint32_t& crc, wxString& text)
{
    int32_t error = 0;
    Kivo::FileStream::CMetaData* meta = file->GetMetaData(&error);
    if (error == 0 && meta) {
        crc = meta->GetCRC();
        // A value of all ones counts as no checksum, so the call fails even though the file
        // opened.
        if (crc != 0xFFFFFFFFu)
            return true;
    }
    text = file->GetOpenErrorMessage();
    return false;
}

// The unsigned cast lets the value be compared bit for bit with a local checksum. LocalChecksum
// never succeeds with 0xFFFFFFFF, so an instrument file with that value matches no local file.
uint32_t InstrumentChecksum(const CFile& file) { return static_cast<uint32_t>(const_cast<CFile&>(file).GetCRC()); }

}  // namespace

int64_t TimeToSeconds(int64_t milliseconds)
{
    // Tested before the division, which rounds toward zero: -500 ms would otherwise become 0 and
    // pass as a valid time.
    if (milliseconds < 0)
        return -1;
    const int64_t seconds = milliseconds / 1000;
    // The limit itself is refused: 2147483646999 ms gives 2147483646, while 2147483647000 ms gives
    // -1.
    return seconds < 2147483647 ? seconds : -1;
}

int32_t GetFileStatus(const CPartition& partition, const CLocalFileRef& file, SFileStatus& status, wxString* name)
{
    const SPartitionInfo& info = partition.GetDescriptor();
    // The checksum alone decides sameness only when the partition has the cacheable and checksum
    // flags and does not compare times. The time comparison further down is therefore never
    // combined with the final checksum test.
    const bool identity = info.GetReplyFlag(kFlagCacheable) && !info.GetReplyFlag(kFlagComparableTimes) &&
                          info.GetReplyFlag(kFlagChecksumIdentity);
    // When the checksum opens the file now, that open tells the file is there: the file
    // system is asked about it separately only when the open fails.
    const bool opensNow = identity && !file->HasMetaData();
    if (!opensNow && !file->Exists()) {
        status.m_text = "Local file does not exist";
        return 1;
    }
    uint32_t crc = 0;
    if (identity && !LocalChecksum(file, crc, status.m_text)) {
        if (opensNow && !file->Exists()) {
            // Nothing of the failed open is kept: the file reads afresh once it is there.
            file->Close();
            status.m_text = "Local file does not exist";
            return 1;
        }
        return 2;
    }
    const wxString localName = file->GetName();
    // Where names may repeat, a name does not single out one file, so a match needs both name and
    // checksum. Without checksum identity nothing is flagged, and AskReplace then sends the file
    // as a new one.
    if (info.GetReplyFlag(kFlagDuplicateNames)) {
        if (!identity)
            return 0;
        if (name)
            *name = localName;
        for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
            const CFile& candidate = *it->second;
            if (candidate.GetName() == localName && InstrumentChecksum(candidate) == crc) {
                status.m_flags |= SFileStatus::kOnInstrument;
                status.m_location = candidate.GetFileLocation();
                break;
            }
        }
        return 0;
    }
    CFile* found = nullptr;
    int32_t answer = partition.GetFile(localName, found, false);
    if (name)
        *name = localName;
    // Answer 1 means no file of that name. The instrument may hold the file under its corrected
    // name, so that is tried next, and the caller's name changes only if it is found.
    if (answer == 1 && info.GetReplyFlag(kFlagValidNames)) {
        const wxString valid = MakeValidFileName(localName);
        answer = partition.GetFile(valid, found, false);
        if (answer == 0 && name)
            *name = valid;
    }
    if (answer != 0 && answer != 1) {
        status.m_text = "CPartition::GetFile failed";
        return 2;
    }
    if (answer == 1 || !found) {
        status.m_flags &= ~uint32_t(SFileStatus::kOnInstrument);
        return 0;
    }
    status.m_flags |= SFileStatus::kOnInstrument;
    status.m_location = found->GetFileLocation();
    if (info.GetReplyFlag(kFlagComparableTimes) && ModelPartition(found->GetPartition()).m_compareTimes) {
        const int64_t instrumentSeconds = TimeToSeconds(found->GetTime());
        const int64_t localSeconds = LocalSeconds(file);
        // Unequal times set a direction first; on a cacheable partition the checksum then has the
        // last word. With 1000 s on the instrument and 1060 s locally, the flags become 1 + 8 = 9;
        // equal checksums bring them back to 1, different ones raise them to 11.
        if (instrumentSeconds != localSeconds) {
            status.m_flags |= localSeconds > instrumentSeconds ? SFileStatus::kNewer : SFileStatus::kOlder;
            if (info.GetReplyFlag(kFlagCacheable)) {
                if (!LocalChecksum(file, crc, status.m_text))
                    return 2;
                if (crc == InstrumentChecksum(*found))
                    status.m_flags &= ~uint32_t(SFileStatus::kOlder | SFileStatus::kNewer);
                else
                    status.m_flags |= SFileStatus::kDiffers;
            }
        }
    }
    if (identity && InstrumentChecksum(*found) != crc)
        status.m_flags |= SFileStatus::kDiffers;
    return 0;
}

int32_t AskYesNoCancel(const wxString& message, const wxString& title, uint32_t& flags)
{
    const int answer = Kivo::GetUserPrompt().MessageBox(message, title, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxYES) {
        flags |= SDownloadItem::kSend | SDownloadItem::kReplace;
        return 0;
    }
    // Any answer other than Yes or No counts as a cancel, and the flags stay as they were.
    return answer == wxNO ? 2 : 3;
}

int32_t AskReplace(const CPartition& partition, const CLocalFileRef& file, const wxString& title, int32_t replaceMode,
                   SDownloadItem& item)
{
    SFileStatus status;
    wxString name = file->GetName();
    const int32_t answer = GetFileStatus(partition, file, status, &name);
    // Stored before the answer is examined, so the caller has the error text even when 7 is
    // returned.
    item.m_status = status;
    item.m_name = name;
    if (answer == 1) {
        // The sending step reports the missing file.
        item.m_flags |= SDownloadItem::kSend | SDownloadItem::kReplace;
        return 0;
    }
    // The failure code 2 must not be passed on: here 2 means the user said No, and Compare would
    // carry on with the next file.
    if (answer != 0)
        return 7;
    if (!(status.m_flags & SFileStatus::kOnInstrument)) {
        item.m_flags |= SDownloadItem::kSend;
        return 0;
    }
    // Returning without kSend is what makes Compare count the file as kept.
    if (!(status.m_flags & kAnyDifference))
        return 0;
    if (replaceMode != ICommand::kReplaceAsk) {
        item.m_flags |= SDownloadItem::kSend | SDownloadItem::kReplace;
        return 0;
    }
    const wxString noun = ModelPartition(status.m_location.m_partition).GetItemNoun();
    wxString question = "The " + noun + " " + name;
    if (status.m_flags & SFileStatus::kDiffers)
        question += " does already exist in the instrument, but its content differs.";
    else
        question += wxString(" does already exist in instrument. The file you are downloading is ") +
                    (status.m_flags & SFileStatus::kOlder ? "older" : "newer") + " than the one in the instrument.";
    // Set before the question is shown, so that a cancelled question is counted too.
    item.m_asked = true;
    return AskYesNoCancel(question + "\n\nDo you want to replace this file?", title, item.m_flags);
}

int32_t ICmpFilesEx::Compare(const CPartition& partition, const CLocalFileCollection& files,
                             CLocalFileCollection& toSend, CLocalFileCollection& differing, int32_t replaceMode,
                             SCmpRes& result)
{
    result = SCmpRes();
    uint32_t sent = 0;
    uint32_t kept = 0;
    wxString lastKept;
    for (uint32_t i = 0; i < files.Size(); ++i) {
        const CLocalFileRef file = files.At(i);
        SDownloadItem item;
        const int32_t answer = AskReplace(partition, file, "Download", replaceMode, item);
        if (item.m_asked)
            ++result.m_promptCount;
        // Only a decision or a No lets the loop go on. A cancel or failure ends it at once: files
        // already added stay in both lists, the summary text stays empty and m_prompted stays
        // false, while m_promptCount holds the questions asked so far.
        if (answer != 0 && answer != 2)
            return answer;
        // For a file not found on the instrument, Accept receives a default-constructed location.
        const bool accepted = Accept(item.m_status.m_location);
        if (!accepted || (item.m_flags & SDownloadItem::kSend)) {
            toSend.AddRef(file);
            ++sent;
        } else {
            ++kept;
            lastKept = item.m_name;
        }
        // Independent of the choice above: a differing file is listed here whether it is sent or
        // the user declined to replace it.
        if (accepted && (item.m_status.m_flags & kAnyDifference))
            differing.AddRef(file);
    }
    result.m_prompted = result.m_promptCount > 0;
    if (kept > 0) {
        const wxString noun = ModelPartitionNamed(partition.GetName()).GetItemNoun();
        if (kept == 1)
            result.m_text = wxString::Format("The %s \"%s\" already exists in instrument and will not be downloaded.",
                                             noun, lastKept);
        else
            result.m_text = wxString::Format("%d %s%s already exist%s in instrument and will not be downloaded.",
                                             int(kept), noun, "s", "");
    }
    // An empty collection also gives 2, since nothing was sent.
    return sent == 0 ? 2 : 0;
}

namespace {

class CCmpFilesEx final : public ICmpFilesEx {
public:
    bool Accept(const SFileLocation&) override { return true; }
};

}  // namespace

int32_t CmpFiles(const CPartition& partition, const CLocalFileCollection& files, CLocalFileCollection& toSend,
                 CLocalFileCollection& differing, int32_t replaceMode, SCmpRes& result)
{
    CCmpFilesEx all;
    return all.Compare(partition, files, toSend, differing, replaceMode, result);
}

// Fractions of a second are dropped, so 5000 ms and 5999 ms agree. Two unusable times are both -1
// and count as equal.
bool CompareModificationTimes(const CFile& instrumentFile, const CLocalFileRef& file, int32_t* order)
{
    const int64_t instrument = TimeToSeconds(instrumentFile.GetTime());
    const int64_t local = LocalSeconds(file);
    if (order)
        *order = local == instrument ? 0 : (local > instrument ? 1 : 2);
    return local == instrument;
}

// The direction of the shift does not matter: 7200 s apart either way is true, 5400 s fails the
// whole-hour test, and 90000 s (25 hours) exceeds the limit.
bool IsHourShift(const CFile& instrumentFile, const CLocalFileRef& file)
{
    const int64_t instrument = TimeToSeconds(instrumentFile.GetTime());
    const int64_t local = LocalSeconds(file);
    const int64_t difference = local > instrument ? local - instrument : instrument - local;
    return difference % 3600 == 0 && difference <= 24 * 3600;
}

}  // namespace Kivo::FileManager::Util
