/*
 * Turns space requirements, given per partition name, into suggested deletions and then into the
 * texts of a page. PrepareAutoDelete has to run before PlanAutoDelete: the first gathers the
 * candidates of each partition that is too full, the second picks among them. Both apply the same
 * test, so they work on the same partitions as long as the requirements and usage stay the same.
 * CAutoDeletePageModel keeps only the mode and two nouns; its Recalculate reads the plan afresh on
 * each call and returns a complete view.
 */
#include "kivo/filemanager/util/autodelete/AutoDeletePlan.h"

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelAccess.h"

namespace Kivo::FileManager::Util {

namespace {

// Only a text that holds the separator is cut.
wxString CapitalizeEach(const wxString& text, const wxString& separator)
{
    // Capitalising an uncut text as one piece would undo an earlier pass: "Piano/Sample" without a
    // space would come back as "Piano/sample".
    if (text.find(separator) == wxString::npos)
        return text;
    wxString joined;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        // The piece after the last separator may be empty and is then added as it is, so "a/"
        // gives "A/".
        joined += CapitalizeFirst(text.substr(start, at == wxString::npos ? wxString::npos : at - start));
        if (at == wxString::npos)
            break;
        joined += separator;
        start = at + separator.length();
    }
    return joined;
}

// Index of the command's partition with that name; -1 when there is none.
int32_t IndexByName(ICommandEx& command, const wxString& name)
{
    // The comparison is case-sensitive and the first match wins.
    const int32_t count = command.GetPartitionCount();
    for (int32_t i = 0; i < count; ++i)
        if (command.GetPartitionConst(i).GetName() == name)
            return i;
    return -1;
}

}  // namespace

wxString CapitalizeFirst(const wxString& text)
{
    if (text.empty())
        return text;
    return text.Left(1).Upper() + text.Mid(1).Lower();
}

wxString CapitalizePieces(const wxString& text)
{
    // The order shows in the result: for "piano/sample lib" the slash pass gives "Piano/Sample
    // lib", then the space pass treats "Piano/Sample" as one piece and lowers its second capital
    // again.
    return CapitalizeEach(CapitalizeEach(CapitalizeFirst(text), "/"), " ");
}

wxString FormatShortfallLines(const CSuggestedFileList& plan, ICommandEx* command)
{
    if (plan.GetCount() == 0)
        return {};
    ICommandEx* through = command ? command : plan.GetCommand();
    wxString lines;
    for (uint32_t id : plan.GetShortPartitions()) {
        const int32_t index = FindPartitionIndexById(through, id);
        // When the command has no partition with this id, or there is no command, the id itself
        // serves as the model's index.
        const wxString name = ModelPartition(index >= 0 ? index : int32_t(id)).GetName();
        const auto shortfall = plan.GetShortfalls().find(id);
        const int64_t bytes = shortfall == plan.GetShortfalls().end() ? 0 : shortfall->second;
        if (!lines.empty())
            lines += "\n";
        lines += wxString::Format("%s: %.1f MB", CapitalizeFirst(name), double(bytes) / 1048576.0);
    }
    return lines;
}

bool IsBytePartition(const CPartition& partition)
{
    return !partition.GetDescriptor().IsCountedInFiles();
}

int64_t PartitionSize(const CPartition& partition)
{
    // With blocks of 4096 bytes, 10 free, 5 deleted and 85 used, this gives 15 * 4096 + 85 * 4096
    // = 409600. A negative used count is read as 0.
    return CSuggestedFileList::AvailableSpace(partition) +
           int64_t(std::max(partition.GetUsage().m_usedBlocks, 0)) * int64_t(partition.GetDescriptor().m_blockSize);
}

void PrepareAutoDelete(CSuggestedFileList& plan, ICommandEx& command,
                       const Kivo::FileManager::Feature::CPartitionAmounts& required,
                       const std::set<wxString>& protectedNames)
{
    plan.Clear();
    for (const auto& [name, amount] : required.Get()) {
        const int32_t index = IndexByName(command, name);
        if (index < 0)
            continue;
        const CPartition& partition = command.GetPartitionConst(index);
        // AvailableSpace reads negative block counts as 0, so the cast does not turn them into a
        // huge unsigned number.
        if (IsBytePartition(partition) && amount > uint64_t(CSuggestedFileList::AvailableSpace(partition)))
            plan.AnalyzePartition(&command, partition, protectedNames);
    }
}

void PlanAutoDelete(CSuggestedFileList& plan, ICommandEx& command,
                    const Kivo::FileManager::Feature::CPartitionAmounts& required,
                    const std::set<const Kivo::Protocol::FileTransfer::CFile*>& disregard, wxArrayString& problems)
{
    for (const auto& [name, amount] : required.Get()) {
        const int32_t index = IndexByName(command, name);
        if (index < 0)
            continue;
        const CPartition& partition = command.GetPartitionConst(index);
        // The exact opposite of the test in PrepareAutoDelete, so a partition that was not
        // analysed there is not built here.
        if (!IsBytePartition(partition) || amount <= uint64_t(CSuggestedFileList::AvailableSpace(partition)))
            continue;
        const int64_t size = PartitionSize(partition);
        // A requirement equal to the whole partition is already reported as too big; the messages
        // gather in problems, one for each such partition.
        if (amount >= uint64_t(size)) {
            problems.Add(wxString::Format("The Bundle does not fit in this product: %s partition is not big enough. "
                                          "The Bundle contains %.1f MB, but partition size is %.1f MB",
                                          name, double(amount) / 1048576.0, double(size) / 1048576.0));
        }
        // Runs even after a problem was added, so the plan still holds the shortfall and the picks
        // that the page shows.
        plan.Build(partition, disregard, int64_t(amount));
    }
}

