/*
 * Holds the category, piano-bank and library tables of the models, and the helpers that assemble a
 * product from partitions. CTranscodingProduct does the whole assembly from one SSamplePianoModel:
 * sound partitions first, then the program that depends on them, then Live, Settings and the
 * native E2P partition. CConvertingProduct and CTableConvert use the tables to answer where a
 * sound belongs on another model. The remaining functions decide whether a product serves an OS
 * version, whether a sample file needs transcoding, and move folders on disk.
 */
#include "kivo/product/ModelSupport.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/product/ModelPartitions.h"
#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Product {

const TCategoryEntries kCategoriesSarvel3 = {
    {18}, {19}, {20}, {21}, {22}, {23, "EPiano1"}, {24, "EPiano2"}, {25}, {14}, {17},
};

const TCategoryEntries kCategoriesClassic = {
    {0},  {1},  {27}, {30}, {4},  {5},  {21}, {28}, {6},  {7},           {8},
    {10}, {11}, {12}, {22}, {13}, {2},  {14}, {17}, {23, "EPiano1"}, {24, "EPiano2"},
};

const TCategoryEntries kCategoriesModern = {
    {36}, {1},  {34}, {27}, {21}, {28}, {6},  {38}, {7},
    {8},  {10}, {11}, {12}, {22}, {37}, {14}, {17}, {24, "Electric Piano"},
    {23, "Digital Piano"}, {5, "Effects"}, {13, "Choir"}, {3, "Percussion Tuned"},
};

const TCategoryEntries kCategoriesSarvel7 = {
    {9, "Piano Acoustic"}, {23, "Piano Electric"}, {7, "Organ/Acc"},     {2, "Wind/Brass"},
    {47, "Wind/Brass Solo"}, {11, "Strings"},      {48, "Strings Solo"}, {42, "Guitar/Plucked"},
    {3, "Tuned Perc"},     {13, "Choir/Vocal"},    {1, "Bass"},          {44, "Synth Bass"},
    {52, "Synth Brass"},   {6, "Synth Lead"},      {45, "Synth Classic"}, {46, "Synth Pad"},
    {51, "Synth Piano"},   {49, "Synth Strings"},  {50, "Mellotron"},    {41, "Combi"},
    {40, "Misc"},          {14, "User"},           {17, "<None>"},
};

// The Sarvel 7 list and "Seq/Arp"; the partitions sort their categories, so where it goes does not show.
const TCategoryEntries kCategoriesTovin4 = [] {
    // Copies a table defined earlier in this file. Initialisation within one file follows the
    // order of definition, so this one must stay below kCategoriesSarvel7.
    TCategoryEntries entries = kCategoriesSarvel7;
    entries.push_back({30, "Seq/Arp"});
    return entries;
}();

const TCategoryEntries kCategoriesOrgan = {{18}, {20}, {19}, {26}, {17}};

// Each pair is source bank and target bank, and the number after the list serves every bank not
// listed: here bank 7 goes to 5 and bank 9 to 3. Several sources may share a target, so a map
// cannot be reversed.
const SPianoBankMap kPianoBanksSarvel5 = {
    {{1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 0}, {6, 1}, {7, 5}, {14, 3}, {15, 3}}, 3};
const SPianoBankMap kPianoBanksSarvel6 = {
    {{1, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 0}, {6, 1}, {7, 3}, {14, 4}, {15, 5}}, 4};
const SPianoBankMap kPianoBanksModern = {
    {{1, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 0}, {6, 1}, {7, 3}, {14, 4}, {15, 4}}, 5};

// The row position is the key, so the order of the rows matters: key 3 gives 14 and 15 here but 4
// and 7 in the modern table.
const TLibraryRows kLibraryRowsSarvel5 = {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4}, {7}}};
const TLibraryRows kLibraryRowsModern = {{{5, 1}, {6}, {3, 2}, {4, 7}, {14, 15}, {16, 8, 0}}};

// An entry without its own name gets the general name for its code; a given name replaces that for
// this model only.
void AddCategories(SPartition& partition, const TCategoryEntries& entries)
{
    for (const SCategoryEntry& e : entries)
        partition.AddCategory(e.m_code, wxString(e.m_name ? std::string(e.m_name) : GetProgramCategoryName(e.m_code)));
}

