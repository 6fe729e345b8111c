#pragma once
// The sound manager page's rules without a window: which instrument partitions get a panel,
// and when its four tools are enabled across connect, ready, selection and disconnect.

#include <cstddef>
#include <optional>

#include <wx/string.h>

namespace Kivo::FileManager {
struct SPartitionInfo;
}

namespace TabLogic {

// The only partition name the page lists, compared without regard to case.
inline constexpr const char* kManagedPartitionName = "Samp Lib";

enum class EManagerPartition {
    kOtherName,  // not the sample library: no panel, not counted
    kExcluded,   // the sample library, but kept off the page
    kPanel,      // gets a panel
};

// name: the instrument's partition name; hidden: the model descriptor's exclusion mark;
// record: the partition record the instrument sent (its off-page byte excludes it too).
EManagerPartition ClassifyManagerPartition(const wxString& name, bool hidden,
                                           const Kivo::FileManager::SPartitionInfo& record);

// The panel to show after a build: the chosen one while it exists, else the first; none
// (nullopt) without panels.
std::optional<size_t> PanelToShow(size_t chosen, size_t panelCount);

// The enabled state of the page's tools. Selection arguments: nullopt when the page has no
// panel, else whether the first panel's active list has a selection.
class CManagerTools {
public:
    bool IsDownloadEnabled() const { return m_download; }
    bool IsOrganizeEnabled() const { return m_organize; }
    bool IsDeleteEnabled() const { return m_delete; }
    bool IsUploadEnabled() const { return m_upload; }
    bool IsOrganizePending() const { return m_organizePending; }

    // Every tool off, nothing pending (a fresh page).
    void Reset();
    // Panels were built: the selection tools follow the selection, organise mode is due at
    // the next ready notification.
    void OnPanelsBuilt(std::optional<bool> selection);
    // Download and organise follow on; on also sets the selection tools from the selection,
    // off clears them. Answers true when organise mode must be switched on now (once per
    // build).
    bool SetInstrumentTools(bool on, std::optional<bool> selection);
    void EnableSelectionTools(bool on);
    // Nothing without a panel.
    void UpdateSelectionTools(std::optional<bool> selection);

private:
    bool m_download = false;
    bool m_organize = false;
    bool m_delete = false;
    bool m_upload = false;
    bool m_organizePending = false;
};

}  // namespace TabLogic
