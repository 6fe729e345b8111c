#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include <wx/app.h>
#include <vector>

#include "NullStreamFixture.h"

using namespace Kivo::Audio;
using VaskTest::MakeSpec;
using VaskTest::SNullAudio;

namespace {

// Writes a constant into every output sample and records what it was called with.
class CFakeCallback : public ICallback {
public:
    int OnAudio(CStreamBase& stream, const void* in, void* out, unsigned long frames) override
    {
        ++calls;
        lastFrames = frames;
        sawInput = in != nullptr;
        auto* o = static_cast<int16_t*>(out);
        for (unsigned long i = 0; i < frames * unsigned(stream.GetChannels(1)); ++i)
            o[i] = 1000;
        return 0;
    }
    void OnFinished(CStreamBase&) override { ++finished; }
    void Detach(CStreamBase& stream) override
    {
        ++detached;
        stream.SetCallback(nullptr);  // allowed while the stream is being destroyed
    }
    void OnPoll(CStreamBase&) override { ++polls; }

    int calls = 0, finished = 0, detached = 0, polls = 0;
    unsigned long lastFrames = 0;
    bool sawInput = false;
};

class CInputSink : public wxEvtHandler {
public:
    CInputSink() { Bind(EVT_AUDIO_INPUT, [this](CEvent& e) { events.push_back(e); }); }
    // What the GUI thread's event loop does with the queued events.
    void Drain()
    {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    std::vector<CEvent> events;
};

// Opens up the lock the GUI thread takes, to make the audio thread find it busy.
class CLockableStream : public CStreamDuplex {
public:
    using CStreamDuplex::CStreamDuplex;
    using CStreamBase::GetMutex;
};

bool AllEqual(const std::vector<float>& v, float x)
{
    for (float f : v)
        if (f != x)
            return false;
    return !v.empty();
}

}  // namespace

TEST(Stream, CallbackFillsEveryBufferAndLaterCallbackIsCalled)
{
    SNullAudio audio;
    auto stream = audio.System().CreateStream(MakeSpec(), nullptr, 0);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->IsStopped(), 1);
    // Without a callback the stream writes silence over the stale buffer.
    ASSERT_EQ(stream->Start(), 0);
    EXPECT_EQ(audio.backend->Pump(256), 1);
    EXPECT_TRUE(AllEqual(audio.backend->GetCapturedOutput(), 0.0f));
    // A callback installed after opening (no handler, no callback at open) is called.
    CFakeCallback cb;
    EXPECT_EQ(stream->SetCallback(&cb), nullptr);
    audio.backend->ClearCapturedOutput();
    audio.backend->Pump(512);
    audio.backend->Pump(512);
    EXPECT_EQ(cb.calls, 2);
    EXPECT_EQ(cb.lastFrames, 512u);
    audio.backend->SetStalled(true);  // a stalled card delivers no buffers
    EXPECT_EQ(audio.backend->Pump(512), 0);
    EXPECT_EQ(cb.calls, 2);
    audio.backend->SetStalled(false);
    EXPECT_TRUE(cb.sawInput);
    EXPECT_TRUE(AllEqual(audio.backend->GetCapturedOutput(), 1000.0f / 32768.0f));
    EXPECT_EQ(stream->SetCallback(nullptr), &cb);
    EXPECT_EQ(stream->Stop(), 0);
    EXPECT_EQ(stream->IsStopped(), 1);
}

TEST(Stream, BusyLockSkipsTheBufferWithSilence)
{
    SNullAudio audio;
    audio.System();
    CFakeCallback cb;
    CInputSink sink;
    CLockableStream stream(*audio.backend, MakeSpec(), &sink, 7);
    stream.SetCallback(&cb);
    ASSERT_EQ(stream.Start(), 0);
    {
        std::lock_guard held(stream.GetMutex());
        std::thread audioThread([&] { audio.backend->Pump(128); });
        audioThread.join();
    }
    EXPECT_EQ(cb.calls, 0);
    EXPECT_EQ(audio.backend->GetCapturedOutput().size(), 256u);
    EXPECT_TRUE(AllEqual(audio.backend->GetCapturedOutput(), 0.0f));
    EXPECT_EQ(stream.Poll(), 0);  // the skipped buffer's input is not posted either
    audio.backend->Pump(128);
    EXPECT_EQ(cb.calls, 1);
    EXPECT_EQ(stream.Poll(), 1);
}

