#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/Stream.h"
#include "tests/support/JackServer.h"

using namespace Kivo::Audio;
using VaskTest::CJackServer;
using VaskTest::OnPath;

namespace {

class CFrameCounter : public ICallback {
public:
    int OnAudio(CStreamBase& stream, const void*, void* out, unsigned long frames) override
    {
        std::fill_n(static_cast<int16_t*>(out), frames * unsigned(stream.GetChannels(1)), int16_t(0));
        frames_ += frames;
        return 0;
    }
    void OnFinished(CStreamBase&) override {}
    void Detach(CStreamBase&) override {}
    std::atomic<uint64_t> frames_{0};
};

}  // namespace

// Runs only as the `device` test (VASK_DEVICE_TESTS=1): lists devices and runs 1 s of
// callbacks on a real stream against a JACK dummy server that the test starts itself.
TEST(JackDevice, ListsTheServerAndRunsOneSecondOfCallbacks)
{
    if (!std::getenv("VASK_DEVICE_TESTS"))
        GTEST_SKIP() << "device tests run only as the device test";
    if (!OnPath("jackd"))
        GTEST_SKIP() << "jackd not found: install jackd2 to run the JACK device test";
    setenv("JACK_NO_START_SERVER", "1", 1);  // the server below is the only one
    CJackServer server;
    ASSERT_TRUE(server.IsStarted());
    auto backend = CAudioSystem::MakeBackend("portaudio");
    CScopedAudioBackend scope(*backend);
    CAudioSystem& sys = CAudioSystem::Get();
    // A real server needs real time to come up: wait at most 10 s for it to take clients.
    const int api = VaskTest::WaitForJack(sys);
    if (api < 0)
        GTEST_SKIP() << "the JACK server did not come up within 10 s";
    EXPECT_EQ(sys.GetBackend().GetDefaultHostApi(), api);
    int device = -1;
    for (const SDeviceRef& d : sys.Devices())
        if (d.IsValid() && d.GetHostApi() == api && d.GetName() == "system")
            device = d.GetIndex();
    ASSERT_GE(device, 0);
    const SDeviceRef system(device);
    EXPECT_EQ(system.GetMaxChannels(0), 2);
    EXPECT_EQ(system.GetMaxChannels(1), 2);
    EXPECT_EQ(system.GetDefaultSampleRate(), 48000.0);
    SDirectionSpec in(0), out(1);
    in.SetDevice(device);
    in.SetChannels(2);
    in.SetSampleFormat(kFormatInt24);
    out.SetDevice(device);
    out.SetChannels(2);
    out.SetSampleFormat(kFormatInt16);
    CFrameCounter counter;
    auto stream = sys.CreateStream(CStreamDuplexSpec(in, out, 48000.0, 512), nullptr, 0);
    ASSERT_TRUE(stream) << sys.GetLastErrorText();
    stream->SetCallback(&counter);
    ASSERT_EQ(stream->Start(), 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(stream->Stop(), 0);
    stream->SetCallback(nullptr);
    EXPECT_NEAR(double(counter.frames_.load()), 48000.0, 12000.0);
}
