#pragma once
// The About box: the version lines, then the supported products as a table whose name and
// minimum-OS columns line up whatever the font. GUI thread only.

#include <vector>

#include <wx/dialog.h>

#include "src/main/logic/ProjectCommands.h"

class wxStaticText;

class CDlgAbout : public wxDialog {
public:
    CDlgAbout(wxWindow* parent, const wxString& title, const ShellLogic::SAboutTable& table);

    // The table's cells, headings included, top to bottom.
    const std::vector<wxStaticText*>& GetNameCells() const { return m_names; }
    const std::vector<wxStaticText*>& GetMinOsCells() const { return m_minOs; }

private:
    std::vector<wxStaticText*> m_names;
    std::vector<wxStaticText*> m_minOs;
};
