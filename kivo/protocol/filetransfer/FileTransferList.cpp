// Partition and bank lists, partition state, file listing, file information and
// dependencies.
#include <algorithm>
#include <utility>

#include "kivo/port/Durations.h"
#include "kivo/protocol/filetransfer/FileTransfer.h"
#include "kivo/protocol/filetransfer/records/WireName.h"

namespace Kivo::Protocol::FileTransfer {

namespace F = Tumo::Protocol::FileTransfer;
using Kivo::FileManager::kMaxBanks;
using Kivo::FileManager::kMaxPartitions;
using Kivo::FileManager::SPartitionInfo;

namespace {

// Reads the partition table, the banks, the partition usage and the files, one query at a time,
// with each reply handler sending the next query. The partition list is followed by a bank list
// for each partition. A file listing goes round from iterate to file information, then to
// dependencies where the partition has them, and back to iterate. Several operations share the
// same reply types, and m_state tells the handlers which one is running. m_iterBank and
// m_iterLocation record how far a listing has come, so that it is sure to end.
constexpr int32_t kInfoMissing = 5;

TDepList DepsOf(const F::CRpyFileGetDependency& msg)
{
    // Takes the first GetEntryCount entries; a count of 0 gives an empty list.
    return TDepList(msg.m_specs, msg.m_specs + msg.GetEntryCount());
}

}  // namespace

uint32_t CFileTransfer::QueryPartitionList()
{
    // Needs no more than an idle client, since no partition is named that could be checked.
    if (m_state != kFtIdle)
        return kFtBusy;
    return Request(F::CQryPartList(*this), kFtWaitPartList);
}

uint32_t CFileTransfer::QueryBankList(uint32_t partition)
{
    if (m_state != kFtIdle)
        return kFtBusy;
    F::CQryBankList msg(*this);
    msg.m_partition = int32_t(partition);
    // The reply is compared with this, so an answer for another partition cannot overwrite the
    // wrong table entry. The number itself is not checked until then.
    m_askedPartition = int32_t(partition);
    return Request(msg, kFtWaitBankList);
}

uint32_t CFileTransfer::RestartBankList()
{
    // QueryBankList answers 3 unless the client is idle, so the state is set first. The walk then
    // starts over at partition 0 and runs to the m_partitionCount already known.
    m_state = kFtIdle;
    return QueryBankList(0);
}

uint32_t CFileTransfer::QueryPartitionState(uint32_t partition)
{
    return RequestPartitionState(partition, kFtWaitPartState);
}

uint32_t CFileTransfer::QueryPartitionStateAndFileList(uint32_t partition)
{
    return RequestPartitionState(partition, kFtWaitPartStateList);
}

// One query serves both: the waiting state decides whether the file list follows.
uint32_t CFileTransfer::RequestPartitionState(uint32_t partition, int32_t waitState)
{
    // Checked before the query is built, so a refusal leaves the state alone.
    if (const uint32_t r = Check(int32_t(partition)))
        return r;
    F::CQryPartState msg(*this);
    msg.m_partition = int32_t(partition);
    return Request(msg, waitState);
}

uint32_t CFileTransfer::QueryFileList(uint32_t partition)
{
    if (const uint32_t r = Check(int32_t(partition)))
        return r;
    // Entries of an earlier listing would otherwise mix with the new ones.
    ClearFileList();
    // Location -1 lies before the first file of a bank. The same pair is the lower limit for the
    // first reply, so (0, 0) counts as progress.
    m_iterBank = 0, m_iterLocation = -1;
    QueryFileIterate(0, -1);
    // From here on this is the listing that also follows a partition state query, and it ends in
    // the same OnPartitionStateAndFileList call.
    m_state = kFtWaitIterate;
    return kFtSent;
}

uint32_t CFileTransfer::GetFileInfo(const SFileLocation& location)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    // On a partition with the dependency flag a second query follows the reply, and the listener
    // hears once, after both.
    F::CQryFileInfo msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    return Request(msg, kFtWaitFileInfo);
}

uint32_t CFileTransfer::GetDependency(const SFileLocation& location)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    F::CQryFileGetDependency msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    return Request(msg, kFtWaitDependency);
}

int32_t CFileTransfer::QueryFileIterate(int32_t bank, int32_t location)
{
    // Leaves m_state alone: callers set kFtWaitIterate themselves or are already in it.
    F::CQryFileIterate msg(*this);
    msg.m_bank = bank, msg.m_location = location;
    return SendRequest(msg);
}

// ---- partition and bank lists ----

