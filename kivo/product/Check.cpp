/*
 * Runs content checks over a partition's files and keeps the message and kind of the first one
 * that fails. A check list calls its checks in order, and a check may change its own message or
 * the files' status on the way, so the order of adding matters. Checks of single files walk the
 * listed files, while the two count checks ask the partition for its file count.
 */
#include "kivo/product/Check.h"

namespace Kivo::Product {


CCheckFileStatus::CCheckFileStatus(const wxString& itemNoun)
    : CCheck(kFileStatus, wxS("Warning: One or more ") + itemNoun +
                              wxS("s seem to be broken.\nPlease delete the broken sounds and restart your Vask unit.")),
      m_itemNoun(itemNoun)
{
}

bool CCheckFileStatus::CheckFile(const IInstrumentFile& file)
{
    const int32_t status = file.GetStatus();
    if (status == 0) return true;
    const wxString& item = m_itemNoun;
    // Status 2 is reported as broken, 3 and 4 as not supported, and any other non-zero value, such
    // as 1, as seeming broken.
    if (status == 2)
        m_message = wxS("Warning: One or more ") + item + wxS("s are broken.\nPlease delete the broken ") + item +
                    wxS("s and restart your Vask unit.");
    else if (status == 3 || status == 4)
        m_message = wxS("Warning: One or more ") + item + wxS("s are not supported.\nPlease replace those ") + item +
                    wxS("s, or upgrade the OS in your Vask unit.");
    else
        m_message = wxS("Warning: One or more ") + item + wxS("s seem to be broken.\nPlease delete the broken ") +
                    item + wxS("s and restart your Vask unit.");
    return false;
}

bool CCheckFileStatus::CheckPartition(const IPartitionFiles& partition)
{
    // Stops at the first bad file, so a later one with a different status cannot overwrite the
    // message.
    for (size_t i = 0; i < partition.GetListedFileCount(); ++i)
        if (!CheckFile(partition.GetListedFile(i))) return false;
    return true;
}

CCheckFileCnt::CCheckFileCnt(const wxString& itemNoun, uint32_t count)
    : CCheck(kFileCount, wxString::Format(wxS("Warning: This partition does not contain %d %ss.\nPlease download "
                                              "appropriate content from ") +
                                              kMakerWebAddress + wxS(" and download it to your Vask unit."),
                                          static_cast<int>(count), itemNoun)),
      m_itemNoun(itemNoun), m_count(count)
{
}

bool CCheckFileCnt::CheckPartition(const IPartitionFiles& partition) { return partition.GetFileCount() == m_count; }

CCheckFileCntNonZero::CCheckFileCntNonZero(const wxString& itemNoun)
    : CCheck(kFileCountNonZero, wxS("Warning: This partition does not contain any ") + itemNoun +
                                    wxS("s.\nPlease download apropriate content from ") + kMakerWebAddress +
                                    wxS(" and download it to your Vask unit."))
{
}

bool CCheckFileCntNonZero::CheckPartition(const IPartitionFiles& partition) { return partition.GetFileCount() != 0; }

CCheckFileVersion::CCheckFileVersion(int32_t minVersion, const wxString& message)
    : CCheck(kFileVersion, message), m_minVersion(minVersion)
{
}

bool CCheckFileVersion::CheckFile(const IInstrumentFile& file)
{
    // A minimum of -1 is not an open bound here, as it is in a file spec: the cast makes it
    // 0xFFFFFFFF, which only that version reaches.
    return file.GetVersion() >= static_cast<uint32_t>(m_minVersion);
}

bool CCheckFileVersion::CheckPartition(const IPartitionFiles& partition)
{
    for (size_t i = 0; i < partition.GetListedFileCount(); ++i)
        if (!CheckFile(partition.GetListedFile(i))) return false;
    return true;
}

CCheckOldPedalSounds::CCheckOldPedalSounds()
    : CCheck(kOldPedalSounds, wxS("No error message will be printed for this check"))
{
}

bool CCheckOldPedalSounds::CheckFile(const IInstrumentFile& file)
{
    if (file.GetType() == GetPianoType() && file.GetStatus() != 0) {
        // Remembered for CheckPartition, which copies it to the other piano files.
        m_status = file.GetStatus();
        return false;
    }
    return true;
}

bool CCheckOldPedalSounds::CheckPartition(const IPartitionFiles& partition)
{
    bool allPass = true;
    // Ends at the first bad piano file, whose status then goes to all of them: piano files with 0,
    // 3 and 0 end as 3, 3 and 3. Files of other types keep theirs. This check must be added before
    // the file-status check, or that one sees the old values.
    for (size_t i = 0; i < partition.GetListedFileCount() && allPass; ++i)
        allPass = CheckFile(partition.GetListedFile(i));
    if (allPass) return true;
    for (size_t i = 0; i < partition.GetListedFileCount(); ++i) {
        IInstrumentFile& file = partition.GetListedFile(i);
        if (file.GetType() == GetPianoType()) file.SetStatus(m_status);
    }
    return true;
}

template <class TPasses>
bool CCheckList::RunChecks(TPasses passes)
{
    for (CCheck* check : m_items) {
        if (!passes(*check)) {
            // Read after the check has run, because a failing check may just have rewritten its
            // message. A run that passes leaves the last message and kind as they were, so they
            // describe a run only when it returned false.
            m_lastMessage = check->GetMessage();
            m_lastKind = check->GetKind();
            return false;
        }
    }
    return true;
}

bool CCheckList::RunPartitionChecks(const IPartitionFiles& partition)
{
    return RunChecks([&](CCheck& check) { return check.CheckPartition(partition); });
}

bool CCheckList::RunFileChecks(const IInstrumentFile& file)
{
    // The count checks pass any single file, so they cannot fail here.
    return RunChecks([&](CCheck& check) { return check.CheckFile(file); });
}

}  // namespace Kivo::Product
