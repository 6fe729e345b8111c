/*
 * Decides which partitions get a panel, which panel shows and which tools are enabled; building
 * panels arms organise mode and the next switch-on uses it up.
 */
#include "src/tab/logic/ManagerTools.h"

#include "kivo/filemanager/records/PartitionInfo.h"

namespace TabLogic {

EManagerPartition ClassifyManagerPartition(const wxString& name, bool hidden,
                                           const Kivo::FileManager::SPartitionInfo& record)
{
    if (name.CmpNoCase(kManagedPartitionName) != 0)
        return EManagerPartition::kOtherName;
    if (hidden || record.IsOffSoundManagerPage())
        return EManagerPartition::kExcluded;
    return EManagerPartition::kPanel;
}

std::optional<size_t> PanelToShow(size_t chosen, size_t panelCount)
{
    if (panelCount == 0)
        return std::nullopt;
    // An index left from a longer list falls back to the first panel: 3 with two panels gives 0.
    return chosen < panelCount ? chosen : 0;
}

void CManagerTools::Reset() { *this = CManagerTools(); }

void CManagerTools::OnPanelsBuilt(std::optional<bool> selection)
{
    UpdateSelectionTools(selection);
    m_organizePending = true;
}

bool CManagerTools::SetInstrumentTools(bool on, std::optional<bool> selection)
{
    m_download = on;
    m_organize = on;
    if (!on) {
        EnableSelectionTools(false);
        return false;
    }
    UpdateSelectionTools(selection);
    // Read and cleared together, so a second switch-on without a new build answers false.
    // Switching off returns earlier and keeps the request pending.
    const bool organize = m_organizePending;
    m_organizePending = false;
    return organize;
}

void CManagerTools::EnableSelectionTools(bool on)
{
    m_delete = on;
    m_upload = on;
}

void CManagerTools::UpdateSelectionTools(std::optional<bool> selection)
{
    // Without a value, delete and upload keep their state.
    if (selection)
        EnableSelectionTools(*selection);
}

}  // namespace TabLogic
