/*
 * Gives the program archive code a writer that saves a complete byte string through the file
 * layer's safe writer and answers failures with a readable reason.
 */
#include "programs/convert/frontend/ProgramFileWriter.h"

#include <string>

#include "kivo/filesystem/SafeWrite.h"
#include "programs/Archive.h"

namespace Programs::programConverter {

namespace {

bool WriteProgramFile(const std::string& path, const std::string& bytes, std::string& error)
{
    Kivo::FileSystem::CSafeWrite write(wxString::FromUTF8(path));
    // The chain stops at its first failing step, so Commit runs only after a complete write.
    if (write.IsOk() && write.Write(bytes.data(), bytes.size()) && write.Commit())
        return true;
    // "cannot write PATH: REASON" whatever step failed.
    error = "cannot write " + path + ": " + write.GetFailure().GetReason().utf8_string();
    return false;
}

}  // namespace

void InstallProgramFileWriter()
{
    SetProgramFileWriter(&WriteProgramFile);
}

}  // namespace Programs::programConverter
