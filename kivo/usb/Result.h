#pragma once
// Results of the USB transport: a transport code with the system error number, the
// exception that carries one, and the texts of the codes.

#include <cstdint>
#include <exception>
#include <string>

#include <wx/string.h>

namespace Kivo::USB {

// Transport codes.
enum EResultCode : int32_t {
    kSuccess = 0,
    kOpenFailed = 1,
    kInUse = 2,
    kReadCancelled = 3,
    kWriteCancelled = 4,
    kReadPending = 5,
    kNotifyCancelled = 6,
    kReadFailed = 7,
    kWriteFailed = 8,
    kNotifyFailed = 9,
    kInternalError = 10,
    kNoMatchingRequest = 11,
    kUndefinedProduct = 12,
    kNotSupported = 13,
    kPostFailed = 14,
    kWaitFailed = 15,
    kListFailed = 16,
    kRegisterFailed = 17,
    kUnregisterFailed = 18,
    kCompletionPortFailed = 19,
    kUnknownError = 33,
    kUnset = 34,
};

struct SResult {
    int32_t code = kUnset;
    uint32_t systemError = 0;
};

inline bool operator==(const SResult& a, const SResult& b)
{
    return a.code == b.code && a.systemError == b.systemError;
}

class XUSBException : public std::exception {
public:
    XUSBException() = default;
    explicit XUSBException(SResult result) : m_result(result) {}
    XUSBException(int32_t code, uint32_t systemError) : m_result{code, systemError} {}
    SResult GetResult() const { return m_result; }
    const char* what() const noexcept override { return "USB transport failure"; }

private:
    SResult m_result;
};

// The code's text, with the system's text for its error number appended for the codes
// that take one. Any thread.
wxString GetResultText(SResult result);

// The system's text for an error number: strerror unless a backend has installed a source
// for the numbers it makes up. Any thread.
using FSystemText = std::string (*)(uint32_t systemError);
void SetSystemTextSource(FSystemText source);
std::string GetSystemText(uint32_t systemError);

}  // namespace Kivo::USB
