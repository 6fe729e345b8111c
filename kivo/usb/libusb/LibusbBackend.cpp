/*
 * Serves the manager's device listing, queries and transfers through libusb. Listing and opening
 * walk the bus anew and match devices by a path built from bus and port numbers, so no libusb
 * device is held between calls. Reads, writes and notifications are submitted from the caller's
 * thread and complete on one event thread, where OnTransfer passes the result to the sink. Each
 * open device counts its transfers in flight, and Close waits for that count to reach zero before
 * it frees anything. Arrivals and departures come from hotplug events, or from a timer that
 * compares path lists, and reach the sink on the GUI thread.
 */
#include "kivo/usb/libusb/LibusbBackend.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <libusb.h>
#include <wx/event.h>

#include "kivo/app/Clock.h"
#include "kivo/usb/Config.h"
#include "kivo/usb/libusb/LibusbErrors.h"

namespace Kivo::USB {

namespace {

constexpr int kPollMs = 1000;             // device-list poll where hotplug is missing
constexpr int kCloseBoundMs = 2000;       // how long closing waits for cancelled transfers
// The event thread sleeps until libusb has work for it: stopping interrupts its wait.
constexpr int kEventTimeoutSeconds = 3600;

class CLibusbBackend;

// One device opened for transfers.
struct SOpenDevice {
    // Completions find this object through the transfer's user_data, so its address must not
    // change while transfers run. That is why the map holds it by unique_ptr.
    CLibusbBackend* backend = nullptr;
    uint8_t slot = 0;
    libusb_device_handle* handle = nullptr;
    uint8_t epInterrupt = 0, epIn = 0, epOut = 0;
    // Each transfer object is reused for its whole kind, so a kind can have one transfer running
    // at a time.
    libusb_transfer* read = nullptr;
    libusb_transfer* write = nullptr;
    libusb_transfer* interrupt = nullptr;
    uint8_t interruptBuffer[kNotifySize] = {};
    int inFlight = 0;  // guarded by the backend's lock
    // Set by Close and read on the event thread, where it stops a finished transfer from being
    // submitted again.
    std::atomic<bool> closing{false};
};

// Owns the handle and closes it when the query ends. It claims no interface, as control requests
// to the device itself need none.
class CQuery final : public IUsbQuery {
public:
    explicit CQuery(libusb_device_handle* handle) : m_handle(handle) {}
    ~CQuery() override { libusb_close(m_handle); }
    int32_t ControlIn(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                      uint16_t length) override
    {
        // Gives up after 1000 ms. The result is the number of bytes received, which may be less
        // than length, and every libusb error becomes -1.
        const int n = libusb_control_transfer(m_handle, type, request, value, index, data, length, 1000);
        return n < 0 ? -1 : n;
    }
    // The kernel-driver classes are never listed here.
    bool GetServiceName(std::string&) override { return false; }
    bool GetStringIndex(EStringIndex, uint8_t&) override { return false; }
    bool GetDriverValue(uint16_t&) override { return false; }

private:
    libusb_device_handle* m_handle;
};

// Serves both opening and claiming. Busy typically comes from the claim, when something else holds
// the interface.
EOpenFailure FailureOf(int rc)
{
    if (rc == LIBUSB_ERROR_ACCESS)
        return EOpenFailure::kNoPermission;
    if (rc == LIBUSB_ERROR_BUSY)
        return EOpenFailure::kInUse;
    return EOpenFailure::kOther;
}

// The map of open devices has no lock: it is used by the calling thread alone, while the event
// thread reaches its device through the transfer.
class CLibusbBackend final : public IUsbBackend {
public:
    CLibusbBackend();
    ~CLibusbBackend() override;

