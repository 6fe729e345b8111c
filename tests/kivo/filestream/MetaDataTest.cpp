/*
 * Checks how the metadata answers for its CRC. GetCRC returns a known value at once; with none, it
 * asks the lazy source through ComputeCRC and keeps the answer unless that is -1. The source is
 * held as a bare pointer shared by copies, so it has to outlive each metadata object that may
 * still ask it.
 */
#include <gtest/gtest.h>

#include "kivo/filestream/MetaData.h"

using namespace Kivo::FileStream;

namespace {

// Counts its calls, so a test can tell a kept CRC from one computed again. It returns 0 even when
// the value is -1.
class CCountingSource : public CMetaData::ILazyCRC {
public:
    explicit CCountingSource(int32_t value) : m_value(value) {}
    int32_t ComputeCRC(int32_t* crc) override
    {
        ++calls;
        *crc = m_value;
        return 0;
    }
    int calls = 0;

private:
    int32_t m_value;
};

}  // namespace

TEST(MetaData, Defaults)
{
    CMetaData m;
    EXPECT_EQ(-1, m.GetBank());
    EXPECT_EQ(-1, m.GetLocation());
    EXPECT_TRUE(m.GetName().empty());
    EXPECT_EQ(-1, m.GetSize());
    EXPECT_TRUE(m.GetType().IsEmpty());
    EXPECT_EQ(kTimeUnset, m.GetTime());
    EXPECT_EQ(int64_t(0x8000000000000000ull), m.GetTime());
    EXPECT_EQ(-1, m.GetVersion());
    EXPECT_EQ(-1, m.GetCategory());
    EXPECT_EQ(&g_dummyHook, m.GetLazyCRC());
    EXPECT_EQ(0xFFFFFFFFu, m.GetCRC());
    EXPECT_EQ(0xFFFFFFFFu, m.GetCRC());
}

TEST(MetaData, NullSourceIsNotAskedAndReadsAsDummy)
{
    CMetaData m;
    m.SetLazyCRC(nullptr);
    EXPECT_EQ(0xFFFFFFFFu, m.GetCRC());
    EXPECT_EQ(&g_dummyHook, m.GetLazyCRC());
}

TEST(MetaData, SourceIsAskedOnceAndSetCRCStopsAsking)
{
    CCountingSource src(0x1234);
    CMetaData m;
    m.SetLazyCRC(&src);
    EXPECT_EQ(0x1234u, m.GetCRC());
    EXPECT_EQ(0x1234u, m.GetCRC());
    EXPECT_EQ(1, src.calls);

    // -1 is the mark for an unknown CRC, so nothing is kept and the second GetCRC asks again.
    CCountingSource failing(-1);
    CMetaData f;
    f.SetLazyCRC(&failing);
    EXPECT_EQ(0xFFFFFFFFu, f.GetCRC());
    EXPECT_EQ(0xFFFFFFFFu, f.GetCRC());
    EXPECT_EQ(2, failing.calls);  // a failing source is asked again
    f.SetCRC(77);
    EXPECT_EQ(77u, f.GetCRC());
    EXPECT_EQ(2, failing.calls);
}

TEST(MetaData, CopyAsksTheSameSource)
{
    CCountingSource src(5);
    CMetaData a;
    a.SetLazyCRC(&src);
    CMetaData b;
    b = a;
    EXPECT_EQ(&src, b.GetLazyCRC());
    EXPECT_EQ(5u, b.GetCRC());
    EXPECT_EQ(1, src.calls);
}

TEST(MetaData, ClearKeepsBankAndLocation)
{
    CCountingSource src(5);
    CMetaData m(3, 7, "Name", 99, 10, CTag("vsmp"), 123456, 300, 4);
    m.SetLazyCRC(&src);
    // The 99 from the constructor counts as known, so the source is not asked.
    EXPECT_EQ(99u, m.GetCRC());
    m.Clear();
    EXPECT_EQ(3, m.GetBank());
    EXPECT_EQ(7, m.GetLocation());
    EXPECT_TRUE(m.GetName().empty());
    // Clear sets the time to 0, not to kTimeUnset as in a new object.
    EXPECT_EQ(0, m.GetTime());
    EXPECT_EQ(-1, m.GetSize());
    EXPECT_EQ(-1, m.GetVersion());
    EXPECT_EQ(-1, m.GetCategory());
    EXPECT_TRUE(m.GetType().IsEmpty());
    EXPECT_EQ(&g_dummyHook, m.GetLazyCRC());
    EXPECT_EQ(0xFFFFFFFFu, m.GetCRC());
    EXPECT_EQ(0, src.calls);
}
