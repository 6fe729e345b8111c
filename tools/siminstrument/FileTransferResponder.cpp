/*
 * Plays the instrument's side of the file transfer protocol on partitions held in memory. Each
 * request arrives at its OnMessage overload, which changes the storage or the session state and
 * answers through Send, or through SendRaw for replies that are malformed on purpose. A begin
 * request selects the partition that the file requests then work on. An upload runs as create,
 * writes in order, then close, and only the close stores the file; an erase advances with each
 * status poll. Armed faults are used up by Take at the point where they bend a reply.
 */
#include "tools/siminstrument/FileTransferResponder.h"

#include <algorithm>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/UzoStream.h"
#include "kivo/filestream/BinHeader.h"
#include "tumo/port/PortUSBBase.h"

namespace SimInstrument {

namespace F = Tumo::Protocol::FileTransfer;

namespace {

// Status codes the instrument answers with.
enum : uint32_t {
    kOk = 0,
    kNotFound = 1,
    kPartitionError = 2,
    kFileError = 3,
    kFileExists = 4,
    kFileCloseError = 7,
    kReadError = 8,
    kWriteError = 9,
    kTooManyDeps = 19,
    kNotEnoughSpace = 25,
    kFileIncomplete = 38,
};

void SetText(F::SText& text, const std::string& bytes)
{
    text.Set(bytes);
}

// The version a stored file reports, read from the file itself as the instrument reads it:
// a whole container's header gives its payload version; a bare sample file (what the host
// sends, without the container) gives the content version of the format its file header
// declares; anything else 0.
int32_t StoredVersion(const Bytes& bytes)
{
    namespace FS = Kivo::FileStream;
    // The size test comes first so that Parse is given a full header. A header of a format above 1
    // reports version 0.
    if (bytes.size() >= size_t(FS::kBinHeaderSizeV0) && std::equal(bytes.begin(), bytes.begin() + 4, FS::kBinMagic)) {
        FS::SBinHeader header;
        header.Parse(bytes.data(), FS::kBinHeaderSizeV0);
        return header.m_formatVersion <= 1 ? header.m_binVersion : 0;
    }
    // The current mark needs at least 16 bytes behind it and the old one 9; shorter files report
    // 0.
    static constexpr uint8_t kSample[] = {'V', 'S', 'M', 'P'}, kOldSample[] = {'V', 'R', 'S'};
    const bool sample = bytes.size() >= 16 && std::equal(std::begin(kSample), std::end(kSample), bytes.begin());
    const bool oldSample = bytes.size() >= 9 && std::equal(std::begin(kOldSample), std::end(kOldSample), bytes.begin());
    if ((!sample && !oldSample) || bytes.size() > size_t(INT32_MAX))
        return 0;
    // Only a format-3 file is read past its first header (to find its map section).
    const bool format3 = sample && bytes[4] == 0 && bytes[5] == 0 && bytes[6] == 0 && bytes[7] == 30;
    Kivo::Codec::DUzoStreamMemory stream;
    // Other formats pass on at most their first 16 bytes, which saves copying a large sample. An
    // old sample may be shorter, hence the min: one of 9 bytes passes on all 9.
    stream.Adopt(format3 ? bytes : Bytes(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 16)));
    return Kivo::Codec::ProbeCodecVersion(stream).GetContentVersion(0);
}

}  // namespace

// The extra 1024 bytes leave room for the fields around file data, and the read handler subtracts
// them again. A bufferSize of 1000 is raised to 4096, gives a buffer of 5120 bytes and lets a read
// return up to 4096.
CFileTransferResponder::CFileTransferResponder(Tumo::Port::CPortBase& port, int32_t version, std::string productName,
                                               uint32_t bufferSize)
    : CFileTransferIgnoring(&port, version),
      m_productName(std::move(productName)),
      m_buffer(std::max<uint32_t>(bufferSize, 4096) + 1024),
      m_invalidation(F::kMaxPartitionRecords, false)
{
}

// Finds the first armed fault of this kind with exactly this message id and uses up one of its
// counts. The value is written only on success, so callers set their own default first.
bool CFileTransferResponder::Take(EFtFault kind, uint32_t* value, int32_t msgId)
{
    for (auto& f : m_faults) {
        if (f.kind != kind || f.count == 0 || f.msgId != msgId)
            continue;
        // A negative count is never lowered, so such a fault stays armed for good, while zero
        // means used up.
        if (f.count > 0)
            --f.count;
        if (value)
            *value = f.value;
        return true;
    }
    return false;
}

