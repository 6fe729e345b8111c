/*
 * Keeps the process's list of recent files and the menus that show it, on top of wxFileHistory.
 * Paths are brought to one canonical spelling before they are compared or stored, so a file
 * reached by two spellings takes one entry. Loading fills the history, removes duplicates and then
 * rebuilds the menus' items. The list itself sits in a static pointer that CreateFileHistory fills
 * and DestroyFileHistory empties.
 */
#include "src/main/RecentFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/menu.h>

#include "src/main/settings/Settings.h"

namespace {

// The pointer is empty before CreateFileHistory and after DestroyFileHistory, and GetRecentFiles
// then returns null.
std::unique_ptr<CRecentFiles>& TheList()
{
    static std::unique_ptr<CRecentFiles> list;
    return list;
}

// Copies the pointers out, because the destructor removes menus from the history's own list while
// it loops.
std::vector<wxMenu*> MenusOf(const wxFileHistory& history)
{
    std::vector<wxMenu*> menus;
    for (auto node = history.GetMenus().GetFirst(); node; node = node->GetNext())
        menus.push_back(static_cast<wxMenu*>(node->GetData()));
    return menus;
}

// One spelling per file: "." and ".." resolved, links followed as far as the path exists.
wxString CanonicalPath(const wxString& path)
{
    // With an error code the call reports file-system failures without throwing; the path is then
    // kept as given.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path.utf8_string(), error);
    return error || canonical.empty() ? path : wxString::FromUTF8(canonical.string());
}

}  // namespace

CRecentFiles::CRecentFiles() : m_history(kMaxFiles, wxID_FILE1), m_menu(std::make_unique<wxMenu>())
{
    m_history.UseMenu(m_menu.get());
}

// Detaches the menus while m_menu still exists; menus passed to UseMenu are not deleted here.
CRecentFiles::~CRecentFiles()
{
    for (wxMenu* menu : MenusOf(m_history))
        m_history.RemoveMenu(menu);
}

void CRecentFiles::UseMenu(wxMenu* menu)
{
    if (!menu)
        return;
    m_history.UseMenu(menu);
    RefreshMenu(*menu);
}

void CRecentFiles::AddFile(const wxString& path)
{
    if (path.empty())
        return;
    const wxString canonical = CanonicalPath(path);
    // Counting down keeps the indices still to be visited valid after a removal. With three
    // entries i runs 2, 1, 0.
    for (size_t i = m_history.GetCount(); i-- > 0;)
        if (CanonicalPath(m_history.GetHistoryFile(i)) == canonical)
            m_history.RemoveFileFromHistory(i);
    m_history.AddFileToHistory(canonical);
}

void CRecentFiles::RemoveFile(size_t index)
{
    if (index >= m_history.GetCount())
        return;
    m_history.RemoveFileFromHistory(index);
    // Re-adding the first entry renumbers the menus' labels.
    if (m_history.GetCount() > 0)
        m_history.AddFileToHistory(m_history.GetHistoryFile(0));
}

void CRecentFiles::RefreshMenus()
{
    for (wxMenu* menu : MenusOf(m_history))
        RefreshMenu(*menu);
}

void CRecentFiles::RefreshMenu(wxMenu& menu)
{
    // The history appends its items (after a separator when the menu has others), so the
    // items already there go first; the separator is the last item once they are gone.
    bool removed = false;
    // Covers ids 5051 to 5060. The inner loop is needed because a menu filled twice holds two
    // items with the same id.
    for (int id = GetBaseId(); id < GetBaseId() + kMaxFiles; ++id)
        while (wxMenuItem* item = menu.FindItem(id)) {
            menu.Destroy(item);
            removed = true;
        }
    // Without removed, a trailing separator that belongs to the menu's other items would be
    // deleted.
    if (removed && menu.GetMenuItemCount() > 0) {
        wxMenuItem* last = menu.GetMenuItems().GetLast()->GetData();
        if (last->IsSeparator())
            menu.Destroy(last);
    }
    m_history.AddFilesToMenu(&menu);
}

void CRecentFiles::Deduplicate()
{
    std::vector<wxString> unique;  // newest first
    std::vector<wxString> seen;
    for (size_t i = 0; i < m_history.GetCount(); ++i) {
        const wxString canonical = CanonicalPath(m_history.GetHistoryFile(i));
        // The first, newest copy stays: A, B, A becomes A, B.
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
            continue;
        seen.push_back(canonical);
        unique.push_back(canonical);
    }
    while (m_history.GetCount() > 0)
        m_history.RemoveFileFromHistory(m_history.GetCount() - 1);
    // Each add goes to the top, so the oldest is added first: B, then A, gives A, B again.
    for (auto it = unique.rbegin(); it != unique.rend(); ++it)
        m_history.AddFileToHistory(*it);
}

size_t CRecentFiles::GetCount() const { return m_history.GetCount(); }

wxString CRecentFiles::GetFile(size_t index) const
{
    return index < m_history.GetCount() ? m_history.GetHistoryFile(index) : wxString();
}

int CRecentFiles::GetBaseId() const { return m_history.GetBaseId(); }

void CRecentFiles::Load(CSettings& settings)
{
    LoadFileHistory(settings, m_history);
    // A list stored by hand or by an older version may hold one file more than once.
    Deduplicate();
    RefreshMenus();
}

void CRecentFiles::Save(CSettings& settings) { SaveFileHistory(settings, m_history); }

CRecentFiles* CreateFileHistory(CSettings* settings)
{
    auto& list = TheList();
    // A later call returns the existing list and does not load from its settings argument.
    if (!list) {
        list = std::make_unique<CRecentFiles>();
        if (settings)
            list->Load(*settings);
    }
    return list.get();
}

CRecentFiles* GetRecentFiles() { return TheList().get(); }

void DestroyFileHistory() { TheList().reset(); }
