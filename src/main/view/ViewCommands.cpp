// The view's reactions to the keyboard panel and the instrument's keys: clicks, the zone
// menu and its commands, removals with their questions, and the instrument's notes.
#include "src/main/view/View.h"

#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "audio/AudioHandler.h"
#include "keyboard/Engine.h"
#include "keyboard/PnlKbdEvent.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/StrokeWarnings.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "project/ZoneClipboard.h"
#include "src/framework/Limits.h"
#include "src/main/App.h"
#include "src/main/logic/ZoneCommands.h"
#include "src/main/view/NoteBook.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "widgets/PopupMenu.h"

using ViewLogic::EKbdArea;
using ViewLogic::EZoneMenuId;

namespace {

// The sample index of a keyboard event that is not on a sample button.
constexpr int32_t kNoStroke = 17;

Project::CZone* ZoneAt(const Project::CProject& project, int key) { return ViewLogic::ZoneAtKey(project, key); }

int RootKey(const Project::CZone& zone) { return zone.GetInt(Project::kZoneRootKey); }

void FocusCurrentPage()
{
    if (CApp* app = CApp::Get())
        app->FocusCurrentTab();
}

// Without an application object nothing counts as locked, so keyboard events are handled as usual.
bool RecordingLocked()
{
    CApp* app = CApp::Get();
    return app && app->IsRecordingLocked();
}

// Yes / No with the question icon and no parent.
bool Confirm(const wxString& text, const wxString& title)
{
    // Only an explicit Yes counts: No and any other result of the box leave the data untouched.
    return Kivo::GetUserPrompt().MessageBox(text, title, wxYES_NO | wxICON_QUESTION) == wxYES;
}

// Translates the logic layer's menu items one for one and in the same order into entries of the
// popup. The ids pass through unchanged, so what the popup answers is already a zone command id.
std::vector<Widgets::SMenuEntry> ToMenuEntries(const std::vector<ViewLogic::SZoneMenuItem>& items)
{
    std::vector<Widgets::SMenuEntry> entries;
    for (const ViewLogic::SZoneMenuItem& item : items) {
        // Tested first: a separator takes no id, label or state, even if the item is also marked
        // checkable.
        if (item.m_separator) {
            entries.push_back(Widgets::SMenuEntry::Separator());
        } else if (item.m_checkable) {
            entries.push_back(Widgets::SMenuEntry::Check(item.m_id, item.m_label, item.m_checked, item.m_enabled));
        } else {
            Widgets::SMenuEntry entry;
            entry.m_id = item.m_id;
            entry.m_text = item.m_label;
            entry.m_enabled = item.m_enabled;
            entries.push_back(entry);
        }
    }
    return entries;
}

}  // namespace

void CView::BindViewCommands()
{
    Bind(EVT_PNL_KBD, &CView::OnKbdEvent, this);
    // Only commands sent to the view itself: a child's own menu command with a small id that
    // travels up the window chain is not a zone command.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            wxObject* origin = event.GetEventObject();
            // An event without an origin is taken as the view's own. ShowZoneMenu sets the view as
            // the event object for the same reason: its choice has to pass this test to reach
            // OnZoneCommand.
            if (origin && origin != this) {
                event.Skip();
                return;
            }
            OnZoneCommand(event.GetId());
        },
        ViewLogic::kZoneCmdFirst, ViewLogic::kZoneCmdLast);
    Bind(wxEVT_MOUSEWHEEL, &CView::OnMouseWheel, this);
    Bind(wxEVT_MENU_OPEN, &CView::OnMenuOpen, this);
    Bind(wxEVT_MENU_CLOSE, &CView::OnMenuClose, this);
    Bind(Kivo::Protocol::MIDIX::EVT_MIDIX,
         [this](Kivo::Protocol::MIDIX::CMIDIXEvent& event) { OnMidiNote(event); });
}

// ---- Keyboard panel ----

