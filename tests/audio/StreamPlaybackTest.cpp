#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AllocationGuard.h"
#include "ElementFixture.h"
#include "audio/StrokeFader.h"
#include "kivo/app/ManualClock.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/audio/Stream.h"

using namespace NAudio;
using namespace Kivo::Audio;

namespace {

// Plays the fader into a 16-bit stream, as a player does; allocations on the audio
// thread are counted.
class CFaderCallback : public ICallback {
public:
    explicit CFaderCallback(CStrokeFader& fader) : m_fader(fader) {}
    int OnAudio(CStreamBase& stream, const void*, void* output, unsigned long frames) override
    {
        VaskTest::CAudioThreadScope audio;
        const int channels = stream.GetChannels(1);
        auto* out = static_cast<int16_t*>(output);
        for (unsigned long done = 0; done < frames;) {
            const int32_t n = int32_t(std::min<unsigned long>(frames - done, 1024));
            m_fader.Mix(n, m_buffer);
            for (int32_t i = 0; i < n * channels; ++i)
                out[size_t(done) * channels + i] =
                    int16_t(std::clamp(m_buffer[i], -1.0f, 1.0f) * 32767.0f);
            done += unsigned(n);
        }
        return 0;
    }
    void OnFinished(CStreamBase&) override {}
    void Detach(CStreamBase&) override {}
    void OnPoll(CStreamBase&) override { m_fader.Poll(); }

private:
    CStrokeFader& m_fader;
    float m_buffer[2 * 1024];
};

}  // namespace

// The backend's own thread runs the fader through switches while this thread pushes new
// elements, polls and deletes the retired ones: nothing allocates on the audio thread, and
// a ThreadSanitizer build finds no race.
TEST(StreamPlayback, FaderSwitchesWhileTheAudioThreadRuns)
{
    VaskTest::SElementFixture f;
    f.Add(1, VaskTest::MakeSine(300000, 2, 440.0, 35002.0), 2);
    f.Add(2, VaskTest::MakeSine(300000, 1, 660.0, 35002.0), 1);
    auto backend = std::make_shared<CNullBackend>();
    backend->SetCaptureOutput(false);
    Kivo::CManualClock clock;  // the stream's poll timer: this test polls by hand
    Kivo::TScopedService<Kivo::IClock> installClock(clock);
    CScopedAudioBackend scope(*backend);
    SDirectionSpec in(0), out(1);
    in.SetDevice(-1);
    out.SetDevice(0);
    out.SetChannels(2);
    CStrokeFader fader(48000.0, 2);
    CFaderCallback callback(fader);
    auto stream = CAudioSystem::Get().CreateStream(CStreamDuplexSpec(in, out, 48000.0, 256), nullptr, 0);
    ASSERT_TRUE(stream);
    fader.Push(f.Element(0, 48000.0));
    stream->SetCallback(&callback);
    auto& counts = VaskTest::AudioThreadAllocations();
    const uint64_t before = counts.allocations + counts.releases;
    ASSERT_EQ(stream->Start(), 0);
    backend->StartThread(50.0);
    for (int i = 0; i < 24; ++i) {
        auto e = f.Element(size_t(i % 2), 48000.0);
        e->SetTranspose(i * 10);
        fader.Push(std::move(e));
        backend->WaitForBuffers(backend->GetBufferCount() + 3 + uint64_t(i % 4) * 4);
        stream->Poll();
        EXPECT_GE(fader.GetPosition(), 0);
    }
    backend->StopThread();
    stream->Poll();
    EXPECT_EQ(stream->Stop(), 0);
    EXPECT_EQ(counts.allocations + counts.releases - before, 0u);
    stream.reset();
    fader.Reset();
}
