// Downloads, uploads, clean and format, the cancel routine and the clean-up after a
// failed or cancelled download.
#include <algorithm>

#include "kivo/app/Clock.h"
#include "kivo/port/Durations.h"
#include "kivo/protocol/filetransfer/FileTransfer.h"
#include "kivo/protocol/filetransfer/records/WireName.h"

namespace Kivo::Protocol::FileTransfer {

namespace F = Tumo::Protocol::FileTransfer;

namespace {

// Moves file data in both directions and erases or formats partitions, as chains of requests in
// which each reply handler checks m_state, acts and sends the next step. A download runs create,
// write blocks, close; an upload runs file info, open, read blocks, close; an erase is started
// once and then polled for its status. Progress lives in m_download, m_upload or m_erase, and the
// older ones are dropped before a new one is made. The listener's answer 1 to a progress call
// leads into the cancel routine. Each chain ends in a Finish method, which releases the progress
// object before it reports.
int64_t NowMs()
{
    return GetClock().MonotonicMillis();
}

// done ÷ size in percent; an empty file is complete.
double TransferPercent(uint32_t done, uint32_t size)
{
    // The zero test also keeps 0 ÷ 0 out of the listener's progress value. 1024 of 2500 bytes
    // gives 40.96.
    return size == 0 ? 100.0 : double(done) / double(size) * 100.0;
}

// Milliseconds to the seconds the create request carries; -1 for none or too large.
int32_t CreateTime(int64_t ms)
{
    // A negative time stands for none, and the wire value for that is -1.
    if (ms < 0)
        return -1;
    // Whole seconds, the rest cut off: 1999 ms becomes 1. The limit is tested in 64 bits before
    // the cast, so a late date becomes -1 instead of wrapping to a wrong one.
    const int64_t seconds = ms / 1000;
    return seconds >= 2147483647 ? -1 : static_cast<int32_t>(seconds);
}

}  // namespace

uint32_t CFileTransfer::AlignToGranularity(uint32_t bytes, int32_t partition) const
{
    // A partition number outside the table keeps granule 1, so the size comes back unchanged.
    uint32_t granule = 1;
    if (partition >= 0 && uint32_t(partition) < Kivo::FileManager::kMaxPartitions)
        granule = uint32_t(m_table[partition].m_value3);
    // A granule of 0 means no constraint.
    if (granule == 0)
        granule = 1;
    // Rounds down to a multiple of the granule: 1000 bytes with a granule of 256 give 1000 - 232 =
    // 768. A granule larger than the size gives 0, which CheckTransfer turns into a refusal.
    return bytes - bytes % granule;
}

uint32_t CFileTransfer::CheckTransfer(int32_t partition) const
{
    // The general check goes first, so a busy client answers 3 before the block size is looked at.
    if (const uint32_t r = Check(partition))
        return r;
    // No room for data: a tiny port, or a granule above the largest block.
    if (AlignToGranularity(m_maxBlockSize, partition) == 0)
        return kFtPartitionError;
    // From here on the aligned block size is above 0. The block loops rely on this, since a block
    // of 0 bytes would never advance a transfer.
    return kFtSent;
}

void CFileTransfer::DropStaleTransfers()
{
    // Left behind by a time-out; the cancel routine must not pick them up.
    m_download.reset();
    // CancelTransfer picks its request by which of the three pointers is set, so an old one would
    // send the cancel to the wrong operation.
    m_upload.reset();
    m_erase.reset();
}

void CFileTransfer::CloseFile(int32_t bank, int32_t location, int32_t state)
{
    // The same acknowledgement answers every close, so the state given here is what later tells a
    // finished transfer from a cancelled or failed one.
    m_state = state;
    F::CReqFileClose msg(*this);
    msg.m_bank = bank, msg.m_location = location;
    SendRequest(msg);
}

void CFileTransfer::FinishDownload(int32_t status, const wxString& message)
{
    // Callers may pass m_savedError itself by reference. Without the copy, the clear below would
    // empty the text before the listener gets it.
    const wxString text = message;  // may be the saved text, cleared below
    const SFileLocation location = m_download ? m_download->m_location : SFileLocation();
    const double rate = m_download ? m_download->m_rate : kRateUnknown;
    // Released before the callback, with the location and rate already copied out. A listener that
    // starts the next transfer from there does not have its new object wiped by this one's
    // clean-up.
    m_download.reset();
    m_savedError.clear();
    if (m_listener)
        m_listener->OnDownloadCompleted(status, location, rate, text);
}

void CFileTransfer::FinishUpload(int32_t status, const wxString& message)
{
    // Same order as in FinishDownload: copy the text, location and rate, release the upload, then
    // report.
    const wxString text = message;  // may be the saved text, cleared below
    const SFileLocation location = m_upload ? m_upload->m_location : SFileLocation();
    const double rate = m_upload ? m_upload->m_rate : kRateUnknown;
    m_upload.reset();
    m_savedError.clear();
    if (m_listener)
        m_listener->OnUploadCompleted(status, location, rate, text);
}

void CFileTransfer::FinishErase(int32_t status, uint32_t total, uint32_t done, const wxString& text)
{
    // The totals come in by value because callers read them from m_erase, which is released before
    // the listener is called.
    const double rate = m_erase ? m_erase->m_rate : 0.0;
    m_erase.reset();
    if (m_listener)
        m_listener->OnEraseCompleted(status, total, done, rate, text);
}

// ---- download: host to instrument ----

uint32_t CFileTransfer::Download(const CFile& file, Kivo::Stream::IInput& source)
{
    // The checks, including the one for the name, come before any member is changed, so a refused
    // download leaves the client as it was and the listener hears nothing.
    if (const uint32_t r = CheckTransfer(file.GetPartition()))
        return r;
    F::CReqFileCreate msg(*this);
    if (!SetWireText(msg.m_name, file.GetName()))
        return kFtError;
    // Set anew for each transfer, since the granule differs by partition. WriteBlock uses this
    // value as the most it sends at once.
    m_blockSize = AlignToGranularity(m_maxBlockSize, file.GetPartition());
    // No block is out yet. Resetting the id keeps a late completion from an earlier download from
    // being counted for this one.
    m_lastBlockId = -1;
    DropStaleTransfers();
    if (m_listener)
        m_listener->OnDownloadStarted();
    m_download = std::make_unique<CDownload>();
    m_download->m_location = SFileLocation(file.GetPartition(), file.GetBank(), file.GetLocation());
    m_download->m_size = static_cast<uint32_t>(file.GetSize());
    m_download->m_source = &source;
    m_savedError.clear();
    // The request asks for this bank and location, but the reply may name others; the create
    // handler then adopts those.
    msg.m_bank = file.GetBank(), msg.m_location = file.GetLocation();
    msg.m_size = m_download->m_size;
    msg.m_type = file.GetType().ToInt();
    msg.m_time = CreateTime(file.GetTime());
    msg.m_category = file.GetCategory();
    return Request(msg, kFtWaitCreate);
}

void CFileTransfer::OnMessage(const F::CAckFileCreate& msg)
{
    // Expect has already stopped the reply timer and reported the problem when it answers false,
    // so the handler just leaves.
    if (!Expect({kFtWaitCreate}, "CAckFileCreate"))
        return;
    // Nothing was created, so there is no file to close or delete, and the download ends here.
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishDownload(1, Outcome("CReqCreateFile failed: %s (%d)", msg.m_result));
        return;
    }
    CDownload& d = *m_download;
    // The instrument has the last word on where the file goes. The listener is told of a different
    // place, and the later writes, close and delete all use the assigned one.
    const SFileLocation assigned = Here(msg.m_bank, msg.m_location);
    if (!(assigned == d.m_location) && m_listener)
        m_listener->OnDownloadCreated(d.m_location, assigned);
    d.m_location = assigned;
    d.m_done = 0;
    d.m_handedOut = 0;
    // The clock starts once the file exists, so the time spent on the create request does not
    // lower the reported rate.
    d.m_start = NowMs();
    // An empty file has no block to send and so no write acknowledgement that could end it; it
    // goes straight to the close.
    if (d.m_size == 0) {
        d.UpdateRate();
        CloseFile(d.m_location.m_bank, d.m_location.m_location, kFtCloseDownload);
        return;
    }
    m_state = kFtWriting;
    WriteBlock();
}

