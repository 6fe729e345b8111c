/*
 * Runs the bundle download wizard: the first page asks for a bank and for add or replace, and the
 * second, about auto delete, takes part only while the restore holds suggested files. Both pages
 * and the wizard work on the same CRestore, whose suggested file list is the plan that links them.
 * A change on the first page goes through Recheck, which plans again, judges the selection and
 * tells the wizard; the wizard then recalculates the second page and updates pages and buttons.
 * During construction the wizard ignores these calls, except for errors, and fetches the verdict
 * itself at the end. RunBundleDownload wraps all this and hands back the choices.
 */
#include "kivo/filemanager/feature/ui/DlgBundleDownload.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include "kivo/app/DocumentOpener.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/art/BitmapCache.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filemanager/util/autodelete/AutoDeletePlan.h"
#include "kivo/filemanager/view/DisplayScale.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature::BundleDialog {

namespace {

using Kivo::FileManager::View::ScaleByDPI;
using Kivo::FileManager::View::ScaleSizeByDPI;

// Changes a copy of the window's font, so the caller has to set the result on the window for it to
// show.
wxFont Bold(wxWindow* window)
{
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

// Gives null when the restore's list is of another type; the callers then skip planning and carry
// on without it.
Util::CSuggestedFileList* Plan(Util::CRestore& restore)
{
    return dynamic_cast<Util::CSuggestedFileList*>(&restore.GetSuggestedFiles());
}

}  // namespace

// ---- Page 1 ----

CBankSelectionPage::CBankSelectionPage(IBankSelection* owner, wxWindow* parent, Util::CRestore& restore,
                                       const Kivo::FileSystem::CFile& bundle, const wxString& bundleName,
                                       const wxString& itemNoun, CBundleContent& content, int32_t contentVersion,
                                       ICommandEx& command, const SFileLocation& destination, bool replace,
                                       int border, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size),
      m_owner(owner),
      m_restore(restore),
      m_destination(destination),
      m_border(border),
      m_size(size),
      m_bundle(bundle),
      m_bundleWord(Util::CapitalizePieces(bundleName)),
      m_itemWord(Util::CapitalizePieces(itemNoun)),
      m_contentVersion(contentVersion),
      m_content(content),
      m_command(command)
{
    // Collects the names of the bundle's dependencies, without folder and extension, for the call
    // of PrepareAutoDelete at the end of this constructor.
    std::vector<SBundleEntry*> entries;
    m_content.GetEntries(CBundleContent::DependenciesOnly, entries);
    for (const SBundleEntry* entry : entries)
        m_protected.insert(wxFileName(entry->GetName()).GetName());
    std::vector<SBundleEntry*> main;
    m_content.GetEntries(CBundleContent::FilesOnly, main);
    // Starts with the destination's partition, which stays in force for a bundle without main
    // files. Otherwise the first main file is used to look up the index, so the whole bundle is
    // judged by that one file.
    int32_t partition = m_destination.m_partition;
    if (!main.empty())
        FindPartitionIndex(m_command, CBundleMeta::ToSlashSeparators(main.front()->GetName()), partition);
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    // Without a current product the last argument is false, so no exemption from the capacity
    // check is assumed.
    m_model = std::make_unique<CBankSelectionModel>(m_command, partition, m_bundleWord, m_itemWord,
                                                    product && product->IsCapacityCheckExempt(m_contentVersion));

    Kivo::Art::CBitmapCache& icons = Kivo::Art::CBitmapCache::Get();
    auto* stack = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxBoxSizer(wxHORIZONTAL);
    auto* title = new wxStaticText(this, wxID_ANY, m_bundleWord + " Download");
    title->SetFont(Bold(title));
    heading->Add(title, 0, wxLEFT, border);
    heading->AddStretchSpacer();
    m_pageLabel = new wxStaticText(this, wxID_ANY, "Page 1 of 2");
    m_pageLabel->SetFont(Bold(m_pageLabel));
    heading->Add(m_pageLabel);
    column->Add(heading, 0, wxEXPAND | wxTOP, border);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, icons.GetBitmap48(1));
    header->Add(icon, 0, wxTOP, border);
    // The second s after the placeholder is plain text and forms the plural: "Sample" gives
    // "Samples".
    m_headerText = new wxStaticText(
        this, wxID_ANY, wxString::Format("Select the destination Bank for the %ss included in the Bundle", m_itemWord));
    // Broken into lines within the column beside the icon, never cut at the page's edge.
    m_headerText->Wrap(std::max(size.x - 3 * border - icon->GetBestSize().x, 100));
    column->Add(m_headerText, 0, wxLEFT | wxTOP, border);
    header->Add(column, 1, wxEXPAND);
    stack->Add(header, 1, wxEXPAND | wxLEFT | wxRIGHT, border);

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    auto* sourceBox = new wxStaticBoxSizer(wxVERTICAL, this, "Source: " + m_bundleWord);
    m_source = new wxStaticText(sourceBox->GetStaticBox(), wxID_ANY, BreakSourceName(m_bundle.GetFullPath()));
    sourceBox->Add(m_source, 1, wxALL, border);
    boxes->Add(sourceBox, 1, wxEXPAND | wxALL, border);
    auto* bankBox = new wxStaticBoxSizer(wxVERTICAL, this, "Destination Bank");
    m_banks = new wxChoice(bankBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           m_model->GetBankTexts());
    bankBox->Add(m_banks, 0, wxEXPAND | wxALL, border);
    boxes->Add(bankBox, 1, wxEXPAND | wxALL, border);
    stack->Add(boxes, 0, wxEXPAND);

