// The instrument's "instrument {" and "map_info {" blocks of the project file.

#include <cmath>

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/Instrument.h"
#include "project/MediaFile.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/Zone.h"

namespace Project {

namespace {

// The order here is the order of the lines in the file, for reading and writing alike. Moving or
// inserting an id changes the format.
const int32_t kCategoryRows[] = {kInstCategoryCategory, kInstCategorySubCategory, kInstCategoryTimbre,
                                 kInstCategoryEnvelope, kInstCategoryMotion,      kInstCategoryProduction,
                                 kInstCategoryOrigin,   kInstCategoryDynamicsEnable};

}  // namespace

// Reads the lines in the fixed order in which Write puts them out, with version tests for those
// that came or went. Each step runs only while rc is kFileOk, so the first failure skips the rest
// and is what the caller gets.
int CInstrument::ReadHeader(CFileReader& reader, int32_t& zoneCount)
{
    const int32_t v = reader.GetFileVersion();
    int32_t ignored = 0;
    int rc = reader.BeginBlock("instrument {", "m_id", ignored);
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_type", ignored);
    }
    if (rc == kFileOk) {
        rc = reader.ReadRow(m_params, kInstName);
    }
    if (rc == kFileOk && v > 49) {
        rc = reader.ReadRow(m_params, kInstCrc);
    }
    if (rc == kFileOk) {
        if (v < 50) {
            // Files below version 50 have no such line, so the value is set to 4294967295, the
            // largest 32-bit unsigned number, instead of keeping what the instrument held before.
            SetParam(kInstCrcProj, CParamValue::UInt(4294967295.0));
        } else {
            rc = reader.ReadRow(m_params, kInstCrcProj);
        }
    }
    if (rc == kFileOk) {
        rc = reader.ReadRow(m_params, kInstRevision);
    }
    if (rc == kFileOk) {
        // This count decides how many instrument_zone blocks Read expects later.
        rc = reader.ReadInt("m_zones.size", zoneCount);
    }
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_maps.size", ignored);
    }
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    // Lines of older versions, read and dropped.
    bool flag = false;
    if (rc == kFileOk && v >= 20 && v <= 22) {
        rc = reader.ReadFlag("m_sRiboEnabled", flag);
    }
    if (rc == kFileOk && v >= 23 && v <= 29) {
        rc = reader.ReadInt("m_allocMode", ignored);
    }
    // Walks the ids as a consecutive range. Below version 28 the lines are absent and the values
    // go back to their defaults, so nothing from earlier contents of this object remains.
    for (int32_t id = kInstLoopDecayEnabled; rc == kFileOk && id <= kInstLoopDecayLo; ++id) {
        if (v < 28) {
            ResetParam(id);
        } else {
            rc = reader.ReadRow(m_params, id);
        }
    }
    return rc;
}

// The blocks follow each other without a choice by name, so the version alone decides which one is
// expected next: the program from 14, the style only in 24, the preset from 25 and the category
// from 29. The project must already hold its zones and media files, because the zone and map
// blocks look them up.
int CInstrument::Read(CFileReader& reader, CProject& project)
{
    const int32_t v = reader.GetFileVersion();
    int32_t zoneCount = 0;
    int rc = ReadHeader(reader, zoneCount);
    if (rc == kFileOk && v > 13) {
        rc = m_program->Read(reader);
    }
    if (rc == kFileOk && v == 24) {
        rc = m_style->Read(reader);
    }
    if (rc == kFileOk && v > 24) {
        rc = m_preset->Read(reader);
    }
    if (rc == kFileOk && v > 28) {
        rc = ReadCategory(reader);
    }
    if (rc == kFileOk) {
        rc = ReadEqualizer(reader);
    }
    if (rc == kFileOk) {
        rc = ReadZoneBlocks(reader, project, zoneCount, false);
    }
    if (rc == kFileOk) {
        rc = ReadMap(reader, project);
    }
    return reader.EndBlock(rc);
}