void CFileTransfer::WriteBlock()
{
    CDownload& d = *m_download;
    // The last block is the remainder: 2500 bytes in blocks of 1024 go out as 1024, 1024 and 452.
    const uint32_t n = std::min(d.m_size - d.m_done, m_blockSize);
    d.m_source->Read(m_blockBuffer.data(), n);
    // A short read means the source holds less than the size announced in the create request, so
    // the file could not be completed as promised.
    if (d.m_source->LastRead() != n) {
        FailDownloadWrite(wxS("Read from stream failed"));
        return;
    }
    F::CReqFileWrite msg(*this);
    msg.m_bank = d.m_location.m_bank, msg.m_location = d.m_location.m_location;
    msg.m_offset = d.m_done;
    msg.m_data = F::SBulk{m_blockBuffer.data(), n};
    // Kept until OnSent, which adds it to m_done. The send is asynchronous, so the block does not
    // count as done yet.
    d.m_lastBlockLength = n;
    Tumo::CBitStreamO s = Stream();
    msg.Write(s);
    m_lastBlockId = Send(s);
    // A negative id means that the port did not take the block. No completion would follow for it,
    // so the failure path starts here.
    if (m_lastBlockId < 0) {
        FailDownloadWrite(Outcome("CReqFileWrite failed: %s (%d)", FtStatus::kSendError));
        return;
    }
    // Runs ahead of m_done by the block in flight. The write acknowledgement is judged by this
    // count, because it may come before OnSent has counted the last block.
    d.m_handedOut = d.m_done + n;
    // A block whose completion never comes ends as a time-out.
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
}