    void Start(IBackendSink& sink) override;
    bool ListDevices(int32_t order, std::vector<SListedDevice>& out, uint32_t& systemError) override;
    std::unique_ptr<IUsbQuery> OpenQuery(const std::string& path, int32_t driverClass, EOpenFailure& failure,
                                         uint32_t& systemError) override;
    EOpenFailure Open(uint8_t slot, const std::string& path, uint32_t& systemError) override;
    SResult StartRead(uint8_t slot, uint8_t* buffer, uint32_t length) override;
    SResult StartWrite(uint8_t slot, const uint8_t* data, uint32_t length) override;
    SResult WriteSync(uint8_t slot, const uint8_t* data, uint32_t length, int32_t timeoutMs,
                      uint32_t& written) override;
    void StartNotifications(uint8_t slot) override;
    void Cancel(uint8_t slot) override;
    void Close(uint8_t slot) override;

    void OnTransfer(libusb_transfer* transfer);

private:
    static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device*, libusb_hotplug_event, void* user);
    static void LIBUSB_CALL TransferDone(libusb_transfer* transfer);
    void EventLoop();
    void Poll();
    void NoticeChanged();
    bool ListPaths(std::vector<std::string>& paths, uint32_t& systemError);
    libusb_device_handle* OpenPath(const std::string& path, EOpenFailure& failure, uint32_t& systemError);
    bool FindPipes(SOpenDevice& device);
    SOpenDevice* Device(uint8_t slot);
    SResult Submit(SOpenDevice& device, libusb_transfer* transfer, int32_t failCode);
    void Finished(SOpenDevice& device);