// Writes one layout only, without version tests: there is no style block, and the preset is always
// present. A change to the order or the set of lines needs the matching change in ReadHeader and
// Read.
int CInstrument::Write(CFileWriter& writer, const CProject& project) const
{
    int rc = writer.BeginBlock("instrument {");
    const int32_t rows[] = {kInstName, kInstCrc, kInstCrcProj, kInstRevision};
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_id", 0);
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_type", 0);
    }
    for (int32_t id : rows) {
        if (rc == kFileOk) {
            rc = writer.WriteRow(m_params, id);
        }
    }
    if (rc == kFileOk) {
        // Must equal the number of blocks WriteZoneBlocks puts out, since the reader loops by this
        // count.
        rc = writer.WriteInt("m_zones.size", project.GetZoneCount());
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_maps.size", 1);
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    for (int32_t id = kInstLoopDecayEnabled; rc == kFileOk && id <= kInstLoopDecayLo; ++id) {
        rc = writer.WriteRow(m_params, id);
    }
    if (rc == kFileOk) {
        rc = m_program->Write(writer);
    }
    if (rc == kFileOk) {
        rc = m_preset->Write(writer);
    }
    if (rc == kFileOk) {
        rc = WriteCategory(writer);
    }
    if (rc == kFileOk) {
        rc = WriteEqualizer(writer);
    }
    if (rc == kFileOk) {
        rc = WriteZoneBlocks(writer, project, false);
    }
    if (rc == kFileOk) {
        rc = WriteMap(writer, project);
    }
    return writer.EndBlock(rc);
}

int CInstrument::ReadCategory(CFileReader& reader)
{
    int rc = kFileOk;
    for (int32_t id : kCategoryRows) {
        if (rc == kFileOk) {
            rc = reader.ReadRow(m_params, id);
        }
    }
    return rc;
}

int CInstrument::WriteCategory(CFileWriter& writer) const
{
    int rc = kFileOk;
    for (int32_t id : kCategoryRows) {
        if (rc == kFileOk) {
            rc = writer.WriteRow(m_params, id);
        }
    }
    return rc;
}

int CInstrument::ReadEqualizer(CFileReader& reader)
{
    int rc = kFileOk;
    // The ids from the first to the last equalizer value are taken as consecutive and in file
    // order. An id added between them becomes a new line in both reading and writing.
    for (int32_t id = kInstEqLowCutFreq; rc == kFileOk && id <= kInstEqMidEnable1; ++id) {
        rc = reader.ReadRow(m_params, id);
    }
    return rc;
}

int CInstrument::WriteEqualizer(CFileWriter& writer) const
{
    int rc = kFileOk;
    for (int32_t id = kInstEqLowCutFreq; rc == kFileOk && id <= kInstEqMidEnable1; ++id) {
        rc = writer.WriteRow(m_params, id);
    }
    return rc;
}

int CInstrument::ReadZoneBlocks(CFileReader& reader, CProject& project, int32_t count, bool map)
{
    // Files before kFirstIdVersion refer to a zone by its root key under m_no, later ones by its
    // id under m_zoneId. The line name and the lookup must switch together.
    const bool byId = reader.GetFileVersion() >= CProject::kFirstIdVersion;
    int rc = kFileOk;
    for (int32_t i = 0; rc == kFileOk && i < count; ++i) {
        int32_t ref = 0;
        rc = reader.BeginBlock(map ? "map_zone {" : "instrument_zone {", byId ? "m_zoneId" : "m_no", ref);
        if (rc == kFileOk) {
            CZone* zone = byId ? project.GetZone(ref) : project.GetZoneByRootKey(ref);
            if (!zone) {
                return kFileParseError;  // names a zone the file has not defined
            }
            // Each zone appears in two passes, once with its instrument values and once with its
            // map values; the flag selects the block name and the zone method together.
            rc = map ? zone->ReadMap(reader, project) : zone->ReadInstrument(reader, project);
        }
        rc = reader.EndBlock(rc);
    }
    return rc;
}

int CInstrument::WriteZoneBlocks(CFileWriter& writer, const CProject& project, bool map) const
{
    int rc = kFileOk;
    for (auto it = project.GetZoneBegin(); rc == kFileOk && it != project.GetZoneEnd(); ++it) {
        const CZone& zone = **it;
        // Refers to zones by id only, so the result can be read only as a file of kFirstIdVersion
        // or later.
        rc = writer.BeginBlock(map ? "map_zone {" : "instrument_zone {", "m_zoneId", zone.GetId());
        if (rc == kFileOk) {
            rc = map ? zone.WriteMap(writer) : zone.WriteInstrument(writer);
        }
        rc = writer.EndBlock(rc);
    }
    return rc;
}

