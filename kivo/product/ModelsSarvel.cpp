/*
 * Builds the product objects of the Sarvel pianos. A constructor picks the bank and row tables,
 * sets the version limits and backup type, then adds partitions, some of which depend on the OS
 * version, build or keyboard variant in the caps. Sarvel 3 to 5 do this step by step, while Sarvel
 * 6 and 7 hand a constant model table to the transcoding base. Partitions are created before the
 * program, set list or song that names them as dependencies. CreateSarvel3 constructs a candidate
 * first and tests it afterwards, because its version limits are set by its constructor.
 */
#include "kivo/product/ModelsSarvel.h"

#include "kivo/product/ModelPartitions.h"

namespace Kivo::Product {

namespace {

const SPianoBankMap kSarvel3Banks = {{{1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 1}, {7, 4}, {14, 3}, {15, 3}}, 3};

// The third and fourth rows are identical here. The HP table, which the Sarvel 4 uses too, splits
// the same four numbers into 3, 2 and 14, 15.
const TLibraryRows kRowsSarvel3 = {{{5, 1, 16, 8, 0}, {6}, {3, 2, 14, 15}, {3, 2, 14, 15}, {4, 7}, {-1}}};
const TLibraryRows kRowsSarvel3HP = {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4, 7}, {-1}}};

// The partition layout of the Sarvel 3 classes and the Sarvel 3 HP.
void AddSarvel3Partitions(CProductBase& product, SPartition* piano, SPartition* sampLib, SPartition* program)
{
    // The callers create the piano, sample library and program themselves because those three vary
    // by class; the partitions created in here are the same for both callers.
    product.AddPartition(new SPartitionNative(wxS("Native (Piano)")));
    product.AddPartition(new SPartitionNative(wxS("Native (Samp Lib)")));
    piano->m_registerIndex = true;
    product.AddPartition(piano);
    product.AddPartition(sampLib);
    AddCategories(*program, kCategoriesSarvel3);
    product.AddPartition(program);
    auto* live = new SPartitionLive(CFileSpec(CTag("vsli")));
    // Neither this partition nor System below takes part in a backup, whereas the organ presets
    // keep their default.
    live->m_backup = false;
    product.AddPartition(live);
    auto* system = new SPartitionSettings(wxS("System"), CFileSpec(CTag("vssy")));
    system->m_backup = false;
    product.AddPartition(system);
    auto* organ = new SPartitionUserE2P(11, wxS("Organ Presets"), wxS("preset"), CFileSpec(CTag("vsop")));
    organ->m_listByLocation = false;
    organ->m_bankMode = true;
    organ->m_categories = false;
    product.AddPartition(organ);
}

// The minimum OS, 250, already lies above both OS thresholds in this table, 215 for the sample
// format and 120 for the piano format.
const SSamplePianoModel kSarvel6 = {
    .m_name = "Vask Sarvel 6", .m_minVersion = 250, .m_recommendedVersion = 250,
    .m_backupExtension = "vs6b", .m_backupTitle = "Vask Sarvel 6 Backup",
    .m_pianoBanks = &kPianoBanksSarvel6, .m_sampleBanks = ESampleBanks::kNone, .m_libraryRows = &GetSharedLibraryRows(),
    .m_currentFormatOs = 215, .m_currentFormatBuild = 607, .m_pianoV5UpToOs = 120, .m_sampLib = ESampLibKind::kV3,
    .m_makeProgram = MakeProgram<SPartitionProgramVS6>, .m_programType = "vs6p", .m_bundleExtension = "vs6pbundle",
    .m_programSlots = 1, .m_categories = &kCategoriesClassic, .m_liveType = "vs6l", .m_settingsType = "vs6t"};

// Differs from the Sarvel 6 in more than its file types: it has sample banks of its own, two
// program slots instead of one, and a different row table.
const SSamplePianoModel kSarvel7 = {
    .m_name = "Vask Sarvel 7", .m_minVersion = 100, .m_recommendedVersion = 100,
    .m_backupExtension = "vs7b", .m_backupTitle = "Vask Sarvel 7 Backup",
    .m_pianoBanks = &kPianoBanksModern, .m_sampleBanks = ESampleBanks::kSampLib, .m_libraryRows = &kLibraryRowsModern,
    .m_currentFormatOs = 0, .m_currentFormatBuild = 0, .m_pianoV5UpToOs = -1, .m_sampLib = ESampLibKind::kV4,
    .m_makeProgram = MakeProgram<SPartitionProgramVS7>, .m_programType = "vs7p", .m_bundleExtension = "vs7pbundle",
    .m_programSlots = 2, .m_categories = &kCategoriesSarvel7, .m_liveType = "vs7l", .m_settingsType = "vs7t"};

}  // namespace

