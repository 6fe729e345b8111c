/*
 * Runs file operations on a device as a state machine with one request in flight. A request method
 * checks m_state and usually the open partition, writes its message, starts the reply timer and
 * sets m_state to the reply it waits for. The matching OnMessage accepts the reply through Expect,
 * settles the state and then calls the listener. Begin must succeed before the file operations,
 * which work inside m_currentPartition. After a failure new requests answer kFtBusy until
 * ClearError or a port open brings back kFtIdle.
 */
#include "kivo/protocol/filetransfer/FileTransfer.h"

#include <algorithm>

#include "kivo/app/Clock.h"
#include "kivo/port/DeviceInfoSource.h"
#include "kivo/port/Durations.h"
#include "kivo/protocol/filetransfer/records/WireName.h"

namespace Kivo::Protocol::FileTransfer {

namespace F = Tumo::Protocol::FileTransfer;

// Average since m_start, scaled by 1/1024 per second: with GetDone() at 4,096,000 after 4000 ms
// the result is 4000 / 4 = 1000. During the first 3000 ms m_rate keeps its earlier value, because
// an average over so short a time jumps about; this also keeps the divisor away from zero.
void CFileTransfer::CRateBase::UpdateRate()
{
    const int64_t elapsed = GetClock().MonotonicMillis() - m_start;
    if (elapsed <= 3000)
        return;
    m_rate = double(GetDone()) * 0.0009765625 / (double(elapsed) / 1000.0);
}

CFileTransfer::CFileTransfer(Tumo::Port::CPortBase& port, IFileTransfer* listener)
    : CFileTransferBase(&port, kInitialVersion), m_port(port), m_listener(listener)
{
    m_port.RegisterProtocol(*this);
}

CFileTransfer::~CFileTransfer()
{
    // Timers stop and the port is left before the files are deleted, so that no callback can reach
    // a list that is already gone.
    StopTimeout();
    StopPollTimer();
    m_port.UnregisterProtocol(*this);
    m_files.DeleteAll();
}

// Texts for the codes that the request methods return. The status codes inside device replies are
// a separate set, which Outcome translates with F::GetStatusText.
wxString CFileTransfer::GetStatusText(uint32_t result)
{
    switch (result) {
    case kFtSent: return wxS("Success");
    case kFtError: return wxS("Error");
    case kFtBusy: return wxS("Busy");
    case kFtPartitionError: return wxS("Partition error");
    default: return wxS("Unknown error");
    }
}

// ---- the request pattern ----

wxString CFileTransfer::Outcome(const char* pattern, uint32_t result)
{
    // The pattern must take a string and then an integer, in that order, as in "CReqEnd failed: %s
    // (%d)". It is not used when the result is 0.
    if (result == 0)
        return wxS("Success");
    return wxString::Format(pattern, F::GetStatusText(result), int(result));
}

// Reduces a device result to the listener's status, 0 or 1; the exact code survives only in the
// Outcome text. Reply handlers call this before the listener, so after a success the listener
// finds kFtIdle and can start the next request from inside its callback.
int32_t CFileTransfer::Settle(uint32_t result)
{
    m_state = result == 0 ? kFtIdle : kFtFailed;
    return result == 0 ? 0 : 1;
}

bool CFileTransfer::SetWireText(F::SText& text, const wxString& name)
{
    std::string bytes = ToWireName(name);
    // The limit counts converted bytes, not characters, and leaves one byte of the field free: a
    // name of exactly kTextSize bytes loses its last one.
    if (bytes.size() >= F::kTextSize)
        bytes.resize(F::kTextSize - 1);
    // A name that does not survive the conversion is not sent as an empty one.
    if (bytes.empty() && !name.empty())
        return false;
    text.Set(bytes);
    return true;
}

Tumo::CBitStreamO CFileTransfer::Stream()
{
    // The stream takes its length in bits, hence 8 per byte of the buffer.
    return Tumo::CBitStreamO(m_messageBuffer.data(), 8 * static_cast<uint32_t>(m_messageBuffer.size()));
}

// Callers treat a nonzero answer as a refusal and return it, so kFtSent has to stay 0. The state
// is tested first: a closed, failed or waiting client answers kFtBusy even when the partition is
// wrong too.
uint32_t CFileTransfer::Check(int32_t partition) const
{
    if (m_state != kFtIdle)
        return kFtBusy;
    // With no partition open, an unset partition (-1) matches nothing either.
    if (m_currentPartition < 0 || partition != m_currentPartition)
        return kFtPartitionError;
    return kFtSent;
}

// Sends and starts the reply timer but leaves m_state alone; Request adds the state change for the
// single operations.
int32_t CFileTransfer::SendRequest(const Tumo::Port::CMsgBase& msg)
{
    Tumo::CBitStreamO s = Stream();
    msg.Write(s);
    const int32_t id = Send(s);
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
    return id;
}

// The state passed here is the one that the reply's handler must list in its Expect call. If the
// two differ, the proper reply is reported as unexpected.
uint32_t CFileTransfer::Request(const Tumo::Port::CMsgBase& msg, int32_t state)
{
    SendRequest(msg);
    m_state = state;
    return kFtSent;
}

bool CFileTransfer::Expect(std::initializer_list<int32_t> states, const char* name)
{
    // The timer stops for an unexpected message too, since Unexpected ends the wait either by
    // cancelling or by failing.
    StopTimeout();
    if (std::find(states.begin(), states.end(), m_state) != states.end())
        return true;
    Unexpected(name);
    return false;
}

void CFileTransfer::Unexpected(const char* name)
{
    // In this state an incoming message is the cue to go on with the cancellation, so it is not
    // reported as an error.
    if (m_state == kFtCancelNothing) {
        CancelTransfer();
        return;
    }
    // The text is built before m_state changes, so that it shows the state in which the message
    // arrived.
    const wxString text = wxString::Format("Unexpected message: %s (m_state == %d)", name, m_state);
    m_state = kFtFailed;
    if (m_listener)
        m_listener->OnError(text, text);
}

// Replies carry a bank and a location but no partition, so the open partition completes the
// address.
SFileLocation CFileTransfer::Here(int32_t bank, int32_t location) const
{
    return SFileLocation(m_currentPartition, bank, location);
}

Kivo::FileManager::SPartitionInfo& CFileTransfer::Current()
{
    static Kivo::FileManager::SPartitionInfo none;
    if (m_currentPartition < 0 || uint32_t(m_currentPartition) >= Kivo::FileManager::kMaxPartitions) {
        // The fallback entry is shared and writable. Clearing it on each use keeps what one caller
        // wrote into it from showing up for the next.
        none = Kivo::FileManager::SPartitionInfo();
        return none;
    }
    return m_table[m_currentPartition];
}

wxString CFileTransfer::ProductName() const
{
    // The port class need not offer device information; a port without that interface gives an
    // empty name.
    const auto* source = dynamic_cast<const Kivo::Port::IDeviceInfoSource*>(&m_port);
    return source ? source->GetConnectedProductName() : wxString();
}

bool CFileTransfer::CurrentPartitionHasDependencies() const
{
    // With no partition open the index is -1, so the range is tested before the table is read.
    if (m_currentPartition < 0 || uint32_t(m_currentPartition) >= Kivo::FileManager::kMaxPartitions)
        return false;
    return m_table[m_currentPartition].HasDependencyFlag();
}

// Makes the client usable again after a failure. The open partition is kept, so no new Begin is
// needed. A closed port stays closed, because OnPortClose has released the message buffers and
// requests must remain refused until OnPortOpen.
void CFileTransfer::ClearError()
{
    StopTimeout();
    StopPollTimer();
    if (m_state != kFtClosed)
        m_state = kFtIdle;
}

void CFileTransfer::ClearFileList()
{
    m_fileInfo.reset();
    m_files.DeleteAll();
}

// ---- port events and timers ----

void CFileTransfer::OnPortOpen()
{
    StopTimeout();
    StopPollTimer();
    m_messageBufferSize = m_port.GetBufferSize();
    // Bytes of a full port buffer that a data block cannot use. With a buffer of 512 and a framing
    // of 24, blocks may hold 488 bytes, or kMaxBlockSize if that is less. The sizes are unsigned,
    // so they are compared before subtracting: a buffer of 20 would otherwise wrap to a huge block
    // size instead of giving 0.
    const uint32_t framing = kBlockOverhead + m_port.GetTrailerSize() + m_port.GetHeaderSize();
    // A port too small for a data block refuses transfers; short requests still fit.
    m_maxBlockSize = m_messageBufferSize > framing ? std::min(m_messageBufferSize - framing, kMaxBlockSize) : 0;
    // The lower bound keeps room for the short requests when the port reports a very small buffer.
    m_messageBuffer.assign(std::max<uint32_t>(m_messageBufferSize, kMinMessageBuffer), 0);
    m_blockSize = m_maxBlockSize;
    m_blockBuffer.assign(m_maxBlockSize, 0);
    // Set once the buffers are ready and before OnConnected, so the listener may send a request
    // from that call.
    m_state = kFtIdle;
    ClearFileList();
    if (m_listener)
        m_listener->OnConnected();
}

void CFileTransfer::OnPortClose()
{
    // Closing the state first makes requests answer kFtBusy while the buffers go away.
    m_state = kFtClosed;
    StopTimeout();
    StopPollTimer();
    ClearFileList();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_messageBuffer);
    std::vector<uint8_t>().swap(m_blockBuffer);
    if (m_listener)
        m_listener->OnDisconnected();
}

