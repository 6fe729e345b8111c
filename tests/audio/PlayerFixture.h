#pragma once
// A null sound card driven by hand for the player and handler tests: a manual clock for the
// timers and the stream's poll, and a wait seam that runs one buffer per wait (or, stalled,
// only lets the clock move). Every buffer runs marked as the audio thread, so allocations
// there are counted.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AllocationGuard.h"
#include "audio/Player.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/Sleep.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/audio/Stream.h"

namespace VaskTest {

class CPumpSleeper : public Kivo::ISleeper {
public:
    CPumpSleeper(Kivo::Audio::CNullBackend& backend, Kivo::CManualClock& clock) : m_backend(backend), m_clock(clock) {}
    void SleepMillis(int milliseconds) override
    {
        m_slept += milliseconds;
        if (m_stalled) {
            m_clock.Advance(milliseconds);
            return;
        }
        if (m_markAudio) {
            CAudioThreadScope audio;
            m_backend.Pump(m_period);
        } else {
            m_backend.Pump(m_period);
        }
    }
    void SetStalled(bool stalled)
    {
        m_stalled = stalled;
        m_backend.SetStalled(stalled);
    }

    Kivo::Audio::CNullBackend& m_backend;
    Kivo::CManualClock& m_clock;
    unsigned long m_period = 64;
    bool m_stalled = false;
    // Counts allocations of the buffers (only with the backend's capture off, which allocates).
    bool m_markAudio = false;
    int64_t m_slept = 0;
};

struct SAudioRig {
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock{clock};
    Kivo::Audio::CNullBackend backend;
    Kivo::Audio::CScopedAudioBackend scope{backend};
    CPumpSleeper sleeper{backend, clock};
    Kivo::TScopedService<Kivo::ISleeper> installSleeper{sleeper};

    // A 16-bit output stream on the duplex device (and its 24-bit input when asked).
    std::unique_ptr<Kivo::Audio::CStreamDuplex> Open(double rate, int outChannels, int inChannels = 0)
    {
        Kivo::Audio::SDirectionSpec in(0), out(1);
        in.SetDevice(inChannels > 0 ? 0 : -1);
        in.SetChannels(std::max(inChannels, 1));
        in.SetSampleFormat(Kivo::Audio::kFormatInt24);
        out.SetDevice(0);
        out.SetChannels(outChannels);
        out.SetSampleFormat(Kivo::Audio::kFormatInt16);
        return Kivo::Audio::CAudioSystem::Get().CreateStream(Kivo::Audio::CStreamDuplexSpec(in, out, rate, 0),
                                                             nullptr, -1);
    }
    // Runs buffers of `frames` frames, marked as the audio thread.
    void Pump(unsigned long frames, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            if (sleeper.m_markAudio) {
                CAudioThreadScope audio;
                backend.Pump(frames);
            } else {
                backend.Pump(frames);
            }
        }
    }
    // From now on buffers count their allocations; the capture is switched off.
    void CountAllocations()
    {
        backend.SetCaptureOutput(false);
        sleeper.m_markAudio = true;
    }
    static uint64_t Allocations()
    {
        auto& counts = AudioThreadAllocations();
        return counts.allocations + counts.releases;
    }
    // The captured output as 16-bit values (the backend decodes to floats of v / 32768).
    std::vector<int> Output() const
    {
        std::vector<int> out;
        for (float v : backend.GetCapturedOutput())
            out.push_back(int(std::lround(double(v) * 32768.0)));
        return out;
    }
};

// Records the calls of a player, in order.
class CPlayLog : public NAudio::IPlayClient {
public:
    void OnPlayStarting() override { m_calls.push_back("starting"); }
    void OnPlayStarted() override { m_calls.push_back("started"); }
    void OnPlayStopped() override { m_calls.push_back("stopped"); }
    void OnPlayLevels(const float* levels) override
    {
        m_levels.push_back({levels[0], levels[1], levels[2], levels[3]});
        m_calls.push_back("levels");
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        calls.swap(m_calls);
        return calls;
    }
    std::vector<std::string> m_calls;
    std::vector<std::vector<float>> m_levels;
};

// A graph that follows the position: atomics only, as the contract asks.
class CPositionTarget : public NAudio::IRealTimeNotify {
public:
    bool IsPositionShown() const override { return m_shown.load(); }
    void ShowPosition(bool show) override { m_shown.store(show); }
    void OnRealTimePosition(int32_t frame) override { m_position.store(frame); }
    std::atomic<bool> m_shown{false};
    std::atomic<int32_t> m_position{-1};
};

}  // namespace VaskTest
