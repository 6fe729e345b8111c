/*
 * Tracks which USB devices are attached and gives them slots, by comparing a fresh listing with
 * the paths in m_drivers. A change notice or a resume starts a timer, and its Rescan drops what is
 * gone, queries what is new and tells the owner which devices were identified, refused or removed.
 * A slot is in use while its path is not empty, and m_drivers holds the same paths, so the two
 * must change together. Close ends the backend, after which listings come back empty.
 */
#include "kivo/usb/USBMan.h"

#include <algorithm>
#include <thread>

#include "kivo/usb/Callbacks.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Durations.h"
#include "kivo/usb/Identify.h"

namespace Kivo::USB {

SDeviceSlot::SDeviceSlot(uint8_t slotIndex)
    : index(slotIndex), readBuffer(kTransferSize), writeBuffer(kTransferSize)
{
}

// The index and both transfer buffers stay, so the slot can be taken again without allocating them
// anew.
void SDeviceSlot::Reset()
{
    path.clear();
    open = false;
    notifications = false;
    info.reset();
    callback = nullptr;
    readPending = false;
    writePending = false;
    closing = false;
    writeTag = 0;
    writeSequence = -1;
}

CUSBMan::CUSBMan(IFactoryCallback& owner, std::unique_ptr<IUsbBackend> backend, uint32_t slotCount)
    : m_owner(owner), m_backend(std::move(backend)),
      m_sleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
    // The cap keeps 255 out of the slot numbers, where it means no device: a request for 300 gives
    // 255 slots, numbered 0 to 254.
    slotCount = std::min<uint32_t>(slotCount, kNoDevice);
    for (uint32_t i = 0; i < slotCount; ++i)
        m_slots.push_back(std::make_unique<SDeviceSlot>(static_cast<uint8_t>(i)));
    m_rescanTimer = GetClock().CreateTimer([this] { Rescan(); });
    m_resumeTimer = GetClock().CreateTimer([this] { OnResumeTimer(); });
    // Started last, because Start may report an error at once through OnBackendError, and later
    // change notices need the timers.
    m_backend->Start(*this);
}

CUSBMan::~CUSBMan()
{
    Close();
}

void CUSBMan::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_rescanTimer->Stop();
    m_resumeTimer->Stop();
    for (uint32_t i = 0; i < m_slots.size(); ++i) {
        // Caught per slot, so one failing close does not leave the remaining slots open.
        try {
            ClosePort(i);
        } catch (const XUSBException&) {
        }
    }
    // Ends the backend's threads before the slots and their buffers go.
    m_backend.reset();
}

void CUSBMan::StartRescan()
{
    StartRescan(kUsbRescanMs, true);
}

void CUSBMan::StartRescan(int milliseconds, bool oneShot)
{
    if (oneShot)
        m_rescanTimer->StartOnce(milliseconds);
    else
        m_rescanTimer->StartPeriodic(milliseconds);
}

void CUSBMan::BuildDeviceList(std::vector<SListedDevice>& out)
{
    out.clear();
    if (!m_backend)
        return;
    for (int32_t order = 0; order < kClassCount; ++order) {
        std::vector<SListedDevice> listed;
        uint32_t systemError = 0;
        if (!m_backend->ListDevices(order, listed, systemError)) {
            m_owner.OnError({kListFailed, systemError});
            continue;
        }
        out.insert(out.end(), listed.begin(), listed.end());
    }
}

void CUSBMan::Rescan()
{
    std::vector<SListedDevice> present;
    BuildDeviceList(present);
    std::vector<SListedDevice> added;
    for (const SListedDevice& d : present)
        if (!m_drivers.Contains(d.path))
            added.push_back(d);
    // Holds copies of the paths, because RemoveDevices takes entries out of m_drivers while it
    // works.
    std::vector<std::string> gone;
    for (uint32_t i = 0; i < m_drivers.GetCount(); ++i) {
        const std::string& path = m_drivers.GetPath(i);
        if (std::none_of(present.begin(), present.end(), [&](const SListedDevice& d) { return d.path == path; }))
            gone.push_back(path);
    }
    // Removal goes first, so a slot freed here can serve a new device in the same pass even when
    // the table was full.
    RemoveDevices(gone);
    AddDevices(added);
}

void CUSBMan::AddDevices(const std::vector<SListedDevice>& added)
{
    for (const SListedDevice& d : added)
        AddDevice(d);
}

