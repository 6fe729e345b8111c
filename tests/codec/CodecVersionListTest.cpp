/*
 * Checks the fixed list of codec versions and the output names derived from a version and a path.
 * The position in the list is the index that GetCodecVersion takes, so the order matters as much
 * as the entries. The version supplies the file extension, while the path supplies the three names
 * and the version number.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"

using namespace Codec;

TEST(CodecVersionList, FiveEntriesInOrder)
{
    const struct {
        const char* text;
        CodecVersion version;
    } expected[] = {
        {"NOT DONE - v2 A (vsmp)", {2, 0, 1, 0}},
        {"NOT DONE - v2 B (vsmp)", {2, 1, 1, 0}},
        {"v3 A (vsmp3)", {3, 0, 2, 12}},
        {"v3 B (vsmp3)", {3, 1, 2, 12}},
        {"v4 (vsmp4)", {4, 0, 2, 5}},
    };
    CodecVersionList& list = GetCodecVersionList();
    // Ends the test on a wrong size, since the loop below indexes five entries.
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[size_t(i)].m_text, expected[i].text) << i;
        EXPECT_TRUE(GetCodecVersion(list, i).Equals(expected[i].version)) << i;
    }
    for (int bad : {5, -1, 100}) {
        try {
            GetCodecVersion(list, bad);
            // Reached only if the bad index did not throw.
            ADD_FAILURE() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
    }
    // From here the list is fetched through the getter again, not through the reference taken
    // above.
    DestroyCodecVersionList();
    EXPECT_EQ(GetCodecVersionList().size(), 5u);  // built again
}

TEST(EncodeOutputNames, NamesAndExtensionFromThePath)
{
    const CodecVersionList& list = GetCodecVersionList();
    const struct {
        int index;
        const char* extension;
    } extensions[] = {{0, "vsmp"}, {1, "vsmp"}, {2, "vsmp3"}, {3, "vsmp3"}, {4, "vsmp4"}};
    for (const auto& e : extensions) {
        EncodeOutputNames names(GetCodecVersion(list, e.index), "/data/sounds/Warm_Bright_Soft");
        EXPECT_EQ(names.GetFileName(), wxString("/data/sounds/Warm_Bright_Soft.") + e.extension);
        EXPECT_EQ(names.GetMainName(), L"Warm");
        EXPECT_EQ(names.GetSubName(), L"Bright");
        EXPECT_EQ(names.GetAuxName(), L"Soft");
        EXPECT_EQ(names.GetVersionMajor(), 0);
        EXPECT_EQ(names.GetVersionMinor(), 0u);
    }
    const CodecVersion other{7, 0, 0, 0};
    // A version that is not in the list still gets an extension.
    EXPECT_EQ(EncodeOutputNames::GetExtension(other), "vsmp");

    EncodeOutputNames versioned(GetCodecVersion(list, 3), "/data/Warm_Bright_Soft 1.25");
    EXPECT_EQ(versioned.GetAuxName(), L"Soft");
    EXPECT_EQ(versioned.GetVersionMajor(), 1);
    EXPECT_EQ(versioned.GetVersionMinor(), 25u);
    EXPECT_EQ(versioned.GetFileName(), "/data/Warm_Bright_Soft 1.25.vsmp3");
    EncodeOutputNames tenths(GetCodecVersion(list, 3), "/data/Warm_Bright_Soft 1.5");
    // The minor part counts hundredths, so 1.5 reads as 1.50, while 1.25 above gives 25.
    EXPECT_EQ(tenths.GetVersionMinor(), 50u);
    // A later run of Build starts from 0 again.
    tenths.Build("/data/Plain");
    EXPECT_EQ(tenths.GetVersionMajor(), 0);
    EXPECT_EQ(tenths.GetVersionMinor(), 0u);
    EXPECT_EQ(tenths.GetMainName(), L"Plain");
}
