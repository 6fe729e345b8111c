/*
 * Builds what the keyboard panels draw: where each key sits, which zones cover it and which
 * samples the focused zone shows. A project change enters through OnProjectChanged, which picks
 * the smallest update that covers it: a new layout, new selection marks, new samples or just a
 * repaint. Layout and key changes mostly go to the layout that m_active names, so that index must
 * be right before they run. Zones are walked from last to first, and this order ties the zone
 * indices in layout 0 to the ids in m_layoutZones.
 */
#include "keyboard/Engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "keyboard/EngineHome.h"
#include "keyboard/PnlKbdEvent.h"
#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncInfo.h"

namespace Kbd {
namespace {

// The white note of slot positions 0..13, and the black note where there is one (-1 none).
constexpr int kWhiteNote[14] = {0, 0, 2, 2, 4, 4, 5, 5, 7, 7, 9, 9, 11, 11};
// Each note fills two neighbouring slots. White notes start on even slots and black ones on odd
// slots, so a black key lies half a white key further on.
constexpr int kBlackNote[14] = {-1, 1, 1, 3, 3, -1, -1, 6, 6, 8, 8, 10, 10, -1};
// The last slot, 255, gives white note 2 + 12 * 18 = 218, so a search over the slots passes the
// highest key of the table.
constexpr int kSlotCount = 256;

// Slot 24 is position 10 of the second octave: 9 + 12 = 21.
int WhiteNoteOfSlot(int slot) { return kWhiteNote[slot % 14] + 12 * (slot / 14); }

// The gap is tested before the octave is added: slot 19 is position 5, where -1 + 12 would give
// 11, a white note.
int BlackNoteOfSlot(int slot)
{
    const int note = kBlackNote[slot % 14];
    return note < 0 ? -1 : note + 12 * (slot / 14);
}

// The project's zones from the last to the first: the order that numbers the layout's zones.
template <class F>
void ForZonesInLayoutOrder(const Project::CProject& project, F&& f)
{
    // The end iterator refers to no zone, so the step back comes before the access; with no zones
    // the loop does not run.
    for (auto it = project.GetZoneEnd(); it != project.GetZoneBegin();) {
        --it;
        f(**it);
    }
}

}  // namespace

int ZoneRootKey(const Project::CZone& zone)
{
    // Truncation goes toward zero, so 60.9 gives key 60.
    return static_cast<int>(std::trunc(zone.GetParam(Project::kZoneRootKey).GetNumber()));
}

CEngine* CEngine::Create(wxEvtHandler* view)
{
    CEngineHome& home = CEngineHome::Get();
    // The earlier engine is retired before the new one is built, and the new one is installed only
    // once its key table is filled.
    home.Replace(nullptr);
    auto* engine = new CEngine(view);
    engine->SetKeyRange(Project::LowKey(), Project::HighKey());
    home.Replace(engine);
    return engine;
}

void CEngine::Destroy()
{
    CEngineHome::Get().Replace(nullptr);
}

CEngine* CEngine::Get() { return CEngineHome::Get().GetLive(); }

bool CEngine::IsLive(const CEngine* engine)
{
    return CEngineHome::Get().Holds(engine);
}

CEngine::CEngine(wxEvtHandler* view) : m_view(view)
{
    m_layouts[0] = std::make_unique<CZoneLayout>(*this);
    m_layouts[1] = std::make_unique<CZoneLayout>(*this);
}

CEngine::~CEngine() = default;

// ---- Key table and key state ----

SKeyInfo CEngine::GetKeyInfo(int key) const
{
    if (key < 0 || key >= kKeyCount)
        return SKeyInfo();
    return m_keys.info[static_cast<size_t>(key)];
}

// Finds the first and last slot of each colour inside the range, then gives each key its colour
// and its distance in slots from the first key of that colour. For lowest 21, white note 21 starts
// at slot 24 and gets 0, and note 23 at slot 26 gets 2. Keys outside the range keep the default
// record.
void CEngine::SetKeyRange(int lowest, int highest)
{
    if (lowest < 0 || highest >= kKeyCount || lowest > highest)
        return;
    m_keys.lowest = lowest;
    m_keys.highest = highest;
    m_keys.info.fill(SKeyInfo());
    int firstWhite = -1;
    int lastWhite = -1;
    int firstBlack = -1;
    int lastBlack = -1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int white = WhiteNoteOfSlot(slot);
        if (firstWhite < 0 && white >= lowest)
            firstWhite = slot;
        if (white <= highest)
            lastWhite = slot;
        const int black = BlackNoteOfSlot(slot);
        if (black < 0)
            continue;
        if (firstBlack < 0 && black >= lowest)
            firstBlack = slot;
        if (black <= highest)
            lastBlack = slot;
    }
    // Steps of two visit each white note once, at its first slot. For the range 1..1 firstWhite is
    // 2 and lastWhite is 1, so no white key is entered.
    for (int slot = firstWhite; slot >= 0 && slot <= lastWhite; slot += 2) {
        const int note = WhiteNoteOfSlot(slot);
        if (note >= 0 && note < kKeyCount)
            m_keys.info[static_cast<size_t>(note)] = SKeyInfo{0, slot - firstWhite};
    }
    // The ascending search stops at a black note's first slot, which is odd, so steps of two stay
    // on first slots; the gaps give -1 and are skipped.
    for (int slot = firstBlack; slot >= 0 && slot <= lastBlack; slot += 2) {
        const int note = BlackNoteOfSlot(slot);
        if (note >= 0 && note < kKeyCount)
            m_keys.info[static_cast<size_t>(note)] = SKeyInfo{1, slot - firstBlack};
    }
    for (auto& layout : m_layouts)
        for (int key = 0; key < kKeyCount; ++key)
            layout->RecolourKey(key);
    InvalidatePanels();
}