    auto* modeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Mode");
    // wxRB_GROUP starts a group that the next radio button joins, so choosing one clears the other
    // and IsReplaceChosen needs to ask only one of them.
    m_add = new wxRadioButton(modeBox->GetStaticBox(), wxID_ANY, "Add to Bank", wxDefaultPosition, wxDefaultSize,
                              wxRB_GROUP);
    m_replace = new wxRadioButton(modeBox->GetStaticBox(), wxID_ANY, "Replace the Bank");
    modeBox->Add(m_add, 0, wxALL, border);
    modeBox->Add(m_replace, 0, wxALL, border);
    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    // Starts with the icon of a valid selection; the Recheck at the end of the constructor sets
    // the one that fits.
    m_modeIcon = new wxStaticBitmap(modeBox->GetStaticBox(), wxID_ANY, icons.GetBitmap16(3));
    messageRow->Add(m_modeIcon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, border);
    m_message = new wxStaticText(modeBox->GetStaticBox(), wxID_ANY, wxString());
    messageRow->Add(m_message, 1, wxALIGN_CENTER_VERTICAL);
    modeBox->Add(messageRow, 0, wxEXPAND | wxBOTTOM, border);
    stack->Add(modeBox, 0, wxEXPAND | wxALL, border);

    SetSizer(stack);
    SetSize(size);
    SetMinSize(size);
    Layout();

    (replace ? m_replace : m_add)->SetValue(true);
    // An empty choice has no entry to select, so it is left alone and GetSelectedBank then gives
    // wxNOT_FOUND.
    if (m_banks->GetCount() > 0)
        m_banks->SetSelection(m_model->ChooseBank(m_destination.m_bank));
    // Setting the radio button and the bank in code sends no events, so these handlers do not run
    // for the initial state and the constructor has to call Recheck itself.
    m_add->Bind(wxEVT_RADIOBUTTON, &CBankSelectionPage::OnChange, this);
    m_replace->Bind(wxEVT_RADIOBUTTON, &CBankSelectionPage::OnChange, this);
    m_banks->Bind(wxEVT_CHOICE, &CBankSelectionPage::OnChange, this);

    // The plan for the byte partitions, from the bundle's requirements.
    CPartitionAmounts required;
    // An error is not reported here: Recheck below computes the same amounts again and reports a
    // failure through the owner. PrepareAutoDelete runs once per page, whereas PlanAutoDelete runs
    // again with every check.
    wxString error;
    if (Util::CSuggestedFileList* plan = Plan(m_restore); plan &&
                                                          ComputeRequiredSpace(m_restore, m_content, m_command, required,
                                                                               error))
        Util::PrepareAutoDelete(*plan, m_command, required, m_protected);
    Recheck();
}

bool CBankSelectionPage::IsReplaceChosen() const
{
    return m_replace->GetValue();
}

// The position in the bank list, as the model numbers it in GetBankTexts and ChooseBank;
// wxNOT_FOUND when nothing is selected.
int CBankSelectionPage::GetSelectedBank() const
{
    return m_banks->GetSelection();
}

void CBankSelectionPage::OnChange(wxCommandEvent&)
{
    Recheck();
}

