#pragma once
// A scripted USB backend for tests: device lists per class, identification answers
// (short, odd and missing ones included), open refusals, and transfers that the test
// completes from another thread, fails, or never completes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kivo/usb/Backend.h"

namespace FakeUsb {

using Bytes = std::vector<uint8_t>;

struct SFakeDevice {
    std::string path;
    int32_t driverClass = Kivo::USB::kClassWinUsb;
    Kivo::USB::EOpenFailure queryRefusal = Kivo::USB::EOpenFailure::kNone;
    Kivo::USB::EOpenFailure openRefusal = Kivo::USB::EOpenFailure::kNone;
    uint32_t refusalError = 13;
    std::optional<Bytes> descriptor;      // answer to the device-descriptor request
    std::map<uint8_t, Bytes> strings;     // string descriptors by index, raw
    std::map<uint8_t, Bytes> vendor;      // vendor answers by request number
    std::optional<std::string> serviceName;
    std::map<int, uint8_t> stringIndex;   // kernel driver: by IUsbQuery::EStringIndex
    std::optional<uint16_t> driverValue;
};

// A complete, valid instrument: descriptor with the ids, three strings, every vendor value.
SFakeDevice MakeInstrument(const std::string& path, uint16_t modelId, int32_t driverClass = Kivo::USB::kClassWinUsb);
Bytes StringDescriptor(const std::string& ascii);
Bytes Le(uint32_t value, size_t bytes);

// One slot's transfers as the fake sees them.
struct SFakeSlot {
    bool open = false;
    uint8_t* readBuffer = nullptr;
    uint32_t readLength = 0;
    bool readInFlight = false;
    bool writeInFlight = false;
    Bytes lastWrite;
    std::vector<Bytes> syncWrites;
    int notificationsStarted = 0;
    int closes = 0;
    int cancels = 0;
};

// What the test scripts and reads; shared between the test and the backend the manager owns.
struct SFakeWorld {
    std::vector<SFakeDevice> devices;
    std::map<int32_t, uint32_t> failingOrders;  // listing order → system error
    std::vector<std::string> requests;         // "path:type:request:length"
    std::map<uint8_t, SFakeSlot> slots;
    bool readStartFails = false;
    bool writeStartFails = false;
    Kivo::USB::IBackendSink* sink = nullptr;

    SFakeDevice* Find(const std::string& path);
    void Remove(const std::string& path);

    // Notices, on the calling (GUI) thread.
    void Changed();
    void Suspend();
    void Resume();
    // Completions, each from a thread of its own (joined before returning).
    void CompleteRead(uint8_t slot, const Bytes& data);
    void FailRead(uint8_t slot, uint32_t systemError);
    void CompleteWrite(uint8_t slot);
    void Notify(uint8_t slot, const Bytes& data);
};

class CFakeBackend final : public Kivo::USB::IUsbBackend {
public:
    explicit CFakeBackend(std::shared_ptr<SFakeWorld> world) : m_world(std::move(world)) {}
    ~CFakeBackend() override;

    void Start(Kivo::USB::IBackendSink& sink) override { m_world->sink = &sink; }
    bool ListDevices(int32_t order, std::vector<Kivo::USB::SListedDevice>& out, uint32_t& systemError) override;
    std::unique_ptr<Kivo::USB::IUsbQuery> OpenQuery(const std::string& path, int32_t driverClass,
                                                    Kivo::USB::EOpenFailure& failure, uint32_t& systemError) override;
    Kivo::USB::EOpenFailure Open(uint8_t slot, const std::string& path, uint32_t& systemError) override;
    Kivo::USB::SResult StartRead(uint8_t slot, uint8_t* buffer, uint32_t length) override;
    Kivo::USB::SResult StartWrite(uint8_t slot, const uint8_t* data, uint32_t length) override;
    Kivo::USB::SResult WriteSync(uint8_t slot, const uint8_t* data, uint32_t length, int32_t timeoutMs,
                                 uint32_t& written) override;
    void StartNotifications(uint8_t slot) override { ++m_world->slots[slot].notificationsStarted; }
    void Cancel(uint8_t slot) override { ++m_world->slots[slot].cancels; }
    void Close(uint8_t slot) override;

private:
    std::shared_ptr<SFakeWorld> m_world;
};

}  // namespace FakeUsb
