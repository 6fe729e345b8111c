// The librarian's file texts (dependencies, users, categories) and the commands on its
// selection: delete, duplicate, download, select, upload and rename, with the selection's
// dependencies kept for the other windows.
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/view/ui/DlgRename.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::CFile;

// --- file texts ----------------------------------------------------------------------

void CLibrarianCtrl::GetDependencyText(wxString& out, const CItem& item, int32_t& count)
{
    // Both outputs are reset first, so an early return leaves an empty text and a count of 0. On
    // success, count is the number of missing dependencies plus, when the option below is on, the
    // number of found ones that are themselves incomplete.
    out.clear();
    count = 0;
    if (!IsEnabled() || m_commandEx == nullptr || !item.IsFile())
        return;
    // A failure already recorded in the item is reported with count 1 and without another look-up.
    if (item.GetValidity() == Kivo::Protocol::FileTransfer::kDepsFailed) {
        count = 1;
        out = "An error occured while retrieving dependencies.";
        return;
    }
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    Kivo::Protocol::FileTransfer::TDepList found;
    Kivo::Protocol::FileTransfer::TDepList missing;
    // Results of 2 and above are failures, while 0 and 1 both go on with the two lists. In the
    // failure case count stays 0 although there is a text.
    if (Kivo::FileManager::Util::SplitDependencies(ref, item, found, missing) >= 2) {
        out = "An error occured retrieving file info.";
        return;
    }
    count = int32_t(missing.size());
    wxString parts;
    for (const auto& record : missing) {
        auto* model = ModelPartition(record.m_partition);
        // GetPartitionConst may only be called for a valid partition, so a dependency on any other
        // one gets an empty partition name but is still listed.
        const wxString partitionName =
            ref.IsValidPartition(record.m_partition)
                ? m_commandEx->GetPartitionConst(record.m_partition).GetDescriptor().m_name
                : wxString();
        const Kivo::FileManager::Util::CDependency dependency(m_commandEx, &record, partitionName,
                                                              model ? model->GetItemNoun() : wxString());
        if (!parts.empty())
            parts += ", ";
        // Each entry reads as noun, dash, dependency text, and entries are joined by commas.
        // Without a model partition the noun is empty and the dash remains.
        parts += model ? model->GetItemNoun() : wxString();
        parts += " - ";
        parts += dependency.GetText();
    }
    if (!parts.empty())
        out = "Not found: " + parts;
    // The rest looks at dependencies that are present but lack something of their own, and runs
    // only when the view asks for it.
    if (!m_viewSettings.Extra(SViewSettings::kMissingSoundTips))
        return;
    for (const auto& record : found) {
        if (!ref.IsValidPartition(record.m_partition))
            continue;
        const auto& descriptor = m_commandEx->GetPartitionConst(record.m_partition).GetDescriptor();
        if (!descriptor.m_flags[11])
            continue;
        const Kivo::FileManager::Util::CDependency dependency(m_commandEx, &record, descriptor.m_name, wxString());
        if (dependency.IsComplete())
            continue;
        // Tests out and not parts, so these entries continue a "Not found" text with a comma or
        // start the text themselves. Two missing and one incomplete dependency give three entries
        // and count 3.
        if (!out.empty())
            out += ", ";
        out += "Program ";
        out += dependency.GetText();
        out += " is missing a piano/sample";
        ++count;
    }
}

void CLibrarianCtrl::GetUsersText(wxString& out, const CItem& item, int32_t& count)
{
    out.clear();
    count = 0;
    if (!IsEnabled() || !item.IsFile())
        return;
    Kivo::FileManager::TLocations users;
    // The null test comes first, so no look-up is tried without a command object. An error leaves
    // count at 0 just as an unused file does, and only the text tells them apart. When there are
    // users the text stays empty and count alone carries the result.
    if (m_commandEx == nullptr ||
        Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(m_commandEx), item.GetFileLocation(),
                                          users) != 0) {
        out = "An error occured retrieving file info.";
        return;
    }
    count = int32_t(users.size());
    if (count == 0)
        out = "Unused";
}

void CLibrarianCtrl::GetSelectionText(wxString& out, const CItem& item)
{
    // The View:: prefix is needed: inside the class the plain name finds this member first and
    // hides the free function.
    out = View::GetSelectionText(CSelectionDependencies::Get(), item);
}

