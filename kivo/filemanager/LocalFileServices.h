#pragma once
// The local-file services the model catalogue reaches through its neighbour interface,
// over the file manager's local files and name rules. GUI thread.

#include "kivo/product/Services.h"

namespace Kivo::FileManager {

class CLocalFileServices : public Kivo::Product::ILocalFileServices {
public:
    bool ReadBankLocation(const wxString& path, int32_t& bank, int32_t& location) override;
    bool GetPackageMainType(const wxString& path, int32_t& mainType) override;
    // The payload is checked first, so a broken file is never given a fresh checksum.
    int32_t SetLocalFileLocation(const wxString& path, int32_t bank, int32_t location) override;
    bool SanitizeFileNames(const wxString& folder, const wxString& subFolder) override;
    std::vector<wxString> CollectFiles(const wxString& folder, bool recursive) override;
    // Backups are read by their own feature; until then there is none.
    bool LoadBackupMeta(const wxString& path, std::array<uint32_t, 8>& values) override;
};

}  // namespace Kivo::FileManager