    // Null when libusb could not start. Listing then gives no devices and opening fails with
    // ENODEV.
    libusb_context* m_ctx = nullptr;
    int m_initError = 0;
    IBackendSink* m_sink = nullptr;
    wxEvtHandler m_gui;  // carries the notices to the GUI thread
    std::atomic<bool> m_stop{false};
    std::thread m_events;
    bool m_hotplug = false;
    libusb_hotplug_callback_handle m_hotplugHandle = 0;
    std::unique_ptr<ITimer> m_poll;
    // The list seen by the previous poll; used only where hotplug is missing.
    std::vector<std::string> m_lastPaths;
    std::map<uint8_t, std::unique_ptr<SOpenDevice>> m_open;
    // Devices whose transfers outlived the close bound: kept, so a late callback finds them.
    std::vector<std::unique_ptr<SOpenDevice>> m_abandoned;
    // Guards the inFlight counts. m_done is signalled under it whenever a transfer ends.
    std::mutex m_lock;
    std::condition_variable m_done;
};

// A device on bus 1 behind port 4 of a hub on port 2 becomes "usb:1-2.4". Without port numbers, as
// for a root hub, the address stands in: bus 1, address 1 gives "usb:1-0.1". Port numbers survive
// replugging at the same place, but an address does not.
std::string PathOf(libusb_device* device)
{
    uint8_t ports[8] = {};
    // USB allows at most seven ports in a chain, so eight entries are enough.
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = "usb:" + std::to_string(libusb_get_bus_number(device)) + "-";
    if (n <= 0)
        return path + "0." + std::to_string(libusb_get_device_address(device));
    for (int i = 0; i < n; ++i) {
        if (i)
            path += '.';
        path += std::to_string(ports[i]);
    }
    return path;
}

// Reads the descriptor libusb has cached, so the device need not be opened and missing permission
// does not hide it. A device whose descriptor cannot be had is left out.
bool IsOurs(libusb_device* device)
{
    libusb_device_descriptor d{};
    return libusb_get_device_descriptor(device, &d) == 0 && d.idVendor == kVendorId;
}

CLibusbBackend::CLibusbBackend()
{
    SetSystemTextSource(&LibusbSystemText);
    const int rc = libusb_init(&m_ctx);
    if (rc != 0) {
        m_initError = rc;
        m_ctx = nullptr;
    }
}

CLibusbBackend::~CLibusbBackend()
{
    m_poll.reset();
    // Devices close while the event thread still runs, because only that thread delivers the
    // cancelled transfers that Close waits for.
    while (!m_open.empty())
        Close(m_open.begin()->first);
    if (!m_ctx)
        return;
    if (m_hotplug)
        libusb_hotplug_deregister_callback(m_ctx, m_hotplugHandle);
    if (m_events.joinable()) {
        // The flag must be set before the interrupt. Otherwise the loop could wake, find nothing
        // to stop for and sleep again for up to an hour while join waits.
        m_stop = true;
        libusb_interrupt_event_handler(m_ctx);
        m_events.join();
    }
    // Abandoned transfers cannot outlive the context: it cancels and frees what is left.
    m_abandoned.clear();
    libusb_exit(m_ctx);
}

void CLibusbBackend::Start(IBackendSink& sink)
{
    m_sink = &sink;
    if (!m_ctx) {
        // An init failure is kept from the constructor until now, when there is a sink to tell. No
        // thread or timer is started then.
        sink.OnBackendError({kListFailed, SystemErrorOf(m_initError)});
        return;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        // No flags means that devices already attached raise no event; they are found by a rescan.
        // A failed registration leaves m_hotplug false and falls back to polling.
        m_hotplug = libusb_hotplug_register_callback(m_ctx, static_cast<libusb_hotplug_event>(events),
                                                     LIBUSB_HOTPLUG_NO_FLAGS, kVendorId, LIBUSB_HOTPLUG_MATCH_ANY,
                                                     LIBUSB_HOTPLUG_MATCH_ANY, &CLibusbBackend::OnHotplug, this,
                                                     &m_hotplugHandle) == LIBUSB_SUCCESS;
    }
    if (!m_hotplug) {
        uint32_t ignored = 0;
        // Takes the present devices as the starting point, so the first poll gives notice only of
        // a change since now.
        ListPaths(m_lastPaths, ignored);
        m_poll = GetClock().CreateTimer([this] { Poll(); });
        m_poll->StartPeriodic(kPollMs);
    }
    m_events = std::thread([this] { EventLoop(); });
}

void CLibusbBackend::EventLoop()
{
    while (!m_stop) {
        timeval tv{kEventTimeoutSeconds, 0};
        // Returns after events, after the timeout or when interrupted, and then m_stop is looked
        // at again. Completion callbacks run inside this call.
        libusb_handle_events_timeout_completed(m_ctx, &tv, nullptr);
    }
}

int LIBUSB_CALL CLibusbBackend::OnHotplug(libusb_context*, libusb_device*, libusb_hotplug_event, void* user)
{
    // The event thread: the notice goes to the GUI thread.
    auto* self = static_cast<CLibusbBackend*>(user);
    // Nothing else is done here, since libusb limits what a hotplug callback may call. Notices
    // still queued when the backend ends are dropped together with m_gui.
    self->m_gui.CallAfter([self] { self->NoticeChanged(); });
    // Zero keeps the callback registered; any other value would make libusb remove it.
    return 0;
}

void CLibusbBackend::NoticeChanged()
{
    if (m_sink)
        m_sink->OnDevicesChanged();
}

void CLibusbBackend::Poll()
{
    std::vector<std::string> paths;
    uint32_t ignored = 0;
    ListPaths(paths, ignored);
    // The order counts too, so the same devices listed in another order also give a notice, which
    // costs only a rescan.
    if (paths == m_lastPaths)
        return;
    m_lastPaths = paths;
    NoticeChanged();
}

bool CLibusbBackend::ListPaths(std::vector<std::string>& paths, uint32_t& systemError)
{
    paths.clear();
    // Not a failure here, because Start has already reported the missing context.
    if (!m_ctx)
        return true;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(m_ctx, &list);
    if (n < 0) {
        systemError = SystemErrorOf(static_cast<int>(n));
        return false;
    }
    for (ssize_t i = 0; i < n; ++i)
        if (IsOurs(list[i]))
            paths.push_back(PathOf(list[i]));
    // The 1 also drops the list's references to the devices. The results are plain strings, so
    // nothing points into the list afterwards.
    libusb_free_device_list(list, 1);
    return true;
}

bool CLibusbBackend::ListDevices(int32_t order, std::vector<SListedDevice>& out, uint32_t& systemError)
{
    out.clear();
    // Every device is served directly, under the first class.
    if (order != 0)
        return true;
    std::vector<std::string> paths;
    if (!ListPaths(paths, systemError))
        return false;
    for (const std::string& p : paths)
        out.push_back({p, kClassWinUsb});
    return true;
}

libusb_device_handle* CLibusbBackend::OpenPath(const std::string& path, EOpenFailure& failure, uint32_t& systemError)
{
    // These values stand when no device has the path. After a successful open systemError still
    // holds ENODEV, so callers must go by the handle or the failure value.
    failure = EOpenFailure::kOther;
    systemError = ENODEV;
    if (!m_ctx)
        return nullptr;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(m_ctx, &list);
    libusb_device_handle* handle = nullptr;
    for (ssize_t i = 0; i < n; ++i) {
        if (!IsOurs(list[i]) || PathOf(list[i]) != path)
            continue;
        const int rc = libusb_open(list[i], &handle);
        if (rc != 0) {
            handle = nullptr;
            failure = FailureOf(rc);
            systemError = SystemErrorOf(rc);
        }
        // The first match decides, even when it could not be opened.
        break;
    }
    if (n >= 0)
        libusb_free_device_list(list, 1);
    if (handle)
        failure = EOpenFailure::kNone;
    return handle;
}

std::unique_ptr<IUsbQuery> CLibusbBackend::OpenQuery(const std::string& path, int32_t, EOpenFailure& failure,
                                                     uint32_t& systemError)
{
    libusb_device_handle* handle = OpenPath(path, failure, systemError);
    // From here the query object owns the handle and closes it.
    return handle ? std::make_unique<CQuery>(handle) : nullptr;
}

// Alternate setting 0 of interface 0 must offer all three pipes; a later one of a kind wins.
bool CLibusbBackend::FindPipes(SOpenDevice& d)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(d.handle), &config) != 0 || !config)
        return false;
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
        for (int i = 0; i < alt.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[i];
            const int type = ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
            // The top bit of an endpoint address gives the direction: 0x81 is an input, 0x02 an
            // output.
            const bool in = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0;
            if (type == LIBUSB_TRANSFER_TYPE_INTERRUPT && in)
                d.epInterrupt = ep.bEndpointAddress;
            else if (type == LIBUSB_TRANSFER_TYPE_BULK)
                (in ? d.epIn : d.epOut) = ep.bEndpointAddress;
        }
    }
    libusb_free_config_descriptor(config);
    // Zero means not found. Endpoint 0 is the control pipe, so no bulk or interrupt pipe can have
    // that address.
    return d.epInterrupt && d.epIn && d.epOut;
}

