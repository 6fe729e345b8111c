// Reading and writing the project document and its "document" block.

#include "project/ProjectFile.h"

#include <algorithm>
#include <type_traits>

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/ReadArena.h"
#include "src/framework/AppIdentity.h"

namespace Project {

namespace {

// Reads and writes a project as a text document of nested blocks. A read by path checks the
// version in the header, rewinds, and lets CProject::Read parse from the top. Both directions walk
// the project's members and use each SStored entry to learn where a value lies and under which
// key, which keeps the two in step. The document block carries the object counts, so it has to be
// read before the object blocks. One result code runs through all steps, and after the first
// failure the remaining values and blocks are skipped.
constexpr int32_t kFirstReadableVersion = 12;

}  // namespace

int GetFileVersionGate(int32_t v)
{
    // Both ends belong to the beta range: 37 and 49 go on to the next test, 38 and 48 are turned
    // away here.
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
    // Every failure to read the header becomes the same answer, so a file of another kind is
    // reported as an unsupported version.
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

// The project is not touched until open and header check have passed. A failure further on can
// leave it partly filled, which is why it should be a newly made one.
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
    // CheckFileHeader has consumed the header lines that Read expects to find first.
    reader.Rewind();
    return project.Read(reader);
}

int WriteProjectFile(const wxString& path, CProject& project, wxString* reason)
{
    CFileWriter writer(path);
    int rc = writer.OpenForWrite(true);
    // A failed open skips the write and keeps its own code, so reason below describes the first
    // thing that went wrong.
    rc = rc == kFileOk ? project.Write(writer) : rc;
    if (rc != kFileOk && reason) {
        *reason = writer.GetErrorText();
    }
    return rc;
}

namespace {

// The lines of members of one kind of place, as the member's type is held.
template <typename T>
int ReadLine(CFileReader& reader, const char* key, T& value)
{
    // Decided at compile time because the visitors instantiate this for each member type; a type
    // without a line form must still compile.
    if constexpr (std::is_same_v<T, int32_t>) {
        return reader.ReadInt(key, value);
    } else if constexpr (std::is_same_v<T, wxString>) {
        return reader.ReadString(key, value);
    } else {
        return kFileParseError;  // blocks have no line of their own
    }
}

template <typename T>
uint32_t BlockCount(const T& member)
{
    // The instrument is held by a pointer and has no size; it counts as one block.
    if constexpr (std::is_same_v<T, std::unique_ptr<CInstrument>>) {
        return 1;
    } else {
        return static_cast<uint32_t>(member.size());
    }
}

}  // namespace

int CProject::ReadDocument(CFileReader& reader, uint32_t (&counts)[kBlockKinds])
{
    int rc = reader.ExpectLine("document {");
    VisitMembers([&](const char*, auto member, EMember, SStored stored) {
        // Stored under the block number, not the visiting order, so that Read can look the count
        // up by block.
        if (rc == kFileOk && stored.where == EStored::kBlocks) {
            rc = reader.ReadUInt(stored.key, counts[stored.block]);
        }
    });
    // Files before ids kept the counters; they are rebuilt from the objects read.
    if (reader.GetFileVersion() < kFirstIdVersion) {
        // The lines stand in the older files and have to be consumed to reach the next ones. Their
        // values do not last, since RecomputeCounters replaces them. A counter without a key has
        // no line.
        VisitMembers([&](const char*, auto member, EMember, SStored stored) {
            if (rc == kFileOk && stored.where == EStored::kCounter && stored.key) {
                rc = ReadLine(reader, stored.key, this->*member);
            }
        });
    }
    VisitMembers([&](const char*, auto member, EMember, SStored stored) {
        if (rc == kFileOk && stored.where == EStored::kDocument) {
            rc = ReadLine(reader, stored.key, this->*member);
        }
    });
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    return reader.EndBlock(rc);
}

int CProject::ReadBlocks(CFileReader& reader, MediaList&, uint32_t count)
{
    int rc = kFileOk;
    for (uint32_t i = 0; rc == kFileOk && i < count; ++i) {
        // The project owns the file before its content is read, so a failing read leaves the
        // unfinished object in the list.
        rc = InsertMediaFile(std::make_unique<CMediaFile>())->Read(reader);
    }
    return rc;
}

int CProject::ReadBlocks(CFileReader& reader, ZoneList&, uint32_t count)
{
    // Decides what the number in the block header means: a zone id in newer files, a root key in
    // older ones.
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
            // A key that the parameter rejects ends the whole read, not just this zone.
            if (zone->SetParamUnmarked(kZoneRootKey, CParamValue::Int(ref)) == kSetRejected) {
                return kFileParamOutOfRange;
            }
        }
        rc = zone->ReadCommon(reader);
        if (rc == kFileOk && !byId) {
            // Set once more because ReadCommon may have stored another root key; for older files
            // the number in the block header decides.
            zone->SetParamUnmarked(kZoneRootKey, CParamValue::Int(ref));
        }
        rc = reader.EndBlock(rc);
    }
    return rc;
}

// The one instrument block, whatever count the document gives.
int CProject::ReadBlocks(CFileReader& reader, std::unique_ptr<CInstrument>& instrument, uint32_t)
{
    return instrument->Read(reader, *this);
}

