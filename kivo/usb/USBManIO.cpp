// The I/O of one device slot: open, close, reads, writes and their completions.
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "kivo/usb/Callbacks.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/USBMan.h"
#include "tumo/BitStream.h"
#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/Ctrl.h"

namespace Kivo::USB {

namespace {

constexpr int32_t kLastSequence = 2147483645;
constexpr uint32_t kWakeBufferSize = 8192;
// A write in flight (a short frame sent just before the next one) usually completes within
// microseconds on the backend's thread: yield this often before sleeping in whole milliseconds.
constexpr int kYieldLooks = 512;

std::mutex s_sequenceLock;
int32_t s_sequence = 0;

// The frame of an empty control-protocol version query: a read in flight ends with its reply.
uint32_t BuildWakeFrame(std::vector<uint8_t>& buffer)
{
    buffer.assign(kWakeBufferSize, 0);
    Tumo::CBitStreamO s(buffer.data(), kWakeBufferSize * 8);
    s.WriteU32(Tumo::Port::kUsbMinFrame);
    s.WriteU32(static_cast<uint32_t>(Tumo::Protocol::Ctrl::kProtocolId));
    s.WriteU32(0);
    s.WriteU32(0);
    s.WriteU16(Tumo::Port::FrameCrc(buffer.data(), Tumo::Port::kUsbHeaderSize));
    return s.GetPosition() / 8;
}

// A transfer that failed because the device is gone.
bool DeviceLeft(SResult result)
{
    return result.code != kSuccess && result.systemError == ENODEV;
}

}  // namespace

int32_t CUSBMan::NextWriteSequence()
{
    std::lock_guard<std::mutex> lock(s_sequenceLock);
    const int32_t number = s_sequence;
    s_sequence = number >= kLastSequence ? 0 : number + 1;
    return number;
}

void CUSBMan::SetWriteSequence(int32_t next)
{
    std::lock_guard<std::mutex> lock(s_sequenceLock);
    s_sequence = next;
}

bool CUSBMan::WaitWhile(const std::atomic<bool>& flag, int looks, int lookMs)
{
    for (int i = 0; i < looks && flag.load(); ++i)
        m_sleep(lookMs);
    return !flag.load();
}

bool CUSBMan::WaitWhileFor(const std::atomic<bool>& flag, int milliseconds)
{
    for (int i = 0; i < kYieldLooks && flag.load(); ++i)
        std::this_thread::yield();
    // Every look sleeps at least 1 ms, so counting looks bounds the wait on any clock.
    const int64_t start = GetClock().MonotonicMillis();
    for (int looks = 0; flag.load() && looks < milliseconds; ++looks) {
        if (GetClock().MonotonicMillis() - start >= milliseconds)
            break;
        m_sleep(1);
    }
    return !flag.load();
}

void CUSBMan::OpenPort(uint32_t slot, IStreamCallback* callback, bool startReading)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s || s->path.empty() || !m_backend)
        throw XUSBException(kOpenFailed, ENODEV);
    s->callback = callback;
    uint32_t systemError = 0;
    switch (m_backend->Open(s->index, s->path, systemError)) {
    case EOpenFailure::kNone: break;
    case EOpenFailure::kInUse:
        SetInUse(slot, true);
        m_owner.OnDeviceError(s->index, {kInUse, systemError});
        throw XUSBException(kInUse, 0);
    case EOpenFailure::kNoPermission:
        // On this system a refusal means missing permission, not another program.
        m_owner.OnDeviceError(s->index, {kOpenFailed, systemError});
        throw XUSBException(kOpenFailed, systemError);
    case EOpenFailure::kOther: throw XUSBException(kOpenFailed, systemError);
    }
    s->open = true;
    s->closing = false;
    s->writePending = false;
    s->readPending = false;
    if (s->notifications)
        m_backend->StartNotifications(s->index);
    if (!startReading)
        return;
    try {
        ReadAsync(slot, s->readBuffer.data(), kTransferSize);
    } catch (const XUSBException&) {
        s->closing = true;
        m_backend->Close(s->index);
        s->open = false;
        throw;
    }
}

void CUSBMan::ClosePort(uint32_t slot)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s || !s->open || !m_backend)
        return;
    s->closing = true;
    if (s->readPending || s->writePending) {
        CancelPending(slot);
        m_backend->Cancel(s->index);
        // A device that never completes must not hold the program.
        WaitWhileFor(s->writePending, kCloseWaitMs);
    }
    m_backend->Close(s->index);
    s->open = false;
    s->readPending = false;
    s->writePending = false;
}

