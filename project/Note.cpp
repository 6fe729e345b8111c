#include "project/Note.h"

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"

namespace Project {

CNote::CNote() : CNote(-1) {}

CNote::CNote(int32_t key) : m_key(key), m_params(GetNoteTable()) {}

int CNote::SetParam(int32_t id, const CParamValue& value)
{
    if (m_key == -1) {
        return kSetRejected;
    }
    int rc = m_params.SetValue(id, value);
    if (rc == kSetChanged) {
        SetModified(true);
    }
    return rc;
}

int CNote::ResetParam(int32_t id)
{
    return SetParam(id, m_params.GetDesc(id).m_default);
}

int CNote::Read(CFileReader& reader)
{
    int rc = reader.ExpectLine("note_info {");
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_no", m_key);
    }
    for (uint32_t row = 0; rc == kFileOk && row < m_params.GetRowCount(); ++row) {
        rc = reader.ReadRow(m_params, m_params.GetRow(row).m_id);
    }
    int64_t date = 0;
    if (rc == kFileOk && (rc = reader.ReadInt64("m_modifyDate", date)) == kFileOk) {
        SetOwnModifyDate(date);
    }
    if (rc == kFileOk) {
        rc = reader.ExpectLine("}");
    }
    return rc;
}

int CNote::Write(CFileWriter& writer) const
{
    int rc = writer.WriteLine("note_info {");
    writer.Indent();
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_no", m_key);
    }
    for (uint32_t row = 0; rc == kFileOk && row < m_params.GetRowCount(); ++row) {
        rc = writer.WriteRow(m_params, m_params.GetRow(row).m_id);
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt64("m_modifyDate", GetOwnModifyDate());
    }
    writer.Unindent();
    if (rc == kFileOk) {
        rc = writer.WriteLine("}");
    }
    return rc;
}

}  // namespace Project