int CInstrument::ReadMapHeader(CFileReader& reader, int32_t& files, int32_t& notes, int32_t& zones)
{
    const int32_t v = reader.GetFileVersion();
    int32_t ignored = 0;
    wxString name;
    int rc = reader.BeginBlock("map_info {", "m_id", ignored);
    if (rc == kFileOk) {
        // The name is read to get past its line and then dropped; WriteMap writes a fixed text
        // there.
        rc = reader.ReadString("m_name", name);
    }
    if (rc == kFileOk) {
        rc = reader.ReadRow(m_params, kInstGain);
    }
    if (rc == kFileOk && v < 21) {
        // Older files kept the gain 6 dB lower; the result is capped at +9 dB.
        double g = m_params.GetValue(kInstGain).GetNumber();
        // A gain of 1.0 is 0 dB and becomes 6 dB, about 1.995. A gain of 2.0 would reach 12.02 dB
        // and is capped at 9 dB, about 2.818. A gain of 0 has the logarithm minus infinity and
        // comes back as 0.
        double db = std::min(9.0, 20.0 * std::log10(g) + 6.0);
        SetParam(kInstGain, CParamValue::Real(std::pow(10.0, db / 20.0)));
    }
    if (rc == kFileOk) {
        rc = reader.ReadRow(m_params, kInstDetune);
    }
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_files.size", files);
    }
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_notes.size", notes);
    }
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_zones.size", zones);
    }
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    for (int32_t id = kInstMacroSpinCtrlVal0; rc == kFileOk && v > 12 && id <= kInstMacroSpinCtrlVal7; ++id) {
        rc = reader.ReadRow(m_params, id);
    }
    // ReadRow stores straight into the value set and so bypasses SetParam, which would otherwise
    // update the curve. Without this call the key gains would still belong to the earlier points.
    ComputeKeyGain();
    if (rc == kFileOk && v > 14) {
        rc = reader.ReadRow(m_params, kInstNormalize);
    }
    if (rc == kFileOk && v > 48) {
        rc = reader.ReadRow(m_params, kInstEmphasisMode);
    }
    return rc;
}

int CInstrument::ReadMap(CFileReader& reader, CProject& project)
{
    // The constructor has already made a note for each key in the limits. If they stayed, GetNote
    // would find those first and the ones read from the file would be hidden behind them.
    DeleteNotes();
    int32_t files = 0, notes = 0, zones = 0;
    int rc = ReadMapHeader(reader, files, notes, zones);
    for (int32_t i = 0; rc == kFileOk && i < files; ++i) {
        int32_t id = 0;
        rc = reader.BeginBlock("map_audiofile {", "m_id", id);
        if (rc == kFileOk) {
            // The entry only adds map values to a media file that the project already holds; it
            // does not create one.
            CMediaFile* media = project.GetMediaFile(id);
            if (!media) {
                return kFileParseError;  // names a media file the file has not defined
            }
            rc = media->ReadMapEntry(reader);
        }
        rc = reader.EndBlock(rc);
    }
    for (int32_t i = 0; rc == kFileOk && i < notes; ++i) {
        m_notes.push_back(std::make_unique<CNote>());
        rc = m_notes.back()->Read(reader);
    }
    if (rc == kFileOk) {
        rc = ReadZoneBlocks(reader, project, zones, true);
    }
    return reader.EndBlock(rc);
}

int CInstrument::WriteMap(CFileWriter& writer, const CProject& project) const
{
    int rc = writer.BeginBlock("map_info {", "m_id", 0);
    if (rc == kFileOk) {
        rc = writer.WriteText("m_name", "Map");
    }
    if (rc == kFileOk) {
        rc = writer.WriteRow(m_params, kInstGain);
    }
    if (rc == kFileOk) {
        rc = writer.WriteRow(m_params, kInstDetune);
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_files.size", project.GetMediaFileCount());
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_notes.size", static_cast<int32_t>(m_notes.size()));
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_zones.size", project.GetZoneCount());
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    // One range covers the eight curve points, the normalize value and the emphasis mode. This
    // matches ReadMapHeader only while these ids are consecutive in that order.
    for (int32_t id = kInstMacroSpinCtrlVal0; rc == kFileOk && id <= kInstEmphasisMode; ++id) {
        rc = writer.WriteRow(m_params, id);
    }
    // Media files, notes and zones follow in the order of ReadMap, each as many as the count
    // written above.
    for (auto it = project.MediaFileBegin(); rc == kFileOk && it != project.MediaFileEnd(); ++it) {
        rc = (*it)->WriteMapEntry(writer);
    }
    for (auto it = m_notes.begin(); rc == kFileOk && it != m_notes.end(); ++it) {
        rc = (*it)->Write(writer);
    }
    if (rc == kFileOk) {
        rc = WriteZoneBlocks(writer, project, true);
    }
    return writer.EndBlock(rc);
}

}  // namespace Project
