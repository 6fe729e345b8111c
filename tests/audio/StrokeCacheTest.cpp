#include <gtest/gtest.h>

#include "FakeProject.h"
#include "audio/StrokeCache.h"

using namespace NAudio;
using VaskTest::CFakeChanges;
using VaskTest::CFakeProject;
using VaskTest::CMemoryMedia;
using VaskTest::MakeSignal;

namespace {

class CFakeTimer : public IRenderTimer {
public:
    bool running = false;
    int starts = 0;
    void StartOnce(int ms) override
    {
        EXPECT_EQ(ms, 25);
        running = true;
        ++starts;
    }
    void Stop() override { running = false; }
    bool IsRunning() const override { return running; }
};

struct SCacheFixture {
    CMemoryMedia media;
    CFakeProject project;
    CFakeTimer* timer = new CFakeTimer;
    CStrokeCache cache{std::unique_ptr<IRenderTimer>(timer)};
    SCacheFixture()
    {
        media.Add("/media/test.wav", MakeSignal(60000, 2), 2, 35002.0);
        for (uint32_t id = 1; id <= 3; ++id)
            project.AddStroke(id, 40000.0 + 1000 * id);
    }
    // Fires the timer as the event loop would.
    void Tick()
    {
        timer->running = false;
        cache.GetRenderer().Notify();
    }
};

}  // namespace

TEST(StrokeCache, SameStrokeSharedWithOneJob)
{
    SCacheFixture f;
    EXPECT_EQ(GetStrokeCache(), &f.cache);
    auto a = f.cache.Lookup(f.project, 2);
    auto b = f.cache.Lookup(f.project, 2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.cache.GetEntries().size(), 1u);
    ASSERT_EQ(f.cache.GetRenderer().GetJobs().size(), 1u);
    EXPECT_TRUE(f.timer->running);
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
    for (int step = 0; step < 100 && f.timer->running; ++step) {
        f.Tick();
        if (order.empty() || order.back() != r.CurrentJob().strokeId)
            order.push_back(r.CurrentJob().strokeId);
    }
    EXPECT_FALSE(f.timer->running);  // idle
    for (const auto& j : r.GetJobs())
        EXPECT_TRUE(j.IsFinished()) << j.strokeId;
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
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
    EXPECT_FALSE(f.timer->running);
    f.project.strokes[1].params[kStrokeStop] = 20000;
    c.ids = {1};
    f.cache.OnProjectChange(f.project, c);
    EXPECT_EQ(r.CurrentJob().strokeId, 1);
    EXPECT_EQ(r.CurrentJob().rendered, 0);
    f.cache.SetBackgroundRendering(true);
    EXPECT_TRUE(f.timer->running);
    f.Tick();
    EXPECT_EQ(r.CurrentJob().rendered, 16384);

    CFakeChanges removal;
    removal.removed = {2};
    f.cache.OnProjectChange(f.project, removal);
    EXPECT_EQ(f.cache.GetEntries().size(), 1u);
    EXPECT_EQ(r.GetJobs().size(), 1u);
    EXPECT_EQ(s2->GetStrokeId(), 2u);  // the holder keeps a working stroke
}

TEST(StrokeCache, EvictsOldestOverBudget)
{
    SCacheFixture f;
    auto s1 = f.cache.Lookup(f.project, 1);
    auto s2 = f.cache.Lookup(f.project, 2);
    auto s3 = f.cache.Lookup(f.project, 3);
    for (int i = 0; i < 100 && f.timer->running; ++i)
        f.Tick();
    const uint64_t one = s3->GetMemorySize();
    f.cache.SetMemoryBudget(one * 2 + one / 2);
    f.cache.Trim();
    ASSERT_EQ(f.cache.GetEntries().size(), 2u);
    EXPECT_EQ(f.cache.GetEntries()[0], s2);
    EXPECT_LE(f.cache.GetMemoryTotal(), f.cache.GetMemoryBudget());
    // A single entry above the budget goes too.
    f.cache.SetMemoryBudget(1);
    f.cache.Trim();
    EXPECT_TRUE(f.cache.GetEntries().empty());
    EXPECT_TRUE(f.cache.GetRenderer().GetJobs().empty());
    // Evicted strokes keep working for their holders.
    std::vector<float> buf(2 * 100);
    s1->Seek(-1, 1000);
    EXPECT_EQ(s1->Read(100, buf.data()), 0);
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
    auto* timer = new CFakeTimer;
    CStrokeRenderer r(&owner, std::unique_ptr<IRenderTimer>(timer));
    r.Add(stroke);
    r.RenderStep();
    r.RenderStep();
    EXPECT_EQ(r.CurrentJob().rendered, 0);
    r.Notify();
    EXPECT_TRUE(r.CurrentJob().IsFinished());
}
