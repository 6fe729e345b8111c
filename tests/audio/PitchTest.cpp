// Pitch estimation on generated signals against an independent calculation
// (data/pitch_golden.py), the file estimate's window rules, and the pitch cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "FakeProject.h"
#include "audio/AStroke.h"
#include "audio/Pitch.h"
#include "audio/PitchCache.h"
#include "audio/ProjectAudio.h"
#include "import/AudioFile.h"
#include "kivo/app/Services.h"
#include "project/AudioCaches.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "tests/support/FreshSlot.h"
#include "tests/support/TestAudio.h"

using namespace NAudio;

namespace {

struct SPartial {
    double freq;
    double amp;
};

std::vector<float> MakeTone(const std::vector<SPartial>& partials, double rate, int n)
{
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        for (const SPartial& p : partials)
            v += p.amp * std::sin(2.0 * M_PI * p.freq * i / rate);
        s[size_t(i)] = float(v);
    }
    return s;
}

struct SGolden {
    double spectral, refined, confidence;
};

std::map<std::string, SGolden> ReadGolden()
{
    std::map<std::string, SGolden> out;
    std::ifstream in(VaskTest::DataDir() / "pitch_golden.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name;
        SGolden g{};
        words >> name >> g.spectral >> g.refined >> g.confidence;
        out[name] = g;
    }
    return out;
}

}  // namespace

TEST(Pitch, AnalysisFftSizeByRate)
{
    const std::pair<double, int> cases[] = {
        {35002, 8192}, {44100, 16384}, {48000, 16384}, {88200, 32768}, {96000, 32768}, {11025, 4096}};
    for (const auto& [rate, size] : cases)
        EXPECT_EQ(AnalysisFftSize(rate), size) << rate;
    // Rates from damaged headers never ask for an absurd window.
    EXPECT_LE(AnalysisFftSize(4.0e9), 1 << 20);
    EXPECT_GE(AnalysisFftSize(0.0), 16);
}

// The signals of the golden script: a sine, f + 2f, a missing fundamental (2f + 3f), a result
// halved once by a strong peak at its half, more than 51 strong peaks (the 7 harmonics of
// 200 Hz above the first 51 peaks are never reached), and other rates.
TEST(Pitch, SpectralAndRefinedEstimatesMatchTheIndependentCalculation)
{
    std::vector<SPartial> cap;
    for (int i = 0; i < 51; ++i)
        cap.push_back({300.0 * std::pow(1.05, i), 0.02});
    for (int k = 18; k <= 24; ++k)
        cap.push_back({200.0 * k, 0.02});
    struct SCase {
        std::string name;
        double rate;
        int n;
        std::vector<SPartial> partials;
    };
    const std::vector<SCase> cases = {
        {"sine440", 44100, 16384, {{440, 0.5}}},
        {"f_2f", 44100, 16384, {{220, 0.5}, {440, 0.5}}},
        {"2f_3f", 44100, 16384, {{400, 0.5}, {600, 0.5}}},
        {"halved", 44100, 16384, {{150, 0.3}, {3900, 0.3}, {4200, 0.3}, {4500, 0.3}, {4800, 0.3}}},
        {"cap51", 44100, 16384, cap},
        {"sine1000_48k", 48000, 16384, {{1000, 0.5}}},
        {"sine100_96k", 96000, 32768, {{100, 0.5}}},
        {"sine300_11k", 11025, 2048, {{300, 0.5}}},
    };
    const auto golden = ReadGolden();
    ASSERT_EQ(golden.size(), cases.size());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> s = MakeTone(c.partials, c.rate, c.n);
        double bw = 0.0;
        const double f = EstimatePitchSpectrum(s.data(), c.n, c.rate, bw);
        EXPECT_DOUBLE_EQ(bw, c.rate / c.n);
        const SGolden& g = golden.at(c.name);
        EXPECT_NEAR(f, g.spectral, 0.01);
        const PitchEstimate e = RefinePitchEstimate(s.data(), c.n, c.rate, f, bw);
        EXPECT_NEAR(e.GetFrequency(), g.refined, 0.01);
        EXPECT_NEAR(e.GetConfidence(), g.confidence, 1e-3);
    }
}

