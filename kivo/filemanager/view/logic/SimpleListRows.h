#pragma once
// The rows of the plain file list, computed from the file manager's partition models: a
// partition's files, the users of a file or the dependencies of a file. Rows hold their
// location by value, so a later change of the model cannot make them point elsewhere.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

struct SSimpleListOptions {
    SSimpleListOptions() = default;
    explicit SSimpleListOptions(int32_t listMode) : mode(listMode) {}
    // 0 or 2: single selection; 1: embedded (display only); other: multiple selection.
    int32_t mode = 0;
    bool showBank = true;
    bool showSize = false;
    bool showCategory = false;
    bool showInfo = false;
};

struct SSimpleRow {
    int32_t image = -1;
    wxString slot, bank, loc, name, size, category, info;
    std::optional<SFileLocation> location;
    bool highlight = false;
    // Dependency fills: the index of the dependency in the file's list; -1 otherwise.
    int32_t dependencyIndex = -1;
};

struct SSimpleFill {
    std::vector<SSimpleRow> rows;  // in the order shown
    bool lookupError = false;
    bool slotLabels = false;
    wxString slotTitle = wxS("Slot");
    int32_t count = 0;
};

// The users look-up; Util::GetUsers unless a test replaces it.
using TUsersLookup = std::function<int32_t(const SFileLocation&, TLocations&)>;

// A partition icon map: the model's image index of a partition, asked once. Its owner keeps
// it as long as the icons should stay the same.
class CPartitionImages {
public:
    using TLookup = std::function<int32_t(int32_t partition)>;
    // Without a look-up: the model's.
    explicit CPartitionImages(TLookup lookup = {});

    int32_t Get(int32_t partition);
    void Clear() { m_images.clear(); }

private:
    TLookup m_lookup;
    std::map<int32_t, int32_t> m_images;
};

struct SSimpleFillContext {
    ICommandEx* command = nullptr;
    TUsersLookup users;                  // empty: Util::GetUsers over command
    CPartitionImages* images = nullptr;  // the list's icon map; null: the model asked each time
};

// size + overhead rounded up to a whole multiple of unit; unit 0 rounds nothing.
uint64_t RoundToUnit(uint64_t size, uint64_t unit, uint64_t overhead);

SSimpleFill BuildPartitionRows(const SSimpleFillContext& context, int32_t partition, const SSimpleListOptions& options);
// mode 1: the files that use file; any other mode: its dependencies.
SSimpleFill BuildFileRows(const SSimpleFillContext& context, const CFile& file, int32_t mode,
                          const SSimpleListOptions& options);

}  // namespace Kivo::FileManager::View