void CFileTransfer::OnPortError(const Tumo::Port::SPortError& error)
{
    // Errors are passed on only while the port is open. The state and the timer stay as they are,
    // so a pending request still ends by its reply or its time-out.
    if (m_state <= kFtClosed)
        return;
    const wxString text = wxString::FromUTF8(GetPortErrorText(error));
    if (m_listener)
        m_listener->OnError(text, text);
}

void CFileTransfer::OnTimeout()
{
    // The failed state is set before the listener runs, so a listener that wants to retry must
    // call ClearError first.
    m_state = kFtFailed;
    const wxString text = wxS("Timeout: No reply from synth");
    if (m_listener)
        m_listener->OnError(text, text);
}

// ---- single operations ----

uint32_t CFileTransfer::Begin(uint32_t partition)
{
    // No open partition is needed here, so Check is not used. Numbers 0 to 31 are accepted.
    // m_currentPartition does not change until the device acknowledges, so the file operations
    // cannot start earlier.
    if (m_state != kFtIdle)
        return kFtBusy;
    if (partition > 31)
        return kFtPartitionError;
    F::CReqBegin msg(*this);
    msg.m_partition = int32_t(partition);
    return Request(msg, kFtWaitBegin);
}

uint32_t CFileTransfer::End(uint32_t partition)
{
    if (const uint32_t r = Check(int32_t(partition)))
        return r;
    // The request names no partition; Check has already made sure that the caller means the open
    // one.
    return Request(F::CReqEnd(*this), kFtWaitEnd);
}

