/*
 * Words a partition's usage and decides how the panel around it reacts to commands. ComputeUsage
 * takes one of two routes, counting files against locations or scaling block counts to MB or KB,
 * and hands the numbers to the text functions. The cancel-button rule is a small state machine fed
 * with start, completion, ready, error and disconnect events; its answers depend on whether the
 * partition is counted by location, so that flag has to be set before the events arrive. The last
 * function settles which of two lists gives up its pending selection.
 */
#include "kivo/filemanager/view/logic/PartitionUsage.h"
#include <algorithm>

namespace Kivo::FileManager::View {

namespace {

wxString DeletedSuffix(double deleted, const wxString& unit, bool withDeleted)
{
    return withDeleted ? wxString::Format(" (of which %.1f %s deleted)", deleted, unit) : wxString();
}

}  // namespace

// Deleted space is joined to free space except in the long unmerged form. In the merged long form,
// used 10, deleted 2 and free 4 MB read as 10.0 MB used, 6.0 MB available, and withDeleted adds
// that 2.0 MB of it is deleted. The unmerged form and the "--" forms ignore withDeleted.
wxString FormatUsage(const SUsageForm& form, double used, double deleted, double free, const wxString& unit,
                     bool withDeleted)
{
    const bool zero = used == 0.0 && deleted == 0.0 && free == 0.0;
    wxString out;
    if (form.compact) {
        if (zero)
            return wxString::Format("-- %s used, -- %s free", unit, unit);
        out = wxString::Format("%.1f %s used, %.1f %s free", used, unit, deleted + free, unit);
        out += DeletedSuffix(deleted, unit, withDeleted);
        return out;
    }
    if (zero) {
        out = wxString::Format("Partition: -- %s used,", unit);
        if (form.merged) {
            out += wxString::Format(" -- %s available.", unit);
        } else {
            out += wxString::Format(" -- %s deleted,", unit);
            out += wxString::Format(" -- %s free.", unit);
        }
        return out;
    }
    out = wxString::Format("%s partition: %.1f %s used,", form.name, used, unit);
    if (form.merged) {
        out += wxString::Format(" %.1f %s available", deleted + free, unit);
        out += DeletedSuffix(deleted, unit, withDeleted);
        out += ".";
    } else {
        out += wxString::Format(" %.1f %s deleted,", deleted, unit);
        out += wxString::Format(" %.1f %s free.", free, unit);
    }
    return out;
}

wxString FormatCount(const SUsageForm& form, uint32_t used, uint32_t total)
{
    if (form.compact)
        return total == 0 ? wxString("-- / -- used") : wxString::Format("%u / %u used", used, total);
    return total == 0 ? wxString("Partition: --/-- used.")
                      : wxString::Format("%s partition: %u/%u used.", form.name, used, total);
}

// Passes zeros on purpose, since they select the "--" forms; the partition name does not appear in
// those.
wxString FormatResetUsage(const SUsageForm& form, bool locationCounted)
{
    if (locationCounted)
        return FormatCount(form, 0, 0);
    return FormatUsage(form, 0.0, 0.0, 0.0, "MB", false);
}

SUsageDisplay ComputeUsage(const SUsageForm& form, const Kivo::FileManager::SPartitionInfo& info,
                           const Kivo::Protocol::FileTransfer::CFileMap& files)
{
    SUsageDisplay out;
    out.hasDeletedSpace = info.m_usage.m_deletedBlocks > 0;
    if (info.IsCountedInFiles()) {
        const uint64_t used = files.GetCount();
        uint64_t capacity = 0;
        // Bounds the index into m_banks, and a negative bank count adds no capacity.
        const int32_t banks = std::min<int32_t>(std::max<int32_t>(info.m_bankCount, 0), int32_t(kMaxBanks));
        for (int32_t bank = 0; bank < banks; ++bank)
            capacity += info.m_banks[size_t(bank)].GetLocationCount();
        if (capacity != 0) {
            // Whole percent, rounded down and capped: 3 files in 128 locations give 300 / 128 = 2,
            // so the gauge reads 98 free and 2 used. The cap keeps 100 - percent from wrapping
            // below zero.
            const uint64_t percent = std::min<uint64_t>(used * 100 / capacity, 100);
            out.gauge = {double(100 - percent), 0.0, double(percent)};
        }
        out.text = FormatCount(form, uint32_t(used), uint32_t(capacity));
        out.toolTip = out.text;
        return out;
    }
    // Negative counters are read as 0, and the 64-bit type lets the three be added without
    // overflow.
    const uint64_t freeBlocks = uint32_t(std::max(info.m_usage.m_freeBlocks, 0));
    const uint64_t usedBlocks = uint32_t(std::max(info.m_usage.m_usedBlocks, 0));
    const uint64_t deletedBlocks = uint32_t(std::max(info.m_usage.m_deletedBlocks, 0));
    const uint64_t total = freeBlocks + usedBlocks + deletedBlocks;
    const double unitSize = info.m_blockSize;
    wxString unit = "MB";
    double divisor = 1048576.0;
    // The total picks one unit for all three values: 1000 blocks of 512 bytes are about 0.49 MB,
    // so they are shown as 500.0 KB. Exactly 1 MB stays in MB.
    if (unitSize * double(total) / 1048576.0 < 1.0) {
        unit = "KB";
        divisor = 1024.0;
    }
    const auto scaled = [&](uint64_t blocks) { return double(float(double(blocks) * unitSize / divisor)); };
    const double freeValue = scaled(freeBlocks);
    const double usedValue = scaled(usedBlocks);
    const double deletedValue = scaled(deletedBlocks);
    out.text = FormatUsage(form, usedValue, deletedValue, freeValue, unit, false);
    out.toolTip = FormatUsage(form, usedValue, deletedValue, freeValue, unit, true);
    // With a block size of 0 the scaled values are all 0, so the text has the "--" form and the
    // gauge must stay empty to match.
    if (total != 0 && info.m_blockSize != 0) {
        out.gauge = {double(freeBlocks) * 100.0 / double(total), double(deletedBlocks) * 100.0 / double(total),
                     double(usedBlocks) * 100.0 / double(total)};
    }
    return out;
}

// Each count is converted by itself, because adding the two as int first could overflow.
uint64_t GetAvailableBytes(const Kivo::FileManager::SPartitionInfo& info)
{
    return info.BlocksToBytes(info.m_usage.m_freeBlocks) + info.BlocksToBytes(info.m_usage.m_deletedBlocks);
}

// Without location counting, each watched start answers kShow and m_cancelShown is not touched.
// With it, the first start shows the button and a further one, before ready, error or disconnect
// resets the flag, answers kHide.
CCancelButtonRule::EAction CCancelButtonRule::OnStarted(int32_t command, bool reportsProgress)
{
    const bool transfer = command >= kCmdDownload && command <= kCmdDelete;
    const bool erase = (command == kCmdClean || command == kCmdFormat) && reportsProgress;
    if (!transfer && !erase)
        return EAction::kNone;
    if (!m_locationCounted)
        return EAction::kShow;
    const EAction action = m_cancelShown ? EAction::kHide : EAction::kShow;
    m_cancelShown = true;
    return action;
}

CCancelButtonRule::EAction CCancelButtonRule::OnCompleted(int32_t command, int32_t result, const wxString& text,
                                                          wxString& showNow)
{
    showNow.clear();
    const EAction action =
        (command >= kCmdDownload && command <= kCmdDelete && !m_locationCounted) ? EAction::kHide : EAction::kNone;
    // A successful begin or end command has no text to show. For location-counted partitions a
    // success text waits for OnReady, and a later one replaces it; a failure is shown at once.
    if (command > kCmdEnd || result != 0) {
        if (m_locationCounted && result == 0)
            m_pendingMessage = text;
        else
            showNow = text;
    }
    return action;
}

// Ends a location-counted run: hides the button if the flag is set and hands out the held-back
// text once, clearing it so the next ready state does not repeat it.
CCancelButtonRule::EAction CCancelButtonRule::OnReady(wxString& showNow)
{
    showNow.clear();
    if (!m_locationCounted)
        return EAction::kHide;
    EAction action = EAction::kNone;
    if (m_cancelShown) {
        action = EAction::kHide;
        m_cancelShown = false;
    }
    showNow = m_pendingMessage;
    m_pendingMessage.clear();
    return action;
}

CCancelButtonRule::EAction CCancelButtonRule::OnError()
{
    // Only the location-counted case is handled here; otherwise the button is hidden by
    // OnCompleted or OnReady.
    if (m_locationCounted && m_cancelShown) {
        m_cancelShown = false;
        return EAction::kHide;
    }
    return EAction::kNone;
}

CCancelButtonRule::EAction CCancelButtonRule::OnDisconnected()
{
    m_cancelShown = false;
    return EAction::kHide;
}

SPendingDrop DecidePendingSelectionDrop(bool dualView, int activeList, const std::array<int32_t, 2>& shownBank,
                                        const std::array<bool, 2>& showingAll, const std::array<bool, 2>& hasPending)
{
    SPendingDrop out;
    if (!dualView) {
        out.dropSecond = true;
        return out;
    }
    // Two lists on different banks do not compete, so both keep their selections. Otherwise the
    // active list wins, but only if it has a pending selection: with both on bank 0, list 1 active
    // and both pending, the first is dropped.
    if (shownBank[0] != shownBank[1] && !showingAll[0] && !showingAll[1])
        return out;
    if (activeList == 1 && hasPending[1])
        out.dropFirst = true;
    else if (activeList != 1 && hasPending[0])
        out.dropSecond = true;
    return out;
}

}  // namespace Kivo::FileManager::View
