/*
 * Checks the converter that does nothing and the process-wide choice of converter.
 * SetCurrentConverterProvider installs a function that supplies the current one; with no function,
 * or one that returns null, the default converter is used.
 */
#include <gtest/gtest.h>

#include "kivo/filestream/Convert.h"

using namespace Kivo::FileStream;

namespace {

class CFakeConvert : public IConvert {
public:
    int32_t Convert(const CTag&, int32_t kind, int32_t, int32_t bank, int32_t location, int32_t* nb,
                    int32_t* nl) override
    {
        *nb = bank + 100;
        *nl = location + kind;
        return 0;
    }
};

CFakeConvert g_fake;
IConvert* FakeProvider() { return &g_fake; }
IConvert* NullProvider() { return nullptr; }

}  // namespace

TEST(Convert, DefaultConvertsNothing)
{
    IConvert* conv = IConvert::GetDefault();
    ASSERT_NE(nullptr, conv);
    EXPECT_EQ(conv, IConvert::GetDefault());
    // A return of 1 means no conversion, so both values must survive.
    int32_t bank = 7, loc = 9;
    EXPECT_EQ(1, conv->Convert(CTag("vsmp"), 1, 3, 1, 2, &bank, &loc));
    EXPECT_EQ(7, bank);
    EXPECT_EQ(9, loc);
}

TEST(Convert, CurrentConverterFollowsInstalledProvider)
{
    SetCurrentConverterProvider(nullptr);
    EXPECT_EQ(IConvert::GetDefault(), GetCurrentConverter());
    SetCurrentConverterProvider(&NullProvider);
    EXPECT_EQ(IConvert::GetDefault(), GetCurrentConverter());
    SetCurrentConverterProvider(&FakeProvider);
    EXPECT_EQ(&g_fake, GetCurrentConverter());
    // The provider is global and would carry over into later tests.
    SetCurrentConverterProvider(nullptr);
}