uint32_t CFileTransfer::Delete(const SFileLocation& location)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    // Announced after the checks and before sending, so a refused delete reports no start and an
    // accepted one reports its start ahead of its completion.
    if (m_listener)
        m_listener->OnDeleteStarted(location);
    F::CReqFileDelete msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    return Request(msg, kFtWaitDelete);
}

uint32_t CFileTransfer::Convert(const SFileLocation& location)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    if (m_listener)
        m_listener->OnConvertStarted(location);
    F::CReqFileConvert msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    return Request(msg, kFtWaitConvert);
}

namespace {
// Copy, move and swap requests share these four field names, so one template fills them. The
// partition is not written, as it is implied by the open one.
template <class TMsg>
void FillTwo(TMsg& msg, const SFileLocation& a, const SFileLocation& b)
{
    msg.m_bank = a.m_bank, msg.m_location = a.m_location;
    msg.m_destBank = b.m_bank, msg.m_destLocation = b.m_location;
}
}  // namespace

uint32_t CFileTransfer::Copy(const SFileLocation& source, const SFileLocation& destination)
{
    if (const uint32_t r = Check(source.m_partition))
        return r;
    F::CReqFileCopy msg(*this);
    FillTwo(msg, source, destination);
    return Request(msg, kFtWaitCopy);
}

