#pragma once
// The partition panel's usage texts, gauge values and cancel-button rules, without a
// display.

#include <array>
#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::FileManager::View {

// How the panel words its usage: compact line or long sentence with the partition name;
// in the long form `merged` joins deleted and free space as "available".
struct SUsageForm {
    bool compact = true;
    bool merged = true;
    wxString name;
};

// Memory usage in `unit` ("MB" or "KB"); all three exactly 0 gives the "--" forms.
wxString FormatUsage(const SUsageForm& form, double used, double deleted, double free, const wxString& unit,
                     bool withDeleted);
// Location-counted usage; a total of 0 gives the "--" forms.
wxString FormatCount(const SUsageForm& form, uint32_t used, uint32_t total);
// The text shown before any partition state or after a failed one.
wxString FormatResetUsage(const SUsageForm& form, bool locationCounted);

struct SUsageDisplay {
    wxString text;
    wxString toolTip;
    // Percentages for the gauge: free, deleted, used.
    std::array<double, 3> gauge{0.0, 0.0, 0.0};
    bool hasDeletedSpace = false;
};

// The usage after a successful partition state. A partition without blocks or without
// locations shows the "--" forms and an empty gauge.
SUsageDisplay ComputeUsage(const SUsageForm& form, const Kivo::FileManager::SPartitionInfo& info,
                           const Kivo::Protocol::FileTransfer::CFileMap& files);

// (free + deleted blocks) in bytes, without overflow.
uint64_t GetAvailableBytes(const Kivo::FileManager::SPartitionInfo& info);

// Command ids the panel watches.
enum EPanelCommand : int32_t {
    kCmdBegin = 0,
    kCmdEnd = 1,
    kCmdDownload = 2,
    kCmdUpload = 3,
    kCmdUploadCached = 4,
    kCmdDelete = 5,
    kCmdClean = 9,
    kCmdFormat = 10,
};

// The panel's cancel button and its held-back completion texts. The calls answer what
// the panel does with its progress object.
class CCancelButtonRule {
public:
    enum class EAction { kNone, kShow, kHide };

    void SetLocationCounted(bool counted) { m_locationCounted = counted; }
    bool IsLocationCounted() const { return m_locationCounted; }
    // `reportsProgress`: the view settings' flag that lets Clean and Format be cancelled.
    EAction OnStarted(int32_t command, bool reportsProgress);
    // Answers the text to show now (empty for none).
    EAction OnCompleted(int32_t command, int32_t result, const wxString& text, wxString& showNow);
    // Ready state: the action and the held-back text to show (empty for none).
    EAction OnReady(wxString& showNow);
    EAction OnError();
    EAction OnDisconnected();
    bool IsCancelShown() const { return m_cancelShown; }
    const wxString& GetPendingMessage() const { return m_pendingMessage; }

private:
    bool m_locationCounted = false;
    bool m_cancelShown = false;
    wxString m_pendingMessage;
};

// Whether a list's pending selection is dropped at the ready state. `shownBank` values
// are the lists' shown banks, `showingAll` whether each shows every bank.
struct SPendingDrop {
    bool dropFirst = false;
    bool dropSecond = false;
};
SPendingDrop DecidePendingSelectionDrop(bool dualView, int activeList, const std::array<int32_t, 2>& shownBank,
                                        const std::array<bool, 2>& showingAll, const std::array<bool, 2>& hasPending);

}  // namespace Kivo::FileManager::View
