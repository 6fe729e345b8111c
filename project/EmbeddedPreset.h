/*
 * Declares two modifiable objects filled from a project file: one keeps its values in a parameter
 * set addressed by id, with each row's default at hand, the other in a fixed integer array that is
 * zero until read.
 */
#pragma once
// The preset attributes that the instrument carries ("samplib_attrs" block), and the
// envelope style that only version-24 files hold ("sarvel_style" block, never written).

#include <cstdint>
#include <vector>

#include "project/Modifiable.h"
#include "project/ParamSet.h"

namespace Project {

class CFileReader;
class CFileWriter;

class CEmbeddedPreset : public CModifiable {
public:
    CEmbeddedPreset();
    CEmbeddedPreset(const CEmbeddedPreset& other) = default;
    ~CEmbeddedPreset() override = default;

    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    const CParamValue& GetDefault(int32_t id) const { return m_params.GetDesc(id).m_default; }
    int SetParam(int32_t id, const CParamValue& value);
    // Goes through SetParam, so a reset is stored and marked the same way as an edit.
    int ResetParam(int32_t id) { return SetParam(id, GetDefault(id)); }
    void Diff(const CEmbeddedPreset& other, std::vector<int32_t>& ids) const { m_params.Diff(other.m_params, ids); }

    int Read(CFileReader& reader);
    int Write(CFileWriter& writer) const;

private:
    CParamSet m_params;
};

class CEmbeddedStyle : public CModifiable {
public:
    // Slot numbers of m_fields, not the order of the file's lines. kFieldCount stays last because
    // it sizes the array.
    enum EField {
        kAttack1, kAttack2, kDecay1, kDecay2, kSustain, kRelease1, kRelease2, kRelease3, kRelease4,
        kAmpVelAmount, kFltVelAmount, kFltCutoff, kFltKbt, kFltSlope, kMonoMode, kMonoModeArg, kFieldCount
    };

    CEmbeddedStyle() = default;
    CEmbeddedStyle(const CEmbeddedStyle& other) = default;
    ~CEmbeddedStyle() override = default;

    // field indexes the array directly, so it must lie in 0 .. 15.
    int32_t GetField(int field) const { return m_fields[field]; }
    int Read(CFileReader& reader);

private:
    int32_t m_fields[kFieldCount] = {};
};

}  // namespace Project