TEST(Stream, InputArrivesAsOneEventPerBufferWithItsBytes)
{
    SNullAudio audio;
    audio.backend->SetInputGenerator([](int64_t, int channel) { return channel == 0 ? 0.5f : -0.25f; });
    CInputSink sink, other;
    CFakeCallback cb;
    auto stream = audio.System().CreateStream(MakeSpec(0, 2, kFormatInt24), &sink, 42);
    ASSERT_TRUE(stream);
    stream->SetCallback(&cb);
    stream->Start();
    audio.backend->Pump(512);
    audio.backend->Pump(512);
    EXPECT_EQ(stream->Poll(), 2);
    EXPECT_EQ(cb.polls, 1);
    EXPECT_TRUE(sink.events.empty());  // queued, handled later on the GUI thread
    sink.Drain();
    ASSERT_EQ(sink.events.size(), 2u);
    for (const CEvent& e : sink.events) {
        EXPECT_EQ(e.GetId(), 42);
        EXPECT_EQ(e.GetFrameCount(), 512);
        EXPECT_EQ(e.GetChannels(), 2);
        EXPECT_EQ(e.GetStream(), stream.get());
        ASSERT_EQ(e.GetBufferSize(), 3072u);
        // 0.5 and -0.25 as little-endian 24-bit: 0x400000 and 0xE00000.
        const auto* b = static_cast<const uint8_t*>(e.GetBuffer());
        const uint8_t frame[6] = {0x00, 0x00, 0x40, 0x00, 0x00, 0xE0};
        for (int i = 0; i < 3072; ++i)
            ASSERT_EQ(b[i], frame[i % 6]) << "byte " << i;
        std::unique_ptr<wxEvent> copy(e.Clone());
        EXPECT_EQ(static_cast<CEvent&>(*copy).GetBufferSize(), 3072u);
    }
    // A swapped handler gets the next buffers with its id.
    EXPECT_EQ(stream->SetEventHandler(&other, 3), &sink);
    audio.backend->Pump(64);
    EXPECT_EQ(stream->Poll(), 1);
    other.Drain();
    ASSERT_EQ(other.events.size(), 1u);
    EXPECT_EQ(other.events[0].GetId(), 3);
    EXPECT_EQ(other.events[0].GetBufferSize(), 64u * 6u);
}

// Without a generator or samples the input is silence, also after a source was taken away.
TEST(Stream, InputWithoutASourceIsSilence)
{
    for (SampleFormat format : {kFormatInt16, kFormatInt24}) {
        SNullAudio audio;
        audio.backend->SetInputGenerator([](int64_t, int) { return 0.5f; });
        CInputSink sink;
        auto stream = audio.System().CreateStream(MakeSpec(0, 2, format), &sink, 0);
        ASSERT_TRUE(stream);
        stream->Start();
        audio.backend->Pump(64);
        audio.backend->SetInputGenerator(nullptr);
        audio.backend->Pump(64);
        EXPECT_EQ(stream->Poll(), 2);
        sink.Drain();
        ASSERT_EQ(sink.events.size(), 2u);
        const auto* sounding = static_cast<const uint8_t*>(sink.events[0].GetBuffer());
        EXPECT_NE(std::count(sounding, sounding + sink.events[0].GetBufferSize(), uint8_t(0)),
                  std::ptrdiff_t(sink.events[0].GetBufferSize()));
        const auto* silent = static_cast<const uint8_t*>(sink.events[1].GetBuffer());
        ASSERT_EQ(sink.events[1].GetBufferSize(), 64u * 2u * unsigned(GetSampleSize(format)));
        EXPECT_EQ(std::count(silent, silent + sink.events[1].GetBufferSize(), uint8_t(0)),
                  std::ptrdiff_t(sink.events[1].GetBufferSize()))
            << "format " << int(format);
    }
}

