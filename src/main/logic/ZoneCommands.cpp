/*
 * Decides what the zone menu offers for a key and carries out clicks, range changes and removals
 * on the project. PrepareZoneMenu first settles selection and focus, because the labels and states
 * that BuildZoneMenu produces depend on how many zones are selected. The commands then act either
 * on the zone at the key or, when several zones are selected, on the whole selection. For a
 * removal, ChooseRemoval reports which case applies, the two text functions word the question, and
 * the two remove functions work through the selected ids. Everything shared lives in the project,
 * and the functions that make several changes group them in a sync scope.
 */
#include "src/main/logic/ZoneCommands.h"

#include <algorithm>

#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/framework/Limits.h"
#include "src/framework/NoteNames.h"

namespace ViewLogic {

using Project::CProject;
using Project::CZone;
using Project::ESelection;

namespace {

int Root(const CZone& zone) { return zone.GetInt(Project::kZoneRootKey); }
int Top(const CZone& zone) { return zone.GetInt(Project::kZoneTopNote); }
int Bottom(const CZone& zone) { return zone.GetInt(Project::kZoneBtmNote); }
bool Enabled(const CZone& zone) { return zone.GetParam(Project::kZoneIsEnabled).AsBool(); }

bool IsSelectedZone(const CProject& project, const CZone& zone)
{
    return project.IsSelected(ESelection::kZones, zone.GetId());
}

bool SeveralZonesSelected(const CProject& project) { return project.HasMultipleSelected(ESelection::kZones); }

SZoneMenuItem Item(int id, const char* label, bool enabled)
{
    SZoneMenuItem item;
    item.m_id = id;
    item.m_label = label;
    item.m_enabled = enabled;
    return item;
}

SZoneMenuItem Separator()
{
    SZoneMenuItem item;
    item.m_separator = true;
    return item;
}

// Joining needs a gap to close: the note above the top is uncovered and some enabled zone has a
// higher root. With a top of 62 and the next zone starting at 65, note 63 is free and the command
// is offered; with the next zone starting at 63 it is not.
bool CanJoinAbove(const CProject& project, const CZone& zone, const CLimits& limits)
{
    return Enabled(zone) && Top(zone) < limits.GetHighKey() && !IsHighestZone(project, zone) &&
           !project.GetZoneAtNote(Top(zone) + 1);
}

// The mirror of CanJoinAbove: the note below the bottom must be uncovered and an enabled zone with
// a lower root must exist.
bool CanJoinBelow(const CProject& project, const CZone& zone, const CLimits& limits)
{
    return Enabled(zone) && Bottom(zone) > limits.GetLowKey() && !IsLowestZone(project, zone) &&
           !project.GetZoneAtNote(Bottom(zone) - 1);
}

// Either side of the border can make room. This zone can if its top lies above its root; otherwise
// the zone on the next note can if it reaches below its own root. With root and top both 60 and a
// neighbour of root 64 starting at 61, the first test fails and the second succeeds.
bool CanDetachAbove(const CProject& project, const CZone& zone, const CLimits& limits)
{
    if (!Enabled(zone))
        return false;
    if (Top(zone) < limits.GetHighKey() && Top(zone) != Root(zone) && !IsHighestZone(project, zone))
        return true;
    const CZone* above = project.GetZoneAtNote(Top(zone) + 1);
    return above && Bottom(*above) != Root(*above);
}

// Works like CanDetachAbove towards the lower keys: this zone's bottom must differ from its root,
// or the top of the zone below must differ from that zone's root.
bool CanDetachBelow(const CProject& project, const CZone& zone, const CLimits& limits)
{
    if (!Enabled(zone))
        return false;
    if (Bottom(zone) > limits.GetLowKey() && Bottom(zone) != Root(zone) && !IsLowestZone(project, zone))
        return true;
    const CZone* below = project.GetZoneAtNote(Bottom(zone) - 1);
    return below && Top(*below) != Root(*below);
}

// The zone items: 1, separator, 12, 14, 3.
void AppendZoneItems(std::vector<SZoneMenuItem>& items, const CProject& project, const CZone* zone,
                     bool clipboardHasZone)
{
    const bool several = SeveralZonesSelected(project);
    // Without a zone the items stay in the menu but are disabled, so its layout does not change.
    SZoneMenuItem enabled = Item(kZoneCmdEnabled, "Zone Enabled", zone != nullptr);
    enabled.m_checkable = true;
    // The check mark uses IsZonePlayable, the same test by which SetZonesEnabled decides whether a
    // zone needs changing.
    enabled.m_checked = zone && project.IsZonePlayable(*zone);
    items.push_back(enabled);
    items.push_back(Separator());
    // Copying takes a single zone as its source, so a multiple selection disables it, while
    // pasting and removing switch to their plural labels.
    items.push_back(Item(kZoneCmdCopy, "Copy Zone/Sample Properties", zone && !several));
    items.push_back(Item(kZoneCmdPasteProperties,
                         several ? "Paste Properties to Selected Zones" : "Paste Properties to Zone",
                         zone && clipboardHasZone));
    items.push_back(Item(kZoneCmdRemove, several ? "Remove Selected Samples" : "Remove Sample", zone != nullptr));
}

// A key without a zone has no samples to count against the limit, so recording is offered there.
SZoneMenuItem RecordItem(const CZone* zone, const CLimits& limits)
{
    return Item(kZoneCmdRecordToKey, "Record To Key",
                !zone || zone->GetStrokeCount() < limits.GetMaxStrokesPerZone());
}

// Only a zone rooted on this very key blocks the import; a key merely covered by another zone's
// range still accepts a file.
SZoneMenuItem ImportItem(const CProject& project, int key)
{
    return Item(kZoneCmdImportHere, "Import Audio File Here...", project.GetZoneByRootKey(key) == nullptr);
}

}  // namespace

// A zone rooted on the key wins over one that only covers it, which matters when the ranges and
// roots of two zones meet on the same key.
CZone* ZoneAtKey(const CProject& project, int key)
{
    if (CZone* rooted = project.GetZoneByRootKey(key))
        return rooted;
    return project.GetZoneAtNote(key);
}

// Compares roots, not ranges, and ignores disabled zones. The comparison is strict, so the zone
// does not count against itself and a sole zone is both lowest and highest.
bool IsLowestZone(const CProject& project, const CZone& zone)
{
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it) {
        if (Enabled(**it) && Root(**it) < Root(zone))
            return false;
    }
    return true;
}

