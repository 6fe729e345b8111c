/*
 * Builds the product objects of several instrument models and keeps their older backups and bank
 * numbers usable. The two piano models hand a constant record to CTranscodingProduct, which builds
 * everything from it, while the others set versions, backup names and partitions in their own
 * constructors. For Zerk 4 the factory picks a class by file-transfer version, and that class's
 * answer about content versions then steers both the bank conversion and the backup check. The
 * backup checks return 0 to accept and otherwise a nonzero code with the reason in m_lastError.
 * The Ribo check also changes the archive folder on disk before it answers.
 */
#include "kivo/product/ModelsBasic.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/product/ModelPartitions.h"
#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Product {

namespace {

const TCategoryEntries kCategoriesZerk4 = {{30}, {1},  {34}, {33}, {3},  {4},  {5},  {6}, {8},
                                           {10}, {32}, {11}, {13}, {14}, {15}, {16}, {17}};

const TCategoryEntries kCategoriesRibo = {{0},  {1},  {3},  {4},  {5},  {6},  {7},  {8},  {9},
                                          {10}, {11}, {12}, {13}, {2},  {14}, {15}, {16}, {17}};

// Designated initialisers must follow the order in which SSamplePianoModel declares its fields, so
// a new field goes in the same place in both. The tables are held by address, so the record must
// not outlive them; all of them are globals.
const SSamplePianoModel kUlvar = {
    .m_name = "Vask Ulvar", .m_minVersion = 150, .m_recommendedVersion = 150,
    .m_backupExtension = "vub", .m_backupTitle = "Vask Ulvar Backup",
    .m_pianoBanks = &kPianoBanksModern, .m_sampleBanks = ESampleBanks::kNone, .m_libraryRows = nullptr,
    .m_currentFormatOs = 109, .m_currentFormatBuild = 231, .m_pianoV5UpToOs = -1, .m_sampLib = ESampLibKind::kV3,
    .m_makeProgram = MakeProgram<SPartitionProgramUlvar>, .m_programType = "vup", .m_bundleExtension = "vupbundle",
    .m_programSlots = 1, .m_categories = &kCategoriesClassic, .m_liveType = "vul", .m_settingsType = "vus"};

// Zero for both current-format fields means no OS version or build is too old for the current
// sample format, unlike the record above, which needs 109 and 231.
const SSamplePianoModel kUlvar2 = {
    .m_name = "Vask Ulvar 2", .m_minVersion = 100, .m_recommendedVersion = 100,
    .m_backupExtension = "vu2b", .m_backupTitle = "Vask Ulvar 2 Backup",
    .m_pianoBanks = &kPianoBanksModern, .m_sampleBanks = ESampleBanks::kSampLib, .m_libraryRows = &kLibraryRowsModern,
    .m_currentFormatOs = 0, .m_currentFormatBuild = 0, .m_pianoV5UpToOs = -1, .m_sampLib = ESampLibKind::kV4,
    .m_makeProgram = MakeProgram<SPartitionProgramVU2>, .m_programType = "vu2p", .m_bundleExtension = "vu2pbundle",
    .m_programSlots = 2, .m_categories = &kCategoriesModern, .m_liveType = "vu2l", .m_settingsType = "vu2t"};

wxString Join(const wxString& folder, const wxString& a, const wxString& b = wxString())
{
    // An empty last part is left out together with its separator, so two-part calls do not end in
    // a stray separator.
    const wxString sep = wxFileName::GetPathSeparator();
    return b.empty() ? folder + sep + a : folder + sep + a + sep + b;
}

}  // namespace

CGeneric::CGeneric(const SCaps& caps) : CProductBase(wxS("Generic"), caps)
{
    SetVersions(0, 0, kOpenVersion);
    SetBackup(wxS("vbackup"), wxS("Vask Generic Backup"));
    auto* generic = new SPartitionNative(wxS("Generic"));
    generic->m_backup = true;
    generic->m_hidden = false;
    generic->m_listByLocation = true;
    for (int32_t code = 0; code <= 53; ++code) generic->AddCategory(code, wxString(GetProgramCategoryName(code)));
    AddPartition(generic);
    // Kept apart from the partition list because the lookups by name and by index both return this
    // one partition, whatever they are asked for.
    m_generic = generic;
}

CZerk4Base::CZerk4Base(const SCaps& caps) : CProductBase(wxS("Vask Zerk 4"), caps), m_performanceType("vz4p")
{
    SetVersions(100, 130, kOpenVersion);
    SetKeys(36, 84);
    SetBackup(wxS("vz4b"), wxS("Vask Zerk 4 Backup"));

    AddPerformancePartitions(*this, m_performanceType, CTag("vz4s"), CTag("vz4t"), kCategoriesZerk4);
}

int32_t CZerk4Base::Convert(const CTag& type, int32_t, int32_t, int32_t bank, int32_t location, int32_t* newBank,
                            int32_t* newLocation)
{
    // Other types get 1 and both outputs stay unwritten, so a caller may read them only after a 0.
    if (type != m_performanceType) return 1;
    // With content version 1 performances lie in banks of 50; without it bank 1
    // is folded into the upper half of bank 0.
    *newBank = bank;
    *newLocation = location;
    // Virtual call: the version 7 class accepts content version 0 only, the version 8 class 0 and
    // 1, so the same input converts differently on the two.
    const bool banksOf50 = IsContentVersionSupported(1);
    // Without content version 1, bank 1 location 7 becomes bank 0 location 57. With it, bank 0
    // location 57 becomes bank 1 location 7. Bank 1 is left alone when banks of 50 are in use,
    // since its locations are already split.
    if (bank == 1 && !banksOf50) {
        *newBank = 0;
        *newLocation = location + 50;
    } else if (bank != 1 && static_cast<uint32_t>(location) >= 50 && banksOf50) {
        *newBank = bank + 1;
        *newLocation = location - 50;
    }
    return 0;
}

