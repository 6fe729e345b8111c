#pragma once
// The recent-project list: the toolkit's file history with ten entries from the id 5051,
// shown in a standalone menu and stored under "/FileHistory" of the settings' store.
// One list per process. GUI thread only.

#include <memory>

#include <wx/filehistory.h>
#include <wx/string.h>

class CSettings;
class wxMenu;

class CRecentFiles {
public:
    static constexpr int kMaxFiles = 10;

    CRecentFiles();
    ~CRecentFiles();
    CRecentFiles(const CRecentFiles&) = delete;
    CRecentFiles& operator=(const CRecentFiles&) = delete;

    // Shows the list in menu too (the standalone menu always shows it).
    void UseMenu(wxMenu* menu);
    // Puts the file at the top, under its canonical path; the file's entry, under whatever
    // spelling, moves there.
    void AddFile(const wxString& path);
    // Removes the entry at index; an index at or above the count is ignored.
    void RemoveFile(size_t index);
    void RefreshMenus();
    size_t GetCount() const;
    wxString GetFile(size_t index) const;
    int GetBaseId() const;
    wxMenu* GetMenu() const { return m_menu.get(); }
    void Load(CSettings& settings);
    void Save(CSettings& settings);

private:
    // Replaces menu's recent items by one item per entry, however often it was filled.
    void RefreshMenu(wxMenu& menu);
    void Deduplicate();

    wxFileHistory m_history;
    std::unique_ptr<wxMenu> m_menu;
};

// The process's list: made once (loaded from settings when given), then reached by
// GetRecentFiles until DestroyFileHistory.
CRecentFiles* CreateFileHistory(CSettings* settings);
CRecentFiles* GetRecentFiles();
void DestroyFileHistory();