TEST(Pitch, Sine440IsBin163ThenLag100)
{
    const std::vector<float> s = MakeTone({{440, 0.5}}, 44100, 16384);
    double bw = 0.0;
    const double f = EstimatePitchSpectrum(s.data(), 16384, 44100, bw);
    EXPECT_NEAR(bw, 2.6917, 1e-4);
    EXPECT_NEAR(f, 163 * bw, 1e-3);
    const PitchEstimate e = RefinePitchEstimate(s.data(), 16384, 44100, f, bw);
    EXPECT_DOUBLE_EQ(e.GetFrequency(), 441.0);
    EXPECT_GT(e.GetConfidence(), 0.99f);
}

// Nothing to analyse gives {0, 0}, never fs / 0 or NaN; noise and a click stay finite.
TEST(Pitch, NoEstimateIsZeroAndEverythingIsFinite)
{
    const int n = 16384;
    std::vector<float> silence(size_t(n), 0.0f);
    double bw = 0.0;
    EXPECT_EQ(EstimatePitchSpectrum(silence.data(), n, 44100, bw), 0.0);
    PitchEstimate e = RefinePitchEstimate(silence.data(), n, 44100, 0.0, bw);
    EXPECT_EQ(e.GetFrequency(), 0.0);
    EXPECT_EQ(e.GetConfidence(), 0.0f);
    const std::vector<float> tone = MakeTone({{440, 0.5}}, 44100, n);
    e = RefinePitchEstimate(tone.data(), n, 44100, 0.0, bw);
    EXPECT_EQ(e.GetFrequency(), 0.0);
    EXPECT_EQ(e.GetConfidence(), 0.0f);

    std::vector<float> noise = VaskTest::MakeSignal(n, 1, 7);
    for (float& v : noise)
        v -= float(0.5 * std::sin(0.05 * (&v - noise.data())));  // leave the noise only
    std::vector<float> click(size_t(n), 0.0f);
    click[size_t(n / 2)] = 0.9f;
    for (const auto* s : {&noise, &click}) {
        const double f = EstimatePitchSpectrum(s->data(), n, 44100, bw);
        e = RefinePitchEstimate(s->data(), n, 44100, f, bw);
        EXPECT_TRUE(std::isfinite(e.GetFrequency()));
        EXPECT_TRUE(std::isfinite(e.GetConfidence()));
        EXPECT_TRUE(e.GetFrequency() == 0.0 || e.GetConfidence() < 0.85f)
            << e.GetFrequency() << " " << e.GetConfidence();
    }
}

// Lengths first planned by several threads at once (each planned once per process): every
// thread's estimates equal the same estimates made one at a time afterwards, bit for bit.
TEST(Pitch, EstimatesOnManyThreadsEqualSerialOnes)
{
    struct SCase {
        int n;
        std::vector<float> tone;
    };
    std::vector<SCase> cases;
    for (int n = 3001; n <= 26001; n += 1000)
        cases.push_back({n, MakeTone({{110.0 + n / 100, 0.4}, {330.0 + n / 50, 0.2}}, 44100, n)});
    constexpr int kThreads = 8;
    std::vector<std::vector<double>> found(kThreads, std::vector<double>(cases.size(), -1.0));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (size_t i = 0; i < cases.size(); ++i) {
                const size_t c = (i + size_t(t) * 3) % cases.size();
                double bw = 0.0;
                found[size_t(t)][c] = EstimatePitchSpectrum(cases[c].tone.data(), cases[c].n, 44100, bw);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t c = 0; c < cases.size(); ++c) {
        double bw = 0.0;
        const double serial = EstimatePitchSpectrum(cases[c].tone.data(), cases[c].n, 44100, bw);
        EXPECT_GT(serial, 0.0) << cases[c].n;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(found[size_t(t)][c], serial) << "length " << cases[c].n << " thread " << t;
    }
}

// The window weights are kept for the thread's last length: an estimate after one of another
// length equals the same estimate made first on a fresh thread, bit for bit.
TEST(Pitch, SpectrumAfterAnotherLengthEqualsAFreshOne)
{
    const std::vector<int> lengths = {4096, 16384, 4095, 16384, 8192, 4096};
    std::vector<std::vector<float>> tones;
    for (int n : lengths)
        tones.push_back(MakeTone({{196.0, 0.4}, {587.0, 0.3}}, 44100, n));
    std::vector<double> fresh(lengths.size(), -1.0), freshWidth(lengths.size(), -1.0);
    for (size_t i = 0; i < lengths.size(); ++i)
        std::thread([&, i] {
            fresh[i] = EstimatePitchSpectrum(tones[i].data(), lengths[i], 44100, freshWidth[i]);
        }).join();
    for (size_t i = 0; i < lengths.size(); ++i) {
        double bw = 0.0;
        EXPECT_EQ(EstimatePitchSpectrum(tones[i].data(), lengths[i], 44100, bw), fresh[i]) << lengths[i];
        EXPECT_EQ(bw, freshWidth[i]);
        EXPECT_GT(fresh[i], 0.0);
    }
}