void CFileTransfer::FillPartition(uint32_t index, const F::SPartRecord& r)
{
    // Overwrites the entry in place. The bank data is filled in later by the bank list reply.
    SPartitionInfo& p = m_table[index];
    p.m_index = int32_t(index);
    p.m_blockSize = r.m_unit;
    p.m_fileOverhead = r.m_overhead;
    p.m_value3 = int32_t(r.m_granule);
    p.m_value4 = int32_t(r.m_fourth);
    // The wire flags count from 1, the array from 0: flag 1 is m_flags[0] and flag 10 is
    // m_flags[9].
    for (int flag = 1; flag <= 10; ++flag)
        p.SetWireFlag(flag, r.m_flags[flag - 1]);
    const int32_t version = GetVersion();
    // Sent as its own flag from version 5 on. Before that it is derived: set when m_flags[9] is
    // clear, or for the one product and partition name tested here.
    bool flagD = r.m_flags[10];
    if (version < 5)
        flagD = !r.m_flags[9] || (ProductName() == wxS("Vask Ribo") && FromWireName(r.m_name.Get()) == wxS("Program"));
    p.SetFlagD(flagD);
    // Below version 6 the flag stays false whatever the record holds, and so the listings send no
    // dependency queries there.
    p.SetDependencyFlag(version >= 6 && r.m_flags[11]);
    p.SetCRCFlag(r.m_flags[12]);
    p.m_name = FromWireName(r.m_name.Get());
}

void CFileTransfer::FailPartitionList(const wxString& text)
{
    // Shared by the partition list and the bank lists, which the listener sees as one operation
    // with one completion.
    m_state = kFtFailed;
    if (m_listener)
        m_listener->OnPartitionListCompleted(1, m_table, m_partitionCount, text);
}

void CFileTransfer::OnMessage(const F::CRpyPartList& msg)
{
    if (!Expect({kFtWaitPartList}, "CRpyPartList"))
        return;
    // A cut list has no place in the table.
    const uint32_t result = msg.m_result != 0 ? msg.m_result : msg.m_list.m_cut ? FtStatus::kInternalError : 0;
    if (result != 0) {
        // The listener receives a count of 0, so it does not take old table entries for valid
        // ones.
        m_partitionCount = 0;
        FailPartitionList(Outcome("CRpyPartList failed: %s (%d)", result));
        return;
    }
    m_partitionCount = msg.m_list.m_count;
    for (uint32_t i = 0; i < m_partitionCount; ++i)
        FillPartition(i, msg.m_list.m_records[i]);
    // Idle must come first, because QueryBankList below refuses to send in any other state.
    m_state = kFtIdle;
    // With no partitions there is no bank list reply that could complete the operation, so it is
    // reported here.
    if (m_partitionCount == 0) {
        if (m_listener)
            m_listener->OnPartitionListCompleted(0, m_table, 0, wxS("Success"));
        return;
    }
    QueryBankList(0);
}

void CFileTransfer::OnMessage(const F::CRpyBankList& msg)
{
    if (!Expect({kFtWaitBankList}, "CRpyBankList"))
        return;
    // Only the partition asked, with at most 32 banks, has a place in the table.
    const bool fits = !msg.m_list.m_cut && msg.m_partition == m_askedPartition && msg.m_partition >= 0 &&
                      uint32_t(msg.m_partition) < kMaxPartitions;
    // The instrument's own error goes before a bad fit, so the text shows the original number.
    const uint32_t result = msg.m_result != 0 ? msg.m_result : fits ? 0 : FtStatus::kInternalError;
    if (result != 0) {
        FailPartitionList(wxString::Format("CRpyBankList failed: %d", int(result)));
        return;
    }
    const uint32_t p = uint32_t(msg.m_partition);
    SPartitionInfo& info = m_table[p];
    info.m_bankCount = int32_t(msg.m_list.m_count);
    for (uint32_t i = 0; i < msg.m_list.m_count && i < kMaxBanks; ++i) {
        info.m_banks[i].SetLocationCount(msg.m_list.m_records[i].m_locations);
        info.m_banks[i].SetName(FromWireName(msg.m_list.m_records[i].m_name.Get()));
    }
    m_state = kFtIdle;
    // With 3 partitions the replies for 0 and 1 each ask for the next one, and the reply for 2
    // completes the list. A bank list asked for directly also goes on to the last partition.
    if (p + 1 < m_partitionCount) {
        QueryBankList(p + 1);
        return;
    }
    if (m_listener)
        m_listener->OnPartitionListCompleted(0, m_table, m_partitionCount, wxS("Success"));
}

// ---- partition state and file listing ----

