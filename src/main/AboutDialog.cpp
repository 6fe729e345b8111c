/*
 * Lays out the About table: header and title on top, then one two-column grid filled block by
 * block, a heading row before its product rows, and the OK button below. Each row's two cells are
 * also stored at the same index in two lists, whose pointers stay owned by the dialog.
 */
#include "src/main/AboutDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CDlgAbout::CDlgAbout(wxWindow* parent, const wxString& title, const ShellLogic::SAboutTable& table)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "aboutdialog")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, table.m_header), 0, wxALL, 12);
    column->Add(new wxStaticText(this, wxID_ANY, table.m_title), 0, wxLEFT | wxRIGHT, 12);

    // One grid for every block, so that the columns line up across the blocks too.
    auto* grid = new wxFlexGridSizer(2, wxSize(24, 2));
    auto addRow = [&](const ShellLogic::SAboutRow& row) {
        auto* name = new wxStaticText(this, wxID_ANY, row.m_name);
        auto* minOs = new wxStaticText(this, wxID_ANY, row.m_minOs);
        grid->Add(name, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(minOs, 0, wxALIGN_CENTER_VERTICAL);
        m_names.push_back(name);
        m_minOs.push_back(minOs);
    };
    for (size_t i = 0; i < table.m_blocks.size(); ++i) {
        if (i > 0) {
            // A gap takes two spacers, one for each column; with a single one the next heading
            // would land in the minimum-OS column.
            grid->AddSpacer(8);
            grid->AddSpacer(8);
        }
        addRow(table.m_blocks[i].m_heading);
        for (const ShellLogic::SAboutRow& row : table.m_blocks[i].m_rows)
            addRow(row);
    }
    column->Add(grid, 0, wxALL, 12);
    if (wxSizer* buttons = CreateStdDialogButtonSizer(wxOK))
        column->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    CentreOnParent();
}
