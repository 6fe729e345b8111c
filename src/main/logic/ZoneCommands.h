#pragma once
// The view's zone decisions without a window: the zone under a key, the rules of the zone
// menu's items, a click on the keyboard, zone enabling and shrinking, and the texts of the
// removal questions. Every edit runs inside a change scope of the given project. GUI thread.

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "widgets/logic/ModifierKeys.h"

namespace Project {
class CProject;
class CZone;
}  // namespace Project

namespace ViewLogic {

// Where a keyboard-panel event happened.
enum EKbdArea : int {
    kAreaKey = 0,
    kAreaRootOrKey = 1,
    kAreaRootKey = 2,
    kAreaLowerBorder = 3,
    kAreaUpperBorder = 4,
    kAreaZoneHeader = 5,
    kAreaSampleStrip = 6,
};

// The command ids of the zone context menu (2, 5, 6 and 7 have no menu item).
enum EZoneMenuId : int {
    kZoneCmdEnabled = 1,
    kZoneCmdDisable = 2,
    kZoneCmdRemove = 3,
    kZoneCmdImportHere = 4,
    kZoneCmdExpand = 5,
    kZoneCmdShrink = 6,
    kZoneCmdClearWarnings = 7,
    kZoneCmdJoinAbove = 8,
    kZoneCmdJoinBelow = 9,
    kZoneCmdDetachAbove = 10,
    kZoneCmdDetachBelow = 11,
    kZoneCmdCopy = 12,
    kZoneCmdPasteAsNew = 13,
    kZoneCmdPasteProperties = 14,
    kZoneCmdRecordToKey = 15,
    kZoneCmdFirst = 1,
    kZoneCmdLast = 15,
};

// One line of the zone menu; a separator carries id 0.
struct SZoneMenuItem {
    int m_id = 0;
    wxString m_label;
    bool m_enabled = true;
    bool m_checkable = false;
    bool m_checked = false;
    bool m_separator = false;
};

// The zone rooted at key, else the enabled zone whose range holds key; null for none.
Project::CZone* ZoneAtKey(const Project::CProject& project, int key);

// Whether no enabled zone has a root key below (above) the zone's.
bool IsLowestZone(const Project::CProject& project, const Project::CZone& zone);
bool IsHighestZone(const Project::CProject& project, const Project::CZone& zone);
// Whether the zone has room to grow by a key at either end.
bool CanGrowZone(const Project::CProject& project, const Project::CZone& zone);

// The selection and focus a right click on key leaves before the menu shows (one change
// scope of mode 1).
void PrepareZoneMenu(Project::CProject& project, int key);
// The zone menu for a right click in area on key; empty where the area has no menu.
// clipboardHasZone: the zone clipboard holds a zone.
std::vector<SZoneMenuItem> BuildZoneMenu(const Project::CProject& project, int area, int key, bool clipboardHasZone);

// A left click on key in area with the modifier keys. Only Ctrl alone and Shift alone
// count; any other combination counts as none.
void KeyClick(Project::CProject& project, int key, int area, const Widgets::CModifierKeys& modifiers);

// Sets the playable state of zone, or of every selected zone when several are selected.
void SetZonesEnabled(Project::CProject& project, Project::CZone* zone, bool enabled);
// Bottom and top note of zone become its root key.
void ShrinkZoneToRoot(Project::CProject& project, Project::CZone& zone);

// A double click on a zone's header: a zone with room to grow is fitted to its free
// neighbourhood (joining), any other shrinks to its root key.
void ToggleZoneFit(Project::CProject& project, Project::CZone& zone);
// The zone menu's Expand in one change scope: the zone covering key, or every selected
// enabled zone when several are selected, fitted to its free neighbourhood.
void ExpandZones(Project::CProject& project, int key);
// The zone menu's join and detach commands (kZoneCmdJoinAbove to kZoneCmdDetachBelow) on
// the zone rooted at key, in one change scope; other commands change nothing.
void JoinOrDetachZone(Project::CProject& project, int command, int key);
// A copy of source (the zone clipboard's) added as a new zone at key.
void PasteZoneAsNew(Project::CProject& project, const Project::CZone* source, int key);
// The selected zones copied to key (a drag with the copy modifier).
void CopySelectedZonesToKey(Project::CProject& project, int key);

// The questions of the two removals, from the current selection and focus.
wxString RemoveSamplesText(const Project::CProject& project);
wxString RemoveZonesText(const Project::CProject& project);
// What the main frame's Remove removes: 0 nothing, 1 samples, 2 zones.
int ChooseRemoval(const Project::CProject& project);
// Removes the selected samples (zones) that still exist.
void RemoveSelectedSamples(Project::CProject& project);
void RemoveSelectedZones(Project::CProject& project);

}  // namespace ViewLogic