int CProject::Read(CFileReader& reader)
{
    // The objects and values read are carved from a few large blocks.
    CReadArena arena;
    // Objects marked while they are read take one reading of the clock.
    CStampOnce stampOnce;
    int32_t version = 0;
    int rc = reader.BeginBlock("VIZOEditorProject {", "m_fileFormatVersion", version);
    // Versions 10 and 11 pass GetFileVersionGate and are stopped here.
    if (rc == kFileOk && version < kFirstReadableVersion) {
        rc = kFileUnsupportedVersion;
    }
    if (rc != kFileOk) {
        return rc;
    }
    // Has to precede the document and the zones, as both choose their format by this version.
    reader.SetFileVersion(version);
    VisitMembers([&](const char*, auto member, EMember, SStored stored) {
        if (rc == kFileOk && (stored.where == EStored::kProgramName || stored.where == EStored::kProgramVersion)) {
            rc = ReadLine(reader, stored.key, this->*member);
        }
    });
    uint32_t counts[kBlockKinds] = {};
    if (rc == kFileOk) {
        rc = ReadDocument(reader, counts);
    }
    // The outer loop fixes the order of blocks in the file by block number, whatever order the
    // members are visited in.
    for (int block = 0; block < kBlockKinds; ++block) {
        VisitMembers([&](const char*, auto member, EMember, SStored stored) {
            // The lambda is compiled for each member, so those without a ReadBlocks overload must
            // drop out at compile time.
            if constexpr (requires { ReadBlocks(reader, this->*member, 0u); }) {
                if (rc == kFileOk && stored.where == EStored::kBlocks && stored.block == block) {
                    rc = ReadBlocks(reader, this->*member, counts[block]);
                }
            }
        });
    }
    rc = reader.EndBlock(rc);
    if (rc != kFileOk) {
        return rc;
    }
    // Runs only after a complete read. The modified flag is cleared last, so that marks made while
    // objects were inserted or updated do not count as edits.
    UpdateZones();
    RecomputeCounters();
    SetModified(false);
    return kFileOk;
}

// Sets each counter to the highest id in use, not to the number of objects: files with ids 2 and 7
// give 7. Stroke ids are taken over all zones together, and without zones the zone counter rests
// at the first zone id.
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
    int rc = writer.BeginBlock("document {");
    VisitMembers([&](const char*, auto member, EMember, SStored stored) {
        if constexpr (requires { WriteBlocks(writer, this->*member); }) {
            if (rc == kFileOk && stored.where == EStored::kBlocks) {
                rc = writer.WriteInt(stored.key, static_cast<int32_t>(BlockCount(this->*member)));
            }
        }
    });
    VisitMembers([&](const char*, auto member, EMember, SStored stored) {
        if constexpr (std::is_same_v<std::decay_t<decltype(this->*member)>, int32_t>) {
            // Members stored as kCounter are not written; a reader rebuilds them from the objects.
            if (rc == kFileOk && stored.where == EStored::kDocument) {
                rc = writer.WriteInt(stored.key, this->*member);
            }
        }
    });
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    return writer.EndBlock(rc);
}

int CProject::WriteBlocks(CFileWriter& writer, const MediaList& media) const
{
    int rc = kFileOk;
    for (auto it = media.begin(); rc == kFileOk && it != media.end(); ++it) {
        rc = (*it)->Write(writer);
    }
    return rc;
}

// Writes zones by id, the form that ReadBlocks expects from kFirstIdVersion on.
int CProject::WriteBlocks(CFileWriter& writer, const ZoneList& zones) const
{
    int rc = kFileOk;
    for (auto it = zones.begin(); rc == kFileOk && it != zones.end(); ++it) {
        rc = writer.BeginBlock("common_zone {", "m_zoneId", (*it)->GetId());
        if (rc == kFileOk) {
            rc = (*it)->WriteCommon(writer);
        }
        rc = writer.EndBlock(rc);
    }
    return rc;
}

int CProject::WriteBlocks(CFileWriter& writer, const std::unique_ptr<CInstrument>& instrument) const
{
    return instrument->Write(writer, *this);
}

int CProject::Write(CFileWriter& writer)
{
    int rc = writer.BeginBlock("VIZOEditorProject {", "m_fileFormatVersion", kFileFormatVersion);
    // Name and version come from the running program, so saving replaces what the file said before
    // while the members read from it stay as they are.
    VisitMembers([&](const char*, auto, EMember, SStored stored) {
        if (rc == kFileOk && stored.where == EStored::kProgramName) {
            rc = writer.WriteText(stored.key, GetApplicationName());
        } else if (rc == kFileOk && stored.where == EStored::kProgramVersion) {
            rc = writer.WriteText(stored.key, FormatVersionString());
        }
    });
    if (rc == kFileOk) {
        rc = WriteDocument(writer);
    }
    for (int block = 0; block < kBlockKinds; ++block) {
        VisitMembers([&](const char*, auto member, EMember, SStored stored) {
            if constexpr (requires { WriteBlocks(writer, this->*member); }) {
                if (rc == kFileOk && stored.where == EStored::kBlocks && stored.block == block) {
                    rc = WriteBlocks(writer, this->*member);
                }
            }
        });
    }
    rc = writer.EndBlock(rc);
    if (rc == kFileOk) {
        rc = writer.Close();
    }
    // The project counts as saved only once Close has succeeded; after any failure it keeps its
    // modified state.
    if (rc == kFileOk) {
        SetModified(false);
    }
    return rc;
}

}  // namespace Project
