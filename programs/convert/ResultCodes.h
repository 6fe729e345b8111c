#pragma once
// The result codes every program conversion answers, and their texts.

#include <string>

namespace Programs {

enum EConversionResult : int {
    kConverted = 0,
    kConvertedWithIssues = 1,
    kConversionFailed = 2,
    kVersionNotSupported = 3,
    kProgramCorrupted = 4,
    kUnknownError = 5,
    kConversionCancelled = 6,
    kUnknownFileType = 7,
};

// The text the user is shown for a code; empty for 0, 1, 6 and unknown codes.
std::string ConversionResultText(int code);

// 0 and 1 count as success.
inline bool IsConversionSuccess(int code)
{
    return code == kConverted || code == kConvertedWithIssues;
}

}  // namespace Programs