// Close, then delete the half-written file; the saved text is reported at the end.
void CFileTransfer::FailDownloadWrite(const wxString& text)
{
    // Saved because two more replies, for the close and the delete, come before the listener can
    // be told the reason.
    m_savedError = text;
    const SFileLocation& l = m_download->m_location;
    CloseFile(l.m_bank, l.m_location, kFtCloseFailedDownload);
}

void CFileTransfer::OnSent(int32_t sendId)
{
    // Completions arrive for other requests too. Only the block sent last, while still writing,
    // may advance the transfer.
    if (m_state != kFtWriting || sendId != m_lastBlockId || !m_download)
        return;
    CDownload& d = *m_download;
    d.m_done += d.m_lastBlockLength;
    // Cleared so that a second completion with the same id would add nothing to m_done.
    d.m_lastBlockLength = 0;
    // Started again for the next wait: another block, or the final acknowledgement once the last
    // block is out.
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
    d.UpdateRate();
    const int32_t answer = m_listener ? m_listener->OnDownloadProgress(TransferPercent(d.m_done, d.m_size), d.m_rate) : 0;
    // The listener may have ended the transfer from inside the callback.
    if (m_state != kFtWriting || !m_download)
        return;
    // Checked before the next block is sent, so a cancel takes effect between two blocks.
    if (answer == 1) {
        CancelTransfer();
        return;
    }
    // After the last block nothing more is sent from here; CAckFileWrite moves the transfer on to
    // its close.
    if (d.m_done < d.m_size)
        WriteBlock();
}

void CFileTransfer::OnMessage(const F::CAckFileWrite& msg)
{
    // Acknowledgements of blocks still in flight while the file is closed or deleted.
    if (m_state == kFtCloseCancelledDownload || m_state == kFtCloseFailedDownload ||
        m_state == kFtDeleteCancelled || m_state == kFtDeleteFailed)
        return;
    // Expect is not used here because it stops the reply timer. For the late acknowledgements
    // above, that timer must keep running for the close or delete reply.
    if (m_state != kFtWriting) {
        StopTimeout();
        Unexpected("CAckFileWrite");
        return;
    }
    StopTimeout();
    CDownload& d = *m_download;
    if (msg.m_result != 0) {
        FailDownloadWrite(Outcome("CReqFileWrite failed: %s (%d)", msg.m_result));
        return;
    }
    // Success only once every block has been handed to the port.
    if (d.m_handedOut != d.m_size) {
        FailDownloadWrite(Outcome("CReqFileWrite failed: %s (%d)", FtStatus::kFileWriteError));
        return;
    }
    // OnSent may not have counted the last block yet. Its late completion is then ignored, because
    // the state is no longer kFtWriting.
    d.m_done = d.m_size;
    m_state = kFtIdle;
    d.UpdateRate();
    CloseFile(d.m_location.m_bank, d.m_location.m_location, kFtCloseDownload);
}