void CFileTransferResponder::Send(const Tumo::Port::CMsgBase& msg)
{
    Tumo::CBitStreamO s(m_buffer.data(), static_cast<uint32_t>(8 * m_buffer.size()));
    const uint32_t length = msg.Write(s);
    // The length test stands before Take so that a reply too short to hold a result does not use
    // up the fault.
    uint32_t status = 0;
    // The result is the first body word of every reply that has one.
    if (length >= Tumo::Port::kUsbMinFrame + 4 && Take(EFtFault::kReplyStatus, &status, msg.GetMsgId())) {
        for (int i = 0; i < 4; ++i)
            m_buffer[Tumo::Port::kUsbHeaderSize + i] = uint8_t(status >> (24 - 8 * i));
        // The status was changed after the message had been written, so its CRC no longer fits. It
        // is computed again over all but the trailer and stored high byte first.
        const uint16_t crc = Tumo::Port::FrameCrc(m_buffer.data(), length - Tumo::Port::kUsbTrailerSize);
        m_buffer[length - 2] = uint8_t(crc >> 8);
        m_buffer[length - 1] = uint8_t(crc);
    }
    CProtocolBase::Send(s);
}

void CFileTransferResponder::SendRaw(int32_t msgId, const std::function<void(Tumo::CBitStreamO&)>& body)
{
    // The body is written by the caller, which allows counts and lengths the message classes
    // cannot hold. The header must come before it and the trailer after it, once the content is
    // complete. The kReplyStatus fault does not apply on this path.
    Tumo::CBitStreamO s(m_buffer.data(), static_cast<uint32_t>(8 * m_buffer.size()));
    GetPort()->WriteHeader(*this, s, msgId, nullptr);
    body(s);
    GetPort()->WriteTrailer(*this, s);
    CProtocolBase::Send(s);
}

bool CFileTransferResponder::IsInvalidationEnabled(int32_t partition) const
{
    return partition >= 0 && size_t(partition) < m_invalidation.size() && m_invalidation[partition];
}

bool CFileTransferResponder::ChangedOnInstrument(int32_t partition, int32_t bank, int32_t location)
{
    // Without the host's consent for this partition nothing is sent, and false tells the caller
    // so. Otherwise the notices go from wide to narrow: partition, bank, file. The storage itself
    // is not touched here.
    if (!IsInvalidationEnabled(partition))
        return false;
    F::CInvalidatePart part(*this);
    part.m_partition = partition;
    Send(part);
    F::CInvalidateBank bankMsg(*this);
    bankMsg.m_partition = partition, bankMsg.m_bank = bank;
    Send(bankMsg);
    F::CInvalidateFile file(*this);
    file.m_partition = partition, file.m_bank = bank, file.m_location = location;
    Send(file);
    return true;
}

// ---- lists, begin, end, state ----

void CFileTransferResponder::SendPartList()
{
    F::CRpyPartList reply(*this);
    reply.m_result = kOk;
    const auto& parts = m_storage.Partitions();
    reply.m_list.m_count = static_cast<uint32_t>(std::min<size_t>(parts.size(), F::kMaxPartitionRecords));
    for (uint32_t i = 0; i < reply.m_list.m_count; ++i) {
        F::SPartRecord& r = reply.m_list.m_records[i];
        SetText(r.m_name, parts[i].name);
        r.m_unit = parts[i].unit, r.m_overhead = parts[i].overhead, r.m_granule = parts[i].granule;
        r.m_fourth = parts[i].fourth;
        std::copy(std::begin(parts[i].flags), std::end(parts[i].flags), r.m_flags);
        // Take runs once per record, so a fault with count 1 alters the first partition only and
        // one with count 2 the first two. The huge granule is four times the send buffer, so no
        // single reply can carry it.
        if (Take(EFtFault::kGranuleZero))
            r.m_granule = 0;
        else if (Take(EFtFault::kGranuleHuge))
            r.m_granule = static_cast<uint32_t>(m_buffer.size()) * 4;
    }
    uint32_t over = 0;
    // Take is evaluated first, so the fault is used up even when there is no partition to repeat
    // and the normal reply goes out.
    if (!Take(EFtFault::kListOver32, &over) || reply.m_list.m_count == 0) {
        Send(reply);
        return;
    }
    // More records than the host keeps: the first one repeated.
    SendRaw(F::CRpyPartList::kId, [&](Tumo::CBitStreamO& s) {
        F::CFieldWriter w(s, GetVersion());
        s.WriteU32(kOk);
        // The count travels in one byte, so the fault's value has to stay within 255 to agree with
        // the records that follow.
        s.WriteU8(static_cast<uint8_t>(over));
        // With 3 partitions and a value of 33, records 0, 1 and 2 go out and record 2 then fills
        // the other 30 places.
        for (uint32_t i = 0; i < over; ++i)
            reply.m_list.m_records[std::min(i, reply.m_list.m_count - 1)].Fields(w);
    });
}