// Computes the space from scratch, renews the auto delete plan for the chosen bank and mode, then
// lets the model judge both. This is more than a query: the plan in the shared restore changes
// with it, so the second page must be recalculated afterwards. A file that cannot be read gives an
// invalid result after the owner has shown the error.
SCheckResult CBankSelectionPage::CheckSelection()
{
    CPartitionAmounts required;
    wxString error;
    if (!ComputeRequiredSpace(m_restore, m_content, m_command, required, error)) {
        m_owner->ShowBundleError("An error occured while processing files inside the bundle:\n\n" + error);
        return {false, "A file inside bundle could not be opened"};
    }
    const int32_t bank = GetSelectedBank();
    const bool replace = IsReplaceChosen();
    wxArrayString problems;
    // Comes before Judge, which takes the problems collected here. What the model disregards
    // depends on bank and mode, so a plan made for another selection cannot be reused. Without a
    // plan the list of problems stays empty.
    if (Util::CSuggestedFileList* plan = Plan(m_restore))
        Util::PlanAutoDelete(*plan, m_command, required, m_model->GetDisregarded(bank, replace), problems);
    return m_model->Judge(required, bank, replace, problems);
}

// Shows the verdict on this page first and informs the owner after that. It runs at the end of
// construction and on each change of bank or mode.
void CBankSelectionPage::Recheck()
{
    const SCheckResult result = CheckSelection();
    // Kept as well as reported, because the wizard ignores the report during construction and
    // reads the value later.
    m_valid = result.m_valid;
    {
        // Holds back drawing while text, icon and layout change; the block ends before the owner
        // is called, so this page is released by then.
        wxWindowUpdateLocker freeze(this);
        m_message->SetLabel(result.m_message);
        // Wrap puts line breaks into the current label, so it has to follow SetLabel on every
        // check. A page 500 wide with a border of 10 leaves 500 - 60 - 16 = 424 for the text; the
        // floor of 100 keeps the width usable on a very small page.
        m_message->Wrap(std::max(m_size.x - 6 * m_border - 16, 100));
        // "Page 1 of 2" would mislead when nothing is suggested for deletion, since the wizard
        // then has just this page.
        m_pageLabel->Show(m_restore.GetSuggestedFiles().GetFiles().size() > 0);
        m_icon = result.m_valid ? 3 : 2;
        m_modeIcon->SetBitmap(Kivo::Art::CBitmapCache::Get().GetBitmap16(m_icon));
        Layout();
    }
    // The plan has just changed, so the second page is recalculated before SetSelectionValid makes
    // the wizard choose its pages and buttons from it.
    m_owner->OnSelectionChanged();
    m_owner->SetSelectionValid(result.m_valid);
}

// ---- The wizard ----

