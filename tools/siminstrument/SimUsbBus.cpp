/*
 * Plays a USB backend in memory: the host's manager queries, reads and writes through a CBackend,
 * and each CSimUsbDevice links one simulated instrument to the bus. A host write is copied and
 * handed to the instrument later through CallAfter; an instrument's frame waits in its device's
 * queue until the host has a read pending. Completions are recorded in the slot and delivered by
 * the bus's own thread, which calls the sink with the lock released. That lock guards the slots,
 * the frame queues and the counters. A backend must be destroyed before its bus, since its
 * destructor still uses it.
 */
#include "tools/siminstrument/SimUsbBus.h"

#include <cerrno>
#include <cstring>

#include "kivo/usb/Config.h"
#include "tools/siminstrument/SimInstrument.h"

namespace SimInstrument {

using namespace Kivo::USB;

namespace {

constexpr const char* kServiceName = "VASKUSB";

void PutLe(std::vector<uint8_t>& out, uint32_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> StringDescriptor(const std::string& text)
{
    // The length byte is filled in last, once the size is known. 126 characters make 2 + 252 = 254
    // bytes, the most that fits: one more would make 256 and wrap to 0 in that byte. Each byte of
    // the text becomes one 16-bit unit.
    std::vector<uint8_t> d{0, 3};
    for (unsigned char c : text.substr(0, 126))
        PutLe(d, c, 2);
    d[0] = static_cast<uint8_t>(d.size());
    return d;
}

int32_t Answer(const std::vector<uint8_t>& answer, uint8_t* data, uint16_t length)
{
    const size_t n = std::min<size_t>(answer.size(), length);
    if (n)
        std::memcpy(data, answer.data(), n);
    return static_cast<int32_t>(n);
}

}  // namespace

// The identity of the device's instrument, as descriptors and vendor answers.
class CSimUsbBus::CQuery final : public IUsbQuery {
public:
    // Copies the identity, so an open query keeps answering with the values from when it was
    // opened, whatever the instrument changes later.
    explicit CQuery(CSimUsbDevice& device) : m_id(device.GetInstrument().GetIdentity()) {}

    int32_t ControlIn(uint8_t type, uint8_t request, uint16_t value, uint16_t, uint8_t* data,
                      uint16_t length) override
    {
        std::vector<uint8_t> a;
        if (type == 0x80 && request == 6 && value == 0x0100) {
            // 8 bytes here, 2 + 2 for the ids and 6 at the end make the 18 that the first byte
            // announces, so a change to one part must keep the total. The 1, 2, 3 in the last part
            // are the string indexes answered below.
            a = {18, 1, 0x00, 0x02, 0, 0, 0, 64};
            PutLe(a, m_id.vendorId, 2);
            PutLe(a, static_cast<uint32_t>(m_id.modelId), 2);
            a.insert(a.end(), {0, 1, 1, 2, 3, 1});
        } else if (type == 0x80 && request == 6 && (value >> 8) == 3) {
            const uint8_t index = static_cast<uint8_t>(value);
            // Index 0, which in USB asks for the list of languages, is refused like those above 3.
            if (index < 1 || index > 3)
                return -1;
            a = StringDescriptor(index == 1 ? m_id.manufacturer : index == 2 ? m_id.product : m_id.serial);
        } else if (type == 0xC0) {
            // Each request maps to a value and its width in bytes, low byte first: request 4 with
            // version 0x0203 answers 03 02.
            const std::map<uint8_t, std::pair<uint32_t, size_t>> values = {
                {4, {m_id.version, 2}}, {8, {static_cast<uint32_t>(m_id.bufferSize), 4}}, {5, {m_id.build, 2}},
                {2, {0, 2}},           {3, {0, 2}},                                     {1, {0, 2}},
                {0, {m_id.keyboardVariant, 2}}};
            auto it = values.find(request);
            if (it == values.end())
                return -1;
            PutLe(a, it->second.first, it->second.second);
        } else if (type == 0xC1 && request == 9) {
            PutLe(a, static_cast<uint32_t>(m_id.processorKind), 2);
        } else if (type == 0xC1 && request == 6) {
            const std::string text = m_id.processorKind == 1 ? "Trace" : "Main";
            a.assign(text.begin(), text.end());
        } else {
            return -1;
        }
        return Answer(a, data, length);
    }
    bool GetServiceName(std::string& name) override
    {
        name = kServiceName;
        return true;
    }
    bool GetStringIndex(EStringIndex which, uint8_t& index) override
    {
        // Must agree with the indexes ControlIn answers: 1 manufacturer, 2 product, 3 serial.
        index = which == kManufacturer ? 1 : which == kSerial ? 3 : 2;
        return true;
    }
    bool GetDriverValue(uint16_t& value) override
    {
        value = 0;
        return true;
    }

private:
    SIdentity m_id;
};

// The manager's view of the bus. Ending it detaches the manager.
class CSimUsbBus::CBackend final : public IUsbBackend {
public:
    explicit CBackend(CSimUsbBus& bus) : m_bus(bus) {}
    ~CBackend() override
    {
        // The sink and the slots go first, so the bus thread finds nothing new to deliver. The
        // wait then lets a call already running on the old sink finish before the backend is gone.
        std::unique_lock<std::mutex> lock(m_bus.m_lock);
        m_bus.m_sink = nullptr;
        m_bus.m_slots.clear();
        m_bus.WaitForDelivery(lock);
    }

