// The real-time hand-off primitives: order and capacity on one thread, then two threads
// at once (run under ThreadSanitizer by scripts/tsan.sh), with the consuming audio-side
// thread counted for allocations and frees.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "tumo/LatestSlot.h"
#include "tumo/RetireList.h"
#include "tumo/SpscQueue.h"

namespace {

thread_local int64_t t_allocations = 0;
thread_local int64_t t_frees = 0;

}  // namespace

// Counts, per thread, what goes through the global operators of this test binary. They stay
// out of line: inlined, the optimiser would pair the library's new with this free.
[[gnu::noinline]] void* operator new(size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    if (p)
        ++t_frees;
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

using namespace Tumo;

namespace {

constexpr int kTransfers = 200000;

TEST(SpscQueue, KeepsOrderAcrossWrapAndRefusesWhenFull)
{
    TSpscQueue<int, 4> q;
    int next = 0;
    int expect = 0;
    // Uneven push/pop rounds walk the indices many times round the ring.
    for (int round = 0; round < 50; ++round) {
        const int pushes = 1 + round % 4;
        for (int i = 0; i < pushes && q.Push(next); ++i)
            ++next;
        int v = -1;
        for (int i = 0; i < 1 + (round + 1) % 3 && q.Pop(v); ++i)
            EXPECT_EQ(v, expect++);
        EXPECT_LE(q.GetCount(), 4u);
    }
    while (q.Push(next))
        ++next;
    EXPECT_EQ(q.GetCount(), 4u);
    ASSERT_NE(q.Peek(), nullptr);
    EXPECT_EQ(*q.Peek(), expect);
    int v = -1;
    while (q.Pop(v))
        EXPECT_EQ(v, expect++);
    EXPECT_EQ(expect, next);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Peek(), nullptr);
    EXPECT_FALSE(q.Pop(v));
}

TEST(SpscQueue, FullQueueLeavesTheValueWithTheCaller)
{
    TSpscQueue<std::unique_ptr<int>, 2> q;
    EXPECT_TRUE(q.Push(std::make_unique<int>(1)));
    EXPECT_TRUE(q.Push(std::make_unique<int>(2)));
    auto third = std::make_unique<int>(3);
    EXPECT_FALSE(q.Push(std::move(third)));
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, 3);
    std::unique_ptr<int> out;
    ASSERT_TRUE(q.Pop(out));
    EXPECT_EQ(*out, 1);
    EXPECT_TRUE(q.Push(std::move(third)));
    ASSERT_TRUE(q.Pop(out));
    EXPECT_EQ(*out, 2);
    ASSERT_TRUE(q.Pop(out));
    EXPECT_EQ(*out, 3);
}

TEST(SpscQueue, TwoThreadsTransferEveryValueInOrder)
{
    auto q = std::make_unique<TSpscQueue<uint64_t, 64>>();
    std::thread producer([&] {
        for (uint64_t i = 0; i < kTransfers;) {
            if (q->Push(i * 3 + 1))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    uint64_t expect = 0;
    int64_t allocations = t_allocations;
    while (expect < kTransfers) {
        uint64_t v = 0;
        if (!q->Pop(v)) {
            std::this_thread::yield();
            continue;
        }
        if (v != expect * 3 + 1)
            break;
        ++expect;
    }
    allocations = t_allocations - allocations;
    producer.join();
    EXPECT_EQ(expect, uint64_t(kTransfers));
    EXPECT_EQ(allocations, 0);
}

struct SMeter {
    uint64_t sequence;
    double left;
    double right;
    uint64_t check;  // sequence again: a torn read shows as a mismatch
};

TEST(LatestSlot, ReaderSeesInitialThenOnlyTheNewestValue)
{
    TLatestSlot<SMeter> slot(SMeter{0, -1.0, -1.0, 0});
    SMeter m{};
    EXPECT_FALSE(slot.Read(m));
    EXPECT_EQ(m.left, -1.0);
    slot.Publish(SMeter{1, 0.1, 0.2, 1});
    slot.Publish(SMeter{2, 0.3, 0.4, 2});
    EXPECT_TRUE(slot.Read(m));
    EXPECT_EQ(m.sequence, 2u);
    EXPECT_EQ(m.right, 0.4);
    EXPECT_FALSE(slot.Read(m));
    EXPECT_EQ(m.sequence, 2u);
    // Many publishes between reads: still the last one, whichever buffer it sits in.
    for (uint64_t i = 3; i < 20; ++i) {
        for (uint64_t j = 0; j < i % 4 + 1; ++j)
            slot.Publish(SMeter{i * 10 + j, 0, 0, i * 10 + j});
        EXPECT_TRUE(slot.Read(m));
        EXPECT_EQ(m.sequence, i * 10 + i % 4);
    }
}

TEST(LatestSlot, ConcurrentReaderNeverSeesATornOrOlderValue)
{
    TLatestSlot<SMeter> slot;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint64_t i = 1; i <= kTransfers; ++i)
            slot.Publish(SMeter{i, double(i), -double(i), i});
        done.store(true, std::memory_order_release);
    });
    uint64_t last = 0;
    int faults = 0;
    for (bool finished = false; !finished;) {
        finished = done.load(std::memory_order_acquire);
        SMeter m{};
        slot.Read(m);
        if (m.sequence != m.check || m.left != double(m.sequence) || m.sequence < last)
            ++faults;
        last = m.sequence;
    }
    writer.join();
    SMeter m{};
    slot.Read(m);
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(m.sequence, uint64_t(kTransfers));
}

