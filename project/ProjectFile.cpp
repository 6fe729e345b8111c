// Reading and writing the project document and its "document" block.

#include "project/ProjectFile.h"

#include <algorithm>

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/ReadArena.h"
#include "src/framework/AppIdentity.h"

namespace Project {

namespace {

constexpr int32_t kFirstReadableVersion = 12;

}  // namespace

int GetFileVersionGate(int32_t v)
{
    if (v >= 38 && v <= 48) {
        return kFileObsoleteBeta;
    }
    if (v < 10 || v > CProject::kFileFormatVersion) {
        return kFileUnsupportedVersion;
    }
    // 10 and 11 pass here and are refused by the project reader.
    return kFileOk;
}

int ReadFileHeader(CFileReader& reader, int32_t& version)
{
    if (reader.BeginBlock("VIZOEditorProject {", "m_fileFormatVersion", version) != kFileOk) {
        return kFileUnsupportedVersion;
    }
    return kFileOk;
}

int CheckFileHeader(CFileReader& reader)
{
    int32_t version = 0;
    int rc = ReadFileHeader(reader, version);
    return rc == kFileOk ? GetFileVersionGate(version) : rc;
}

int ReadProjectFile(const wxString& path, CProject& project)
{
    CFileReader reader(path);
    int rc = reader.OpenForRead();
    if (rc == kFileOk) {
        rc = CheckFileHeader(reader);
    }
    if (rc != kFileOk) {
        return rc;
    }
    reader.Rewind();
    return project.Read(reader);
}

int WriteProjectFile(const wxString& path, CProject& project, wxString* reason)
{
    CFileWriter writer(path);
    int rc = writer.OpenForWrite(true);
    rc = rc == kFileOk ? project.Write(writer) : rc;
    if (rc != kFileOk && reason) {
        *reason = writer.GetErrorText();
    }
    return rc;
}

int CProject::ReadDocument(CFileReader& reader, uint32_t& zones, uint32_t& media)
{
    uint32_t instruments = 0;
    int rc = reader.ExpectLine("document {");
    if (rc == kFileOk) {
        rc = reader.ReadUInt("m_zones.size", zones);
    }
    if (rc == kFileOk) {
        rc = reader.ReadUInt("m_instruments.size", instruments);
    }
    if (rc == kFileOk) {
        rc = reader.ReadUInt("m_audioFiles.size", media);
    }
    if (rc == kFileOk && reader.GetFileVersion() < kFirstIdVersion) {
        rc = reader.ReadInt("m_maxAudioFileID", m_maxAudioFileID);
        if (rc == kFileOk) {
            rc = reader.ReadInt("m_maxGlobalStrokeID", m_maxGlobalStrokeID);
        }
    }
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_maxStrength", m_maxStrength);
    }
    if (rc == kFileOk) {
        rc = reader.ReadInt("m_minStrength", m_minStrength);
    }
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    return reader.EndBlock(rc);
}

int CProject::ReadZones(CFileReader& reader, uint32_t count)
{
    const bool byId = reader.GetFileVersion() >= kFirstIdVersion;
    int rc = kFileOk;
    for (uint32_t i = 0; rc == kFileOk && i < count; ++i) {
        int32_t ref = 0;
        rc = reader.BeginBlock("common_zone {", byId ? "m_zoneId" : "m_no", ref);
        if (rc != kFileOk) {
            break;
        }
        CZone* zone = InsertZone(std::make_unique<CZone>());
        if (byId) {
            zone->SetId(ref);
        } else {
            // Older files name zones by root key.
            zone->SetId(CZone::GetFirstZoneId() + ref);
            if (zone->SetParamUnmarked(kZoneRootKey, CParamValue::Int(ref)) == kSetRejected) {
                return kFileParamOutOfRange;
            }
        }
        rc = zone->ReadCommon(reader);
        if (rc == kFileOk && !byId) {
            zone->SetParamUnmarked(kZoneRootKey, CParamValue::Int(ref));
        }
        rc = reader.EndBlock(rc);
    }
    return rc;
}