void CFileTransfer::OnCloseDownload(const F::CAckFileClose& msg)
{
    const uint32_t r = msg.m_result;
    // Copied because the delete request needs the place after the close.
    const SFileLocation l = m_download ? m_download->m_location : SFileLocation();
    switch (m_state) {
    case kFtCloseDownload:
        // The state is settled before the listener is called, so it can start its next operation
        // from the callback after a success.
        m_state = r == 0 ? kFtIdle : kFtFailed;
        FinishDownload(r == 0 ? 0 : 1, Outcome("CReqFileClose failed: %s (%d)", r));
        return;
    case kFtCloseCancelledDownload:
    case kFtCloseFailedDownload: {
        // Read before m_state changes, since the text and the following delete state depend on it.
        const bool cancelled = m_state == kFtCloseCancelledDownload;
        // Closing a half-written file may well be answered with 38. That is expected here and does
        // not stop the delete.
        if (r == 0 || r == FtStatus::kFileIncomplete) {
            m_state = cancelled ? kFtDeleteCancelled : kFtDeleteFailed;
            F::CReqFileDelete del(*this);
            del.m_bank = l.m_bank, del.m_location = l.m_location;
            SendRequest(del);
            return;
        }
        // With any other close result no delete is sent. A failed write still reports its first
        // cause, not the close error.
        m_state = kFtFailed;
        FinishDownload(1, cancelled ? Outcome("CancelWrite: CReqFileClose failed: %s (%d)", r) : m_savedError);
        return;
    }
    default: return;
    }
}

void CFileTransfer::OnDeleteDownload(uint32_t result)
{
    // After a failed write the delete is just clean-up: its result is not looked at, and the saved
    // text is reported with status 1.
    if (m_state == kFtDeleteFailed) {
        m_state = kFtFailed;
        FinishDownload(1, m_savedError);
        return;
    }
    // A file that is already gone is what the cancel wanted, so 1 counts as success. The client
    // returns to idle and needs no ClearError.
    if (result == 0 || result == FtStatus::kNotFound) {
        m_state = kFtIdle;
        FinishDownload(2, wxS("Download cancelled"));
        return;
    }
    m_state = kFtFailed;
    FinishDownload(1, Outcome("CancelDownload: CReqFileDelete failed: %s (%d)", result));
}

void CFileTransfer::OnMessage(const F::CAckFileClose& msg)
{
    if (!Expect({kFtCloseUpload, kFtCloseDownload, kFtCloseCancelledUpload, kFtCloseCancelledDownload,
                 kFtCloseFailedDownload},
                "CAckFileClose"))
        return;
    // Five states share this reply. The two upload ones are picked out, and the other three belong
    // to a download.
    if (m_state == kFtCloseUpload || m_state == kFtCloseCancelledUpload)
        OnCloseUpload(msg);
    else
        OnCloseDownload(msg);
}

// ---- upload: instrument to host ----

uint32_t CFileTransfer::Upload(const SFileLocation& location, CFile& file, Kivo::Stream::IOutput& sink)
{
    // The file and the sink are kept as pointers, so both must outlive the upload.
    if (const uint32_t r = CheckTransfer(location.m_partition))
        return r;
    m_blockSize = AlignToGranularity(m_maxBlockSize, location.m_partition);
    DropStaleTransfers();
    m_upload = std::make_unique<CUpload>();
    m_upload->m_location = location;
    m_upload->m_sink = &sink;
    m_upload->m_file = &file;
    m_savedError.clear();
    // The file information is asked for first because its size decides how many reads follow and
    // when the upload ends.
    F::CQryFileInfo msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    return Request(msg, kFtWaitUploadInfo);
}