void CView::OnKbdEvent(CPnlKbdEvent& event)
{
    // The lock covers every kind of panel event, so file drops, zone copies and context menus are
    // dropped along with clicks. It comes before anything that changes m_contextKey.
    if (RecordingLocked())
        return;
    // Either pointer may be null, before a project is open or without the page; the cases below
    // test the one they use instead of leaving early.
    Project::CProject* project = m_pageContext.CurrentProject();
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    const bool onSample = event.m_area == ViewLogic::kAreaSampleStrip;
    switch (event.m_kind) {
    // A press outside the sample strip goes to the key logic. On the strip, a press beside the
    // buttons clears the selection, and one on a button goes to the one-page editor.
    case CPnlKbdEvent::kPress:
        if (!onSample) {
            KeyClick(event);
        } else if (event.m_stroke == kNoStroke) {
            if (project)
                project->ClearSelection();
        } else if (simple) {
            simple->OnSampleClicked(event.m_stroke);
        }
        break;
    case CPnlKbdEvent::kActivate:
        // Works on the zone that has the focus, not on the one under the event's note; without a
        // valid focus nothing happens.
        if (event.m_area == ViewLogic::kAreaZoneHeader) {
            Project::CZone* zone = project && project->IsFocusValid() ? project->GetFocusZone() : nullptr;
            if (!zone)
                break;
            // Alternates between fitting the zone to its free neighbourhood and its root alone.
            ViewLogic::ToggleZoneFit(*project, *zone);
        } else if (onSample) {
            if (event.m_stroke == kNoStroke) {
                if (project)
                    project->ClearSelection();
            } else if (simple) {
                simple->FocusSampleAt(event.m_stroke, false);
            }
        }
        break;
    case CPnlKbdEvent::kContext:
        if (onSample) {
            if (simple)
                simple->ShowSampleMenu(event.m_stroke);
        } else {
            ShowZoneMenu(event);
        }
        break;
    case CPnlKbdEvent::kFilesDropped:
        // Drops and zone copies move the context key too, so a later menu mark or zone command
        // refers to the key used last, whichever way it was used.
        m_contextKey = event.m_note;
        if (CTabImport* import = m_notebook ? m_notebook->GetImportTab() : nullptr)
            import->ImportFilesToKey(event.m_files, event.m_note, false);
        break;
    case CPnlKbdEvent::kCopyZones:
        m_contextKey = event.m_note;
        if (project)
            ViewLogic::CopySelectedZonesToKey(*project, event.m_note);
        break;
    default:
        break;
    }
}

void CView::KeyClick(const CPnlKbdEvent& event)
{
    if (Project::CProject* project = m_pageContext.CurrentProject())
        ViewLogic::KeyClick(*project, event.m_note, event.m_area, Widgets::CModifierKeys(event.m_modifiers));
}

// Runs the whole life of the zone menu: remembers the key, builds the items, shows the popup and
// sends the choice back to the view as a menu event. OnZoneCommand gets only the command id and
// reads the key from m_contextKey, which therefore has to be set here first.
void CView::ShowZoneMenu(const CPnlKbdEvent& event)
{
    m_contextKey = event.m_note;
    Project::CProject* project = m_pageContext.CurrentProject();
    if (!project)
        return;
    // Must come before BuildZoneMenu, which reads the project as this call leaves it.
    ViewLogic::PrepareZoneMenu(*project, m_contextKey);
    const Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get();
    // A missing clipboard counts as an empty one.
    const std::vector<ViewLogic::SZoneMenuItem> items =
        ViewLogic::BuildZoneMenu(*project, event.m_area, m_contextKey, clipboard && clipboard->HasZone());
    if (items.empty())
        return;
    // The popup seam consumes the toolkit's open and close events: mark the key around it.
    Kbd::CEngine* engine = Kbd::CEngine::Get();
    if (engine)
        engine->SetKeyMarked(m_contextKey, true);
    // The answer comes back from the call itself, so the key stays marked exactly as long as the
    // menu is up. The popup wants its position in the view's client coordinates, while the mouse
    // position is in screen coordinates.
    const int chosen = Widgets::GetPopupMenu().Show(*this, ToMenuEntries(items), ScreenToClient(wxGetMousePosition()));
    if (engine)
        engine->SetKeyMarked(m_contextKey, false);
    // Closing the menu without a choice sends nothing. A choice is handled before
    // ProcessWindowEvent returns, by the range handler set up in BindViewCommands.
    if (chosen != Widgets::IPopupMenu::kNoChoice) {
        wxCommandEvent command(wxEVT_MENU, chosen);
        command.SetEventObject(this);
        ProcessWindowEvent(command);
    }
}

// ---- Context commands ----