SBundleInfo MakeBundle(const wxString& name, const wxString& extension)
{
    SBundleInfo bundle;
    bundle.m_hasBundle = true;
    bundle.m_name = name;
    bundle.m_extension = extension;
    return bundle;
}

SPartition* MakePedalWithOldSounds()
{
    auto* pedal = new SPartitionPedal();
    // Goes to the front, ahead of the status and count checks that the constructors added.
    pedal->m_checks.InsertFront(CCheckOldPedalSounds());
    return pedal;
}

SPartition* MakePianoV5OrV6(bool v6)
{
    return v6 ? static_cast<SPartition*>(new SPartitionPianoV6()) : new SPartitionPianoV5();
}

SPartition* MakeSampLibV1OrV2(const SCaps& caps, uint32_t fromOsVersion, uint32_t fromBuild)
{
    if (caps.m_osVersion >= fromOsVersion && caps.m_build >= fromBuild) return new SPartitionSampLibV2();
    return new SPartitionSampLibV1();
}

// Starts from a ROM partition and resets its flags by hand, since the constructor has switched
// m_categories on. The status and non-empty checks from the constructors remain.
SPartition* MakeHiddenWaves(const wxString& name)
{
    auto* waves = new SPartitionSRibo(13, name, wxS("file"), CFileSpec(wxS("vsmp3"), CTag("vsmp")));
    waves->m_anyFile = waves->m_backup = waves->m_registerIndex = waves->m_remap = false;
    waves->m_hidden = true;
    waves->m_listByLocation = waves->m_bankMode = waves->m_categories = waves->m_compareTimes = false;
    return waves;
}

// Gives the program its bundle, dependencies and categories before adding it to the product. The
// layout may point at other partitions, so those must have been created by then.
void AddBundledProgram(CProductBase& product, SPartition* program, const wxString& bundleExtension,
                       const SDependencyLayout& layout, const TCategoryEntries& categories)
{
    program->SetBundleAndDependencies(MakeBundle(wxS("Program Bundle"), bundleExtension), layout);
    AddCategories(*program, categories);
    product.AddPartition(program);
}

void AddLiveAndSettings(CProductBase& product, const CTag& liveType, const CTag& settingsType, bool e2pFfs)
{
    product.AddPartition(new SPartitionLive(CFileSpec(liveType)));
    product.AddPartition(new SPartitionSettings(wxS("Settings"), CFileSpec(settingsType)));
    if (e2pFfs) product.AddPartition(new SPartitionNative(wxS("E2P FFS")));
}

// Performances and programs share one category list and have empty dependency layouts. The bundle
// extension comes from the type tag: a tag "abcd" would give "abcdbundle".
void AddPerformancePartitions(CProductBase& product, const CTag& performanceType, const CTag& programType,
                              const CTag& settingsType, const TCategoryEntries& categories)
{
    auto* performance = new SPartitionUserE2P(3, wxS("Performance"), wxS("performance"), CFileSpec(performanceType));
    performance->SetBundleAndDependencies(
        MakeBundle(wxS("Performance Bundle"), performanceType.ToString() + wxS("bundle")), SDependencyLayout());
    AddCategories(*performance, categories);
    product.AddPartition(performance);

    auto* program = new SPartitionProgram(CFileSpec(programType));
    program->SetBundleAndDependencies(MakeBundle(wxS("Program Bundle"), programType.ToString() + wxS("bundle")),
                                      SDependencyLayout());
    AddCategories(*program, categories);
    product.AddPartition(program);

    product.AddPartition(new SPartitionSettings(wxS("Settings"), CFileSpec(settingsType)));
}

// The first pair with a matching source decides.
int32_t SPianoBankMap::Map(int32_t bank) const
{
    for (const auto& [from, to] : m_banks)
        if (from == bank) return to;
    return m_other;
}

