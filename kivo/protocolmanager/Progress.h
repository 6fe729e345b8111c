#pragma once
// What the protocol manager and its notifier tell the global progress object.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::ProtocolManager {

struct SProgressRecord {
    double m_percent = 0.0;  // the only value the progress object shows
    double m_rate = 0.0;
    bool m_estimateValid = false;
    double m_remaining = 0.0;
    int32_t m_command = 0;
};

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetStatusText(const wxString& text) = 0;
    virtual void ShowError(const wxString& message, const wxString& caption) = 0;
    virtual void EnableCancel(bool enable) = 0;
    virtual void Reserved4(int32_t value) = 0;
    // A download was redirected to another partition.
    virtual void OnTargetPartition(int32_t partition, int32_t bank) = 0;
    // True once the user has cancelled.
    virtual bool SetPercent(const SProgressRecord& record) = 0;
};

}  // namespace Kivo::ProtocolManager
