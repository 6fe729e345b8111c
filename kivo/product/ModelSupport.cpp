#include "kivo/product/ModelSupport.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/product/SoundCategories.h"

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

const TCategoryEntries kCategoriesTovin4 = {
    {9, "Piano Acoustic"}, {23, "Piano Electric"}, {7, "Organ/Acc"},     {2, "Wind/Brass"},
    {47, "Wind/Brass Solo"}, {11, "Strings"},      {48, "Strings Solo"}, {42, "Guitar/Plucked"},
    {3, "Tuned Perc"},     {13, "Choir/Vocal"},    {1, "Bass"},          {44, "Synth Bass"},
    {52, "Synth Brass"},   {6, "Synth Lead"},      {45, "Synth Classic"}, {46, "Synth Pad"},
    {51, "Synth Piano"},   {49, "Synth Strings"},  {30, "Seq/Arp"},      {50, "Mellotron"},
    {41, "Combi"},         {40, "Misc"},           {14, "User"},         {17, "<None>"},
};

const TCategoryEntries kCategoriesOrgan = {{18}, {20}, {19}, {26}, {17}};

void AddCategories(SPartition& partition, const TCategoryEntries& entries)
{
    for (const SCategoryEntry& e : entries)
        partition.AddCategory(e.m_code, e.m_name ? wxString(e.m_name) : GetProgramCategoryName(e.m_code));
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
    pedal->m_checks.InsertFront(CCheckOldPedalSounds());
    return pedal;
}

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

int32_t SPianoBankMap::Map(int32_t bank) const
{
    for (const auto& [from, to] : m_banks)
        if (from == bank) return to;
    return m_other;
}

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

bool NeedsTranscodeByExtension(const SPartition* sampLib, const wxString& localPath)
{
    return sampLib && sampLib->NeedsTranscode(wxFileName(localPath).GetExt());
}

bool NeedsTranscodeWithPeek(const SPartition* sampLib, const wxString& localPath)
{
    if (!NeedsTranscodeByExtension(sampLib, localPath)) return false;
    SSampleFilePeek peek;
    if (!GetSampleFilePeek().Peek(localPath, peek)) return false;
    return peek.m_format >= 1 && peek.m_format <= 4;
}

bool MoveSubFolder(const wxString& folder, const wxString& from, const wxString& to, wxString& error)
{
    const wxString source = folder + wxFileName::GetPathSeparator() + from;
    const wxString target = folder + wxFileName::GetPathSeparator() + to;
    if (!wxDirExists(source)) return true;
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
