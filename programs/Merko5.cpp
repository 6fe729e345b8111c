/*
 * Checks the program version of a Merko 5 file on disk and raises that of an archive in memory.
 */
#include "programs/Merko5.h"

namespace Programs {

int CheckMerko5ProgramVersion(const std::string& path, SProgramVersion& out)
{
    if (!ReadProgramFileVersion(path, out))
        return 5;
    return out == SProgramVersion(1, 1) ? 0 : 3;
}

bool UpgradeMerko5Program(CArchive& archive)
{
    if (archive.GetPayload().size() <= 4)
        return false;
    const SProgramVersion version = archive.GetVersion();
    // Version 1.02 passes too, so a true result does not prove that the version changed.
    if (version.m_major != 1 || version.m_minor > 2)
        return false;
    archive.GetHeader().m_binVersion = 102;
    archive.SetVersion(SProgramVersion(1, 2));
    return true;
}

}  // namespace Programs
