#pragma once
// Everything about the sample instrument that is not a zone, a stroke or a media file: its
// values, one note entry per key, the gain curve over the keyboard and the embedded records.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "project/EmbeddedPreset.h"
#include "project/EmbeddedProgram.h"
#include "project/Modifiable.h"
#include "project/Note.h"
#include "project/ParamSet.h"

namespace Project {

class CFileReader;
class CFileWriter;
class CProject;

class CInstrument : public CModifiable {
public:
    using NoteList = std::vector<std::unique_ptr<CNote>>;
    // Floor for gain-curve points of 0 or below, whose logarithm is not finite.
    static constexpr double kMinMacroFactor = 1e-6;

    CInstrument();
    CInstrument(const CInstrument& other);
    // Becomes what a copy of other is, reusing its own note objects position by position.
    void CopyFrom(const CInstrument& other);
    CInstrument& operator=(const CInstrument&) = delete;
    ~CInstrument() override;

    int64_t GetModifyDate() const override;
    bool IsModified() const override;
    void SetModified(bool modified) override;

    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    // True only when the value changed; a gain-curve point recomputes the key gain.
    bool SetParam(int32_t id, const CParamValue& value);
    bool ResetParam(int32_t id);
    void Diff(const CInstrument& other, std::vector<int32_t>& ids) const { m_params.Diff(other.m_params, ids); }

    // Key gain factor times the note's gain, within the limits' gain range. A key without a
    // note entry uses the note gain 1.0.
    double GetKeyGain(int32_t key) const;
    // The raw factor of the curve; 1.0 for keys outside 0 to 127.
    double GetKeyGainFactor(int32_t key) const;
    void ComputeKeyGain();

    // Key 126 answers the first note; none when there is no such entry.
    CNote* GetNote(int32_t key) const;
    NoteList::const_iterator NoteBegin() const { return m_notes.begin(); }
    NoteList::const_iterator NoteEnd() const { return m_notes.end(); }
    const NoteList& GetNotes() const { return m_notes; }
    void DeleteNotes() { m_notes.clear(); }

    CEmbeddedProgram& GetProgram() { return *m_program; }
    CEmbeddedStyle& GetStyle() { return *m_style; }
    CEmbeddedPreset& GetPreset() { return *m_preset; }
    const CEmbeddedProgram& GetProgram() const { return *m_program; }
    const CEmbeddedStyle& GetStyle() const { return *m_style; }
    const CEmbeddedPreset& GetPreset() const { return *m_preset; }

    // The "instrument {" block; zones and media files of the project are read before it.
    int Read(CFileReader& reader, CProject& project);
    int Write(CFileWriter& writer, const CProject& project) const;

private:
    int ReadCategory(CFileReader& reader);
    int WriteCategory(CFileWriter& writer) const;
    int ReadEqualizer(CFileReader& reader);
    int WriteEqualizer(CFileWriter& writer) const;
    int ReadMap(CFileReader& reader, CProject& project);
    int WriteMap(CFileWriter& writer, const CProject& project) const;
    int ReadHeader(CFileReader& reader, int32_t& zoneCount);
    int ReadZoneBlocks(CFileReader& reader, CProject& project, int32_t count, bool map);
    int WriteZoneBlocks(CFileWriter& writer, const CProject& project, bool map) const;
    int ReadMapHeader(CFileReader& reader, int32_t& files, int32_t& notes, int32_t& zones);

    CParamSet m_params;
    NoteList m_notes;
    std::array<double, 128> m_keyGain;
    std::unique_ptr<CEmbeddedProgram> m_program;
    std::unique_ptr<CEmbeddedStyle> m_style;
    std::unique_ptr<CEmbeddedPreset> m_preset;
};

}  // namespace Project