bool IsHighestZone(const CProject& project, const CZone& zone)
{
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it) {
        if (Enabled(**it) && Root(**it) > Root(zone))
            return false;
    }
    return true;
}

// Upward growth also stops at the largest span counted from the root: with a span of 12 and a root
// of 60, a top of 71 may still grow and a top of 72 may not. One free side is enough.
bool CanGrowZone(const CProject& project, const CZone& zone)
{
    const CLimits& limits = CLimits::GetOrDefault();
    const bool up = Top(zone) < limits.GetHighKey() && Top(zone) < Root(zone) + limits.GetMaxZoneSpan() &&
                    !project.GetZoneAtNote(Top(zone) + 1);
    const bool down = Bottom(zone) > limits.GetLowKey() && !project.GetZoneAtNote(Bottom(zone) - 1);
    return up || down;
}

void PrepareZoneMenu(CProject& project, int key)
{
    CZone* covering = project.GetZoneAtNote(key);
    CZone* rooted = project.GetZoneByRootKey(key);
    Project::CSyncScope scope(project, 1);
    if (rooted) {
        // A rooted zone that is already selected keeps the whole selection, so the menu can act on
        // several zones. Otherwise the selection shrinks to the zone that takes the focus.
        if (!IsSelectedZone(project, *rooted))
            project.ClearSelection();
        project.FocusZone(rooted->GetId());
    } else if (covering) {
        // A key that is only covered always drops the earlier selection; a key with no zone at all
        // leaves selection and focus alone.
        project.ClearSelection();
        project.FocusZone(covering->GetId());
    }
}