CSarvel3Base::CSarvel3Base(const SCaps& caps)
    : CConvertingProduct(wxS("Vask Sarvel 3"), caps, &kSarvel3Banks, ESampleBanks::kNone, &kRowsSarvel3)
{
    // Placeholder limits. A derived constructor runs after this one and has to call SetVersions
    // again with its real minimum, recommended and highest version.
    SetVersions(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    SetBackup(wxS("vsb"), wxS("Vask Sarvel 3 Backup"));
    AddSarvel3Partitions(*this, new SPartitionPiano(CFileSpec(wxS("vpno"), CTag("vpno"))),
                         MakeSampLibV1OrV2(caps, 311, 364),
                         new CPartitionProgramS3(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vspg"))));
}

int CSarvel3Base::SetKeyboardVariant(uint16_t variant)
{
    // A row holds a variant and its lowest and highest key: variant 1 covers 36 to 96, which is 61
    // keys, and variant 2 covers 29 to 101, which is 73.
    return ApplyKeyTable(variant, {{1, 36, 96}, {2, 29, 101}}, false);
}

CSarvel3::CSarvel3(const SCaps& caps) : CSarvel3Base(caps)
{
    SetVersions(250, 314, kOpenVersion);
    // Narrows the piano spec that the base constructor has just added, so it cannot run before the
    // partition exists. The older class below stops at 499, which keeps 5.x pianos away from an OS
    // up to 206.
    SetFileSpecVersionRange(wxS("Piano"), wxS("vpno"), 400, 599, wxS("4.x or 5.x"));
}

CSarvel3_PreVPNOv5::CSarvel3_PreVPNOv5(const SCaps& caps) : CSarvel3Base(caps)
{
    SetVersions(100, 206, 206);
    SetFileSpecVersionRange(wxS("Piano"), wxS("vpno"), 400, 499, kVersion4x);
}

int CreateSarvel3(const SCaps& caps, CProductBase*& out)
{
    // Returns before out is written, so the caller's pointer keeps its old value for a foreign
    // model.
    if (caps.m_modelId != 7) return 1;
    auto* product = new CSarvel3(caps);
    if (ServesOsVersion(*product, caps, true)) {
        out = product;
        return 0;
    }
    // The rejected candidate is still owned here and has to be freed before the older class is
    // tried.
    delete product;
    // The two classes cover OS 100 to 206 and 250 upwards, so a version such as 230 lies in
    // neither range.
    return KeepIfServed(new CSarvel3_PreVPNOv5(caps), caps, false, out);
}

bool GetSarvel3VersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended)
{
    if (modelId != 7) return false;
    // The class for the oldest OS versions comes first and the newest second. For a model other
    // than 7 the two outputs stay untouched.
    GetClassVersionRange<CSarvel3_PreVPNOv5, CSarvel3>(QueryCaps(7, 0xFFFFFFFFu, 0xFFFFFFFFu), lowest, recommended);
    return true;
}

CSarvel3HP::CSarvel3HP(const SCaps& caps)
    : CConvertingProduct(wxS("Vask Sarvel 3 HP"), caps, &kSarvel3Banks, ESampleBanks::kNone, &kRowsSarvel3HP)
{
    // One class spans the whole range from 100 upwards, so unlike the Sarvel 3 there is no older
    // sibling and no factory to choose between them.
    SetVersions(100, 314, kOpenVersion);
    SetBackup(wxS("vsb"), wxS("Vask Sarvel 3 Backup"));
    AddSarvel3Partitions(*this, new SPartitionPianoV5(), MakeSampLibV1OrV2(caps, 313, 132),
                         new CPartitionProgramS3HP(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vspg"))));
}

int CSarvel3HP::SetKeyboardVariant(uint16_t variant) { return ApplyKeyTable(variant, {{3, 29, 101}}, false); }

CSarvel4::CSarvel4(const SCaps& caps)
    : CConvertingProduct(wxS("Vask Sarvel 4"), caps, &kSarvel3Banks, ESampleBanks::kNone, &kRowsSarvel3HP)
{
    SetVersions(100, 120, kOpenVersion);
    // The variant must already be known when the product is built, since it decides the backup
    // type. Any value other than 1 gets the SW/HP type.
    if (caps.m_keyboardVariant == 1)
        SetBackup(wxS("vs4db"), wxS("Vask Sarvel 4D Backup"));
    else
        SetBackup(wxS("vs4b"), wxS("Vask Sarvel 4SW/HP Backup"));

    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    // Kept in a variable because the program's dependency layout further down refers to this very
    // partition, as it does to the sample library.
    SPartition* piano = new SPartitionPianoV5();
    AddPartition(piano);
    SPartition* sampLib = MakeSampLibV1OrV2(caps, 119, 204);
    AddPartition(sampLib);
    AddBundledProgram(*this, new CPartitionProgramS4(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vs4p"))),
                      wxS("vs4pb"), SDependencyLayout(piano, sampLib, 1, 1, wxS("Slot"), 1), kCategoriesSarvel3);
    AddLiveAndSettings(*this, CTag("vs4l"), CTag("vs4s"), false);
}

int CSarvel4::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{1, 36, 96}, {2, 29, 101}, {3, 29, 101}}, false);
}

CSarvel5::CSarvel5(const SCaps& caps)
    : CConvertingProduct(wxS("Vask Sarvel 5"), caps, &kPianoBanksSarvel5, ESampleBanks::kNone, &kLibraryRowsSarvel5)
{
    SetVersions(100, 140, kOpenVersion);
    SetBackup(wxS("vs5b"), wxS("Vask Sarvel 5 Backup"));

    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    // OS 144 still gets the V5 piano partition; 145 is the first to get V6.
    SPartition* piano = MakePianoV5OrV6(caps.m_osVersion > 144);
    AddPartition(piano);
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    SPartition* sampLib = new SPartitionSampLibSarvel5_V2();
    sampLib->m_categories = caps.m_osVersion >= 101 && caps.m_build >= 379;
    AddPartition(sampLib);

    auto* program = new SPartitionProgram(CFileSpec(CTag("vs5p")));
    program->m_categories = false;
    AddBundledProgram(*this, program, wxS("vs5pbundle"), SDependencyLayout(piano, sampLib, 1, 2, wxS("Slot"), 1),
                      kCategoriesSarvel3);

    auto* setList = new SPartitionUserE2P(7, wxS("Set List"), wxS("song"), CFileSpec(CTag("vs5t")));
    setList->m_categories = false;
    // Below feature version 9 the set list is still added, but hidden and without a bundle. From 9
    // on it depends on the program partition, which therefore has to be created above.
    if (caps.m_ftVersion < 9)
        setList->m_hidden = true;
    else
        setList->SetBundleAndDependencies(MakeBundle(wxS("Song Bundle"), wxS("vs5tbundle")),
                                          SDependencyLayout(program, nullptr, 4, 1, wxS("Program"), 1));
    AddPartition(setList);
    AddLiveAndSettings(*this, CTag("vs5l"), CTag("vs5s"), false);
}

int CSarvel5::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 36, 96}, {1, 29, 101}, {2, 29, 101}}, false);
}

