#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "AllocationGuard.h"
#include "ElementFixture.h"
#include "audio/StrokeFader.h"

using namespace NAudio;
using VaskTest::MakeSine;
using VaskTest::SElementFixture;

namespace {

// Tells which elements were deleted, on which thread and how far they had read.
struct SDeaths {
    std::vector<int> tags;
    std::vector<int32_t> positions;
    std::vector<std::thread::id> threads;
};

class CTaggedElement : public CAudioElement {
public:
    CTaggedElement(std::shared_ptr<CAStroke> s, IRealTimeNotify* t, double rate, int tag, SDeaths& deaths)
        : CAudioElement(std::move(s), t, rate), m_tag(tag), m_deaths(deaths)
    {
    }
    ~CTaggedElement() override
    {
        m_deaths.tags.push_back(m_tag);
        m_deaths.positions.push_back(GetPosition());
        m_deaths.threads.push_back(std::this_thread::get_id());
    }

private:
    int m_tag;
    SDeaths& m_deaths;
};

std::vector<float> DcSamples(int frames, float value)
{
    return std::vector<float>(size_t(frames) * 2, value);
}

struct SFaderFixture : SElementFixture {
    SDeaths deaths;
    std::unique_ptr<CAudioElement> Tagged(size_t stroke, double rate, int tag, double gain = 1.0)
    {
        auto copy = strokes[stroke]->Clone();
        copy->SetStreaming();
        auto e = std::make_unique<CTaggedElement>(copy, &sink, rate, tag, deaths);
        e->SetTranspose(0);
        e->SetGain(gain);
        e->Prime();
        return e;
    }
};

}  // namespace

// A switch fades linearly over 100 ms (4800 frames at 48 kHz), then the old element is
// deleted on the GUI thread when the switch is delivered.
TEST(StrokeFader, CrossFadeIsLinearOverAHundredMilliseconds)
{
    SFaderFixture f;
    f.Add(1, DcSamples(200000, 0.5f), 2);
    CStrokeFader fader(48000.0, 2);
    std::vector<float> out(2 * 2048);
    EXPECT_EQ(fader.Mix(16, out.data()), 0);  // empty: silence
    EXPECT_EQ(out[0], 0.0f);
    fader.Push(f.Tagged(0, 48000.0, 1));
    fader.Mix(2048, out.data());
    const float level = out[2 * 2047];
    EXPECT_NEAR(level, 0.5f, 0.01f);
    fader.Push(f.Tagged(0, 48000.0, 2, 0.0));
    EXPECT_TRUE(fader.IsFading());
    std::vector<float> fade(2 * 4800);
    EXPECT_EQ(fader.Mix(4800, fade.data()), 0);
    for (int i = 0; i < 4800; i += 400)
        EXPECT_NEAR(fade[2 * size_t(i)], level * (1.0f - float(i) / 4800.0f), 1e-3f) << i;
    EXPECT_FALSE(fader.IsFading());
    EXPECT_TRUE(f.deaths.tags.empty());  // not on the audio thread
    EXPECT_TRUE(fader.Poll());
    EXPECT_FALSE(fader.Poll());
    EXPECT_EQ(f.deaths.tags, std::vector<int>{1});
    EXPECT_EQ(f.deaths.threads[0], std::this_thread::get_id());
    fader.Mix(64, out.data());
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
}

// The new element continues the play: same begin, same frames consumed, same limit and
// loop switch. At one frame per output frame both renderings then agree sample for sample.
TEST(StrokeFader, SwitchContinuesFromPlayBeginPlusFramesConsumed)
{
    SFaderFixture f;
    f.Add(1, MakeSine(200000, 2, 700.0, 35002.0), 2);
    CStrokeFader fader(35002.0, 2);
    auto first = f.Tagged(0, 35002.0, 1);
    first->SetPlayRange(true, 30000, 50000, 0);
    auto reference = f.Tagged(0, 35002.0, 9);
    reference->SetPlayRange(true, 30000, 50000, 0);
    fader.Push(std::move(first));
    std::vector<float> out(2 * 3000), ref(2 * 3000);
    fader.Mix(3000, out.data());
    reference->Read(ref.data(), 3000);
    EXPECT_EQ(out, ref);
    auto second = f.Tagged(0, 35002.0, 2);
    CAudioElement* next = second.get();
    fader.Push(std::move(second));
    EXPECT_EQ(next->GetPosition(), 3000);
    EXPECT_EQ(next->GetStroke()->GetReadPosition(), 30000 + 3000 - 15);
    EXPECT_EQ(next->GetStroke()->GetRenderSettings().noLoop, 1);
    for (int block = 0; block < 3; ++block) {
        fader.Mix(3000, out.data());
        reference->Read(ref.data(), 3000);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], ref[i], 2e-6f) << "block " << block << " sample " << i;
    }
    // The limit carried over: 50000 frames after the begin, both end.
    std::vector<float> rest(2 * 4096);
    int ended = 0;
    for (int i = 0; i < 20 && !ended; ++i)
        ended = fader.Mix(4096, rest.data());
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(fader.GetPosition(), 50000, 4096);
}

