/*
 * Turns a result into readable text. GetResultText picks the code's row and, where the row asks
 * for it, appends what GetSystemText says about the system error, which comes from an installed
 * source or else from strerror_r.
 */
#include "kivo/usb/Result.h"

#include <atomic>
#include <cstring>

namespace Kivo::USB {

namespace {

struct SCodeText {
    const char* text;
    bool withSystemText;
};

// Indexed by the code itself, so the rows must keep the order of EResultCode, 0 to 19.
constexpr SCodeText kTexts[] = {
    {"Success", false},
    {"Unable to open device: ", true},
    {"Device already opened by another application", false},
    {"Bulk pipe read cancelled", false},
    {"Bulk pipe write cancelled", false},
    {"Unable to start an async bulk read: A read already sent out", false},
    {"Interrupt pipe read cancelled", false},
    {"Bulk pipe read failed: ", true},
    {"Bulk pipe write failed: ", true},
    {"Interrupt pipe read failed: ", true},
    {"Unknown internal error", false},
    {"No matching overlapped structure", false},
    {"Undefined product type", false},
    {"Device not supported", false},
    {"PostMessage failed: ", true},
    {"WaitForMultiple failed: ", true},
    {"BuildDeviceList failed: ", true},
    {"RegisterEvent failed: ", true},
    {"UnregisterEvent failed: ", true},
    {"Unable to create IOCompletionPort: ", true},
};

// Atomic because a source may be installed while other threads ask for texts.
std::atomic<FSystemText> s_source{nullptr};

std::string StrError(uint32_t systemError)
{
    char buffer[256] = {};
    // The GNU form answers a pointer that may or may not be the buffer.
    const char* text = strerror_r(static_cast<int>(systemError), buffer, sizeof buffer);
    return text ? text : "";
}

}  // namespace

void SetSystemTextSource(FSystemText source)
{
    s_source.store(source);
}

std::string GetSystemText(uint32_t systemError)
{
    // Loaded once, so the pointer tested is the pointer called.
    if (FSystemText source = s_source.load())
        return source(systemError);
    return StrError(systemError);
}

wxString GetResultText(SResult result)
{
    // Code 33 lies past the 20 rows, so it is answered before the range test; kUnset, 34, ends as
    // the unknown result.
    if (result.code == kUnknownError)
        return "Unknown error";
    if (result.code < 0 || result.code >= static_cast<int32_t>(std::size(kTexts)))
        return "Unknown result";
    const SCodeText& entry = kTexts[result.code];
    wxString text(entry.text);
    if (entry.withSystemText)
        text += wxString::FromUTF8(GetSystemText(result.systemError));
    return text;
}

}  // namespace Kivo::USB
