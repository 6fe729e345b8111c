/*
 * Checks the table of resources built into the program: lookup by name, the order of the entries
 * and the reading of PNG sizes. Find supplies the bytes that ReadPngSize measures, so a wrong name
 * and a wrong image fail at different steps.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "resources/Resources.h"

TEST(Resources, EveryIconIsEmbeddedAtItsSquareSize)
{
    const int sizes[] = {16, 32, 48, 64, 96};
    for (int index = 0; index < 19; ++index)
        for (int size : sizes) {
            char name[40];
            std::snprintf(name, sizeof name, "icons/icon-%02d-%d.png", index, size);
            const Resources::SResource* r = Resources::Find(name);
            ASSERT_NE(r, nullptr) << name;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(Resources::ReadPngSize(r->m_data, r->m_size, w, h)) << name;
            EXPECT_EQ(w, uint32_t(size)) << name;
            EXPECT_EQ(h, uint32_t(size)) << name;
        }
}

TEST(Resources, TableIsSortedAndFindMissesUnknownNames)
{
    // The comparison is strict, so it rules out duplicate names as well as wrong order, and an
    // empty first name too.
    std::string previous;
    for (const Resources::SResource* r = Resources::Begin(); r != Resources::End(); ++r) {
        EXPECT_LT(previous, r->m_name);
        previous = r->m_name;
    }
    EXPECT_EQ(Resources::Find("icons/icon-19-16.png"), nullptr);
    EXPECT_EQ(Resources::Find(""), nullptr);
    EXPECT_EQ(Resources::Find("icons"), nullptr);
}

TEST(Resources, PngSizeRefusesOtherBytes)
{
    // The array is as long as the header part that is read, so the refusal comes from the
    // signature and not from the length.
    const unsigned char notPng[24] = {'G', 'I', 'F', '8', '9', 'a'};
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(Resources::ReadPngSize(notPng, sizeof notPng, w, h));
    const Resources::SResource* r = Resources::Find("icons/icon-00-16.png");
    ASSERT_NE(r, nullptr);
    // A PNG keeps its width in bytes 16 to 19 and its height in bytes 20 to 23, so 20 bytes end
    // just before the height.
    EXPECT_FALSE(Resources::ReadPngSize(r->m_data, 20, w, h));
    EXPECT_FALSE(Resources::ReadPngSize(nullptr, 0, w, h));
}
