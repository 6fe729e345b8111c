#pragma once
// The simulated instrument on USB: a bus of simulated devices behind the USB backend
// interface. Each device is the host link of a simulated instrument: plugging the
// instrument lists the device, its identity answers the identification requests, every
// host write reaches the instrument as one frame, and every frame the instrument sends
// completes one pending read. Completions come from the bus's own thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/event.h>

#include "kivo/usb/Backend.h"
#include "kivo/usb/Factory.h"
#include "tools/siminstrument/HostLink.h"

namespace SimInstrument {

class CSimInstrument;
class CSimUsbBus;

// Fault switches of one simulated USB device.
struct SUsbFaults {
    bool inUse = false;              // held by another program: identification and opening refused
    bool accessDenied = false;       // the system refuses access
    bool writesNeverComplete = false;
    int failReads = 0;               // the next N reads fail
};

class CSimUsbDevice : public IHostLink {
public:
    CSimUsbDevice(CSimUsbBus& bus, CSimInstrument& instrument, std::string path, int32_t driverClass);
    ~CSimUsbDevice() override;

    void PostOpen() override;
    void PostClose() override;
    void PostFrame(std::vector<uint8_t> frame) override;

    const std::string& GetPath() const { return m_path; }
    int32_t GetDriverClass() const { return m_class; }
    CSimInstrument& GetInstrument() { return m_instrument; }
    // GUI thread; the bus reads them under its lock.
    SUsbFaults faults;

private:
    CSimUsbBus& m_bus;
    CSimInstrument& m_instrument;
    std::string m_path;
    int32_t m_class;
};

class CSimUsbBus : public wxEvtHandler, public Kivo::USB::IBackendProvider {
public:
    CSimUsbBus();
    ~CSimUsbBus() override;

    // A device of the instrument, not yet plugged in; the instrument's Plug lists it. A
    // device under a kernel-driver class answers as the maker's current kernel driver.
    CSimUsbDevice& AddDevice(CSimInstrument& instrument, const std::string& path,
                             int32_t driverClass = Kivo::USB::kClassWinUsb);
    // The backend of the next manager (one at a time).
    std::unique_ptr<Kivo::USB::IUsbBackend> CreateBackend() override;

    void Suspend();
    void Resume();

    // How many frames the host wrote, and how many reads were completed with a frame.
    uint64_t GetFramesFromHost() const;
    uint64_t GetFramesToHost() const;
    // No completion is due or being delivered. Any thread.
    bool IsIdle() const;

private:
    friend class CSimUsbDevice;
    class CBackend;
    class CQuery;
    struct SSlot {
        CSimUsbDevice* device = nullptr;
        uint8_t* readBuffer = nullptr;
        uint32_t readLength = 0;
        bool readPending = false;
        bool writePending = false;
        bool writeDone = false;  // a completion is due on the thread
        uint32_t writeCount = 0;
        Kivo::USB::SResult writeResult{0, 0};
        bool readFailDue = false;
        uint32_t readFailError = 0;
    };

    void SetPresent(CSimUsbDevice& device, bool present);
    void QueueToHost(CSimUsbDevice& device, std::vector<uint8_t> frame);
    void Detach(CSimUsbDevice& device);
    void DeliverToInstrument(CSimUsbDevice* device, std::vector<uint8_t> frame);
    void Run();
    bool RunOne(std::unique_lock<std::mutex>& lock);
    // Waits, with m_lock held, until no completion is being delivered. Never on the bus thread.
    void WaitForDelivery(std::unique_lock<std::mutex>& lock);
    CSimUsbDevice* FindPresent(const std::string& path);

    // GUI thread only.
    std::vector<std::unique_ptr<CSimUsbDevice>> m_devices;
    std::map<CSimUsbDevice*, bool> m_present;
    Kivo::USB::IBackendSink* m_sink = nullptr;

    // Shared with the bus thread under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<uint8_t, SSlot> m_slots;
    std::map<CSimUsbDevice*, std::deque<std::vector<uint8_t>>> m_toHost;
    bool m_stop = false;
    uint64_t m_framesFromHost = 0;
    uint64_t m_framesToHost = 0;
    // Set while a completion is delivered outside the lock, so a closing slot can wait it out.
    bool m_delivering = false;
    std::condition_variable m_delivered;
    std::thread m_thread;
};

}  // namespace SimInstrument
