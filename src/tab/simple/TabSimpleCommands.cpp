// The one-page editor's commands: forwarded toolbar and menu commands, the drop-down menus,
// play and transfer, the instrument fields, "Show in folder", the online manual and the
// connection callbacks.
#include "src/main/logic/CommandTable.h"
#include <vector>

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/DocumentOpener.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/ui/DlgMsg.h"
#include "kivo/product/ProductBase.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/vocabulary/SoundCategories.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/UrlOpener.h"
#include "src/tab/simple/logic/PageCommands.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/PopupMenu.h"

namespace {

// Without a project manager the answer is false, so the connection callbacks then choose their
// state as for a project without a user file name.
bool HasUserFileName(const TabLogic::CPageContext& context)
{
    const Project::CProjectManager* manager = context.Manager();
    return manager && manager->HasUserFileName();
}

// Converts the page's menu description into popup entries, calling itself for nested items. An
// item with sub-items becomes a submenu and its id is dropped, since only leaves can be chosen; an
// item with an empty sub list becomes a plain entry with its id.
std::vector<Widgets::SMenuEntry> MenuEntries(const std::vector<TabSimple::SMenuItem>& items)
{
    std::vector<Widgets::SMenuEntry> entries;
    for (const TabSimple::SMenuItem& item : items) {
        if (!item.sub.empty()) {
            entries.push_back(Widgets::SMenuEntry::SubMenu(item.label, MenuEntries(item.sub), item.enabled));
            continue;
        }
        Widgets::SMenuEntry entry{item.id, item.label};
        entry.m_enabled = item.enabled;
        entries.push_back(entry);
    }
    return entries;
}

// The main frame's recent projects, or null without its menu.
std::unique_ptr<std::vector<TabSimple::SRecentItem>> RecentProjects(Kivo::IGuiHost& host)
{
    const wxMenu* menu = host.GetRecentProjectsMenu();
    if (!menu)
        return nullptr;
    // A menu without usable items gives an empty list, which OpenMenu can tell apart from the null
    // for no menu at all.
    auto items = std::make_unique<std::vector<TabSimple::SRecentItem>>();
    for (const wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator() && !item->IsSubMenu())
            items->push_back({item->GetId(), item->GetItemLabel()});
    return items;
}

}  // namespace

// ---- Forwarded commands and drop-down menus ----------------------------------------------

void CTabSimple::ForwardCommand(const char* command, int followUp)
{
    // The command's XRC name becomes the numeric id that menu handlers are bound to, so a toolbar
    // button takes the same route as the menu entry.
    wxCommandEvent event(wxEVT_MENU, int(wxXmlResource::GetXRCID(command)));
    event.SetEventObject(this);
    // Lets the event climb from the page through its parent windows until a handler takes it.
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    // ProcessEvent runs the handler at once, so the follow-up below sees the state the command
    // left behind.
    GetEventHandler()->ProcessEvent(event);
    switch (TabSimple::EFollowUp(followUp)) {
    case TabSimple::EFollowUp::kRefreshGraph:
        // The project is fetched after the command, because the command may have changed which one
        // is current.
        if (Project::CProject* project = Context().CurrentProject())
            project->RefreshGraph();
        break;
    case TabSimple::EFollowUp::kFocusPage:
        Context().Host().FocusCurrentTab();
        break;
    case TabSimple::EFollowUp::kNone:
        break;
    }
}