void CFileTransferResponder::OnMessage(const F::CQryPartList&)
{
    SendPartList();
}

void CFileTransferResponder::OnMessage(const F::CQryBankList& query)
{
    F::CRpyBankList reply(*this);
    reply.m_partition = query.m_partition;
    const SSimPartition* p = m_storage.Get(query.m_partition);
    if (!p) {
        reply.m_result = kPartitionError;
        Send(reply);
        return;
    }
    reply.m_result = kOk;
    if (Take(EFtFault::kBankListOtherPartition))
        reply.m_partition = query.m_partition + 1;
    reply.m_list.m_count = static_cast<uint32_t>(std::min<size_t>(p->banks.size(), F::kMaxBankRecords));
    for (uint32_t i = 0; i < reply.m_list.m_count; ++i) {
        SetText(reply.m_list.m_records[i].m_name, p->banks[i].name);
        reply.m_list.m_records[i].m_locations = p->banks[i].locations;
    }
    uint32_t over = 0;
    if (!Take(EFtFault::kListOver32, &over)) {
        Send(reply);
        return;
    }
    SendRaw(F::CRpyBankList::kId, [&](Tumo::CBitStreamO& s) {
        F::CFieldWriter w(s, GetVersion());
        s.WriteU32(kOk);
        s.WriteU32(static_cast<uint32_t>(reply.m_partition));
        s.WriteU8(static_cast<uint8_t>(over));
        // Places beyond the real banks are filled with this made-up one. With 2 banks and a value
        // of 33, it goes out 31 times.
        F::SBankRecord extra;
        SetText(extra.m_name, "Extra");
        extra.m_locations = 1;
        for (uint32_t i = 0; i < over; ++i)
            (i < reply.m_list.m_count ? reply.m_list.m_records[i] : extra).Fields(w);
    });
}

void CFileTransferResponder::OnMessage(const F::CReqBegin& req)
{
    F::CAckBegin ack(*this);
    ack.m_partition = req.m_partition;
    ack.m_result = m_storage.Get(req.m_partition) ? kOk : kPartitionError;
    // A refused begin leaves the partition selected before in place.
    if (ack.m_result == kOk)
        m_current = req.m_partition;
    Send(ack);
}

// Ends the session: an upload that was not closed is lost and an open read is forgotten. A running
// erase, the focus and the invalidation flags are kept.
void CFileTransferResponder::OnMessage(const F::CReqEnd&)
{
    m_current = -1;
    m_write = SWriteSession();
    m_readOpen = {-1, -1};
    F::CAckEnd ack(*this);
    ack.m_result = kOk;
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CQryPartState& query)
{
    F::CRpyPartState reply(*this);
    // The partition comes from the query, so this works without a begin.
    const SSimPartition* p = m_storage.Get(query.m_partition);
    if (!p) {
        reply.m_result = kPartitionError;
        Send(reply);
        return;
    }
    reply.m_result = kOk;
    reply.m_files = static_cast<uint32_t>(p->files.size());
    reply.m_free = p->GetFree();
    reply.m_used = p->GetUsed();
    reply.m_deleted = p->deleted;
    Send(reply);
}

// ---- create, write, close, open, read ----