int CProject::Read(CFileReader& reader)
{
    // The objects and values read are carved from a few large blocks.
    CReadArena arena;
    // Objects marked while they are read take one reading of the clock.
    CStampOnce stampOnce;
    int32_t version = 0;
    int rc = reader.BeginBlock("VIZOEditorProject {", "m_fileFormatVersion", version);
    if (rc == kFileOk && version < kFirstReadableVersion) {
        rc = kFileUnsupportedVersion;
    }
    if (rc != kFileOk) {
        return rc;
    }
    reader.SetFileVersion(version);
    uint32_t zones = 0, media = 0;
    rc = reader.ReadString("m_createdByProdName", m_createdByProdName);
    if (rc == kFileOk) {
        rc = reader.ReadString("m_createdByProdVer", m_createdByProdVer);
    }
    if (rc == kFileOk) {
        rc = ReadDocument(reader, zones, media);
    }
    for (uint32_t i = 0; rc == kFileOk && i < media; ++i) {
        rc = InsertMediaFile(std::make_unique<CMediaFile>())->Read(reader);
    }
    if (rc == kFileOk) {
        rc = ReadZones(reader, zones);
    }
    if (rc == kFileOk) {
        rc = m_instrument->Read(reader, *this);
    }
    rc = reader.EndBlock(rc);
    if (rc != kFileOk) {
        return rc;
    }
    UpdateZones();
    RecomputeCounters();
    SetModified(false);
    return kFileOk;
}

void CProject::RecomputeCounters()
{
    m_maxAudioFileID = 0;
    for (const auto& media : m_audioFiles) {
        m_maxAudioFileID = std::max(m_maxAudioFileID, media->GetId());
    }
    m_maxZoneId = CZone::GetFirstZoneId();
    m_maxGlobalStrokeID = 0;
    for (const auto& zone : m_zones) {
        m_maxZoneId = std::max(m_maxZoneId, zone->GetId());
        for (const auto& stroke : zone->GetStrokes()) {
            m_maxGlobalStrokeID = std::max(m_maxGlobalStrokeID, stroke->GetId());
        }
    }
}

int CProject::WriteDocument(CFileWriter& writer) const
{
    int rc = writer.BeginBlock("document {", "m_zones.size", GetZoneCount());
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_instruments.size", 1);
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_audioFiles.size", GetMediaFileCount());
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_maxStrength", m_maxStrength);
    }
    if (rc == kFileOk) {
        rc = writer.WriteInt("m_minStrength", m_minStrength);
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    return writer.EndBlock(rc);
}

int CProject::WriteZones(CFileWriter& writer) const
{
    int rc = kFileOk;
    for (auto it = m_zones.begin(); rc == kFileOk && it != m_zones.end(); ++it) {
        rc = writer.BeginBlock("common_zone {", "m_zoneId", (*it)->GetId());
        if (rc == kFileOk) {
            rc = (*it)->WriteCommon(writer);
        }
        rc = writer.EndBlock(rc);
    }
    return rc;
}

int CProject::Write(CFileWriter& writer)
{
    int rc = writer.BeginBlock("VIZOEditorProject {", "m_fileFormatVersion", kFileFormatVersion);
    if (rc == kFileOk) {
        rc = writer.WriteText("m_createdByProdName", GetApplicationName());
    }
    if (rc == kFileOk) {
        rc = writer.WriteText("m_createdByProdVer", FormatVersionString());
    }
    if (rc == kFileOk) {
        rc = WriteDocument(writer);
    }
    for (auto it = m_audioFiles.begin(); rc == kFileOk && it != m_audioFiles.end(); ++it) {
        rc = (*it)->Write(writer);
    }
    if (rc == kFileOk) {
        rc = WriteZones(writer);
    }
    if (rc == kFileOk) {
        rc = m_instrument->Write(writer, *this);
    }
    rc = writer.EndBlock(rc);
    if (rc == kFileOk) {
        rc = writer.Close();
    }
    if (rc == kFileOk) {
        SetModified(false);
    }
    return rc;
}

}  // namespace Project