wxString CLibrarianCtrl::LibraryBankName(int32_t key)
{
    // An unknown key gives an empty name, so callers can list it without a check.
    for (const auto& bank : GetLibraryBanks(LibraryType(m_info.m_name))) {
        if (bank.key == key)
            return bank.name;
    }
    return {};
}

std::vector<std::pair<wxString, int32_t>> CLibrarianCtrl::GetCategoryChoicePairs()
{
    // The choices come from one of two sources: without library keys, from the product's
    // categories for the selected bank; with them, from m_categoryFilter. An empty name with key
    // -1 stands for no particular category, and an empty result means that the categories could
    // not be determined.
    std::vector<std::pair<wxString, int32_t>> out;
    auto* product = Kivo::Product::GetCurrentProduct();
    if (m_libraryKeys.empty()) {
        if (m_selectedBank == -1 || m_selectedBank == -2) {
            out.emplace_back(wxString(), -1);
            return out;
        }
        if (product == nullptr)
            return out;
        Kivo::Product::TCategoryList keys;
        // The first argument picks the library: 1 for "Samp Lib", 0 for any other partition name.
        // The cast to unsigned relies on the test above having caught -1 and -2.
        if (product->GetLibraryCategories(m_info.m_name == "Samp Lib" ? 1 : 0, uint32_t(m_selectedBank), keys) != 0)
            return out;
        for (const int32_t key : keys)
            out.emplace_back(LibraryBankName(key), key);
        return out;
    }
    if (m_categoryFilter.empty()) {
        out.emplace_back(wxString(), -1);
        return out;
    }
    for (const uint32_t key : m_categoryFilter) {
        out.emplace_back(LibraryBankName(int32_t(key)), int32_t(key));
        // Without a product the filter's own keys are still offered, only their alternatives are
        // left out.
        if (product == nullptr)
            continue;
        Kivo::Product::TCategoryList alternatives;
        product->GetAlternativeCategories(key, alternatives);
        // Alternatives follow directly after the key they belong to: a filter of 5 and 9, where 5
        // has the alternative 6, gives 5, 6, 9. Repeated codes are not removed.
        for (const int32_t code : alternatives)
            out.emplace_back(LibraryBankName(code), code);
    }
    return out;
}

void CLibrarianCtrl::GetCategoryChoices(wxArrayString& out)
{
    out.Clear();
    // The names keep the order of the pairs, so entry n of a choice control belongs to pair n as
    // long as bank, filter and library keys have not changed in between.
    for (const auto& [name, key] : GetCategoryChoicePairs())
        out.Add(name);
}

// --- commands ------------------------------------------------------------------------

void CLibrarianCtrl::DeleteSelection()
{
    std::vector<SFileLocation> locations;
    m_fileList->GetSelectedLocations(locations);
    DeleteFiles(locations);
}

bool CLibrarianCtrl::GetInUseWarning(const std::vector<SFileLocation>& locations, wxString& text)
{
    // Counts how many of the locations are in use and sums up their users. Three locations with 2,
    // 0 and 3 users give inUse 2 and users 5; a file that uses two of the locations is counted
    // twice.
    size_t inUse = 0;
    int64_t users = 0;
    for (const auto& location : locations) {
        Kivo::FileManager::TLocations found;
        // A location whose users cannot be looked up is left out of both counts and does not stop
        // the others from being checked.
        if (m_commandEx == nullptr ||
            Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(m_commandEx), location, found) != 0)
            continue;
        users += int64_t(found.size());
        if (!found.empty())
            ++inUse;
    }
    // text is left as it was when nothing is in use, which is how DeleteFiles ends up with an
    // empty warning.
    if (inUse == 0)
        return false;
    text = BuildInUseWarning(locations.size(), inUse, users, m_viewSettings.m_itemNoun,
                             m_viewSettings.m_relatedNounPlural);
    return true;
}

