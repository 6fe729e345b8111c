/*
 * Builds the Merko family, the Zerk X6 and Ribo 2, from the oldest hand-assembled layouts to the
 * record-driven ones. Merko 2 and 3 share a base constructor that branches on one flag, while
 * Merko 4, 5 and 6 pass a record to CTranscodingProduct. Ribo 2 derives a sample-library
 * configuration from OS version and build, and that number then decides its partitions, its bank
 * search and which backups it accepts. Backup checks that refuse an archive leave the reason in
 * m_lastError.
 */
#include "kivo/product/ModelsMerko.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/product/ModelPartitions.h"

namespace Kivo::Product {

namespace {

// The pairs run from old bank to new bank, and the last number takes every bank not listed: bank 5
// becomes 0, while an unlisted bank 9 becomes 3. The Merko 2 map differs only for banks 1 and 3,
// which go to 0 and 3 instead of 3 and 2.
const SPianoBankMap kMerkoBanks = {{{1, 3}, {2, 2}, {3, 2}, {4, 4}, {5, 0}, {6, 1}, {7, 5}, {14, 3}, {15, 3}}, 3};
const SPianoBankMap kMerko2Banks = {{{1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 1}, {7, 5}, {14, 3}, {15, 3}}, 3};

const TLibraryRows kRowsMerko = {{{5, 16, 8, 0}, {6}, {3, 2, 14, 15}, {1}, {4}, {7}}};

// Codes 23 and 24 carry names of their own; the rest take theirs from the program-category table.
const TCategoryEntries kCategoriesMerko3 = {{21}, {22}, {23, "EPiano1"}, {24, "EPiano2"}, {25}, {14}, {17}};
const TCategoryEntries kCategoriesNimb = {{1}, {34}, {3},  {4},  {5},  {6},  {7},  {9},
                                          {8}, {32}, {11}, {13}, {14}, {15}, {16}, {17}};
const TCategoryEntries kCategoriesRibo2 = {{30}, {36}, {1},  {34}, {4},  {5},  {10}, {6},  {7}, {8},
                                           {3},  {9},  {35}, {11}, {12}, {13}, {37}, {14}, {17}};

// The one record here with a V5 piano: up to OS version 102 it gets SPartitionPianoV5, from 103 on
// V6. The current sample format has its own, later threshold of 215 and 283.
const SSamplePianoModel kMerko4 = {
    .m_name = "Vask Merko 4", .m_minVersion = 250, .m_recommendedVersion = 250,
    .m_backupExtension = "vm4b", .m_backupTitle = "Vask Merko 4 Backup",
    .m_pianoBanks = &kPianoBanksSarvel6, .m_sampleBanks = ESampleBanks::kNone, .m_libraryRows = &GetSharedLibraryRows(),
    .m_currentFormatOs = 215, .m_currentFormatBuild = 283, .m_pianoV5UpToOs = 102, .m_sampLib = ESampLibKind::kV3,
    .m_makeProgram = MakeProgram<SPartitionProgramVM4>, .m_programType = "vm4p", .m_bundleExtension = "vm4pbundle",
    .m_programSlots = 1, .m_categories = &kCategoriesClassic, .m_liveType = "vm4l", .m_settingsType = "vm4t"};

const SSamplePianoModel kMerko5 = {
    .m_name = "Vask Merko 5", .m_minVersion = 100, .m_recommendedVersion = 100,
    .m_backupExtension = "vm5b", .m_backupTitle = "Vask Merko 5 Backup",
    .m_pianoBanks = &kPianoBanksModern, .m_sampleBanks = ESampleBanks::kSampLib, .m_libraryRows = &kLibraryRowsModern,
    .m_currentFormatOs = 0, .m_currentFormatBuild = 0, .m_pianoV5UpToOs = -1, .m_sampLib = ESampLibKind::kV4,
    .m_makeProgram = MakeProgram<SPartitionProgramVM5>, .m_programType = "vm5p", .m_bundleExtension = "vm5pbundle",
    .m_programSlots = 2, .m_categories = &kCategoriesModern, .m_liveType = "vm5l", .m_settingsType = "vm5t"};

// Uses the same program partition class as Ulvar 2, told apart only by the type tag passed in, so
// a change to that class reaches both models.
const SSamplePianoModel kMerko6 = {
    .m_name = "Vask Merko 6", .m_minVersion = 100, .m_recommendedVersion = 100,
    .m_backupExtension = "vm6b", .m_backupTitle = "Vask Merko 6 Backup",
    .m_pianoBanks = &kPianoBanksModern, .m_sampleBanks = ESampleBanks::kSampLib, .m_libraryRows = &kLibraryRowsModern,
    .m_currentFormatOs = 0, .m_currentFormatBuild = 0, .m_pianoV5UpToOs = -1, .m_sampLib = ESampLibKind::kV4,
    .m_makeProgram = MakeProgram<SPartitionProgramVU2>, .m_programType = "vm6p", .m_bundleExtension = "vm6pbundle",
    .m_programSlots = 2, .m_categories = &kCategoriesModern, .m_liveType = "vm6l", .m_settingsType = "vm6t"};

}  // namespace

CMerko::CMerko(const SCaps& caps)
    : CConvertingProduct(wxS("Vask Merko"), caps, &kMerkoBanks, ESampleBanks::kNone, &kRowsMerko)
{
    SetVersions(100, 148, kOpenVersion);
    SetBackup(wxS("vmb"), wxS("Vask Merko Backup"));
    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    AddPartition(new SPartitionPianoV5());
    AddPartition(new SPartitionNative(wxS("Pedal (Native)")));
    AddPartition(new SPartitionProgram(CFileSpec(CTag("vmpg"))));
    AddPartition(new SPartitionLive(CFileSpec(CTag("vmli"))));
    AddPartition(new SPartitionSettings(wxS("System"), CFileSpec(CTag("vmsy"))));
}

// The flag selects between the two models throughout: true builds Merko 3, false Merko 2. Versions
// and backup names are left to the derived constructors, which run afterwards.
CMerko23Base::CMerko23Base(const wxString& name, const SCaps& caps, bool third)
    : CConvertingProduct(name, caps, third ? &kPianoBanksSarvel5 : &kMerko2Banks, ESampleBanks::kNone,
                         &kLibraryRowsSarvel5)
{
    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    // On Merko 3, OS version 122 still gets the V5 piano and 123 the V6 one; Merko 2 has V5
    // whatever its version.
    SPartition* piano = third ? MakePianoV5OrV6(caps.m_osVersion > 122) : new SPartitionPianoV5();
    AddPartition(piano);
    AddPartition(new SPartitionNative(wxS("Piano Pedal (Native)")));
    AddPartition(new SPartitionPedal());
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    SPartition* sampLib;
    if (third) {
        // Merko 3 has the V2 library on every OS version, with categories switched on here; Merko
        // 2 chooses V1 or V2 by OS version and build.
        sampLib = new SPartitionSampLibV2();
        sampLib->m_categories = true;
    } else {
        sampLib = MakeSampLibV1OrV2(caps, 117, 222);
    }
    AddPartition(sampLib);

    SPartition* program;
    if (third)
        program = new CPartitionProgramVM3(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vm3p")));
    else
        program = new CPartitionProgramVM2(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vm2p")));
    program->m_categories = false;
    // The dependency layout points at the piano and sample library, so both must have been created
    // by now. Merko 2 passes an empty category list. The conditional yields a temporary list that
    // dies at the end of this statement, so the callee must not keep a reference to it.
    AddBundledProgram(*this, program, third ? wxS("vm3pbundle") : wxS("vm2pb"),
                      SDependencyLayout(piano, sampLib, 1, 2, wxS("Slot"), 1),
                      third ? kCategoriesMerko3 : TCategoryEntries());
    AddLiveAndSettings(*this, CTag(third ? "vm3l" : "vm2l"), CTag(third ? "vm3s" : "vm2s"), false);
}

CMerko2::CMerko2(const SCaps& caps) : CMerko23Base(wxS("Vask Merko 2"), caps, false)
{
    SetVersions(100, 120, kOpenVersion);
    SetBackup(wxS("vm2b"), wxS("Vask Merko 2 Backup"));
}

int CMerko2::SetKeyboardVariant(uint16_t variant)
{
    // Variants 0 and 1 share one range, and there is no row for variant 2.
    return ApplyKeyTable(variant, {{0, 28, 100}, {1, 28, 100}, {3, 21, 108}}, false);
}

// The new product is handed over entirely: KeepIfServed either stores it in out or destroys it and
// stores null. Passing true lets the newest identity through as well.
int CreateMerko2(const SCaps& caps, CProductBase*& out) { return KeepIfServed(new CMerko2(caps), caps, true, out); }

CMerko3::CMerko3(const SCaps& caps) : CMerko23Base(wxS("Vask Merko 3"), caps, true)
{
    SetVersions(100, 122, kOpenVersion);
    SetBackup(wxS("vm3b"), wxS("Vask Merko 3 Backup"));
}

void CMerko3::GetAlternativeCategories(uint32_t code, TCategoryList& list)
{
    AddLinkedAlternativeCategories(code, list);
    AddAlternativeCategories(code, list);
}

CMerko4::CMerko4(const SCaps& caps) : CTranscodingProduct(kMerko4, caps) {}

int CMerko4::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 21, 108}}, true);
}