void CFileTransferResponder::OnMessage(const F::CReqFileCreate& req)
{
    F::CAckFileCreate ack(*this, &req);
    SSimPartition* p = Current();
    int32_t location = req.m_location;
    // Location -1 asks for the first free place in the bank. If that yields no valid location the
    // answer is kNotEnoughSpace, while a bad location given by the host is kFileError.
    if (p && location == -1)
        location = p->FirstFree(req.m_bank);
    // The order of the tests decides which error is reported. It also saves the kFull fault for a
    // create that has passed the earlier tests.
    if (!p)
        ack.m_result = kPartitionError;
    else if (!p->IsValid(req.m_bank, location))
        ack.m_result = req.m_location == -1 ? kNotEnoughSpace : kFileError;
    else if (p->Find(req.m_bank, location))
        ack.m_result = kFileExists;
    else if (Take(EFtFault::kFull) || p->UnitsOf(req.m_size) > p->GetFree())
        ack.m_result = kNotEnoughSpace;
    else
        ack.m_result = kOk;
    // Only an accepted create replaces the session, discarding any upload still open; a refused
    // one leaves that upload running. The ack carries the location chosen, which the host needs
    // when it sent -1.
    if (ack.m_result == kOk) {
        ack.m_location = location;
        m_write = SWriteSession();
        m_write.active = true;
        m_write.bank = req.m_bank, m_write.location = location, m_write.size = req.m_size;
        m_write.file.name = std::string(req.m_name.Get());
        m_write.file.type = req.m_type, m_write.file.category = req.m_category, m_write.file.time = req.m_time;
        // The size has passed the free space test by now, so an oversized request does not reach
        // this allocation.
        m_write.file.bytes.reserve(req.m_size);
    }
    Send(ack);
}

// Answers the upload as a whole, once: the flag makes the write handler refuse later chunks. The
// kWriteAckFailure fault changes only what is reported, so a complete file can still be stored by
// the close.
void CFileTransferResponder::AckWrite(uint32_t result)
{
    F::CAckFileWrite ack(*this);
    ack.m_bank = m_write.bank, ack.m_location = m_write.location;
    ack.m_result = Take(EFtFault::kWriteAckFailure) ? kWriteError : result;
    m_write.acknowledged = true;
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqFileWrite& req)
{
    // Chunks are accepted without a reply until the last one. One that belongs to no open upload,
    // or comes after the ack, is refused at once and leaves the session as it is.
    if (!m_write.active || m_write.acknowledged || req.m_bank != m_write.bank ||
        req.m_location != m_write.location) {
        F::CAckFileWrite ack(*this, &req);
        ack.m_result = kWriteError;
        Send(ack);
        return;
    }
    Bytes& bytes = m_write.file.bytes;
    // Chunks must follow each other without gap or overlap. With size 1000 and 600 bytes held,
    // only offset 600 and at most 400 bytes fit. Subtracting avoids the overflow that offset plus
    // length could have, and cannot go below zero because the held bytes never exceed the size.
    if (m_write.failed || req.m_offset != bytes.size() || req.m_data.m_length > m_write.size - bytes.size()) {
        m_write.failed = true;
        AckWrite(kWriteError);
        return;
    }
    bytes.insert(bytes.end(), req.m_data.m_data, req.m_data.m_data + req.m_data.m_length);
    // The CRC grows with each chunk, so the close need not read the whole file again.
    m_write.crc.Update(req.m_data.m_data, req.m_data.m_length);
    // After an early ack the remaining chunks are refused, so the close then finds the file
    // incomplete.
    if (bytes.size() == m_write.size || Take(EFtFault::kEarlyWriteAck))
        AckWrite(kOk);
}