void CUSBMan::AddDevice(const SListedDevice& device)
{
    auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const auto& s) { return s->path.empty(); });
    // A device without a free slot is not remembered, so the next rescan tries it again.
    if (free == m_slots.end())
        return;
    m_drivers.Add(device.path);
    m_drivers.SetClass(m_drivers.IndexOf(device.path), device.driverClass);
    SDeviceSlot& slot = **free;
    slot.info = std::make_unique<SDeviceInfo>(slot.index);
    slot.path = device.path;
    SResult openError;
    const int32_t r =
        QueryDeviceCapabilities(*m_backend, m_owner, device.path, device.driverClass, *slot.info, openError);
    if (r == kIdentified) {
        slot.notifications = slot.info->GetSlotFlag() != 0;
        m_owner.OnDeviceAdded(slot.index);
    } else if (r == kAccessRefused) {
        m_owner.OnDeviceError(slot.index, openError);
    } else if (r == kQueryFailed && m_powerState == kPowerResuming) {
        // While resuming, a failed query gives back slot and path, so the next periodic rescan
        // tries the device again. In the normal state both are kept, and rescans pass over the
        // device until it leaves.
        slot.Reset();
        m_drivers.Remove(device.path);
    }
}

void CUSBMan::RemoveDevices(const std::vector<std::string>& gone)
{
    for (const std::string& path : gone) {
        const uint8_t index = FindDevice(path);
        if (index == kNoDevice)
            continue;
        SDeviceSlot& slot = Slot(index);
        if (slot.open) {
            // The stream is told while the slot still holds its callback, which RemoveDevice
            // clears. The owner hears last, when the slot is free.
            if (IStreamCallback* cb = slot.callback.load())
                cb->OnClosed();
        }
        try {
            RemoveDevice(index);
        } catch (const XUSBException&) {
            slot.Reset();
        }
        m_owner.OnDeviceRemoved(index);
    }
}

void CUSBMan::RemoveDevice(uint32_t slot)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (!s || s->path.empty())
        return;
    // Forgotten before the close, which may throw: the path is then already out of m_drivers, and
    // RemoveDevices resets the slot.
    m_drivers.Remove(s->path);
    if (s->open)
        ClosePort(slot);
    s->Reset();
}

// Null for a free slot or a number out of range. The slot owns the object, so the pointer ends
// with the device's removal.
SDeviceInfo* CUSBMan::GetDeviceInfo(uint32_t slot) const
{
    SDeviceSlot* s = ValidSlot(slot);
    return s ? s->info.get() : nullptr;
}

bool CUSBMan::IsSlotUsed(uint32_t slot) const
{
    SDeviceSlot* s = ValidSlot(slot);
    return s && !s->path.empty();
}

bool CUSBMan::IsOpen(uint32_t slot) const
{
    SDeviceSlot* s = ValidSlot(slot);
    return s && s->open;
}

void CUSBMan::SetInUse(uint32_t slot, bool inUse)
{
    SDeviceSlot* s = ValidSlot(slot);
    if (s && s->info)
        s->info->SetInUse(inUse);
}

void CUSBMan::ClearInUse()
{
    for (auto& s : m_slots)
        if (!s->path.empty() && s->info)
            s->info->SetInUse(false);
}

uint8_t CUSBMan::FindDevice(const std::string& path) const
{
    for (const auto& s : m_slots)
        if (!s->path.empty() && s->path == path)
            return s->index;
    return kNoDevice;
}

void CUSBMan::OnDevicesChanged()
{
    // Each notice starts the wait afresh, so a burst of them ends in one rescan.
    m_rescanTimer->Stop();
    m_rescanTimer->StartOnce(kUsbRescanMs);
}

void CUSBMan::OnBackendError(SResult result)
{
    m_owner.OnError(result);
}

void CUSBMan::OnSuspending()
{
    m_rescanTimer->Stop();
    std::vector<SListedDevice> present;
    BuildDeviceList(present);
    std::vector<std::string> paths;
    for (const SListedDevice& d : present)
        paths.push_back(d.path);
    // Devices are dropped before sleep, so the rescans after waking find them as new and identify
    // them again.
    RemoveDevices(paths);
}

void CUSBMan::OnResumed()
{
    SetPowerState(kPowerResuming);
}

void CUSBMan::SetPowerState(int32_t state)
{
    m_powerState = state;
    if (state == kPowerResuming) {
        // Rescans repeat during the resume window, for devices that answer late. OnResumeTimer
        // ends it by returning to the normal state, which schedules a single rescan.
        m_resumeTimer->StartOnce(kUsbResumeWindowMs);
        m_rescanTimer->StartPeriodic(kUsbResumeRescanMs);
    } else {
        m_rescanTimer->StartOnce(kUsbRescanMs);
    }
}

void CUSBMan::OnResumeTimer()
{
    SetPowerState(kPowerNormal);
}

// An index out of range throws std::out_of_range here, while ValidSlot answers null.
SDeviceSlot& CUSBMan::Slot(uint32_t slot)
{
    return *m_slots.at(slot);
}

SDeviceSlot* CUSBMan::ValidSlot(uint32_t slot) const
{
    return slot < m_slots.size() ? m_slots[slot].get() : nullptr;
}

}  // namespace Kivo::USB
