/*
 * Shows a CBankDownloadPlan as a modal window and feeds the user's choices back into it. The plan
 * holds the state: the handlers for the destination, the radio buttons and finished conversions
 * only call setters on it, and its listener runs FollowPlan, which rewrites the controls from the
 * plan. File and folder picks first pass through the transcode base, which reports back through
 * ShowStatusText, EnableControls and OnFilesReady. The details tree is built only while it is
 * switched on and stale. While a conversion is busy, the dialog refuses to close.
 */
#include "kivo/filemanager/feature/dialogs/BankDownloadDialog.h"

#include <vector>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/view/DisplayScale.h"

namespace Kivo::FileManager::Feature {

using Kivo::FileManager::View::ScaleByDPI;
using Kivo::FileManager::View::ScaleSizeByDPI;

namespace {

// Raises the first letter after each space and leaves the other characters as they are, so "drum
// kit" gives "Drum Kit". Only a space starts a new word: "multi-sample" gives "Multi-sample".
wxString CapitalizeWords(const wxString& text)
{
    wxString out = text;
    bool start = true;
    for (size_t i = 0; i < out.length(); ++i) {
        if (start && wxIsalpha(out[i]))
            out[i] = wxToupper(out[i]);
        start = out[i] == ' ';
    }
    return out;
}

wxString Plural(uint32_t count) { return count == 1 ? wxString() : wxString("s"); }

}  // namespace

// The root is hidden, so the label FillDetails gives it is not seen and top-level folders appear
// as the first level.
CTreeCtrlBank::CTreeCtrlBank(wxWindow* parent, const wxSize& size)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, size,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS | wxTR_MULTIPLE | wxTR_HIDE_ROOT)
{
}