// An object that notes the thread that destroyed it.
struct SVoice {
    explicit SVoice(std::atomic<int>* onAudio, std::thread::id audio) : m_onAudio(onAudio), m_audio(audio) {}
    ~SVoice()
    {
        if (std::this_thread::get_id() == m_audio)
            m_onAudio->fetch_add(1);
    }
    std::atomic<int>* m_onAudio;
    std::thread::id m_audio;
    int m_value = 7;
};

TEST(RetireList, FullListLeavesTheObjectWithTheCaller)
{
    TRetireList<std::unique_ptr<int>, 2> list;
    EXPECT_TRUE(list.Retire(std::make_unique<int>(1)));
    EXPECT_TRUE(list.Retire(std::make_unique<int>(2)));
    auto third = std::make_unique<int>(3);
    EXPECT_FALSE(list.Retire(std::move(third)));
    EXPECT_TRUE(third);
    EXPECT_EQ(list.GetPending(), 2u);
    const int64_t frees = t_frees;
    EXPECT_EQ(list.Collect(), 2u);
    EXPECT_EQ(t_frees - frees, 2);
    EXPECT_TRUE(list.Retire(std::move(third)));
    EXPECT_EQ(list.Collect(), 1u);
    EXPECT_EQ(list.Collect(), 0u);
}

// Commands go GUI -> audio through a queue; the audio thread uses each and retires it.
// The audio thread neither allocates nor frees; every object dies on the GUI thread.
TEST(RetireList, AudioThreadHandsBackWhatTheGuiThreadDeletes)
{
    constexpr int kVoices = 20000;
    auto commands = std::make_unique<TSpscQueue<std::shared_ptr<SVoice>, 16>>();
    auto retired = std::make_unique<TRetireList<std::shared_ptr<SVoice>, 16>>();
    std::atomic<int> destroyedOnAudio{0};
    std::atomic<int64_t> audioAllocations{-1};
    std::atomic<int64_t> audioFrees{-1};
    std::atomic<int> used{0};
    std::atomic<std::thread::id> audioId{};
    std::atomic<bool> ready{false};
    std::atomic<bool> finished{false};

    std::thread audio([&] {
        audioId.store(std::this_thread::get_id());
        ready.store(true, std::memory_order_release);
        const int64_t a0 = t_allocations;
        const int64_t f0 = t_frees;
        std::shared_ptr<SVoice> held;  // a voice waiting for room in the retire list
        int sum = 0;
        int count = 0;
        while (count < kVoices || held) {
            if (held && !retired->Retire(std::move(held))) {
                std::this_thread::yield();
                continue;
            }
            std::shared_ptr<SVoice> v;
            if (!commands->Pop(v)) {
                std::this_thread::yield();
                continue;
            }
            sum += v->m_value;
            ++count;
            held = std::move(v);
        }
        audioAllocations.store(t_allocations - a0);
        audioFrees.store(t_frees - f0);
        used.store(sum);
        finished.store(true, std::memory_order_release);
    });
    while (!ready.load(std::memory_order_acquire))
        std::this_thread::yield();

    size_t collected = 0;
    for (int sent = 0; sent < kVoices;) {
        auto v = std::make_shared<SVoice>(&destroyedOnAudio, audioId.load());
        while (!commands->Push(std::move(v))) {
            collected += retired->Collect();
            std::this_thread::yield();
        }
        ++sent;
    }
    // The audio thread may still wait for room to retire its last voices.
    while (!finished.load(std::memory_order_acquire)) {
        collected += retired->Collect();
        std::this_thread::yield();
    }
    audio.join();
    collected += retired->Collect();

    EXPECT_EQ(collected, size_t(kVoices));
    EXPECT_EQ(used.load(), 7 * kVoices);
    EXPECT_EQ(destroyedOnAudio.load(), 0);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}

}  // namespace