CMerko56Base::CMerko56Base(const SSamplePianoModel& model, const SCaps& caps) : CTranscodingProduct(model, caps) {}

int CMerko56Base::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 21, 108}, {1, 28, 100}}, true);
}

CMerko5::CMerko5(const SCaps& caps) : CMerko56Base(kMerko5, caps) {}

int CMerko5::CheckBackupContentVersion(bool isBundle, const wxString& folder, int)
{
    if (isBundle) return 0;
    const wxString sep = wxFileName::GetPathSeparator();
    // A "Samples" folder inside "Samp Lib" marks a backup whose bank layout this model cannot
    // take; without that folder the backup is accepted.
    if (!wxDirExists(folder + sep + wxS("Samp Lib") + sep + wxS("Samples"))) return 0;
    m_lastError = wxS("The backup archive you have selected does not match the Samp Lib bank configuration of the "
                      "connected instrument.\n\nMay the force be with you.");
    return 1;
}

CMerko6::CMerko6(const SCaps& caps) : CMerko56Base(kMerko6, caps) {}

CNimb::CNimb(const SCaps& caps) : CProductBase(wxS("Vask Zerk X6"), caps)
{
    SetVersions(100, 134, kOpenVersion);
    SetKeys(36, 84);
    SetBackup(wxS("vzxb"), wxS("Vask Zerk X6 Backup"));
    AddPerformancePartitions(*this, CTag("vzxp"), CTag("vzxs"), CTag("vzxt"), kCategoriesNimb);
}