void CEngine::SetKeyPressed(int key, bool pressed)
{
    if (Active().SetPressed(key, pressed))
        InvalidatePanels();
}

void CEngine::SetAllKeysPressed(bool pressed)
{
    if (Active().SetAllPressed(pressed))
        InvalidatePanels();
}

void CEngine::SetKeyMarked(int key, bool marked)
{
    if (Active().SetMarked(key, marked))
        InvalidatePanels();
}

// ---- Panels ----

void CEngine::AddPanel(IKeyboardPnl* panel)
{
    if (panel)
        m_panels.push_back(panel);
}

void CEngine::RemovePanel(IKeyboardPnl* panel)
{
    m_panels.erase(std::remove(m_panels.begin(), m_panels.end(), panel), m_panels.end());
    // An engine that is no longer installed may end here with its last panel, so this stays the
    // last statement and no member is used after it.
    if (m_panels.empty())
        CEngineHome::Get().OnPanelsGone(this);
}

void CEngine::InvalidatePanels()
{
    for (IKeyboardPnl* panel : m_panels)
        panel->Invalidate();
}

// ---- Layouts ----

void CEngine::BuildLayout(const Project::CProject& project)
{
    CZoneLayout& layout = Active();
    layout.Reset();
    ++m_layoutBuilds;
    // Layout 0's zones are kept for the selection marks; a preview's are not.
    const bool keep = m_active == 0;
    if (keep) {
        m_layoutZones.clear();
        m_disabledZones.clear();
        m_layoutBuilt = true;
    }
    const Project::CZone* focusZone = project.HasFocus() ? project.GetFocusZone() : nullptr;
    const int focusRoot = focusZone ? ZoneRootKey(*focusZone) : -1;
    int index = 0;
    // Asked once per zone: the second pass reads the answers in the same order.
    std::vector<bool> playable;
    playable.reserve(static_cast<size_t>(project.GetZoneCount()));
    ForZonesInLayoutOrder(project, [&](const Project::CZone& zone) {
        const int root = ZoneRootKey(zone);
        const bool selected = project.IsSelected(Project::ESelection::kZones, zone.GetId());
        playable.push_back(project.IsZonePlayable(zone));
        if (playable.back()) {
            // Focus is matched by root key, not by zone id, so playable zones that share the
            // focused zone's root key are marked too.
            const bool focused = focusRoot == root;
            const bool selectedShown = project.HasFocus() && selected;
            const int bottom = zone.GetInt(Project::kZoneBtmNote);
            const int top = zone.GetInt(Project::kZoneTopNote);
            // Keys past the table (a range read from a hostile file) have no record.
            for (int key = std::max(bottom, 0); key <= std::min(top, kKeyCount - 1); ++key)
                layout.MarkZoneKey(key, root, index, key == bottom, key == top, focused, selectedShown,
                                   zone.GetStrokeCount());
            // Only playable zones are numbered, in step with m_layoutZones. If the second of three
            // zones is disabled, the others get 0 and 1, and UpdateSelection finds their ids at
            // those places.
            ++index;
            if (keep)
                m_layoutZones.push_back(zone.GetId());
        } else if (root != Project::CProject::kRecordingRootKey) {
            // A disabled zone has no keys to mark, so its root key carries the state. Its
            // selection shows even without a project focus, unlike that of a playable zone;
            // UpdateSelection keeps the same difference.
            layout.AddDisabledZone(root, focusRoot == root, selected, zone.GetStrokeCount());
            if (keep)
                m_disabledZones.push_back(zone.GetId());
        }
    });
    size_t next = 0;
    // The boxes are added once all keys are marked. next advances for each zone, playable or not,
    // to stay in step with the answers of the first pass.
    ForZonesInLayoutOrder(project, [&](const Project::CZone& zone) {
        if (playable[next++])
            layout.AddZoneBox(zone.GetInt(Project::kZoneBtmNote), zone.GetInt(Project::kZoneTopNote), ZoneRootKey(zone));
    });
    UpdateSamples(project);
    InvalidatePanels();
}