    void Start(IBackendSink& sink) override
    {
        std::lock_guard<std::mutex> lock(m_bus.m_lock);
        m_bus.m_sink = &sink;
    }
    bool ListDevices(int32_t order, std::vector<SListedDevice>& out, uint32_t&) override
    {
        out.clear();
        for (const auto& d : m_bus.m_devices)
            if (m_bus.m_present[d.get()] && d->GetDriverClass() == order + 1)
                out.push_back({d->GetPath(), d->GetDriverClass()});
        return true;
    }
    std::unique_ptr<IUsbQuery> OpenQuery(const std::string& path, int32_t, EOpenFailure& failure,
                                         uint32_t& systemError) override
    {
        CSimUsbDevice* d = Refused(path, failure, systemError);
        return d ? std::make_unique<CQuery>(*d) : nullptr;
    }
    EOpenFailure Open(uint8_t slot, const std::string& path, uint32_t& systemError) override
    {
        EOpenFailure failure = EOpenFailure::kNone;
        CSimUsbDevice* d = Refused(path, failure, systemError);
        if (!d)
            return failure;
        std::lock_guard<std::mutex> lock(m_bus.m_lock);
        // A fresh slot clears the read and write state left by an earlier use of the same number.
        m_bus.m_slots[slot] = SSlot{};
        m_bus.m_slots[slot].device = d;
        return EOpenFailure::kNone;
    }
    SResult StartRead(uint8_t slot, uint8_t* buffer, uint32_t length) override;
    SResult StartWrite(uint8_t slot, const uint8_t* data, uint32_t length) override;
    SResult WriteSync(uint8_t slot, const uint8_t* data, uint32_t length, int32_t, uint32_t& written) override;
    void StartNotifications(uint8_t) override {}
    void Cancel(uint8_t slot) override;
    void Close(uint8_t slot) override
    {
        std::unique_lock<std::mutex> lock(m_bus.m_lock);
        m_bus.m_slots.erase(slot);
        // A completion being delivered for the slot finishes before the slot goes.
        m_bus.WaitForDelivery(lock);
    }

private:
    // Hands back the device when the open may go ahead, and null with the failure and system error
    // set when it may not. The order matters: a device with both faults set reports in use, not
    // missing permission.
    CSimUsbDevice* Refused(const std::string& path, EOpenFailure& failure, uint32_t& systemError)
    {
        CSimUsbDevice* d = m_bus.FindPresent(path);
        if (!d) {
            failure = EOpenFailure::kOther;
            systemError = ENODEV;
        } else if (d->faults.inUse) {
            failure = EOpenFailure::kInUse;
            systemError = EBUSY;
        } else if (d->faults.accessDenied) {
            failure = EOpenFailure::kNoPermission;
            systemError = EACCES;
        } else {
            return d;
        }
        return nullptr;
    }
    // The slot's device when it is bound and present; the bus lock is held.
    CSimUsbDevice* Bound(uint8_t slot)
    {
        auto it = m_bus.m_slots.find(slot);
        if (it == m_bus.m_slots.end() || !it->second.device || !m_bus.m_present[it->second.device])
            return nullptr;
        return it->second.device;
    }

