#pragma once
// Listeners of an encode: progress and the single completion report.

#include <cstdint>
#include <string>

namespace Kivo::Codec::Util {

class IProgress {
public:
    virtual ~IProgress() = default;
    // GUI thread.
    virtual void OnPercent(uint32_t percent) = 0;
    virtual void OnText(const std::string& text) = 0;
    // The coder's progress texts; also called on worker threads, so it must not touch windows.
    virtual void OnDetail(const std::string& text) = 0;
};

class INotifyEncode {
public:
    virtual ~INotifyEncode() = default;
    // GUI thread; once per encode whose Start returned 0.
    virtual void OnEncodeFinished(int32_t result) = 0;
};

}  // namespace Kivo::Codec::Util