EOpenFailure CLibusbBackend::Open(uint8_t slot, const std::string& path, uint32_t& systemError)
{
    EOpenFailure failure = EOpenFailure::kNone;
    libusb_device_handle* handle = OpenPath(path, failure, systemError);
    if (!handle)
        return failure;
    // Where the platform supports it, a kernel driver on the interface is detached by the claim
    // and attached again by the release. The result is ignored because elsewhere the claim alone
    // decides.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    const int rc = libusb_claim_interface(handle, 0);
    if (rc != 0) {
        libusb_close(handle);
        systemError = SystemErrorOf(rc);
        return FailureOf(rc);
    }
    auto d = std::make_unique<SOpenDevice>();
    d->backend = this;
    d->slot = slot;
    d->handle = handle;
    if (!FindPipes(*d)) {
        // Each failure undoes the steps before it, so the device stays free for the next try.
        libusb_release_interface(handle, 0);
        libusb_close(handle);
        systemError = ENOENT;
        return EOpenFailure::kOther;
    }
    // Zero is the number of isochronous packets; bulk and interrupt transfers have none.
    d->read = libusb_alloc_transfer(0);
    d->write = libusb_alloc_transfer(0);
    d->interrupt = libusb_alloc_transfer(0);
    m_open[slot] = std::move(d);
    return EOpenFailure::kNone;
}

