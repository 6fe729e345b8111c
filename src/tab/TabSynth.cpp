/*
 * Turns the partitions of a connected instrument into panels in two stages and keeps the toolbar
 * in step with them. BuildPartitionPanels records partition indices in m_chosen, MakePanels later
 * swaps them for windows in m_panels, and FollowPartitions attaches those windows to the manager
 * once it is idle and available. Commands such as Upload make the windows still due and then act
 * on the front panel. The enabling rules live in m_tools, and the toolbar shows a change there
 * only after ApplyTools has run. The manager is borrowed, and m_chosen and m_followPending tell
 * whether it is still needed.
 */
#include "src/tab/TabSynth.h"

#include <utility>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "kivo/app/GuiHost.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/main/logic/CommandTable.h"
#include "src/tab/Tabs.h"
#include "widgets/Placeholder.h"

using Kivo::FileManager::View::CPartitionCtrl;
using Kivo::FileManager::View::SViewSettings;

namespace {

// Gives the same numeric id as the XRCID macro in the event table, so a tool enabled or toggled by
// name here is the one whose clicks arrive there.
int ToolId(const char* name) { return wxXmlResource::GetXRCID(name); }

constexpr const char* kManagerMenu = "Manager";

// The model's descriptor of the instrument's partition i. The catalogue knows partitions by
// their exact name; a sample library the instrument names in other letters ("SAMP LIB")
// takes the model's sample-library descriptor.
const Kivo::Product::SPartition& Descriptor(int32_t i)
{
    const Kivo::Product::SPartition& descriptor = Kivo::FileManager::Util::ModelPartition(i);
    // A failed lookup returns the shared null partition, not a null pointer, so the test compares
    // addresses.
    if (&descriptor != Kivo::Product::GetNullPartition())
        return descriptor;
    return Kivo::FileManager::Util::ModelPartitionNamed(TabLogic::kManagedPartitionName);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CTabSynth, Widgets::CPnlCustomBase);

// Searched in this order; the partition event travels on after its handler.
wxBEGIN_EVENT_TABLE(CTabSynth, CTabBase)
    EVT_COMMAND(wxID_ANY, Kivo::FileManager::View::EVT_PARTITION_CHANGED, CTabSynth::OnPartitionChanged)
    EVT_MENU(XRCID("ID_BUTTON_ORGANIZE"), CTabSynth::OnOrganizeTool)
    EVT_MENU(XRCID("ID_BUTTON_LOAD"), CTabSynth::OnLoadTool)
    EVT_MENU(XRCID("ID_BUTTON_DELETE"), CTabSynth::OnDeleteTool)
    EVT_MENU(XRCID("ID_BUTTON_UPLOAD"), CTabSynth::OnUploadTool)
    EVT_MENU(XRCID("ID_BUTTON_DOWNLOAD"), CTabSynth::OnDownloadTool)
wxEND_EVENT_TABLE()

CTabSynth::CTabSynth() : CTabBase(kTabSynth, "Manager") {}

bool CTabSynth::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    // The controls come first because ApplyTools needs m_toolBar to push the reset tool states.
    CreateControls(parent);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    m_tools.Reset();
    ApplyTools();
    return true;
}

void CTabSynth::CreateControls(wxWindow* parent)
{
    // A layout that fails to load may leave the page without a native window. A plain panel is
    // then created, so that the page can still hold children.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_PNL_SYNTH") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_toolBar = Widgets::FindControl<wxToolBar>(this, "ID_TOOLBAR", "wxToolBar");
    m_specialButton = Widgets::FindControl<wxButton>(this, "ID_BUTTON_SPECIAL_ENCODE", "wxButton");
    // AddPanel uses GetSizer() without a check, so the page must own a sizer even when the layout
    // brought none.
    if (!GetSizer())
        SetSizer(new wxBoxSizer(wxVERTICAL));
}

