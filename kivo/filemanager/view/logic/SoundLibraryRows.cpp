/*
 * Turns what is known about sound-library items into the texts and decisions a panel needs,
 * without touching a window. The index that ChooseLibraryFile returns is the one LibraryRowKey
 * takes, and the flags in SLibraryRowState drive the status, bold, version and menu results.
 * CLibrarySort is the one holder of changing state: Click sets its column and direction, and
 * Before applies them to the result of CompareLibraryRows. The transfer functions are separate
 * checks that answer with a step, a target list or a message, where an empty message means there
 * is enough space.
 */
#include "kivo/filemanager/view/logic/SoundLibraryRows.h"

#include <algorithm>
#include <string>

namespace Kivo::FileManager::View {

namespace {

// Both marks are single characters, so MarkTitles can strip either with one RemoveLast call.
const wxString kUp = wxString::FromUTF8("\xE2\x96\xB4");
const wxString kDown = wxString::FromUTF8("\xE2\x96\xBE");

// Needs only operator<, so it serves flags, numbers and strings alike. Since false < true,
// ascending order puts rows with a cleared flag first: Three(false, true) is -1.
template <typename T>
int32_t Three(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

const char* const kLibrarySelectToTransfer =
    "Select at least 1 file in the Sound Library that you want to transfer to the keyboard";
const char* const kLibraryNoInstrument = "No instrument is connected";
const char* const kLibraryMixedSlots =
    "Mixing empty and occupied slots on keyboard is not valid as targets for file transfer";
const char* const kLibraryAllOnInstrument = "All selected files already exist on instrument";
const char* const kLibraryTransferError = "Unable to transfer files to instrument";
const char* const kLibraryAllCached = "All files already cached locally";

bool IsLibraryPartition(const wxString& partitionName)
{
    return partitionName == "Piano" || partitionName == "Samp Lib";
}

wxString SizeText(int64_t bytes)
{
    const int64_t k = bytes / 1024;
    // The test is strict, so 1048576 bytes (k = 1024) still reads "1024 kB", while 1049600 bytes
    // (k = 1025) reads "1 MB" with the fraction dropped.
    if (k > 1024)
        return wxString::Format("%lld %s", static_cast<long long>(bytes / 1048576), "MB");
    return wxString::Format("%lld %s", static_cast<long long>(k), "kB");
}

wxString FormatBytes(int64_t bytes)
{
    const int64_t k = bytes / 1024;
    // The single decimal is cut, not rounded: 2046976 bytes give k = 1999, then 1999 / 1000 = 1
    // and 999 / 100 = 9, so the text is "1.9 MB".
    if (k > 1000) {
        wxString decimal = ".";
        decimal << static_cast<long long>((k % 1000) / 100);
        return wxString::Format("%lld%s %s", static_cast<long long>(k / 1000), decimal, "MB");
    }
    return wxString::Format("%lld %s", static_cast<long long>(k), "kB");
}

wxString LibraryStatusText(const SLibraryRowState& state)
{
    wxString text;
    if (state.queued)
        text = "Queued";
    if (state.downloading) {
        // This test also keeps the division below away from zero. Multiplying first preserves the
        // integer percentage: 300 of 1200 bytes is 30000 / 1200 = 25, whereas 300 / 1200 would
        // already be 0.
        if (state.total >= 1)
            text = wxString::Format("Downloading... (%d%%)", int(state.received * 100 / state.total));
        else
            text = "Downloading... " + FormatBytes(state.received);
    }
    if (state.done)
        text = "Download Done";
    if (state.failed)
        text = "Download Fail";
    return text;
}

bool IsLibraryRowBold(const SLibraryRowState& state)
{
    return state.queued || state.downloading;
}

wxString LibraryVersionText(const wxString& version, const SLibraryRowState& state)
{
    if (!state.onInstrument && state.updateAvailable)
        return version + "*";
    return version;
}

// Stops at the first hit, so the order of item.files decides between several installed variants. A
// result of 0 also stands for "no match" and for an empty file list, so it does not prove that the
// file is on the instrument or exists; LibraryRowKey checks the range for that reason.
size_t ChooseLibraryFile(const Kivo::SoundLibrary::SItem& item, const std::function<bool(const wxString&)>& onInstrument)
{
    for (size_t i = 0; i < item.files.size(); ++i)
        if (onInstrument(item.files[i].url))
            return i;
    return 0;
}

wxString LibraryRowKey(const Kivo::SoundLibrary::SItem& item, size_t chosen)
{
    return chosen < item.files.size() ? item.files[chosen].url : wxString();
}

bool MatchesLibrarySearch(const wxString& search, const wxString& name)
{
    if (search.empty())
        return true;
    // Both sides are lowered before the conversion, so case folding works on characters and not on
    // single UTF-8 bytes.
    const std::string needle(search.Lower().utf8_str());
    const std::string hay(name.Lower().utf8_str());
    return hay.find(needle) != std::string::npos;
}

ELibrarySync PlanLibrarySync(const std::optional<SLibraryBuildKey>& built, const SLibraryBuildKey& host, bool connected)
{
    // Without a connection the partition name does not hide anything; the decision then falls to
    // the comparisons below.
    if (!IsLibraryPartition(host.partitionName) && connected)
        return ELibrarySync::kHide;
    // Testing `built` first keeps the later dereferences valid, and the size comparison must
    // precede the loop, which indexes both bank lists with the same i.
    if (!built || built->deviceId != host.deviceId || built->partitionName != host.partitionName ||
        built->banks.size() != host.banks.size())
        return ELibrarySync::kRebuild;
    for (size_t i = 0; i < host.banks.size(); ++i)
        if (built->banks[i].categoryX != host.banks[i].categoryX ||
            built->banks[i].categoryY != host.banks[i].categoryY)
            return ELibrarySync::kRebuild;
    return ELibrarySync::kRefresh;
}

int32_t CompareLibraryRows(int32_t column, const SLibrarySortRow& a, const SLibrarySortRow& b)
{
    switch (column) {
    case 0:
        return Three(a.cached, b.cached);
    case 1:
        return Three(a.onInstrument, b.onInstrument);
    case 2:
        return Three(a.name, b.name);
    case 3:
        return Three(a.version, b.version);
    case 4:
        return Three(a.sizeDescription, b.sizeDescription);
    case 5:
        return Three(a.size, b.size);
    case 6:
        return Three(a.status, b.status);
    default:
        return 0;
    }
}

void CLibrarySort::Click(int32_t column)
{
    // Worked out before m_column is overwritten, because it depends on the old column. From the
    // initial state (column 0, ascending), a click on 2 sorts ascending and a second one
    // descending, while a first click on 0 gives descending at once.
    m_ascending = column != m_column ? true : !m_ascending;
    m_column = column;
}

bool CLibrarySort::Before(const SLibrarySortRow& a, const SLibrarySortRow& b) const
{
    // Both directions use a strict test, so equal rows answer false either way. Negating the
    // ascending test for descending order would place equal rows before each other and break the
    // ordering that std::sort requires.
    const int32_t order = CompareLibraryRows(m_column, a, b);
    return m_ascending ? order < 0 : order > 0;
}

std::vector<wxString> CLibrarySort::MarkTitles(const std::vector<wxString>& titles) const
{
    std::vector<wxString> out;
    for (size_t i = 0; i < titles.size(); ++i) {
        wxString title = titles[i];
        // Removing the old mark first lets already marked titles be passed back in; otherwise
        // marks would pile up with each click.
        if (title.EndsWith(kUp) || title.EndsWith(kDown))
            title.RemoveLast();
        if (int32_t(i) == m_column)
            title += m_ascending ? kUp : kDown;
        out.push_back(title);
    }
    return out;
}

std::vector<wxString> LibrarySizeButtons(const Kivo::SoundLibrary::SItem& item)
{
    std::vector<wxString> out;
    // A single file that has a size description still gets its button, unlike in LibrarySizeMenu,
    // which needs two files.
    if (item.files.empty() || (item.files.size() == 1 && item.files[0].sizeDescription.empty()))
        return out;
    for (size_t i = 0; i < item.files.size() && i < kLibrarySizeButtons; ++i)
        out.push_back(wxString::Format("%s - %s", item.files[i].sizeDescription, SizeText(item.files[i].size)));
    return out;
}

std::vector<wxString> LibrarySizeMenu(const Kivo::SoundLibrary::SItem& item)
{
    std::vector<wxString> out;
    if (item.files.size() < 2)
        return out;
    for (const auto& file : item.files)
        out.push_back(wxString::Format("%s %s", file.sizeDescription, SizeText(file.size)));
    return out;
}

size_t LibrarySizeButtonChoice(size_t variant)
{
    return variant >= kLibrarySizeButtons ? 0 : variant;
}

std::optional<std::vector<SFileLocation>> PlanTransferTargets(size_t occupiedCount,
                                                              const std::vector<SFileLocation>& selectedSlots,
                                                              size_t rowCount)
{
    // Only "none occupied" and "all occupied" pass: 1 occupied among 3 selected slots is refused.
    if (occupiedCount != 0 && occupiedCount != selectedSlots.size())
        return std::nullopt;
    std::vector<SFileLocation> targets;
    if (occupiedCount == 0)
        targets = selectedSlots;
    // Padding only ever lengthens the list. Two empty slots for five rows give two real targets
    // and three unset ones; four slots for one row stay four, so the result can be longer than
    // rowCount.
    if (targets.size() < rowCount)
        targets.resize(rowCount, SFileLocation(-1, -1, -1));
    return targets;
}

wxString CheckTransferSpace(uint64_t available, uint64_t needed)
{
    // Bytes are compared, but the message shows whole units of 1048576 bytes, rounded down.
    if (available >= needed)
        return {};
    return wxString::Format("Not enough available space in partition. %llu MB free. %llu MB required",
                            static_cast<unsigned long long>(available >> 20),
                            static_cast<unsigned long long>(needed >> 20));
}

ELibraryTransferStep PlanTransferStep(bool onInstrument, bool cached)
{
    // Presence on the instrument is tested first, so a cached file that is already there is
    // skipped as well.
    if (onInstrument)
        return ELibraryTransferStep::kSkip;
    return cached ? ELibraryTransferStep::kTransferCached : ELibraryTransferStep::kRequestDownload;
}

SLibraryMenuState PlanLibraryMenu(const std::vector<SLibraryRowState>& selected, bool connected, bool hasCtrl,
                                  size_t ctrlSelectionCount)
{
    // One row that lacks the flag is enough to enable the command. std::all_of is true for an
    // empty range, so with nothing selected both caching and transfer come out disabled.
    const bool allCached = std::all_of(selected.begin(), selected.end(), [](const auto& s) { return s.cached; });
    const bool allOn = std::all_of(selected.begin(), selected.end(), [](const auto& s) { return s.onInstrument; });
    SLibraryMenuState state;
    state.cacheEnabled = !allCached;
    state.transferEnabled = connected && !allOn;
    state.substituteEnabled = connected && selected.size() == 1 && hasCtrl && ctrlSelectionCount == 1;
    return state;
}

wxString LibraryTransferBusyText(const wxString& modelName)
{
    return wxString::Format("Transfer file not available. %s is busy", modelName);
}

wxString LibrarySubstituteBusyText(const wxString& modelName)
{
    return wxString::Format("Substitute not available. %s is busy", modelName);
}

wxString LibrarySubstituteSelectText(const wxString& modelName)
{
    return wxString::Format("Select 1 file in Sound Library and 1 file on %s to substitute sounds", modelName);
}

}  // namespace Kivo::FileManager::View
