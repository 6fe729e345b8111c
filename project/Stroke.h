#pragma once
// One sample of a zone: the media file it plays, its stroke id and all its settings. Its
// eight position markers stay in order; while an edit hold is open the order is restored
// only when the last hold is released.

#include <cstdint>
#include <vector>

#include "project/IndexLink.h"
#include "project/Modifiable.h"
#include "project/ParamSet.h"
#include "project/ReadArena.h"

namespace Project {

class CFileReader;
class CFileWriter;

class CStroke : public CModifiable {
public:
    CStroke();
    explicit CStroke(int32_t id);
    // Takes the id, the values, the hold count and the pending check; date 0, not modified.
    CStroke(const CStroke& other);
    CStroke& operator=(const CStroke&) = delete;
    // Becomes what a copy of other is (see the copy constructor), unlinked from any index.
    void CopyFrom(const CStroke& other);
    ~CStroke() override = default;
    // Made by the thousand when a project is read: see CReadArena.
    static void* operator new(size_t size) { return CReadArena::Allocate(size); }
    static void operator delete(void* p) noexcept { CReadArena::Free(p); }

    int32_t GetId() const { return m_id; }
    // Marks the stroke modified, then stores the id.
    void SetId(int32_t id);
    // Set by the project's id index; a new id marks it stale.
    void LinkIndex(CIdIndex* index) { m_indexLink.Attach(index); }

    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    const CParamDesc& GetDesc(int32_t id) const { return m_params.GetDesc(id); }
    const CParamValue& GetDefault(int32_t id) const { return m_params.GetDesc(id).m_default; }
    static const char* GetParamName(int32_t id);
    void Diff(const CStroke& other, std::vector<int32_t>& ids) const { m_params.Diff(other.m_params, ids); }
    const CParamSet& GetParams() const { return m_params; }
    // Shortcuts for numeric values.
    double GetNumber(int32_t id) const { return m_params.GetValue(id).GetNumber(); }
    int32_t GetInt(int32_t id) const { return m_params.GetValue(id).AsInt(); }

    // 0 changed, 1 unchanged, 2 rejected. Free: the ordering rule applies; held: stored as given.
    int SetParam(int32_t id, const CParamValue& value);
    int SetParamOrdered(int32_t id, const CParamValue& value);
    int SetParamRaw(int32_t id, const CParamValue& value);
    void CheckMarkers();

    void Retain() { ++m_holdCount; }
    void Release();
    int32_t GetHoldCount() const { return m_holdCount; }
    bool IsMarkerCheckPending() const { return m_markerCheckPending; }

    static bool IsMarker(int32_t id);
    static bool CompareMediaAndStart(const CStroke* a, const CStroke* b);
    static bool CompareStrength(const CStroke* a, const CStroke* b);
    static bool CompareLength(const CStroke* a, const CStroke* b);

    int ReadCommon(CFileReader& reader);
    int WriteCommon(CFileWriter& writer) const;
    int ReadInstrument(CFileReader& reader);
    int WriteInstrument(CFileWriter& writer) const;
    int ReadMap(CFileReader& reader);
    int WriteMap(CFileWriter& writer) const;

private:
    // The value the ordering rule of id makes of value, against the current markers.
    double OrderedValue(int32_t id, double value) const;
    int ReadRows(CFileReader& reader, uint32_t firstRow, uint32_t endRow);
    int WriteRows(CFileWriter& writer, uint32_t firstRow, uint32_t endRow) const;

    int32_t m_id;
    CParamSet m_params;
    int32_t m_holdCount = 0;
    bool m_markerCheckPending = false;
    CIndexLink m_indexLink;
};

}  // namespace Project
