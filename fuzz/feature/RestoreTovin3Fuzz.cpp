// Unpacks arbitrary bytes as a backup archive and runs what a restore to a Tovin 3 does with
// the folder after its checks: the archive's content version from its meta document, then
// the model's conversion towards the instrument's: program banks renumbered between the
// layouts of content versions 4 and 5 (every program file's header read, copied into its
// new bank folder and rewritten), or the file names of content version 3 cleaned up.
// The instrument is at the other layout of the two, so a version 4 or 5 archive is always
// converted. The seeds are archives of program headers made with vask-tool's "meta backup
// new", "file wrap" and "zip create".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "UnpackedArchive.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/SanitizeNames.h"
#include "kivo/filemanager/feature/BackupMeta.h"
#include "kivo/filemanager/feature/FeatureLocalFileServices.h"
#include "kivo/product/ProductFactory.h"

namespace {

constexpr int32_t kTovin3 = 38;

// As the restore reads it: 0 without a meta document, -1 when the document is refused.
int32_t ArchiveContentVersion(const wxString& root)
{
    using Kivo::FileManager::Feature::CBackupMeta;
    const wxString path = root + wxS("/meta.xml");
    if (!wxFileName::FileExists(path))
        return 0;
    CBackupMeta meta(path);
    if (!meta.Load() || meta.GetValue(CBackupMeta::BackupFormatVersion) != 1)
        return -1;
    return meta.GetValue(CBackupMeta::ProductContentVersion);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const std::unique_ptr<Kivo::Product::CProductBase> tovin(Kivo::Product::CreateProduct(kTovin3));
    static Kivo::FileManager::Feature::CFeatureLocalFileServices files;
    if (!tovin)
        std::abort();
    const Kivo::TScopedService<Kivo::Product::ILocalFileServices> services(files);
    wxLogNull quiet;
    const CUnpackedArchive unpacked(data, size);
    if (!unpacked.IsOk())
        return 0;
    const wxString root = unpacked.Root();
    const int32_t version = ArchiveContentVersion(root);
    if (version == -1)
        return 0;
    // The names of the partition folders are cleaned up first, as the restore does.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(unpacked.Folder(), ec))
        if (entry.is_directory())
            Kivo::FileManager::Util::SanitizeFileNames(root, wxString::FromUTF8(entry.path().filename().string()));
    tovin->SetContentVersion(version == 4 ? 5 : 4);
    tovin->CheckBackupContentVersion(false, root, version);
    return 0;
}
