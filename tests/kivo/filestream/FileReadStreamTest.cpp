#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FileStreamFixture.h"
#include "kivo/filestream/FileReadStream.h"

using namespace Kivo::FileStream;
using namespace FileStreamTest;

namespace {

// 40,000 bytes: more than two of the stream's read blocks, each byte telling its offset.
Bytes Counting()
{
    Bytes b(40000);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    return b;
}

}  // namespace

TEST(FileReadStream, SeeksAndReadsAcrossTheBlockBuffer)
{
    VaskTest::CScratchDir dir;
    const Bytes data = Counting();
    CFileReadStream s;
    ASSERT_TRUE(s.Open(Put(dir, "counting.bin", data)));
    EXPECT_EQ(40000, s.GetLength());
    struct SCase {
        int64_t at;
        size_t count;
        size_t expected;
    };
    // In the first page (what the first read fills), across its end, in a later block,
    // larger than a block, backwards into a read block, up to the end exactly, past the end,
    // and from beyond the end.
    const SCase cases[] = {{0, 44, 44},       {4090, 20, 20},        {16380, 10, 10},  {100, 20000, 20000},
                           {50, 30, 30},      {39990, 10, 10},       {39990, 100, 10}, {35000, 10, 10},
                           {0, 40000, 40000}, {20000, 30000, 20000}, {41000, 5, 0}};
    for (const SCase& c : cases) {
        s.Reset();
        ASSERT_EQ(c.at, s.SeekI(c.at)) << c.at;
        Bytes got(c.count, 0);
        const size_t n = s.Read(got.data(), c.count).LastRead();
        ASSERT_EQ(c.expected, n) << c.at << "+" << c.count;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                               data.begin() + static_cast<std::ptrdiff_t>(std::min<int64_t>(c.at, 40000))))
            << c.at << "+" << c.count;
        // A short read is the end of the file; a complete one is not.
        EXPECT_EQ(n < c.count, s.GetLastError() == wxSTREAM_EOF) << c.at << "+" << c.count;
        EXPECT_EQ(c.at + int64_t(n), s.TellI());
    }
    EXPECT_EQ(wxInvalidOffset, s.SeekI(-1));
    EXPECT_EQ(39990, s.SeekI(-10, wxFromEnd));
}

TEST(FileReadStream, OpensRegularFilesOnlyAndCloses)
{
    VaskTest::CScratchDir dir;
    CFileReadStream s;
    EXPECT_FALSE(s.Open(wxString(dir.Path().string())));
    EXPECT_FALSE(s.Open(Put(dir, "gone", Bytes()) + "x"));
    EXPECT_FALSE(s.IsOk());
    EXPECT_EQ(wxInvalidOffset, s.GetLength());
    ASSERT_TRUE(s.Open(Put(dir, "small", Bytes{1, 2, 3})));
    EXPECT_TRUE(s.IsOk());
    EXPECT_TRUE(s.Close());
    EXPECT_FALSE(s.IsOpened());
    EXPECT_EQ(wxInvalidOffset, s.TellI());
}

TEST(FileReadStream, FileThatGrowsAfterOpenStillReadsWhole)
{
    VaskTest::CScratchDir dir;
    const Bytes data = Counting();
    const wxString path = Put(dir, "growing.bin", Bytes());
    CFileReadStream s;
    ASSERT_TRUE(s.Open(path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.fn_str(), &st));
    EXPECT_EQ(int64_t(st.st_mtime), s.GetModificationSeconds());
    VaskTest::WriteBytes(dir / "growing.bin", data);
    EXPECT_EQ(0, s.GetLength());  // as seen at open
    // Small reads, served through the block buffer.
    Bytes got;
    unsigned char chunk[100];
    while (const size_t n = s.Read(chunk, sizeof chunk).LastRead())
        got.insert(got.end(), chunk, chunk + n);
    EXPECT_EQ(data, got);
}