void CTabSynth::ApplyTools()
{
    if (!m_toolBar)
        return;
    m_toolBar->EnableTool(ToolId("ID_BUTTON_DOWNLOAD"), m_tools.IsDownloadEnabled());
    m_toolBar->EnableTool(ToolId("ID_BUTTON_ORGANIZE"), m_tools.IsOrganizeEnabled());
    m_toolBar->EnableTool(ToolId("ID_BUTTON_DELETE"), m_tools.IsDeleteEnabled());
    m_toolBar->EnableTool(ToolId("ID_BUTTON_UPLOAD"), m_tools.IsUploadEnabled());
}

// Runs while the connection is set up, which the synchronisation waits for: it only chooses
// the partitions and hands their layout to the file manager. The panel windows are made after
// the ready notification, just before they follow their partitions.
void CTabSynth::BuildPartitionPanels(Kivo::ProtocolManager::CManager* manager,
                                     Kivo::ProtocolManager::IProgress* progress)
{
    // Also empties m_chosen, so the positions counted below start at 0 for the new connection.
    DestroyPanels();
    m_manager = manager;
    m_progress = progress;
    m_organizeOn = false;
    m_loadOn = false;
    size_t chosen = 0;
    // A null manager gives a count of 0. The loop body, which dereferences the manager, then never
    // runs, and the page ends up with no panels.
    Kivo::FileManager::ICommandEx* command = manager;
    const int32_t count = command ? command->GetPartitionCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Kivo::FileManager::CPartition& partition = command->GetPartitionConst(i);
        const Kivo::Product::SPartition& descriptor = Descriptor(i);
        const auto kind = TabLogic::ClassifyManagerPartition(partition.GetName(), descriptor.m_hidden,
                                                             partition.GetDescriptor());
        if (kind == TabLogic::EManagerPartition::kOtherName)
            continue;
        // Taken before the excluded test, so an excluded partition records the place the next
        // chosen one would get. With chosen, excluded, chosen the values are 0, 1, 1 and the
        // second panel is meant. With chosen, excluded the result is 1 for a single panel, so the
        // value can equal the panel count and PanelToShow has to judge it.
        chosen = m_chosen.size();
        if (kind == TabLogic::EManagerPartition::kExcluded)
            continue;
        m_chosen.push_back(i);
        PreparePartition(*manager, i);
    }
    m_shown = chosen;
    // No window exists yet, so FirstSelection answers false when a partition was chosen and
    // nullopt when none was.
    m_tools.OnPanelsBuilt(FirstSelection());
    ApplyTools();
    m_followPending = !m_chosen.empty();
}

void CTabSynth::MakePanels()
{
    if (m_chosen.empty() || !m_manager)
        return;
    // Emptying m_chosen before any window is made lets each build create its windows once: a later
    // or nested call returns at the test above. Panels are added in the order of the indices, so
    // m_shown stays valid as a position in m_panels.
    const std::vector<int32_t> chosen = std::exchange(m_chosen, {});
    // Holds back repainting until Thaw, so the windows appear together in their final layout.
    Freeze();
    for (int32_t i : chosen)
        AddPanel(*m_manager, i);
    if (const auto shown = TabLogic::PanelToShow(m_shown, m_panels.size()))
        m_panels[*shown]->Show();
    Layout();
    Thaw();
}

void CTabSynth::FollowPartitions()
{
    // A command of the user that came first: the next ready notification tries again.
    if (!m_followPending || !m_manager || !m_manager->IsIdle() || !m_manager->IsAvailable())
        return;
    // Cleared first, so a second queued call for the same build returns at once. When the test
    // above fails the flag stays set, and the next OnInstrumentChanged queues another try.
    m_followPending = false;
    MakePanels();
    // Every panel gets the manager before the manager is told to follow the partitions, so none is
    // left out when the listing starts.
    for (CPartitionCtrl* panel : m_panels)
        panel->SetCommand(m_manager);
    if (!m_panels.empty())
        m_manager->FollowPartitions();
}

