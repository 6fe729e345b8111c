#include <gtest/gtest.h>

#include <utility>

#include "audio/BlockBuffer.h"

using namespace NAudio;

namespace {
std::pair<int32_t, int32_t> R(SFrameRange r) { return {r.first, r.end}; }
std::pair<int32_t, int32_t> R(int32_t a, int32_t b) { return {a, b}; }
}  // namespace

TEST(BlockBuffer, ExtendKeepsAndWindowReplaces)
{
    CBlockBuffer b;
    EXPECT_EQ(R(b.Prepare(1, {0, 1000})), R(0, 1000));
    b.Frame(999)[0] = 9.0f;
    EXPECT_EQ(R(b.Prepare(1, {1000, 2000})), R(1000, 2000));
    EXPECT_EQ(R(b.GetValid()), R(0, 2000));
    EXPECT_EQ(b.Frame(999)[0], 9.0f);
    EXPECT_EQ(R(b.Prepare(1, {500, 2500})), R(2000, 2500));
    EXPECT_EQ(R(b.Prepare(1, {-100, 50})), R(-100, 50));
    EXPECT_EQ(R(b.GetValid()), R(-100, 50));

    CBlockBuffer w;
    w.Prepare(0, {0, 1000});
    EXPECT_EQ(R(w.Prepare(0, {1000, 2000})), R(1000, 2000));
    EXPECT_EQ(R(w.GetValid()), R(1000, 2000));
    // Longer than a window can hold: extended instead.
    EXPECT_EQ(w.Prepare(0, {0, 20000}).GetLength(), 20000);
    EXPECT_GE(w.GetCapacity(), 20000);
}

TEST(BlockBuffer, GrowthKeepsFramesAndCopiesDoNotSeeNewFrames)
{
    CBlockBuffer a;
    a.Prepare(1, {0, 8000});
    for (int i = 0; i < 8000; ++i)
        a.Frame(i)[0] = float(i);
    a.Prepare(1, {8000, 30000});
    EXPECT_EQ(a.Frame(7999)[0], 7999.0f);

    CBlockBuffer copy(a);
    EXPECT_TRUE(a.IsShared());
    copy.Prepare(1, {30000, 40000});
    copy.Frame(100)[0] = -1.0f;  // unshared by Prepare
    EXPECT_FALSE(a.IsShared());
    EXPECT_EQ(a.Frame(100)[0], 100.0f);
    EXPECT_EQ(copy.Frame(7999)[0], 7999.0f);
}

TEST(BlockBuffer, TruncateKeepsAPrefixOrEmpties)
{
    CBlockBuffer b;
    b.SetResetPosition(-50);
    b.Prepare(1, {0, 1000});
    b.Truncate({0, 600});
    EXPECT_EQ(R(b.GetValid()), R(0, 600));
    b.Truncate({0, -3});  // nothing left
    EXPECT_EQ(R(b.GetValid()), R(-50, -50));
    b.Prepare(1, {10, 20});
    b.Truncate({0, 15});
    EXPECT_TRUE(b.GetValid().IsEmpty());
    EXPECT_TRUE(b.Contains({5, 5}));
}

// The array is made by the first request and given back by EmptyAndShrink; copies of a
// buffer without one share nothing.
TEST(BlockBuffer, ArrayOnlyWhileFramesAreHeld)
{
    CBlockBuffer b;
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_FALSE(b.IsShared());
    EXPECT_EQ(b.Frame(0), nullptr);
    CBlockBuffer copy(b);
    EXPECT_FALSE(b.Reserve({0, 100}));  // within the first array's size: made when asked
    EXPECT_EQ(b.GetCapacity(), 0);

    EXPECT_EQ(R(b.Prepare(1, {0, 100})), R(0, 100));
    EXPECT_GT(b.GetCapacity(), 0);
    EXPECT_EQ(copy.GetCapacity(), 0);
    b.Frame(99)[1] = 3.0f;
    copy = b;
    EXPECT_TRUE(b.IsShared());
    b.EmptyAndShrink();
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_TRUE(b.GetValid().IsEmpty());
    EXPECT_FALSE(copy.IsShared());
    EXPECT_EQ(copy.Frame(99)[1], 3.0f);

    // A reserve past the first array's size makes the array at once, keeping nothing.
    EXPECT_TRUE(b.Reserve({0, 50000}));
    EXPECT_GE(b.GetCapacity(), 50000);
    EXPECT_EQ(R(b.Prepare(1, {0, 50000})), R(0, 50000));
}
