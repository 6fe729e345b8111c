#pragma once
// The importers' base: settings, progress, the root key from a file name, and the factory.
// Create (kind), Init (settings), SetProgress, then any number of imports. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "import/ImportSettings.h"
#include "import/PitchSeam.h"

namespace Project {
class CProject;
}

// Result codes of the import operations.
enum EImportResult : int32_t {
    kImportSuccess = 0,
    kImportFileNotFound = 1,
    kImportDirAccess = 2,
    kImportFileAccess = 3,
    kImportDirEmpty = 4,
    kImportUnknownFormat = 5,
    kImportParseError = 6,
    kImportDuplicateZone = 7,
    kImportInvalidZone = 8,
    kImportUnknownError = 9,
    kImportCancelled = 10,
    kImportTooLarge = 11,
};

// The first non-zero of two result codes.
inline int32_t FirstFailure(int32_t sofar, int32_t code)
{
    return sofar != kImportSuccess ? sofar : code;
}

class CImporter {
public:
    // Kinds 0 and 1: the audio importer; 2: the section importer; others none.
    static std::unique_ptr<CImporter> Create(int32_t kind);

    virtual ~CImporter() = default;
    virtual int32_t ImportFile(const wxString& path, Project::CProject& project) = 0;
    virtual int32_t ImportSegment(SImportSegment& segment, Project::CProject& project) = 0;
    // Fills segments for one file; changes nothing in the project.
    virtual int32_t Analyse(const wxString& path, Project::CProject& project,
                            std::vector<SImportSegment>& segments) = 0;
    virtual int32_t GetKind() const = 0;
    virtual wxString GetFormatName() const = 0;

    // Every field but the progress sink.
    void Init(const SImportSettings& settings);
    void SetProgress(IImportProgress* progress) { m_progress = progress; }
    // True when there is no sink.
    bool ReportProgress(int32_t percent);
    void ReportMessage(const wxString& text);
    const SImportSettings& GetSettings() const { return m_settings; }

    // The root key by the name rule (true), or the start key and default stroke type (false).
    bool RootKeyFromName(const wxString& path, int32_t& rootKey, int32_t& strokeType) const;
    // A note name near the end of the file name ("Strings_C#4", "Choir h2").
    bool MatchNoteName(const wxString& path, int32_t& rootKey, int32_t& strokeType) const;
    // A MIDI note number ending the file name ("Flute 60"); no keyboard check.
    bool ParseNoteNumberFromName(const wxString& path, int32_t& rootKey, int32_t& strokeType) const;

protected:
    CImporter() = default;

    SImportSettings m_settings;  // its own m_progress stays unset
    IImportProgress* m_progress = nullptr;
};

// The importer kind for automatic detection: 0 (audio) or 4 (none). A supported extension
// whose file cannot be opened shows "Unable to open audio file".
int32_t DetectImporterKind(const SImportSettings& settings, const wxString& path);
// "Success", "File not found", ...; "Unknown error" outside 0..11.
wxString GetImportResultText(int32_t code);
// The importer's key for an estimate: the nearest MIDI key when the confidence is at least
// 0.85 and the key lies on the keyboard; -1 otherwise.
int32_t RootKeyFromPitch(const PitchEstimate& estimate);