TEST(Stream, NoInputCopiedWithoutHandlerOrInputDevice)
{
    SNullAudio audio;
    CInputSink sink;
    auto outputOnly = audio.System().CreateStream(MakeSpec(-1), &sink, 0);
    ASSERT_TRUE(outputOnly);
    auto noHandler = audio.System().CreateStream(MakeSpec(), nullptr, 0);
    ASSERT_TRUE(noHandler);
    outputOnly->Start();
    noHandler->Start();
    EXPECT_EQ(audio.backend->Pump(256), 2);
    EXPECT_EQ(outputOnly->Poll(), 0);
    noHandler->SetEventHandler(&sink, 0);
    EXPECT_EQ(noHandler->Poll(), 0);  // nothing was kept while it had no handler
    sink.Drain();
    EXPECT_TRUE(sink.events.empty());
}

TEST(Stream, InputFifoDropsWholeBuffersWhenFull)
{
    SNullAudio audio;
    CInputSink sink;
    auto stream = audio.System().CreateStream(MakeSpec(0, 2, kFormatInt16, 0, 2, kFormatInt16, 44100.0, 4096), &sink, 0);
    ASSERT_TRUE(stream);
    stream->Start();
    for (int i = 0; i < 20; ++i)  // about 1.9 s of input without a poll
        audio.backend->Pump(4096);
    EXPECT_GT(stream->GetDroppedInputBuffers(), 0u);
    const int queued = stream->Poll();
    EXPECT_EQ(uint64_t(queued) + stream->GetDroppedInputBuffers(), 20u);
    sink.Drain();
    for (const CEvent& e : sink.events)
        EXPECT_EQ(e.GetBufferSize(), 4096u * 4u);
}

TEST(Stream, StopAndAbortOnAStoppedStreamReturnTheLastError)
{
    SNullAudio audio;
    auto stream = audio.System().CreateStream(MakeSpec(), nullptr, 0);
    ASSERT_TRUE(stream);
    audio.backend->SetFailure(CNullBackend::EOp::kStart, kDeviceUnavailable);
    EXPECT_EQ(stream->Start(), kDeviceUnavailable);
    EXPECT_EQ(stream->GetLastError(), kDeviceUnavailable);
    EXPECT_EQ(stream->Stop(), kDeviceUnavailable);
    EXPECT_EQ(stream->Abort(), kDeviceUnavailable);
    EXPECT_EQ(stream->IsStopped(), 1);
    audio.backend->SetFailure(CNullBackend::EOp::kStart, 0);
    CFakeCallback cb;
    stream->SetCallback(&cb);
    EXPECT_EQ(stream->Start(), 0);
    EXPECT_EQ(stream->Abort(), 0);
    EXPECT_EQ(cb.finished, 1);
    EXPECT_EQ(stream->IsStopped(), 1);
    stream->SetCallback(nullptr);
}

TEST(Stream, DestructionDetachesTheCallbackAndClosesTheStream)
{
    SNullAudio audio;
    CFakeCallback cb;
    {
        auto stream = audio.System().CreateStream(MakeSpec(), nullptr, 0);
        ASSERT_TRUE(stream);
        stream->SetCallback(&cb);
        stream->Start();
        EXPECT_EQ(audio.backend->GetOpenStreamCount(), 1);
    }
    EXPECT_EQ(cb.detached, 1);
    EXPECT_EQ(audio.backend->GetOpenStreamCount(), 0);
}

// The stored error is each stream's own: a failed start of one leaves another's answers alone.
TEST(Stream, EachStreamKeepsItsOwnLastError)
{
    SNullAudio audio;
    auto failing = audio.System().CreateStream(MakeSpec(), nullptr, 0);
    auto other = audio.System().CreateStream(MakeSpec(), nullptr, 0);
    ASSERT_TRUE(failing && other);
    audio.backend->SetFailure(CNullBackend::EOp::kStart, kDeviceUnavailable);
    EXPECT_EQ(failing->Start(), kDeviceUnavailable);
    EXPECT_EQ(failing->Stop(), kDeviceUnavailable);
    EXPECT_EQ(other->GetLastError(), 0);
    EXPECT_EQ(other->Stop(), 0);
    EXPECT_EQ(other->Abort(), 0);
}

TEST(Stream, AccessorsReadTheSpec)
{
    SNullAudio audio;
    auto stream = audio.System().CreateStream(MakeSpec(1, 1, kFormatInt24, 2, 8, kFormatInt16, 96000.0), nullptr, 0);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSampleRate(), 96000.0);
    EXPECT_EQ(stream->GetChannels(0), 1);
    EXPECT_EQ(stream->GetChannels(1), 8);
    EXPECT_EQ(stream->GetSampleFormat(0), kFormatInt24);
    EXPECT_EQ(stream->GetBytesPerSample(0), 3);
    EXPECT_EQ(stream->GetBytesPerSample(1), 2);
}