void CFileTransferResponder::OnMessage(const F::CReqFileClose& req)
{
    F::CAckFileClose ack(*this, &req);
    SSimPartition* p = Current();
    // Close serves uploads and reads alike, and a matching upload goes first. Location and space
    // are tested again because a copy or move may have taken them since the create. A file of size
    // 0 needs no write: 0 bytes held equal 0 expected.
    if (m_write.active && req.m_bank == m_write.bank && req.m_location == m_write.location && p) {
        // A file with bytes missing is dropped.
        if (m_write.failed || m_write.file.bytes.size() != m_write.size)
            ack.m_result = kFileIncomplete;
        else if (p->Find(m_write.bank, m_write.location) || p->UnitsOf(m_write.size) > p->GetFree())
            ack.m_result = kNotEnoughSpace;
        else {
            // Version and CRC are set while the bytes are still in the session, as the move below
            // takes them away.
            m_write.file.version = StoredVersion(m_write.file.bytes);
            m_write.file.crcMemo.Set(m_write.file.bytes, m_write.crc.GetValue());
            p->files[{m_write.bank, m_write.location}] = std::move(m_write.file);
            ack.m_result = kOk;
        }
        // The session ends on failure too, so a rejected upload has to start again with a create.
        m_write = SWriteSession();
    } else if (m_readOpen == TFileKey{req.m_bank, req.m_location}) {
        m_readOpen = {-1, -1};
        ack.m_result = kOk;
    } else {
        ack.m_result = kFileCloseError;
    }
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqFileOpen& req)
{
    // Counts each open request, including those that fail.
    ++m_opens;
    F::CAckFileOpen ack(*this, &req);
    const SSimPartition* p = Current();
    ack.m_result = !p ? kPartitionError : p->Find(req.m_bank, req.m_location) ? kOk : kNotFound;
    // One open file is remembered, and only for the close. Reads do not ask for it.
    if (ack.m_result == kOk)
        m_readOpen = {req.m_bank, req.m_location};
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqFileRead& req)
{
    F::CAckFileRead ack(*this, &req);
    ack.m_offset = req.m_offset;
    const SSimPartition* p = Current();
    const SSimFile* file = p ? p->Find(req.m_bank, req.m_location) : nullptr;
    // An offset equal to the file size is allowed and returns 0 bytes with kOk; only one beyond it
    // is an error.
    if (!file || req.m_offset > file->bytes.size()) {
        ack.m_result = file ? kReadError : kNotFound;
        Send(ack);
        return;
    }
    const size_t room = m_buffer.size() - 1024;
    // The smallest limit wins: 4096 bytes asked at offset 8000 of a 10000-byte file give 2000.
    uint32_t n = static_cast<uint32_t>(std::min<size_t>({req.m_length, file->bytes.size() - req.m_offset, room}));
    // Declared out here because the ack only points at its data, so the bytes must live until
    // Send.
    Bytes longer;
    if (Take(EFtFault::kReadEmpty)) {
        n = 0;
    } else if (Take(EFtFault::kReadLonger)) {
        longer.assign(file->bytes.begin() + req.m_offset, file->bytes.begin() + req.m_offset + n);
        longer.push_back(0xEE);
    }
    ack.m_result = kOk;
    ack.m_data = longer.empty() ? F::SBulk{file->bytes.data() + req.m_offset, n}
                                : F::SBulk{longer.data(), static_cast<uint32_t>(longer.size())};
    // The faults on offset and location are independent of those on the data, so several can meet
    // in one reply.
    if (Take(EFtFault::kReadOtherOffset))
        ack.m_offset += 1;
    if (Take(EFtFault::kReadOtherLocation))
        ack.m_location += 1;
    Send(ack);
}

// ---- delete, copy, move, swap, rename ----

void CFileTransferResponder::OnMessage(const F::CReqFileDelete& req)
{
    F::CAckFileDelete ack(*this, &req);
    SSimPartition* p = Current();
    // The partition is tested first because DeferredFree needs a reference to it.
    ack.m_result = !p ? kPartitionError : p->Remove(req.m_bank, req.m_location, DeferredFree(*p)) ? kOk : kNotFound;
    Send(ack);
}

// Shared by copy and move: it echoes source and destination into the ack and runs op only when a
// partition is selected. The status op returns becomes the result.
template <class TAck, class TReq>
void CFileTransferResponder::TwoFileOp(const TReq& req, const std::function<uint32_t(SSimPartition&)>& op)
{
    TAck ack(*this);
    ack.m_bank = req.m_bank, ack.m_location = req.m_location;
    ack.m_destBank = req.m_destBank, ack.m_destLocation = req.m_destLocation;
    SSimPartition* p = Current();
    ack.m_result = p ? op(*p) : kPartitionError;
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqFileCopy& req)
{
    TwoFileOp<F::CAckFileCopy>(req, [&](SSimPartition& p) -> uint32_t {
        const SSimFile* from = p.Find(req.m_bank, req.m_location);
        if (!from)
            return kNotFound;
        if (!p.IsValid(req.m_destBank, req.m_destLocation))
            return kFileError;
        // Copying a file onto itself ends here too, as the destination is then occupied by the
        // source.
        if (p.Find(req.m_destBank, req.m_destLocation))
            return kFileExists;
        if (p.UnitsOf(static_cast<uint32_t>(from->bytes.size())) > p.GetFree())
            return kNotEnoughSpace;
        SSimFile copy = *from;
        p.files[{req.m_destBank, req.m_destLocation}] = std::move(copy);
        return kOk;
    });
}