bool CLibrarianCtrl::DeleteFiles(const std::vector<SFileLocation>& locations)
{
    // Stays true only in download queue mode and while no located file has another transfer state;
    // one such file is enough to make it false, and locations without a file do not count. It
    // affects only the wording of the question, not what is deleted.
    bool fromQueue = false;
    if (m_fileList->IsDownloadQueueMode()) {
        fromQueue = true;
        for (const auto& location : locations) {
            const CFile* file = m_files.Find(location);
            if (file && file->GetTransferFlag() != Kivo::Protocol::FileTransfer::kTransferQueued)
                fromQueue = false;
        }
    }
    wxString warning;
    if (m_viewSettings.Flag(SViewSettings::kUsedByOthers))
        GetInUseWarning(locations, warning);
    wxString name;
    // A name is looked up only for a single file; for several the name passed on is empty.
    if (locations.size() == 1) {
        if (const CFile* file = m_files.Find(locations.front()))
            name = file->GetName();
    }
    const wxString question = BuildDeleteQuestion(locations.size(), name, m_viewSettings.m_itemNoun,
                                                  m_viewSettings.m_relatedNounPlural, fromQueue, warning);
    // A warning also changes the icon, so a delete that affects other files looks different from
    // an ordinary one.
    const long icon = warning.empty() ? wxICON_QUESTION : wxICON_EXCLAMATION;
    // No is the default button, so pressing Enter by habit deletes nothing. Any answer but Yes
    // counts as a cancel.
    const int answer = Kivo::GetUserPrompt().MessageBox(question, "Delete", wxYES_NO | wxNO_DEFAULT | icon);
    if (answer != wxYES) {
        SetStatusText("Delete cancelled.");
        return false;
    }
    if (m_command == nullptr)
        return false;
    const int32_t result = m_command->Delete(locations);
    if (result == 0)
        return true;
    SetStatusText(wxString::Format("Delete failed: %s", m_command->GetResultText(result)));
    ShowError(m_command->GetErrorText(), "Delete Failed");
    return false;
}

void CLibrarianCtrl::DuplicateSelection()
{
    std::vector<SFileLocation> sources;
    m_fileList->GetSelectedLocations(sources);
    if (sources.empty() || m_command == nullptr)
        return;
    // The search for free locations starts from the last selected file and may return fewer than
    // requested. In that case nothing is copied at all, so a selection is duplicated either as a
    // whole or not at all.
    const auto destinations = FindDuplicateDestinations(m_info, m_files, sources.back(), sources.size());
    if (destinations.size() < sources.size()) {
        wxString status = "Duplicate failed: ";
        status += m_info.m_name;
        status += " partition does not contain enough empty locations";
        SetStatusText(status);
        ShowError(wxString::Format("Duplicate failed since %s partition does not contain enough empty locations.",
                                   m_info.m_name),
                  "Duplicate Failed");
        return;
    }
    const int32_t result = m_command->Copy(sources, destinations);
    if (result != 0) {
        wxString text = "Duplicate failed: ";
        text += m_command->GetResultText(result);
        SetStatusText(text);
        ShowError(text, "Duplicate Failed");
        return;
    }
    bool otherBank = false;
    // Source i is copied to destination i. The size check above guarantees that destinations has
    // an entry for each source.
    for (size_t i = 0; i < sources.size(); ++i)
        otherBank = otherBank || destinations[i].m_bank != sources[i].m_bank;
    // Copies that landed in a bank other than their source's could be out of sight, so the view
    // switches to all banks.
    if (!IsShowingAll() && otherBank) {
        // The entry for all banks comes after the single banks: with 4 banks these are entries 0
        // to 3 and all is entry 4. The range check covers a choice control that has no such entry.
        const int32_t all = m_info.m_bankCount;
        if (all >= 0 && all < int32_t(m_bankChoice->GetCount()))
            m_bankChoice->SetSelection(all);
        // SetSelection on a choice control sends no event, so the handler is called directly to
        // make the list follow.
        wxCommandEvent event(wxEVT_CHOICE, kBankChoiceId);
        OnBankChoice(event);
    }
}

