#pragma once
// The USB manager: the table of device slots, discovery (rescans after change notices,
// the power states), identification of new devices, and the I/O of open devices over
// the backend. Everything runs on the GUI thread except the completion handlers, which
// run on backend threads and touch only the slot's atomic flags and its stream.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>

#include "kivo/app/Clock.h"
#include "kivo/usb/Backend.h"
#include "kivo/usb/Config.h"
#include "kivo/usb/DriverList.h"

namespace Kivo::USB {

struct SDeviceInfo;
class IFactoryCallback;
class IStreamCallback;

struct SDeviceSlot {
    explicit SDeviceSlot(uint8_t slotIndex);
    // Back to free: no path, no device info, no callback, flags clear.
    void Reset();

    std::string path;  // empty: the slot is free
    uint8_t index;
    bool open = false;
    std::atomic<bool> notifications{false};
    std::unique_ptr<SDeviceInfo> info;
    std::atomic<IStreamCallback*> callback{nullptr};
    std::atomic<bool> readPending{false};
    std::atomic<bool> writePending{false};
    std::atomic<bool> closing{false};
    std::vector<uint8_t> readBuffer;
    std::vector<uint8_t> writeBuffer;
    std::atomic<uint64_t> writeTag{0};
    std::atomic<int32_t> writeSequence{-1};
};

class CUSBMan : public wxEvtHandler, private IBackendSink {
public:
    enum EPowerState : int32_t { kPowerNormal = 0, kPowerResuming = 2 };

    CUSBMan(IFactoryCallback& owner, std::unique_ptr<IUsbBackend> backend, uint32_t slotCount = kSlotCount);
    ~CUSBMan() override;

    // Closes every open slot and stops the backend.
    void Close();

    // The rescan timer as a 250 ms one-shot (or as given).
    void StartRescan();
    void StartRescan(int milliseconds, bool oneShot);
    void Rescan();
    // The present devices of every class; a class that cannot be listed is reported (16).
    void BuildDeviceList(std::vector<SListedDevice>& out);

    SDeviceInfo* GetDeviceInfo(uint32_t slot) const;
    uint16_t GetDeviceCount() const { return static_cast<uint16_t>(m_drivers.GetCount()); }
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_slots.size()); }
    bool IsSlotUsed(uint32_t slot) const;
    bool IsOpen(uint32_t slot) const;
    void SetInUse(uint32_t slot, bool inUse);
    void ClearInUse();
    // The first used slot with that path, or 255.
    uint8_t FindDevice(const std::string& path) const;
    void RemoveDevice(uint32_t slot);
    const CUSBDeviceDriverList& GetDriverList() const { return m_drivers; }

    // The power notices as the backend gives them.
    void OnSuspending() override;
    void OnResumed() override;
    void SetPowerState(int32_t state);
    int32_t GetPowerState() const { return m_powerState; }

    // I/O of one slot (throw XUSBException). GUI thread.
    void OpenPort(uint32_t slot, IStreamCallback* callback, bool startReading);
    void ClosePort(uint32_t slot);
    void ReadAsync(uint32_t slot, uint8_t* buffer, uint32_t length);
    int32_t WriteAsync(uint32_t slot, const uint8_t* data, uint32_t length, uint64_t tag);
    uint32_t WriteSync(uint32_t slot, const uint8_t* data, uint32_t length);
    void CancelPending(uint32_t slot);

    // How the waits pass time; real sleeping unless a test puts its own. GUI thread.
    void SetSleep(std::function<void(int milliseconds)> sleep) { m_sleep = std::move(sleep); }
    // The process-wide write sequence: the next number, and a reset for tests.
    static int32_t NextWriteSequence();
    static void SetWriteSequence(int32_t next);

    IUsbBackend& GetBackend() { return *m_backend; }

private:
    void OnDevicesChanged() override;
    void OnBackendError(SResult result) override;
    void OnReadComplete(uint8_t slot, SResult result, uint32_t count) override;
    void OnWriteComplete(uint8_t slot, SResult result, uint32_t count) override;
    void OnNotification(uint8_t slot, SResult result, const uint8_t* data, uint32_t count) override;

    void AddDevices(const std::vector<SListedDevice>& added);
    void AddDevice(const SListedDevice& device);
    void RemoveDevices(const std::vector<std::string>& gone);
    void OnResumeTimer();
    void StartNextRead(uint8_t slot);
    SDeviceSlot& Slot(uint32_t slot);
    SDeviceSlot* ValidSlot(uint32_t slot) const;
    // Waits while the flag is set, at most the looks given; true when it cleared.
    bool WaitWhile(const std::atomic<bool>& flag, int looks, int lookMs);
    bool WaitWhileFor(const std::atomic<bool>& flag, int milliseconds);

    IFactoryCallback& m_owner;
    std::unique_ptr<IUsbBackend> m_backend;
    CUSBDeviceDriverList m_drivers;
    std::vector<std::unique_ptr<SDeviceSlot>> m_slots;
    std::unique_ptr<ITimer> m_rescanTimer;
    std::unique_ptr<ITimer> m_resumeTimer;
    int32_t m_powerState = kPowerNormal;
    std::function<void(int)> m_sleep;
    bool m_closed = false;
};

}  // namespace Kivo::USB