void CFileTransferResponder::OnMessage(const F::CReqFileMove& req)
{
    TwoFileOp<F::CAckFileMove>(req, [&](SSimPartition& p) -> uint32_t {
        const auto from = p.files.find({req.m_bank, req.m_location});
        if (from == p.files.end())
            return kNotFound;
        if (!p.IsValid(req.m_destBank, req.m_destLocation))
            return kFileError;
        if (p.Find(req.m_destBank, req.m_destLocation))
            return kFileExists;
        // The content is moved out before the erase, which destroys the entry. There is no space
        // test, unlike in copy, because the partition holds the same files afterwards.
        SSimFile moved = std::move(from->second);
        p.files.erase(from);
        p.files[{req.m_destBank, req.m_destLocation}] = std::move(moved);
        return kOk;
    });
}

void CFileTransferResponder::OnMessage(const F::CReqFileSwap& req)
{
    F::CAckFileSwap ack(*this);
    SSimPartition* p = Current();
    SSimFile* a = p ? p->Find(req.m_bank, req.m_location) : nullptr;
    SSimFile* b = p ? p->Find(req.m_destBank, req.m_destLocation) : nullptr;
    ack.m_result = !p ? kPartitionError : a && b ? kOk : kNotFound;
    // The contents change places while both map keys stay, so each location now shows the other
    // file. Both files must exist.
    if (a && b)
        std::swap(*a, *b);
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqFileRename& req)
{
    F::CAckFileRename ack(*this, &req);
    SSimPartition* p = Current();
    SSimFile* file = p ? p->Find(req.m_bank, req.m_location) : nullptr;
    ack.m_result = !p ? kPartitionError : file ? kOk : kNotFound;
    if (file)
        file->name = std::string(req.m_name.Get());
    Send(ack);
}

// ---- information and iteration ----

void CFileTransferResponder::SendFileInfo(const F::CQryFileInfo& query, const SSimFile& file)
{
    // Fills the normal reply first; the faulty variants below reuse its values.
    F::CRpyFileInfo reply(*this, &query);
    reply.m_result = kOk;
    reply.m_size = static_cast<uint32_t>(file.bytes.size());
    reply.m_type = file.type, reply.m_category = file.category, reply.m_time = file.time;
    reply.m_version = file.version, reply.m_span = file.span, reply.m_status = file.status;
    reply.m_crc = file.GetCRC();
    SetText(reply.m_name, file.name);
    uint32_t longName = 0;
    // The past-the-end fault is asked first, and when it hits, the long-name fault is left for a
    // later reply.
    const bool pastEnd = Take(EFtFault::kNamePastEnd);
    if (!pastEnd && !Take(EFtFault::kLongName, &longName)) {
        Send(reply);
        return;
    }
    // The name as an instrument with a longer writer sends it.
    SendRaw(F::CRpyFileInfo::kId, [&](Tumo::CBitStreamO& s) {
        F::CFieldWriter w(s, GetVersion());
        F::CRpyFileInfo& r = reply;
        s.WriteU32(r.m_result), s.WriteU32(uint32_t(r.m_bank)), s.WriteU32(uint32_t(r.m_location));
        s.WriteU32(r.m_size), s.WriteU32(r.m_type), s.WriteU32(uint32_t(r.m_category));
        s.WriteU32(uint32_t(r.m_time)), s.WriteU32(uint32_t(r.m_version));
        // Announces a name of 0x7FFFFFFF bytes and stops, so the length points far beyond the end
        // of the frame.
        if (pastEnd) {
            s.WriteU32(0x7FFFFFFF);
            return;
        }
        // The name repeats the alphabet: a length of 30 gives a to z, then a to d.
        s.WriteU32(longName);
        for (uint32_t i = 0; i < longName; ++i)
            s.WriteU8(uint8_t('a' + i % 26));
        s.WriteU32(uint32_t(r.m_span));
        // The fields after the name depend on the protocol version: status from 4 on and the CRC
        // from 10 on.
        if (GetVersion() >= 4)
            s.WriteU32(uint32_t(r.m_status));
        if (GetVersion() >= 10)
            s.WriteU32(r.m_crc);
    });
}

