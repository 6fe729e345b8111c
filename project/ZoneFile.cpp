// The zone's three blocks of the project file.

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/Zone.h"

namespace Project {

namespace {

// The map block holds the first 72 rows; the last two are never stored.
constexpr uint32_t kMapRows = 72;

}  // namespace

// Creates the zone's strokes, appending one for each block. It has to run before ReadInstrument
// and ReadMap, which only look strokes up by id and fail on one that is not there yet.
int CZone::ReadCommon(CFileReader& reader)
{
    uint32_t count = 0;
    int32_t mapTopNote = 0;
    int rc = reader.ReadUInt("m_strokes.size", count);
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    if (rc == kFileOk) {
        // Read to step over the field and then dropped; WriteCommon stores a plain 0 in its place.
        rc = reader.ReadInt("m_mapTopNote", mapTopNote);
    }
    for (uint32_t i = 0; rc == kFileOk && i < count; ++i) {
        int32_t id = 0;
        rc = reader.BeginBlock("common_stroke {", "m_globalID", id);
        if (rc == kFileOk) {
            // The stroke joins the list before its block is read, so a failed read leaves it
            // there, perhaps partly filled.
            rc = AddStroke(std::make_unique<CStroke>(id))->ReadCommon(reader);
        }
        // Called after a failure as well: the result so far goes in, and the answer decides
        // whether the loop goes on.
        rc = reader.EndBlock(rc);
    }
    return rc;
}

int CZone::WriteCommon(CFileWriter& writer) const
{
    int rc = writer.WriteInt("m_strokes.size", GetStrokeCount());
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_mapTopNote", 0);
    }
    if (rc == kFileOk) {
        rc = WriteStrokeBlocks(writer, "common_stroke {", false);
    }
    return rc;
}

// Reads the count and date itself, unlike WriteStrokeBlocks, whose callers write both first.
// Strokes are looked up in the project, so they need not belong to this zone.
int CZone::ReadStrokeBlocks(CFileReader& reader, CProject& project, const char* block, bool map)
{
    uint32_t count = 0;
    int rc = reader.ReadUInt("m_strokes.size", count);
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    for (uint32_t i = 0; rc == kFileOk && i < count; ++i) {
        int32_t id = 0;
        rc = reader.BeginBlock(block, "m_globalID", id);
        if (rc == kFileOk) {
            CStroke* stroke = project.GetStroke(id);
            if (!stroke) {
                return kFileParseError;  // names a stroke the file has not defined
            }
            rc = map ? stroke->ReadMap(reader) : stroke->ReadInstrument(reader);
        }
        rc = reader.EndBlock(rc);
    }
    return rc;
}

int CZone::WriteStrokeBlocks(CFileWriter& writer, const char* block, bool map) const
{
    int rc = kFileOk;
    for (auto it = m_strokes.begin(); rc == kFileOk && it != m_strokes.end(); ++it) {
        const CStroke& stroke = **it;
        rc = writer.BeginBlock(block, "m_globalID", stroke.GetId());
        if (rc == kFileOk) {
            // Of the three block names only common_stroke begins with c, and it is chosen before
            // map is looked at. Another name with that first letter would be written as common
            // data.
            if (block[0] == 'c') {
                rc = stroke.WriteCommon(writer);
            } else {
                rc = map ? stroke.WriteMap(writer) : stroke.WriteInstrument(writer);
            }
        }
        rc = writer.EndBlock(rc);
    }
    return rc;
}

int CZone::ReadInstrument(CFileReader& reader, CProject& project)
{
    return ReadStrokeBlocks(reader, project, "instrument_stroke {", false);
}

int CZone::WriteInstrument(CFileWriter& writer) const
{
    int rc = writer.WriteInt("m_strokes.size", GetStrokeCount());
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    if (rc == kFileOk) {
        rc = WriteStrokeBlocks(writer, "instrument_stroke {", false);
    }
    return rc;
}

// The rows come first, then the count, date and stroke blocks, in the order WriteMap stores them.
int CZone::ReadMap(CFileReader& reader, CProject& project)
{
    int rc = reader.ReadRows(m_params, 0, kMapRows);
    if (rc == kFileOk) {
        rc = ReadStrokeBlocks(reader, project, "map_stroke {", true);
    }
    return rc;
}

int CZone::WriteMap(CFileWriter& writer) const
{
    int rc = kFileOk;
    for (uint32_t row = 0; rc == kFileOk && row < kMapRows; ++row) {
        // Rows go out by table position, and the position is turned into the id that WriteRow
        // takes.
        rc = writer.WriteRow(m_params, m_params.GetRow(row).m_id);
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_strokes.size", GetStrokeCount());
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    if (rc == kFileOk) {
        rc = WriteStrokeBlocks(writer, "map_stroke {", true);
    }
    return rc;
}

}  // namespace Project
