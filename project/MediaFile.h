#pragma once
// One audio file that the project's strokes play: id, full path, sample rate, enabled.

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "project/IndexLink.h"
#include "project/Modifiable.h"
#include "project/ParamIds.h"
#include "project/ParamSet.h"
#include "project/ReadArena.h"

namespace Project {

class CFileReader;
class CFileWriter;

class CMediaFile : public CModifiable {
public:
    CMediaFile();
    // Sets the path (modified unless it is "default") and probes the sample rate.
    explicit CMediaFile(const wxString& fullName);
    // Sets both without opening the file.
    CMediaFile(const wxString& fullName, int32_t sampleRate);
    CMediaFile(const CMediaFile& other) = default;
    // Becomes what a copy of other is, unlinked from any index.
    void CopyFrom(const CMediaFile& other);
    ~CMediaFile() override = default;
    // Made by the thousand when a project is read: see CReadArena.
    static void* operator new(size_t size) { return CReadArena::Allocate(size); }
    static void operator delete(void* p) noexcept { CReadArena::Free(p); }

    int32_t GetId() const { return m_params.GetValue(kMediaId).AsInt(); }
    wxString GetFullName() const { return m_params.GetValue(kMediaFullName).GetText(); }
    // The last path component; "Name Unknown" for an empty path.
    wxString GetFileName() const;
    // Probes first while the stored rate is -1.
    int32_t GetSampleRate();
    static wxString GetSizeTextEmpty() { return "0 KB"; }
    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    void Diff(const CMediaFile& other, std::vector<int32_t>& ids) const { m_params.Diff(other.m_params, ids); }

    int SetParam(int32_t id, const CParamValue& value);
    // Stamps unconditionally, then stores the id.
    void SetId(int32_t id);
    // Set by the project's id index; a new id marks it stale.
    void LinkIndex(CIdIndex* index) { m_indexLink.Attach(index); }
    // Stores the path, resets the rate to -1 and probes again.
    void SetFullName(const wxString& fullName);
    void ProbeSampleRate();

    // "audio_file {" block; the path is stored relative to the project file's folder.
    int Read(CFileReader& reader);
    int Write(CFileWriter& writer) const;
    // The lines of a "map_audiofile {" block after its m_id line.
    int ReadMapEntry(CFileReader& reader);
    int WriteMapEntry(CFileWriter& writer) const;

    // Path conversions of the file blocks, against folder or the current working folder.
    static wxString ToStoredPath(const wxString& fullName, const wxString& folder);
    static wxString ToStoredPath(const wxString& fullName);
    static wxString FromStoredPath(const wxString& stored);
    // As above against cwd, the working folder as wxGetCwd gives it (read once per file).
    static wxString FromStoredPath(const wxString& stored, const wxString& cwd);

private:
    CParamSet m_params;
    CIndexLink m_indexLink;
};

}  // namespace Project
