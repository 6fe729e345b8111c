#include <gtest/gtest.h>

#include <cstdlib>

#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/audio/Stream.h"

using namespace Kivo::Audio;

namespace {

// Never starts a JACK server by accident (CTest sets this too).
struct SNoJackServer {
    SNoJackServer() { setenv("JACK_NO_START_SERVER", "1", 1); }
};

}  // namespace

// On a machine without a sound card this lists whatever PortAudio finds (often host APIs
// and no device) without crashing, and a spec without a usable device gives no stream.
TEST(PortAudioBackend, EnumeratesAndRefusesAStreamWithoutDevice)
{
    SNoJackServer noJack;
    auto backend = CAudioSystem::MakeBackend("portaudio");
    CScopedAudioBackend scope(*backend);
    CAudioSystem& sys = CAudioSystem::Get();
    EXPECT_STREQ(sys.GetBackend().GetName(), "portaudio");
    ASSERT_TRUE(sys.IsInitialized()) << sys.GetLastErrorText();
    IAudioBackend& b = sys.GetBackend();
    for (int i = 0; i < b.GetHostApiCount(); ++i)
        EXPECT_NE(b.GetHostApiInfo(i), nullptr);
    for (const SDeviceRef& d : sys.Devices()) {
        if (!d.IsValid())
            continue;
        EXPECT_FALSE(d.GetName().empty());
        EXPECT_FALSE(d.GetHostApiName().empty());
    }
    SDirectionSpec none(0), out(1);
    none.SetDevice(-1);
    out.SetDevice(-1);
    EXPECT_EQ(sys.CreateStream(CStreamDuplexSpec(none, out, 48000.0, 0), nullptr, 0), nullptr);
    EXPECT_EQ(sys.GetLastError(), kInvalidDevice);
    EXPECT_EQ(sys.GetLastErrorText(), "Invalid device");
    EXPECT_TRUE(sys.IsInitialized());
    sys.Reinitialize();
    EXPECT_TRUE(sys.IsInitialized());
}

// The null backend's texts are the library's own for every code it gives.
TEST(PortAudioBackend, NullBackendTextsMatchTheLibrary)
{
    auto pa = CAudioSystem::MakeBackend("portaudio");
    CNullBackend null;
    for (int code : {kNoError, kNotInitialized, kInvalidChannelCount, kInvalidSampleRate, kInvalidDevice,
                     kSampleFormatNotSupported, kBadIODeviceCombination, kInternalError,
                     kDeviceUnavailable, kStreamIsStopped, kStreamIsNotStopped, kHostApiNotFound,
                     kBadStreamPtr, kInsufficientMemory, kUnanticipatedHostError})
        EXPECT_EQ(null.GetErrorText(code), pa->GetErrorText(code)) << code;
    EXPECT_EQ(CAudioSystem::MakeBackend("none"), nullptr);
}
