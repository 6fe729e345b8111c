#pragma once
// One import run over a list of files or a folder: limits the number of files, warns about
// files naming the same key, picks an importer per file, runs the per-file or the analysing
// import by mode, places analysed samples on keys and focuses the result. Synchronous, on the
// GUI thread, inside the caller's change scope; an importer lives for one step only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "import/ImportSettings.h"

class CImporter;

namespace Project {
class CProject;
}

class ImportList {
public:
    // The progress sink is the settings' m_progress; without one the run reports nothing
    // and cannot be cancelled.
    explicit ImportList(const SImportSettings& settings) : m_settings(settings) {}

    // Result 0 or the first failure; 10 when the user cancelled.
    int32_t AddFiles(const wxArrayString& files, Project::CProject& project);
    // The folder's audio files, searched recursively, junk left out. A folder that cannot be
    // read is refused (RefuseFolder) with the result 2.
    int32_t AddFolder(const wxString& folder, Project::CProject& project);
    // The files the run has been given so far (after the limit), whatever became of them.
    size_t GetFileCount() const { return m_fileCount; }
    // Analyses one file and places its samples (the selection import). Always 0.
    int32_t AnalyseFile(const wxString& path, Project::CProject& project);

    int32_t ImportAuto(const wxArrayString& files, Project::CProject& project);
    int32_t ImportManual(const wxArrayString& files, Project::CProject& project);
    // Keys from the start key by the interval (23: white keys, 24: black keys); a key below
    // the keyboard leaves the sample without one.
    void AssignKeysByInterval(std::vector<SImportSegment>& segments) const;
    // At most (high - low) x 16 samples; root keys below the keyboard raised to its lowest.
    void LimitSegments(std::vector<SImportSegment>& segments) const;
    // Places the samples and keeps those that became strokes, by root key.
    int32_t AssignSegments(Project::CProject& project, CImporter& importer,
                           std::vector<SImportSegment>& segments) const;
    // Shows one box listing the keys that more than one file names.
    void CheckDuplicates(const wxArrayString& files) const;

private:
    bool ReportProgress(int32_t percent) const;
    std::unique_ptr<CImporter> MakeImporter(int32_t kind) const;
    int32_t ImportSplit(const wxArrayString& files, Project::CProject& project);
    int32_t ImportEach(const wxArrayString& files, Project::CProject& project);
    int32_t AnalyseAll(CImporter& importer, const wxArrayString& files, Project::CProject& project,
                       std::vector<SImportSegment>& segments) const;

    SImportSettings m_settings;
    size_t m_fileCount = 0;
};

// Hands a folder that cannot be read, with the error number of the failed open, to sink; when
// there is no sink or it keeps no summary, shows a box.
void RefuseFolder(IImportProgress* sink, const wxString& folder, int error);
