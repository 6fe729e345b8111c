/*
 * Holds one key's values as a set copied from the shared table defaults, lets changes through only
 * when the key is not -1, and passes the values and then the modify date through a file block.
 */
#include "project/Note.h"

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"

namespace Project {

CNote::CNote() : CNote(-1) {}

CNote::CNote(int32_t key) : m_key(key), m_params(DefaultParamSet<GetNoteTable>()) {}

int CNote::SetParam(int32_t id, const CParamValue& value)
{
    if (m_key == -1) {
        return kSetRejected;
    }
    return SetValueMarked(*this, m_params, id, value);
}

int CNote::ResetParam(int32_t id)
{
    // An unknown id gets the empty row here, and SetValue then rejects it.
    return SetParam(id, m_params.GetDesc(id).m_default);
}

int CNote::Read(CFileReader& reader)
{
    int rc = reader.BeginBlock("note_info {", "m_no", m_key);
    if (rc == kFileOk) {
        rc = reader.ReadRows(m_params, 0, m_params.GetRowCount());
    }
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    // Later steps are skipped once one fails, so EndBlock gets the first failing code.
    return reader.EndBlock(rc);
}

int CNote::Write(CFileWriter& writer) const
{
    int rc = writer.BeginBlock("note_info {", "m_no", m_key);
    for (uint32_t row = 0; rc == kFileOk && row < m_params.GetRowCount(); ++row) {
        rc = writer.WriteRow(m_params, m_params.GetRow(row).m_id);
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    return writer.EndBlock(rc);
}

}  // namespace Project
