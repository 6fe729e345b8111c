/*
 * Keeps one record per key of the zone it belongs to and, beside it, the pens, brushes and header
 * colour derived from that record. The methods that change a record recolour the key at once, so a
 * painter reads finished paints. Zone boxes sit in two lists, and a per-key slot leads from a root
 * key to its box. A refill needs Reset first, then zones and boxes, then samples, because a sample
 * finds its box by root key. Pressed and marked flags are kept apart and change no paint here.
 */
#include "keyboard/ZoneLayout.h"

#include <array>

#include "src/framework/NoteNames.h"

namespace Kbd {

// The double modulo brings negative input into 0..11: -1 gives -1 + 12 = 11, so note 71 is asked
// for.
std::string GetNoteName(int pitchClass)
{
    // The name of the pitch class in octave 4, without its octave digit.
    const wxString name = NoteNameFromNumber(60 + ((pitchClass % 12) + 12) % 12);
    return name.Left(name.length() - 1).ToStdString();
}

std::string KeyName(int key)
{
    if (key < 0)
        return std::string();
    // Every layout names each zone's root: the twelve names are made once.
    static const std::array<std::string, 12> names = [] {
        std::array<std::string, 12> made;
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            made[static_cast<size_t>(pitchClass)] = GetNoteName(pitchClass);
        return made;
    }();
    std::string name = names[static_cast<size_t>(key % 12)];
    // Integer division gives the octave: key 59 is 59 / 12 - 1 = 3 and key 60 is 4, while keys 0
    // to 11 get octave -1.
    name += std::to_string(key / 12 - 1);
    return name;
}

// The engine is held by reference and asked for a key's kind at each recolouring, so it must
// outlive the layout.
CZoneLayout::CZoneLayout(const IVisualState& engine) : m_engine(engine)
{
    for (int key = 0; key < kKeyCount; ++key)
        RecolourKey(key);
}

// Pressed and marked flags survive a reset. The slots must be cleared together with the two box
// lists, because they hold positions in them.
void CZoneLayout::Reset()
{
    m_highlightKey = -1;
    m_keys.fill(SKeyZoneInfo());
    m_paints.fill(SKeyPaint());
    for (int key = 0; key < kKeyCount; ++key)
        RecolourKey(key);
    m_zoneBoxes.clear();
    m_disabledBoxes.clear();
    m_boxOfKey.fill(0);
}

// Writes the zone fields and leaves the disabled-root fields alone, so a key can carry both a zone
// and a disabled zone's root.
void CZoneLayout::MarkZoneKey(int key, int rootKey, int zoneIndex, bool first, bool last, bool focused,
                              bool selected, int sampleCount)
{
    if (!InRange(key))
        return;
    SKeyZoneInfo& info = m_keys[static_cast<size_t>(key)];
    info.zoneIndex = zoneIndex;
    info.inZone = true;
    info.isRoot = key == rootKey;
    info.firstKey = first;
    info.lastKey = last;
    info.focusedZone = focused;
    info.selectedZone = selected;
    info.sampleCount = sampleCount;
    RecolourKey(key);
}

void CZoneLayout::SetZoneKeySelected(int key, bool selected)
{
    if (!InRange(key))
        return;
    SKeyZoneInfo& info = m_keys[static_cast<size_t>(key)];
    if (info.selectedZone == selected)
        return;
    info.selectedZone = selected;
    RecolourKey(key);
}

void CZoneLayout::SetDisabledRootSelected(int rootKey, bool selected)
{
    if (!InRange(rootKey))
        return;
    SKeyZoneInfo& info = m_keys[static_cast<size_t>(rootKey)];
    if (info.disabledRootSelected == selected)
        return;
    info.disabledRootSelected = selected;
    RecolourKey(rootKey);
}

void CZoneLayout::AddDisabledZone(int rootKey, bool focused, bool selected, int sampleCount)
{
    if (!InRange(rootKey))
        return;
    SKeyZoneInfo& info = m_keys[static_cast<size_t>(rootKey)];
    info.disabledRoot = true;
    info.disabledRootFocused = focused;
    info.disabledRootSelected = selected;
    info.disabledSampleCount = sampleCount;
    RecolourKey(rootKey);
    m_disabledBoxes.push_back(SZoneBox{rootKey, rootKey, rootKey, std::string(), {}});
    int32_t& slot = m_boxOfKey[static_cast<size_t>(rootKey)];
    // A taken slot stays, so a zone box or an earlier disabled box keeps its place. The first
    // disabled box is stored as -1, which FindBox turns back into index 0.
    if (slot == 0)
        slot = -static_cast<int32_t>(m_disabledBoxes.size());
}

// A root outside the keyboard still gets its box, but no slot; FindBox then reaches it by
// searching the list.
void CZoneLayout::AddZoneBox(int lowKey, int highKey, int rootKey)
{
    m_zoneBoxes.push_back(SZoneBox{lowKey, highKey, rootKey, KeyName(rootKey), {}});
    // The first zone box of a root is the one found, before any disabled box.
    if (InRange(rootKey)) {
        int32_t& slot = m_boxOfKey[static_cast<size_t>(rootKey)];
        if (slot <= 0)
            slot = static_cast<int32_t>(m_zoneBoxes.size());
    }
}

// The pointer goes into a vector, so it must not be kept past the next added box or Reset.
SZoneBox* CZoneLayout::FindBox(int rootKey)
{
    if (InRange(rootKey)) {
        const int32_t slot = m_boxOfKey[static_cast<size_t>(rootKey)];
        if (slot > 0)
            return &m_zoneBoxes[static_cast<size_t>(slot - 1)];
        if (slot < 0)
            return &m_disabledBoxes[static_cast<size_t>(-slot - 1)];
        return nullptr;
    }
    for (SZoneBox& box : m_zoneBoxes)
        if (box.rootKey == rootKey)
            return &box;
    for (SZoneBox& box : m_disabledBoxes)
        if (box.rootKey == rootKey)
            return &box;
    return nullptr;
}

void CZoneLayout::AddSample(int rootKey, int strokeId, int flags)
{
    // A sample whose root key has no box is dropped silently.
    if (SZoneBox* box = FindBox(rootKey))
        box->samples.push_back(SZoneSample{strokeId, flags});
}

void CZoneLayout::ClearSamples(int rootKey)
{
    if (SZoneBox* box = FindBox(rootKey))
        box->samples.clear();
}

bool CZoneLayout::SetPressed(int key, bool flag)
{
    if (!InRange(key) || m_pressed[static_cast<size_t>(key)] == flag)
        return false;
    m_pressed[static_cast<size_t>(key)] = flag;
    return true;
}

bool CZoneLayout::SetMarked(int key, bool flag)
{
    if (!InRange(key) || m_marked[static_cast<size_t>(key)] == flag)
        return false;
    m_marked[static_cast<size_t>(key)] = flag;
    return true;
}

bool CZoneLayout::SetAllPressed(bool flag)
{
    bool changed = false;
    // SetPressed stands before the "or": the other way round, the first change would keep the
    // remaining keys from being set.
    for (int key = 0; key < kKeyCount; ++key)
        changed = SetPressed(key, flag) || changed;
    return changed;
}

bool CZoneLayout::SetHighlightKey(int key)
{
    if (key == m_highlightKey)
        return false;
    const int old = m_highlightKey;
    m_highlightKey = -1;
    if (InRange(old))
        RecolourKey(old);
    // A key outside the keyboard is stored too, without recolouring, so -1 takes the highlight
    // away.
    m_highlightKey = key;
    if (InRange(key))
        RecolourKey(key);
    return true;
}

// Derives the whole paint from the key's record. Zone index 3 gives p = 0: outline 18, fill 16 or
// 17, header 15. Index 2 gives p = 4: outline 22, fill 20 or 21, header 19.
void CZoneLayout::RecolourKey(int key)
{
    if (!InRange(key))
        return;
    const SKeyZoneInfo& info = m_keys[static_cast<size_t>(key)];
    SKeyPaint& paint = m_paints[static_cast<size_t>(key)];
    const bool black = IsBlack(key);
    // Even zone indices take the second colour set (four entries further on).
    const int32_t p = info.zoneIndex % 2 == 0 ? 4 : 0;
    if (info.focusedZone || info.selectedZone || info.inZone) {
        paint.outline = SPen{SColourRef{18 + p}, 1};
        paint.fill = SBrush{SColourRef{(black ? 17 : 16) + p}, EBrushStyle::kSolid};
        paint.header = SColourRef{info.focusedZone ? 10 : info.selectedZone ? 11 : 15 + p};
    } else {
        paint.outline = SPen{SColourRef{26}, 1};
        paint.fill = SBrush{SColourRef{black ? 25 : 24}, EBrushStyle::kForwardHatch};
        paint.header = SColourRef{23};
    }
    if (!info.isRoot && !info.disabledRoot) {
        // Pen and brush of an earlier marker stay in the paint, so a reader must ask hasMarker
        // first.
        paint.hasMarker = false;
        return;
    }
    paint.hasMarker = true;
    // A playable zone's root decides the marker's style even where a disabled zone has the same
    // root.
    if (info.isRoot) {
        const SColourRef chosen{info.focusedZone ? 10 : 11};
        if (info.selectedZone)
            paint.markerBrush = SBrush{chosen, EBrushStyle::kSolid};
        else
            paint.markerBrush = SBrush{SColourRef{info.focusedZone && black ? 28 : 27}, EBrushStyle::kSolid};
        paint.markerPen = SPen{SColourRef{SColourRef::kBlack}, 1};
    } else if (info.disabledRootFocused) {
        paint.markerPen = SPen{SColourRef{14}, 1};
        paint.markerBrush = SBrush{SColourRef{10}, EBrushStyle::kSolid};
    } else if (info.disabledRootSelected) {
        paint.markerPen = SPen{SColourRef{14}, 1};
        paint.markerBrush = SBrush{SColourRef{11}, EBrushStyle::kSolid};
    } else {
        paint.markerPen = black ? SPen{SColourRef{31, 0.9}, 1} : SPen{SColourRef{14}, 1};
        paint.markerBrush = SBrush{SColourRef{}, EBrushStyle::kTransparent};
    }
}

}  // namespace Kbd