void CFileTransfer::OnMessage(const F::CRpyPartState& msg)
{
    if (!Expect({kFtWaitPartState, kFtWaitPartStateList}, "CRpyPartState"))
        return;
    // Read before the state changes below; it selects the listener method in both outcomes.
    const bool withList = m_state == kFtWaitPartStateList;
    SPartitionInfo& info = Current();
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        const wxString text = Outcome("CRpyPartState failed: %s (%d)", msg.m_result);
        if (!m_listener)
            return;
        if (withList)
            m_listener->OnPartitionStateAndFileList(1, m_files, info, text);
        else
            m_listener->OnPartitionStateOnly(1, info, text);
        return;
    }
    info.m_usage.m_fileCount = int32_t(msg.m_files);
    info.m_usage.m_freeBlocks = int32_t(msg.m_free);
    info.m_usage.m_usedBlocks = int32_t(msg.m_used);
    info.m_usage.m_deletedBlocks = int32_t(msg.m_deleted);
    info.m_usage.m_otherBlocks = int32_t(msg.m_fifth);
    // A failed query leaves the usage numbers as they were; they are replaced after a good reply
    // only.
    m_state = kFtIdle;
    if (!withList) {
        if (m_listener)
            m_listener->OnPartitionStateOnly(0, info, wxS("Success"));
        return;
    }
    // The listing starts here exactly as in QueryFileList, without a call to the listener in
    // between.
    ClearFileList();
    m_iterBank = 0, m_iterLocation = -1;
    QueryFileIterate(0, -1);
    m_state = kFtWaitIterate;
}

void CFileTransfer::FinishFileList(int32_t status, const wxString& text)
{
    // Set before the callback so that the listener can start another operation after a success.
    // After a failure m_files still holds the files read so far.
    m_state = status == 0 ? kFtIdle : kFtFailed;
    if (m_listener)
        m_listener->OnPartitionStateAndFileList(status, m_files, Current(), text);
}