// The area picks the set of items, and an area without a case gives an empty menu. A missing zone
// is passed on as null, which the item builders turn into disabled entries.
std::vector<SZoneMenuItem> BuildZoneMenu(const CProject& project, int area, int key, bool clipboardHasZone)
{
    const CLimits& limits = CLimits::GetOrDefault();
    CZone* rooted = project.GetZoneByRootKey(key);
    CZone* zone = rooted ? rooted : project.GetZoneAtNote(key);
    std::vector<SZoneMenuItem> items;
    switch (area) {
    case kAreaKey:
        items = {ImportItem(project, key), Separator(), Item(kZoneCmdPasteAsNew, "Paste as New Zone", clipboardHasZone),
                 Separator(), RecordItem(zone, limits)};
        break;
    case kAreaRootOrKey:
        // Here only a zone rooted on the key counts. A key inside another zone's range gets the
        // menu of an empty key, and the null zone keeps recording enabled whatever the covering
        // zone holds.
        if (rooted) {
            AppendZoneItems(items, project, rooted, clipboardHasZone);
            items.push_back(Separator());
            items.push_back(RecordItem(rooted, limits));
        } else {
            items = {ImportItem(project, key), Separator(),
                     Item(kZoneCmdPasteAsNew, "Paste as New Zone", clipboardHasZone), Separator(),
                     RecordItem(nullptr, limits)};
        }
        break;
    case kAreaRootKey:
        AppendZoneItems(items, project, zone, clipboardHasZone);
        items.push_back(Separator());
        items.push_back(RecordItem(zone, limits));
        break;
    case kAreaLowerBorder:
        // The null test must stand before the call, since the checks take the zone by reference.
        items = {Item(kZoneCmdJoinBelow, "Join Zones", zone && CanJoinBelow(project, *zone, limits)),
                 Item(kZoneCmdDetachBelow, "Detach Zones", zone && CanDetachBelow(project, *zone, limits))};
        break;
    case kAreaUpperBorder:
        items = {Item(kZoneCmdJoinAbove, "Join Zones", zone && CanJoinAbove(project, *zone, limits)),
                 Item(kZoneCmdDetachAbove, "Detach Zones", zone && CanDetachAbove(project, *zone, limits))};
        break;
    case kAreaZoneHeader:
        AppendZoneItems(items, project, zone, clipboardHasZone);
        break;
    default:
        break;
    }
    return items;
}

// Plain clicks replace the selection, control toggles the target and shift selects from the focus
// zone to the target. Key -1 means no key: it finds no zone and clears the selection, whichever
// modifiers are held.
void KeyClick(CProject& project, int key, int area, const Widgets::CModifierKeys& modifiers)
{
    const bool control = modifiers.IsControl(true);
    const bool shift = modifiers.IsShift(true);
    CZone* covering = nullptr;
    CZone* rooted = nullptr;
    if (key != -1) {
        covering = project.GetZoneAtNote(key);
        rooted = project.GetZoneByRootKey(key);
    }
    // A disabled zone is reached through its root key, even where another zone covers that key. It
    // is later focused by id, because the note alone could lead to the covering zone.
    const bool disabledRoot = rooted && !Enabled(*rooted);
    Project::CSyncScope scope(project);
    CZone* target = disabledRoot ? rooted : covering;
    if (!target) {
        project.ClearSelection();
        return;
    }
    const int targetId = target->GetId();
    const bool selected = IsSelectedZone(project, *target);
    if (control) {
        // Control removes a zone from the selection only while others remain selected, so
        // control-clicking the last one changes nothing.
        if (selected && SeveralZonesSelected(project)) {
            if (project.GetFocusZoneId() == targetId || disabledRoot) {
                // The focus moves on before the zone is deselected, and the previous zone is
                // looked up while the target is still part of the selection.
                const int previous = project.GetPrevSelected(ESelection::kZones, targetId);
                project.FocusZone(previous);
            }
            project.Deselect(ESelection::kZones, targetId);
        } else if (!selected) {
            project.Select(ESelection::kZones, targetId);
            if (disabledRoot)
                project.FocusZone(rooted->GetId());
            else
                project.FocusNote(key, true);
        }
    } else if (shift) {
        project.SelectRange(ESelection::kZones, project.GetFocusZoneId(), targetId);
    } else {
        // A plain click on the root key or header of a selected zone keeps a multiple selection
        // together; elsewhere it narrows to the clicked zone.
        const bool keep = selected && (area == kAreaRootKey || area == kAreaZoneHeader);
        if (disabledRoot) {
            if (!keep)
                project.ClearSelection();
            project.FocusZone(rooted->GetId());
        } else {
            project.FocusNote(key, keep);
        }
    }
}

