#pragma once
// The instrument file list's context menu as data: entries with ids, separators, enabled
// states and the relink sub-menus; the window shows it through the popup-menu seam.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/view/logic/FileListModel.h"

namespace Kivo::Product {
struct SDependencyInfo;
}

namespace Kivo::FileManager::View {

enum EFileListMenuId : int32_t {
    kMenuUpload = 20020,
    kMenuDelete = 20021,
    kMenuRename = 20022,
    kMenuDownload = 20023,
    kMenuSelectInInstrument = 20024,
    kMenuDeleteFromQueue = 20027,
    kMenuSubstitute = 20028,
    kMenuRelink = 20029,
    kMenuUploadToBundle = 20031,
    kMenuDuplicate = 20032,
    kMenuRestore = 20033,
    kMenuRelinkEntryFirst = 25000,
};

struct SMenuItem {
    int32_t id = 0;  // 0 for a separator and a sub-menu
    wxString label;
    bool enabled = true;
    bool separator = false;
    std::vector<SMenuItem> sub;
    bool isSubMenu = false;
    bool operator==(const SMenuItem&) const = default;
};

struct SContextMenuInput {
    // "Relink " + plural + " using this " + noun + "..."
    wxString relinkPlural = wxS("programs");
    wxString relinkNoun = wxS("sound");
    // The dependency description of the partition's descriptor, or null.
    const Kivo::Product::SDependencyInfo* dependencies = nullptr;
    // The first selected file's dependency text at a position; empty past its list.
    std::function<std::optional<wxString>(int32_t position)> dependencyText;
};

std::vector<SMenuItem> BuildContextMenu(CFileListModel& list, IFileListOwner* owner,
                                        const std::vector<size_t>& selected, const SContextMenuInput& input);

}  // namespace Kivo::FileManager::View
