#pragma once
// The sound-library panel without a display: size and progress texts, a row's status,
// bold state and version mark, the chosen file, the search filter, the sync decision,
// the sort order and header marks, the size variants, and the command rules (targets,
// space check, per-row steps, messages).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/util/Restore.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"
#include "kivo/soundlibrary/LibraryTypes.h"

namespace Kivo::FileManager::View {

// "Piano" and "Samp Lib".
bool IsLibraryPartition(const wxString& partitionName);

// Download size of a file: "%ld MB" above 1024 kB, else "%ld kB" (kB of 1024 bytes).
wxString SizeText(int64_t bytes);
// Received amount: "1.5 MB" above 1000 kB (a MB of 1000 kB), else "%ld kB".
wxString FormatBytes(int64_t bytes);

// What the library and the panel's helper know about a row's chosen file.
struct SLibraryRowState {
    bool cached = false;
    bool onInstrument = false;
    bool queued = false;
    bool downloading = false;
    int64_t received = 0;
    int64_t total = -1;  // below 1: unknown
    bool done = false;
    bool failed = false;
    bool updateAvailable = false;
};

// Empty, "Queued", "Downloading... (n%)", "Downloading... <FormatBytes>", "Download Done"
// or "Download Fail"; each later state wins.
wxString LibraryStatusText(const SLibraryRowState& state);
// Bold while queued or downloading.
bool IsLibraryRowBold(const SLibraryRowState& state);
// The version with "*" when an update exists and the file is not on the instrument.
wxString LibraryVersionText(const wxString& version, const SLibraryRowState& state);

// The first file on the instrument, else 0.
size_t ChooseLibraryFile(const Kivo::SoundLibrary::SItem& item, const std::function<bool(const wxString&)>& onInstrument);
// The key of a row: its chosen file's URL; empty when the index is out of range.
wxString LibraryRowKey(const Kivo::SoundLibrary::SItem& item, size_t chosen);

// Lower-case substring test on UTF-8 bytes; an empty search keeps everything.
bool MatchesLibrarySearch(const wxString& search, const wxString& name);

// A bank as the host names it.
struct SLibraryHostBank {
    wxString name;
    int16_t categoryX = 0;
    int16_t categoryY = 0;
};

// What the panel last built from.
struct SLibraryBuildKey {
    int32_t deviceId = -1;
    wxString partitionName;
    std::vector<SLibraryHostBank> banks;
};

enum class ELibrarySync { kHide, kRefresh, kRebuild };
// Hidden for a non-library partition with an instrument connected; rows refreshed when
// device, partition and every bank's category pair are equal (names are not compared);
// rebuilt otherwise. `built` is empty before the first build.
ELibrarySync PlanLibrarySync(const std::optional<SLibraryBuildKey>& built, const SLibraryBuildKey& host,
                             bool connected);

// The sort values of a row.
struct SLibrarySortRow {
    bool cached = false;
    bool onInstrument = false;
    wxString name;
    wxString version;
    wxString sizeDescription;
    int64_t size = 0;
    wxString status;
};

// Column clicks: a new column sorts ascending, the same column again flips.
class CLibrarySort {
public:
    void Click(int32_t column);
    int32_t GetColumn() const { return m_column; }
    bool IsAscending() const { return m_ascending; }
    // a before b in the current order.
    bool Before(const SLibrarySortRow& a, const SLibrarySortRow& b) const;
    // Every title loses a trailing "▴" or "▾"; the sorted column gets its mark.
    std::vector<wxString> MarkTitles(const std::vector<wxString>& titles) const;

private:
    int32_t m_column = 0;
    bool m_ascending = true;
};
// Three-way comparison of one column (0..6); other columns compare equal.
int32_t CompareLibraryRows(int32_t column, const SLibrarySortRow& a, const SLibrarySortRow& b);

// The size panel's buttons for the one selected item ("%s - %s", at most five); empty
// when the panel stays hidden (one file with an empty size description, or no files).
std::vector<wxString> LibrarySizeButtons(const Kivo::SoundLibrary::SItem& item);
// The "Select Size" entries ("%s %s"); empty when the item has one file or none. Only
// the first ten can be chosen.
std::vector<wxString> LibrarySizeMenu(const Kivo::SoundLibrary::SItem& item);
constexpr int32_t kLibrarySizeMenuFirst = 31000;
constexpr int32_t kLibrarySizeMenuLast = 31009;
constexpr size_t kLibrarySizeButtons = 5;
// The chosen file for a size button: the variant itself, 0 from the sixth on.
size_t LibrarySizeButtonChoice(size_t variant);

using Kivo::Protocol::FileTransfer::SFileLocation;

// The targets of a transfer of `rowCount` sounds: selected empty slots in order, padded
// with unset locations; only occupied slots selected gives all unset. Empty optional:
// occupied and empty slots are mixed.
std::optional<std::vector<SFileLocation>> PlanTransferTargets(size_t occupiedCount,
                                                              const std::vector<SFileLocation>& selectedSlots,
                                                              size_t rowCount);
// The space message when available < needed, else empty. 64-bit throughout.
wxString CheckTransferSpace(uint64_t available, uint64_t needed);

enum class ELibraryTransferStep { kSkip, kTransferCached, kRequestDownload };
ELibraryTransferStep PlanTransferStep(bool onInstrument, bool cached);

// The menu's enabled states over the selected rows.
struct SLibraryMenuState {
    bool cacheEnabled = false;
    bool transferEnabled = false;
    bool substituteEnabled = false;
};
SLibraryMenuState PlanLibraryMenu(const std::vector<SLibraryRowState>& selected, bool connected, bool hasCtrl,
                                  size_t ctrlSelectionCount);

// The panel's texts.
wxString LibraryTransferBusyText(const wxString& modelName);
wxString LibrarySubstituteBusyText(const wxString& modelName);
wxString LibrarySubstituteSelectText(const wxString& modelName);
using Kivo::FileManager::Util::LibraryRestoreErrorText;
extern const char* const kLibrarySelectToTransfer;
extern const char* const kLibraryNoInstrument;
extern const char* const kLibraryMixedSlots;
extern const char* const kLibraryAllOnInstrument;
extern const char* const kLibraryTransferError;
extern const char* const kLibraryAllCached;

}  // namespace Kivo::FileManager::View