int CZerk4Base::CheckBackupContentVersion(bool isBundle, const wxString& folder, int)
{
    if (isBundle) return 0;
    // A "Bank B" folder is the sign of a backup made with banks of 50. The folder alone is not an
    // error; it is refused only where content version 1 is unsupported.
    if (wxDirExists(Join(folder, wxS("Performance"), wxS("Bank B"))) && !IsContentVersionSupported(1)) {
        m_lastError = wxS("The backup archive you have selected was created with a more recent Vask Zerk 4 OS version "
                          "than you have installed.\n\nTo use this backup archive, please update your Vask Zerk 4 OS.") +
                      GetDownloadSentence();
        return 1;
    }
    return 0;
}

// Runs after the base constructor has set its own wider range, and gives this class the part up to
// 112; the version 8 class starts at 113, so the two ranges do not overlap.
CZerk4_FTv7::CZerk4_FTv7(const SCaps& caps) : CZerk4Base(caps) { SetVersions(100, 112, 112); }

CZerk4_FTv8::CZerk4_FTv8(const SCaps& caps) : CZerk4Base(caps) { SetVersions(113, 130, kOpenVersion); }

int CreateZerk4(const SCaps& caps, CProductBase*& out)
{
    if (caps.m_ftVersion < 8)
        out = new CZerk4_FTv7(caps);
    else
        out = new CZerk4_FTv8(caps);
    return 0;
}

bool GetZerk4VersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended)
{
    if (modelId != 36) return false;
    // Both classes are built as temporaries just to be asked: the lowest version, 100, comes from
    // the older class and the recommended one, 130, from the newer. For a model id other than 36
    // the outputs are not touched.
    GetClassVersionRange<CZerk4_FTv7, CZerk4_FTv8>(QueryCaps(36, 0xFFFFFFFFu, 0), lowest, recommended);
    return true;
}

CUlvar::CUlvar(const SCaps& caps) : CTranscodingProduct(kUlvar, caps) {}

int CUlvar::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 21, 108}}, true);
}

CUlvar2::CUlvar2(const SCaps& caps) : CTranscodingProduct(kUlvar2, caps) {}

int CUlvar2::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 21, 108}, {1, 28, 100}}, true);
}

CRibo::CRibo(const SCaps& caps) : CProductBase(wxS("Vask Ribo"), caps)
{
    SetVersions(200, 214, kOpenVersion);
    SetKeys(36, 84);
    SetBackup(wxS("vrb"), wxS("Vask Ribo Backup"));

    SPartition* sampLib = MakeSampLibV1OrV2(caps, 203, 626);
    // Lets the library take "vri" files as well; the backup check below renames such files to
    // "vsmp" in older archives.
    sampLib->m_fileSpecs.Add(CFileSpec(wxS("vri"), CTag("vri")));
    sampLib->m_listByLocation = false;
    AddPartition(sampLib);

    auto* program = new SPartitionFlash(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vrp")));
    program->m_backup = true;
    program->m_hidden = false;
    program->m_registerIndex = false;
    program->m_remap = false;
    program->m_listByLocation = true;
    program->m_categories = true;
    AddCategories(*program, kCategoriesRibo);
    AddPartition(program);

    AddPartition(new SPartitionROMFlash(13, wxS("SRibo"), wxS("wave"), CFileSpec(CTag("vrs"))));
    auto* ramfs = new SPartitionHiddenE2P(13, wxS("RAMFS"), CFileSpec(CTag("vrr")));
    ramfs->m_backup = false;
    ramfs->m_categories = false;
    AddPartition(ramfs);
    AddPartition(new SPartitionSettings(wxS("System"), CFileSpec(CTag("vrsy"))));
}

int CRibo::CheckBackupContentVersion(bool isBundle, const wxString& folder, int)
{
    if (isBundle) return 0;
    wxString error;
    bool ok = MoveSubFolder(folder, wxS("Samples"), wxS("Samp Lib"), error);
    // The move stands before "&& ok" so that it is tried even if the first one failed; the other
    // way round, short-circuiting would skip it.
    ok = MoveSubFolder(folder, wxS("Programs"), wxS("Program"), error) && ok;

    const wxString sampLib = Join(folder, wxS("Samp Lib"));
    if (wxDirExists(sampLib)) {
        wxArrayString files;
        // Collects the whole tree, subfolders included, before the first rename, so the renaming
        // cannot disturb the directory walk.
        wxDir::GetAllFiles(sampLib, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
        for (const wxString& file : files) {
            wxFileName name(file);
            // The comparison is case-sensitive, so only a lower-case "vri" extension is renamed. A
            // "vsmp" file of the same name is overwritten.
            if (name.GetExt() != wxS("vri")) continue;
            name.SetExt(wxS("vsmp"));
            wxRenameFile(file, name.GetFullPath(), true);  // failures are ignored
        }
    }
    // Only the two folder moves decide the result. The renaming has already run by then, even
    // after a failed move.
    if (ok) return 0;
    m_lastError = wxS("An error ocurred while converting backup archive: ") + error;
    return 2;
}

}  // namespace Kivo::Product
