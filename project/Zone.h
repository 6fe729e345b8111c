#pragma once
// A range of keys with the strokes that play in it.

#include <cstdint>
#include <memory>
#include <vector>

#include "project/IndexLink.h"
#include "project/Modifiable.h"
#include "project/ParamSet.h"
#include "project/Stroke.h"

namespace Project {

class CFileReader;
class CFileWriter;
class CProject;

class CZone : public CModifiable {
public:
    using StrokeList = std::vector<std::unique_ptr<CStroke>>;

    CZone();
    // Marks the zone modified when the key differs from the default root key.
    explicit CZone(int32_t rootKey);
    CZone(const CZone& other);
    CZone& operator=(const CZone&) = delete;
    // Becomes what a copy of other is, reusing its own stroke objects position by position;
    // unlinked from any index.
    void CopyFrom(const CZone& other);
    ~CZone() override;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id)
    {
        m_id = id;
        m_indexLink.Touch();
    }
    static int32_t GetFirstZoneId() { return 128; }

    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    int32_t GetInt(int32_t id) const { return m_params.GetValue(id).AsInt(); }
    // 0 changed (the zone and its strokes are stamped), 1 unchanged, 2 rejected.
    int SetParam(int32_t id, const CParamValue& value);
    // Stores without stamping (reading).
    int SetParamUnmarked(int32_t id, const CParamValue& value) { return m_params.SetValue(id, value); }
    void Diff(const CZone& other, std::vector<int32_t>& ids) const { m_params.Diff(other.m_params, ids); }
    static const char* GetParamName(int32_t id);
    const CParamSet& GetParams() const { return m_params; }

    int64_t GetModifyDate() const override;
    bool IsModified() const override;
    void SetModified(bool modified) override;

    StrokeList::iterator StrokeBegin() { return m_strokes.begin(); }
    StrokeList::iterator StrokeEnd() { return m_strokes.end(); }
    StrokeList::const_iterator StrokeBegin() const { return m_strokes.begin(); }
    StrokeList::const_iterator StrokeEnd() const { return m_strokes.end(); }
    StrokeList::reverse_iterator StrokeRBegin() { return m_strokes.rbegin(); }
    StrokeList::reverse_iterator StrokeREnd() { return m_strokes.rend(); }
    const StrokeList& GetStrokes() const { return m_strokes; }
    int32_t GetStrokeCount() const { return static_cast<int32_t>(m_strokes.size()); }
    int32_t GetEnabledStrokeCount() const;
    CStroke* FindStroke(int32_t strokeId) const;
    // Appends a copy, marks the copy and then the zone modified; answers the copy.
    CStroke* AddStrokeCopy(const CStroke& stroke);
    // Appends a stroke as it is (reading).
    CStroke* AddStroke(std::unique_ptr<CStroke> stroke);
    bool RemoveStroke(int32_t strokeId);
    void ClearStrokes()
    {
        m_strokes.clear();
        m_indexLink.Touch();
        Unsettle();
    }
    // Set by the project's id index; every change of the stroke list or the id marks it stale.
    void LinkIndex(CIdIndex* index) { m_indexLink.Attach(index); }

    // Smallest and largest strength; 16777215 and -16777215 without strokes.
    void GetStrengthRange(int32_t& lowest, int32_t& highest) const;
    // Sorts the strokes and derives their relative strengths; full does the pass even on a
    // settled zone.
    void Rebuild(bool full = false);
    // Whether Rebuild would change anything: false only when it would store nothing.
    bool NeedsRebuild() const;
    // Rebuilt (or found to need nothing), with no change to the strokes since: Rebuild
    // passes such a zone over.
    bool IsSettled() const;
    // At most one enabled stroke, found so with no change to the strokes since: the
    // single-stroke rule has nothing to do here.
    bool HasOneEnabledStrokeAtMost() const;
    // Checks the strokes now and remembers the answer until they change.
    void NoteEnabledStrokes();
    static uint16_t StrengthToPosition(int32_t lowest, int32_t highest, int32_t strength);
    // The higher root key goes first.
    static bool CompareRootKey(const CZone* a, const CZone* b);

    int ReadCommon(CFileReader& reader);
    int WriteCommon(CFileWriter& writer) const;
    // Strokes named in these blocks are found in the whole project.
    int ReadInstrument(CFileReader& reader, CProject& project);
    int WriteInstrument(CFileWriter& writer) const;
    int ReadMap(CFileReader& reader, CProject& project);
    int WriteMap(CFileWriter& writer) const;

private:
    void RebuildStrokes();
    void MakeRelativeStrengthsUnique();
    int ReadStrokeBlocks(CFileReader& reader, CProject& project, const char* block, bool map);
    int WriteStrokeBlocks(CFileWriter& writer, const char* block, bool map) const;

    void Unsettle()
    {
        m_settledBefore = 0;
        m_oneEnabledBefore = 0;
        m_scannedAt = 0;
    }
    bool UnchangedBefore(uint64_t stamp) const;

    int32_t m_id = -1;
    CParamSet m_params;
    StrokeList m_strokes;
    // Settled: no stroke's change stamp has reached this value since (0: not settled).
    uint64_t m_settledBefore = 0;
    // The same for "at most one enabled stroke".
    uint64_t m_oneEnabledBefore = 0;
    // The newest stroke stamp found by the last scan, and NextChangeStamp() then: while no
    // value anywhere changed since, the scan need not be repeated.
    mutable uint64_t m_scannedAt = 0;
    mutable uint64_t m_newestStamp = 0;
    CIndexLink m_indexLink;
};

}  // namespace Project