// Both patterns must contain one %d for the number: "Set List/Bank %d" with 3 becomes "Set
// List/Bank 3".
bool CSarvel5::RenameSetListFolders(const wxString& folder, const wxString& from, const wxString& to, int number)
{
    wxString error;  // the caller names the failed banks itself
    return MoveSubFolder(folder, wxString::Format(from, number), wxString::Format(to, number), error);
}

int CSarvel5::CheckBackupContentVersion(bool isBundle, const wxString& folder, int)
{
    if (isBundle) return 0;
    wxString failed;
    // The loop goes on after a failure so that the message can name each bank concerned: if 2 and
    // 4 fail, it reads "Bank 2, Bank 4". Folders already renamed stay renamed when the check then
    // returns 2.
    for (int n = 1; n <= 4; ++n)
        if (!RenameSetListFolders(folder, wxS("Set List/Bank %d"), wxS("Set List/Set List %d"), n))
            failed += wxString::Format(failed.empty() ? wxS("Bank %d") : wxS(", Bank %d"), n);
    if (failed.empty()) return 0;
    m_lastError = wxS("An error ocurred while converting backup archive: Unable to rename the set list folders ") +
                  failed + wxS(".");
    return 2;
}

CSarvel6::CSarvel6(const SCaps& caps) : CTranscodingProduct(kSarvel6, caps) {}

int CSarvel6::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 28, 100}, {1, 28, 100}, {2, 36, 96}}, false);
}

CSarvel7::CSarvel7(const SCaps& caps) : CTranscodingProduct(kSarvel7, caps)
{
    // Runs after the base constructor has worked through kSarvel7, so m_program can be used as the
    // dependency and these partitions follow those of the table.
    auto* song = new SPartitionUserE2P(7, wxS("Song"), wxS("song"), CFileSpec(CTag("vs7s")));
    song->SetBundleAndDependencies(MakeBundle(wxS("Song Bundle"), wxS("vs7sbundle")),
                                   SDependencyLayout(m_program, nullptr, 5, 1, wxS("Program"), 0));
    song->m_categories = false;
    AddPartition(song);
    auto* songMode = new SPartitionNative(wxS("Song Mode"));
    songMode->m_categories = false;
    AddPartition(songMode);

    auto* synth = new SPartitionUserE2P(13, wxS("Synth Preset"), wxS("synth preset"), CFileSpec(CTag("vs7r")));
    // The empty layout gives the synth presets a bundle without dependencies on other partitions.
    synth->SetBundleAndDependencies(MakeBundle(wxS("Synth Preset Bundle"), wxS("vs7rbundle")), SDependencyLayout());
    synth->m_categories = false;
    synth->m_backup = false;
    AddPartition(synth);
}

int CSarvel7::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 36, 96}, {1, 28, 100}, {2, 21, 108}}, true);
}

}  // namespace Kivo::Product