CDlgBundleDownload::CDlgBundleDownload(Util::CRestore* restore, const Kivo::FileSystem::CFile& bundle,
                                       const wxString& bundleName, const wxString& itemNoun,
                                       const wxString& dependencyNoun, CBundleContent* content, int32_t contentVersion,
                                       ICommandEx* command, const SFileLocation& destination, bool replace)
    : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, bundleName + " Download", wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog"),
      m_restore(restore),
      m_bundle(bundle),
      m_itemNoun(itemNoun),
      m_content(content),
      m_command(command)
{
    int border = 0;
    ScaleByDPI(border, 10);
    wxSize pageSize;
    ScaleSizeByDPI(pageSize, 500, 330);
    wxSize rowSize;
    ScaleSizeByDPI(rowSize, 500, 20);
    // Must come before the pages are made: the first page's constructor already plans into this
    // restore, and clearing it later would affect that plan.
    m_restore->Clear();
    // The buttons use their own ids, so the dialog has to be told which one the Escape key stands
    // for and which id counts as affirmative.
    SetEscapeId(kCancel);
    SetAffirmativeId(kAffirmative);

    auto* stack = new wxBoxSizer(wxVERTICAL);
    // This constructor calls back into the wizard while m_page1 is still null and the buttons do
    // not exist. m_constructed keeps those calls out; only ShowBundleError takes effect, by
    // setting m_aborted.
    m_page1 = new CBankSelectionPage(this, this, *restore, bundle, bundleName, itemNoun, *content, contentVersion,
                                     *command, destination, replace, border, pageSize);
    m_page2 = new Util::CAutoDeletePage(Util::kAutoDeleteWizard, this, this, *restore, border, pageSize, itemNoun,
                                        dependencyNoun);
    stack->Add(m_page1, 1, wxEXPAND | wxALL, 0);
    stack->Add(m_page2, 1, wxEXPAND | wxALL, 0);

    m_showList = new wxButton(this, kShowList, "Show Auto Delete List...", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    m_cancel = new wxButton(this, kCancel, "Cancel", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_next = new wxButton(this, kNext, "Next", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_previous =
        new wxButton(this, kPrevious, "Previous", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_previous->Disable();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_showList, 0, wxALL, border);
    row->AddStretchSpacer(1);
    row->Add(m_previous, 0, wxALL, border);
    row->Add(m_next, 0, wxALL, border);
    row->Add(m_cancel, 0, wxALL, border);
    row->SetMinSize(rowSize);
    stack->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 0);
    Centre(wxBOTH);
    SetSizer(stack);

    // Bound without an id, so button events that reach the dialog arrive in OnButton, which passes
    // on those it does not know.
    Bind(wxEVT_BUTTON, &CDlgBundleDownload::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgBundleDownload::OnClose, this);

    // Set only now that both pages and all buttons exist, because UpdatePages uses them. It
    // precedes Recalculate so that a SetCanProceed call made from there is no longer dropped.
    m_constructed = true;
    // The page checked its selection while the wizard was not listening yet.
    m_selectionValid = m_page1->IsSelectionValid();
    m_page2->Recalculate();
    UpdatePages();
    Raise();
}

// An error during construction cannot end a modal loop that has not begun. It leaves m_aborted set
// instead, and the wizard returns wxID_ABORT here without appearing.
int CDlgBundleDownload::ShowModal()
{
    if (m_aborted)
        return wxID_ABORT;
    return wxDialog::ShowModal();
}

// Read afresh from the restore on each call, so another bank or mode can add or remove the second
// page while the wizard is open.
bool CDlgBundleDownload::HasPlan() const
{
    return m_restore->GetSuggestedFiles().GetFiles().size() > 0;
}

bool CDlgBundleDownload::IsReplaceChosen() const
{
    return m_page1->IsReplaceChosen();
}

int CDlgBundleDownload::GetSelectedBank() const
{
    return m_page1->GetSelectedBank();
}

// The option belongs to the second page, so its setting counts only while there is a plan;
// otherwise a page the user never saw could affect the answer.
bool CDlgBundleDownload::IsDownloadOnlyChosen() const
{
    return HasPlan() && m_page2->IsDownloadOnlyChosen();
}

// Derives pages, labels and enabled buttons from m_page, the two validity flags and the plan. It
// keeps no state of its own, so it can be called after any change.
void CDlgBundleDownload::UpdatePages()
{
    if (!m_page1 || !m_page2)
        return;
    {
        wxWindowUpdateLocker freeze(this);
        if (m_page != 0) {
            // Download only needs no deletions and therefore opens the way even when the plan does
            // not suffice: with m_canProceed false and the option chosen, Next is enabled and the
            // list button is not.
            m_next->Enable(m_canProceed || IsDownloadOnlyChosen());
            m_showList->Enable(m_canProceed && !IsDownloadOnlyChosen());
            m_showList->SetLabel("Show Auto Delete List...");
        } else {
            m_next->Enable(m_selectionValid);
            m_showList->SetLabel("Show Bundle Contents...");
            m_showList->Enable();
        }
        // With a plan the first page leads on with "Next". Without one it is the last page, so the
        // same button reads "Download" and Previous disappears.
        if (HasPlan()) {
            m_previous->Show();
            m_previous->Enable(m_page != 0);
            m_next->SetLabel(m_page == 0 ? "Next" : "Download");
            m_page1->Show(m_page == 0);
            m_page2->Show(m_page != 0);
        } else {
            m_page1->Show();
            m_page2->Hide();
            m_next->SetLabel("Download");
            m_previous->Hide();
        }
        // Hidden pages take no room, so layout and fitting must follow the showing and hiding
        // above.
        Layout();
        Fit();
        Refresh();
    }
}

// EndModal is valid only inside a modal loop; outside it the code is merely stored, and the window
// is not closed.
void CDlgBundleDownload::End(int code)
{
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

void CDlgBundleDownload::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kNext:
        // Finishes from the last page, which is the first one when there is no plan. Otherwise it
        // turns to the second page, and the next click finishes.
        if (!HasPlan() || m_page != 0) {
            End(wxID_OK);
        } else {
            m_page = 1;
            UpdatePages();
        }
        break;
    case kPrevious:
        if (HasPlan() && m_page != 0)
            m_page = 0;
        UpdatePages();
        break;
    case kCancel: End(wxID_CANCEL); break;
    case kShowList:
        // Follows the label set in UpdatePages: the auto delete list on the second page, the
        // bundle's contents on the first.
        if (m_page != 0) {
            if (Util::CSuggestedFileList* plan = Plan(*m_restore))
                plan->ShowAutoDeleteList();
        } else {
            ShowBundleContentList(*m_restore, *m_content, *m_command, m_itemNoun);
        }
        break;
    default: event.Skip(); break;
    }
}

// The event is not skipped, so the default close handling does not run as well and closing counts
// as Cancel.
void CDlgBundleDownload::OnClose(wxCloseEvent&)
{
    End(wxID_CANCEL);
}

// Called from the first page's check, during construction or later. In a running modal loop it
// ends the wizard with wxID_ABORT; the dialog object outlives EndModal, so the Recheck that led
// here can still finish.
void CDlgBundleDownload::ShowBundleError(wxString message)
{
    Kivo::GetUserPrompt().MessageBox(message, "Bundle Error", wxOK | wxICON_ERROR);
    m_aborted = true;
    if (IsModal())
        EndModal(wxID_ABORT);
}

// A verdict given during construction is dropped here; the constructor reads it from the page once
// everything exists.
void CDlgBundleDownload::SetSelectionValid(bool valid)
{
    if (!m_constructed)
        return;
    m_selectionValid = valid;
    UpdatePages();
}

void CDlgBundleDownload::OnSelectionChanged()
{
    if (m_constructed)
        m_page2->Recalculate();
}

// The second page's counterpart to SetSelectionValid: its value governs Next and the list button
// on that page only.
void CDlgBundleDownload::SetCanProceed(bool canProceed)
{
    if (!m_constructed)
        return;
    m_canProceed = canProceed;
    UpdatePages();
}

void CDlgBundleDownload::OnOptionChanged()
{
    if (m_constructed)
        UpdatePages();
}

void CDlgBundleDownload::ShowBundleContentList(Util::CRestore& restore, CBundleContent& content, ICommandEx& command,
                                               const wxString& firstType)
{
    const TContentRows rows = BuildContentRows(restore, content, command);
    // Each list in a folder of its own that lives until the program ends.
    static std::vector<std::unique_ptr<Kivo::FileSystem::CTempFolder>> folders;
    auto folder = std::make_unique<Kivo::FileSystem::CTempFolder>(1);
    wxString error;
    // Create returns 0 on success. Both this failure and a failed write fall through to the
    // message at the end, with the reason in error.
    if (folder->Create() != 0) {
        error = "no temporary folder could be made";
    } else {
        // The path is built before the move, which leaves folder null. The folder is stored before
        // the file is written, so it still exists when the opened document is read after this
        // function has returned.
        const wxString path = folder->GetPath() + wxFileName::GetPathSeparator() + "Auto-Remove-Report.html";
        folders.push_back(std::move(folder));
        if (WriteContentList(rows, firstType, path, &error)) {
            Kivo::OpenDocument(path);
            return;
        }
    }
    Kivo::GetUserPrompt().MessageBox("The content list cannot be shown: " + error + ".", "Bundle Content List",
                                     wxOK | wxICON_ERROR);
}

// The restore, content and command pointers are dereferenced during construction and must not be
// null. The call blocks until the wizard ends.
int RunBundleDownload(const SBundleDownloadRequest& request, SBundleDownloadAnswer& answer)
{
    CDlgBundleDownload wizard(request.m_restore, Kivo::FileSystem::CFile(request.m_bundlePath), request.m_bundleName,
                              request.m_itemNoun, request.m_dependencyNoun, request.m_content,
                              request.m_contentVersion, request.m_command, request.m_destination, request.m_replace);
    const int result = wizard.ShowModal();
    // The choices are read while the wizard still exists, and only for wxID_OK; after Cancel or an
    // error the answer stays as it was.
    if (result == wxID_OK) {
        answer.m_replace = wizard.IsReplaceChosen();
        answer.m_bank = wizard.GetSelectedBank();
        answer.m_downloadOnly = wizard.IsDownloadOnlyChosen();
    }
    return result;
}

}  // namespace Kivo::FileManager::Feature::BundleDialog
