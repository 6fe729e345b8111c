#include "import/ImporterAudio.h"

// The whole-file, segment and analysis imports are not built yet: nothing is imported or
// analysed, and the caller is told so.
int32_t CImporterAudio::ImportFile(const wxString&, Project::CProject&)
{
    return kImportUnknownError;
}

int32_t CImporterAudio::ImportSegment(SImportSegment&, Project::CProject&)
{
    return kImportUnknownError;
}

int32_t CImporterAudio::Analyse(const wxString&, Project::CProject&, std::vector<SImportSegment>&)
{
    return kImportUnknownError;
}