// With several zones selected the change goes to the selection and the given zone only has to be
// non-null; otherwise it goes to that zone alone.
void SetZonesEnabled(CProject& project, CZone* zone, bool enabled)
{
    Project::CSyncScope scope(project);
    if (!zone)
        return;
    if (SeveralZonesSelected(project)) {
        // Works on a copy of the ids and looks each zone up again, so changes made inside the loop
        // cannot disturb it. Zones already in the wanted state are skipped.
        const std::vector<int32_t> ids = project.GetSelection(ESelection::kZones);
        for (int32_t id : ids) {
            CZone* selected = project.GetZone(id);
            if (selected && project.IsZonePlayable(*selected) != enabled)
                project.SetZoneEnabled(*selected, enabled, true);
        }
    } else if (project.IsZonePlayable(*zone) != enabled) {
        project.SetZoneEnabled(*zone, enabled, true);
    }
}

// A zone with root 60 and range 55 to 64 ends as 60 to 60. The scope keeps the two writes together
// as one change, and callers may already hold a scope of their own.
void ShrinkZoneToRoot(CProject& project, CZone& zone)
{
    Project::CSyncScope scope(project);
    const Project::CParamValue root = zone.GetParam(Project::kZoneRootKey);
    project.SetZoneParam(zone, Project::kZoneBtmNote, root);
    project.SetZoneParam(zone, Project::kZoneTopNote, root);
}

// Grows the zone while either side has room and shrinks it to its root once neither has, so
// repeated calls can switch between the two.
void ToggleZoneFit(CProject& project, CZone& zone)
{
    if (CanGrowZone(project, zone))
        project.FitZoneRange(Root(zone), Project::EZoneJoin::kJoin);
    else
        ShrinkZoneToRoot(project, zone);
}

void ExpandZones(CProject& project, int key)
{
    Project::CSyncScope scope(project);
    // Without a multiple selection the key decides, and an uncovered key does nothing. With one,
    // the key is ignored and the enabled selected zones are fitted.
    if (!SeveralZonesSelected(project)) {
        if (CZone* covering = project.GetZoneAtNote(key))
            project.FitZoneRange(Root(*covering), Project::EZoneJoin::kFit);
        return;
    }
    // The roots are gathered before the first fit, so the selection is not being walked while the
    // project changes.
    std::vector<int> roots;
    for (int32_t zoneId : project.GetSelection(ESelection::kZones)) {
        const CZone* selected = project.GetZone(zoneId);
        if (selected && Enabled(*selected))
            roots.push_back(Root(*selected));
    }
    for (int root : roots)
        project.FitZoneRange(root, Project::EZoneJoin::kFit);
}

void JoinOrDetachZone(CProject& project, int command, int key)
{
    Project::CSyncScope scope(project);
    switch (command) {
    case kZoneCmdJoinAbove:
        project.JoinZoneAbove(key);
        break;
    case kZoneCmdJoinBelow:
        project.JoinZoneBelow(key);
        break;
    case kZoneCmdDetachAbove:
        project.DetachZoneAbove(key);
        break;
    case kZoneCmdDetachBelow:
        project.DetachZoneBelow(key);
        break;
    default:
        break;
    }
}

void PasteZoneAsNew(CProject& project, const CZone* source, int key)
{
    if (source)
        project.AddZoneCopyAtKey(source, key);
}

void CopySelectedZonesToKey(CProject& project, int key) { project.CopySelectedZonesToKey(key); }