CDlgBankDownload::CDlgBankDownload(CBankDownloadPlan& plan, Kivo::FileManager::Util::TTranscodeJobFactory factory)
    : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, CapitalizeWords(plan.GetNoun()) + " Download",
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      CDlgTranscodeBase(plan.GetCommand(), int32_t(plan.GetPartition()), std::move(factory)), m_plan(plan)
{
    ScaleByDPI(m_border, 10);
    ScaleSizeByDPI(m_minSize, 550, 200);
    const int width = m_minSize.GetWidth();
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER,
                                                                           wxSize(48, 48))),
                0, wxALL, m_border);
    auto* headerTexts = new wxBoxSizer(wxVERTICAL);
    m_titleText = new wxStaticText(this, wxID_ANY, GetTitle());
    m_titleText->SetFont(m_titleText->GetFont().Bold());
    m_infoText = new wxStaticText(this, wxID_ANY, wxString());
    headerTexts->Add(m_titleText, 0, wxBOTTOM, m_border / 2);
    headerTexts->Add(m_infoText, 0);
    header->Add(headerTexts, 1, wxALL, m_border);
    main->Add(header, 0, wxEXPAND);

    auto* source = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
    m_sourceText = new wxStaticText(this, wxID_ANY, "Please browse for " + plan.GetNoun() + "s to download.");
    source->Add(m_sourceText, 0, wxALL, m_border);
    auto* browse = new wxBoxSizer(wxHORIZONTAL);
    browse->AddStretchSpacer();
    m_browseText = new wxStaticText(this, wxID_ANY, "Browse for");
    browse->Add(m_browseText, 0, wxALIGN_CENTER_VERTICAL | wxALL, m_border);
    m_filesButton = new wxButton(this, kIdFiles, "Files...");
    m_folderButton = new wxButton(this, kIdFolder, "Folder...");
    browse->Add(m_filesButton, 0, wxALL, m_border);
    browse->Add(m_folderButton, 0, wxALL, m_border);
    source->Add(browse, 0, wxEXPAND);
    main->Add(source, 0, wxEXPAND | wxALL, m_border);

    auto* destination = new wxStaticBoxSizer(wxHORIZONTAL, this, "Destination");
    auto* radios = new wxBoxSizer(wxVERTICAL);
    m_addRadio = new wxRadioButton(this, wxID_ANY, "Add to bank", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_replaceRadio = new wxRadioButton(this, wxID_ANY, "Replace the entire contents of bank");
    radios->Add(m_addRadio, 0, wxALL, m_border);
    radios->Add(m_replaceRadio, 0, wxALL, m_border);
    destination->Add(radios, 0);
    auto* choiceColumn = new wxBoxSizer(wxVERTICAL);
    // The empty text fills the first row, so the choice sits beside the replace button rather than
    // the add button.
    choiceColumn->Add(new wxStaticText(this, wxID_ANY, wxString()), 0, wxALL, m_border);
    m_destination = new wxChoice(this, kIdDestination);
    choiceColumn->Add(m_destination, 0, wxEXPAND | wxALL, m_border);
    destination->Add(choiceColumn, 1, wxEXPAND);
    main->Add(destination, 0, wxEXPAND | wxALL, m_border);

    auto* warning = new wxBoxSizer(wxHORIZONTAL);
    m_warningIcon =
        new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER, wxSize(16, 16)));
    m_warningIcon->Hide();
    m_warningText = new wxStaticText(this, wxID_ANY, wxString());
    warning->Add(m_warningIcon, 0, wxLEFT | wxRIGHT, 2 * m_border);
    warning->Add(m_warningText, 1, wxRIGHT, m_border);
    main->Add(warning, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_detailsButton = new wxButton(this, kIdDetails, "Show Details >>");
    buttons->Add(m_detailsButton, 0, wxALL, m_border);
    buttons->AddStretchSpacer();
    m_downloadButton = new wxButton(this, kIdDownload, "Download");
    m_cancelButton = new wxButton(this, kIdCancel, "Cancel");
    buttons->Add(m_downloadButton, 0, wxALL, m_border);
    buttons->Add(m_cancelButton, 0, wxALL, m_border);
    main->Add(buttons, 0, wxEXPAND);

    m_detailsLine = new wxStaticLine(this, wxID_ANY);
    m_detailsText = new wxStaticText(this, wxID_ANY, "Details", wxDefaultPosition, wxSize(width - 100, -1));
    // With a scaled width of 550 the tree is 450 wide and 225 high; the 100 is taken off unscaled.
    m_tree = new CTreeCtrlBank(this, wxSize(width - 100, (width - 100) / 2));
    main->Add(m_detailsLine, 0, wxEXPAND | wxLEFT | wxRIGHT, m_border);
    main->Add(m_detailsText, 0, wxALL, m_border);
    main->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m_border);
    m_detailsLine->Hide();
    m_detailsText->Hide();
    m_tree->Hide();

    SetMinSize(m_minSize);
    SetSizer(main);
    SetEscapeId(kIdCancel);
    SetAffirmativeId(kIdDownload);

    Bind(wxEVT_CLOSE_WINDOW, &CDlgBankDownload::OnClose, this);
    Bind(wxEVT_BUTTON, &CDlgBankDownload::OnDownload, this, kIdDownload);
    Bind(wxEVT_BUTTON, &CDlgBankDownload::OnCancelButton, this, kIdCancel);
    Bind(wxEVT_BUTTON, &CDlgBankDownload::OnDetails, this, kIdDetails);
    Bind(wxEVT_BUTTON, &CDlgBankDownload::OnFolder, this, kIdFolder);
    Bind(wxEVT_BUTTON, &CDlgBankDownload::OnFiles, this, kIdFiles);
    Bind(wxEVT_CHOICE, &CDlgBankDownload::OnDestination, this, kIdDestination);
    Bind(wxEVT_RADIOBUTTON, &CDlgBankDownload::OnMode, this);

    // The controls must all exist by now, because FollowPlan touches nearly every one. The direct
    // call gives the first display; later ones come from the plan.
    m_plan.SetListener([this] { FollowPlan(); });
    FollowPlan();
    CentreOnParent(wxBOTH);
    Raise();
}

CDlgBankDownload::~CDlgBankDownload()
{
    // The listener captures this, and the plan is only held by reference and can outlive the
    // dialog, so a later change would otherwise call into a destroyed object.
    m_plan.SetListener({});
}

