/*
 * Builds the file list's context menu from the selected rows, the view flags and the list options.
 * BuildContextMenu first walks the selection once to gather whether it holds files, their transfer
 * flags and the owner's dependency count, then appends entries in display order. Download queue
 * mode returns early with at most one entry. Otherwise, when files are selected in the dependency
 * view, RelinkMenus adds one submenu per dependency kind, unless the used by view puts its own
 * entries there.
 */
#include "kivo/filemanager/view/logic/ContextMenuModel.h"

#include "kivo/product/Partition.h"

namespace Kivo::FileManager::View {

namespace {

// The initialisers follow the member order of SMenuItem: id, label, enabled, separator, sub,
// isSubMenu.
SMenuItem Entry(int32_t id, const wxString& label, bool enabled) { return SMenuItem{id, label, enabled, false, {}, false}; }

SMenuItem Separator()
{
    SMenuItem s;
    s.separator = true;
    return s;
}

std::vector<SMenuItem> RelinkMenus(const std::vector<size_t>& selected, const SContextMenuInput& input)
{
    std::vector<SMenuItem> menus;
    const Kivo::Product::SDependencyInfo* info = input.dependencies;
    if (info == nullptr)
        return menus;
    // Capped at kMaxEntries so that a larger stored count cannot drive the loops past that many
    // entries.
    const uint32_t count = std::min<uint32_t>(info->m_count, Kivo::Product::SDependencyInfo::kMaxEntries);
    const auto text = [&](int32_t position) {
        if (selected.size() > 1)
            return wxString(wxS("(For entire selection)"));
        std::optional<wxString> t = input.dependencyText ? input.dependencyText(position) : std::nullopt;
        return t ? *t : wxString(wxS("No dep"));
    };
    for (size_t kind = 0; kind < info->m_names.size(); ++kind) {
        SMenuItem menu;
        menu.isSubMenu = true;
        menu.label = wxString::Format(wxS("Relink %s"), info->m_names[kind]);
        if (!info->m_hasLabels) {
            for (uint32_t p = 0; p < count; ++p)
                if (info->m_entries[p].m_nameIndex == int32_t(kind)) {
                    // The id carries the entry position, so position 2 becomes 25002. Only the
                    // first entry of this kind is listed.
                    menu.sub.push_back(Entry(kMenuRelinkEntryFirst + int32_t(p), text(int32_t(p)), true));
                    break;
                }
        } else {
            // With labels, entries come in label order, and each pair of kind and label lists its
            // first matching position at most once.
            for (size_t label = 0; label < info->m_labels.size(); ++label)
                for (uint32_t p = 0; p < count; ++p)
                    if (info->m_entries[p].m_nameIndex == int32_t(kind) &&
                        info->m_entries[p].m_labelIndex == int32_t(label)) {
                        menu.sub.push_back(Entry(kMenuRelinkEntryFirst + int32_t(p),
                                                 wxString::Format(wxS("%s:  %s"), info->m_labels[label],
                                                                  text(int32_t(p))),
                                                 true));
                        break;
                    }
        }
        menus.push_back(std::move(menu));
    }
    return menus;
}

}  // namespace

std::vector<SMenuItem> BuildContextMenu(CFileListModel& list, IFileListOwner* owner,
                                        const std::vector<size_t>& selected, const SContextMenuInput& input)
{
    const SViewSettings& view = list.GetView();
    const SListOptions& options = list.GetOptions();
    bool fileSelected = false;
    bool anyFlag = false;
    // Starts true and is cleared by the first file whose flag is not 1. With flags 1 and 0
    // selected, anyFlag is true and this is false, so the queue delete entry appears disabled.
    bool allQueued = true;
    int32_t depCount = 0;
    for (size_t r : selected) {
        CItem* item = list.GetRow(r);
        if (item == nullptr)
            continue;
        // Rows without a file are counted too, since Restore depends on this total and not on
        // fileSelected.
        if (owner) {
            wxString t;
            int32_t c = 0;
            owner->GetDependencyText(t, *item, c);
            depCount += c;
        }
        if (!item->IsFile())
            continue;
        fileSelected = true;
        anyFlag = anyFlag || item->GetTransferFlag() != 0;
        allQueued = allQueued && item->GetTransferFlag() == 1;
    }

    std::vector<SMenuItem> menu;
    if (list.IsDownloadQueueMode()) {
        if (anyFlag)
            menu.push_back(Entry(kMenuDeleteFromQueue, wxS("Delete From Download Queue"), allQueued));
        else if (options.canDelete)
            menu.push_back(Entry(kMenuDelete, wxS("Delete"), fileSelected && list.CanDeleteSelection(selected)));
        return menu;
    }
    if (view.Flag(SViewSettings::kSelectInInstrument)) {
        menu.push_back(Entry(kMenuSelectInInstrument, wxS("Select In Instrument"), fileSelected));
        menu.push_back(Separator());
    }
    if (view.Extra(SViewSettings::kUploadDownload))
        menu.push_back(Entry(kMenuUpload, wxS("Upload..."), fileSelected));
    if (view.Flag(SViewSettings::kDependencyTexts))
        menu.push_back(Entry(kMenuUploadToBundle, wxS("Upload To Bundle..."), fileSelected));
    // Download is the opposite of Upload: it is enabled for an empty selection or one without a
    // file, and disabled once a file is selected.
    if (view.Extra(SViewSettings::kUploadDownload))
        menu.push_back(Entry(kMenuDownload, wxS("Download..."), selected.empty() || !fileSelected));
    menu.push_back(Entry(kMenuRestore, wxS("Restore"), depCount > 0));
    bool separated = false;
    if (view.Flag(SViewSettings::kUsedByOthers)) {
        menu.push_back(Separator());
        separated = true;
        // GetRow is tested before IsFile because it can return null, as the loop above allows for.
        const bool one = selected.size() == 1 && list.GetRow(selected[0]) && list.GetRow(selected[0])->IsFile();
        menu.push_back(Entry(kMenuSubstitute, wxS("Substitute..."), one));
        menu.push_back(Entry(kMenuRelink, wxS("Relink ") + input.relinkPlural + wxS(" using this ") + input.relinkNoun +
                                              wxS("..."),
                             list.CanRelinkSelection(selected) && fileSelected));
    } else if (view.Flag(SViewSettings::kDependencyTexts) && fileSelected) {
        menu.push_back(Separator());
        separated = true;
        for (SMenuItem& sub : RelinkMenus(selected, input))
            menu.push_back(std::move(sub));
    }
    if (options.canRename) {
        // The branches above may already have opened this group, so the separator is added only if
        // they did not.
        if (!separated)
            menu.push_back(Separator());
        menu.push_back(Entry(kMenuRename, wxS("Rename..."), fileSelected));
    }
    if (view.Extra(SViewSettings::kDuplicate))
        menu.push_back(Entry(kMenuDuplicate, wxS("Duplicate"), fileSelected));
    if (options.canDelete) {
        menu.push_back(Separator());
        menu.push_back(Entry(kMenuDelete, wxS("Delete"), fileSelected));
    }
    return menu;
}

}  // namespace Kivo::FileManager::View
