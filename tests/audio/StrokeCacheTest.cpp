#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include <unistd.h>

#include "FakeProject.h"
#include "audio/MediaBufferCache.h"
#include "audio/StrokeCache.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/riff/WaveFile.h"
#include "tests/support/TestSupport.h"

using namespace NAudio;
using VaskTest::CFakeChanges;
using VaskTest::CFakeProject;
using VaskTest::CMemoryMedia;
using VaskTest::MakeSignal;

namespace {

// The renderer's timer runs on a manual clock: Tick lets one timer period pass.
struct SCacheFixture {
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock{clock};
    CMemoryMedia media;
    CFakeProject project;
    CStrokeCache cache;
    SCacheFixture()
    {
        media.Add("/media/test.wav", MakeSignal(60000, 2), 2, 35002.0);
        for (uint32_t id = 1; id <= 3; ++id)
            project.AddStroke(id, 40000.0 + 1000 * id);
    }
    bool TimerRunning() { return cache.GetRenderer().IsTimerRunning(); }
    void Tick() { clock.Advance(kRenderTimerMs); }
};

std::vector<float> RenderAll(CAStroke& s)
{
    const int32_t n = s.GetPlayEndFrame() + 1024;
    std::vector<float> out(size_t(n) * 2);
    s.Seek(-1, 0);
    s.Read(n, out.data());
    return out;
}

// Index of the first sample that differs (or of the end of the shorter), -1 when equal.
long FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const auto d = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (d.first == a.end() && d.second == b.end())
        return -1;
    return long(d.first - a.begin());
}

// Zone 1 uses one equaliser band (1500 Hz, +6 dB, Q 0.8); zone 2 has its root key at 64.
void UseOneBandInZoneOne(CFakeProject& project)
{
    project.zones[2][kZoneRootKey] = 64;
    auto& z = project.zones[1];
    z[kZoneEqMidEnable1] = 1;
    z[kZoneEqMidFreq1] = 1500;
    z[kZoneEqMidGain1] = 6;
    z[kZoneEqMidQ1] = 0.8;
}

// Background rendering on until every cached stroke is rendered (the timer stops), then off.
void RenderCacheToTheEnd(CStrokeCache& cache, Kivo::CManualClock& clock)
{
    cache.SetBackgroundRendering(true);
    for (int i = 0; i < 100 && cache.GetRenderer().IsTimerRunning(); ++i)
        clock.Advance(kRenderTimerMs);
    cache.SetBackgroundRendering(false);
}

// Strokes 1 and 2 in zone 1 (equaliser in use: one band), 3 and 4 in zone 2 (none), all
// cached and rendered to the end; background rendering then waits for a tick.
struct SEqualisedCache : SCacheFixture {
    SEqualisedCache()
    {
        for (uint32_t id = 1; id <= 4; ++id)
            project.AddStroke(id, 20000.0 + 500 * id, 0.0, id <= 2 ? 1 : 2);
        UseOneBandInZoneOne(project);
        for (uint32_t id = 1; id <= 4; ++id)
            cache.Lookup(project, id);
        RenderToTheEnd();
    }
    void RenderToTheEnd() { RenderCacheToTheEnd(cache, clock); }
    // The strokes whose job starts over (background rendering is off: nothing rendered yet).
    std::set<int> Restarted()
    {
        std::set<int> ids;
        for (const auto& j : cache.GetRenderer().GetJobs())
            if (j.rendered == 0 && !j.IsFinished())
                ids.insert(j.strokeId);
        return ids;
    }
};