namespace {

// Shows the menu at the button's x below the toolbar and hands a choice to the page's chain.
void ShowDropDown(CTabSimple& page, wxWindow* button, const std::vector<TabSimple::SMenuItem>& items)
{
    if (!button || !page.Controls().m_pnlToolbar)
        return;
    const wxRect bar = page.Controls().m_pnlToolbar->GetRect();
    // The place combines the button's x with the toolbar's top and height, so the menus line up
    // below the bar whatever the button's own height.
    const TabSimple::SMenuPlace place = TabSimple::DropDownPlace(button->GetPosition().x, bar.y, bar.height);
    const int chosen = Widgets::GetPopupMenu().Show(page, MenuEntries(items), wxPoint(place.x, place.y));
    // Closing the menu without a choice sends no event.
    if (chosen == Widgets::IPopupMenu::kNoChoice)
        return;
    // The chosen id is sent as an ordinary menu event, so drop-down entries need no handlers of
    // their own here.
    wxCommandEvent menu(wxEVT_MENU, chosen);
    menu.SetEventObject(&page);
    page.GetEventHandler()->ProcessEvent(menu);
}

}  // namespace

void CTabSimple::OnBtnOpenDropdown()
{
    const auto recent = RecentProjects(Context().Host());
    // OpenMenu may return nothing, in which case no menu opens.
    if (const auto items = TabSimple::OpenMenu(recent.get()))
        ShowDropDown(*this, m_btnOpen, *items);
}

void CTabSimple::OnBtnSaveDropdown()
{
    const Project::CProjectManager* manager = Context().Manager();
    // Both flags are false without a project manager, so SaveMenu still gets a defined state.
    const bool user = manager && manager->HasUserFileName();
    ShowDropDown(*this, m_btnSave, TabSimple::SaveMenu(user, manager && manager->IsConsolidated()));
}

void CTabSimple::OnBtnImportDropdown() { ShowDropDown(*this, m_btnImport, TabSimple::ImportMenu()); }

void CTabSimple::OnBtnHelpDropdown() { ShowDropDown(*this, m_btnHelp, TabSimple::HelpMenu()); }

void CTabSimple::OnBtnTools() { ShowDropDown(*this, m_btnTools, TabSimple::ToolsMenu()); }

void CTabSimple::OnMenuOnlineHelp()
{
    TabSimple::OpenUrl(wxString::FromUTF8(TabSimple::OnlineHelpAddress()));
    Context().Host().FocusCurrentTab();
}

void CTabSimple::OnBtnHelp()
{
    Kivo::IGuiHost& host = Context().Host();
    host.SetToolTipEnable(!host.GetToolTipEnable());
    host.FocusCurrentTab();
    // The image follows the tooltip setting, so it is refreshed only after the switch above.
    UpdateHelpButton();
}

// ---- Instrument fields --------------------------------------------------------------------

void CTabSimple::OnComboCategory(int selection)
{
    if (!m_edits.GetProject() || !m_categories)
        return;
    const std::vector<CCategoryList::SEntry>& entries = m_categories->m_entries;
    // The reverse of ShowCategory: the row is turned into its entry's list index. With entries
    // indexed 0, 4 and 7, row 2 sets category 7; no selection (-1) or a row past the end sets 0.
    m_edits.SetCategory(selection >= 0 && size_t(selection) < entries.size() ? entries[size_t(selection)].index : 0);
}

void CTabSimple::OnChkDynamics() { m_edits.SetDynamics(m_chkDynamics->GetValue()); }

void CTabSimple::OnChkLoopQuantize() { m_edits.SetLoopQuantize(m_chkLoopQuantize->GetValue()); }

void CTabSimple::OnChkLoopOutline() { m_edits.SetLoopOutline(m_chkLoopOutline->GetValue()); }

// ---- Audio file ---------------------------------------------------------------------------

void CTabSimple::OnBtnShowFile()
{
    Project::CProject* project = Context().CurrentProject();
    // The focus must be valid and have a media file before the file is asked for; otherwise the
    // click does nothing.
    if (!project || !project->IsFocusValid() || !project->HasFocusMediaFile())
        return;
    const Project::CMediaFile* media = project->GetFocusMediaFile();
    if (!media)
        return;
    const wxString path = media->GetFullName();
    if (path.empty())
        return;
    // Only the folder is opened below, and it may well exist without the file, so the file itself
    // is tested first.
    if (!wxFileName::Exists(path)) {
        Kivo::GetUserPrompt().MessageBox("The audio file " + path + " cannot be found: it was moved or deleted.",
                                         "Show in Folder", wxOK | wxICON_WARNING);
        return;
    }
    // The folder goes to the desktop's opener as one argument, never through a shell.
    Kivo::OpenDocument(wxFileName(path).GetPath());
}