void CLibrarianCtrl::DownloadWithDialog()
{
    // A location of -1 names no particular slot. The bank is -1 too when the partition has a
    // single bank, otherwise it is the selected one.
    SFileLocation target(m_partition, m_info.m_bankCount == 1 ? -1 : m_selectedBank, -1);
    // In organise mode the first selected row decides bank and location; without a selection the
    // target above stands.
    if (m_organize) {
        std::vector<SFileLocation> rows;
        m_fileList->GetSelectedRowLocations(rows);
        if (!rows.empty()) {
            target.m_bank = rows.front().m_bank;
            target.m_location = rows.front().m_location;
        }
    }
    Kivo::FileManager::CLocalFileCollection files;
    // Any other outcome of the dialog, such as a cancel, ends the command without a message.
    if (Kivo::FileManager::Util::ChooseDownloadFiles(m_commandEx, target, files, false, true) ==
        Kivo::FileManager::Util::kChooseOk)
        Download(target, files, 3);
}

int32_t CLibrarianCtrl::Download(const SFileLocation& target, const Kivo::FileManager::CLocalFileCollection& files,
                                 int32_t flags)
{
    bool box = false;
    // A partition without this flag takes no downloads. The code 20 is produced here, before the
    // command object is involved, and serves both to pick the status text and as the return value.
    if (!m_info.m_flags[1]) {
        SetStatusText(DownloadResultText(20, wxString(), box));
        return 20;
    }
    if (m_command == nullptr)
        return Kivo::FileManager::ICommand::kNotConnected;
    const int32_t result = m_command->DownloadFiles(target, files, flags);
    if (result == 0)
        return 0;
    // DownloadResultText also decides through box whether the failure deserves a message box or
    // only the status line.
    SetStatusText(DownloadResultText(result, m_command->GetResultText(result), box));
    if (box)
        ShowError(m_command->GetErrorText(), "Download Failed");
    return result;
}

void CLibrarianCtrl::SelectInInstrument()
{
    std::vector<SFileLocation> locations;
    m_fileList->GetSelectedLocations(locations);
    // The instrument can focus one file, so an empty or multiple selection is ignored without a
    // message.
    if (locations.size() != 1 || m_command == nullptr)
        return;
    const int32_t result = m_command->SetFocus(locations.front());
    if (result != 0)
        SetStatusText(wxString::Format("Focus failed: %s", m_command->GetResultText(result)));
}

SCategoryChoices CLibrarianCtrl::CollectCategories() const
{
    const Kivo::Product::SPartition* descriptor = ModelPartition(m_partition);
    // The descriptor's map: by code, the first name of a code wins.
    std::map<uint32_t, wxString> byCode;
    // Without a descriptor the map stays empty, and the categories then come from the files alone,
    // with empty names from the look-up below.
    if (descriptor) {
        for (const auto& [code, name] : descriptor->GetCategoryList())
            byCode.emplace(code, name);
    }
    // Copied from a std::map, so the pairs are sorted by ascending code and hold each code once.
    const std::vector<std::pair<uint32_t, wxString>> map(byCode.begin(), byCode.end());
    return Kivo::FileManager::View::CollectCategories(map, m_files, [descriptor](uint32_t code) {
        return descriptor ? descriptor->LookupCategoryName(code) : wxString();
    });
}

void CLibrarianCtrl::UploadSelection()
{
    std::vector<SFileLocation> locations;
    m_fileList->GetSelectedLocations(locations);
    if (m_command == nullptr)
        return;
    const int32_t result = m_command->Upload(locations, 0, wxString());
    // 3: the user cancelled.
    if (result != 0 && result != 3)
        SetStatusText(wxString::Format("Upload failed: %s", m_command->GetResultText(result)));
}