void CFileTransferResponder::OnMessage(const F::CQryFileInfo& query)
{
    const SSimPartition* p = Current();
    const SSimFile* file = p ? p->Find(query.m_bank, query.m_location) : nullptr;
    // The fault is asked only when the file exists, so a query for an empty location does not use
    // it up. Below, a file that is present therefore means the fault hit, and the result is
    // kFileError.
    if (file && !Take(EFtFault::kInfoFails)) {
        SendFileInfo(query, *file);
        return;
    }
    F::CRpyFileInfo reply(*this, &query);
    reply.m_result = !p ? kPartitionError : file ? kFileError : kNotFound;
    Send(reply);
}

void CFileTransferResponder::OnMessage(const F::CQryFileIterate& query)
{
    F::CRpyFileIterate reply(*this, &query);
    const SSimPartition* p = Current();
    if (!p) {
        reply.m_result = kPartitionError;
        Send(reply);
        return;
    }
    // The first occupied location of the bank after the one given (-1: from the start).
    const auto it = p->files.upper_bound({query.m_bank, query.m_location});
    // Keys are ordered by bank, then location, so the next key may lie in another bank. With files
    // at (0,3), (0,7) and (1,0), a query for (0,3) gives 7, and one for (0,7) lands on (1,0) and
    // gives kNotFound with -1.
    const bool found = it != p->files.end() && it->first.first == query.m_bank;
    reply.m_result = found ? kOk : kNotFound;
    reply.m_location = found ? it->first.second : -1;
    // Hands back the location just asked about, so a host that follows it makes no progress. The
    // start value -1 becomes 0.
    if (Take(EFtFault::kIterateRepeat)) {
        reply.m_result = kOk;
        reply.m_location = std::max(query.m_location, 0);
    }
    Send(reply);
}

// ---- erase ----

void CFileTransferResponder::OnMessage(const F::CReqEraseBlock& req)
{
    F::CAckEraseBlock ack(*this);
    SSimPartition* p = Current();
    ack.m_result = p ? kOk : kPartitionError;
    // The ack only starts the erase; the status polls carry it out. No more than the deleted
    // amount can be reclaimed.
    if (p)
        m_erase = {true, false, std::min(req.m_amount, p->deleted), 0};
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqEraseAll&)
{
    F::CAckEraseAll ack(*this);
    SSimPartition* p = Current();
    ack.m_result = p ? kOk : kPartitionError;
    // Here the capacity serves as the total for the progress, and the files stay until the last
    // poll.
    if (p)
        m_erase = {true, true, p->capacity, 0};
    Send(ack);
}

void CFileTransferResponder::FinishErase()
{
    // A finished format clears everything, while a block erase takes what was done off the deleted
    // amount. The min keeps that unsigned value from going below zero if it has shrunk since the
    // start. Total and done are kept for the next status reply.
    SSimPartition* p = Current();
    if (p && m_erase.all) {
        p->files.clear();
        p->deleted = 0;
    } else if (p) {
        p->deleted -= std::min(p->deleted, m_erase.done);
    }
    m_erase.running = false;
}

void CFileTransferResponder::OnMessage(const F::CQryEraseStatus&)
{
    // Each poll erases a quarter of the total.
    F::CRpyEraseStatus reply(*this);
    reply.m_result = kOk;
    if (m_erase.running) {
        // The quarter is rounded up so that four polls are enough: a total of 10 gives steps of 3
        // and reports 3, 6, 9, 10. A total of 0 finishes on the first poll.
        const uint32_t step = std::max<uint32_t>(1, (m_erase.total + 3) / 4);
        m_erase.done = std::min(m_erase.total, m_erase.done + step);
        if (m_erase.done >= m_erase.total)
            FinishErase();
    }
    // Read after FinishErase, so the last poll reports done equal to total and no longer busy.
    reply.m_total = m_erase.total;
    reply.m_done = m_erase.done;
    reply.m_busy = m_erase.running ? 1 : 0;
    // The fault reports more done than the total while still busy, for example 105 of 100.
    uint32_t total = 0;
    if (Take(EFtFault::kEraseReport, &total)) {
        reply.m_total = total;
        reply.m_done = total + 5;
        reply.m_busy = 1;
    }
    Send(reply);
}

void CFileTransferResponder::OnMessage(const F::CReqEraseCancel&)
{
    // What was erased so far stays erased; a format stops with the files in place.
    if (m_erase.running) {
        // Cleared before FinishErase, which would otherwise remove all files of a cancelled
        // format.
        m_erase.all = false;
        FinishErase();
    }
    F::CAckEraseCancel ack(*this);
    ack.m_result = kOk;
    Send(ack);
}

