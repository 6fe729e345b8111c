/*
 * Sets the display factor through a scoped service and reads pixel sizes scaled by it; once that
 * service is gone, the factor reads 1.0 again.
 */
#include <gtest/gtest.h>

#include "kivo/app/DisplayScale.h"
#include "kivo/filemanager/view/DisplayScale.h"

using namespace Kivo::FileManager::View;

TEST(DisplayScale, OneUnderXvfb)
{
    EXPECT_DOUBLE_EQ(GetDPIScale(), 1.0);
    int out = 0;
    EXPECT_EQ(ScaleByDPI(out, 350), 350);
}

TEST(DisplayScale, ScalesTruncateAndKeepDefaults)
{
    {
        Kivo::CFixedDisplayScale scale(1.5);
        Kivo::TScopedService<Kivo::IDisplayScale> use(scale);
        wxSize size;
        // 125 * 1.5 is 187.5 and the fraction is dropped; -1 stays as it is, since wxWidgets reads
        // it as "default".
        EXPECT_EQ(ScaleSizeByDPI(size, 125, -1), wxSize(187, -1));
        EXPECT_EQ(ScaleSizeByDPI(size, -1, 7), wxSize(-1, 10));
        int out = 0;
        // -4.5 is cut towards zero; this form scales negative values too.
        EXPECT_EQ(ScaleByDPI(out, -3), -4);
        EXPECT_EQ(out, -4);
    }
    {
        Kivo::CFixedDisplayScale scale(1.25);
        Kivo::TScopedService<Kivo::IDisplayScale> use(scale);
        int out = 0;
        EXPECT_EQ(ScaleByDPI(out, 5), 6);
        EXPECT_DOUBLE_EQ(GetDPIScale(), 1.25);
    }
    EXPECT_DOUBLE_EQ(GetDPIScale(), 1.0);
}
