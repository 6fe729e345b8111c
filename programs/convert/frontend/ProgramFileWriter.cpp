#include "programs/convert/frontend/ProgramFileWriter.h"

#include <string>

#include "kivo/filesystem/SafeWrite.h"
#include "programs/Archive.h"

namespace Programs::programConverter {

namespace {

bool WriteProgramFile(const std::string& path, const std::string& bytes, std::string& error)
{
    wxString why;
    if (Kivo::FileSystem::WriteFileSafely(wxString::FromUTF8(path), bytes, &why))
        return true;
    // "cannot write PATH: REASON" whatever step failed.
    error = "cannot write " + path + ": " + why.AfterLast(':').Trim(false).utf8_string();
    return false;
}

}  // namespace

void InstallProgramFileWriter()
{
    SetProgramFileWriter(&WriteProgramFile);
}

}  // namespace Programs::programConverter
