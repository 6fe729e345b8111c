#pragma once
// The local-file services with backup meta documents read: the file manager's services,
// which cannot reach this library, plus LoadBackupMeta over CBackupMeta. The program
// installs this one. GUI thread.

#include "kivo/filemanager/LocalFileServices.h"

namespace Kivo::FileManager::Feature {

class CFeatureLocalFileServices : public Kivo::FileManager::CLocalFileServices {
public:
    // True exactly when the document loads; the eight values in index order.
    bool LoadBackupMeta(const wxString& path, std::array<uint32_t, 8>& values) override;
};

}  // namespace Kivo::FileManager::Feature
