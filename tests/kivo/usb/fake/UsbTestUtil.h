/*
 * Drives a CUSBMan over the fake backend and turns its callbacks into short text lines for tests
 * to compare. A test changes the shared SFakeWorld, announces the change and advances the manual
 * clock, so the manager's delayed work runs without real waiting. The recorders gather lines until
 * Take hands them over and empties the log, so each Take holds only what came since the last.
 */
#pragma once
// Recorders and a manager fixture over the fake backend, on a manual clock.

#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/usb/Callbacks.h"
#include "kivo/usb/Events.h"
#include "kivo/usb/USBMan.h"
#include "tests/kivo/usb/fake/FakeBackend.h"

namespace FakeUsb {

// Runs posted events until none is left.
inline void Pump()
{
    // Without an application object nothing is run. The limit of 1000 rounds ends the loop even if
    // handlers keep posting new events.
    wxAppConsole* app = wxAppConsole::GetInstance();
    for (int i = 0; app && i < 1000 && app->HasPendingEvents(); ++i)
        app->ProcessPendingEvents();
}

inline std::string Describe(Kivo::USB::SResult r)
{
    return std::to_string(r.code) + "/" + std::to_string(r.systemError);
}

// Has no lock, unlike CStreamRecorder, so its callbacks and Take must not run on different threads
// at once.
class CFactoryRecorder : public Kivo::USB::IFactoryCallback {
public:
    void OnDeviceAdded(uint8_t slot) override { log.push_back("added " + std::to_string(slot)); }
    void OnDeviceRemoved(uint8_t slot) override { log.push_back("removed " + std::to_string(slot)); }
    void OnDeviceError(uint8_t slot, Kivo::USB::SResult r) override
    {
        log.push_back("device-error " + std::to_string(slot) + " " + Describe(r));
    }
    void OnError(Kivo::USB::SResult r) override { log.push_back("error " + Describe(r)); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
};

// Called from backend threads: guarded.
class CStreamRecorder : public Kivo::USB::IStreamCallback {
public:
    void OnNotify(Kivo::USB::SResult r, const uint8_t*, uint32_t count) override
    {
        Add("notify " + Describe(r) + " " + std::to_string(count));
    }
    void OnRead(Kivo::USB::SResult r, const uint8_t*, uint32_t count) override
    {
        Add("read " + Describe(r) + " " + std::to_string(count));
    }
    void OnWritten(Kivo::USB::SResult r, uint32_t count, uint64_t tag, int32_t sequence) override
    {
        Add("written " + Describe(r) + " " + std::to_string(count) + " tag " + std::to_string(tag) + " seq " +
            std::to_string(sequence));
    }
    void OnError(Kivo::USB::SResult r) override { Add("error " + Describe(r)); }
    void OnClosed() override { Add("closed"); }
    std::vector<std::string> Take()
    {
        // Swapping under the lock means that a line arriving from another thread lands in this
        // result or in the next, and is never lost.
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }

private:
    void Add(std::string s)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.push_back(std::move(s));
    }
    std::mutex m_lock;
    std::vector<std::string> m_log;
};

class CManagerTest : public testing::Test {
protected:
    CManagerTest() : m_world(std::make_shared<SFakeWorld>()) {}
    // Left to the test rather than the constructor, so that the world can be scripted and the slot
    // count chosen before the manager exists.
    void Make(uint32_t slots = Kivo::USB::kSlotCount)
    {
        m_man = std::make_unique<Kivo::USB::CUSBMan>(m_owner, std::make_unique<CFakeBackend>(m_world), slots);
        ResetSleep();
    }
    // Tests may put sleeps that capture their locals: the manager closes with this one.
    void TearDown() override { ResetSleep(); }
    // Makes the manager's waits advance the manual clock, so they take no real time and timers due
    // in that span can fire.
    void ResetSleep()
    {
        if (m_man)
            m_man->SetSleep([this](int ms) { m_clock.Advance(ms); });
    }
    // Plugs the devices and lets the rescan run.
    void Plug(const SFakeDevice& device)
    {
        // May move the devices already in the vector, so no pointer from Find can be kept across a
        // Plug.
        m_world->devices.push_back(device);
        m_world->Changed();
        m_clock.Advance(250);
    }
    void Unplug(const std::string& path)
    {
        m_world->Remove(path);
        m_world->Changed();
        m_clock.Advance(250);
    }

    // Members are destroyed in reverse order: the manager goes first, while its callback object,
    // the world and the clock service still exist. Keep m_man last.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    std::shared_ptr<SFakeWorld> m_world;
    CFactoryRecorder m_owner;
    std::unique_ptr<Kivo::USB::CUSBMan> m_man;
};

}  // namespace FakeUsb