void CUSBMan::CancelPending(uint32_t slot)
{
    SDeviceSlot& s = Slot(slot);
    if (s.writePending)
        m_backend->Cancel(s.index);
    if (!s.readPending)
        return;
    std::vector<uint8_t> frame;
    const uint32_t length = BuildWakeFrame(frame);
    try {
        if (WriteSync(slot, frame.data(), length) == length)
            WaitWhile(s.readPending, kCancelLooks, kCancelLookMs);
    } catch (const XUSBException&) {
    }
}

void CUSBMan::ReadAsync(uint32_t slot, uint8_t* buffer, uint32_t length)
{
    SDeviceSlot& s = Slot(slot);
    if (s.readPending.exchange(true))
        throw XUSBException(kReadPending, 0);
    const SResult r = m_backend->StartRead(s.index, buffer, length);
    if (r.code != kSuccess) {
        s.readPending = false;
        throw XUSBException(kReadFailed, r.systemError);
    }
}

int32_t CUSBMan::WriteAsync(uint32_t slot, const uint8_t* data, uint32_t length, uint64_t tag)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (length > kTransferSize)
        throw XUSBException(kWriteFailed, 0);
    if (!s || !s->open || !m_backend)
        throw XUSBException(kWriteFailed, ENODEV);
    if (!WaitWhileFor(s->writePending, kWriteWaitMs) || s->writePending.exchange(true))
        throw XUSBException(kWriteFailed, ETIMEDOUT);
    s->writeTag = tag;
    const int32_t sequence = NextWriteSequence();
    s->writeSequence = sequence;
    if (length)
        std::memcpy(s->writeBuffer.data(), data, length);
    const SResult r = m_backend->StartWrite(s->index, s->writeBuffer.data(), length);
    if (r.code != kSuccess) {
        s->writePending = false;
        throw XUSBException(kWriteFailed, r.systemError);
    }
    return sequence;
}

uint32_t CUSBMan::WriteSync(uint32_t slot, const uint8_t* data, uint32_t length)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s || !s->open || !m_backend)
        throw XUSBException(kWriteFailed, ENODEV);
    if (!WaitWhile(s->writePending, kSyncWriteLooks, 1))
        throw XUSBException(kWriteFailed, EBUSY);
    s->writeTag = 0;
    uint32_t written = 0;
    const SResult r = m_backend->WriteSync(s->index, data, length, kWriteSyncTimeoutMs, written);
    if (r.code != kSuccess || written == 0)
        throw XUSBException(kWriteFailed, r.systemError);
    return written;
}

void CUSBMan::OnReadComplete(uint8_t slot, SResult result, uint32_t count)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s)
        return;
    s->readPending = false;
    if (s->closing)
        return;
    const bool failed = result.code != kSuccess;
    IStreamCallback* cb = s->callback.load();
    // A failed read is delivered too, so the link does not die silently; reading stops.
    // A device that left is no error: its removal follows.
    if (cb && (count != 0 || failed) && !DeviceLeft(result))
        cb->OnRead(failed ? SResult{kReadFailed, result.systemError} : SResult{kSuccess, 0}, s->readBuffer.data(),
                   failed ? 0 : count);
    if (failed)
        return;
    CallAfter([this, slot] { StartNextRead(slot); });
}

void CUSBMan::StartNextRead(uint8_t slot)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s || s->closing || !s->open || !m_backend)
        return;
    try {
        ReadAsync(slot, s->readBuffer.data(), kTransferSize);
    } catch (const XUSBException&) {
        // The device's removal is still found by the next rescan.
    }
}

void CUSBMan::OnWriteComplete(uint8_t slot, SResult result, uint32_t count)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s)
        return;
    IStreamCallback* cb = s->callback.load();
    const bool deliver = cb && !s->closing && !DeviceLeft(result);
    const uint64_t tag = s->writeTag;
    const int32_t sequence = s->writeSequence;
    // Cleared before the stream posts, so a write started from its event does not wait.
    s->writePending = false;
    if (deliver) {
        const SResult r = result.code == kSuccess ? SResult{kSuccess, 0} : SResult{kWriteFailed, result.systemError};
        cb->OnWritten(r, count, tag, sequence);
    }
}

void CUSBMan::OnNotification(uint8_t slot, SResult result, const uint8_t* data, uint32_t count)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s || s->closing || !s->notifications)
        return;
    if (IStreamCallback* cb = s->callback.load())
        cb->OnNotify(result, data, count > kNotifySize ? kNotifySize : count);
}

}  // namespace Kivo::USB
