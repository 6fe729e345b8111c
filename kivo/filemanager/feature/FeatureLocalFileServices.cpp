/*
 * Copies a backup meta document's values into the caller's array, which stays untouched when the
 * load fails.
 */
#include "kivo/filemanager/feature/FeatureLocalFileServices.h"

#include "kivo/filemanager/feature/BackupMeta.h"

namespace Kivo::FileManager::Feature {

bool CFeatureLocalFileServices::LoadBackupMeta(const wxString& path, std::array<uint32_t, 8>& values)
{
    CBackupMeta meta(path);
    if (!meta.Load())
        return false;
    // The array is indexed unchecked, so kValueCount must not exceed its eight elements.
    for (int i = 0; i < CBackupMeta::kValueCount; ++i)
        values[size_t(i)] = uint32_t(meta.GetValue(CBackupMeta::EValue(i)));
    return true;
}

}  // namespace Kivo::FileManager::Feature