void CDlgBankDownload::FollowPlan()
{
    // Marks the tree stale. FillDetails near the end rebuilds it at once if details are on;
    // otherwise the work waits for OnDetails.
    m_treeFilled = false;
    m_destination->Clear();
    for (const wxString& entry : m_plan.GetEntries())
        m_destination->Append(entry);
    // Setting a wxChoice or wxRadioButton from code sends no event, so this refresh does not loop
    // back through OnDestination or OnMode.
    m_destination->SetSelection(m_plan.GetSelection());
    m_destination->Enable(m_plan.IsChoiceEnabled());
    m_replaceRadio->SetValue(m_plan.IsReplaceOn());
    m_addRadio->SetValue(!m_plan.IsReplaceOn());
    m_replaceRadio->Enable(!m_plan.IsAddOnly());

    const bool hasSources = m_plan.GetSources().Size() > 0;
    m_filesButton->Show(!hasSources);
    m_folderButton->Show(!hasSources);
    m_browseText->Show(!hasSources);
    m_detailsButton->Enable(hasSources);
    m_downloadButton->Enable(m_plan.IsDownloadEnabled());
    // A running conversion takes precedence, so a plan change during it does not replace the wait
    // message.
    const wxString warning = m_converting ? wxString("Please wait for sample conversion to complete")
                                          : m_plan.GetWarningText();
    m_warningText->SetLabel(warning);
    m_warningIcon->Show(!warning.empty());
    m_warningText->Show(!warning.empty());
    m_infoText->SetLabel(m_plan.GetInfoText());
    // Wrap puts line breaks into the label itself, so the plain text has to be set again before
    // each wrap.
    m_infoText->Wrap(m_minSize.GetWidth());
    m_sourceText->SetLabel(m_plan.GetSourceSummary());
    FillDetails();
    FitAll();
}

void CDlgBankDownload::FitAll()
{
    Freeze();
    Layout();
    // The old minimum has to go first, or Fit could not shrink the dialog after the details are
    // hidden. The fitted size then becomes the new minimum, so the user can enlarge the window but
    // not squeeze the controls.
    SetMinSize(wxDefaultSize);
    Fit();
    SetMinSize(GetSize());
    Thaw();
    Refresh();
}

// Rebuilds the tree and its heading from the plan. Each source file hangs below its folder,
// relative to the common parent; files not in the download list are shown in grey.
void CDlgBankDownload::FillDetails()
{
    if (!m_showDetails || m_treeFilled)
        return;
    m_treeFilled = true;
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot("Backup Root");
    // Pairs each folder node with its relative path. The root has the empty path, so the ancestor
    // search below can end there.
    std::vector<std::pair<wxTreeItemId, wxString>> known = {{root, wxString()}};
    const CLocalFileCollection& sources = m_plan.GetSources();
    const CLocalFileCollection& download = m_plan.GetFilesToDownload();
    const CLocalFileCollection& differing = m_plan.GetDiffering();
    auto contains = [](const CLocalFileCollection& list, const CLocalFileRef& file) {
        for (uint32_t i = 0; i < list.Size(); ++i)
            if (list.At(i).Get() == file.Get() || list.At(i)->GetFullPath() == file->GetFullPath())
                return true;
        return false;
    };
    wxString base = sources.GetCommonParent();
    // The trailing separator makes the prefix test stop at folder boundaries: "/bank/" does not
    // match "/bank2/x".
    if (!base.empty() && !base.EndsWith(wxFILE_SEP_PATH))
        base += wxFILE_SEP_PATH;
    uint32_t folders = 0;
    // Equal sizes are taken to mean that everything is sent, which saves a list search per file;
    // this needs the download list to be a subset of the sources.
    const bool allSent = download.Size() == sources.Size();
    for (uint32_t i = 0; i < sources.Size(); ++i) {
        const CLocalFileRef file = sources.At(i);
        wxString folder = wxFileName(file->GetFullPath()).GetPath();
        // With base "/bank/", a file in "/bank/Piano/Soft" gets "Piano/Soft", and one directly in
        // "/bank" gets an empty folder, which puts it below the root.
        if (!base.empty() && (folder + wxFILE_SEP_PATH).StartsWith(base))
            folder = folder.Mid(base.length());
        else if (folder + wxFILE_SEP_PATH == base)
            folder.clear();
        // The deepest known ancestor.
        wxString ancestor = folder;
        wxTreeItemId parent;
        // Drops one component at a time until the path is known. If "Piano" exists, "Piano/Soft"
        // misses once, is cut to "Piano" and finds its node, leaving only "Soft" to create.
        while (true) {
            for (auto it = known.rbegin(); it != known.rend(); ++it)
                if (it->second == ancestor) {
                    parent = it->first;
                    break;
                }
            if (parent.IsOk())
                break;
            const int cut = ancestor.Find(wxFILE_SEP_PATH, true);
            if (cut == wxNOT_FOUND) {
                ancestor.clear();
                parent = root;
                break;
            }
            ancestor = ancestor.Left(size_t(cut));
        }
        wxString rest = folder.Mid(ancestor.length());
        if (rest.StartsWith(wxFILE_SEP_PATH))
            rest = rest.Mid(1);
        wxString path = ancestor;
        // The zero escape character turns off wxSplit's default backslash escape, which would
        // clash with the backslash separator on Windows.
        for (const wxString& component : wxSplit(rest, wxFILE_SEP_PATH, 0)) {
            if (component.empty())
                continue;
            path = path.empty() ? component : path + wxFILE_SEP_PATH + component;
            parent = m_tree->AppendItem(parent, component);
            known.push_back({parent, path});
            // Counts nodes as they are created, so intermediate folders count too and a shared one
            // counts once: "Piano/Soft" and "Piano/Hard" give 3.
            ++folders;
        }
        wxString label = wxFileName(file->GetFullPath()).GetName();
        bool grey = false;
        if (allSent || contains(download, file)) {
            if (contains(differing, file))
                label += " (already downloaded, but content differs)";
        } else {
            label += " (already downloaded)";
            grey = true;
        }
        const wxTreeItemId item = m_tree->AppendItem(parent, label);
        if (grey)
            m_tree->SetItemTextColour(item, wxColour(128, 128, 128));
    }
    const uint32_t n = download.Size();
    wxString heading = wxString::Format("%u %s%s", n, m_plan.GetNoun(), Plural(n));
    if (folders > 0)
        heading += wxString::Format(" in %u folder%s", folders, Plural(folders));
    heading += " to download:";
    m_detailsText->SetLabel(heading);
    m_tree->ExpandAll();
}

