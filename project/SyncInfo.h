#pragma once
// Change records and the change set that one bracket of edits gathers.

#include <cstdint>
#include <vector>

namespace Project {

struct CFocusState;

// Level of a change set; only ever raised while the set is open.
enum class ESync : int32_t {
    kNone = 0,   // only the listed items changed
    kGraph = 1,  // the graphs are to be redrawn
    kAll = 2,    // everything changed
};

const char* GetSyncLevelText(ESync level);

enum ESyncKind : int32_t {
    kSyncSystem = 0,
    kSyncFocus = 1,
    kSyncInstrument = 2,
    kSyncPreset = 3,
    kSyncZone = 4,
    kSyncStroke = 5,
    kSyncNote = 6,
    kSyncMediaFile = 7,
    kSyncKindCount = 8,
};

enum ESyncOp : int32_t {
    kSyncChanged = 0,
    kSyncAdded = 1,
    kSyncRemoved = 2,
    kSyncMoved = 3,
};

// Object ids and filter values with a meaning of their own.
enum : int32_t {
    kSyncIdNone = -1,     // filter: no object
    kSyncIdAnyOne = -2,   // item: some object of the kind; filter: any object
    kSyncIdAll = -3,      // filter: every object
    kSyncIdNoObject = -4, // the kind has no object
    kSyncNoParam = -1,    // parameter of added, removed and moved items
};

struct CSyncItem {
    int32_t m_op = kSyncChanged;
    int32_t m_kind = kSyncSystem;
    int32_t m_id = kSyncIdNoObject;
    int32_t m_param = kSyncNoParam;

    static CSyncItem System(int32_t param) { return {kSyncChanged, kSyncSystem, kSyncIdNoObject, param}; }
    static CSyncItem Focus(int32_t param) { return {kSyncChanged, kSyncFocus, kSyncIdNoObject, param}; }
    static CSyncItem Instrument(int32_t param) { return {kSyncChanged, kSyncInstrument, kSyncIdNoObject, param}; }
    static CSyncItem Preset(int32_t param) { return {kSyncChanged, kSyncPreset, kSyncIdNoObject, param}; }
    static CSyncItem Zone(int32_t zoneId, int32_t param) { return {kSyncChanged, kSyncZone, zoneId, param}; }
    static CSyncItem Stroke(int32_t strokeId, int32_t param) { return {kSyncChanged, kSyncStroke, strokeId, param}; }
    static CSyncItem Note(int32_t key, int32_t param) { return {kSyncChanged, kSyncNote, key, param}; }
    static CSyncItem Media(int32_t mediaId, int32_t param) { return {kSyncChanged, kSyncMediaFile, mediaId, param}; }
    static CSyncItem Object(int32_t kind, int32_t op, int32_t id) { return {op, kind, id, kSyncNoParam}; }

    bool operator==(const CSyncItem& o) const = default;
};

class CSyncInfo {
public:
    explicit CSyncInfo(ESync level = ESync::kNone);
    CSyncInfo(const CSyncInfo& other) = default;
    // Copies the level and the items; the target keeps its filters.
    CSyncInfo& operator=(const CSyncInfo& other);

    void ClearItems() { m_items.clear(); }
    void Add(const CSyncItem& item) { m_items.push_back(item); }
    const std::vector<CSyncItem>& GetItems() const { return m_items; }

    ESync GetLevel() const { return m_level; }
    // The level becomes the larger of the current and the given one.
    void SetLevel(ESync level);
    bool IsGraphLevel() const { return m_level == ESync::kGraph; }
    bool IsAllLevel() const { return m_level == ESync::kAll; }
    bool IsEmpty() const { return m_items.empty(); }

    bool IsSystemChanged(int32_t param) const { return IsParamChanged(kSyncSystem, param); }
    bool IsFocusChanged(int32_t param) const { return IsParamChanged(kSyncFocus, param); }
    bool IsInstrumentChanged(int32_t param) const { return IsParamChanged(kSyncInstrument, param); }
    bool IsPresetChanged(int32_t param) const { return IsParamChanged(kSyncPreset, param); }
    bool IsZoneChanged(int32_t param) const { return IsParamChanged(kSyncZone, param); }
    bool IsStrokeChanged(int32_t param) const { return IsParamChanged(kSyncStroke, param); }
    bool IsNoteChanged(int32_t param) const { return IsParamChanged(kSyncNote, param); }
    bool IsMediaFileChanged(int32_t param) const { return IsParamChanged(kSyncMediaFile, param); }
    bool IsParamChanged(int32_t kind, int32_t param) const;

    bool HasChanged(int32_t kind) const { return HasOperation(kind, kSyncChanged); }
    bool HasAdded(int32_t kind) const { return HasOperation(kind, kSyncAdded); }
    bool HasRemoved(int32_t kind) const { return HasOperation(kind, kSyncRemoved); }
    bool HasMoved(int32_t kind) const { return HasOperation(kind, kSyncMoved); }
    bool HasOperation(int32_t kind, int32_t op) const;

    int32_t GetFilter(int32_t kind) const;
    void SetId(int32_t kind, int32_t id);
    void SetNone(int32_t kind) { SetId(kind, kSyncIdNone); }
    void SetAll(int32_t kind) { SetId(kind, kSyncIdAll); }
    void SetAllKinds();
    // -2 unless the filter is -3, which stays.
    void SetAnyId(int32_t kind);
    void SetFocusIds(const CFocusState& focus);

private:
    bool Matches(const CSyncItem& item, int32_t kind) const;

    ESync m_level;
    std::vector<CSyncItem> m_items;
    int32_t m_filter[kSyncKindCount];
};

}  // namespace Project