wxString RemoveSamplesText(const CProject& project)
{
    const std::vector<int32_t>& zones = project.GetSelection(ESelection::kZones);
    const std::vector<int32_t>& samples = project.GetSelection(ESelection::kStrokes);
    const CZone* focus = project.GetFocusZone();
    wxString zoneText;
    if (zones.size() == 1) {
        // The focus zone gives the name when there is one; the single selected zone is the
        // fallback.
        const CZone* named = focus ? focus : project.GetZone(zones.front());
        zoneText = "Zone " + (named ? NoteNameFromNumber(Root(*named)) : wxString());
    } else
        zoneText = wxString::Format("%d Zones", static_cast<int>(zones.size()));
    if (samples.size() > 1) {
        return wxString::Format("Are you sure you want to remove %d selected Samples from %s?",
                                static_cast<int>(samples.size()), zoneText);
    }
    wxString sampleText;
    int sampleCount = 0;
    if (focus) {
        sampleCount = focus->GetStrokeCount();
        if (!samples.empty()) {
            // The sample number is the position in the focus zone's list counted from 1, so the
            // second stroke reads "Sample 2".
            const auto& strokes = focus->GetStrokes();
            for (size_t i = 0; i < strokes.size(); ++i) {
                if (strokes[i]->GetId() == samples.front())
                    sampleText = wxString::Format("Sample %d", static_cast<int>(i + 1));
            }
        }
    }
    // Taking the last sample leaves the zone with nothing, so the question names the zone instead
    // of a sample. Without a focus zone the count stays 0 and leads here too.
    if (sampleCount < 2)
        return "Are you sure you want to remove " + zoneText + " from the Project?";
    return "Are you sure you want to remove " + sampleText + " from " + zoneText + "?";
}

wxString RemoveZonesText(const CProject& project)
{
    const std::vector<int32_t>& zones = project.GetSelection(ESelection::kZones);
    if (zones.size() > 1) {
        return wxString::Format("Are you sure you want to remove %d selected Zones from the Project?",
                                static_cast<int>(zones.size()));
    }
    // An empty selection falls back to the focus zone, and if that is missing as well the name
    // stays blank.
    const CZone* zone = zones.empty() ? project.GetFocusZone() : project.GetZone(zones.front());
    wxString name;
    if (zone)
        name = NoteNameFromNumber(Root(*zone));
    return "Are you sure you want to remove Zone " + name + " from the Project?";
}

// Returns 0 without a valid focus, 2 when several zones are selected together with all their
// samples, and 1 otherwise. For two zones of 3 and 2 samples, four selected samples give 1 and all
// five give 2. A zone without samples does not prevent 2.
int ChooseRemoval(const CProject& project)
{
    if (!project.IsFocusValid())
        return 0;
    if (!SeveralZonesSelected(project))
        return 1;
    for (int32_t id : project.GetSelection(ESelection::kZones)) {
        const CZone* zone = project.GetZone(id);
        if (!zone)
            continue;
        for (const auto& stroke : zone->GetStrokes()) {
            if (!project.IsSelected(ESelection::kStrokes, stroke->GetId()))
                return 1;
        }
    }
    return 2;
}

void RemoveSelectedSamples(CProject& project)
{
    // The ids are copied because removing strokes can alter the selection. Each is checked again
    // before its removal, as an earlier step may already have taken it away.
    const std::vector<int32_t> ids = project.GetSelection(ESelection::kStrokes);
    Project::CSyncScope scope(project);
    for (int32_t id : ids) {
        if (project.GetStroke(id))
            project.RemoveStroke(id, Project::ERefocus::kStrokeOfMedia);
    }
}

void RemoveSelectedZones(CProject& project)
{
    const std::vector<int32_t> ids = project.GetSelection(ESelection::kZones);
    Project::CSyncScope scope(project);
    for (int32_t id : ids) {
        // Removal goes by root key, so each zone is fetched by id at its turn to read its current
        // root; ids that no longer exist are passed over.
        if (const CZone* zone = project.GetZone(id))
            project.RemoveZoneAtKey(Root(*zone), Project::ERefocus::kStrokeOfMedia, Project::EMediaPurge::kUnused,
                                    false);
    }
}

}  // namespace ViewLogic