// A 16-bit WAV file of the signal (MakeSignal) at the rate.
void WriteWav(const std::filesystem::path& path, int channels, int32_t frames, uint32_t rate, unsigned seed)
{
    const std::vector<float> signal = MakeSignal(frames, channels, seed);
    std::vector<int16_t> data(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        data[i] = int16_t(std::clamp(signal[i], -1.0f, 1.0f) * 32000.0f);
    Kivo::RIFF::CWaveFile w(path.string(), channels, 2, rate, 1);
    ASSERT_GT(w.WriteFrames(data.data(), frames), 0);
}

// Strokes over WAV files read through a media-buffer cache of the test's own: strokes 1 and
// 2 (other zones, other stops) share the same frames of a stereo file of two pages and more,
// stroke 3 has a mono file. Every stroke is
// cached and rendered to the end; background rendering then waits for a tick.
struct SFileCache {
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock{clock};
    CMediaBufferCache buffers;
    Kivo::TScopedService<CMediaBufferCache> installBuffers{buffers};
    VaskTest::CScratchDir dir;
    CFakeProject project;
    CStrokeCache cache;
    std::vector<std::shared_ptr<CAStroke>> strokes;
    SFileCache()
    {
        WriteWav(dir / "shared.wav", 2, 70000, 44100, 1);
        WriteWav(dir / "mono.wav", 1, 30000, 44100, 2);
        project.AddStroke(1, 69000.0).path = (dir / "shared.wav").string();
        project.AddStroke(2, 69000.0, 0.0, 2).path = (dir / "shared.wav").string();
        project.strokes[2].params[kStrokeStop] = 50000.0;
        project.AddStroke(3, 29000.0).path = (dir / "mono.wav").string();
        UseOneBandInZoneOne(project);
        for (uint32_t id = 1; id <= 3; ++id)
            strokes.push_back(cache.Lookup(project, id));
        RenderToTheEnd();
    }
    void RenderToTheEnd() { RenderCacheToTheEnd(cache, clock); }
    // An edit of one stroke's stop, which starts its rendering over.
    void EditStop(uint32_t id, double stop)
    {
        project.strokes[id].params[kStrokeStop] = stop;
        CFakeChanges c;
        c.stroke = {kStrokeStop};
        c.ids = {id};
        cache.OnProjectChange(project, c);
    }
};

}  // namespace

// An equaliser edit reaches every cached stroke: a stroke whose equaliser it changes starts
// its rendering over, one it leaves as it was (a value of a disabled band, another zone)
// keeps its frames; either way every stroke renders what a stroke built afresh renders.
TEST(StrokeCache, EqualiserEditsRestartOnlyTheStrokesTheyChange)
{
    SEqualisedCache f;
    auto& inst = f.project.instrument;
    auto& zone1 = f.project.zones[1];
    struct SStep {
        const char* name;
        std::function<void()> edit;
        std::set<int> instrument, zone;  // parameters named by the change
        std::set<int> restarted;
    } steps[] = {
        {"instrument band gain, band off", [&] { inst[kInstEqMidGain0] = 4; }, {kInstEqMidGain0}, {}, {}},
        {"instrument band on",
         [&] {
             inst[kInstEqMidEnable0] = 1;
             inst[kInstEqMidFreq0] = 800;
             inst[kInstEqMidQ0] = 1;
         },
         {kInstEqMidEnable0, kInstEqMidFreq0, kInstEqMidQ0}, {}, {1, 2, 3, 4}},
        {"instrument band gain, band on", [&] { inst[kInstEqMidGain0] = -5; }, {kInstEqMidGain0}, {}, {1, 2, 3, 4}},
        {"instrument band gain, same value", [&] { inst[kInstEqMidGain0] = -5; }, {kInstEqMidGain0}, {}, {}},
        {"instrument low cut frequency, cut off", [&] { inst[kInstEqLowCutFreq] = 90; }, {kInstEqLowCutFreq}, {}, {}},
        {"zone band gain", [&] { zone1[kZoneEqMidGain1] = 2; }, {}, {kZoneEqMidGain1}, {1, 2}},
        {"zone band gain, band off", [&] { zone1[kZoneEqMidGain2] = 3; }, {}, {kZoneEqMidGain2}, {}},
        {"zone high cut frequency, cut off", [&] { zone1[kZoneEqHiCutFreq] = 9000; }, {}, {kZoneEqHiCutFreq}, {}},
        {"zone band attack, gain steady",
         [&] { zone1[kZoneEqMidVarGainAtcTime0 + 1] = 0.2; }, {}, {kZoneEqMidVarGainAtcTime0 + 1}, {}},
        {"zone band gain varies", [&] { zone1[kZoneEqMidVarGainEn0 + 1] = 1; }, {}, {kZoneEqMidVarGainEn0 + 1}, {1, 2}},
        {"instrument band off", [&] { inst[kInstEqMidEnable0] = 0; }, {kInstEqMidEnable0}, {}, {1, 2, 3, 4}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        CFakeChanges c;
        c.instrument = step.instrument;
        c.zone = step.zone;
        f.cache.OnProjectChange(f.project, c);
        EXPECT_EQ(f.Restarted(), step.restarted);
        ASSERT_EQ(f.cache.GetEntries().size(), 4u);
        for (const auto& e : f.cache.GetEntries()) {
            CAStroke fresh(f.project, e->GetStrokeId());
            EXPECT_EQ(FirstDifference(RenderAll(*e), RenderAll(fresh)), -1) << "stroke " << e->GetStrokeId();
        }
        f.RenderToTheEnd();
    }
}

TEST(StrokeCache, SameStrokeSharedWithOneJob)
{
    SCacheFixture f;
    EXPECT_EQ(GetStrokeCache(), nullptr);  // the program installs its cache
    Kivo::TScopedService<CStrokeCache> install(f.cache);
    EXPECT_EQ(GetStrokeCache(), &f.cache);
    auto a = f.cache.Lookup(f.project, 2);
    auto b = f.cache.Lookup(f.project, 2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.cache.GetEntries().size(), 1u);
    ASSERT_EQ(f.cache.GetRenderer().GetJobs().size(), 1u);
    EXPECT_TRUE(f.TimerRunning());
    auto copy = f.cache.GetStrokeCopy(f.project, 2);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->GetStrokeId(), 2u);
    // A stroke that does not loop renders 1024 frames past its play end.
    const auto& job = f.cache.GetRenderer().GetJobs()[0];
    EXPECT_EQ(job.target, a->GetPlayEndFrame() + 1024);
}

