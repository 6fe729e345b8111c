#include "import/ImporterSECT.h"

int32_t CImporterSECT::ImportFile(const wxString&, Project::CProject&)
{
    // The section import is not built yet: nothing is imported, and the caller is told so.
    return kImportUnknownError;
}