namespace {

// The view settings of the manager's partition i on this page.
SViewSettings PageViewSettings(Kivo::ProtocolManager::CManager& manager, int32_t i)
{
    // Two descriptors work together here: the partition reported by the manager fills the flags,
    // and the model's descriptor turns these and the file transfer version into the view info.
    Kivo::Product::SDescriptorFlags flags;
    manager.GetPartitionConst(i).GetDescriptor().FillDescriptorFlags(flags);
    Kivo::Product::SPartitionViewInfo info;
    Descriptor(i).GetViewInfo(flags, manager.GetFileTransferVersion(), info);
    SViewSettings view;
    CompleteViewSettings(view, info);
    // These lists never warn that other files use a sound, nor offer substitute or relink.
    view.SetFlag(SViewSettings::kUsedByOthers, false);
    return view;
}

}  // namespace

void CTabSynth::PreparePartition(Kivo::ProtocolManager::CManager& manager, int32_t i)
{
    // The view settings are worked out here only to read this one flag. AddPanel computes them
    // again, because its window is made later.
    if (PageViewSettings(manager, i).Flag(SViewSettings::kSpansLocations))
        manager.SetReservedPartition(i);
    manager.SetPartitionFlag(i, Descriptor(i).m_bankMode ? 1 : 0);
}

