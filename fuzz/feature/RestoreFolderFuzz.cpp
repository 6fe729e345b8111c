// Unpacks arbitrary bytes as a backup archive and runs what a restore does with the folder
// before it plans anything: the meta document, the name clean-up of every partition
// folder, every model's content-version check and each file's meta data.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "UnpackedArchive.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/SanitizeNames.h"
#include "kivo/filemanager/feature/BackupMeta.h"
#include "kivo/product/ProductFactory.h"

namespace {

// Each input is unpacked into a scratch folder that lasts for one call, and only a completely
// extracted archive goes further. The content version is read first, then the top-level folders
// have their names cleaned, so the model checks and the final walk over the files meet the tree as
// the earlier steps left it. The product list is built on first use and kept for all later inputs.
const std::vector<std::unique_ptr<Kivo::Product::CProductBase>>& Products()
{
    static const auto products = [] {
        std::vector<std::unique_ptr<Kivo::Product::CProductBase>> all;
        // An id for which CreateProduct returns null is left out, so callers may dereference every
        // entry.
        for (int32_t id : {3, 5, 7, 9, 11, 12, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 56, 57, 58, 59})
            if (Kivo::Product::CProductBase* product = Kivo::Product::CreateProduct(id))
                all.emplace_back(product);
        return all;
    }();
    return products;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    wxLogNull quiet;
    const CUnpackedArchive unpacked(data, size);
    if (unpacked.IsOk()) {
        const wxString root = unpacked.Root();
        const std::string& folder = unpacked.Folder();
        // Stays 0 when the meta document does not load; the model checks still run then.
        int32_t contentVersion = 0;
        Kivo::FileManager::Feature::CBackupMeta meta(root + wxS("/meta.xml"));
        if (meta.Load())
            contentVersion = meta.GetValue(Kivo::FileManager::Feature::CBackupMeta::ProductContentVersion);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_directory())
                Kivo::FileManager::Util::SanitizeFileNames(root, wxString::FromUTF8(entry.path().filename().string()));
        for (const auto& product : Products()) {
            product->CheckBackupContentVersion(false, root, contentVersion);
            product->CheckBackupContentVersion(true, root, contentVersion);
        }
        // increment(ec) reports a failed step through ec instead of throwing, and the loop stops
        // at the first error.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file())
                Kivo::FileManager::CLocalFile::Create(wxString::FromUTF8(it->path().string()))->GetMetaData();
    }
    return 0;
}