// ---- dependencies, notices, focus, category, reset, convert, content version ----

void CFileTransferResponder::OnMessage(const F::CQryFileGetDependency& query)
{
    F::CRpyFileGetDependency reply(*this, &query);
    const SSimPartition* p = Current();
    const SSimFile* file = p ? p->Find(query.m_bank, query.m_location) : nullptr;
    reply.m_result = !p ? kPartitionError : file ? kOk : kNotFound;
    if (file) {
        reply.m_count = static_cast<uint32_t>(std::min<size_t>(file->deps.size(), F::kMaxDeps));
        for (uint32_t i = 0; i < reply.m_count; ++i)
            reply.m_specs[i] = file->deps[i];
        // Changes the count only, after the specs are filled in, so it says ten whatever the file
        // holds.
        if (Take(EFtFault::kDepCountTen))
            reply.m_count = 10;
    }
    Send(reply);
}

void CFileTransferResponder::OnMessage(const F::CReqFileSetDependency& req)
{
    F::CAckFileSetDependency ack(*this, &req);
    SSimPartition* p = Current();
    SSimFile* file = p ? p->Find(req.m_bank, req.m_location) : nullptr;
    // The count is tested before the specs are read, so no more than kMaxDeps entries are taken.
    // The new list replaces the old one, and a count of 0 empties it.
    ack.m_result = !p ? kPartitionError : !file ? kNotFound : req.m_count > F::kMaxDeps ? kTooManyDeps : kOk;
    if (ack.m_result == kOk)
        file->deps.assign(req.m_specs, req.m_specs + req.m_count);
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqInvalidateEnable& req)
{
    F::CAckInvalidateEnable ack(*this);
    ack.m_partition = req.m_partition;
    ack.m_result = m_storage.Get(req.m_partition) ? kOk : kPartitionError;
    // A partition beyond the flag table is still answered with kOk, but no flag is stored.
    if (ack.m_result == kOk && size_t(req.m_partition) < m_invalidation.size())
        m_invalidation[req.m_partition] = req.m_enable;
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqFileSetFocus& req)
{
    F::CAckFileSetFocus ack(*this, &req);
    const SSimPartition* p = Current();
    ack.m_result = !p ? kPartitionError : p->Find(req.m_bank, req.m_location) ? kOk : kNotFound;
    if (ack.m_result == kOk)
        m_focus = {req.m_bank, req.m_location};
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CQryFileGetFocus&)
{
    F::CRpyFileGetFocus reply(*this);
    // A negative bank means no focus was set. The pair is returned as it was stored, without
    // checking that the file is still there.
    reply.m_result = m_focus.first >= 0 ? kOk : kNotFound;
    reply.m_bank = m_focus.first, reply.m_location = m_focus.second;
    Send(reply);
}

void CFileTransferResponder::OnMessage(const F::CReqFileSetCategory& req)
{
    F::CAckFileSetCategory ack(*this, &req);
    SSimPartition* p = Current();
    SSimFile* file = p ? p->Find(req.m_bank, req.m_location) : nullptr;
    ack.m_result = !p ? kPartitionError : file ? kOk : kNotFound;
    if (file)
        file->category = req.m_category;
    Send(ack);
}

// Does what the end request does and also drops a running erase without applying its progress.
// Stored files, the focus and the invalidation flags are kept.
void CFileTransferResponder::OnMessage(const F::CReqReset&)
{
    m_current = -1;
    m_write = SWriteSession();
    m_readOpen = {-1, -1};
    m_erase = SErase();
    F::CAckReset ack(*this);
    ack.m_result = kOk;
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CReqFileConvert& req)
{
    // Converting brings the file to the next format version.
    F::CAckFileConvert ack(*this, &req);
    SSimPartition* p = Current();
    SSimFile* file = p ? p->Find(req.m_bank, req.m_location) : nullptr;
    ack.m_result = !p ? kPartitionError : file ? kOk : kNotFound;
    // Only the version number goes up; the stored bytes and their CRC stay the same.
    if (file)
        ++file->version;
    Send(ack);
}

void CFileTransferResponder::OnMessage(const F::CQryContentVersion&)
{
    Send(F::CRpyContentVersion(*this, m_contentVersion));
}

}  // namespace SimInstrument