// Returns 0 when a new place was worked out, and 1 when no rule applies, in which case both
// outputs are left untouched. Pianos keep their location and change only the bank. Samples get
// their bank from the category, not from the old bank.
int32_t CTableConvert::Convert(const CTag& type, int32_t streamKind, int32_t category, int32_t bank,
                               int32_t location, int32_t* newBank, int32_t* newLocation)
{
    if (m_pianoBanks && (streamKind == 1 || streamKind == 2) && IsConvertedPianoType(type)) {
        *newBank = MapPianoBank(bank);
        *newLocation = location;
        return 0;
    }
    const ESampleBanks search = GetSampleBanks();
    if (search != ESampleBanks::kNone && streamKind == 1 && type == CTag("vsmp")) {
        int32_t cat;
        uint8_t sub;
        // The subcategory comes out unsigned, so the -1 wildcard of the bank searches is never
        // used from here. Category 9 with subcategory 3 leads to bank 15 in all three searches.
        SplitCategoryCode(static_cast<uint32_t>(category), cat, sub);
        uint32_t target;
        switch (search) {
        case ESampleBanks::kLibrary: target = FindLibraryBank(cat, sub); break;
        case ESampleBanks::kSampLib24: target = FindSampLibBank24(cat, sub); break;
        default: target = FindSampLibBank(cat, sub); break;
        }
        *newBank = static_cast<int32_t>(target);
        *newLocation = *newBank == bank ? location : -1;
        return 0;
    }
    return 1;
}

// The library rows are kept by pointer, so they must outlive the product. Null is allowed and
// leaves the answer to CProductBase.
CConvertingProduct::CConvertingProduct(const wxString& name, const SCaps& caps, const SPianoBankMap* pianoBanks,
                                       ESampleBanks sampleBanks, const TLibraryRows* libraryRows)
    : CProductBase(name, caps), CTableConvert(pianoBanks, sampleBanks), m_libraryRows(libraryRows)
{
}

int CConvertingProduct::GetLibraryCategories(int mode, uint32_t key, TCategoryList& list)
{
    if (!m_libraryRows) return CProductBase::GetLibraryCategories(mode, key, list);
    return AppendLibraryCategories(mode, key, list, *m_libraryRows);
}

// Needs a model with a category table, which is dereferenced without a test.
CTranscodingProduct::CTranscodingProduct(const SSamplePianoModel& model, const SCaps& caps)
    : CConvertingProduct(model.m_name, caps, model.m_pianoBanks, model.m_sampleBanks, model.m_libraryRows)
{
    SetVersions(model.m_minVersion, model.m_recommendedVersion, kOpenVersion);
    SetBackup(model.m_backupExtension, model.m_backupTitle);
    SetCurrentSampleFormatFrom(model.m_currentFormatOs, model.m_currentFormatBuild);

    // The limit itself still counts as V5: with a limit of 200, version 200 gets the V5 partition
    // and 201 the V6 one.
    SPartition* piano = MakePianoV5OrV6(static_cast<int64_t>(caps.m_osVersion) > model.m_pianoV5UpToOs);
    // Must come before the program is added, because this call sets m_sampLib, which the
    // dependency layout below reads.
    AddSoundPartitions(piano, model.m_sampLib);
    m_program = model.m_makeProgram(CFileSpec(CTag(model.m_programType)));
    AddBundledProgram(*this, m_program, model.m_bundleExtension,
                      SDependencyLayout(piano, m_sampLib, model.m_programSlots, 2, wxS("Slot"), 1), *model.m_categories);
    AddLiveAndSettings(*this, CTag(model.m_liveType), CTag(model.m_settingsType), true);
}

bool CTranscodingProduct::SupportsCurrentSampleFormat() const
{
    return m_productId.m_osVersion >= m_currentFormatOs && m_productId.m_build >= m_currentFormatBuild;
}

// MakeSampLib chooses the method: a V4 library looks inside the file, a V3 library goes by the
// extension alone.
bool CTranscodingProduct::NeedsTranscode(const wxString& localPath) const
{
    return m_peekSamples ? NeedsTranscodeWithPeek(m_sampLib, localPath) : NeedsTranscodeByExtension(m_sampLib, localPath);
}

void CTranscodingProduct::SetCurrentSampleFormatFrom(uint32_t osVersion, uint32_t build)
{
    m_currentFormatOs = osVersion;
    m_currentFormatBuild = build;
}