// Maps a version to configuration 0, 1 or 2. From OS version 85 on the build no longer matters: 85
// with build 10 gives 2. Below that the build decides: 374 gives 0, 375 to 443 give 1, and 444
// gives 2. Instrument and backup both go through this function, so their results can be compared
// directly.
int32_t CRibo2::SampLibConfigFor(uint32_t osVersion, uint32_t build)
{
    if (osVersion >= 85) return 2;
    if (build < 375) return 0;
    return build <= 443 ? 1 : 2;
}

CRibo2::CRibo2(const SCaps& caps)
    : CTranscodingProduct(wxS("Vask Ribo 2"), caps, nullptr, ESampleBanks::kSampLib, nullptr),
      m_sampLibConfig(SampLibConfigFor(caps.m_osVersion, caps.m_build))
{
    SetVersions(80, 100, kOpenVersion);
    SetKeys(36, 96);
    SetBackup(wxS("vr2b"), wxS("Vask Ribo 2 Backup"));

    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    // The returned pointer can be dropped because MakeSampLib also stores it in m_sampLib. It does
    // not add the partition, which leaves room to change the flags before AddPartition below.
    MakeSampLib(ESampLibKind::kV3);
    if (m_sampLibConfig != 0) {
        // Configurations 1 and 2 hold samples in banks, so categories are switched off;
        // configuration 0 keeps the settings MakeSampLib gave it.
        m_sampLib->m_bankMode = true;
        m_sampLib->m_categories = false;
    }
    AddPartition(m_sampLib);

    // Only configuration 0 has this hidden partition, and its checks are emptied before it is
    // added.
    if (m_sampLibConfig == 0) {
        SPartition* transient = MakeHiddenWaves(wxS("Transient"));
        transient->m_checks.Clear();
        AddPartition(transient);
    }

    AddBundledProgram(*this, new CPartitionProgramVR2(3, wxS("Program"), wxS("program"), CFileSpec(CTag("vr2p"))),
                      wxS("vr2pbundle"), SDependencyLayout(m_sampLib, nullptr, 4, 1, wxS("Slot"), 1),
                      kCategoriesRibo2);
    AddLiveAndSettings(*this, CTag("vr2l"), CTag("vr2s"), true);
}

int CRibo2::GetLibraryCategories(int mode, uint32_t key, TCategoryList& list)
{
    // Only mode 1 goes on to the shared helper, with an empty row table; any other mode returns 1
    // and leaves the list as it was.
    if (mode != 1) return 1;
    return AppendLibraryCategories(mode, key, list, TLibraryRows());
}

// Replaces the fixed kSampLib given to the base constructor, so the search follows the
// configuration: 0 has no sample banks, 1 uses the 24 variant and 2 falls to the default.
ESampleBanks CRibo2::GetSampleBanks() const
{
    switch (m_sampLibConfig) {
    case 0: return ESampleBanks::kNone;
    case 1: return ESampleBanks::kSampLib24;
    default: return ESampleBanks::kSampLib;
    }
}

int32_t CRibo2::GetSampLibConfig(const wxString& folder) const
{
    const wxString path = folder + wxFileName::GetPathSeparator() + wxS("meta.xml");
    std::array<uint32_t, 8> values{};
    // A missing file and one that fails to load both give 3, a value SampLibConfigFor never
    // returns, so it cannot be mistaken for a real configuration. The existence test comes first,
    // so no load is tried without a file.
    if (!wxFileExists(path) || !GetLocalFileServices().LoadBackupMeta(path, values)) return 3;
    // Elements 3 and 4 are taken as the OS version and build of the instrument the backup came
    // from.
    return SampLibConfigFor(values[3], values[4]);
}

int CRibo2::CheckBackupContentVersion(bool isBundle, const wxString& folder, int)
{
    if (isBundle) return 0;
    const int32_t config = GetSampLibConfig(folder);
    if (config == 3) {
        m_lastError = wxS("The backup archive you have selected is corrupt.");
        return 1;
    }
    // The configurations must be equal, so a mismatch is refused in both directions. A backup from
    // OS version 84 build 400 has configuration 1 and is turned down by an instrument on OS
    // version 85, which has 2.
    if (config == m_sampLibConfig) return 0;
    m_lastError = wxS("The backup archive you have selected does not match the Samp Lib bank configuration of the "
                      "connected instrument.\n\nA converter is coming...");
    return 1;
}

}  // namespace Kivo::Product