void CFileTransfer::OnUploadInfo(const F::CRpyFileInfo& msg)
{
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishUpload(1, Outcome("CRpyFileInfo failed: %s (%d)", msg.m_result));
        return;
    }
    CUpload& u = *m_upload;
    CFile& f = *u.m_file;
    // Fills in the caller's file from the reply before the listener hears of the start, so it can
    // already read the name and size there.
    f.SetPartition(m_currentPartition);
    f.SetBank(msg.m_bank);
    f.SetLocation(msg.m_location);
    f.SetName(FromWireName(msg.m_name.Get()));
    // Without the CRC flag the partition's value means nothing, and -1 marks it as absent.
    f.SetCRC(Current().HasCRCFlag() ? int32_t(msg.m_crc) : -1);
    // Widened before the multiplication: 3000000 s are 3000000000 ms, more than a signed 32-bit
    // number holds.
    f.SetTime(int64_t(msg.m_time) * 1000);
    f.SetVersion(msg.m_version);
    f.SetCategory(msg.m_category);
    f.SetType(Kivo::FileStream::CTag::FromInt(msg.m_type));
    f.SetSize(int32_t(msg.m_size));
    f.SetStatus(msg.m_status);
    if (m_listener)
        m_listener->OnUploadStarted();
    // The listener may have ended the upload from the callback, and the lines below use it.
    if (!m_upload)
        return;
    m_upload->m_size = msg.m_size;
    m_upload->m_done = 0;
    F::CReqFileOpen open(*this);
    open.m_bank = m_upload->m_location.m_bank, open.m_location = m_upload->m_location.m_location;
    Request(open, kFtWaitOpen);
}

void CFileTransfer::OnMessage(const F::CAckFileOpen& msg)
{
    if (!Expect({kFtWaitOpen}, "CAckFileOpen"))
        return;
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishUpload(1, Outcome("CReqOpenFile failed: %s (%d)", msg.m_result));
        return;
    }
    CUpload& u = *m_upload;
    // The rate counts from the opened file, so the information and open requests do not lower it.
    u.m_start = NowMs();
    if (u.m_size == 0) {
        // Nothing to read: complete at once.
        m_state = kFtWaitRead;
        // The listener still gets one progress call, with 100 percent, and can cancel even an
        // empty upload.
        const int32_t answer = m_listener ? m_listener->OnUploadProgress(TransferPercent(0, 0), u.m_rate) : 0;
        if (m_state != kFtWaitRead || !m_upload)
            return;
        if (answer == 1)
            CancelTransfer();
        else
            CloseFile(u.m_location.m_bank, u.m_location.m_location, kFtCloseUpload);
        return;
    }
    m_state = kFtWaitRead;
    ReadBlock();
}

void CFileTransfer::ReadBlock()
{
    // One read is outstanding at a time. The offset is the number of bytes accepted so far, so a
    // short answer is followed up from where it ended.
    CUpload& u = *m_upload;
    F::CReqFileRead msg(*this);
    msg.m_bank = u.m_location.m_bank, msg.m_location = u.m_location.m_location;
    msg.m_offset = u.m_done;
    msg.m_length = std::min(u.m_size - u.m_done, m_blockSize);
    SendRequest(msg);
}

bool CFileTransfer::AcceptRead(const F::CAckFileRead& msg) const
{
    const CUpload& u = *m_upload;
    // Computed as in ReadBlock. This works because m_done and m_blockSize do not change between
    // the request and its reply.
    const uint32_t asked = std::min(u.m_size - u.m_done, m_blockSize);
    const uint32_t n = msg.m_data.m_length;
    // A shorter block is fine: 600 bytes for 1024 asked moves the next read to offset 600. An
    // empty one is refused because it would repeat the same read forever, and the offset test
    // refuses a block that comes twice.
    return n > 0 && n <= asked && msg.m_offset == u.m_done && msg.m_bank == u.m_location.m_bank &&
           msg.m_location == u.m_location.m_location;
}

// Close the file on the instrument, then report the saved text with status 1.
void CFileTransfer::FailUploadRead(const wxString& text)
{
    // The close state is shared with a cancelled upload. A saved text that is not empty is what
    // makes OnCloseUpload report a failure.
    m_savedError = text;
    const SFileLocation& l = m_upload->m_location;
    CloseFile(l.m_bank, l.m_location, kFtCloseCancelledUpload);
}