void CTabSynth::AddPanel(Kivo::ProtocolManager::CManager& manager, int32_t i)
{
    const Kivo::Product::SPartition& descriptor = Descriptor(i);
    auto* panel = new CPartitionCtrl(this, wxID_ANY, true, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // Each panel starts hidden, and MakePanels shows at most one. Hidden windows take no room in
    // the sizer, so the shown one fills the page.
    panel->Hide();
    GetSizer()->Add(panel, 1, wxEXPAND);
    m_panels.push_back(panel);
    panel->SetPartitionIndex(i);
    panel->SetProgress(m_progress);
    panel->SetViewSettings(PageViewSettings(manager, i));
    // The load and organise modes come from the members, so a mode set while the windows were
    // still due is not lost.
    panel->SetLoadMode(m_loadOn);
    panel->SetDualView(false);
    panel->SetOrganizeMode(m_organizeOn);
    if (descriptor.m_remap)
        panel->SetBankOrder(descriptor.m_remapTable.data(), descriptor.m_remapTable.size());
}

// The manager cannot forget a listener; it starts a fresh listener list with every
// connection, and the panels are built once per connection (and deleted at its end), so a
// deleted panel is never notified.
void CTabSynth::DestroyPanels()
{
    for (CPartitionCtrl* panel : m_panels) {
        panel->Hide();
        // The sizer does not own the windows it lays out: Detach drops only its entry, and Destroy
        // ends the window itself.
        if (GetSizer())
            GetSizer()->Detach(panel);
        panel->Destroy();
    }
    m_panels.clear();
    // m_manager keeps its old value after this. The empty m_chosen stops MakePanels and the
    // cleared m_followPending stops FollowPartitions before either uses that pointer.
    m_chosen.clear();
    m_followPending = false;
}

CPartitionCtrl* CTabSynth::GetFirstPanel()
{
    MakePanels();
    return FindFirstPanel();
}

const std::vector<CPartitionCtrl*>& CTabSynth::GetPanels()
{
    MakePanels();
    return m_panels;
}

// The front panel belongs to the first chosen partition, which need not be the panel on show: that
// one is picked by m_shown.
CPartitionCtrl* CTabSynth::FindFirstPanel() const { return m_panels.empty() ? nullptr : m_panels.front(); }

// Three answers: nullopt when the connection has no chosen partition, false when nothing is
// selected or the windows are still due, true when the front panel has a selection. It makes no
// windows, so it can run while the connection is being set up.
std::optional<bool> CTabSynth::FirstSelection() const
{
    // Panels not yet made have nothing selected.
    if (m_panels.empty())
        return m_chosen.empty() ? std::nullopt : std::optional<bool>(false);
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> selection;
    m_panels.front()->GetSelection(selection);
    return !selection.empty();
}

void CTabSynth::OnInstrumentConnected()
{
    // The link is up but still busy, so the instrument tools stay off until OnInstrumentChanged.
    SetInstrumentTools(false);
}

void CTabSynth::OnInstrumentChanged(int32_t)
{
    // Runs before the windows are made: it may switch organise mode on, and panels made afterwards
    // take that mode from m_organizeOn.
    SetInstrumentTools(true);
    // Only the active page makes its windows at once and takes the focus. On other pages they wait
    // for FollowPartitions or for a command that needs a panel.
    if (IsActive()) {
        MakePanels();
        if (CPartitionCtrl* panel = FindFirstPanel())
            static_cast<wxWindow*>(panel)->SetFocus();
    }
    // CallAfter queues the call for the event loop, so this notification returns before any
    // listing starts.
    if (m_followPending)
        CallAfter(&CTabSynth::FollowPartitions);
}

void CTabSynth::OnInstrumentDisconnected()
{
    // Comes before DestroyPanels, so the tool rules still see the front panel's selection.
    SetInstrumentTools(false);
    DestroyPanels();
}

void CTabSynth::SetInstrumentTools(bool on)
{
    // A true result asks for organise mode to be switched on. False leaves the mode as it is and
    // does not switch it off.
    const bool organize = m_tools.SetInstrumentTools(on, FirstSelection());
    ApplyTools();
    if (organize)
        Organize(true);
}

// Sets the state the caller gives, whereas UpdateSelectionTools derives it from the front panel.
void CTabSynth::EnableSelectionTools(bool on)
{
    m_tools.EnableSelectionTools(on);
    ApplyTools();
}

void CTabSynth::UpdateSelectionTools()
{
    m_tools.UpdateSelectionTools(FirstSelection());
    ApplyTools();
}

// Sets the mode in four places: the member for panels made later, the panels that exist, the tool
// and the menu item. ToggleTool sends no event, so OnOrganizeTool is not called again from here.
void CTabSynth::Organize(bool on)
{
    m_organizeOn = on;
    for (CPartitionCtrl* panel : m_panels)
        panel->SetOrganizeMode(on);
    if (m_toolBar)
        m_toolBar->ToggleTool(ToolId("ID_BUTTON_ORGANIZE"), on);
    Context().Host().CheckMenuItem(kManagerMenu, "Organize", on);
}

// No tool or menu item of the program carries load mode: the toggle and the check mark
// find nothing, and the panels keep load mode off unless this is called.
void CTabSynth::Load(bool onArrowKeys)
{
    m_loadOn = onArrowKeys;
    for (CPartitionCtrl* panel : m_panels)
        panel->SetLoadMode(onArrowKeys);
    if (m_toolBar)
        m_toolBar->ToggleTool(ToolId("ID_BUTTON_LOAD"), onArrowKeys);
    Context().Host().CheckMenuItem(kManagerMenu, "Load On Arrowkeys", onArrowKeys);
}

void CTabSynth::Upload()
{
    MakePanels();
    // A true answer can only come from an existing front panel, so m_panels.front() is valid in
    // the next line.
    if (FirstSelection().value_or(false))
        m_panels.front()->UploadSelection();
}

void CTabSynth::Download()
{
    MakePanels();
    // Unlike Upload, this does not look at the selection first and leaves the rest to the active
    // librarian.
    if (CPartitionCtrl* panel = FindFirstPanel())
        panel->GetActiveLibrarian()->DownloadWithDialog();
}

void CTabSynth::DeleteSelected()
{
    MakePanels();
    if (CPartitionCtrl* panel = FindFirstPanel())
        panel->GetActiveLibrarian()->DeleteSelection();
}

void CTabSynth::Refresh()
{
    MakePanels();
    // Asks for the state of the partition shown in the panel's list 0, by the index that list
    // holds.
    if (CPartitionCtrl* panel = FindFirstPanel())
        panel->GetPartitionState(panel->GetList(0)->GetPartitionIndex());
}

void CTabSynth::CleanDeleted()
{
    MakePanels();
    if (CPartitionCtrl* panel = FindFirstPanel())
        panel->CleanPartition();
}

void CTabSynth::Format()
{
    MakePanels();
    if (CPartitionCtrl* panel = FindFirstPanel())
        panel->FormatPartition();
}

void CTabSynth::SelectAll()
{
    MakePanels();
    if (CPartitionCtrl* panel = FindFirstPanel())
        panel->SelectAll(true);
}

void CTabSynth::OnPartitionChanged(wxCommandEvent& event)
{
    // The tools depend on the front panel alone, so changes in other panels leave them as they
    // are.
    if (!m_panels.empty() && event.GetEventObject() == m_panels.front())
        UpdateSelectionTools();
    event.Skip();
}

void CTabSynth::OnOrganizeTool(wxCommandEvent&)
{
    MakePanels();
    CPartitionCtrl* panel = FindFirstPanel();
    // The new mode is the opposite of the panel's own mode, not of the button's state. Organize
    // then sets the button to match. Without a panel the mode is switched on.
    Organize(panel ? !panel->IsOrganizeMode() : true);
}

void CTabSynth::OnLoadTool(wxCommandEvent&)
{
    MakePanels();
    CPartitionCtrl* panel = FindFirstPanel();
    Load(panel ? !panel->GetLoadMode() : true);
}

void CTabSynth::OnDeleteTool(wxCommandEvent&) { DeleteSelected(); }

void CTabSynth::OnUploadTool(wxCommandEvent&) { Upload(); }

void CTabSynth::OnDownloadTool(wxCommandEvent&) { Download(); }

void CTabSynth::RegisterCommands(ShellLogic::CCommandTable& table)
{
    using ShellLogic::MakeRow;
    using ShellLogic::SCommandCall;
    // They all act under the recording lock.
    const int plain = ShellLogic::RowFlag::kPlain;
    // The inner lambda copies the method pointer, because the parameter is gone once call returns.
    // It also keeps this, so the page must outlive every run of its rows.
    auto call = [this](void (CTabSynth::*method)()) {
        return [this, method](const SCommandCall&) { (this->*method)(); };
    };
    auto checked = [this](void (CTabSynth::*method)(bool)) {
        // Hands over the check state that came with the command, so the mode follows the menu item
        // instead of being flipped.
        return [this, method](const SCommandCall& c) { (this->*method)(c.m_checked); };
    };
    table.Register({
        MakeRow("ID_MENUITEM_DO_CLEAN", "Manager", plain, {}, call(&CTabSynth::CleanDeleted)),
        MakeRow("ID_MENUITEM_DO_FORMAT", "Manager", plain, {}, call(&CTabSynth::Format)),
        MakeRow("ID_MENUITEM_DO_UPLOAD", "Manager", plain, {}, call(&CTabSynth::Upload)),
        MakeRow("ID_MENUITEM_DO_DOWNLOAD", "Manager", plain, {}, call(&CTabSynth::Download)),
        MakeRow("ID_MENUITEM_DO_SHOWFREE", "Manager", plain, {}, checked(&CTabSynth::Organize)),
        MakeRow("ID_MENUITEM_DO_LOAD", nullptr, plain, {}, checked(&CTabSynth::Load)),
        MakeRow("ID_MENUITEM_DO_DELETE", "Manager", plain, {}, call(&CTabSynth::DeleteSelected)),
        MakeRow("ID_MENUITEM_DO_REFRESH", "Manager", plain, {{ShellLogic::KeyFlag::kNormal, WXK_F5}},
                call(&CTabSynth::Refresh)),
    });
}
