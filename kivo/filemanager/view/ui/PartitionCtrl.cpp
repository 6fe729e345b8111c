/*
 * Builds the partition panel and keeps its widgets, its two lists and the cancel button in step
 * with the unit's state. File commands from the lists enter through the forwarders and go to
 * m_command; reports come back through the callbacks, which also hand them on to the lists. The
 * rule in m_cancel turns states, starts and completions into actions that ApplyCancel carries out
 * on the progress object. List events arrive through the event table, may change m_activeList, and
 * leave as the panel's own events by way of Post. Create must run before the setters, and
 * SetPartitionIndex before SetCommand.
 */
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/filemanager/view/ui/SoundLibraryPanel.h"

#include <algorithm>
#include <vector>

#include <wx/settings.h>
#include <wx/sizer.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/art/BitmapCache.h"
#include "kivo/filemanager/view/ui/Scaled.h"

namespace Kivo::FileManager::View {

wxDEFINE_EVENT(EVT_PARTITION_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_PARTITION_BUSY, wxCommandEvent);
wxDEFINE_EVENT(EVT_PARTITION_SUBSTITUTE, wxCommandEvent);
wxDEFINE_EVENT(EVT_PARTITION_SUBSTITUTE_FILE, wxCommandEvent);
wxDEFINE_EVENT(EVT_PARTITION_RELINK, wxCommandEvent);
wxDEFINE_EVENT(EVT_PARTITION_RELINK_WITH, wxCommandEvent);
wxDEFINE_EVENT(EVT_PARTITION_BUTTON1, wxCommandEvent);
wxDEFINE_EVENT(EVT_PARTITION_BUTTON2, wxCommandEvent);

using Kivo::FileManager::SCommandResult;
using Kivo::FileManager::SPartitionInfo;
using Kivo::FileManager::TLocations;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;

namespace {

constexpr int kNoticeBulbIcon = 3;
constexpr int kNoticeWarningIcon = 2;
// Shown until the first notice replaces it (the notice area starts hidden).
const wxString kInitialNoticeText = wxS(" WARNING: One or more sounds seem to be broken. \n Please delete the broken "
                                    "sounds and restart your Vask unit. ");

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CPartitionCtrl, wxPanel);

// Command events climb from child to parent, so events of the lists and buttons reach this table.
// The handlers that do not skip an event end its climb here, and the page then sees only what Post
// sends. Entries with wxID_ANY take the event from either list, which is why OnActivate has to
// look at the event object.
wxBEGIN_EVENT_TABLE(CPartitionCtrl, wxPanel)
    EVT_COMMAND(CPartitionCtrl::kList1Id, EVT_FILE_LIST_SELECTED, CPartitionCtrl::OnListSelected)
    EVT_COMMAND(CPartitionCtrl::kList2Id, EVT_FILE_LIST_SELECTED, CPartitionCtrl::OnListSelected)
    EVT_COMMAND(CPartitionCtrl::kList1Id, EVT_FILE_LIST_DESELECTED, CPartitionCtrl::OnListDeselected)
    EVT_COMMAND(CPartitionCtrl::kList2Id, EVT_FILE_LIST_DESELECTED, CPartitionCtrl::OnListDeselected)
    EVT_COMMAND(CPartitionCtrl::kList1Id, EVT_FILE_LIST_REFRESH, CPartitionCtrl::OnListRefresh)
    EVT_COMMAND(CPartitionCtrl::kList2Id, EVT_FILE_LIST_REFRESH, CPartitionCtrl::OnListRefresh)
    EVT_COMMAND(wxID_ANY, EVT_LIBRARIAN_ACTIVATE, CPartitionCtrl::OnActivate)
    EVT_COMMAND(CPartitionCtrl::kList1Id, EVT_LIBRARIAN_UPDATED, CPartitionCtrl::OnUpdated)
    EVT_COMMAND(CPartitionCtrl::kList2Id, EVT_LIBRARIAN_UPDATED, CPartitionCtrl::OnUpdated)
    EVT_COMMAND(wxID_ANY, EVT_LIBRARIAN_SUBSTITUTE, CPartitionCtrl::OnSubstitute)
    EVT_COMMAND(wxID_ANY, EVT_LIBRARIAN_SUBSTITUTE_FILE, CPartitionCtrl::OnSubstituteFile)
    EVT_COMMAND(wxID_ANY, EVT_LIBRARIAN_RELINK, CPartitionCtrl::OnRelink)
    EVT_COMMAND(wxID_ANY, EVT_LIBRARIAN_RELINK_WITH, CPartitionCtrl::OnRelinkWith)
    EVT_COMMAND(wxID_ANY, EVT_FILE_LIST_UPLOAD_TO_BUNDLE, CPartitionCtrl::OnUploadToBundle)
    EVT_BUTTON(CPartitionCtrl::kButton1Id, CPartitionCtrl::OnButton1)
    EVT_BUTTON(CPartitionCtrl::kButton2Id, CPartitionCtrl::OnButton2)
wxEND_EVENT_TABLE()

CPartitionCtrl::CPartitionCtrl() = default;

CPartitionCtrl::CPartitionCtrl(wxWindow* parent, wxWindowID id, bool compact, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
{
    Create(parent, id, compact, pos, size, style, name);
}

// Returns false, with no controls built, when the base window cannot be made. Otherwise the panel
// starts in the disconnected look: zero usage, a matching tooltip and disabled controls.
bool CPartitionCtrl::Create(wxWindow* parent, wxWindowID id, bool compact, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name)
{
    if (!wxPanel::Create(parent, id, pos, size, style, name))
        return false;
    // Placeholder that FormatPartition would show in its question until the first good partition
    // state replaces m_partition.
    m_partition.m_name = "Partition";
    // Has to come before the calls below, which use the widgets and the compact flag it stores in
    // m_form.
    CreateControls(compact);
    ResetUsage();
    m_gauge->SetToolTip("No synth connected");
    SetEnableMode(1);
    return true;
}

CPartitionCtrl::~CPartitionCtrl()
{
    // The lists hold this panel as their command interface and drag-and-drop parent, so they go
    // while its members still exist, not later in the base class destructor. A deleted wxWindow
    // takes itself off its parent's child list, so the base class does not delete it a second
    // time. Without a successful Create both pointers are null and the deletes do nothing.
    delete m_list1;
    delete m_list2;
    m_list1 = nullptr;
    m_list2 = nullptr;
}

// Builds the window from two parts: the row of lists on top and, below it, a strip whose inner
// panel holds usage text, gauge, notice and buttons. Runs once, from Create.
void CPartitionCtrl::CreateControls(bool compact)
{
    m_form.compact = compact;
    m_form.merged = true;
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* lists = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* strip = new wxBoxSizer(wxHORIZONTAL);

    auto* infoPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME, "panel");
    m_usageText = new wxStaticText(infoPanel, wxID_ANY, "XXX.XX MB used, XXX.XX MB free.");
    // Both gauges are used through CUsageBase, so the rest of the panel does not need to know
    // which of them was made.
    if (compact)
        m_gauge = new CUsageCircle(infoPanel, kGaugeId, wxDefaultPosition, ScaledSize(29, 29), wxTAB_TRAVERSAL);
    else
        m_gauge = new CUsageBar(infoPanel, kGaugeId, wxDefaultPosition, ScaledSize(350, 8), wxTAB_TRAVERSAL);
    // The unit for the gaps in the strip. If it comes to 5, a gap of 2 * d is 10 and one of 3 * d
    // is 15.
    const int d = ScaledValue(5);

    m_list1 = new CLibrarianCtrl(this, kList1Id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "LibrarianCtrl");
    m_list2 = new CLibrarianCtrl(this, kList2Id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "LibrarianCtrl");
    // Each file list gets the panel as its drag-and-drop parent, so it can learn about a drag that
    // began in the other list.
    m_list1->GetFileList()->SetParentDragDrop(this);
    m_list2->GetFileList()->SetParentDragDrop(this);

    // The lists have proportion 1 and the strip below has 0, so extra height goes to the lists
    // alone.
    main->Add(lists, 1, wxEXPAND);
    lists->Add(row, 1, wxEXPAND);
    row->Add(m_list1, 1, wxEXPAND);
    row->Add(m_list2, 1, wxEXPAND | wxLEFT, ScaledValue(20));
    main->AddSpacer(ScaledValue(10));
    main->Add(strip, 0, wxEXPAND);

    // Icon 3 of the cache is the light bulb, icon 2 the warning triangle.
    Kivo::Art::CBitmapCache& icons = Kivo::Art::CBitmapCache::Get();
    m_infoIcon = new wxStaticBitmap(infoPanel, wxID_ANY, icons.GetBitmap32(kNoticeBulbIcon));
    m_warningIcon = new wxStaticBitmap(infoPanel, wxID_ANY, icons.GetBitmap32(kNoticeWarningIcon));
    m_noticeText = new wxStaticText(infoPanel, wxID_ANY, kInitialNoticeText);
    m_button2 = new wxButton(infoPanel, kButton2Id, "Button 2");
    m_button1 = new wxButton(infoPanel, kButton1Id, "Button 1");
    // The casts give the braced list a single element type; with mixed pointer types the range
    // could not be deduced. The notice widgets stay hidden until SetNotice shows them.
    for (wxWindow* window : {static_cast<wxWindow*>(m_infoIcon), static_cast<wxWindow*>(m_warningIcon),
                             static_cast<wxWindow*>(m_noticeText), static_cast<wxWindow*>(m_button2),
                             static_cast<wxWindow*>(m_button1)})
        window->Hide();

    // Compact puts gauge, text, notice and buttons in one row; otherwise they are stacked. The
    // outer sizer runs the other way, so the spacers in this sizer pad its two ends and those in
    // the outer one pad its sides.
    auto* info = new wxBoxSizer(compact ? wxHORIZONTAL : wxVERTICAL);
    info->AddSpacer(ScaledValue(10));
    if (compact) {
        info->Add(m_gauge, 0, wxALIGN_CENTER);
        info->AddSpacer(d);
        info->Add(m_usageText, 0, wxALIGN_CENTER | wxALL, d);
    } else {
        info->Add(m_usageText, 0, wxBOTTOM, 2);
        info->Add(m_gauge, 0);
    }
    info->AddSpacer(3 * d);
    info->Add(m_infoIcon, 0, wxALIGN_CENTER | wxLEFT, 2 * d);
    info->Add(m_warningIcon, 0, wxALIGN_CENTER | wxLEFT, 2 * d);
    info->Add(m_noticeText, 1, wxEXPAND | wxLEFT, 2 * d);
    info->Add(m_button2, 0, wxALIGN_CENTER | wxLEFT, 2 * d);
    info->Add(m_button1, 0, wxALIGN_CENTER | wxLEFT, 2 * d);
    info->AddSpacer(3 * d);
    info->AddSpacer(ScaledValue(10));

    infoPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    auto* outer = new wxBoxSizer(compact ? wxVERTICAL : wxHORIZONTAL);
    outer->AddSpacer(ScaledValue(10));
    outer->Add(info, 0);
    outer->AddSpacer(ScaledValue(10));
    infoPanel->SetSizer(outer);

    strip->Add(infoPanel, 1, wxEXPAND | wxRIGHT, ScaledValue(20));
    SetSizer(main);

    m_dualView = false;
    // A hidden window takes no room in a sizer, so the first list fills the whole row until
    // SetDualView shows the second.
    m_list2->Hide();
    Layout();
}

// Must come before SetCommand, which registers the panel under this index; until it is called the
// index is -1.
void CPartitionCtrl::SetPartitionIndex(int32_t index)
{
    m_partitionIndex = index;
    m_list1->SetPartitionIndex(index);
    m_list2->SetPartitionIndex(index);
}

// The lists get this panel as their plain command interface, so their file commands pass through
// the forwarders below, while the extended interface is handed to them directly. A null command
// registers nothing and makes the forwarders answer kNotConnected.
void CPartitionCtrl::SetCommand(Kivo::FileManager::ICommandEx* command)
{
    m_command = command;
    if (m_command)
        m_command->AddCallback(m_partitionIndex, this);
    for (auto* list : {m_list1, m_list2}) {
        list->SetCommand(this);
        list->SetCommandEx(command);
    }
}

void CPartitionCtrl::SetSoundLibraryPanel(CSoundLibraryPanel* panel)
{
    m_soundLibraryPanel = panel;
    // Only the first list is tied to the library panel; the second is never told of it.
    m_list1->SetLibraryPanel(panel);
}

void CPartitionCtrl::SetProgress(Kivo::ProtocolManager::IProgress* progress)
{
    m_progress = progress;
    m_list1->SetProgress(progress);
    m_list2->SetProgress(progress);
}

// Keeps a copy because OnStarted reads a flag from it later. The second-list flag is stored apart,
// as it is checked on every partition state and file update.
void CPartitionCtrl::SetViewSettings(const SViewSettings& settings)
{
    m_viewSettings = settings;
    m_secondListAllowed = settings.Flag(SViewSettings::kSecondListAllowed);
    m_list1->SetViewSettings(settings);
    m_list2->SetViewSettings(settings);
}

void CPartitionCtrl::SetDualView(bool dual)
{
    m_dualView = dual;
    // Show alone does not move the neighbours; Layout is what gives the first list its new width.
    m_list2->Show(dual);
    Layout();
}

void CPartitionCtrl::SetLoadMode(bool on)
{
    m_list1->GetFileList()->SetLoadMode(on);
    m_list2->GetFileList()->SetLoadMode(on);
}

void CPartitionCtrl::SetBankOrder(const int32_t* values, size_t count)
{
    // Copies at most six entries and converts them to the unsigned type the lists take. A count of
    // 8 gives an order of 6, a count of 4 gives 4, and 0 gives an empty order.
    std::vector<uint32_t> order(values, values + std::min<size_t>(count, 6));
    m_list1->SetBankOrder(order.data(), order.size());
    m_list2->SetBankOrder(order.data(), order.size());
}

bool CPartitionCtrl::IsOrganizeMode() const { return GetActiveLibrarian()->IsOrganizeMode(); }

void CPartitionCtrl::SetOrganizeMode(bool on) { GetActiveLibrarian()->SetOrganizeMode(on); }

// The output is cleared first, so results from an earlier call never mix with the new ones.
void CPartitionCtrl::GetSelection(std::vector<SFileLocation>& out) const
{
    out.clear();
    GetActiveLibrarian()->GetSelectedLocations(out);
}

void CPartitionCtrl::GetSelectedSlots(std::vector<SFileLocation>& out) const
{
    out.clear();
    GetActiveLibrarian()->GetSelectedRowLocations(out);
}

void CPartitionCtrl::SelectAll(bool select)
{
    if (m_activeList > 1) {
        // the sound-library panel's own selection
        if (m_soundLibraryPanel)
            m_soundLibraryPanel->SelectAll(select);
        return;
    }
    CLibrarianCtrl* active = GetActiveLibrarian();
    // The list that is not active is cleared whether the call selects or deselects, so a selection
    // never spans both lists.
    CLibrarianCtrl* other = m_activeList == 1 ? m_list1 : m_list2;
    if (select)
        active->SelectAll();
    else
        active->DeselectAll();
    other->DeselectAll();
}

void CPartitionCtrl::SetStatusText(const wxString& text)
{
    if (m_progress)
        m_progress->SetStatusText(text);
}

// Returns 1 only when the user agreed and the command interface accepted the request with 0. A
// refusal, a missing command interface or an error code gives 0 and a status text. The prompt
// defaults to No, so a stray Enter does not format.
int CPartitionCtrl::FormatPartition()
{
    const wxString question = wxString::Format(
        "Are you sure you want to format the %s partition? All files will be lost.", m_partition.m_name);
    const int answer =
        Kivo::GetUserPrompt().MessageBox(question, "Format", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (answer != wxYES) {
        SetStatusText("Format cancelled.");
        return 0;
    }
    if (m_command && m_command->Format(m_partitionIndex) == 0)
        return 1;
    SetStatusText("Unable to issue format command.");
    return 0;
}

// Asks no question, unlike FormatPartition, so a caller that wants a confirmation must get it
// first.
bool CPartitionCtrl::CleanPartition()
{
    if (m_command && m_command->Erase(m_partitionIndex) == 0)
        return true;
    SetStatusText("Unable to issue erase command.");
    return false;
}

// Without a command interface this does nothing and reports nothing. Otherwise only a failed
// request leaves a trace here, as a status text; the data itself is handled in OnPartitionState.
void CPartitionCtrl::RefreshPartition()
{
    if (m_command == nullptr)
        return;
    const int32_t result = m_command->GetPartitionState(m_list1->GetPartitionIndex());
    if (result != 0)
        SetStatusText(wxString::Format("Refresh failed: %s", m_command->GetResultText(result)));
}

void CPartitionCtrl::SetNotice(const SPartitionNotice& notice)
{
    // At most one icon shows: level 2 the warning, level 1 the information, level 0 neither. The
    // buttons follow their own flags and not the level, so a level 0 notice hides them only if
    // both flags are false, as in a default SPartitionNotice.
    m_warningIcon->Show(notice.level == 2);
    m_infoIcon->Show(notice.level == 1);
    m_warningIcon->SetToolTip(notice.text);
    m_infoIcon->SetToolTip(notice.text);
    m_noticeText->SetLabel(notice.text);
    m_noticeText->Show(notice.level != 0);
    m_button1->SetLabel(notice.button1);
    m_button2->SetLabel(notice.button2);
    m_button1->Show(notice.showButton1);
    m_button2->Show(notice.showButton2);
    // Labels and visibility are settled by now. The inner panel has its own sizer, so it is laid
    // out separately from this window.
    m_noticeText->GetParent()->Layout();
    Layout();
    Refresh();
    // An empty notice leaves the order of the lists alone, so clearing a notice does not move rows
    // under the user.
    if (notice.level != 0 && m_sortByStatus) {
        m_list1->SortByStatus();
        m_list2->SortByStatus();
    }
}

// The gauge and m_form must agree, or the bar and the usage text would count deleted space
// differently. The text is not rewritten here; it follows at the next ResetUsage or good partition
// state.
void CPartitionCtrl::SetGaugeMode(bool showDeletedSeparately)
{
    m_gauge->SetMerged(!showDeletedSeparately);
    m_gauge->SetVivid(true);
    m_form.merged = !showDeletedSeparately;
}

// Mode 0 enables the controls, 1 disables them, and 2 enables them with the lists in download
// queue mode. Values above 2 are ignored and leave the current mode in place.
void CPartitionCtrl::SetEnableMode(int mode)
{
    if (mode > 2)
        return;
    const bool enable = mode != 1;
    for (wxWindow* window : {static_cast<wxWindow*>(m_usageText), static_cast<wxWindow*>(m_noticeText),
                             static_cast<wxWindow*>(m_button1), static_cast<wxWindow*>(m_button2),
                             static_cast<wxWindow*>(m_infoIcon), static_cast<wxWindow*>(m_warningIcon)})
        window->Enable(enable);
    // The librarians never disable themselves; their lists follow the mode.
    for (auto* list : {m_list1, m_list2}) {
        list->GetFileList()->Enable(enable);
        list->SetDownloadQueueMode(mode == 2);
    }
}

// Shows zero usage in the current form. Whether locations are counted comes from the last good
// partition state, which m_cancel remembers.
void CPartitionCtrl::ResetUsage()
{
    m_usageText->SetLabel(FormatResetUsage(m_form, m_cancel.IsLocationCounted()));
    m_gauge->SetValues(0, 0, 0);
    m_gauge->Refresh();
}

// The action kNone leaves the cancel button as it is. Of the others, kShow enables it and the rest
// disable it.
void CPartitionCtrl::ApplyCancel(CCancelButtonRule::EAction action)
{
    if (m_progress == nullptr || action == CCancelButtonRule::EAction::kNone)
        return;
    m_progress->EnableCancel(action == CCancelButtonRule::EAction::kShow);
}

void CPartitionCtrl::Post(const wxEventType& type, int value, const wxString& text)
{
    // The event carries the panel's id and the panel as its object, so a page with several
    // partitions can tell them apart.
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    event.SetString(text);
    // Runs the handlers at once, so they have finished when Post returns and they see the panel's
    // state as it is at this moment.
    GetEventHandler()->ProcessEvent(event);
}

// --- ICommand forwarding ------------------------------------------------------------

#define VASK_FORWARD(call) return m_command ? m_command->call : int32_t(kNotConnected)

// Like the other forwarders below, it passes the call on unchanged in meaning and returns the
// interface's own result, or kNotConnected while m_command is null. A caller can therefore treat a
// missing connection like any other error code.
int32_t CPartitionCtrl::DownloadFiles(const SFileLocation& destination,
                                      const Kivo::FileManager::CLocalFileCollection& files, int32_t replaceMode)
{
    VASK_FORWARD(DownloadFiles(destination, files, replaceMode));
}
int32_t CPartitionCtrl::Upload(const TLocations& locations, int32_t folderMode, const wxString&)
{
    VASK_FORWARD(Upload(locations, folderMode, wxString()));
}
int32_t CPartitionCtrl::UploadStream(const SFileLocation& location, Kivo::Stream::IOutput* output)
{
    VASK_FORWARD(UploadStream(location, output));
}
int32_t CPartitionCtrl::Delete(const TLocations& locations) { VASK_FORWARD(Delete(locations)); }
int32_t CPartitionCtrl::Swap(const TLocations& sources, const TLocations& to) { VASK_FORWARD(Swap(sources, to)); }
int32_t CPartitionCtrl::Move(const TLocations& sources, const TLocations& to) { VASK_FORWARD(Move(sources, to)); }
int32_t CPartitionCtrl::Copy(const TLocations& sources, const TLocations& to) { VASK_FORWARD(Copy(sources, to)); }
int32_t CPartitionCtrl::SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                                     const std::vector<int32_t>& categories)
{
    VASK_FORWARD(SetFileProps(flags, locations, names, categories));
}
int32_t CPartitionCtrl::Erase(int32_t partition) { VASK_FORWARD(Erase(partition)); }
int32_t CPartitionCtrl::Format(int32_t partition) { VASK_FORWARD(Format(partition)); }
int32_t CPartitionCtrl::GetDependency(const TLocations& locations) { VASK_FORWARD(GetDependency(locations)); }
int32_t CPartitionCtrl::GetPartitionState(int32_t partition) { VASK_FORWARD(GetPartitionState(partition)); }
int32_t CPartitionCtrl::SetFocus(const SFileLocation& location) { VASK_FORWARD(SetFocus(location)); }
int32_t CPartitionCtrl::GetFocus(int32_t partition) { VASK_FORWARD(GetFocus(partition)); }

#undef VASK_FORWARD

// Gives an empty text when there is no command interface, so kNotConnected has no wording from
// here.
wxString CPartitionCtrl::GetResultText(int32_t code)
{
    return m_command ? m_command->GetResultText(code) : wxString();
}

wxString CPartitionCtrl::GetErrorText() { return m_command ? m_command->GetErrorText() : wxString(); }

// --- ICallback ------------------------------------------------------------------------

void CPartitionCtrl::OnStateText(int32_t partition, int32_t state, const wxString& text)
{
    // Stored before the switch, so a handler of the busy event below already reads the new state
    // through GetState.
    m_lastState = state;
    wxString now;
    switch (state) {
    case 0: {
        // The rule may fill in a text that is now due; it stays empty when there is nothing to
        // say, and the status line is then left alone.
        ApplyCancel(m_cancel.OnReady(now));
        if (!now.empty())
            SetStatusText(now);
        SetEnableMode(0);
        // The rule looks at both lists together, so its answer is complete before either pending
        // selection is cleared. This happens before the lists themselves are told of the state
        // further down.
        const SPendingDrop drop = DecidePendingSelectionDrop(
            m_dualView, m_activeList, {m_list1->GetShownBank(), m_list2->GetShownBank()},
            {m_list1->IsShowingAll(), m_list2->IsShowingAll()},
            {m_list1->HasPendingSelection(), m_list2->HasPendingSelection()});
        if (drop.dropFirst)
            m_list1->ClearPendingSelection();
        if (drop.dropSecond)
            m_list2->ClearPendingSelection();
        break;
    }
    case 1:
        SetEnableMode(1);
        break;
    case 2:
        // The controls stay usable while the unit is busy, but the lists switch to queueing
        // downloads.
        SetEnableMode(2);
        // Sent before the lists receive this state, so a handler may still find them in their
        // earlier one.
        Post(EVT_PARTITION_BUSY);
        break;
    case 4:
        ResetUsage();
        m_gauge->SetToolTip("No synth connected");
        ApplyCancel(m_cancel.OnDisconnected());
        // A default notice has level 0 and no buttons, which clears the strip of whatever the lost
        // connection left there.
        SetNotice(SPartitionNotice());
        SetEnableMode(1);
        break;
    case 5:
        // Unlike state 4, the usage figures and the notice stay as they were; only the controls
        // are disabled.
        SetEnableMode(1);
        ApplyCancel(m_cancel.OnError());
        break;
    default:
        break;
    }
    // Every state reaches both lists, including values the switch does not handle and a second
    // list that is hidden.
    m_list1->OnStateText(partition, state, text);
    m_list2->OnStateText(partition, state, text);
}

void CPartitionCtrl::OnStarted(int32_t partition, int32_t command, const wxString& text)
{
    // The rule needs to know whether the view reports progress to decide about the cancel button
    // for this command.
    ApplyCancel(m_cancel.OnStarted(command, m_viewSettings.Flag(SViewSettings::kReportsProgress)));
    m_list1->OnStarted(partition, command, text);
    m_list2->OnStarted(partition, command, text);
    // Written after the lists have handled the start, so this text stands over one they may have
    // set.
    SetStatusText(text);
}

int32_t CPartitionCtrl::OnProgress(int32_t partition, int32_t command,
                                   const Kivo::FileManager::SQueueProgress& progress)
{
    m_list1->OnProgress(partition, command, progress);
    m_list2->OnProgress(partition, command, progress);
    return 0;
}

void CPartitionCtrl::OnCompleted(const SCommandResult& result)
{
    wxString now;
    // The rule weighs command, kind and text of the result and returns an action for the cancel
    // button, plus a status text if one is due. The action is applied first, but the text waits
    // until both lists have dealt with the result.
    const auto action = m_cancel.OnCompleted(result.m_command, result.m_kind, result.m_text, now);
    ApplyCancel(action);
    m_list1->OnCompleted(result);
    m_list2->OnCompleted(result);
    if (!now.empty())
        SetStatusText(now);
}

// A state other than 0 carries no usable figures: usage goes to zero, while m_partition and the
// name in m_form keep the last good values. With state 0 the info and files are turned into text,
// gauge values and tooltip.
void CPartitionCtrl::OnPartitionState(int32_t partition, int32_t state, const SPartitionInfo& info,
                                      const CFileMap& files, const wxString& text, int32_t fromCache)
{
    if (state != 0) {
        ResetUsage();
        m_gauge->SetToolTip(wxString());
        m_hasDeletedSpace = false;
    } else {
        m_cancel.SetLocationCounted(info.IsCountedInFiles());
        m_partition = info;
        // Set before ComputeUsage, which receives the name as part of the form.
        m_form.name = info.m_name;
        m_list2->Show(m_dualView);
        Layout();
        const SUsageDisplay usage = ComputeUsage(m_form, info, files);
        m_usageText->SetLabel(usage.text);
        m_gauge->SetValues(usage.gauge[0], usage.gauge[1], usage.gauge[2]);
        m_gauge->Refresh();
        m_gauge->SetToolTip(usage.toolTip);
        m_hasDeletedSpace = usage.hasDeletedSpace;
        // The new text may have another width, so the inner panel has to place its widgets again.
        m_usageText->GetParent()->Layout();
    }
    m_list1->OnPartitionState(partition, state, info, files, text, fromCache);
    // The second list gets partition data only when the view settings allow it, whether or not it
    // is visible. OnFileUpdated applies the same test, so that list never gets an update for files
    // it was not given.
    if (m_secondListAllowed)
        m_list2->OnPartitionState(partition, state, info, files, text, fromCache);
    // Comes last, so the library panel lines up with lists that already hold the new files.
    if (m_soundLibraryPanel)
        m_soundLibraryPanel->SyncWithHost();
}

void CPartitionCtrl::OnFileUpdated(int32_t partition, const CFile& file)
{
    m_list1->OnFileUpdated(partition, file);
    if (m_secondListAllowed)
        m_list2->OnFileUpdated(partition, file);
}

// --- drag state and events ------------------------------------------------------------

bool CPartitionCtrl::IsDragging() { return m_list1->IsDragging() || m_list2->IsDragging(); }

int32_t CPartitionCtrl::GetDragCount()
{
    // Ask IsDragging first: with no drag under way this returns whatever the second list reports.
    return m_list1->IsDragging() ? m_list1->GetDragCount() : m_list2->GetDragCount();
}

void CPartitionCtrl::OnListSelected(wxCommandEvent& event)
{
    const bool second = event.GetId() == kList2Id;
    // The active list is set before the event goes out, because the page's handler reads the
    // selection through GetActiveLibrarian.
    m_activeList = second ? 1 : 0;
    (second ? m_list1 : m_list2)->DeselectAll();
    Post(EVT_PARTITION_CHANGED);
}

// An event from any other object leaves the active list unchanged. The current one is then marked
// active and the other inactive, so exactly one of the two carries the mark.
void CPartitionCtrl::OnActivate(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_list1)
        m_activeList = 0;
    else if (event.GetEventObject() == m_list2)
        m_activeList = 1;
    GetActiveLibrarian()->SetActive(true);
    (m_activeList == 1 ? m_list1 : m_list2)->SetActive(false);
    Post(EVT_PARTITION_CHANGED);
}

}  // namespace Kivo::FileManager::View