TEST(StrokeCache, RendersOldestFirstToCompletion)
{
    SCacheFixture f;
    for (uint32_t id : {3u, 1u, 2u})
        f.cache.Lookup(f.project, id);
    auto& r = f.cache.GetRenderer();
    std::vector<int> order;
    for (int step = 0; step < 100 && f.TimerRunning(); ++step) {
        f.Tick();
        if (order.empty() || order.back() != r.CurrentJob().strokeId)
            order.push_back(r.CurrentJob().strokeId);
    }
    EXPECT_FALSE(f.TimerRunning());  // idle
    for (const auto& j : r.GetJobs())
        EXPECT_TRUE(j.IsFinished()) << j.strokeId;
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST(StrokeCache, RenderStepWaitsForItsTimer)
{
    SCacheFixture f;
    f.cache.Lookup(f.project, 1);
    const auto& job = f.cache.GetRenderer().GetJobs().at(0);
    f.Tick();  // picks the job up
    for (int step = 0; step < 2; ++step) {
        const int before = job.rendered;
        f.clock.Advance(kRenderTimerMs - 1);
        EXPECT_EQ(job.rendered, before);
        f.clock.Advance(1);
        EXPECT_EQ(job.rendered, before + kRenderStepFrames);
    }
}

TEST(StrokeCache, ChangeRestartsAndRendersFirstStepAtOnce)
{
    SCacheFixture f;
    auto s1 = f.cache.Lookup(f.project, 1);
    auto s2 = f.cache.Lookup(f.project, 2);
    f.Tick();
    auto& r = f.cache.GetRenderer();
    EXPECT_EQ(r.CurrentJob().strokeId, 1);
    f.project.strokes[2].params[kStrokeStop] = 30000;
    CFakeChanges c;
    c.stroke = {kStrokeStop};
    c.ids = {2};
    f.cache.OnProjectChange(f.project, c);
    EXPECT_EQ(r.CurrentJob().strokeId, 2);
    EXPECT_EQ(r.CurrentJob().rendered, 16384);

    // Disabled: changed strokes wait; enabling resumes with the current job.
    f.cache.SetBackgroundRendering(false);
    EXPECT_FALSE(f.TimerRunning());
    f.project.strokes[1].params[kStrokeStop] = 20000;
    c.ids = {1};
    f.cache.OnProjectChange(f.project, c);
    EXPECT_EQ(r.CurrentJob().strokeId, 1);
    EXPECT_EQ(r.CurrentJob().rendered, 0);
    f.cache.SetBackgroundRendering(true);
    EXPECT_TRUE(f.TimerRunning());
    f.Tick();
    EXPECT_EQ(r.CurrentJob().rendered, 16384);

    CFakeChanges removal;
    removal.removed = {2};
    f.cache.OnProjectChange(f.project, removal);
    EXPECT_EQ(f.cache.GetEntries().size(), 1u);
    EXPECT_EQ(r.GetJobs().size(), 1u);
    EXPECT_EQ(s2->GetStrokeId(), 2u);  // the holder keeps a working stroke
}

// A stroke only opened holds no render memory; rendering takes it, eviction gives it back.
TEST(StrokeCache, RenderMemoryComesWithRenderingAndGoesWithEviction)
{
    SCacheFixture f;
    std::vector<std::shared_ptr<CAStroke>> held;
    for (uint32_t id = 1; id <= 3; ++id)
        held.push_back(f.cache.Lookup(f.project, id));
    for (const auto& s : held)
        EXPECT_EQ(s->GetMemorySize(), 0u) << s->GetStrokeId();
    EXPECT_EQ(f.cache.GetMemoryTotal(), 0u);
    // A copy of an unrendered stroke renders on its own without touching the original.
    auto copy = held[0]->Clone();
    EXPECT_FALSE(RenderAll(*copy).empty());
    EXPECT_GT(copy->GetMemorySize(), 0u);
    EXPECT_EQ(held[0]->GetMemorySize(), 0u);

    for (int i = 0; i < 100 && f.TimerRunning(); ++i)
        f.Tick();
    for (const auto& s : held) {
        EXPECT_GE(s->GetMemorySize(), uint64_t(s->GetPlayEndFrame()) * 8) << s->GetStrokeId();
        // Rendered, only the last stage holds frames (the others gave theirs back), and the
        // rendering is what a stroke of its own renders.
        EXPECT_LE(s->GetMemorySize(), uint64_t(s->GetPlayEndFrame() + 1024 + 8192 + 128) * 8) << s->GetStrokeId();
        CAStroke alone(f.project, s->GetStrokeId());
        EXPECT_EQ(FirstDifference(RenderAll(*s->Clone()), RenderAll(alone)), -1) << s->GetStrokeId();
    }
    held[2]->ReleaseChainMemory();
    EXPECT_EQ(held[2]->GetMemorySize(), 0u);
}

// Over budget, the least recently requested strokes go first; a stroke requested again after
// its eviction renders the same frames as before.
TEST(StrokeCache, EvictsLeastRecentlyUsedOverBudget)
{
    SCacheFixture f;
    auto s1 = f.cache.Lookup(f.project, 1);
    auto s2 = f.cache.Lookup(f.project, 2);
    auto s3 = f.cache.Lookup(f.project, 3);
    for (int i = 0; i < 100 && f.TimerRunning(); ++i)
        f.Tick();
    const std::vector<float> first = RenderAll(*s1->Clone());
    EXPECT_EQ(f.cache.Lookup(f.project, 1), s1);  // now the most recently used
    const uint64_t one = s3->GetMemorySize();
    f.cache.SetMemoryBudget(one * 2 + one / 2);
    f.cache.Trim();
    ASSERT_EQ(f.cache.GetEntries().size(), 2u);
    EXPECT_EQ(f.cache.GetEntries()[0], s3);
    EXPECT_EQ(f.cache.GetEntries()[1], s1);
    EXPECT_LE(f.cache.GetMemoryTotal(), f.cache.GetMemoryBudget());
    // A single entry above the budget goes too.
    f.cache.SetMemoryBudget(1);
    f.cache.Trim();
    EXPECT_TRUE(f.cache.GetEntries().empty());
    EXPECT_TRUE(f.cache.GetRenderer().GetJobs().empty());
    // Evicted strokes keep working for their holders.
    std::vector<float> buf(2 * 100);
    s2->Seek(-1, 1000);
    EXPECT_EQ(s2->Read(100, buf.data()), 0);

    // Requested again: a new stroke, rendered afresh in the background, equal to the first.
    s1.reset();
    f.cache.SetMemoryBudget(uint64_t(1) << 40);
    auto again = f.cache.Lookup(f.project, 1);
    EXPECT_EQ(again->GetMemorySize(), 0u);
    for (int i = 0; i < 100 && f.TimerRunning(); ++i)
        f.Tick();
    EXPECT_GT(again->GetMemorySize(), 0u);
    EXPECT_EQ(FirstDifference(RenderAll(*again), first), -1);
}

TEST(StrokeCache, DefaultBudgetIsAQuarterOfPhysicalMemory)
{
    CStrokeCache cache;
    EXPECT_EQ(cache.GetMemoryBudget(), DefaultStrokeCacheBudget());
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    ASSERT_GT(pages, 0);
    EXPECT_EQ(DefaultStrokeCacheBudget(), uint64_t(pages) * uint64_t(pageSize) / 4);
}

TEST(StrokeRenderer, JobWithNothingToRenderFinishes)
{
    CMemoryMedia media;
    CFakeProject project;
    media.Add("/media/test.wav", MakeSignal(1000, 1), 1, 35002.0);
    auto& p = project.AddStroke(1, 1000).params;
    p[kStrokeLoopEnabled] = 1;
    p[kStrokeStart] = 900;
    p[kStrokeLoopStart] = 100;
    p[kStrokeLoopLengthLong] = 50;  // play end before frame 0
    auto stroke = std::make_shared<CAStroke>(project, 1);
    ASSERT_LE(stroke->GetPlayEndFrame(), 0);
    const SRenderJob j = CStrokeRenderer::MakeJob(stroke);
    EXPECT_EQ(j.target, 0);
    EXPECT_TRUE(j.IsFinished());

    struct COwner : IStrokeRenderer {
        int rendered = 0;
        void OnStrokeRendered() override { ++rendered; }
    } owner;
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock(clock);
    CStrokeRenderer r(&owner);
    r.Add(stroke);
    r.RenderStep();
    r.RenderStep();
    EXPECT_EQ(r.CurrentJob().rendered, 0);
    r.Notify();
    EXPECT_TRUE(r.CurrentJob().IsFinished());
}

// Rendered, a stroke keeps only its last stage's frames: its media is given back, so the
// process's buffers hold none of the files. A copy, made for a reader on another thread,
// holds its media from the start and renders the same as a stroke built afresh.
TEST(StrokeCacheMedia, RenderedStrokesGiveBackTheirMedia)
{
    SFileCache f;
    for (const auto& s : f.strokes) {
        SCOPED_TRACE(s->GetStrokeId());
        const auto& job = f.cache.GetRenderer().GetJobs().at(size_t(s->GetStrokeId() - 1));
        ASSERT_TRUE(job.IsFinished());
        EXPECT_TRUE(s->HasMedia());
        EXPECT_FALSE(s->HoldsMedia());
        EXPECT_GE(s->GetMemorySize(), uint64_t(job.target) * 8);
        EXPECT_LE(s->GetMemorySize(), uint64_t(job.target + 8192 + 128) * 8);
    }
    EXPECT_EQ(f.buffers.GetCount(), 0u);
    EXPECT_EQ(f.buffers.GetTotalBytes(), 0u);

    for (const auto& s : f.strokes) {
        SCOPED_TRACE(s->GetStrokeId());
        const std::shared_ptr<CAStroke> copy = s->Clone();
        EXPECT_TRUE(copy->HoldsMedia());
        EXPECT_FALSE(s->HoldsMedia());
        // A copy with settings of its own renders through its whole chain, from the media.
        copy->SetStreaming();
        copy->SetRenderSettings(SRenderSettings::Player());
        CAStroke alone(f.project, s->GetStrokeId());
        alone.SetStreaming();
        alone.SetRenderSettings(SRenderSettings::Player());
        EXPECT_EQ(FirstDifference(RenderAll(*copy), RenderAll(alone)), -1);
        CAStroke fresh(f.project, s->GetStrokeId());
        EXPECT_EQ(FirstDifference(RenderAll(*s), RenderAll(fresh)), -1);
    }
    EXPECT_EQ(f.buffers.GetCount(), 0u);  // the copies gave theirs back
}

// An edit renders the stroke again: the media is opened again for it and given back once
// it is rendered; the rendering is that of a stroke built afresh, and an edit undone gives
// back the first rendering sample for sample.
TEST(StrokeCacheMedia, RenderAgainAfterAnEditReloadsTheMedia)
{
    SFileCache f;
    std::vector<std::vector<float>> first;
    for (const auto& s : f.strokes)
        first.push_back(RenderAll(*s));
    const double stop = f.project.strokes[1].params[kStrokeStop];
    for (double edited : {40000.0, stop}) {
        SCOPED_TRACE(edited);
        f.EditStop(1, edited);
        f.cache.SetBackgroundRendering(true);
        f.clock.Advance(kRenderTimerMs);
        ASSERT_EQ(f.cache.GetRenderer().CurrentJob().strokeId, 1);
        ASSERT_FALSE(f.cache.GetRenderer().CurrentJob().IsFinished());
        EXPECT_TRUE(f.strokes[0]->HoldsMedia());
        EXPECT_EQ(f.buffers.GetCount(), 1u);
        f.RenderToTheEnd();
        EXPECT_FALSE(f.strokes[0]->HoldsMedia());
        EXPECT_EQ(f.buffers.GetCount(), 0u);
        CAStroke fresh(f.project, 1);
        EXPECT_EQ(FirstDifference(RenderAll(*f.strokes[0]), RenderAll(fresh)), -1);
    }
    for (size_t i = 0; i < f.strokes.size(); ++i)
        EXPECT_EQ(FirstDifference(RenderAll(*f.strokes[i]), first[i]), -1) << "stroke " << i + 1;
}

// The shared file changes or goes after the strokes were rendered: an edit (or a copy) that
// needs the media again finds what it finds. Media that cannot be read, or whose format is
// no longer the one the stroke was built for, reads as silence with no media, as media that
// could not be read from the start does; a file rewritten in the same format renders anew
// after an edit, and a copy keeps the frames rendered before.
TEST(StrokeCacheMedia, MediaChangedOrRemovedAfterRendering)
{
    struct SCase {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        bool readable;
    } cases[] = {
        {"removed", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, false},
        {"not audio any more", [](const std::filesystem::path& p) { VaskTest::WriteBytes(p, {'n', 'o', 'n', 'e'}); },
         false},
        {"cut to its header", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 20); }, false},
        {"now mono", [](const std::filesystem::path& p) { WriteWav(p, 1, 70000, 44100, 1); }, false},
        {"now at 48 kHz", [](const std::filesystem::path& p) { WriteWav(p, 2, 70000, 48000, 1); }, false},
        {"other samples, same format", [](const std::filesystem::path& p) { WriteWav(p, 2, 70000, 44100, 9); },
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFileCache f;
        c.change(f.dir / "shared.wav");
        const std::shared_ptr<CAStroke> copy = f.strokes[1]->Clone();
        EXPECT_EQ(copy->HasMedia(), c.readable);
        f.EditStop(1, 40000.0);
        f.RenderToTheEnd();
        CAStroke fresh(f.project, 1);
        const struct {
            CAStroke* stroke;
            CAStroke* same;  // renders the same when readable
        } reads[] = {{f.strokes[0].get(), &fresh}, {copy.get(), f.strokes[1].get()}};
        for (const auto& r : reads) {
            SCOPED_TRACE(r.stroke == copy.get() ? "copy of stroke 2" : "stroke 1");
            EXPECT_EQ(r.stroke->HasMedia(), c.readable);
            const std::vector<float> got = RenderAll(*r.stroke);
            if (c.readable)
                EXPECT_EQ(FirstDifference(got, RenderAll(*r.same)), -1);
            else
                EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](float v) { return v == 0.0f; }));
        }
        std::vector<float> one(2);
        f.strokes[0]->Seek(-1, 100);
        EXPECT_EQ(f.strokes[0]->Read(1, one.data()), c.readable ? kReadOk : kReadNoData);
        // The stroke over the other file is left as it was.
        EXPECT_TRUE(f.strokes[2]->HasMedia());
        CAStroke mono(f.project, 3);
        EXPECT_EQ(FirstDifference(RenderAll(*f.strokes[2]), RenderAll(mono)), -1);
    }
}