namespace {

// The refinement's autocorrelation one lag at a time, as a plain loop.
PitchEstimate ReferenceRefine(const float* s, int n, double fs, double f, double bw)
{
    if (!(f > 0.0) || !std::isfinite(f) || !(fs > 0.0))
        return {};
    int length = n / 2;
    length = int(std::min(double(length), std::floor(5.0 * fs / f)));
    const double minLagD = fs / std::max(f + bw, 1.3 * f);
    const double lowF = std::min(f - bw, 0.8 * f);
    const double maxLagD = lowF > 0.0 ? fs / lowF : double(length - 1);
    const int highest = int(std::min(maxLagD, double(length - 1)));
    const int minLag = std::max(1, int(std::min(minLagD, double(length))));
    float r0 = 0.0f;
    for (int j = 0; j < length; ++j)
        r0 += s[j] * s[j];
    int bestLag = 0;
    float best = -r0;
    for (int k = minLag; k <= highest; ++k) {
        float r = 0.0f;
        for (int j = 0; j < length; ++j)
            r += s[j + k] * s[j];
        if (r > best) {
            best = r;
            bestLag = k;
        }
    }
    if (bestLag == 0 || !(r0 > 0.0f))
        return {};
    PitchEstimate e;
    e.m_frequency = fs / bestLag;
    e.m_confidence = std::max(0.0f, best / r0);
    if (f - bw > 0.0 && int(fs / (f - bw)) == int(fs / (f + bw)))
        e.m_frequency = f;
    if (!std::isfinite(e.m_frequency) || !std::isfinite(e.m_confidence))
        return {};
    return e;
}

}  // namespace

// The refinement against the plain loop, bit for bit: lag ranges of every width around the
// lanes' grouping (1, 31, 32, 33, 64 lags and more), the spectral frequency and others.
TEST(Pitch, RefinementEqualsTheLagByLagLoop)
{
    std::vector<std::vector<float>> signals;
    signals.push_back(MakeTone({{440, 0.5}}, 44100, 16384));
    signals.push_back(MakeTone({{61.7, 0.4}, {185.1, 0.3}, {308.5, 0.1}}, 44100, 16384));
    signals.push_back(VaskTest::MakeSignal(16384, 1, 3));
    std::vector<float> click(16384, 0.0f);
    click[100] = 0.9f;
    signals.push_back(click);
    int compared = 0;
    for (const std::vector<float>& s : signals)
        for (const int n : {16384, 8192, 1024, 64})
            for (const double fs : {44100.0, 35002.0}) {
                double bw = 0.0;
                std::vector<double> frequencies = {EstimatePitchSpectrum(s.data(), n, fs, bw)};
                for (double f = 20.0; f < 9000.0; f *= 1.07)
                    frequencies.push_back(f);
                for (const double f : frequencies) {
                    const PitchEstimate want = ReferenceRefine(s.data(), n, fs, f, bw);
                    const PitchEstimate got = RefinePitchEstimate(s.data(), n, fs, f, bw);
                    EXPECT_EQ(got.GetFrequency(), want.GetFrequency()) << n << " " << fs << " " << f;
                    EXPECT_EQ(got.GetConfidence(), want.GetConfidence()) << n << " " << fs << " " << f;
                    compared += want.GetFrequency() > 0.0 ? 1 : 0;
                }
            }
    EXPECT_GT(compared, 100);
}

namespace {

// 16-bit mono: `lead` frames of silence, then `a` Hz for `aLen` s, then `b` Hz for `bLen` s.
std::filesystem::path WriteTwoTones(const VaskTest::CScratchDir& dir, double rate, int lead, double a,
                                    double aLen, double b, double bLen)
{
    std::vector<int32_t> pcm;
    const int n0 = lead, n1 = int(aLen * rate), n2 = int(bLen * rate);
    pcm.resize(size_t(n0), 0);
    for (int i = 0; i < n1; ++i)
        pcm.push_back(int32_t(std::lround(16000 * std::sin(2 * M_PI * a * i / rate))));
    for (int i = 0; i < n2; ++i)
        pcm.push_back(int32_t(std::lround(16000 * std::sin(2 * M_PI * b * i / rate))));
    const auto path = dir / "tones.wav";
    VaskTest::WriteWav(path, pcm, 1, 16, uint32_t(rate));
    return path;
}

}  // namespace