void CView::OnZoneCommand(int id)
{
    Project::CProject* project = m_pageContext.CurrentProject();
    if (!project)
        return;
    // A local copy, so the command keeps its key even if m_contextKey changes while it runs.
    const int key = m_contextKey;
    // Null when the key has no zone; the cases that need one test it themselves.
    Project::CZone* zone = ZoneAt(*project, key);
    // Decides the target of several commands below: with more than one zone selected they act on
    // the selection, otherwise on the context key.
    const bool several = project->HasMultipleSelected(Project::ESelection::kZones);
    // The selected zones that exist (and, where asked, are enabled).
    auto selectedZones = [project](bool enabledOnly) {
        // Collects the pointers into a list of its own, so callers can change zones without
        // walking the live selection. Ids that no longer lead to a zone are left out.
        std::vector<Project::CZone*> zones;
        for (int32_t zoneId : project->GetSelection(Project::ESelection::kZones)) {
            Project::CZone* selected = project->GetZone(zoneId);
            if (selected && (!enabledOnly || selected->GetParam(Project::kZoneIsEnabled).AsBool()))
                zones.push_back(selected);
        }
        return zones;
    };
    switch (id) {
    case ViewLogic::kZoneCmdEnabled: {
        // The scope lasts to the closing brace of the case, so it spans both the change and the
        // move of the focus.
        Project::CSyncScope scope(*project);
        // Toggles by the present state: a playable zone is disabled, any other is enabled.
        if (zone)
            SetZonesEnabled(zone, !project->IsZonePlayable(*zone));
        FocusCurrentPage();
        break;
    }
    case ViewLogic::kZoneCmdDisable: {
        Project::CSyncScope scope(*project);
        // The targets are settled before the loop, which then changes zones and moves the focus
        // without consulting the selection again.
        std::vector<Project::CZone*> zones = several ? selectedZones(false) : std::vector<Project::CZone*>{};
        if (!several) {
            if (Project::CZone* covering = project->GetZoneAtNote(key))
                zones.push_back(covering);
        }
        for (Project::CZone* target : zones) {
            // Read before the zone is changed, so the focus goes to the root it had when the
            // command was given.
            const int root = RootKey(*target);
            SetZonesEnabled(target, false);
            project->FocusNote(root, false);
        }
        FocusCurrentPage();
        break;
    }
    case ViewLogic::kZoneCmdRemove:
        // The zone on the key is only the condition; RemoveZones asks first and then works on the
        // selected zones.
        if (zone)
            RemoveZones();
        break;
    case ViewLogic::kZoneCmdImportHere:
        if (CTabImport* import = m_notebook ? m_notebook->GetImportTab() : nullptr)
            import->ImportFileHere(key, false);
        project->FocusNote(key, false);
        break;
    case ViewLogic::kZoneCmdExpand:
        ViewLogic::ExpandZones(*project, key);
        break;
    case ViewLogic::kZoneCmdShrink:
        if (!several) {
            if (Project::CZone* covering = project->GetZoneAtNote(key))
                ShrinkZoneToRoot(*covering);
        } else {
            // Disabled zones in a multiple selection keep their range; only the enabled ones
            // shrink.
            for (Project::CZone* selected : selectedZones(true))
                ShrinkZoneToRoot(*selected);
        }
        break;
    case ViewLogic::kZoneCmdClearWarnings:
        if (Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get()) {
            if (!several) {
                warnings->ClearZone(key);
            } else {
                // Warnings are addressed by key, so each selected zone, enabled or not, is cleared
                // through its root key.
                for (Project::CZone* selected : selectedZones(false))
                    warnings->ClearZone(RootKey(*selected));
            }
        }
        break;
    // The four commands share one function, which tells them apart by the id.
    case ViewLogic::kZoneCmdJoinAbove:
    case ViewLogic::kZoneCmdJoinBelow:
    case ViewLogic::kZoneCmdDetachAbove:
    case ViewLogic::kZoneCmdDetachBelow:
        ViewLogic::JoinOrDetachZone(*project, id, key);
        break;
    case ViewLogic::kZoneCmdCopy:
        if (Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get(); clipboard && zone)
            clipboard->Copy(*zone);
        break;
    case ViewLogic::kZoneCmdPasteAsNew:
        if (Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get()) {
            ViewLogic::PasteZoneAsNew(*project, clipboard->PrepareForPaste(), key);
        }
        break;
    case ViewLogic::kZoneCmdPasteProperties:
        PasteZoneProperties(zone);
        break;
    case ViewLogic::kZoneCmdRecordToKey:
        // A running take is ended and kept before the new one starts on this key.
        if (m_audio->IsRecording())
            StopRecording(true);
        StartRecording(key);
        break;
    default:
        break;
    }
}

void CView::SetZonesEnabled(Project::CZone* zone, bool enabled)
{
    if (Project::CProject* project = m_pageContext.CurrentProject())
        ViewLogic::SetZonesEnabled(*project, zone, enabled);
}

void CView::ShrinkZoneToRoot(Project::CZone& zone)
{
    if (Project::CProject* project = m_pageContext.CurrentProject())
        ViewLogic::ShrinkZoneToRoot(*project, zone);
}

bool CView::IsLowestZone(const Project::CZone& zone) const
{
    const Project::CProject* project = m_pageContext.CurrentProject();
    // Without a project a zone counts as both the lowest and the highest.
    return !project || ViewLogic::IsLowestZone(*project, zone);
}

bool CView::IsHighestZone(const Project::CZone& zone) const
{
    const Project::CProject* project = m_pageContext.CurrentProject();
    return !project || ViewLogic::IsHighestZone(*project, zone);
}