    CSimUsbBus& m_bus;
};

SResult CSimUsbBus::CBackend::StartRead(uint8_t slot, uint8_t* buffer, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_bus.m_lock);
    CSimUsbDevice* d = Bound(slot);
    if (!d)
        return {kReadFailed, ENODEV};
    SSlot& s = m_bus.m_slots[slot];
    // Only the pointer is kept. The bus thread fills the buffer when a frame comes, so it must
    // stay valid until the read completes or the slot is closed.
    s.readBuffer = buffer;
    s.readLength = length;
    s.readPending = true;
    // The start succeeds and the failure arrives as a completion: with failReads at 2 the next two
    // reads fail with EIO and the third works. Queued frames stay for a later read.
    if (d->faults.failReads > 0) {
        --d->faults.failReads;
        s.readFailDue = true;
        s.readFailError = EIO;
    }
    m_bus.m_wake.notify_one();
    return {kSuccess, 0};
}

SResult CSimUsbBus::CBackend::StartWrite(uint8_t slot, const uint8_t* data, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_bus.m_lock);
    CSimUsbDevice* d = Bound(slot);
    if (!d)
        return {kWriteFailed, ENODEV};
    SSlot& s = m_bus.m_slots[slot];
    s.writePending = true;
    // The write stays pending, with no frame passed on and nothing counted, until Cancel or an
    // unplug completes it with an error or Close drops the slot.
    if (d->faults.writesNeverComplete)
        return {kSuccess, 0};
    s.writeDone = true;
    s.writeCount = length;
    s.writeResult = {kSuccess, 0};
    ++m_bus.m_framesFromHost;
    // Copied because the caller may reuse its buffer once the write completes, which can be before
    // the instrument gets the frame.
    std::vector<uint8_t> frame(data, data + length);
    m_bus.CallAfter([bus = &m_bus, d, frame = std::move(frame)] { bus->DeliverToInstrument(d, frame); });
    m_bus.m_wake.notify_one();
    return {kSuccess, 0};
}

SResult CSimUsbBus::CBackend::WriteSync(uint8_t slot, const uint8_t* data, uint32_t length, int32_t,
                                        uint32_t& written)
{
    std::lock_guard<std::mutex> lock(m_bus.m_lock);
    CSimUsbDevice* d = Bound(slot);
    if (!d)
        return {kWriteFailed, ENODEV};
    if (d->faults.writesNeverComplete)
        return {kWriteFailed, ETIMEDOUT};
    ++m_bus.m_framesFromHost;
    std::vector<uint8_t> frame(data, data + length);
    m_bus.CallAfter([bus = &m_bus, d, frame = std::move(frame)] { bus->DeliverToInstrument(d, frame); });
    written = length;
    return {kSuccess, 0};
}

void CSimUsbBus::CBackend::Cancel(uint8_t slot)
{
    std::lock_guard<std::mutex> lock(m_bus.m_lock);
    auto it = m_bus.m_slots.find(slot);
    if (it == m_bus.m_slots.end())
        return;
    SSlot& s = it->second;
    // A write that is already done keeps its result; only one still waiting is cancelled. A
    // pending read fails even if a frame is queued for it, because RunOne looks at the failure
    // first, and the frame stays queued.
    if (s.writePending && !s.writeDone) {
        s.writeDone = true;
        s.writeCount = 0;
        s.writeResult = {kWriteFailed, ECANCELED};
    }
    if (s.readPending) {
        s.readFailDue = true;
        s.readFailError = ECANCELED;
    }
    m_bus.m_wake.notify_one();
}

CSimUsbDevice::CSimUsbDevice(CSimUsbBus& bus, CSimInstrument& instrument, std::string path, int32_t driverClass)
    : m_bus(bus), m_instrument(instrument), m_path(std::move(path)), m_class(driverClass)
{
    m_instrument.Attach(this);
}

// The instrument holds a bare pointer to this device from the constructor on, so it must outlive
// the device for this detach to work.
CSimUsbDevice::~CSimUsbDevice()
{
    m_instrument.Attach(nullptr);
}

void CSimUsbDevice::PostOpen()
{
    m_bus.SetPresent(*this, true);
}

void CSimUsbDevice::PostClose()
{
    m_bus.SetPresent(*this, false);
}

void CSimUsbDevice::PostFrame(std::vector<uint8_t> frame)
{
    m_bus.QueueToHost(*this, std::move(frame));
}

// The thread runs as soon as it is constructed, so the members that Run uses must be declared
// before m_thread.
CSimUsbBus::CSimUsbBus() : m_thread([this] { Run(); }) {}

CSimUsbBus::~CSimUsbBus()
{
    {
        // Set under the lock, so Run cannot test the flag, miss the notify and then sleep for
        // good. Completions still due at this point may go undelivered.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_devices.clear();
}

CSimUsbDevice& CSimUsbBus::AddDevice(CSimInstrument& instrument, const std::string& path, int32_t driverClass)
{
    m_devices.push_back(std::make_unique<CSimUsbDevice>(*this, instrument, path, driverClass));
    // Starts unplugged; the instrument's Plug makes it visible to the host.
    m_present[m_devices.back().get()] = false;
    return *m_devices.back();
}

std::unique_ptr<IUsbBackend> CSimUsbBus::CreateBackend()
{
    return std::make_unique<CBackend>(*this);
}

CSimUsbDevice* CSimUsbBus::FindPresent(const std::string& path)
{
    for (const auto& d : m_devices)
        if (d->GetPath() == path && m_present[d.get()])
            return d.get();
    return nullptr;
}

void CSimUsbBus::SetPresent(CSimUsbDevice& device, bool present)
{
    if (m_present[&device] == present)
        return;
    m_present[&device] = present;
    IBackendSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        sink = m_sink;
        if (!present) {
            // Unplugged, also in the middle of a transfer: what is in flight fails.
            m_toHost.erase(&device);
            for (auto& [index, s] : m_slots) {
                if (s.device != &device)
                    continue;
                if (s.readPending)
                    s.readFailDue = true, s.readFailError = ENODEV;
                if (s.writePending && !s.writeDone)
                    s.writeDone = true, s.writeCount = 0, s.writeResult = {kWriteFailed, ENODEV};
            }
            m_wake.notify_one();
        }
    }
    if (sink)
        sink->OnDevicesChanged();
}