void CFileTransfer::OnMessage(const F::CAckFileRead& msg)
{
    if (!Expect({kFtWaitRead}, "CAckFileRead"))
        return;
    // The upload ends here without a close request, unlike a block that does not fit or cannot be
    // written.
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishUpload(1, Outcome("CReqFileRead failed: %s (%d)", msg.m_result));
        return;
    }
    if (!AcceptRead(msg)) {
        FailUploadRead(Outcome("CReqFileRead failed: %s (%d)", FtStatus::kFileReadError));
        return;
    }
    CUpload& u = *m_upload;
    const uint32_t n = msg.m_data.m_length;
    // Counted before the listener is asked, so its percentage includes this block although the
    // sink has not received it yet.
    u.m_done += n;
    u.UpdateRate();
    const int32_t answer =
        m_listener ? m_listener->OnUploadProgress(TransferPercent(u.m_done, u.m_size), u.m_rate) : 0;
    if (m_state != kFtWaitRead || !m_upload)
        return;
    // A cancel leaves this block unwritten; the sink keeps the earlier blocks.
    if (answer == 1) {
        CancelTransfer();
        return;
    }
    u.m_sink->Write(msg.m_data.m_data, n);
    // The sink took less than the whole block, so its content would have a gap if the upload went
    // on.
    if (u.m_sink->LastWrite() != n) {
        FailUploadRead(wxS("Unable to write to stream"));
        return;
    }
    if (u.m_done < u.m_size)
        ReadBlock();
    else
        CloseFile(u.m_location.m_bank, u.m_location.m_location, kFtCloseUpload);
}

void CFileTransfer::OnCloseUpload(const F::CAckFileClose& msg)
{
    const uint32_t r = msg.m_result;
    // The plain close decides the outcome: even with all the data written, a failed close gives
    // status 1.
    if (m_state == kFtCloseUpload) {
        m_state = r == 0 ? kFtIdle : kFtFailed;
        FinishUpload(r == 0 ? 0 : 1, Outcome("CReqFileClose failed: %s (%d)", r));
        return;
    }
    // A read or write failure is reported with its own text, whatever the close answered.
    if (!m_savedError.empty()) {
        m_state = kFtFailed;
        FinishUpload(1, m_savedError);
        return;
    }
    // No saved text means that the listener cancelled: status 2 after a good close, 1 otherwise.
    m_state = r == 0 ? kFtIdle : kFtFailed;
    FinishUpload(r == 0 ? 2 : 1, r == 0 ? wxString(wxS("Upload was cancelled"))
                                        : Outcome("CancelRead: CReqFileClose failed: %s (%d)", r));
}

// ---- clean and format ----

uint32_t CFileTransfer::Erase(uint32_t partition, uint32_t amount)
{
    // A refused erase makes no listener call, so OnEraseStarted does not appear without an
    // operation behind it.
    if (const uint32_t r = Check(int32_t(partition)))
        return r;
    if (m_listener) {
        m_listener->OnEraseStarted(partition);
        m_listener->OnEraseProgress(0.0, kRateUnknown);
    }
    DropStaleTransfers();
    m_erase = std::make_unique<CErase>();
    m_erase->m_kind = 0;
    m_erase->m_start = NowMs();
    // The instrument counts in blocks. The block size turns that count into bytes for the rate, so
    // the partition table must have been read before.
    m_erase->m_unitSize = Current().m_blockSize;
    F::CReqEraseBlock msg(*this);
    msg.m_amount = amount;
    return Request(msg, kFtWaitEraseBlock);
}

uint32_t CFileTransfer::Format(uint32_t partition)
{
    if (const uint32_t r = Check(int32_t(partition)))
        return r;
    if (m_listener)
        m_listener->OnEraseStarted(partition);
    DropStaleTransfers();
    m_erase = std::make_unique<CErase>();
    // The kind has no effect on the polling; it picks the text if the operation is cancelled.
    m_erase->m_kind = 1;
    m_erase->m_start = NowMs();
    m_erase->m_unitSize = Current().m_blockSize;
    return Request(F::CReqEraseAll(*this), kFtWaitEraseAll);
}

void CFileTransfer::OnMessage(const F::CAckEraseBlock& msg)
{
    if (!Expect({kFtWaitEraseBlock}, "CAckBlockErase"))
        return;
    // No status reply has come yet, so the total and done counts passed on are still 0.
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishErase(1, m_erase->m_total, m_erase->m_done, Outcome("CReqEraseBlock failed: %s (%d)", msg.m_result));
        return;
    }
    // This acknowledgement confirms the start, not the end. Completion is learned from the status
    // replies.
    m_state = kFtErasing;
    ScheduleErasePoll();
}

