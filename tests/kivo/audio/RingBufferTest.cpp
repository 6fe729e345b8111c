/*
 * Checks the ring buffer alone, with no stream or device behind it. The first tests run on one
 * thread and pin down the arithmetic: how much fits, how a block is split at the end of the
 * storage, and what a short read or write returns. The last one runs a writer against a reader on
 * two threads and checks the order of the values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "kivo/audio/RingBuffer.h"

using Kivo::Audio::CRingBuffer;

TEST(RingBuffer, CapacityAndFill)
{
    CRingBuffer ring(sizeof(int32_t), 10);
    // The 10 elements asked for become 64, of which 4 stay unwritable, so a write of 100 is cut to
    // 60.
    EXPECT_EQ(ring.GetCapacity(), 64u);
    EXPECT_EQ(ring.GetWriteAvailable(), 60u);
    std::vector<int32_t> data(100);
    std::iota(data.begin(), data.end(), 0);
    EXPECT_EQ(ring.Write(data.data(), 100), 60u);
    EXPECT_EQ(ring.GetReadAvailable(), 60u);
    EXPECT_EQ(ring.GetWriteAvailable(), 0u);
    EXPECT_EQ(ring.WriteZeros(5), 0u);
    int32_t first[3] = {};
    EXPECT_EQ(ring.Read(first, 3), 3u);
    EXPECT_EQ(first[2], 2);
    EXPECT_EQ(ring.GetWriteAvailable(), 3u);
}

TEST(RingBuffer, WriteAcrossTheEndReadsBackInOrder)
{
    CRingBuffer ring(sizeof(int32_t), 64);
    std::vector<int32_t> data(50), out(50);
    // Writing and skipping 50 leaves the ring empty with both positions at 50, so the next write
    // has to wrap.
    EXPECT_EQ(ring.WriteZeros(50), 50u);
    EXPECT_EQ(ring.Skip(50), 50u);
    std::iota(data.begin(), data.end(), 1000);
    EXPECT_EQ(ring.Write(data.data(), 40), 40u);  // positions 50..63, then 0..25
    EXPECT_EQ(ring.Read(out.data(), 50), 40u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 40, data.begin()));
    // The read position comes first: from 60 round to 4 is 8 used, and 60 - 8 leaves 52 free. From
    // 5 to 4 is 63 used, over the limit of 60, and the free count stops at 0 instead of wrapping
    // below it.
    EXPECT_EQ(ring.UsedBetween(60, 4), 8u);
    EXPECT_EQ(ring.FreeBetween(60, 4), 52u);
    EXPECT_EQ(ring.FreeBetween(5, 4), 0u);
}

TEST(RingBuffer, ReadWithoutTargetDropsWhatIsThere)
{
    CRingBuffer ring(2, 64);
    const int16_t v[3] = {1, 2, 3};
    ring.Write(v, 3);
    EXPECT_EQ(ring.Read(nullptr, 10), 3u);
    EXPECT_EQ(ring.GetReadAvailable(), 0u);
    EXPECT_EQ(ring.Skip(4), 0u);
}

TEST(RingBuffer, PositionsOnSeparateLines)
{
    static_assert(alignof(CRingBuffer) == 64);
    auto ring = std::make_unique<CRingBuffer>(1, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.get()) % 64, 0u);
    const auto r = reinterpret_cast<uintptr_t>(ring->GetReadPositionAddress());
    const auto w = reinterpret_cast<uintptr_t>(ring->GetWritePositionAddress());
    EXPECT_EQ(r / 64 == w / 64, false);
    EXPECT_GE(w > r ? w - r : r - w, 64u);
}

// One writer thread and one reader thread: every value arrives once and in order.
TEST(RingBuffer, OneProducerOneConsumerAcrossThreads)
{
    CRingBuffer ring(sizeof(uint32_t), 256);
    constexpr uint32_t kCount = 200000;
    std::thread producer([&] {
        uint32_t next = 0;
        while (next < kCount) {
            uint32_t block[37];
            const uint32_t n = std::min<uint32_t>(37, kCount - next);
            for (uint32_t i = 0; i < n; ++i)
                block[i] = next + i;
            // A full ring takes only part of the block, so next advances by the accepted count and
            // the refused values are offered again.
            next += uint32_t(ring.Write(block, n));
            std::this_thread::yield();
        }
    });
    uint32_t expected = 0;
    bool inOrder = true;
    while (expected < kCount) {
        uint32_t block[64];
        const uint64_t n = ring.Read(block, 64);
        for (uint64_t i = 0; i < n; ++i)
            inOrder = inOrder && block[i] == expected++;
        if (n == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}