SOpenDevice* CLibusbBackend::Device(uint8_t slot)
{
    auto it = m_open.find(slot);
    return it == m_open.end() ? nullptr : it->second.get();
}

SResult CLibusbBackend::Submit(SOpenDevice& d, libusb_transfer* transfer, int32_t failCode)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Counted before submitting, because the completion can run on the event thread before the
        // submit call returns. Counting afterwards would let Close see zero while a transfer is
        // running.
        ++d.inFlight;
    }
    const int rc = libusb_submit_transfer(transfer);
    if (rc == 0)
        return {kSuccess, 0};
    // A refused submission gets no callback, so its count is taken back here.
    Finished(d);
    return {failCode, SystemErrorOf(rc)};
}

void CLibusbBackend::Finished(SOpenDevice& d)
{
    // Must be the last use of the device for a completion: once the count is zero and the lock is
    // free, Close may delete it.
    std::lock_guard<std::mutex> lock(m_lock);
    --d.inFlight;
    m_done.notify_all();
}

SResult CLibusbBackend::StartRead(uint8_t slot, uint8_t* buffer, uint32_t length)
{
    SOpenDevice* d = Device(slot);
    if (!d)
        return {kReadFailed, ENODEV};
    // The timeout of 0 lets the read wait until data comes, it is cancelled or the device leaves.
    // The buffer belongs to the caller and must stay valid until then. The transfer is refilled in
    // place, so the previous read must have completed.
    libusb_fill_bulk_transfer(d->read, d->handle, d->epIn, buffer, static_cast<int>(length),
                              &CLibusbBackend::TransferDone, d, 0);
    return Submit(*d, d->read, kReadFailed);
}

SResult CLibusbBackend::StartWrite(uint8_t slot, const uint8_t* data, uint32_t length)
{
    SOpenDevice* d = Device(slot);
    if (!d)
        return {kWriteFailed, ENODEV};
    libusb_fill_bulk_transfer(d->write, d->handle, d->epOut, const_cast<uint8_t*>(data), static_cast<int>(length),
                              &CLibusbBackend::TransferDone, d, 0);
    // A write that fills whole packets is ended by a zero-length packet.
    d->write->flags = LIBUSB_TRANSFER_ADD_ZERO_PACKET;
    return Submit(*d, d->write, kWriteFailed);
}

SResult CLibusbBackend::WriteSync(uint8_t slot, const uint8_t* data, uint32_t length, int32_t timeoutMs,
                                  uint32_t& written)
{
    SOpenDevice* d = Device(slot);
    if (!d)
        return {kWriteFailed, ENODEV};
    int transferred = 0;
    // Blocks the caller and uses a transfer of libusb's own, so neither d->write nor the inFlight
    // count is involved.
    const int rc = libusb_bulk_transfer(d->handle, d->epOut, const_cast<uint8_t*>(data), static_cast<int>(length),
                                        &transferred, static_cast<unsigned>(timeoutMs));
    // Set on failure as well, since a write that times out may already have sent a part.
    written = static_cast<uint32_t>(transferred);
    return rc == 0 ? SResult{kSuccess, 0} : SResult{kWriteFailed, SystemErrorOf(rc)};
}

void CLibusbBackend::StartNotifications(uint8_t slot)
{
    SOpenDevice* d = Device(slot);
    if (!d)
        return;
    libusb_fill_interrupt_transfer(d->interrupt, d->handle, d->epInterrupt, d->interruptBuffer, kNotifySize,
                                   &CLibusbBackend::TransferDone, d, 0);
    // A failed start is reported at once on the calling thread. After a good one, OnTransfer
    // submits the transfer again after each notification.
    if (Submit(*d, d->interrupt, kNotifyFailed).code != kSuccess && m_sink)
        m_sink->OnNotification(slot, {kNotifyFailed, ENODEV}, nullptr, 0);
}