// Scripted input from a block of samples repeats, and a mono block feeds every channel.
TEST(Stream, InputFromSamplesRepeats)
{
    SNullAudio audio;
    audio.backend->SetInputSamples({0.5f, -0.5f, 0.25f}, 1);
    CInputSink sink;
    auto stream = audio.System().CreateStream(MakeSpec(0, 2, kFormatInt16, -1), &sink, 0);
    ASSERT_TRUE(stream);
    stream->Start();
    audio.backend->Pump(4);
    audio.backend->Pump(2);
    EXPECT_EQ(stream->Poll(), 2);
    sink.Drain();
    ASSERT_EQ(sink.events.size(), 2u);
    const int16_t expect[] = {16384, 16384, -16384, -16384, 8192, 8192, 16384, 16384,
                              -16384, -16384, 8192, 8192};
    std::vector<int16_t> got(12);
    std::memcpy(got.data(), sink.events[0].GetBuffer(), 16);
    std::memcpy(got.data() + 8, sink.events[1].GetBuffer(), 8);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(got[size_t(i)], expect[i], 1) << i;
}

// While a stream is open its timer polls it: the input reaches the handler without a call.
TEST(Stream, PollTimerDeliversTheInput)
{
    SNullAudio audio;
    CInputSink sink;
    auto stream = audio.System().CreateStream(MakeSpec(), &sink, 0);
    ASSERT_TRUE(stream);
    EXPECT_EQ(audio.clock.RunningTimers(), 1u);
    stream->Start();
    audio.backend->Pump(128);
    audio.clock.Advance(CStreamBase::kPollMillis - 1);
    sink.Drain();
    EXPECT_TRUE(sink.events.empty());
    audio.clock.Advance(1);
    sink.Drain();
    EXPECT_EQ(sink.events.size(), 1u);
    stream.reset();
    EXPECT_EQ(audio.clock.RunningTimers(), 0u);
}

// The poll timer runs only while someone waits for a hand-off: a handler taking input, or a
// callback that asked for polls. An idle open stream wakes nothing.
TEST(Stream, PollTimerRunsOnlyWhileSomeoneWaits)
{
    SNullAudio audio;
    CInputSink sink;
    auto stream = audio.System().CreateStream(MakeSpec(), nullptr, 0);
    ASSERT_TRUE(stream);
    auto outputOnly = audio.System().CreateStream(MakeSpec(-1), &sink, 0);
    ASSERT_TRUE(outputOnly);
    EXPECT_FALSE(stream->IsPolling());
    EXPECT_FALSE(outputOnly->IsPolling()) << "no input to take";
    EXPECT_EQ(audio.clock.RunningTimers(), 0u);

    stream->SetEventHandler(&sink, 0);
    EXPECT_TRUE(stream->IsPolling());
    stream->SetCallbackPolling(true);
    stream->SetEventHandler(nullptr, 0);
    EXPECT_TRUE(stream->IsPolling()) << "the callback still asks";
    stream->SetCallbackPolling(false);
    EXPECT_FALSE(stream->IsPolling());
    outputOnly->SetCallbackPolling(true);
    EXPECT_TRUE(outputOnly->IsPolling());
    outputOnly->SetCallbackPolling(false);
    EXPECT_EQ(audio.clock.RunningTimers(), 0u);
}

// Input copied for a handler that has gone is dropped, as a poll without a handler dropped
// it: the next handler gets only what comes after it.
TEST(Stream, InputOfAnEndedHandlerIsNotHandedToTheNext)
{
    SNullAudio audio;
    CInputSink first, second;
    auto stream = audio.System().CreateStream(MakeSpec(), &first, 0);
    ASSERT_TRUE(stream);
    stream->Start();
    audio.backend->Pump(128);
    stream->SetEventHandler(nullptr, 0);
    audio.clock.Advance(10 * CStreamBase::kPollMillis);
    stream->SetEventHandler(&second, 0);
    audio.backend->Pump(64);
    EXPECT_EQ(stream->Poll(), 1);
    first.Drain();
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0].GetFrameCount(), 64);
    EXPECT_TRUE(first.events.empty());
}
