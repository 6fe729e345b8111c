/*
 * Turns a numeric result code into a message and a line of advice, both taken from one constant
 * table. The code itself is the table index, so both lookups make the same range check first, and
 * a code outside the table gives a text that carries the number instead.
 */
#include "project/FileResult.h"

namespace Project {

namespace {

struct SResultText {
    const wchar_t* text;
    const wchar_t* advice;
};

const wchar_t* const kRangeAdvice =
    L"Please make sure that the data values in the project file are valid, and try again";

// The row order must follow EFileResult: kFileParseError is 4 and picks the fifth row, "File parse
// error". A new code needs its row at the matching position, or later codes show the wrong text.
const SResultText kTexts[] = {
    {L"Success", L"Be happy"},
    {L"File does exist", L"Please choose another file name or delete the old file, and try again"},
    {L"File does not exist", L"Please check if file has been moved or renamed, and try again"},
    {L"Unable to open file", L"Please make sure that you have permissions to access the file, and try again"},
    {L"File parse error", L"Please make sure that this is a valid project file, and try again"},
    {L"File write error", L"Please make sure that you have sufficient permissions and diskspace, and try again"},
    {L"Unsupported file format", L"Please make sure that you are opening the correct file, and try again"},
    {L"Unsupported file version", L"Please make sure that you are using the correct version, and try again"},
    {L"Parameter out of range", kRangeAdvice},
    {L"Unknown or invalid parameter", kRangeAdvice},
    {L"Obsolete beta project version",
     L"This project file version is an obsolete beta version, and not supported anymore. Sorry. (^-^)"},
};

bool IsKnownCode(int code)
{
    // The bound follows the table: with eleven rows, 0 to 10 pass, while -1 and 11 do not.
    return code >= 0 && code < static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]));
}

}  // namespace

wxString GetFileResultText(int code)
{
    if (!IsKnownCode(code)) {
        return wxString::Format(L"Undefined error: %d", code);
    }
    return kTexts[code].text;
}

wxString GetFileResultAdvice(int code)
{
    if (!IsKnownCode(code)) {
        return wxString::Format(L"Undefined error: %d", code);
    }
    return kTexts[code].advice;
}

}  // namespace Project
