#include "src/main/RecentFiles.h"

#include <vector>

#include <wx/menu.h>

#include "src/main/settings/Settings.h"

namespace {

std::unique_ptr<CRecentFiles>& TheList()
{
    static std::unique_ptr<CRecentFiles> list;
    return list;
}

std::vector<wxMenu*> MenusOf(const wxFileHistory& history)
{
    std::vector<wxMenu*> menus;
    for (auto node = history.GetMenus().GetFirst(); node; node = node->GetNext())
        menus.push_back(static_cast<wxMenu*>(node->GetData()));
    return menus;
}

}  // namespace

CRecentFiles::CRecentFiles() : m_history(kMaxFiles, wxID_FILE1), m_menu(std::make_unique<wxMenu>())
{
    m_history.UseMenu(m_menu.get());
}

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
    m_history.AddFilesToMenu(menu);
}

void CRecentFiles::AddFile(const wxString& path)
{
    if (!path.empty())
        m_history.AddFileToHistory(path);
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
        m_history.AddFilesToMenu(menu);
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
    RefreshMenus();
}

void CRecentFiles::Save(CSettings& settings) { SaveFileHistory(settings, m_history); }

CRecentFiles* CreateFileHistory(CSettings* settings)
{
    auto& list = TheList();
    if (!list) {
        list = std::make_unique<CRecentFiles>();
        if (settings)
            list->Load(*settings);
    }
    return list.get();
}

CRecentFiles* GetRecentFiles() { return TheList().get(); }

void DestroyFileHistory() { TheList().reset(); }
