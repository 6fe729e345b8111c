/*
 * Declares an importer that does its work in ImportFile alone: the markers come from the file's
 * own chunks, so analysis yields no segments and segment import changes nothing.
 */
#pragma once
// The importer of WAV files with section chunks (kind 2).

#include "import/Importer.h"

class CImporterSECT : public CImporter {
public:
    int32_t ImportFile(const wxString& path, Project::CProject& project) override;
    int32_t ImportSegment(SImportSegment&, Project::CProject&) override { return kImportSuccess; }
    int32_t Analyse(const wxString&, Project::CProject&, std::vector<SImportSegment>&) override
    {
        return kImportSuccess;
    }
    int32_t GetKind() const override { return 2; }
    wxString GetFormatName() const override { return "SECT"; }
};