// The window starts 250 ms after the onset unless a divisor moved the start; a divisor whose
// skip is 0 behaves as none; first == last runs to the end.
TEST(PitchOfFile, WindowRules)
{
    VaskTest::CScratchDir dir;
    // Silence up to the 5 ms block at 44000, 440 Hz for 0.25 s, then 660 Hz for 1 s.
    CAudioFile file(wxString::FromUTF8(WriteTwoTones(dir, 44100, 44000, 440, 0.25, 660, 1.0).string()));
    ASSERT_TRUE(file.IsOk());
    const int frames = file.GetFrameCount();
    const PitchEstimate whole = EstimatePitchOfFile(file, 0, frames, 0);
    EXPECT_NEAR(whole.GetFrequency(), 660, 5);
    EXPECT_GT(whole.GetConfidence(), 0.85f);
    const PitchEstimate toEnd = EstimatePitchOfFile(file, 0, 0, 0);
    EXPECT_EQ(toEnd.GetFrequency(), whole.GetFrequency());
    const PitchEstimate zeroSkip = EstimatePitchOfFile(file, 0, frames, unsigned(frames) + 1);
    EXPECT_EQ(zeroSkip.GetFrequency(), whole.GetFrequency());
    // Divisor 2 on [0, 88000): the search starts at the onset, and so does the window (440 Hz).
    const PitchEstimate skipped = EstimatePitchOfFile(file, 0, 88000, 2);
    EXPECT_GT(std::fabs(skipped.GetFrequency() - 660), 20) << skipped.GetFrequency();
    // A range too short for a window gives no estimate.
    const PitchEstimate shortRange = EstimatePitchOfFile(file, 44100, 44200, 0);
    EXPECT_EQ(shortRange.GetFrequency(), 0.0);
    EXPECT_EQ(shortRange.GetConfidence(), 0.0f);
}

TEST(PitchOfFile, ShortFilesUseHalfWindowsOrNone)
{
    VaskTest::CScratchDir dir;
    // 0.3 s of 440 Hz: the full window does not fit, half of it does.
    CAudioFile file(wxString::FromUTF8(WriteTwoTones(dir, 44100, 0, 440, 0.3, 440, 0.0).string()));
    const PitchEstimate e = EstimatePitchOfFile(file, 0, 0, 0);
    EXPECT_NEAR(e.GetFrequency(), 440, 5);
    CAudioFile tiny(wxString::FromUTF8(WriteTwoTones(dir, 44100, 0, 440, 0.1, 440, 0.0).string()));
    const PitchEstimate none = EstimatePitchOfFile(tiny, 0, 0, 0);
    EXPECT_EQ(none.GetFrequency(), 0.0);
    // 11025 Hz: the dominance window stays inside the spectrum (ASan watches the reads).
    CAudioFile low(wxString::FromUTF8(WriteTwoTones(dir, 11025, 1100, 300, 1.0, 300, 0.0).string()));
    EXPECT_NEAR(EstimatePitchOfFile(low, 0, 0, 0).GetFrequency(), 300, 5);
    // Below 10 kHz the peak scan reaches the last bins: 3900 Hz at 8000 Hz.
    CAudioFile top(wxString::FromUTF8(WriteTwoTones(dir, 8000, 400, 3900, 1.0, 3900, 0.0).string()));
    EXPECT_TRUE(std::isfinite(EstimatePitchOfFile(top, 0, 0, 0).GetFrequency()));
}

namespace {

const bool kFreshPitchCache = VaskTest::FreshSlotEachTest<CPitchCache>();

}  // namespace

// Stroke ids start again in every project, so an estimate one test leaves behind would answer
// for another test's stroke: each case finds the cache empty and leaves a record (either order).
class PitchCachePerTest : public ::testing::TestWithParam<int> {};

TEST_P(PitchCachePerTest, StartsEmpty)
{
    ASSERT_TRUE(kFreshPitchCache);
    PitchCacheRecord r;
    EXPECT_TRUE(GetPitchCache().GetEntries().empty());
    EXPECT_FALSE(FindInPitchCache(1, {0, 100}, r));
    GetPitchCache().Store(1, {440.0, 0.9f, 0, 100});
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, PitchCachePerTest, ::testing::Values(1, 2));