void CFileTransfer::OnMessage(const F::CAckEraseAll& msg)
{
    if (!Expect({kFtWaitEraseAll}, "CAckFormat"))
        return;
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishErase(1, m_erase->m_total, m_erase->m_done, Outcome("CReqEraseAll failed: %s (%d)", msg.m_result));
        return;
    }
    // A format asks for its status at once, where a clean waits one poll interval first. After
    // that both share the same loop.
    m_state = kFtWaitEraseStatus;
    SendErasePoll();
}

void CFileTransfer::ScheduleErasePoll()
{
    // A poll already pending serves; never wait on the spot.
    if (StartPollTimer(Kivo::Port::kErasePollMs) || IsPollTimerRunning())
        return;
    // Reached when no poll timer runs and none could be started. Asking at once keeps the
    // operation from stalling.
    SendErasePoll();
}

void CFileTransfer::SendErasePoll()
{
    // The request starts the reply timer again, so a status query without an answer ends in a
    // time-out.
    SendRequest(F::CQryEraseStatus(*this));
}

void CFileTransfer::OnPollTimer()
{
    // A tick that arrives after the operation ended or a cancel was sent must not put another
    // request on the line.
    if (m_state == kFtErasing || m_state == kFtWaitEraseStatus)
        SendErasePoll();
}

void CFileTransfer::OnMessage(const F::CRpyEraseStatus& msg)
{
    if (!Expect({kFtErasing, kFtWaitEraseStatus}, "CRpyStatusErase"))
        return;
    CErase& e = *m_erase;
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishErase(1, e.m_total, e.m_done, Outcome("CQryEraseStatus failed: %s (%d)", msg.m_result));
        return;
    }
    e.m_total = msg.m_total;
    // Limited to the total so that the percentage stays at or below 100: 130 of 120 is taken as
    // 120.
    e.m_done = std::min(msg.m_done, msg.m_total);
    e.UpdateRate();
    // The busy flag alone ends the operation; the counts may still differ at that point.
    if (msg.m_busy == 0) {
        m_state = kFtIdle;
        FinishErase(0, e.m_total, e.m_done, wxS("Erase completed successfully."));
        return;
    }
    // A total of 0 is reported as 0 percent, not divided by. 30 of 120 gives 25.
    const double percent = e.m_total == 0 ? 0.0 : double(e.m_done) / double(e.m_total) * 100.0;
    const int32_t answer = m_listener ? m_listener->OnEraseProgress(percent, e.m_rate) : 0;
    // The callback may have released m_erase or changed the state, and then there is nothing left
    // to cancel or poll.
    if (!m_erase || (m_state != kFtErasing && m_state != kFtWaitEraseStatus))
        return;
    if (answer == 1)
        CancelTransfer();
    else
        ScheduleErasePoll();
}

void CFileTransfer::OnMessage(const F::CAckEraseCancel& msg)
{
    if (!Expect({kFtWaitEraseCancel}, "CAckEraseCancel"))
        return;
    // Read before FinishErase releases m_erase.
    const uint32_t total = m_erase ? m_erase->m_total : 0;
    const uint32_t done = m_erase ? m_erase->m_done : 0;
    if (msg.m_result != 0) {
        m_state = kFtFailed;
        FinishErase(1, total, done, Outcome("CReqEraseCancel failed: %s (%d)", msg.m_result));
        return;
    }
    m_state = kFtIdle;
    const bool clean = !m_erase || m_erase->m_kind == 0;
    FinishErase(2, total, done, clean ? wxS("Clean was cancelled.") : wxS("Format was cancelled."));
}

// ---- cancel ----

void CFileTransfer::CancelTransfer()
{
    // At most one of the three is set while an operation runs, so the order of the tests just
    // picks the matching request. The final status is reported when the reply to that request
    // arrives.
    if (m_erase) {
        // Otherwise a pending tick could fall between the cancel and its acknowledgement.
        StopPollTimer();
        m_state = kFtWaitEraseCancel;
        SendRequest(F::CReqEraseCancel(*this));
    } else if (m_download) {
        CloseFile(m_download->m_location.m_bank, m_download->m_location.m_location, kFtCloseCancelledDownload);
    } else if (m_upload) {
        CloseFile(m_upload->m_location.m_bank, m_upload->m_location.m_location, kFtCloseCancelledUpload);
    } else {
        // Not an idle state, so new operations are refused until the state is reset.
        m_state = kFtCancelNothing;
    }
}

}  // namespace Kivo::Protocol::FileTransfer
