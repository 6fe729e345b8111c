#pragma once
// The progress of a long operation on the GUI thread, as the libraries report it. The
// program installs the progress panel's reporter; CNullProgress shows nothing and is never
// cancelled. GUI thread only.

#include <cstdint>

namespace Kivo {

class IProgress {
public:
    virtual ~IProgress() = default;
    // Percentage 0 to 100. Answers true once the user has cancelled: the caller stops.
    virtual bool SetProgress(int32_t percent) = 0;
};

class CNullProgress : public IProgress {
public:
    bool SetProgress(int32_t) override { return false; }
};

// A stretch of the gauge: reports done/total as first + trunc((last - first) * done / total).
struct SProgressRange {
    IProgress* m_progress = nullptr;
    int32_t m_first = 0;
    int32_t m_last = 100;

    // Answers true once the user has cancelled; false without a progress or a total.
    bool Report(int64_t done, int64_t total) const;
};

// The installed progress, or a shared CNullProgress.
IProgress& GetProgress();

}  // namespace Kivo
