#pragma once
// The model of the keyboard picture for one project state: what each key belongs to, the
// pens and brushes it is painted with, and the zone boxes with their names and samples.
// GUI thread only.
#include <array>
#include <string>
#include <vector>

#include "keyboard/KeyTypes.h"

namespace Kbd {

struct SKeyZoneInfo {
    int32_t zoneIndex = 0;
    bool inZone = false;
    bool isRoot = false;
    bool disabledRoot = false;
    bool disabledRootFocused = false;
    bool disabledRootSelected = false;
    bool firstKey = false;
    bool lastKey = false;
    bool focusedZone = false;
    bool selectedZone = false;
    int32_t sampleCount = 0;
    int32_t disabledSampleCount = 0;
    bool operator==(const SKeyZoneInfo&) const = default;
};

struct SKeyPaint {
    SPen outline{SColourRef{26}, 1};
    SBrush fill{SColourRef{24}, EBrushStyle::kSolid};
    SBrush markerBrush{};
    SPen markerPen{SColourRef{26}, 1};
    bool hasMarker = false;
    SColourRef header{23};
    bool operator==(const SKeyPaint&) const = default;
};

struct SZoneSample {
    static constexpr int32_t kEnabled = 2;
    static constexpr int32_t kFocused = 4;
    static constexpr int32_t kSelected = 8;
    int32_t strokeId = 0;
    int32_t flags = 0;
    bool operator==(const SZoneSample&) const = default;
};

struct SZoneBox {
    int32_t lowKey = -1;
    int32_t highKey = -1;
    int32_t rootKey = -1;
    std::string name;
    std::vector<SZoneSample> samples;
};

// "C", "C#", ... "B" for a pitch class 0..11 (taken modulo 12).
std::string GetNoteName(int pitchClass);
// The note name and octave of a key ("C4" for 60, "F#0" for 18), "" for -1.
std::string KeyName(int key);

class CZoneLayout {
public:
    explicit CZoneLayout(const IVisualState& engine);

    void Reset();
    void MarkZoneKey(int key, int rootKey, int zoneIndex, bool first, bool last, bool focused, bool selected,
                     int sampleCount);
    void AddDisabledZone(int rootKey, bool focused, bool selected, int sampleCount);
    void AddZoneBox(int lowKey, int highKey, int rootKey);
    void AddSample(int rootKey, int strokeId, int flags);
    // The selection mark of a key in a zone, and of a disabled zone's root key.
    void SetZoneKeySelected(int key, bool selected);
    void SetDisabledRootSelected(int rootKey, bool selected);
    void ClearSamples(int rootKey);

    // Keys 0..126; true when the flag changed.
    bool SetPressed(int key, bool flag);
    bool SetMarked(int key, bool flag);
    bool SetAllPressed(bool flag);
    // False when the key already is the highlight key.
    bool SetHighlightKey(int key);
    void RecolourKey(int key);

    const SKeyZoneInfo& GetKeyZone(int key) const { return m_keys.at(static_cast<size_t>(key)); }
    const SKeyPaint& GetPaint(int key) const { return m_paints.at(static_cast<size_t>(key)); }
    bool IsPressed(int key) const { return InRange(key) && m_pressed[static_cast<size_t>(key)]; }
    bool IsMarked(int key) const { return InRange(key) && m_marked[static_cast<size_t>(key)]; }
    int GetHighlightKey() const { return m_highlightKey; }
    const std::vector<SZoneBox>& GetZoneBoxes() const { return m_zoneBoxes; }
    const std::vector<SZoneBox>& GetDisabledBoxes() const { return m_disabledBoxes; }
    bool IsBlack(int key) const { return m_engine.GetKeyInfo(key).kind == 1; }

    static bool InRange(int key) { return key >= 0 && key < kKeyCount; }

private:
    SZoneBox* FindBox(int rootKey);

    const IVisualState& m_engine;
    std::array<SKeyZoneInfo, kKeyCount> m_keys{};
    std::array<SKeyPaint, kKeyCount> m_paints{};
    std::array<bool, kKeyCount> m_pressed{};
    std::array<bool, kKeyCount> m_marked{};
    int m_highlightKey = -1;
    std::vector<SZoneBox> m_zoneBoxes;
    std::vector<SZoneBox> m_disabledBoxes;
    // The box FindBox answers for a root key on the keyboard: 0 none, n > 0 zone box n - 1,
    // n < 0 disabled box -n - 1.
    std::array<int32_t, kKeyCount> m_boxOfKey{};
};

}  // namespace Kbd