void CFileTransfer::OnMessage(const F::CRpyFileIterate& msg)
{
    if (!Expect({kFtWaitIterate}, "CRpyFileIterate"))
        return;
    // Within one listing the (bank, location) named must increase, else it never ends;
    // m_iterBank and m_iterLocation hold the furthest point reached.
    const bool forward = std::make_pair(msg.m_bank, msg.m_location) > std::make_pair(m_iterBank, m_iterLocation);
    if (msg.m_result == 0) {
        if (!forward) {
            FinishFileList(1, Outcome("CRpyFileIterate failed: %s (%d)", FtStatus::kIterateError));
            return;
        }
        // Moved up before the information is asked for, so the next iterate reply must name a
        // later place.
        m_iterBank = msg.m_bank, m_iterLocation = msg.m_location;
        F::CQryFileInfo query(*this);
        query.m_bank = msg.m_bank, query.m_location = msg.m_location;
        SendRequest(query);
        m_state = kFtWaitListInfo;
        return;
    }
    // Here this status means that the bank has no further file, not that the listing failed.
    if (msg.m_result == FtStatus::kNotFound) {
        // A reply for an earlier bank would send the listing back over banks already done.
        if (msg.m_bank < m_iterBank) {
            FinishFileList(1, Outcome("CRpyFileIterate failed: %s (%d)", FtStatus::kIterateError));
            return;
        }
        // With 3 banks, the end of bank 1 leads to bank 2 and the end of bank 2 completes the
        // list. The sum is made in 64 bits so that the largest bank number cannot overflow.
        if (int64_t(msg.m_bank) + 1 < Current().m_bankCount) {
            m_iterBank = msg.m_bank + 1, m_iterLocation = -1;
            QueryFileIterate(msg.m_bank + 1, -1);
            return;
        }
        FinishFileList(0, wxS("Success"));
        return;
    }
    FinishFileList(1, Outcome("CRpyFileIterate failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CRpyFileInfo& msg)
{
    if (!Expect({kFtWaitListInfo, kFtWaitFileInfo, kFtWaitUploadInfo}, "CRpyFileInfo"))
        return;
    // An upload uses this reply to prepare its reads and takes nothing from the listing path
    // below.
    if (m_state == kFtWaitUploadInfo) {
        OnUploadInfo(msg);
        return;
    }
    const SFileLocation location = Here(msg.m_bank, msg.m_location);
    // A single query fails on any error but a missing file. In a listing one unreadable file does
    // not stop the rest.
    if (m_state == kFtWaitFileInfo && msg.m_result != 0 && msg.m_result != FtStatus::kNotFound) {
        m_state = kFtFailed;
        const CFile empty;
        if (m_listener)
            m_listener->OnFileInfoCompleted(1, empty, Outcome("CRpyFileInfo failed: %s (%d)", msg.m_result));
        return;
    }
    std::unique_ptr<CFile> file;
    if (msg.m_result != 0) {
        file = std::make_unique<CFile>(location);
        file->SetName(wxS("(Unknown name)"));
        file->SetStatus(2);
        // 5 marks a missing file: the dependency query is skipped for it, and a single query
        // reports it as the status.
        m_fileInfoStatus = msg.m_result == FtStatus::kNotFound ? kInfoMissing : 0;
    } else {
        // As for an upload, -1 stands for a partition without CRC values.
        const int32_t crc = Current().HasCRCFlag() ? int32_t(msg.m_crc) : -1;
        file = std::make_unique<CFile>(location, FromWireName(msg.m_name.Get()), crc, int32_t(msg.m_size),
                                       Kivo::FileStream::CTag::FromInt(msg.m_type), int64_t(msg.m_time) * 1000,
                                       msg.m_category, msg.m_version, msg.m_span, msg.m_status);
        m_fileInfoStatus = 0;
    }
    // The list takes over the file here. A single result waits in m_fileInfo until its
    // dependencies have been read.
    if (m_state == kFtWaitListInfo)
        m_files.Insert(std::move(file));
    else
        m_fileInfo = std::move(file);
    ContinueAfterInfo(msg.m_bank, msg.m_location);
}

void CFileTransfer::ContinueAfterInfo(int32_t bank, int32_t location)
{
    // Taken before the state changes below, where it chooses the matching dependency state.
    const bool list = m_state == kFtWaitListInfo || m_state == kFtWaitListDependency;
    // The state test lets one dependency query follow each information reply. A missing file has
    // no dependencies to ask for.
    if (Current().HasDependencyFlag() && m_fileInfoStatus != kInfoMissing &&
        (m_state == kFtWaitListInfo || m_state == kFtWaitFileInfo)) {
        F::CQryFileGetDependency query(*this);
        query.m_bank = bank, query.m_location = location;
        SendRequest(query);
        m_state = list ? kFtWaitListDependency : kFtWaitFileDependency;
        return;
    }
    if (list) {
        // Continues after the file just handled, so the iterate reply should name the next one.
        QueryFileIterate(bank, location);
        m_state = kFtWaitIterate;
        return;
    }
    FinishFileInfo(m_fileInfoStatus, wxS("Success"));
}

void CFileTransfer::FinishFileInfo(int32_t status, const wxString& text)
{
    m_state = kFtIdle;
    // Taken out of the member first, so a new query started by the listener cannot overwrite the
    // file it is looking at. The file is destroyed when this method returns, so the listener must
    // copy what it wants to keep.
    std::unique_ptr<CFile> file = std::move(m_fileInfo);
    const CFile empty;
    if (m_listener)
        m_listener->OnFileInfoCompleted(status, file ? *file : empty, text);
}

void CFileTransfer::OnMessage(const F::CRpyFileGetDependency& msg)
{
    if (!Expect({kFtWaitDependency, kFtWaitListDependency, kFtWaitFileDependency}, "CRpyFileGetDependency"))
        return;
    const SFileLocation location = Here(msg.m_bank, msg.m_location);
    // A query for dependencies alone: here an error fails the client, while in the two combined
    // operations it does not.
    if (m_state == kFtWaitDependency) {
        const bool ok = msg.m_result == 0;
        m_state = ok ? kFtIdle : kFtFailed;
        const TDepList deps = ok ? DepsOf(msg) : TDepList();
        if (m_listener)
            m_listener->OnGetDependency(ok ? 0 : 1, location, deps,
                                        Outcome("CQryFileGetDependency failed: %s (%d)", msg.m_result));
        return;
    }
    // Both can be null, for instance when the reply names a place that is not in the list, hence
    // the test below.
    CFile* file = m_state == kFtWaitListDependency ? m_files.Find(location) : m_fileInfo.get();
    if (msg.m_result == 0 && file) {
        file->SetDependencies(DepsOf(msg));
        file->SetValidity(kDepsRead);
    } else if (msg.m_result != 0) {
        // A failed read is marked on the listed file, and the operation goes on.
        if (CFile* listed = m_files.Find(location))
            listed->SetValidity(kDepsFailed);
    }
    if (m_state == kFtWaitListDependency) {
        QueryFileIterate(msg.m_bank, msg.m_location);
        m_state = kFtWaitIterate;
        return;
    }
    // The status is still the one from the information reply; the dependency result does not
    // change it.
    FinishFileInfo(m_fileInfoStatus, wxS("Success"));
}

}  // namespace Kivo::Protocol::FileTransfer
