/*
 * Encodes file locations into a byte block and decodes it again, then feeds the decoder blocks of
 * wrong length. Partition and count come first, each file follows as bank and location, and
 * decoding succeeds only if the length fits the count exactly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kivo/filemanager/view/logic/IDListFormat.h"

using namespace Kivo::FileManager::View;

namespace {

const std::vector<uint8_t> kTwoFiles = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 7};

TEST(IDListFormat, EncodesBigEndianAndDecodesBack)
{
    const std::vector<SFileLocation> files = {{2, 1, 3}, {2, 1, 7}};
    EXPECT_EQ(EncodeIDList(2, files), kTwoFiles);
    // 8 bytes of head and 8 for each file: 8 + 2 * 8.
    EXPECT_EQ(GetIDListSize(2), 24u);

    int32_t partition = 0;
    std::vector<SFileLocation> out;
    ASSERT_TRUE(DecodeIDList(kTwoFiles.data(), kTwoFiles.size(), partition, out));
    EXPECT_EQ(partition, 2);
    EXPECT_EQ(out, files);

    // Negative values survive the round trip; the stored partition is the one written once.
    const std::vector<SFileLocation> odd = {{-1, -1, 0x7FFFFFFF}};
    const auto bytes = EncodeIDList(-1, odd);
    ASSERT_TRUE(DecodeIDList(bytes.data(), bytes.size(), partition, out));
    EXPECT_EQ(partition, -1);
    EXPECT_EQ(out, odd);
}

TEST(IDListFormat, OnlyExactLengthsAreAccepted)
{
    for (size_t size : {size_t(23), size_t(24), size_t(25)}) {
        std::vector<uint8_t> bytes(kTwoFiles);
        // Cuts the last byte or appends a zero; the count still says two files.
        bytes.resize(size, 0);
        int32_t partition = -5;
        // The stale entry shows that a refused block leaves the list empty, not as it was.
        std::vector<SFileLocation> out = {{9, 9, 9}};
        const bool ok = DecodeIDList(bytes.data(), bytes.size(), partition, out);
        EXPECT_EQ(ok, size == 24) << size;
        EXPECT_EQ(out.size(), ok ? 2u : 0u) << size;
        EXPECT_EQ(partition, 2) << "the partition is read even when the rest is refused";
    }
}

// Every length 0..40 with every announced count; runs under the sanitizers.
TEST(IDListFormat, CorruptInputTable)
{
    // For 0xFFFFFFFF, 8 + 8 * n would wrap to 0 in 32 bits, hence the 64-bit formula below. Up to
    // size 40, counts 0 to 4 can fit; 5 needs 48 bytes.
    const uint32_t counts[] = {0, 1, 2, 3, 4, 5, 0xFFFFFFFFu};
    for (size_t size = 0; size <= 40; ++size)
        for (uint32_t n : counts) {
            std::vector<uint8_t> bytes(size, 0xAB);
            // Shorter blocks have no room for the head and keep the filler bytes.
            if (size >= 8) {
                const uint8_t head[8] = {0, 0, 0, 4, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
                std::memcpy(bytes.data(), head, 8);
            }
            int32_t partition = 0;
            std::vector<SFileLocation> out;
            const bool ok = DecodeIDList(bytes.data(), bytes.size(), partition, out);
            const bool expected = size >= 8 && uint64_t(size) == 8 + 8 * uint64_t(n);
            EXPECT_EQ(ok, expected) << "size " << size << " n " << n;
            EXPECT_EQ(out.size(), expected ? size_t(n) : 0u);
            for (const SFileLocation& l : out)
                EXPECT_EQ(l.m_partition, 4);
        }
    int32_t partition = 0;
    std::vector<SFileLocation> out;
    EXPECT_FALSE(DecodeIDList(nullptr, 0, partition, out));
}

}  // namespace