// Copies the clipboard zone's settings to the selected zones. The target has to exist, but
// receives settings only if it is selected itself; otherwise it just takes the focus at the end.
void CView::PasteZoneProperties(Project::CZone* target)
{
    Project::CProject* project = m_pageContext.CurrentProject();
    Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get();
    if (!project || !clipboard || !target)
        return;
    Project::CZone* source = clipboard->PrepareForPaste();
    if (!source)
        return;
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    Project::CSyncScope scope(*project);
    // A copy of the ids, so changes to the selection during the loop cannot disturb it.
    const std::vector<int32_t> ids = project->GetSelection(Project::ESelection::kZones);
    for (int32_t zoneId : ids) {
        Project::CZone* selected = project->GetZone(zoneId);
        if (selected && selected != source && simple)
            simple->CopyZoneSettings(source, selected);
    }
    // Focuses the target only when at most one zone is selected; a multiple selection is left as
    // it is.
    if (!project->HasMultipleSelected(Project::ESelection::kZones))
        project->FocusZone(target->GetId());
}

// ---- Removal ----

void CView::RemoveSelection()
{
    Project::CProject* project = m_pageContext.CurrentProject();
    if (!project)
        return;
    // The logic layer answers 1 for samples and 2 for zones; any other answer removes nothing.
    switch (ViewLogic::ChooseRemoval(*project)) {
    case 1:
        RemoveSamples();
        break;
    case 2:
        RemoveZones();
        break;
    default:
        break;
    }
}

void CView::RemoveSamples()
{
    Project::CProject* project = m_pageContext.CurrentProject();
    // The question is asked only with a project open, and the removal runs only after a Yes.
    if (project && Confirm(ViewLogic::RemoveSamplesText(*project), "Remove Samples"))
        ViewLogic::RemoveSelectedSamples(*project);
}

void CView::RemoveZones()
{
    Project::CProject* project = m_pageContext.CurrentProject();
    if (project && Confirm(ViewLogic::RemoveZonesText(*project), "Remove Zones"))
        ViewLogic::RemoveSelectedZones(*project);
}

// ---- Instrument notes, menus and the wheel ----

void CView::OnMidiNote(const Kivo::Protocol::MIDIX::CMIDIXEvent& event)
{
    const int kind = event.GetKind();
    const int note = event.GetNote();
    Kbd::CEngine* engine = Kbd::CEngine::Get();
    // Kind 0 presses a key and kind 1 releases it; kind 2, handled below, releases all keys at
    // once and ignores the note.
    if (kind == 0 || kind == 1) {
        const CLimits& limits = CLimits::GetOrDefault();
        // Both limits are inclusive: with limits of 21 and 108, notes 21 and 108 pass while 20 and
        // 109 are ignored.
        if (note < limits.GetLowKey() || note > limits.GetHighKey())
            return;
        if (engine)
            engine->SetKeyPressed(note, kind == 0);
        Project::CProject* project = m_pageContext.CurrentProject();
        // The focus follows played notes only on a press, with the automatic focus switched on,
        // and not during a recording, so playing a take does not move it.
        if (kind == 0 && project && project->GetSystemParam(Project::kSystemAutoFocus).AsInt() != 0 &&
            !m_audio->IsRecording()) {
            // The undo manager is told to skip only if the focus call reports success; otherwise
            // the skip could fall on an unrelated later step.
            if (project->FocusNote(note, false)) {
                if (Project::CUndoManager* undo = Project::CUndoManager::Get())
                    undo->SkipNext();
            }
        }
    } else if (kind == 2) {
        if (engine)
            engine->SetAllKeysPressed(false);
    }
}

void CView::OnMenuOpen(wxMenuEvent& event)
{
    // Skipped so that other handlers of the menu event still run; the mark on the key is only an
    // addition.
    event.Skip();
    if (Kbd::CEngine* engine = Kbd::CEngine::Get())
        engine->SetKeyMarked(m_contextKey, true);
}

void CView::OnMenuClose(wxMenuEvent& event)
{
    event.Skip();
    if (Kbd::CEngine* engine = Kbd::CEngine::Get())
        engine->SetKeyMarked(m_contextKey, false);
}

void CView::OnMouseWheel(wxMouseEvent& event)
{
    wxWindow* target = wxFindWindowAtPoint(wxGetMousePosition());
    // The view must not forward to itself, as the copy would come straight back to this handler.
    // With no window under the pointer there is nothing to forward to; in both cases the default
    // handling goes on.
    if (!target || target == this) {
        event.Skip();
        return;
    }
    // The wheel scrolls the window under the pointer, not the one with the focus.
    wxMouseEvent moved(event);
    // The position is relative to the view and has to become relative to the target, by way of the
    // screen. With the view's client origin at (100, 50) and the target's at (120, 80), the point
    // (30, 40) becomes (130, 90) on the screen and (10, 10) in the target.
    moved.SetPosition(target->ScreenToClient(ClientToScreen(event.GetPosition())));
    moved.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(moved);
}