TEST(StrokeFader, PushesDuringACrossFadeCollapseIntoTheLast)
{
    SFaderFixture f;
    f.Add(1, MakeSine(200000, 2, 500.0, 35002.0), 2);
    CStrokeFader fader(48000.0, 2);
    std::vector<float> out(2 * 1024);
    fader.Push(f.Tagged(0, 48000.0, 1));
    fader.Mix(1024, out.data());
    fader.Push(f.Tagged(0, 48000.0, 2));
    fader.Mix(1024, out.data());
    for (int tag : {3, 4, 5})
        fader.Push(f.Tagged(0, 48000.0, tag));
    EXPECT_EQ(fader.GetPendingCount(), 3u);
    while (fader.IsFading())
        fader.Mix(1024, out.data());
    EXPECT_TRUE(fader.Poll());
    // The retired first element and the two skipped requests are gone, unplayed.
    EXPECT_EQ(f.deaths.tags, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(f.deaths.positions[1], 0);
    EXPECT_EQ(f.deaths.positions[2], 0);
    EXPECT_TRUE(fader.IsFading());  // into the last one
    EXPECT_EQ(fader.GetPendingCount(), 0u);
    while (fader.IsFading())
        fader.Mix(1024, out.data());
    EXPECT_TRUE(fader.Poll());
    EXPECT_EQ(f.deaths.tags, (std::vector<int>{1, 3, 4, 2}));
    fader.Reset();
    EXPECT_EQ(f.deaths.tags.back(), 5);
    EXPECT_TRUE(fader.IsEmpty());
}

TEST(StrokeFader, EndOfDataAnswersOneAlsoWhileFadingIn)
{
    SFaderFixture f;
    f.Add(1, MakeSine(100000, 2, 500.0, 35002.0), 2);
    f.Add(2, MakeSine(3000, 2, 500.0, 35002.0), 2);
    CStrokeFader fader(35002.0, 2);
    std::vector<float> out(2 * 4000);
    auto first = f.Tagged(0, 35002.0, 1);
    first->SetPlayRange(true, 0, -1, 0);
    fader.Push(std::move(first));
    EXPECT_EQ(fader.Mix(4000, out.data()), 0);
    fader.Push(f.Tagged(1, 35002.0, 2));  // starts at 4000, past the short stroke's end
    EXPECT_TRUE(fader.IsFading());
    EXPECT_EQ(fader.Mix(256, out.data()), 1);
}

// Mono and multi-channel outputs get frames of their own width; long requests are mixed in
// pieces and come out the same as short ones.
TEST(StrokeFader, OutputWidthAndLongRequests)
{
    SFaderFixture f;
    f.Add(1, MakeSine(200000, 2, 440.0, 35002.0), 2);
    const double rate = 35002.0 / 1.46;
    CStrokeFader stereo(rate, 2), mono(rate, 1), eight(rate, 8), pieces(rate, 2);
    for (CStrokeFader* fader : {&stereo, &mono, &eight, &pieces})
        fader->Push(f.Tagged(0, rate, 0));
    std::vector<float> s(2 * 8192), m(8192 + 16, 7.0f), e(8 * 8192), p(2 * 8192);
    EXPECT_EQ(stereo.Mix(8192, s.data()), 0);
    EXPECT_EQ(mono.Mix(8192, m.data()), 0);
    EXPECT_EQ(eight.Mix(8192, e.data()), 0);
    for (int i = 0; i < 8192; i += 512)
        pieces.Mix(512, p.data() + 2 * i);
    EXPECT_EQ(s, p);
    for (size_t i = 0; i < 8192; ++i) {
        ASSERT_EQ(m[i], s[2 * i]) << i;
        ASSERT_EQ(e[8 * i], s[2 * i]) << i;
        ASSERT_EQ(e[8 * i + 1], s[2 * i + 1]) << i;
        ASSERT_EQ(e[8 * i + 7], 0.0f) << i;
    }
    EXPECT_EQ(m[8192], 7.0f);  // nothing past the buffer
    EXPECT_GT(*std::max_element(s.begin(), s.end()), 0.4f);
}

// The audio thread neither allocates nor frees while it mixes, switches and mixes again
// after a reset.
TEST(StrokeFader, MixingAllocatesNothingOnTheAudioThread)
{
    SFaderFixture f;
    f.Add(1, MakeSine(400000, 2, 440.0, 35002.0), 2);
    f.Add(2, MakeSine(400000, 2, 660.0, 35002.0), 2);
    CStrokeFader fader(48000.0, 2);
    std::vector<float> out(2 * 512);
    auto& counts = VaskTest::AudioThreadAllocations();
    auto mix = [&](int buffers) {
        VaskTest::CAudioThreadScope audio;
        for (int i = 0; i < buffers; ++i)
            fader.Mix(512, out.data());
    };
    const uint64_t control = counts.allocations + counts.releases;
    {
        // The pointer passes through a volatile so the optimiser cannot drop the pair.
        VaskTest::CAudioThreadScope audio;
        int* volatile p = new int(1);
        delete p;
    }
    ASSERT_EQ(counts.allocations + counts.releases - control, 2u);  // the guard counts
    const uint64_t before = counts.allocations + counts.releases;
    fader.Push(f.Element(0, 48000.0));
    mix(40);  // steady
    fader.Push(f.Element(1, 48000.0));
    mix(12);  // through the switch
    EXPECT_TRUE(fader.Poll());
    mix(40);
    fader.Reset();
    fader.Push(f.Element(0, 48000.0));
    mix(40);
    EXPECT_EQ(counts.allocations + counts.releases - before, 0u);
}