uint32_t CFileTransfer::Move(const SFileLocation& source, const SFileLocation& destination)
{
    if (const uint32_t r = Check(source.m_partition))
        return r;
    F::CReqFileMove msg(*this);
    FillTwo(msg, source, destination);
    return Request(msg, kFtWaitMove);
}

uint32_t CFileTransfer::Swap(const SFileLocation& first, const SFileLocation& second)
{
    if (const uint32_t r = Check(first.m_partition))
        return r;
    F::CReqFileSwap msg(*this);
    FillTwo(msg, first, second);
    return Request(msg, kFtWaitSwap);
}

uint32_t CFileTransfer::Rename(const SFileLocation& location, const wxString& name)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    F::CReqFileRename msg(*this);
    // Nothing has been sent at this point, so the state stays kFtIdle and the caller can try
    // another name at once.
    if (!SetWireText(msg.m_name, name))
        return kFtError;
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    return Request(msg, kFtWaitRename);
}

uint32_t CFileTransfer::SetCategory(const SFileLocation& location, int32_t category)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    F::CReqFileSetCategory msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    msg.m_category = category;
    return Request(msg, kFtWaitSetCategory);
}

uint32_t CFileTransfer::SetFocus(const SFileLocation& location)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    F::CReqFileSetFocus msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    return Request(msg, kFtWaitSetFocus);
}

uint32_t CFileTransfer::GetFocus(uint32_t partition)
{
    if (const uint32_t r = Check(int32_t(partition)))
        return r;
    // Only the partition is checked, because the bank and location are what the reply brings back.
    return Request(F::CQryFileGetFocus(*this), kFtWaitGetFocus);
}

uint32_t CFileTransfer::SetDependency(const SFileLocation& location, const TDepList& dependencies)
{
    if (const uint32_t r = Check(location.m_partition))
        return r;
    // The request holds 8; a longer list would lose entries without a word.
    if (dependencies.size() > F::kMaxDeps)
        return kFtError;
    F::CReqFileSetDependency msg(*this);
    msg.m_bank = location.m_bank, msg.m_location = location.m_location;
    // An empty list is valid and goes out with a count of 0. The size test above also keeps the
    // copy below inside m_specs.
    msg.m_count = static_cast<uint32_t>(dependencies.size());
    std::copy(dependencies.begin(), dependencies.end(), msg.m_specs);
    return Request(msg, kFtWaitSetDependency);
}

uint32_t CFileTransfer::InvalidateEnable(uint32_t partition, int32_t enable)
{
    // The message names its partition itself, so this works with none open and for one other than
    // the open one. Any nonzero enable counts as on.
    if (m_state != kFtIdle)
        return kFtBusy;
    F::CReqInvalidateEnable msg(*this);
    msg.m_partition = int32_t(partition);
    msg.m_enable = enable != 0;
    return Request(msg, kFtWaitInvalidateEnable);
}

uint32_t CFileTransfer::QueryContentVersion()
{
    if (m_state != kFtIdle)
        return kFtBusy;
    return Request(F::CQryContentVersion(*this), kFtWaitContentVersion);
}

uint32_t CFileTransfer::Reset()
{
    // Concerns no single partition, so being idle is the only condition.
    if (m_state != kFtIdle)
        return kFtBusy;
    return Request(F::CReqReset(*this), kFtWaitReset);
}

// ---- replies of the single operations ----