void CLibusbBackend::Cancel(uint8_t slot)
{
    if (SOpenDevice* d = Device(slot)) {
        // Only asks for the end and does not wait: the cancelled transfers still complete through
        // OnTransfer. Notifications keep running until Close.
        libusb_cancel_transfer(d->read);
        libusb_cancel_transfer(d->write);
    }
}

// Must not run on the event thread, as it waits for completions that this thread delivers.
void CLibusbBackend::Close(uint8_t slot)
{
    auto it = m_open.find(slot);
    if (it == m_open.end())
        return;
    std::unique_ptr<SOpenDevice> d = std::move(it->second);
    m_open.erase(it);
    // Set before cancelling, so a completion arriving in between does not submit its transfer
    // again.
    d->closing = true;
    for (libusb_transfer* t : {d->read, d->write, d->interrupt})
        libusb_cancel_transfer(t);
    bool drained = false;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The count reaches zero only after the sink's callbacks have returned, so none of them is
        // still using the device when it is freed.
        drained = m_done.wait_for(lock, std::chrono::milliseconds(kCloseBoundMs), [&] { return d->inFlight == 0; });
    }
    if (!drained) {
        // A transfer that never ends keeps its device; the context frees both at the end.
        m_abandoned.push_back(std::move(d));
        return;
    }
    libusb_release_interface(d->handle, 0);
    libusb_close(d->handle);
    for (libusb_transfer* t : {d->read, d->write, d->interrupt})
        libusb_free_transfer(t);
}

void LIBUSB_CALL CLibusbBackend::TransferDone(libusb_transfer* transfer)
{
    static_cast<SOpenDevice*>(transfer->user_data)->backend->OnTransfer(transfer);
}

// The event thread: one completion, handed to the manager.
void CLibusbBackend::OnTransfer(libusb_transfer* t)
{
    SOpenDevice& d = *static_cast<SOpenDevice*>(t->user_data);
    // Status and length are copied before the sink is called. Once told, the manager may start the
    // next transfer in the same object while this callback is still running.
    const bool ok = t->status == LIBUSB_TRANSFER_COMPLETED;
    const uint32_t n = static_cast<uint32_t>(t->actual_length);
    const SResult failed{0, SystemErrorOfStatus(t->status)};
    if (t == d.read) {
        // A zero-length packet carries no frame: read again.
        if (ok && n == 0 && !d.closing && libusb_submit_transfer(t) == 0)
            return;
        m_sink->OnReadComplete(d.slot, ok ? SResult{kSuccess, 0} : SResult{kReadFailed, failed.systemError},
                               ok ? n : 0);
    } else if (t == d.write) {
        // The length is passed on even for a failed write, while a failed read reports 0.
        m_sink->OnWriteComplete(d.slot, ok ? SResult{kSuccess, 0} : SResult{kWriteFailed, failed.systemError}, n);
    } else if (ok && !d.closing) {
        // Delivered before the transfer is submitted again, because the next notification
        // overwrites the same buffer.
        if (n > 0)
            m_sink->OnNotification(d.slot, {kSuccess, 0}, d.interruptBuffer, n);
        if (libusb_submit_transfer(t) == 0)
            return;
    } else if (!d.closing && t->status != LIBUSB_TRANSFER_CANCELLED) {
        m_sink->OnNotification(d.slot, {kNotifyFailed, failed.systemError}, nullptr, 0);
    }
    Finished(d);
}

}  // namespace

// Succeeds even if libusb cannot start; that error reaches the sink when Start is called.
std::unique_ptr<IUsbBackend> CreateLibusbBackend()
{
    return std::make_unique<CLibusbBackend>();
}

}  // namespace Kivo::USB
