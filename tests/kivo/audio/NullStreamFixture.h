#pragma once
// A null backend installed as the audio system's backend for one test.

#include <memory>

#include "kivo/app/ManualClock.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/audio/Stream.h"

namespace VaskTest {

// The streams' poll timers run on a manual clock.
struct SNullAudio {
    std::shared_ptr<Kivo::Audio::CNullBackend> backend;
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock{clock};
    Kivo::Audio::CScopedAudioBackend scope;

    explicit SNullAudio(std::shared_ptr<Kivo::Audio::CNullBackend> b = std::make_shared<Kivo::Audio::CNullBackend>())
        : backend(b), scope(*b)
    {
    }
    Kivo::Audio::CAudioSystem& System() { return Kivo::Audio::CAudioSystem::Get(); }
};

// Device 0 ("Null Duplex") in both directions unless told otherwise.
inline Kivo::Audio::CStreamDuplexSpec MakeSpec(int inDevice = 0, int inChannels = 2,
                                               uint32_t inFormat = Kivo::Audio::kFormatInt24,
                                               int outDevice = 0, int outChannels = 2,
                                               uint32_t outFormat = Kivo::Audio::kFormatInt16,
                                               double rate = 48000.0, int frames = 512)
{
    Kivo::Audio::SDirectionSpec in(0), out(1);
    in.SetDevice(inDevice);
    in.SetChannels(inChannels);
    in.SetSampleFormat(inFormat);
    out.SetDevice(outDevice);
    out.SetChannels(outChannels);
    out.SetSampleFormat(outFormat);
    return Kivo::Audio::CStreamDuplexSpec(in, out, rate, frames);
}

}  // namespace VaskTest