TEST(PitchCache, OverlapRulesStoreAndRemove)
{
    CPitchCache own;
    CPitchCache* const processCache = &GetPitchCache();
    std::optional<Kivo::TScopedService<CPitchCache>> install(std::in_place, own);
    CPitchCache& cache = GetPitchCache();
    ASSERT_EQ(&cache, &own);
    cache.Store(5, {440.0, 0.9f, 1000, 2000});
    PitchCacheRecord r;
    // At least half of both overlap: hit.
    EXPECT_TRUE(FindInPitchCache(5, {1500, 2500}, r));
    EXPECT_EQ(r.m_frequency, 440.0);
    EXPECT_TRUE(FindInPitchCache(5, {1000, 2000}, r));
    // Half of the record but under half of the query, or the reverse: miss.
    EXPECT_FALSE(FindInPitchCache(5, {1500, 3000}, r));
    EXPECT_FALSE(FindInPitchCache(5, {1200, 1400}, r));
    EXPECT_FALSE(FindInPitchCache(5, {1600, 2600}, r));
    EXPECT_FALSE(FindInPitchCache(6, {1000, 2000}, r));
    // A matching record is not stored twice; a distinct range is a second record, kept sorted.
    cache.Store(5, {441.0, 0.9f, 1100, 2100});
    cache.Store(5, {330.0, 0.9f, 100, 900});
    cache.Store(3, {220.0, 0.9f, 0, 10});
    ASSERT_EQ(cache.GetEntries().size(), 2u);
    EXPECT_EQ(cache.GetEntries()[0].m_strokeId, 3);
    const auto& list = cache.GetEntries()[1].m_records;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->m_rangeBegin, 100);
    EXPECT_EQ(list[1]->m_frequency, 440.0);
    EXPECT_TRUE(FindInPitchCache(5, {100, 900}, r));
    EXPECT_EQ(r.m_frequency, 330.0);
    RemoveFromPitchCache(99);
    EXPECT_EQ(cache.GetEntries().size(), 2u);
    RemoveFromPitchCache(5);
    ASSERT_EQ(cache.GetEntries().size(), 1u);
    ClearPitchCache();
    EXPECT_TRUE(cache.GetEntries().empty());
    // Once the guard ends the process's own cache answers again, without the test's records.
    cache.Store(7, {440.0, 0.9f, 0, 100});
    install.reset();
    EXPECT_EQ(&GetPitchCache(), processCache);
    EXPECT_FALSE(FindInPitchCache(7, {0, 100}, r));
}

namespace {

// One stroke over a memory file at 35002 Hz (the chain copies source frames).
struct SStrokeFixture {
    VaskTest::CMemoryMedia media;
    VaskTest::CFakeProject project;
    SStrokeFixture(const std::vector<float>& samples)
    {
        ClearPitchCache();
        media.Add("/media/test.wav", samples, 1, 35002.0);
        project.AddStroke(1, double(samples.size()));
    }
    ~SStrokeFixture() { ClearPitchCache(); }
};

size_t RecordCount(int id)
{
    for (const auto& e : GetPitchCache().GetEntries())
        if (e.m_strokeId == id)
            return e.m_records.size();
    return 0;
}

}  // namespace

TEST(PitchOfStroke, CachedByOverlappingRange)
{
    SStrokeFixture f(MakeTone({{440, 0.5}}, 35002.0, 35002 * 4));
    CAStroke stroke(f.project, 1);
    const PitchEstimate a = EstimateStrokePitchCached(stroke, 35002.0, 0, 35002 * 4);
    EXPECT_NEAR(a.GetFrequency(), 440, 3);
    EXPECT_GT(a.GetConfidence(), 0.85f);
    EXPECT_EQ(RecordCount(1), 1u);
    // Shifted by under half a window: served from the cache.
    const PitchEstimate b = EstimateStrokePitchCached(stroke, 35002.0, 2000, 35002 * 4);
    EXPECT_EQ(b.GetFrequency(), a.GetFrequency());
    EXPECT_EQ(RecordCount(1), 1u);
    // Shifted by more: a second record.
    EstimateStrokePitchCached(stroke, 35002.0, 20000, 35002 * 4);
    EXPECT_EQ(RecordCount(1), 2u);
    // The stroke's own range choice: the two seconds before the stop.
    EXPECT_NEAR(EstimateStrokePitch(stroke).GetFrequency(), 440, 3);
}

