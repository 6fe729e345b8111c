/*
 * Holds the parameters of one stroke, keeps its markers in order and moves its rows to and from
 * the project file. A value set while no hold is active is clamped against the neighbouring
 * markers and then stored. During a hold it is stored as given, and the last Release puts all
 * markers in order in one pass. The file methods split the parameter table into sections, each a
 * range of rows followed by the modify date, so reading and writing must use the same ranges.
 */
#include "project/Stroke.h"

#include "project/FileReader.h"
#include "project/EditLimits.h"
#include "project/FileWriter.h"
#include "project/LoopStart.h"
#include "project/ParamTables.h"

namespace Project {

namespace {

// Visiting order of the markers.
const int32_t kMarkers[] = {kStrokeBegin,     kStrokeEnd,  kStrokeStart,           kStrokeStartSecondary,
                            kStrokeLoopStart, kStrokeStop, kStrokeLoopLengthShort, kStrokeLoopLengthLong};

// The smallest distance between the start and the second start.
constexpr double kSecondaryStartGap = 92.0;

// Rows of the blocks, by position in the table.
constexpr uint32_t kCommonRowsEnd = 31;  // m_fileID .. m_fadeOutEnable
// End positions are exclusive: the common section takes rows 0 to 30 and the map section rows 31
// to 40.
constexpr uint32_t kMapRowsBegin = 31;   // m_isEnabled ..
constexpr uint32_t kMapRowsEnd = 41;     // .. m_attackLen; m_strokeWarnInfo is never stored
constexpr int32_t kWrittenVersion = 54;
}  // namespace

CStroke::CStroke() : CStroke(-1) {}

CStroke::CStroke(int32_t id) : m_id(id), m_params(DefaultParamSet<GetStrokeTable>()) {}

// The copy keeps the id, and also an open hold with its pending check. The modified state and the
// index link are not carried over. A copy that joins the same project needs SetId.
CStroke::CStroke(const CStroke& other)
    : CModifiable(), m_id(other.m_id), m_params(other.m_params), m_holdCount(other.m_holdCount),
      m_markerCheckPending(other.m_markerCheckPending)
{
}

void CStroke::SetId(int32_t id)
{
    SetModified(true);
    m_id = id;
    m_indexLink.Touch();
    // The id takes part in the zone's strength rules.
    m_params.MarkChanged();
}

const char* CStroke::GetParamName(int32_t id)
{
    // Built once, on the first call, and used only to look up names.
    static const CParamSet names(GetStrokeTable());
    return names.IsKnown(id) ? names.GetDesc(id).m_name : "UNKNOWN stroke param";
}

bool CStroke::IsMarker(int32_t id)
{
    for (int32_t m : kMarkers) {
        if (m == id) {
            return true;
        }
    }
    return false;
}

// During a hold, markers can be set in any order without being clamped against neighbours that are
// about to change.
int CStroke::SetParam(int32_t id, const CParamValue& value)
{
    if (m_holdCount <= 0) {
        return SetParamOrdered(id, value);
    }
    if (!m_markerCheckPending && IsMarker(id)) {
        m_markerCheckPending = true;
    }
    return SetParamRaw(id, value);
}

// Works out the allowed value from the stored neighbours and changes nothing. Begin and end are
// the outer bounds and pass unchanged. With start at 1000, the second start is at least 1092 if
// the loop start lies beyond that.
double CStroke::OrderedValue(int32_t id, double v) const
{
    switch (id) {
    case kStrokeStart:
        return Clamp(v, GetNumber(kStrokeBegin), GetNumber(kStrokeLoopStart));
    case kStrokeStartSecondary:
        return Clamp(v, GetNumber(kStrokeStart) + kSecondaryStartGap, GetNumber(kStrokeLoopStart));
    case kStrokeLoopStart:
        return ClampLoopStart(v, GetNumber(kStrokeStartSecondary), GetNumber(kStrokeEnd));
    case kStrokeStop:
        return Clamp(v, GetNumber(kStrokeStartSecondary), GetNumber(kStrokeEnd));
    case kStrokeLoopLengthShort:
    case kStrokeLoopLengthLong:
        // A loop may not run past the end: with loop start 5000 and end 8000, a length of 4000 is
        // cut to 3000.
        if (GetNumber(kStrokeLoopStart) + v > GetNumber(kStrokeEnd)) {
            return GetNumber(kStrokeEnd) - GetNumber(kStrokeLoopStart);
        }
        return v;
    default:
        return v;
    }
}

int CStroke::SetParamOrdered(int32_t id, const CParamValue& value)
{
    // A value of the wrong type is not clamped but passed on as it is, so that SetParamRaw gives
    // the result code.
    if (!IsMarker(id) || value.GetType() != GetDesc(id).GetType()) {
        return SetParamRaw(id, value);
    }
    return SetParamRaw(id, CParamValue(value.GetType(), OrderedValue(id, value.GetNumber())));
}

int CStroke::SetParamRaw(int32_t id, const CParamValue& value)
{
    return SetValueMarked(*this, m_params, id, value);
}

void CStroke::CheckMarkers()
{
    // The order of kMarkers counts: begin and end come first as bounds for the rest, and the loop
    // lengths last, because they depend on the corrected loop start.
    for (int32_t id : kMarkers) {
        const CParamValue& current = GetParam(id);
        SetParamRaw(id, CParamValue(current.GetType(), OrderedValue(id, current.GetNumber())));
    }
}

void CStroke::Release()
{
    int32_t before = m_holdCount--;
    // Only the release that takes the count from 1 to 0 runs the check; going from 2 to 1 leaves
    // it pending.
    if (before == 1 && m_markerCheckPending) {
        m_markerCheckPending = false;
        CheckMarkers();
    }
}

bool CStroke::CompareMediaAndStart(const CStroke* a, const CStroke* b)
{
    int32_t fa = a->GetInt(kStrokeFileID), fb = b->GetInt(kStrokeFileID);
    if (fa != fb) {
        return fa < fb;
    }
    return a->GetNumber(kStrokeStart) < b->GetNumber(kStrokeStart);
}

// Sorts the strongest stroke first.
bool CStroke::CompareStrength(const CStroke* a, const CStroke* b)
{
    return a->GetNumber(kStrokeStrength) > b->GetNumber(kStrokeStrength);
}

// Sorts the longest stroke first, measured from begin to end.
bool CStroke::CompareLength(const CStroke* a, const CStroke* b)
{
    return a->GetNumber(kStrokeEnd) - a->GetNumber(kStrokeBegin) >
           b->GetNumber(kStrokeEnd) - b->GetNumber(kStrokeBegin);
}

int CStroke::ReadRows(CFileReader& reader, uint32_t firstRow, uint32_t endRow)
{
    int rc = reader.ReadRows(m_params, firstRow, endRow);
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    return rc;
}

int CStroke::WriteRows(CFileWriter& writer, uint32_t firstRow, uint32_t endRow) const
{
    // The first failed write ends the loop and also skips the modify date; its code is returned.
    int rc = kFileOk;
    for (uint32_t row = firstRow; rc == kFileOk && row < endRow; ++row) {
        int32_t id = m_params.GetRow(row).m_id;
        if (m_params.IsInVersion(id, kWrittenVersion)) {
            rc = writer.WriteRow(m_params, id);
        }
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    return rc;
}

int CStroke::ReadCommon(CFileReader& reader)
{
    return ReadRows(reader, 0, kCommonRowsEnd);
}

int CStroke::WriteCommon(CFileWriter& writer) const
{
    return WriteRows(writer, 0, kCommonRowsEnd);
}

int CStroke::ReadInstrument(CFileReader& reader)
{
    return ReadRows(reader, 0, 0);
}

// The empty row range leaves only the modify date to write.
int CStroke::WriteInstrument(CFileWriter& writer) const
{
    return WriteRows(writer, 0, 0);
}

int CStroke::ReadMap(CFileReader& reader)
{
    return ReadRows(reader, kMapRowsBegin, kMapRowsEnd);
}

int CStroke::WriteMap(CFileWriter& writer) const
{
    return WriteRows(writer, kMapRowsBegin, kMapRowsEnd);
}

}  // namespace Project