// ---- Connection ---------------------------------------------------------------------------

void CTabSimple::ShowCancelButton(bool show)
{
    // Holds back drawing until the method returns, so the swap of the two buttons appears as one
    // step.
    const wxWindowUpdateLocker noDrawing(this);
    m_btnCancel->Show(show);
    // Cancel may have been disabled while it was last visible, so each showing enables it again.
    if (show)
        m_btnCancel->Enable(true);
    m_btnTransfer->Show(!show);
    // Exactly one of the two buttons is visible now, and the sizer has to give the space to that
    // one.
    if (wxSizer* sizer = m_btnTransfer->GetContainingSizer())
        sizer->Layout();
}

void CTabSimple::FollowJobState(int state)
{
    switch (state) {
    case kGenerating:
    case kDownloading:
        // m_cancelForJob records that a job brought up the Cancel button. Going from kGenerating
        // to kDownloading therefore shows it once, and the end states hide it only if it was shown
        // here; a button shown by the connection callbacks, which leave the flag alone, stays.
        if (!m_cancelForJob) {
            m_cancelForJob = true;
            ShowCancelButton(true);
        }
        break;
    case kIdle:
    case kProjectOpened:
    case kDownloadComplete:
    case kProjectClosed:
    case kError:
    case kCancel:
        if (m_cancelForJob) {
            m_cancelForJob = false;
            ShowCancelButton(false);
        }
        break;
    default:  // no state, or a generation done with a transfer to follow
        break;
    }
}

void CTabSimple::OnFileGenerated(const wxString& path)
{
    // The status is refreshed only when the state changer reports true for the path.
    if (m_appStateChanger->SetGeneratedFile(path))
        UpdateStatus(false);
}

void CTabSimple::OnInstrumentConnected()
{
    // First stage of a connection: the buttons take the connecting state and the instrument counts
    // as not synchronized. m_connected and m_instrumentReady stay as they are until
    // OnInstrumentChanged sets them.
    const TabSimple::STransferState state = TabSimple::ConnectingState();
    ShowCancelButton(state.cancelShown);
    m_appStateChanger->SetSynchronized(false);
    m_btnTransfer->Enable(state.transferEnabled);
    m_btnManage->Enable(state.managerEnabled);
}

// The main frame's "not yet available" notice.
void CTabSimple::OnInstrumentOffline() { OnInstrumentConnected(); }

void CTabSimple::OnInstrumentChanged()
{
    Project::CProject* project = Context().CurrentProject();
    const TabSimple::CRecordHandler* recorder = m_recordHandler.get();
    // The transfer button's label and state depend on the connection, a user file name, a valid
    // focus and a running recording; a missing project or recorder counts as false.
    const TabSimple::STransferState state = TabSimple::ConnectionState(
        true, HasUserFileName(Context()), project && project->IsFocusValid(), recorder && recorder->IsActive());
    ShowCancelButton(state.cancelShown);
    m_btnTransfer->SetLabel(state.label);
    m_btnTransfer->Enable(state.transferEnabled);
    m_appStateChanger->SetSynchronized(true);
    // Both flags are set before UpdateStatus, so that the update already sees a ready instrument.
    m_instrumentReady = true;
    m_connected = true;
    UpdateStatus(true);
    m_btnManage->Enable(state.managerEnabled);
}