TEST(PitchOfStroke, LowConfidenceIsNotCachedAndTheStrokeComputesOnce)
{
    std::vector<float> noise(size_t(35002 * 3));
    unsigned seed = 3;
    for (float& v : noise) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int(seed >> 8) - (1 << 23)) / float(1 << 24);
    }
    SStrokeFixture f(noise);
    CAStroke stroke(f.project, 1);
    const double first = stroke.GetEstimatedPitch();
    const float confidence = stroke.GetPitchConfidence();
    EXPECT_LE(confidence, 0.85f);
    EXPECT_EQ(RecordCount(1), 0u);
    // A record now in the cache changes what the estimator answers, not the stroke's value. The
    // window: 250 ms after the start of the two seconds before the stop, 8192 frames.
    const int32_t pos = 35002 + 35002 / 4;
    GetPitchCache().Store(1, {1234.0, 0.99f, pos, pos + 8192});
    EXPECT_EQ(EstimateStrokePitch(stroke).GetFrequency(), 1234.0);
    EXPECT_EQ(stroke.GetEstimatedPitch(), first);
    EXPECT_EQ(stroke.GetPitchConfidence(), confidence);
}

TEST(PitchOfStroke, LoopRangeIsUsed)
{
    // 440 Hz for 3 s, then 660 Hz: the loop lies in the 660 Hz part.
    std::vector<float> s = MakeTone({{440, 0.5}}, 35002.0, 35002 * 3);
    const std::vector<float> tail = MakeTone({{660, 0.5}}, 35002.0, 35002 * 3);
    s.insert(s.end(), tail.begin(), tail.end());
    SStrokeFixture f(s);
    auto& params = f.project.strokes[1].params;
    params[Project::kStrokeLoopEnabled] = 1.0;
    params[Project::kStrokeLoopStart] = 35002 * 4;
    params[Project::kStrokeLoopLengthLong] = 35002;
    CAStroke stroke(f.project, 1);
    ASSERT_TRUE(stroke.IsLoopActive());
    EXPECT_NEAR(EstimateStrokePitch(stroke).GetFrequency(), 660, 4);
}

// The project manager with the engine's caches installed: new, open, stroke removal and the
// manager's destruction empty the pitch cache or drop the stroke's records.
TEST(PitchCache, FollowsTheProjectManager)
{
    VaskTest::CScratchDir dir;
    CProjectAudioCaches caches;
    Kivo::TScopedService<Project::IAudioCaches> installCaches(caches);
    ClearPitchCache();
    auto fill = [] {
        GetPitchCache().Store(1, {440.0, 0.9f, 0, 100});
        GetPitchCache().Store(2, {220.0, 0.9f, 0, 100});
    };
    auto manager = std::make_unique<Project::CProjectManager>(nullptr);
    fill();
    manager->NewProject(1);
    EXPECT_TRUE(GetPitchCache().GetEntries().empty());

    const auto wav = dir / "a.wav";
    VaskTest::WriteWav(wav, std::vector<int32_t>(4410, 0), 1, 16, 44100);
    Project::CProject& project = manager->GetProject();
    const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
    const int stroke = project.CreateStroke(media, 0.5, 60, 0, 0.0, 4410.0, -1.0, -1.0, false, -1.0, -1.0, true,
                                            Project::ESearch::kUp, true);
    ASSERT_GE(stroke, 0);
    GetPitchCache().Store(stroke, {440.0, 0.9f, 0, 100});
    GetPitchCache().Store(stroke + 1, {220.0, 0.9f, 0, 100});
    ASSERT_TRUE(project.RemoveStroke(stroke, Project::ERefocus::kNote));
    ASSERT_EQ(GetPitchCache().GetEntries().size(), 1u);
    EXPECT_EQ(GetPitchCache().GetEntries()[0].m_strokeId, stroke + 1);

    const wxString path = wxString::FromUTF8((dir / "p.vsmpproj").string());
    ASSERT_EQ(manager->SaveToPath(path, false, Project::CProjectManager::kModeSave), 0);
    fill();
    ASSERT_EQ(manager->OpenProject(path), 0);
    EXPECT_TRUE(GetPitchCache().GetEntries().empty());

    fill();
    manager.reset();
    EXPECT_TRUE(GetPitchCache().GetEntries().empty());
}
