/*
 * Carries out file requests given as plain paths by passing them to the file manager's local-file,
 * header, name and collection code. No call keeps anything for the next one, as each starts again
 * from its path. Failure comes back as false, or for the header rewrite as that code's own number,
 * unchanged.
 */
#include "kivo/filemanager/LocalFileServices.h"

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/LocalFileHeader.h"
#include "kivo/filemanager/SanitizeNames.h"

namespace Kivo::FileManager {

bool CLocalFileServices::ReadBankLocation(const wxString& path, int32_t& bank, int32_t& location)
{
    const CLocalFileRef file = CLocalFile::Create(path);
    int32_t error = 0;
    const Kivo::FileStream::CMetaData* meta = file->GetMetaData(&error);
    if (error != 0 || !meta)
        return false;
    // Both outputs are written only once the metadata has been read, so a false return leaves the
    // caller's values as they were.
    bank = meta->GetBank();
    location = meta->GetLocation();
    return true;
}

bool CLocalFileServices::GetPackageMainType(const wxString& path, int32_t& mainType)
{
    return Util::GetPackageMainType(path, mainType);
}

int32_t CLocalFileServices::SetLocalFileLocation(const wxString& path, int32_t bank, int32_t location)
{
    return Util::SetLocalFileLocation(CLocalFile::Create(path), bank, location, false);
}

bool CLocalFileServices::SanitizeFileNames(const wxString& folder, const wxString& subFolder)
{
    // Only the result 1 counts as success; other results become false.
    return Util::SanitizeFileNames(folder, subFolder) == 1;
}

std::vector<wxString> CLocalFileServices::CollectFiles(const wxString& folder, bool recursive)
{
    CLocalFileCollection files;
    files.AddFolder(folder, recursive ? 0 : 1);
    std::vector<wxString> paths;
    paths.reserve(files.Size());
    for (uint32_t i = 0; i < files.Size(); ++i)
        paths.push_back(files.At(i)->GetFullPath());
    return paths;
}

bool CLocalFileServices::LoadBackupMeta(const wxString& /*path*/, std::array<uint32_t, 8>& /*values*/)
{
    return false;
}

}  // namespace Kivo::FileManager
