/*
 * Moves the preset attributes between a parameter set and their text block, and reads the envelope
 * style block into a plain integer array. Both readers take their lines in a fixed order and carry
 * one result code: the first failure stops the loop and passes through the reader's EndBlock
 * unchanged. Values read before a failure stay stored.
 */
#include "project/EmbeddedPreset.h"

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"

namespace Project {

CEmbeddedPreset::CEmbeddedPreset() : m_params(DefaultParamSet<GetPresetTable>()) {}

int CEmbeddedPreset::SetParam(int32_t id, const CParamValue& value)
{
    return SetValueMarked(*this, m_params, id, value);
}

int CEmbeddedPreset::Read(CFileReader& reader)
{
    const int32_t v = reader.GetFileVersion();
    int rc = reader.ExpectLine("samplib_attrs {");
    for (int32_t id = kPresetDecay; rc == kFileOk && id <= kPresetVoiceMode; ++id) {
        // A version 25 file has neither line and a version 26 file lacks only the second. No line
        // is read for a missing attribute; it takes its default, so a value from before the read
        // does not survive.
        if ((id == kPresetAtkVelocityAmount && v < 26) || (id == kPresetVs3SlowAttackMode && v < 27)) {
            ResetParam(id);
        } else {
            rc = reader.ReadRow(m_params, id);
        }
    }
    return reader.EndBlock(rc);
}

int CEmbeddedPreset::Write(CFileWriter& writer) const
{
    int rc = writer.BeginBlock("samplib_attrs {");
    for (uint32_t row = 0; rc == kFileOk && row < m_params.GetRowCount(); ++row) {
        int32_t id = m_params.GetRow(row).m_id;
        if (m_params.GetRow(row).m_firstVersion <= 54) {
            rc = writer.WriteRow(m_params, id);
        }
    }
    return writer.EndBlock(rc);
}

int CEmbeddedStyle::Read(CFileReader& reader)
{
    // File order; the filter values come before the amplitude velocity amount.
    static const struct {
        const char* key;
        EField field;
    } kLines[] = {
        {"attack1", kAttack1},     {"attack2", kAttack2},     {"decay1", kDecay1},
        {"decay2", kDecay2},       {"sustain", kSustain},     {"release1", kRelease1},
        {"release2", kRelease2},   {"release3", kRelease3},   {"release4", kRelease4},
        {"fltcutoff", kFltCutoff}, {"fltvelamt", kFltVelAmount}, {"fltkbt", kFltKbt},
        {"fltslope", kFltSlope},   {"ampvelamt", kAmpVelAmount}, {"monomode", kMonoMode},
        {"monomodearg", kMonoModeArg},
    };
    int rc = reader.ExpectLine("sarvel_style {");
    for (const auto& line : kLines) {
        if (rc != kFileOk) {
            break;
        }
        // The table names the slot because file order and EField order differ: "fltcutoff" is the
        // tenth line but fills slot 11.
        rc = reader.ReadInt(line.key, m_fields[line.field]);
    }
    return reader.EndBlock(rc);
}

}  // namespace Project
