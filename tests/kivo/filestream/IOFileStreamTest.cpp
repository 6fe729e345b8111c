// A close that fails (the data cannot reach the disk) is reported once and the
// handle is not closed a second time.
#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "kivo/filestream/IOFileStream.h"

namespace {

using Kivo::FileStream::CIOFileStream;

TEST(IOFileStream, AFailedCloseIsReportedWithItsReasonAndClosesOnce)
{
    // /dev/full takes the open but refuses the buffered data when it is flushed.
    {
        CIOFileStream io("/dev/full", "wb");
        ASSERT_TRUE(io.IsOk());
        const std::vector<char> data(100, 'x');
        io.Write(data.data(), data.size());
        EXPECT_FALSE(io.Close());
        EXPECT_EQ(io.GetSystemError(), ENOSPC);
        EXPECT_FALSE(io.IsOk());
        EXPECT_TRUE(io.Close());
    }  // the destructor must not close again
}

}  // namespace