void CLibrarianCtrl::RenameSelection()
{
    if (m_commandEx == nullptr || m_command == nullptr)
        return;
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    // Must come before GetPartitionConst below, which needs a valid partition.
    if (!ref.IsValidPartition(m_partition))
        return;
    CLookup lookup(m_commandEx->GetPartitionConst(m_partition));
    std::vector<SFileLocation> selection;
    m_fileList->GetSelectedLocations(selection);
    const bool categories = m_viewSettings.Flag(SViewSettings::kEditCategories);
    // Starts at 1 and gains further bits from the view settings. These flags steer the dialog
    // only; the ones sent with the result come from the plan.
    int32_t flags = 1;
    SCategoryChoices choices;
    if (categories) {
        choices = CollectCategories();
        flags |= CDlgRename::kOfferCategories;
    }
    // Here the setting works in reverse: names already in use are refused when it is off.
    if (!m_viewSettings.Extra(SViewSettings::kExtraSix))
        flags |= CDlgRename::kRefuseNamesInUse;
    CDlgRename::SOptions options(&lookup, flags, m_info.m_value4);
    // The options keep pointers to the vectors in choices, so choices has to stay alive and
    // unchanged until the last dialog has closed.
    options.categoryCodes = &choices.codes;
    options.categoryNames = &choices.names;
    // m_renameAsk, when set, takes the place of the dialog. The lambda is wrapped in TRenameAsk
    // because both branches of the conditional need a common type. It refers to the local options,
    // so it must not be kept beyond this call.
    const TRenameAsk ask = m_renameAsk ? m_renameAsk
                                       : TRenameAsk([&options](const SFileLocation& location, const wxString& name,
                                                               int32_t category, wxString& newName,
                                                               int32_t& newCategory) {
                                             CDlgRename dialog(options, location, name, category);
                                             // Leaving the dialog without OK returns before
                                             // newName and newCategory are written.
                                             if (dialog.ShowModal() != wxID_OK)
                                                 return false;
                                             newName = dialog.GetName();
                                             newCategory = dialog.GetCategory();
                                             return true;
                                         });
    const SRenamePlan plan = CollectRenames(
        selection, [this](const SFileLocation& location) -> const CFile* { return m_files.Find(location); },
        categories, lookup, ask);
    // Nothing has been sent to the instrument yet, so a cancel at the third of five files also
    // drops the changes entered for the first two.
    if (plan.cancelled) {
        SetStatusText("Rename cancelled.");
        return;
    }
    if (plan.records.empty())
        return;
    std::vector<SFileLocation> locations;
    wxArrayString names;
    std::vector<int32_t> codes;
    // Splits the records into three lists that belong together by index, so each record must add
    // exactly one entry to each of them.
    for (const auto& record : plan.records) {
        locations.push_back(record.location);
        names.Add(record.name);
        codes.push_back(record.category);
    }
    // All changes go out in a single call, which gives one result for the whole selection.
    const int32_t result = m_command->SetFileProps(plan.flags, locations, names, codes);
    if (result != 0)
        SetStatusText(wxString::Format("SetCategory failed: %s", m_command->GetResultText(result)));
}

// --- selection dependencies -----------------------------------------------------------

void CLibrarianCtrl::UpdateSelectionDependencies()
{
    std::vector<SFileLocation> rows;
    m_fileList->GetSelectedRowLocations(rows);
    std::vector<const CFile*> selected;
    // Built even when there is no command object; the condition below therefore tests m_commandEx
    // before it asks ref anything.
    const Kivo::FileManager::Util::CCommandRef ref(m_commandEx);
    if (m_commandEx && ref.IsValidPartition(m_partition)) {
        const auto& partition = m_commandEx->GetPartitionConst(m_partition);
        for (const auto& location : rows) {
            CFile* file = nullptr;
            // Selected rows without a file in the partition are left out. The pointers collected
            // here are not owned by this function.
            if (partition.GetFileAtLocation(location, file) == 0)
                selected.push_back(file);
        }
    }
    // Also runs with an empty list, so that after a deselection or without a connection the
    // dependencies of the previous selection do not linger.
    CSelectionDependencies::Get().Update(m_partition, selected);
}

void CLibrarianCtrl::OnListSelected(wxCommandEvent& event)
{
    // The event came with the list's id. It is given the librarian's id and skipped, so it travels
    // on to the parents as if the librarian had sent it.
    event.SetId(GetId());
    event.Skip();
    wxCommandEvent changed(EVT_FILE_LIST_SELECTION_CHANGED, GetId());
    changed.SetEventObject(this);
    // The event is queued as a copy and handled after the current one, so the local object may go
    // out of scope. Receivers therefore run once the selection event has been dealt with.
    GetEventHandler()->AddPendingEvent(changed);
}

void CLibrarianCtrl::OnRelabel(wxCommandEvent& event)
{
    // The same change of id as in OnListSelected, for events that need no follow-up.
    event.SetId(GetId());
    event.Skip();
}

}  // namespace Kivo::FileManager::View