void CSimUsbBus::QueueToHost(CSimUsbDevice& device, std::vector<uint8_t> frame)
{
    if (!m_present[&device])
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_toHost[&device].push_back(std::move(frame));
    m_wake.notify_one();
}

void CSimUsbBus::DeliverToInstrument(CSimUsbDevice* device, std::vector<uint8_t> frame)
{
    // Looked up again here because the device may have been unplugged between the write and this
    // call; the frame is then dropped.
    if (m_present[device])
        device->GetInstrument().ReceiveFromHost(frame);
}

void CSimUsbBus::Suspend()
{
    if (m_sink)
        m_sink->OnSuspending();
}

void CSimUsbBus::Resume()
{
    if (m_sink)
        m_sink->OnResumed();
}

uint64_t CSimUsbBus::GetFramesFromHost() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_framesFromHost;
}

uint64_t CSimUsbBus::GetFramesToHost() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_framesToHost;
}

bool CSimUsbBus::IsIdle() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_delivering)
        return false;
    // Idle means the bus thread has nothing due. A write that never completes, a frame no read is
    // waiting for and a host frame still held by CallAfter do not count as work.
    for (const auto& [index, s] : m_slots) {
        auto q = m_toHost.find(s.device);
        const bool queued = q != m_toHost.end() && !q->second.empty();
        if (s.writeDone || (s.readPending && (s.readFailDue || queued)))
            return false;
    }
    return true;
}

void CSimUsbBus::WaitForDelivery(std::unique_lock<std::mutex>& lock)
{
    // Gives up the lock while it waits. It must not be reached from a sink callback on the bus
    // thread: m_delivering stays true until that callback returns, so the wait would never end.
    m_delivered.wait(lock, [this] { return !m_delivering; });
}

void CSimUsbBus::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        // The lock is held from the failed RunOne into the wait, so work queued in between cannot
        // be missed.
        if (!RunOne(lock))
            m_wake.wait(lock);
    }
}

// Delivers one due completion; false when none is due. The bus lock is held on entry and exit.
bool CSimUsbBus::RunOne(std::unique_lock<std::mutex>& lock)
{
    if (!m_sink)
        return false;
    for (auto& [index, s] : m_slots) {
        const uint8_t slot = index;
        std::function<void(IBackendSink&)> call;
        if (s.writeDone) {
            s.writeDone = false;
            s.writePending = false;
            call = [slot, r = s.writeResult, n = s.writeCount](IBackendSink& k) { k.OnWriteComplete(slot, r, n); };
        } else if (s.readPending && s.readFailDue) {
            s.readFailDue = false;
            s.readPending = false;
            call = [slot, e = s.readFailError](IBackendSink& k) { k.OnReadComplete(slot, {kReadFailed, e}, 0); };
        } else if (auto q = m_toHost.find(s.device); s.readPending && q != m_toHost.end() && !q->second.empty()) {
            // Exactly one frame per read.
            const std::vector<uint8_t>& frame = q->second.front();
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(frame.size(), s.readLength));
            if (n)
                std::memcpy(s.readBuffer, frame.data(), n);
            // The whole frame leaves the queue even if the read was shorter: 100 bytes into a read
            // of 64 deliver 64, and the other 36 are gone.
            q->second.pop_front();
            s.readPending = false;
            ++m_framesToHost;
            call = [slot, n](IBackendSink& k) { k.OnReadComplete(slot, {kSuccess, 0}, n); };
        } else {
            continue;
        }
        IBackendSink* sink = m_sink;
        m_delivering = true;
        // Released so the callback can start the next read or write, which takes this lock. The
        // slots may have changed by the time it is back, so the function returns instead of going
        // on with the loop.
        lock.unlock();
        call(*sink);
        lock.lock();
        m_delivering = false;
        m_delivered.notify_all();
        return true;
    }
    return false;
}

}  // namespace SimInstrument
