#pragma once
// The per-key entry of the instrument: a gain factor and a detune for one key.

#include <cstdint>
#include <vector>

#include "project/Modifiable.h"
#include "project/ParamSet.h"

namespace Project {

class CFileReader;
class CFileWriter;

class CNote : public CModifiable {
public:
    CNote();
    explicit CNote(int32_t key);
    CNote(const CNote& other) = default;
    // Becomes what a copy of other is.
    void CopyFrom(const CNote& other);
    ~CNote() override = default;

    int32_t GetKey() const { return m_key; }
    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    // Ignored while the key is -1; marks the entry modified when the value changed.
    int SetParam(int32_t id, const CParamValue& value);
    int ResetParam(int32_t id);
    void Diff(const CNote& other, std::vector<int32_t>& ids) const { m_params.Diff(other.m_params, ids); }

    // One "note_info {" block.
    int Read(CFileReader& reader);
    int Write(CFileWriter& writer) const;

private:
    int32_t m_key;
    CParamSet m_params;
};

}  // namespace Project