void CFileTransfer::OnMessage(const F::CAckBegin& msg)
{
    if (!Expect({kFtWaitBegin}, "CAckBegin"))
        return;
    const bool ok = msg.m_result == 0;
    // The partition is taken from the acknowledgement, not from the request. A refused Begin
    // leaves -1, so that after ClearError the file operations answer kFtPartitionError until
    // another Begin succeeds.
    m_currentPartition = ok ? msg.m_partition : -1;
    m_state = ok ? kFtIdle : kFtFailed;
    if (m_listener)
        m_listener->OnBeginSent(ok ? 0 : 1, uint32_t(msg.m_partition),
                                Outcome("CReqBegin failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckEnd& msg)
{
    if (!Expect({kFtWaitEnd}, "CAckEnd"))
        return;
    const bool ok = msg.m_result == 0;
    // Saved because the member is cleared before the listener is told which partition ended. The
    // partition counts as closed even if the device reports a failure.
    const int32_t partition = m_currentPartition;
    m_currentPartition = -1;
    m_state = ok ? kFtIdle : kFtFailed;
    if (m_listener)
        m_listener->OnEndSent(ok ? 0 : 1, uint32_t(partition), Outcome("CReqEnd failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileDelete& msg)
{
    if (!Expect({kFtWaitDelete, kFtDeleteCancelled, kFtDeleteFailed}, "CAckFileDelete"))
        return;
    // The same acknowledgement also answers the deletes made after a cancelled or failed download.
    // Those continue in OnDeleteDownload, and OnDeleteCompleted is not called from here.
    if (m_state != kFtWaitDelete) {
        OnDeleteDownload(msg.m_result);
        return;
    }
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnDeleteCompleted(status, Outcome("CReqFileDelete failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileConvert& msg)
{
    if (!Expect({kFtWaitConvert}, "CAckFileConvert"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnConvertCompleted(status, Here(msg.m_bank, msg.m_location),
                                       Outcome("CReqFileConvert failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileCopy& msg)
{
    if (!Expect({kFtWaitCopy}, "CAckFileCopy"))
        return;
    const int32_t status = Settle(msg.m_result);
    // The listener gets the destination, the place where the file is after a successful copy; a
    // move does the same.
    if (m_listener)
        m_listener->OnCopyCompleted(status, Here(msg.m_destBank, msg.m_destLocation),
                                    Outcome("CReqFileCopy failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileMove& msg)
{
    if (!Expect({kFtWaitMove}, "CAckFileMove"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnMoveCompleted(status, Here(msg.m_destBank, msg.m_destLocation),
                                    Outcome("CReqFileMove failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileSwap& msg)
{
    if (!Expect({kFtWaitSwap}, "CAckFileSwap"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnSwapCompleted(status, Outcome("CReqFileSwap failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileRename& msg)
{
    if (!Expect({kFtWaitRename}, "CAckFileRename"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnRenameCompleted(status, Here(msg.m_bank, msg.m_location),
                                      Outcome("CReqFileRename failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileSetCategory& msg)
{
    if (!Expect({kFtWaitSetCategory}, "CAckFileSetCategory"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnSetCategoryCompleted(status, Outcome("CReqFileSetCategory failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileSetFocus& msg)
{
    if (!Expect({kFtWaitSetFocus}, "CAckFileSetFocus"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnSetFocusCompleted(status, Outcome("CReqFileSetFocus failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CRpyFileGetFocus& msg)
{
    if (!Expect({kFtWaitGetFocus}, "CRpyFileGetFocus"))
        return;
    const int32_t status = Settle(msg.m_result);
    // The location is filled in on failure too, so the listener should look at the status before
    // using it.
    if (m_listener)
        m_listener->OnGetFocusCompleted(status, Here(msg.m_bank, msg.m_location),
                                        Outcome("CQryFileGetFocus failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckFileSetDependency& msg)
{
    if (!Expect({kFtWaitSetDependency}, "CAckFileSetDependency"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnSetDependency(status, Here(msg.m_bank, msg.m_location),
                                    Outcome("CReqFileSetDependency failed: %s (%d)", msg.m_result));
}

void CFileTransfer::OnMessage(const F::CAckInvalidateEnable& msg)
{
    if (!Expect({kFtWaitInvalidateEnable}, "CAckInvalidateEnable"))
        return;
    // The result is the setting itself and not an error code, so Settle is not used and a 0 is no
    // failure: the listener receives it as false.
    m_state = kFtIdle;
    if (m_listener)
        m_listener->OnInvalidateEnable(msg.m_result != 0, uint32_t(msg.m_partition));
}

void CFileTransfer::OnMessage(const F::CRpyContentVersion& msg)
{
    if (!Expect({kFtWaitContentVersion}, "CRpyContentVersion"))
        return;
    m_state = kFtIdle;
    if (m_listener)
        m_listener->OnContentVersion(msg.m_version);
}

void CFileTransfer::OnMessage(const F::CAckReset& msg)
{
    if (!Expect({kFtWaitReset}, "CAckReset"))
        return;
    const int32_t status = Settle(msg.m_result);
    if (m_listener)
        m_listener->OnResetSent(status, Outcome("CReqReset failed: %s (%d)", msg.m_result));
}

// ---- change notices: any state, timer and state untouched ----

void CFileTransfer::OnMessage(const F::CInvalidatePart& msg)
{
    // The notices bypass Expect on purpose: they can arrive while a request is pending, and Expect
    // would stop that request's timer and fail it for a state mismatch.
    if (m_listener)
        m_listener->OnInvalidatePartition(uint32_t(msg.m_partition));
}

void CFileTransfer::OnMessage(const F::CInvalidateBank& msg)
{
    if (m_listener)
        m_listener->OnInvalidateBank(uint32_t(msg.m_partition), uint32_t(msg.m_bank));
}

void CFileTransfer::OnMessage(const F::CInvalidateFile& msg)
{
    if (m_listener)
        m_listener->OnInvalidateFile(uint32_t(msg.m_partition), uint32_t(msg.m_bank), uint32_t(msg.m_location));
}

// ---- the host's own messages coming back: ignored ----

#define VASK_FT_HOST_MESSAGE(T) \
    void CFileTransfer::OnMessage(const F::T&) {}
// Empty handlers also leave Expect out, so an echoed request neither stops the reply timer nor
// changes m_state while the real reply is awaited.
VASK_FT_HOST_MESSAGE(CQryContentVersion)
VASK_FT_HOST_MESSAGE(CReqFileConvert)
VASK_FT_HOST_MESSAGE(CReqFileSetDependency)
VASK_FT_HOST_MESSAGE(CReqFileSetCategory)
VASK_FT_HOST_MESSAGE(CQryFileGetFocus)
VASK_FT_HOST_MESSAGE(CReqFileSetFocus)
VASK_FT_HOST_MESSAGE(CQryFileGetDependency)
VASK_FT_HOST_MESSAGE(CReqInvalidateEnable)
VASK_FT_HOST_MESSAGE(CReqReset)
VASK_FT_HOST_MESSAGE(CReqEraseCancel)
VASK_FT_HOST_MESSAGE(CQryEraseStatus)
VASK_FT_HOST_MESSAGE(CReqEraseAll)
VASK_FT_HOST_MESSAGE(CReqEraseBlock)
VASK_FT_HOST_MESSAGE(CQryFileInfo)
VASK_FT_HOST_MESSAGE(CQryFileIterate)
VASK_FT_HOST_MESSAGE(CReqFileRename)
VASK_FT_HOST_MESSAGE(CReqFileSwap)
VASK_FT_HOST_MESSAGE(CReqFileMove)
VASK_FT_HOST_MESSAGE(CReqFileCopy)
VASK_FT_HOST_MESSAGE(CReqFileDelete)
VASK_FT_HOST_MESSAGE(CReqFileRead)
VASK_FT_HOST_MESSAGE(CReqFileWrite)
VASK_FT_HOST_MESSAGE(CReqFileClose)
VASK_FT_HOST_MESSAGE(CReqFileOpen)
VASK_FT_HOST_MESSAGE(CReqFileCreate)
VASK_FT_HOST_MESSAGE(CQryPartState)
VASK_FT_HOST_MESSAGE(CReqEnd)
VASK_FT_HOST_MESSAGE(CReqBegin)
VASK_FT_HOST_MESSAGE(CQryBankList)
VASK_FT_HOST_MESSAGE(CQryPartList)
#undef VASK_FT_HOST_MESSAGE

}  // namespace Kivo::Protocol::FileTransfer