bool CEngine::UpdateSelection(const Project::CProject& project)
{
    // False makes OnProjectChanged build the layout instead, since there are no zone ids to look
    // up yet.
    if (!m_layoutBuilt)
        return false;
    CZoneLayout& layout = *m_layouts[0];
    const auto selected = [&project](int32_t zoneId) {
        return project.IsSelected(Project::ESelection::kZones, zoneId);
    };
    // Each key keeps the zone that marked it last (its zone index), as BuildLayout left it.
    const bool shown = project.HasFocus();
    for (int key = 0; key < kKeyCount; ++key) {
        const SKeyZoneInfo& info = layout.GetKeyZone(key);
        if (info.inZone && static_cast<size_t>(info.zoneIndex) < m_layoutZones.size())
            layout.SetZoneKeySelected(key, shown && selected(m_layoutZones[static_cast<size_t>(info.zoneIndex)]));
    }
    // A remembered id that the project no longer knows is passed over.
    for (int32_t id : m_disabledZones)
        if (const Project::CZone* zone = project.GetZone(id))
            layout.SetDisabledRootSelected(ZoneRootKey(*zone), selected(id));
    UpdateSamples(project);
    return true;
}

void CEngine::UpdateSamples(const Project::CProject& project)
{
    CZoneLayout& layout = Active();
    const Project::CZone* focusZone = project.HasFocus() ? project.GetFocusZone() : nullptr;
    ForZonesInLayoutOrder(project, [&](const Project::CZone& zone) {
        const int root = ZoneRootKey(zone);
        // Samples are cleared for each zone but added only for the focused one, so those of a zone
        // that lost the focus disappear.
        layout.ClearSamples(root);
        if (&zone != focusZone || root == Project::CProject::kRecordingRootKey)
            return;
        for (const auto& stroke : zone.GetStrokes()) {
            int flags = 0;
            if (stroke->GetParam(Project::kStrokeIsEnabled).GetNumber() != 0)
                flags |= SZoneSample::kEnabled;
            if (project.IsFocusedStroke(stroke->GetId()))
                flags |= SZoneSample::kFocused;
            if (project.IsSelected(Project::ESelection::kStrokes, stroke->GetId()))
                flags |= SZoneSample::kSelected;
            layout.AddSample(root, stroke->GetId(), flags);
        }
    });
    InvalidatePanels();
}

void CEngine::OnProjectChanged(Project::CProject& project, const Project::CSyncInfo& received)
{
    using namespace Project;
    // The kept trial and copy were made from the project before this change, so a later preview
    // must not reuse them.
    m_trial.reset();
    m_copy.reset();
    const bool wasPreview = m_active != 0;
    // Back to the project's layout before any update: BuildLayout and UpdateSamples write to the
    // active layout and would otherwise fill the preview's.
    m_active = 0;
    // The ids are widened on a copy, as the caller's record is const.
    CSyncInfo info(received);
    info.SetAnyId(kSyncZone);
    info.SetAnyId(kSyncStroke);
    info.SetAnyId(kSyncMediaFile);
    // A change of the selection alone sets the selection marks without a new layout.
    const bool selection = info.IsFocusChanged(kFocusSelection);
    // These changes can alter which zones are playable, which keys they cover or how they are
    // numbered, so marks on the old layout would not be enough.
    const bool rebuild = info.IsFocusChanged(kFocusZoneID) || info.IsZoneChanged(kZoneIsEnabled) || info.IsZoneChanged(kZoneZoneMode) ||
                         info.IsZoneChanged(kZoneRootKey) || info.IsZoneChanged(kZoneBtmNote) ||
                         info.IsZoneChanged(kZoneTopNote) || info.IsMediaFileChanged(kMediaIsEnabled) ||
                         info.IsStrokeChanged(kStrokeIsEnabled) || info.IsStrokeChanged(kStrokeFileID) ||
                         info.IsStrokeChanged(kStrokeStrokeWarnInfo) || info.HasAdded(kSyncZone) ||
                         info.HasMoved(kSyncZone) || info.HasRemoved(kSyncZone);
    // UpdateSelection does its work inside this condition, and only when no rebuild is due. A
    // change of the selection alone on a built layout sets the marks, returns true and falls to
    // the empty branch below.
    if (rebuild || (selection && !UpdateSelection(project))) {
        BuildLayout(project);
    } else if (selection) {
        // UpdateSelection refreshed the samples.
    } else if (info.IsFocusChanged(kFocusStrokeID) || info.IsFocusChanged(kFocusSelection) ||
               info.IsStrokeChanged(kStrokeIsEnabled) || info.IsStrokeChanged(kStrokeStrokeWarnInfo) ||
               info.HasAdded(kSyncStroke) || info.HasRemoved(kSyncStroke)) {
        UpdateSamples(project);
    } else if (wasPreview) {
        // The panels still show the preview layout.
        InvalidatePanels();
    }
    // Comes after the updates above because a rebuild resets the layout. The recording root key is
    // not highlighted.
    if (project.IsFocusValid()) {
        if (const CZone* zone = project.GetFocusZone(); zone && ZoneRootKey(*zone) != CProject::kRecordingRootKey)
            if (m_layouts[0]->SetHighlightKey(ZoneRootKey(*zone)))
                InvalidatePanels();
    }
}

}  // namespace Kbd