void CTabSimple::OnInstrumentDisconnected()
{
    Project::CProject* project = Context().CurrentProject();
    // Uses the same rule as OnInstrumentChanged with the connection off; a recording is not taken
    // into account here.
    const TabSimple::STransferState state =
        TabSimple::ConnectionState(false, HasUserFileName(Context()), project && project->IsFocusValid(), false);
    ShowCancelButton(state.cancelShown);
    m_btnTransfer->SetLabel(state.label);
    m_btnTransfer->Enable(state.transferEnabled);
    // Clears the command interface that CheckInstrumentCompatibility stored, so the state changer
    // does not keep a pointer to an instrument that is gone.
    m_appStateChanger->SetInstrument(nullptr);
    m_instrumentReady = false;
    m_connected = false;
    m_btnManage->Enable(state.managerEnabled);
    // Comes last, after the instrument and both flags are cleared, so the status shows the
    // disconnected state.
    UpdateStatus(true);
}

void CTabSimple::CheckInstrumentCompatibility(Kivo::ProtocolManager::CManager* manager)
{
    // The cast selects the other overload; passing the manager as it is would call this method
    // again without end.
    CheckInstrumentCompatibility(static_cast<Kivo::FileManager::ICommandEx*>(manager));
}

void CTabSimple::CheckInstrumentCompatibility(Kivo::FileManager::ICommandEx* command)
{
    // The instrument is stored before the product is looked at, so it is set even when no product
    // is known or the warning below appears. It stays unsynchronized until OnInstrumentChanged.
    m_appStateChanger->SetInstrument(command);
    m_appStateChanger->SetSynchronized(false);
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    if (!product || product->SupportsCurrentSampleFormat())
        return;
    const TabSimple::SMessage warning = TabSimple::CompatibilityWarning(product->GetName());
    Kivo::CDlgMsg dialog(this, warning.text, warning.title, wxOK | wxCENTRE);
    // Blocks until the user closes the warning; the result is ignored, as the message offers no
    // choice.
    dialog.ShowModal();
}

// The registered actions capture this page by pointer, so the page must outlive any use of them
// through the table.
void CTabSimple::RegisterCommands(ShellLogic::CCommandTable& table)
{
    using ShellLogic::MakeRow;
    using ShellLogic::KeyFlag::kCtrl;
    const int locked = ShellLogic::RowFlag::kLocked;
    // Builds one action per direction. The inner lambda copies the flag, because the action runs
    // long after this call has returned, and it hands the focus back to the tab after zooming.
    auto zoom = [this](bool in) {
        return [this, in](const ShellLogic::SCommandCall&) {
            if (in)
                ZoomIn();
            else
                ZoomOut();
            Context().Host().FocusCurrentTab();
        };
    };
    // Enable and Disable All Loops: the loop switch of the selected samples, as the page's loop button.
    auto loops = [this](bool on) {
        return [this, on](const ShellLogic::SCommandCall&) {
            m_edits.SetLoop(on);
            Context().Host().FocusCurrentTab();
        };
    };
    // The zoom rows list two shortcuts each, because the plus and minus keys of the number pad
    // have key codes of their own.
    table.Register({
        MakeRow("ID_MENUITEM_LOOP_COPY_ALL", nullptr, locked, {},
                [this](const ShellLogic::SCommandCall&) { OnMenuLoopCopyAll(); }),
        MakeRow("ID_MENUITEM_LOOP_ENABLE_ALL", nullptr, locked, {}, loops(true)),
        MakeRow("ID_MENUITEM_LOOP_DISABLE_ALL", nullptr, locked, {}, loops(false)),
        MakeRow("ID_MENUITEM_ZOOM_IN", "Tools", locked, {{kCtrl, '+'}, {kCtrl, WXK_NUMPAD_ADD}}, zoom(true)),
        MakeRow("ID_MENUITEM_ZOOM_OUT", "Tools", locked, {{kCtrl, '-'}, {kCtrl, WXK_NUMPAD_SUBTRACT}}, zoom(false)),
    });
}