CAutoDeletePageModel::CAutoDeletePageModel(int32_t mode, const wxString& itemNoun, const wxString& dependencyNoun)
    : m_mode(mode), m_item(CapitalizePieces(itemNoun)), m_dependency(CapitalizePieces(dependencyNoun))
{
}

wxString CAutoDeletePageModel::GetHeading() const
{
    return m_mode == kAutoDeleteWizard ? m_item + " Bundle Download"
                                       : wxString("Additional free memory required on your Vask Keyboard");
}

wxString CAutoDeletePageModel::GetOptionLabel(int option) const
{
    // Only option 1 is tested for; any other number gets the label of the second option.
    if (m_mode == kAutoDeleteWizard) {
        return option == 1 ? wxString::Format("Download %ss only and restore manually", m_item)
                           : wxString::Format("Automatically remove %s and download complete Bundle", m_dependency);
    }
    return option == 1 ? wxString::Format("Manually remove %s", m_dependency)
                       : wxString::Format("Automatically remove the suggested %s", m_dependency);
}

SAutoDeleteView CAutoDeletePageModel::Recalculate(const ISuggestedFileList* plan, bool option1Selected, int pageWidth,
                                                  int border, ICommandEx* command) const
{
    SAutoDeleteView view;
    // A null plan also ends up here as a null list, and the caller gets the default view with
    // m_changed false.
    const auto* list = dynamic_cast<const CSuggestedFileList*>(plan);
    if (!list || list->GetCount() == 0)
        return view;
    view.m_changed = true;
    const bool wizard = m_mode == kAutoDeleteWizard;
    const bool uncovered = list->HasUncoveredShortfall();
    // In the wizard, option 1 leaves out the dependencies, so a shortfall that deletions cannot
    // cover does not count against it. This value steers the icon and texts only; m_canProceed
    // looks at the shortfall alone.
    const bool ok = !uncovered || (wizard && option1Selected);

    const wxString title =
        wizard ? wxString("Additional free space is needed on your Vask Keyboard in order to download the Bundle "
                          "contents")
               : wxString::Format("Additional free space is needed on your Vask Keyboard in order to restore the "
                                  "selected %ss:",
                                  m_item);
    const wxString amounts = FormatShortfallLines(*list, command);
    wxString instruction;
    if (wizard) {
        instruction = option1Selected
                          ? wxString::Format("Download only the %ss included in the Bundle and manually Restore the %ss",
                                             m_item, m_item)
                          : wxString::Format("Delete content suggested in the Auto Delete List and download the %s and "
                                             "%ss contained in the Bundle",
                                             m_dependency, m_item);
    } else {
        instruction = option1Selected
                          ? wxString::Format("Manually remove %s until enough free memory is available. Then restart "
                                             "the Restore process",
                                             m_dependency)
                          : wxString::Format("Automatically remove the the content suggested in the Auto Delete List "
                                             "and download the required %s",
                                             m_dependency);
    }
    wxString capacity;
    if (uncovered) {
        capacity =
            wizard ? wxString::Format("The total size of the %s included in the Bundle exceeds the capacity of your "
                                      "Vask Keyboard",
                                      m_dependency)
                   : wxString::Format("The total size of the %s required for restoring the selected %ss exceeds the "
                                      "capacity of your Vask Keyboard\n\nTo resolve this, press Cancel and use the "
                                      "Relink function to manually select smaller options for the missing %s from the "
                                      "Vask Sound Library",
                                      m_dependency, m_item, m_dependency);
    }
    view.m_icon = ok ? kIconHint : kIconWarning;
    // For a page 600 wide with a border of 10, the title wraps at 440 and the instruction at 480.
    view.m_titleWrap = pageWidth - 160;
    view.m_instructionWrap = pageWidth - 2 * border - 100;
    // The wizard keeps its title and options in both cases and puts the capacity text in place of
    // the instruction, so the user can still switch to option 1.
    if (wizard) {
        view.m_title = title;
        view.m_amounts = amounts;
        view.m_instruction = ok ? instruction : capacity;
    } else if (ok) {
        view.m_title = title;
        view.m_amounts = amounts;
        view.m_instruction = instruction;
    } else {
        // In restore mode neither option helps when the shortfall stays uncovered, so the capacity
        // text takes the title's place and the options are switched off. The amounts are filled in
        // but marked as hidden.
        view.m_title = capacity;
        view.m_amounts = amounts;
        view.m_amountsShown = false;
        view.m_optionsEnabled = false;
        view.m_instructionShown = false;
    }
    view.m_canProceed = !uncovered;
    return view;
}

}  // namespace Kivo::FileManager::Util