// Besides returning the partition it sets m_sampLib and m_peekSamples, which NeedsTranscode relies
// on later. Each kind also gets transcode specs for the older formats: V2 for a V3 library, V2 and
// V3 for a V4 library.
SPartition* CTranscodingProduct::MakeSampLib(ESampLibKind kind)
{
    m_peekSamples = kind == ESampLibKind::kV4;
    if (kind == ESampLibKind::kV3) {
        m_sampLib = new SPartitionSampLibV3();
        m_sampLib->AddTranscodeSpecV2();
    } else {
        m_sampLib = new SPartitionSampLibV4();
        m_sampLib->AddTranscodeSpecV2();
        m_sampLib->AddTranscodeSpecV3();
        // Reverses what the sample-library constructors set, so a V4 library here works by banks
        // and not by categories.
        m_sampLib->m_bankMode = true;
        m_sampLib->m_categories = false;
    }
    return m_sampLib;
}

// Puts a native partition directly before each sound partition, in the order piano, pedal,
// samples.
void CTranscodingProduct::AddSoundPartitions(SPartition* piano, ESampLibKind kind)
{
    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    AddPartition(piano);
    AddPartition(new SPartitionNative(wxS("Pedal (Native)")));
    AddPartition(MakePedalWithOldSounds());
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    AddPartition(MakeSampLib(kind));
}

// Version 1 with build 1 acts as a marker and not as a low version number, which is why
// ServesOsVersion can let it past the minimum.
bool IsNewestIdentity(const SCaps& caps) { return caps.m_osVersion == 1 && caps.m_build == 1; }

bool ServesOsVersion(const CProductBase& product, const SCaps& caps, bool newestPasses)
{
    if (newestPasses && IsNewestIdentity(caps)) return true;
    return caps.m_osVersion >= product.GetMinVersion();
}

// Takes ownership of product, which must not be null. If the version is served, out receives it
// and 0 is returned; otherwise it is deleted, out becomes null and the result is 2, so the caller
// must go on with out and not with the pointer it passed in.
int KeepIfServed(CProductBase* product, const SCaps& caps, bool newestPasses, CProductBase*& out)
{
    if (ServesOsVersion(*product, caps, newestPasses)) {
        out = product;
        return 0;
    }
    delete product;
    out = nullptr;
    return 2;
}

SCaps QueryCaps(int32_t modelId, uint32_t osVersion, uint32_t build)
{
    SCaps caps;
    caps.m_modelId = modelId;
    caps.m_osVersion = osVersion;
    caps.m_build = build;
    return caps;
}

// A null partition means nothing to transcode. GetExt leaves out the dot, so "a.vsmp3" is looked
// up as "vsmp3".
bool NeedsTranscodeByExtension(const SPartition* sampLib, const wxString& localPath)
{
    return sampLib && sampLib->NeedsTranscode(wxFileName(localPath).GetExt());
}

// Tests the extension first, so that only candidate files are opened. A file that cannot be
// peeked, or whose format lies outside 1 to 4, counts as not needing transcoding.
bool NeedsTranscodeWithPeek(const SPartition* sampLib, const wxString& localPath)
{
    if (!NeedsTranscodeByExtension(sampLib, localPath)) return false;
    SSampleFilePeek peek;
    if (!GetSampleFilePeek().Peek(localPath, peek)) return false;
    return peek.m_format >= 1 && peek.m_format <= 4;
}

// Returns false with error filled in if a step fails.
bool MoveSubFolder(const wxString& folder, const wxString& from, const wxString& to, wxString& error)
{
    const wxString source = folder + wxFileName::GetPathSeparator() + from;
    const wxString target = folder + wxFileName::GetPathSeparator() + to;
    // A missing source is not an error: there is nothing to move, and an existing target stays as
    // it is.
    if (!wxDirExists(source)) return true;
    // The old target goes first, with all its contents, because a rename cannot replace a folder
    // that still holds files.
    if (wxDirExists(target) && !wxFileName::Rmdir(target, wxPATH_RMDIR_RECURSIVE)) {
        error = wxString::Format(wxS("Unable to replace the folder \"%s\"."), target);
        return false;
    }
    if (!wxRenameFile(source, target, true)) {
        error = wxString::Format(wxS("Unable to rename the folder \"%s\" to \"%s\"."), source, target);
        return false;
    }
    return true;
}

}  // namespace Kivo::Product
