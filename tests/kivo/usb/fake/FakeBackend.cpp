/*
 * Implements a USB backend whose behaviour comes from an SFakeWorld shared with the test. Backend
 * calls record what was asked and arm per-slot flags; a transfer then stays in flight until the
 * test completes or fails it, and the outcome goes to the sink. Start sets that sink and the
 * backend's destructor clears it, while the notice and completion methods use it unchecked, so
 * they must run between the two. Slots live in a map and come into being on first use.
 */
#include "tests/kivo/usb/fake/FakeBackend.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace FakeUsb {

using namespace Kivo::USB;

// Puts the low byte first: Le(440, 2) gives B8 01. The value has 32 bits, so bytes must not exceed
// 4, or the shift would reach the type's width.
Bytes Le(uint32_t value, size_t bytes)
{
    Bytes b;
    for (size_t i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return b;
}

// Widens each character to a UTF-16LE unit with a zero high byte, which suits ASCII only. The
// first byte counts the whole descriptor, header included: "Pelmar 88" has 9 characters and gives
// 20. One byte holds that count, so text must stay within 126 characters.
Bytes StringDescriptor(const std::string& ascii)
{
    Bytes b{static_cast<uint8_t>(2 + 2 * ascii.size()), 3};
    for (char c : ascii) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

SFakeDevice MakeInstrument(const std::string& path, uint16_t modelId, int32_t driverClass)
{
    SFakeDevice d;
    d.path = path;
    d.driverClass = driverClass;
    // Laid out as the 18-byte USB device descriptor: bytes 8 to 11 hold the vendor and product
    // ids, low byte first, and bytes 14 to 16 the manufacturer, product and serial string indexes.
    // Those indexes must match the keys of strings below.
    Bytes desc(18, 0);
    desc[0] = 18;
    desc[1] = 1;
    desc[8] = 0x09, desc[9] = 0x12;  // vendor 0x1209
    desc[10] = static_cast<uint8_t>(modelId), desc[11] = static_cast<uint8_t>(modelId >> 8);
    desc[14] = 1, desc[15] = 2, desc[16] = 3;
    d.descriptor = desc;
    d.strings = {{1, StringDescriptor("Vask Instruments")}, {2, StringDescriptor("Pelmar 88")},
                 {3, StringDescriptor("SN-" + path)}};
    // Keyed by vendor request number. The second argument of Le sets the answer's length: 0x20000
    // needs four bytes, as two would drop its only set bit.
    d.vendor = {{4, Le(440, 2)}, {8, Le(0x20000, 4)}, {5, Le(77, 2)}, {2, Le(0, 2)},
                {3, Le(1, 2)},   {1, Le(5, 2)},       {0, Le(2, 2)}};
    if (driverClass != kClassWinUsb) {
        d.serviceName = "VASKUSB";
        // The interface shares string 2 with the product, so both lead to the same text.
        d.stringIndex = {{IUsbQuery::kManufacturer, 1}, {IUsbQuery::kProduct, 2}, {IUsbQuery::kSerial, 3},
                         {IUsbQuery::kInterface, 2}};
        d.driverValue = 7;
        d.vendor[9] = Le(0, 2);
        const std::string text = "Main board";
        // Raw characters without header or terminator; only the answer's length marks the end.
        d.vendor[6] = Bytes(text.begin(), text.end());
    }
    return d;
}

// The pointer leads into the devices vector, so adding or removing a device may invalidate it. If
// two devices share a path, the first is found.
SFakeDevice* SFakeWorld::Find(const std::string& path)
{
    for (auto& d : devices)
        if (d.path == path)
            return &d;
    return nullptr;
}

// Tells the sink nothing: the test announces the removal with Changed. Slots opened on the device
// keep their state.
void SFakeWorld::Remove(const std::string& path)
{
    devices.erase(std::remove_if(devices.begin(), devices.end(), [&](const SFakeDevice& d) { return d.path == path; }),
                  devices.end());
}

void SFakeWorld::Changed()
{
    sink->OnDevicesChanged();
}

void SFakeWorld::Suspend()
{
    sink->OnSuspending();
}

void SFakeWorld::Resume()
{
    sink->OnResumed();
}

// Copies at most readLength bytes into the buffer given to StartRead and reports that count: 100
// bytes for a 64-byte read deliver 64, and the rest is dropped. Without a read in flight it does
// nothing.
void SFakeWorld::CompleteRead(uint8_t slot, const Bytes& data)
{
    SFakeSlot& s = slots[slot];
    if (!s.readInFlight)
        return;
    // Cleared before the sink is told, because its handler may start the next read on this slot,
    // and clearing afterwards would wipe out that read's flag.
    s.readInFlight = false;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(data.size(), s.readLength));
    if (n)
        std::memcpy(s.readBuffer, data.data(), n);
    // The join keeps the callback off the test's thread yet finished on return, so results can be
    // checked at once. The caller must not hold a lock the sink needs.
    std::thread([this, slot, n] { sink->OnReadComplete(slot, {kSuccess, 0}, n); }).join();
}

// Reports the failure even if no read is in flight, unlike CompleteRead.
void SFakeWorld::FailRead(uint8_t slot, uint32_t systemError)
{
    SFakeSlot& s = slots[slot];
    s.readInFlight = false;
    std::thread([this, slot, systemError] { sink->OnReadComplete(slot, {kReadFailed, systemError}, 0); }).join();
}

void SFakeWorld::CompleteWrite(uint8_t slot)
{
    SFakeSlot& s = slots[slot];
    if (!s.writeInFlight)
        return;
    s.writeInFlight = false;
    const uint32_t n = static_cast<uint32_t>(s.lastWrite.size());
    std::thread([this, slot, n] { sink->OnWriteComplete(slot, {kSuccess, 0}, n); }).join();
}

void SFakeWorld::Notify(uint8_t slot, const Bytes& data)
{
    // Capturing data by reference works because the join keeps this call, and with it the caller's
    // bytes, alive until the thread ends.
    std::thread([this, slot, &data] {
        sink->OnNotification(slot, {kSuccess, 0}, data.data(), static_cast<uint32_t>(data.size()));
    }).join();
}

namespace {

// Answers identification requests for one device. It keeps a reference into the devices vector, so
// it must not be used after a device is added or removed.
class CFakeQuery final : public IUsbQuery {
public:
    CFakeQuery(SFakeDevice& device, SFakeWorld& world) : m_device(device), m_world(world) {}

    int32_t ControlIn(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                      uint16_t length) override
    {
        // Logged before the lookup, so requests that get no answer are recorded too.
        m_world.requests.push_back(m_device.path + ":" + std::to_string(type) + ":" + std::to_string(request) + ":" +
                                   std::to_string(length));
        const Bytes* answer = nullptr;
        // Type 0x80 with request 6 is the standard GET_DESCRIPTOR. The high byte of value is the
        // descriptor type, 1 for device and 3 for string, and the low byte the index, so 0x0302
        // reads string 2.
        if (type == 0x80 && request == 6 && value == 0x0100 && m_device.descriptor)
            answer = &*m_device.descriptor;
        else if (type == 0x80 && request == 6 && (value >> 8) == 3) {
            auto it = m_device.strings.find(static_cast<uint8_t>(value));
            answer = it == m_device.strings.end() ? nullptr : &it->second;
        } else if (type == 0xC0 || type == 0xC1) {
            // Vendor requests to the device (0xC0) and to an interface (0xC1) share one table;
            // value and index play no part.
            auto it = m_device.vendor.find(request);
            answer = it == m_device.vendor.end() ? nullptr : &it->second;
        }
        // A missing answer gives -1, while an empty one is a success of 0 bytes.
        if (!answer)
            return -1;
        const size_t n = std::min<size_t>(answer->size(), length);
        if (n)
            std::memcpy(data, answer->data(), n);
        return static_cast<int32_t>(n);
    }
    bool GetServiceName(std::string& name) override
    {
        if (!m_device.serviceName)
            return false;
        name = *m_device.serviceName;
        return true;
    }
    bool GetStringIndex(EStringIndex which, uint8_t& index) override
    {
        auto it = m_device.stringIndex.find(which);
        if (it == m_device.stringIndex.end())
            return false;
        index = it->second;
        return true;
    }
    bool GetDriverValue(uint16_t& value) override
    {
        if (!m_device.driverValue)
            return false;
        value = *m_device.driverValue;
        return true;
    }

private:
    SFakeDevice& m_device;
    SFakeWorld& m_world;
};

}  // namespace

CFakeBackend::~CFakeBackend()
{
    m_world->sink = nullptr;
}

bool CFakeBackend::ListDevices(int32_t order, std::vector<SListedDevice>& out, uint32_t& systemError)
{
    out.clear();
    if (auto it = m_world->failingOrders.find(order); it != m_world->failingOrders.end()) {
        systemError = it->second;
        return false;
    }
    // Orders count from 0 and classes from 1, so class 3 is listed at order 2.
    for (const auto& d : m_world->devices) {
        // Classes outside the five are listed with the first.
        const int32_t listedOrder = d.driverClass >= 1 && d.driverClass <= kClassCount ? d.driverClass - 1 : 0;
        if (listedOrder == order)
            out.push_back({d.path, d.driverClass});
    }
    return true;
}

// An unknown path gives kOther with error 2, a refused one the device's scripted values. On
// success neither output is written.
std::unique_ptr<IUsbQuery> CFakeBackend::OpenQuery(const std::string& path, int32_t, EOpenFailure& failure,
                                                   uint32_t& systemError)
{
    SFakeDevice* d = m_world->Find(path);
    if (!d || d->queryRefusal != EOpenFailure::kNone) {
        failure = d ? d->queryRefusal : EOpenFailure::kOther;
        systemError = d ? d->refusalError : 2;
        return nullptr;
    }
    return std::make_unique<CFakeQuery>(*d, *m_world);
}

EOpenFailure CFakeBackend::Open(uint8_t slot, const std::string& path, uint32_t& systemError)
{
    SFakeDevice* d = m_world->Find(path);
    if (!d || d->openRefusal != EOpenFailure::kNone) {
        systemError = d ? d->refusalError : 19;
        return d ? d->openRefusal : EOpenFailure::kOther;
    }
    m_world->slots[slot].open = true;
    return EOpenFailure::kNone;
}

// Keeps only the pointer, and CompleteRead writes through it later, so the buffer must stay valid
// until the read completes or Close drops it. Cancel merely counts and leaves the read in flight.
SResult CFakeBackend::StartRead(uint8_t slot, uint8_t* buffer, uint32_t length)
{
    if (m_world->readStartFails)
        return {kReadFailed, 5};
    SFakeSlot& s = m_world->slots[slot];
    s.readBuffer = buffer;
    s.readLength = length;
    s.readInFlight = true;
    return {kSuccess, 0};
}

SResult CFakeBackend::StartWrite(uint8_t slot, const uint8_t* data, uint32_t length)
{
    if (m_world->writeStartFails)
        return {kWriteFailed, 5};
    SFakeSlot& s = m_world->slots[slot];
    // A copy, so the test can check the bytes after the caller has reused its buffer.
    s.lastWrite.assign(data, data + length);
    s.writeInFlight = true;
    return {kSuccess, 0};
}

SResult CFakeBackend::WriteSync(uint8_t slot, const uint8_t* data, uint32_t length, int32_t, uint32_t& written)
{
    m_world->slots[slot].syncWrites.emplace_back(data, data + length);
    written = length;
    return {kSuccess, 0};
}

// With both flags cleared, a later CompleteRead or CompleteWrite does nothing, so a closed slot's
// buffer is no longer written to.
void CFakeBackend::Close(uint8_t slot)
{
    SFakeSlot& s = m_world->slots[slot];
    s.open = false;
    s.readInFlight = false;
    s.writeInFlight = false;
    ++s.closes;
}

}  // namespace FakeUsb
