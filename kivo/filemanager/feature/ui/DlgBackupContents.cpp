/*
 * Builds the restore question and fills its content tree once, in the constructor, so the details
 * button merely shows or hides controls that already exist. FillTree goes down from partition
 * folders to bank folders with DirectChildren, then hangs the files TraverseFolder finds below
 * each bank on one tree item. The current product decides the images: a partition it lacks is
 * still listed, but with the unknown image. CWxFeatureDialogs at the end is the entry the features
 * use, both for this dialog and for the bundle wizard.
 */
#include "kivo/filemanager/feature/ui/DlgBackupContents.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "kivo/art/BitmapCache.h"
#include "kivo/filemanager/feature/ui/DlgBundleDownload.h"
#include "kivo/filemanager/view/DisplayScale.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

namespace {

using Kivo::FileManager::View::ScaleByDPI;
using Kivo::FileManager::View::ScaleSizeByDPI;

// The subfolders and the files directly in folder, in the walk's order.
void DirectChildren(const wxString& folder, wxArrayString& files, wxArrayString& folders)
{
    wxArrayString allFiles;
    wxArrayString allFolders;
    Kivo::FileSystem::TraverseFolder(folder, allFiles, allFolders);
    // Keeps only the folders one level below; a deeper one let through here would appear in the
    // tree as a partition or bank of its own.
    for (const wxString& f : allFolders)
        if (CDlgBackupContents::IsDirectChild(folder, f))
            folders.Add(f);
    files = allFiles;
}

}  // namespace