void CDlgBankDownload::ShowStatusText(const wxString& text)
{
    m_sourceText->SetLabel(text);
}

void CDlgBankDownload::EnableControls(bool enable)
{
    // Remembered so that FollowPlan keeps the wait message. The Download button is left as it is
    // here; OnDownload refuses while busy.
    m_converting = !enable;
    const wxString warning = enable ? m_plan.GetWarningText() : wxString("Please wait for sample conversion to complete");
    m_warningText->SetLabel(warning);
    m_warningIcon->Show(!warning.empty());
    m_warningText->Show(!warning.empty());
    m_filesButton->Enable(enable);
    m_folderButton->Enable(enable);
    m_cancelButton->Enable(enable);
    FitAll();
}

void CDlgBankDownload::OnFilesReady(CLocalFileCollection& files)
{
    // Nothing is redrawn here: the new sources show once the plan calls its listener.
    m_plan.SetSources(files);
}

void CDlgBankDownload::OnClose(wxCloseEvent& event)
{
    // ShowBankDownload keeps the dialog on its stack, so ending the modal loop during a conversion
    // would destroy the object the conversion reports to.
    if (IsBusy()) {
        event.Veto();
        return;
    }
    EndModal(wxID_CANCEL);
}

void CDlgBankDownload::OnCancelButton(wxCommandEvent&)
{
    if (!IsBusy())
        EndModal(wxID_CANCEL);
}

void CDlgBankDownload::OnDownload(wxCommandEvent&)
{
    if (IsBusy() || !m_downloadButton->IsEnabled())
        return;
    // The dialog closes either way; if the plan does not confirm, the caller sees a cancel.
    EndModal(m_plan.ConfirmDownload() ? wxID_OK : wxID_CANCEL);
}

void CDlgBankDownload::OnDetails(wxCommandEvent&)
{
    // Flipped first, because FillDetails does nothing while details are off. Hiding keeps the
    // items, so showing them again without a plan change costs no rebuild.
    m_showDetails = !m_showDetails;
    FillDetails();
    m_detailsButton->SetLabel(m_showDetails ? "Hide Details <<" : "Show Details >>");
    m_detailsLine->Show(m_showDetails);
    m_detailsText->Show(m_showDetails);
    m_tree->Show(m_showDetails);
    FitAll();
}

void CDlgBankDownload::OnFolder(wxCommandEvent&)
{
    Kivo::SFolderRequest request;
    request.m_message = "Please select the bank folder";
    request.m_folder = m_plan.GetCommand()->GetUploadFolder();
    request.m_mustExist = true;
    wxString folder;
    if (!Kivo::GetUserPrompt().ChooseFolder(request, folder) || folder.empty())
        return;
    CLocalFileCollection files;
    files.AddFolder(folder, 0);
    ConvertAndContinue(files);
}

void CDlgBankDownload::OnFiles(wxCommandEvent&)
{
    ChooseAndConvert(true);
}

void CDlgBankDownload::OnDestination(wxCommandEvent&)
{
    m_plan.SelectEntry(m_destination->GetSelection());
}

void CDlgBankDownload::OnMode(wxCommandEvent&)
{
    m_plan.SetReplace(m_replaceRadio->GetValue());
}

}  // namespace Kivo::FileManager::Feature
