/*
 * Pins the text that GetResultText gives for each result code from 0 to 19 and for a value on
 * either side of that range.
 */
#include <gtest/gtest.h>

#include "kivo/filestream/ResultCode.h"

using namespace Kivo::FileStream;

TEST(ResultCode, TextsAreVerbatim)
{
    // 20 and -1 lie just outside the known codes and share their text with 12, so the text alone
    // cannot tell these three apart.
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "Success"},
        {1, "Error"},
        {2, "Header error"},
        {3, "Checksum error (File seems broken)"},
        {4, "Argument error"},
        {5, "File error"},
        {6, "Internal error"},
        {7, "Tag error"},
        {8, "Unsupported version"},
        {9, "Memory error"},
        {10, "Stream open error"},
        {11, "Stream read error"},
        {12, "Undefined error"},
        {13, "Stream seek error"},
        {14, "Stream EOF error"},
        {15, "Stream error"},
        {16, "Stream close error"},
        {17, "File is too small"},
        {18, "Stream type error"},
        {19, "File is too large"},
        {20, "Undefined error"},
        {-1, "Undefined error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.text), GetResultText(c.code)) << "code " << c.code;
}