// With no parent given, the dialog belongs to the program's top window. The detail controls are
// made here like the others and hidden before the sizer is fitted, so the dialog opens at the
// small size of the question and its buttons.
CDlgBackupContents::CDlgBackupContents(const wxString& archive, const wxString& folder, wxWindow* parent)
    : wxDialog(parent ? parent : wxTheApp->GetTopWindow(), wxID_ANY, "Restore", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    int border = 0;
    ScaleByDPI(border, 10);
    wxSize unit;
    ScaleSizeByDPI(unit, 350, 200);
    SetMinSize(unit);

    Kivo::Art::CBitmapCache& art = Kivo::Art::CBitmapCache::Get();
    m_tree = new CTreeCtrlBackup(this, wxID_ANY, wxDefaultPosition, wxSize(unit.x, unit.x / 2),
                                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS | wxTR_MULTIPLE |
                                     wxTR_HIDE_ROOT,
                                 wxDefaultValidator, "treeCtrl");
    m_tree->SetImageList(art.GetImageList());
    m_tree->Hide();

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, art.GetBitmap48(8), wxDefaultPosition, wxDefaultSize, 0,
                                "staticBitmap"),
             0, wxALL, border);
    // GetName drops the folder and the last extension, so an archive "/home/a/Stage.zip" is shown
    // as "Stage".
    wxString question = "The contents of your instrument will be replaced by the contents of backup archive \"";
    question << wxFileName(archive).GetName() << "\".\n\nDo you wish to continue?";
    auto* text = new wxStaticText(this, wxID_ANY, question, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // Without the wrap the first sentence would stay on one line and a long archive name would
    // stretch the dialog.
    text->Wrap(unit.x);
    top->Add(text, 0, wxALL, border);
    main->Add(top, 0, wxALL, border);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_details = new wxButton(this, kIdShowDetails, "Show Details >>", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
    m_restore = new wxButton(this, kIdRestore, "Restore", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                             "button");
    m_cancel = new wxButton(this, kIdCancel, "Cancel", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    buttons->Add(m_details, 0, wxALL, border);
    buttons->AddStretchSpacer();
    buttons->Add(m_restore, 0, wxALL, border);
    buttons->Add(m_cancel, 0, wxALL, border);
    main->Add(buttons, 0, wxEXPAND | wxALL, 0);

    m_line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine");
    main->Add(m_line, 0, wxEXPAND | wxALL, border);
    auto* contents = new wxBoxSizer(wxHORIZONTAL);
    m_contentsLabel = new wxStaticText(this, wxID_ANY, "Backup archive contents:");
    m_expand = new wxButton(this, kIdExpand, "Expand", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    contents->Add(m_contentsLabel, 0, wxALIGN_BOTTOM | wxLEFT | wxTOP, border);
    contents->AddStretchSpacer();
    contents->Add(m_expand, 0, wxTOP | wxRIGHT, border);
    main->Add(contents, 0, wxEXPAND, 0);
    main->Add(m_tree, 1, wxEXPAND | wxALL, border);
    // Hidden windows take no room in a sizer, so this has to come before SetSizerAndFit; the tree
    // was already hidden when it was made.
    m_line->Hide();
    m_contentsLabel->Hide();
    m_expand->Hide();

    SetMinSize(unit);
    SetSizerAndFit(main);
    FillTree(folder);

    // The buttons have ids of their own instead of wxID_OK and wxID_CANCEL, so wxDialog does not
    // end the modal loop for them; the handlers below do it.
    Bind(wxEVT_BUTTON, &CDlgBackupContents::OnShowDetails, this, kIdShowDetails);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, kIdCancel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, kIdRestore);
    Bind(wxEVT_BUTTON, &CDlgBackupContents::OnExpand, this, kIdExpand);
    Raise();
}

// Works on the relative path. With folder "/b", "/b/Piano" becomes "Piano" and passes,
// "/b/Piano/Bank 1" keeps a separator and fails, and "/c" becomes "../c" and fails. A path on
// another volume cannot be made relative and fails as well.
bool CDlgBackupContents::IsDirectChild(const wxString& folder, const wxString& path)
{
    wxFileName name(path);
    if (!name.MakeRelativeTo(folder))
        return false;
    const wxString relative = name.GetFullPath();
    return !relative.empty() && !relative.StartsWith("..") && relative.Find(wxFileName::GetPathSeparator()) ==
                                                                 wxNOT_FOUND;
}

// Adds items in the order the traversal gives them, without sorting. It appends and never clears,
// so it must run just once for a tree; the constructor does that.
void CDlgBackupContents::FillTree(const wxString& folder)
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    // A tree control takes a single root, while the archive may hold several partitions; the root
    // is there to carry them and stays invisible through wxTR_HIDE_ROOT.
    const wxTreeItemId root = m_tree->AddRoot("Backup Root", kImageKnown, kImageKnown);
    wxArrayString ignored;
    wxArrayString partitions;
    DirectChildren(folder, ignored, partitions);
    for (const wxString& partitionPath : partitions) {
        const wxString partitionName = wxFileName(partitionPath).GetFullName();
        // Null when there is no current product or when the product lacks this partition; both
        // cases lead to the unknown image below.
        const Kivo::Product::SPartition* model =
            product && product->HasPartition(partitionName) ? product->GetPartition(partitionName) : nullptr;
        const int folderImage = model ? kImageKnown : kImageUnknown;
        // Files of a known partition carry that partition's own image, while its folders use the
        // general one. In an unknown partition both look the same.
        const int fileImage = model ? int(model->GetImageIndex()) : folderImage;
        const wxTreeItemId partitionItem = m_tree->AppendItem(root, partitionName, folderImage, folderImage);
        wxArrayString files;
        wxArrayString banks;
        DirectChildren(partitionPath, files, banks);
        for (const wxString& bankPath : banks) {
            const wxString bankName = wxFileName(bankPath).GetFullName();
            wxTreeItemId bankItem = partitionItem;
            // A bank folder named like its partition gets no item, and its files hang directly on
            // the partition. "Samp/Samp/a.x" shows as Samp > a, but "Piano/Bank 1/b.x" shows as
            // Piano > Bank 1 > b.
            if (bankName != partitionName)
                bankItem = m_tree->AppendItem(partitionItem, bankName, folderImage, folderImage);
            wxArrayString bankFiles;
            wxArrayString deeper;
            // Folders found below a bank are dropped: the tree ends at the files, which all become
            // children of the one bank item.
            Kivo::FileSystem::TraverseFolder(bankPath, bankFiles, deeper);
            for (const wxString& file : bankFiles)
                m_tree->AppendItem(bankItem, wxFileName(file).GetName(), fileImage, fileImage);
        }
    }
}

// Switches the visibility first and measures afterwards, because the sizer counts visible controls
// only. The dialog is then set to the fitting size in both directions, which also discards a size
// the user had dragged it to.
void CDlgBackupContents::OnShowDetails(wxCommandEvent&)
{
    m_showDetails = !m_showDetails;
    m_details->SetLabel(m_showDetails ? "Hide Details <<" : "Show Details >>");
    m_line->Show(m_showDetails);
    m_expand->Show(m_showDetails);
    m_contentsLabel->Show(m_showDetails);
    m_tree->Show(m_showDetails);
    Layout();
    const wxSize best = GetSizer()->ComputeFittingClientSize(this);
    // The minimum changes before the size: when the details are hidden, the larger minimum of the
    // open state would otherwise stop the dialog from shrinking.
    SetMinClientSize(best);
    SetClientSize(best);
    Layout();
    Refresh();
}

void CDlgBackupContents::OnExpand(wxCommandEvent&)
{
    // The label names what the next click will do, so it reads "Collapse" once the tree is
    // expanded.
    m_expanded = !m_expanded;
    m_expand->SetLabel(m_expanded ? "Collapse" : "Expand");
    // Item by item below the hidden root, which itself is never collapsed.
    const wxTreeItemId root = m_tree->GetRootItem();
    if (!root.IsOk())
        return;
    // The cookie holds the position among the children, so GetFirstChild and GetNextChild must
    // share this one variable.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(root, cookie); child.IsOk();
         child = m_tree->GetNextChild(root, cookie)) {
        if (m_expanded)
            m_tree->ExpandAllChildren(child);
        else
            m_tree->CollapseAllChildren(child);
    }
}

// The dialog lives on the stack and is gone when the call returns, so the caller learns nothing
// but the button's code.
int CWxFeatureDialogs::ShowBackupContents(const wxString& archive, const wxString& folder)
{
    CDlgBackupContents dialog(archive, folder);
    return dialog.ShowModal();
}

// The answer is filled in only when the result is wxID_OK; otherwise it keeps what the caller put
// there.
int CWxFeatureDialogs::ShowBundleDownload(const SBundleDownloadRequest& request, SBundleDownloadAnswer& answer)
{
    return BundleDialog::RunBundleDownload(request, answer);
}

}  // namespace Kivo::FileManager::Feature
