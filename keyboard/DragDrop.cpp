/*
 * Turns mouse movement over the keyboard panel into hover feedback, drop previews and edits of the
 * current project. CHitTester decides what lies under a point, and CreateState builds the matching
 * drag object from that result. The object then answers hover, drag and drop, asks the panel about
 * keys and passes an SDragFeedback with what to show to Apply. Moving or copying a zone changes
 * nothing until OnDrop calls ApplyDrop, whereas a border drag writes the note limit at each new
 * key and settles the undo side at the end.
 */
#include "keyboard/DragDrop.h"

#include <algorithm>
#include <cstdlib>

#include "keyboard/Engine.h"
#include "kivo/app/GuiHost.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/Zone.h"

namespace Kbd {

namespace {

Project::CProject* CurrentProject() { return Project::GetCurrentProject(); }

// The focused zone when the focus is valid.
Project::CZone* FocusZone(const Project::CProject& project)
{
    return project.IsFocusValid() && project.HasFocus() ? project.GetFocusZone() : nullptr;
}

// Gives the engine's key range, or 17 to 108 while there is no engine. The swap guarantees lowest
// <= highest, so callers can compare against the limits without checking their order.
void KeyLimits(int& lowest, int& highest)
{
    lowest = 17;
    highest = 108;
    if (const CEngine* engine = CEngine::Get()) {
        lowest = engine->GetKeyRange().lowest;
        highest = engine->GetKeyRange().highest;
    }
    if (lowest > highest)
        std::swap(lowest, highest);
}

}  // namespace

int AreaOfHit(const SHitInfo& hit)
{
    switch (hit.kind) {
    case kHitRootKey:
        return 2;
    case kHitBorder:
        // Side 1 is the border at the zone's top note, the other one the border at its bottom
        // note.
        return hit.side == 1 ? 4 : 3;
    case kHitHeader:
        return 5;
    case kHitSample:
        return 6;
    default:
        return 0;
    }
}

// ---- Base ----

int CDragDropBase::OnBeginDrag(SPoint, CModifierKeys modifiers)
{
    // No key yet, so the first key the drag reaches counts as a new target.
    m_targetKey = -1;
    m_targetModifiers = modifiers;
    return 0;
}

void CDragDropBase::OnDrop(SPoint, CModifierKeys) {}

SDragFeedback CDragDropBase::Feedback(int cursor)
{
    SDragFeedback f;
    f.cursor = cursor;
    return f;
}

void CDragDropBase::ResetTarget()
{
    // After this NewTarget reports a change even for the key that was the target before.
    m_targetKey = -1;
    m_targetModifiers = CModifierKeys(0);
}

bool CDragDropBase::NewTarget(int key, CModifierKeys modifiers)
{
    // Moves within one key build no new preview. Pressing or releasing a modifier over the same
    // key does count as a change, since it can turn a move into a copy.
    if (key == m_targetKey && modifiers == m_targetModifiers)
        return false;
    m_targetKey = key;
    m_targetModifiers = modifiers;
    return true;
}

// ---- Nothing ----

void CDragDropNone::OnDrag(SPoint point, CModifierKeys) { OnHover(point, CModifierKeys(0)); }

void CDragDropNone::OnHover(SPoint, CModifierKeys) { Apply(Feedback()); }

// ---- Key ----

void CDragDropKey::OnHover(SPoint point, CModifierKeys modifiers)
{
    SDragFeedback f = Feedback();
    f.markKey = m_key;
    // Ctrl wins over Shift when both are held.
    if (modifiers.IsControl(true) || modifiers.IsShift(true)) {
        f.cursor = modifiers.IsControl(true) ? kCursorCtrl : kCursorShift;
        f.cursorPoint = point;
    }
    Apply(f);
}

SPoint CDragDropKey::Clamp(SPoint point) const
{
    // A pointer outside the panel is pulled back to its edge, so x 900 on a panel 800 wide becomes
    // 799. The inner max keeps the range valid for a panel of size 0, as std::clamp needs its
    // lower limit not to exceed the upper one.
    const SSize size = m_panel.GetPanelSize();
    return SPoint{std::clamp(point.x, 0, std::max(0, size.width - 1)),
                  std::clamp(point.y, 0, std::max(0, size.height - 1))};
}

bool CDragDropKey::Beyond(SPoint point) const
{
    // One axis is enough, and a distance equal to the threshold is still no band, so a slightly
    // shaky click selects nothing.
    return std::abs(point.x - m_start.x) > kBandThreshold || std::abs(point.y - m_start.y) > kBandThreshold;
}

void CDragDropKey::OnDrag(SPoint point, CModifierKeys modifiers)
{
    if (!modifiers.IsNone())
        return;
    const SPoint p = Clamp(point);
    // The band starts at the first point a drag without modifiers reports, not where the button
    // went down.
    if (!m_started) {
        m_started = true;
        m_start = p;
    }
    if (!Beyond(p))
        return;
    SDragFeedback f = Feedback();
    f.rubberBand = true;
    f.bandStart = m_start;
    f.bandEnd = p;
    Apply(f);
}

void CDragDropKey::OnDrop(SPoint point, CModifierKeys modifiers)
{
    const SPoint p = Clamp(point);
    if (m_started && Beyond(p) && modifiers.IsNone()) {
        // Both corners belong to the rectangle, hence the + 1, and any direction works: a drag
        // from (50, 40) to (20, 60) gives x 20, y 40, width 31 and height 21.
        const SRect rect{std::min(p.x, m_start.x), std::min(p.y, m_start.y), std::abs(p.x - m_start.x) + 1,
                         std::abs(p.y - m_start.y) + 1};
        // The second argument is true for a drag to the right or straight up or down, and false
        // for one to the left.
        m_panel.SelectInRect(rect, p.x >= m_start.x);
    }
    // Empty feedback takes the band away even when nothing was selected, and clearing m_started
    // lets the next drag set its own start.
    Apply(Feedback());
    m_started = false;
    m_start = SPoint{};
}

// ---- Sample button ----

void CDragDropStroke::OnHover(SPoint point, CModifierKeys modifiers)
{
    SDragFeedback f = Feedback();
    f.hoverSample = m_button;
    f.hoverSamplePart = m_panel.GetStrokePartAt(point) == 1 ? 1 : 0;
    if (modifiers.IsControl(true) || modifiers.IsShift(true)) {
        f.cursor = modifiers.IsControl(true) ? kCursorCtrl : kCursorShift;
        f.cursorPoint = point;
    }
    Apply(f);
}

// ---- Zones ----

int CDragDropZoneBase::GetTargetStatus(int key)
{
    // Classifies a key as a drop target: 1 is the focus zone's own root key, 2 the root key of
    // another zone outside the selection, and 0 everything else, including keys that are no zone's
    // root and the case without a project.
    const Project::CProject* project = CurrentProject();
    if (!project)
        return 0;
    const Project::CZone* there = project->GetZoneByRootKey(key);
    if (!there)
        return 0;
    if (there == FocusZone(*project))
        return 1;
    return project->IsNoteInSelectedZone(key) ? 0 : 2;
}

void CDragDropZoneRoot::OnHover(SPoint point, CModifierKeys modifiers)
{
    SDragFeedback f = Feedback();
    f.markKey = m_key;
    if (AltOnly(modifiers) || modifiers.IsControl(true) || modifiers.IsShift(true)) {
        f.cursor = AltOnly(modifiers) ? kCursorCopy : modifiers.IsControl(true) ? kCursorCtrl : kCursorShift;
        f.cursorPoint = point;
    } else if (modifiers.IsNone()) {
        f.cursor = kCursorHand;
    }
    Apply(f);
}

void CDragDropZoneRoot::OnDrag(SPoint point, CModifierKeys modifiers)
{
    const SPoint p = Offset(point, false);
    int key = -1;
    if (!m_panel.GetKeyAt(p, key)) {
        // Forgetting the target makes a return to the same key build the preview again; otherwise
        // the no-entry cursor would stay.
        ResetTarget();
        Apply(Feedback(kCursorNoEntry));
        return;
    }
    if (!NewTarget(key, modifiers))
        return;
    SDragFeedback f = Feedback();
    f.markKey = key;
    const int status = GetTargetStatus(key);
    if (AltOnly(modifiers)) {
        if (status == 1) {
            f.cursor = kCursorDragCopy;
            // With the target forgotten, further moves over this key come through here again
            // instead of stopping at NewTarget.
            ResetTarget();
        } else if (m_panel.CanApplyDrop(true, m_object, key)) {
            f.cursor = kCursorDragCopy;
            f.cursorPoint = p;
            f.previewOp = 1;
            f.previewObject = m_object;
            f.previewKey = key;
        } else {
            // Starts from fresh feedback so that the mark on the key goes as well.
            f = Feedback(kCursorNoEntry);
        }
    } else if (status == 1) {
        f.cursor = kCursorDragHand;
        f.previewOp = 0;
        f.previewObject = m_object;
        f.previewCheck = 0;
        f.previewKey = key;
        ResetTarget();
    } else {
        const bool ok = m_panel.CanApplyDrop(false, m_object, key);
        f.cursor = ok ? kCursorDragHand : kCursorNoEntry;
        f.previewOp = 0;
        f.previewObject = m_object;
        // previewCheck is 1 when the panel would accept the drop and 2 when it would not; over the
        // zone's own root key it is 0.
        f.previewCheck = ok ? 1 : 2;
        f.previewKey = key;
    }
    Apply(f);
}

void CDragDropZoneRoot::OnDrop(SPoint point, CModifierKeys modifiers)
{
    if (CtrlOrShiftOnly(modifiers))
        return;
    int key = -1;
    if (!m_panel.GetKeyAt(Offset(point, false), key)) {
        Apply(Feedback());
        return;
    }
    // OnHover marks m_key, so from now on the mark sits at the key of the drop.
    m_key = key;
    const int status = GetTargetStatus(key);
    const bool copy = AltOnly(modifiers);
    // Dropping on the zone's own root key changes nothing. A copy also stops at the root key of an
    // unselected zone, while a move there is left to CanApplyDrop.
    if (status == 1 || (copy && status == 2))
        return;
    if (m_panel.CanApplyDrop(copy, m_object, key))
        m_panel.ApplyDrop(copy, m_object, key);
}

CDragDropZoneHeader::CDragDropZoneHeader(IDragDrop& panel, int key, int offset)
    : CDragDropZoneBase(panel, 0, key, offset)
{
    // Until TrackNeighbours has found the zone, its span is the whole key range.
    KeyLimits(m_lowest, m_highest);
    m_spanLow = m_lowest;
    m_spanHigh = m_highest;
}

void CDragDropZoneHeader::OnHover(SPoint point, CModifierKeys modifiers)
{
    SDragFeedback f = Feedback();
    if (modifiers.IsNone()) {
        f.cursor = kCursorHand;
        int key = -1;
        f.hoverKey = m_panel.GetKeyAt(point, key) ? key : -1;
    } else if (modifiers.IsControl(true) || modifiers.IsShift(true)) {
        f.cursor = modifiers.IsControl(true) ? kCursorCtrl : kCursorShift;
        f.cursorPoint = point;
    }
    Apply(f);
}

void CDragDropZoneHeader::TrackNeighbours(SPoint point)
{
    // Keeps the grab offset sensible while a header is dragged between its neighbours. k0 is the
    // key under the pointer itself, k1 the key at the point shifted by Offset. The first
    // successful call only records the span; later ones adjust m_offset.
    int k0 = -1;
    int k1 = -1;
    const bool has0 = m_panel.GetKeyAt(point, k0);
    const bool has1 = m_panel.GetKeyAt(Offset(point, true), k1);
    const Project::CProject* project = CurrentProject();
    if (!project)
        return;
    if (m_startRoot == -1) {
        const Project::CZone* zone = has1 ? project->GetZoneAtNote(k1) : nullptr;
        // m_startRoot stays -1, so the next move tries again.
        if (!zone)
            return;
        m_startRoot = ZoneRootKey(*zone);
        Project::CZone* lower = nullptr;
        Project::CZone* upper = nullptr;
        project->GetNeighbourZones(*zone, lower, upper);
        // The span runs between the root keys of the neighbouring zones; where there is no
        // neighbour it ends at the limit of the keyboard.
        m_spanLow = lower ? ZoneRootKey(*lower) : m_lowest;
        m_spanHigh = upper ? ZoneRootKey(*upper) : m_highest;
        if (m_spanLow > m_spanHigh)
            std::swap(m_spanLow, m_spanHigh);
        m_spanLowX = m_panel.GetKeyCenterX(m_spanLow);
        m_spanHighX = m_panel.GetKeyCenterX(m_spanHigh);
        return;
    }
    if (!has0)
        return;
    // The pointer itself has left the span, so the grab offset is dropped.
    if (k0 < m_spanLow || k0 > m_spanHigh) {
        m_offset = 0;
    } else if (has1 && k1 < m_spanLow) {
        // Only the shifted point has left the span. The new offset makes point.x - m_offset the
        // centre of the span's end key: with point.x 205 and the centre at 200 it becomes 5.
        m_offset = point.x - m_spanLowX;
    } else if (has1 && k1 > m_spanHigh) {
        m_offset = point.x - m_spanHighX;
    }
}

void CDragDropZoneHeader::OnDrag(SPoint point, CModifierKeys modifiers)
{
    // Has to come first, because it may change m_offset before the target key is worked out.
    TrackNeighbours(point);
    int key = -1;
    if (!m_panel.GetKeyAt(Offset(point, true), key)) {
        ResetTarget();
        Apply(Feedback(kCursorNoEntry));
        return;
    }
    if (!NewTarget(key, modifiers))
        return;
    SDragFeedback f = Feedback();
    const int status = GetTargetStatus(key);
    f.previewOp = 0;
    f.previewObject = m_object;
    f.previewKey = key;
    f.hoverKey = key;
    if (status == 0) {
        const bool ok = m_panel.CanApplyDrop(false, m_object, key);
        f.cursor = ok ? kCursorDragHand : kCursorNoEntry;
        f.previewCheck = ok ? 1 : 2;
    } else {
        // Status 1 keeps the hand and status 2 refuses; neither needs to ask CanApplyDrop.
        f.cursor = status == 1 ? kCursorDragHand : kCursorNoEntry;
        f.previewCheck = status == 1 ? 0 : 2;
        ResetTarget();
    }
    Apply(f);
}

void CDragDropZoneHeader::ForgetTracking()
{
    // The next drag looks up its zone and neighbours anew, as this drop may have changed them.
    // m_offset is not touched.
    m_startRoot = -1;
    m_spanLow = m_lowest;
    m_spanHigh = m_highest;
    m_spanLowX = 0;
    m_spanHighX = 0;
}

void CDragDropZoneHeader::OnDrop(SPoint point, CModifierKeys modifiers)
{
    // Done before the first return, so that each way out of the drop leaves the tracking cleared.
    ForgetTracking();
    if (CtrlOrShiftOnly(modifiers))
        return;
    int key = -1;
    if (!m_panel.GetKeyAt(Offset(point, false), key)) {
        Apply(Feedback());
        return;
    }
    m_key = key;
    // A header drag moves and never copies, even with Alt held, hence the constant false.
    if (GetTargetStatus(key) == 0 && m_panel.CanApplyDrop(false, m_object, key))
        m_panel.ApplyDrop(false, m_object, key);
}

// ---- Border ----

bool CDragDropZoneBorder::IsBorderFree() const
{
    // Tells whether the key just outside this side of the focus zone belongs to no zone. For a top
    // note of 60 that is key 61. Beyond the end of the keyboard nothing can be in the way, so the
    // border counts as free there.
    const Project::CProject* project = CurrentProject();
    const Project::CZone* zone = project ? FocusZone(*project) : nullptr;
    if (!zone)
        return false;
    int lowest = 0;
    int highest = 0;
    KeyLimits(lowest, highest);
    if (m_side == 1) {
        const int next = zone->GetInt(Project::kZoneTopNote) + 1;
        return next > highest || !project->GetZoneAtNote(next);
    }
    const int next = zone->GetInt(Project::kZoneBtmNote) - 1;
    return next < lowest || !project->GetZoneAtNote(next);
}

void CDragDropZoneBorder::OnHover(SPoint, CModifierKeys modifiers)
{
    SDragFeedback f = Feedback();
    f.borderHighlight = m_side;
    // Alt or a free key next to the border selects the cursor for this side alone; otherwise the
    // general resize cursor appears, or the arrow if a modifier is held.
    if (AltOnly(modifiers) || IsBorderFree())
        f.cursor = m_side == 1 ? kCursorResizeHigh : kCursorResizeLow;
    else
        f.cursor = modifiers.IsNone() ? kCursorResize : kCursorArrow;
    Apply(f);
}

int CDragDropZoneBorder::OnBeginDrag(SPoint point, CModifierKeys modifiers)
{
    CDragDropBase::OnBeginDrag(point, modifiers);
    // OnDrop and Cancel go by this flag, so it must not carry over from an earlier drag.
    m_edited = false;
    return 1;
}

void CDragDropZoneBorder::PreviewNop()
{
    // The border stays highlighted although there is no key to move it to.
    SDragFeedback f = Feedback(kCursorNoEntry);
    f.borderHighlight = m_side;
    Apply(f);
}

void CDragDropZoneBorder::OnDrag(SPoint point, CModifierKeys modifiers)
{
    const SPoint p = Offset(point);
    int key = -1;
    if (!m_panel.GetKeyNear(p, key)) {
        PreviewNop();
        return;
    }
    // The project is written once for each new key or change of modifiers, not at each mouse move.
    if (NewTarget(key, modifiers)) {
        if (Project::CProject* project = CurrentProject()) {
            // The skip is spent by the next notification the undo side receives; a posted
            // one would come after the following moves, which set the skip again without
            // adding up. The skipped write is therefore delivered at once.
            Project::CSyncScope atOnce(*project, 1);
            Kivo::GetGuiHost().SkipNextUndo();
            m_edited = true;
            project->SetFocusZoneKeyParam(m_side == 1 ? Project::kZoneTopNote : Project::kZoneBtmNote, key,
                                          AltOnly(modifiers));
        }
    }
    // Runs after the write, so IsBorderFree already sees the new note when the cursor is chosen.
    OnHover(p, modifiers);
}

void CDragDropZoneBorder::OnDrop(SPoint, CModifierKeys)
{
    // The limit was written during the drag, so the drop has only the undo side to settle, and
    // only if something was written.
    if (m_edited)
        Kivo::GetGuiHost().ResetUndo();
    m_edited = false;
}

void CDragDropZoneBorder::Cancel()
{
    if (m_edited)
        Kivo::GetGuiHost().ResetUndo();
    // Cleared here too, so that a later OnDrop or Cancel does not call ResetUndo a second time.
    m_edited = false;
}

SPoint CDragDropZoneBorder::Offset(SPoint point) const
{
    // Takes off the distance from the edge key's centre that HitTest measured: grabbed at x 106
    // with the centre at 100, a pointer at 130 stands for 124. A pointer above the panel counts as
    // y 0.
    return SPoint{point.x - m_offset, point.y < 0 ? 0 : point.y};
}

// ---- Hit tester ----

const SHitInfo& CHitTester::HitTest(SPoint point)
{
    // The order of the tests sets the priority where areas overlap: border, header, root key, then
    // sample button or plain key. The result refers to m_hit, so the next call overwrites it.
    m_hit = SHitInfo{};
    const Project::CProject* project = CurrentProject();
    const bool focusValid = project && project->IsFocusValid();
    int key = -1;
    const bool onKey = m_panel.GetKeyAt(point, key);

    // Borders cannot be grabbed while several zones are selected, because a border drag edits the
    // focus zone alone.
    if (project && !project->HasMultipleSelected(Project::ESelection::kZones)) {
        const int side = m_panel.GetBorderAt(point);
        const Project::CZone* zone = focusValid ? FocusZone(*project) : nullptr;
        if ((side == 0 || side == 1) && zone) {
            m_hit.kind = kHitBorder;
            m_hit.side = side;
            const int edge = zone->GetInt(side == 1 ? Project::kZoneTopNote : Project::kZoneBtmNote);
            m_hit.offset = point.x - m_panel.GetKeyCenterX(edge);
            return m_hit;
        }
    }
    // focusValid is true only with a project, so project can be used here without another check.
    if (focusValid && m_panel.IsOnZoneHeader(point) && onKey) {
        if (const Project::CZone* zone = project->GetZoneAtNote(key)) {
            m_hit.kind = kHitHeader;
            // Any key of the zone leads here, but the hit names the root key and measures the
            // offset to its centre: pointer at x 340 and root at 300 give 40.
            m_hit.key = ZoneRootKey(*zone);
            m_hit.offset = point.x - m_panel.GetKeyCenterX(m_hit.key);
            return m_hit;
        }
    }
    if (onKey && focusValid) {
        // A zone with this root key is preferred. The zone that covers the note is the fallback
        // and still has to have the key as its root.
        const Project::CZone* zone = project->GetZoneByRootKey(key);
        if (!zone)
            zone = project->GetZoneAtNote(key);
        if (zone && ZoneRootKey(*zone) == key) {
            m_hit.kind = kHitRootKey;
            m_hit.key = key;
            return m_hit;
        }
    }
    const int button = m_panel.GetStrokeAt(point);
    if (button == kNoButton) {
        m_hit.kind = kHitKey;
        // A point that is on neither a key nor a button is also reported as kHitKey, with key -1.
        m_hit.key = onKey ? key : -1;
    } else {
        m_hit.kind = kHitSample;
        m_hit.stroke = button;
    }
    return m_hit;
}

std::unique_ptr<CDragDropBase> CHitTester::CreateState(const SHitInfo& hit) const
{
    // The caller owns the new state. It keeps using m_panel, so the panel must outlive it.
    switch (hit.kind) {
    case kHitRootKey:
        return std::make_unique<CDragDropZoneRoot>(m_panel, hit.key, hit.offset);
    case kHitBorder:
        return std::make_unique<CDragDropZoneBorder>(m_panel, hit.side, hit.offset);
    case kHitHeader:
        return std::make_unique<CDragDropZoneHeader>(m_panel, hit.key, hit.offset);
    case kHitKey:
        return std::make_unique<CDragDropKey>(m_panel, hit.key);
    case kHitSample:
        return std::make_unique<CDragDropStroke>(m_panel, hit.stroke);
    default:
        return std::make_unique<CDragDropNone>(m_panel);
    }
}

}  // namespace Kbd
