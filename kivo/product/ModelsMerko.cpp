#include "kivo/product/ModelsMerko.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include "kivo/product/ModelPartitions.h"

namespace Kivo::Product {

namespace {

const SPianoBankMap kMerkoBanks = {{{1, 3}, {2, 2}, {3, 2}, {4, 4}, {5, 0}, {6, 1}, {7, 5}, {14, 3}, {15, 3}}, 3};
const SPianoBankMap kMerko2Banks = {{{1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 1}, {7, 5}, {14, 3}, {15, 3}}, 3};
const SPianoBankMap kMerko3Banks = {{{1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 0}, {6, 1}, {7, 5}, {14, 3}, {15, 3}}, 3};
const SPianoBankMap kMerko4Banks = {{{1, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 0}, {6, 1}, {7, 3}, {14, 4}, {15, 5}}, 4};
const SPianoBankMap kMerko56Banks = {{{1, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 0}, {6, 1}, {7, 3}, {14, 4}, {15, 4}}, 5};

const TLibraryRows kRowsMerko = {{{5, 16, 8, 0}, {6}, {3, 2, 14, 15}, {1}, {4}, {7}}};
const TLibraryRows kRowsMerko23 = {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4}, {7}}};
const TLibraryRows kRowsMerko56 = {{{5, 1}, {6}, {3, 2}, {4, 7}, {14, 15}, {16, 8, 0}}};

const TCategoryEntries kCategoriesMerko3 = {{21}, {22}, {23, "EPiano1"}, {24, "EPiano2"}, {25}, {14}, {17}};
const TCategoryEntries kCategoriesNimb = {{1}, {34}, {3},  {4},  {5},  {6},  {7},  {9},
                                          {8}, {32}, {11}, {13}, {14}, {15}, {16}, {17}};
const TCategoryEntries kCategoriesRibo2 = {{30}, {36}, {1},  {34}, {4},  {5},  {10}, {6},  {7}, {8},
                                           {3},  {9},  {35}, {11}, {12}, {13}, {37}, {14}, {17}};

SPartition* MakePianoV5OrV6(bool v6)
{
    return v6 ? static_cast<SPartition*>(new SPartitionPianoV6()) : new SPartitionPianoV5();
}

}  // namespace

CMerko::CMerko(const SCaps& caps) : CProductBase(wxS("Vask Merko"), caps), CTableConvert(&kMerkoBanks, ESampleBanks::kNone)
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

int CMerko::GetLibraryCategories(int mode, uint32_t key, TCategoryList& list)
{
    return AppendLibraryCategories(mode, key, list, kRowsMerko);
}

CMerko23Base::CMerko23Base(const wxString& name, const SCaps& caps, bool third)
    : CProductBase(name, caps), CTableConvert(third ? &kMerko3Banks : &kMerko2Banks, ESampleBanks::kNone)
{
    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    SPartition* piano = third ? MakePianoV5OrV6(caps.m_osVersion > 122) : new SPartitionPianoV5();
    AddPartition(piano);
    AddPartition(new SPartitionNative(wxS("Piano Pedal (Native)")));
    AddPartition(new SPartitionPedal());
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    SPartition* sampLib;
    if (third) {
        sampLib = new SPartitionSampLibV2();
        sampLib->m_categories = true;
    } else if (caps.m_osVersion < 117 || caps.m_build < 222) {
        sampLib = new SPartitionSampLibV1();
    } else {
        sampLib = new SPartitionSampLibV2();
    }
    AddPartition(sampLib);

    SPartition* program;
    if (third)
        program = new CPartitionProgramVM3(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vm3p")));
    else
        program = new CPartitionProgramVM2(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vm2p")));
    program->m_categories = false;
    program->SetBundleAndDependencies(MakeBundle(wxS("Program Bundle"), third ? wxS("vm3pbundle") : wxS("vm2pb")),
                                      SDependencyLayout(piano, sampLib, 1, 2, wxS("Slot"), 1));
    if (third) AddCategories(*program, kCategoriesMerko3);
    AddPartition(program);
    AddPartition(new SPartitionLive(CFileSpec(CTag(third ? "vm3l" : "vm2l"))));
    AddPartition(new SPartitionSettings(wxS("Settings"), CFileSpec(CTag(third ? "vm3s" : "vm2s"))));
}

int CMerko23Base::GetLibraryCategories(int mode, uint32_t key, TCategoryList& list)
{
    return AppendLibraryCategories(mode, key, list, kRowsMerko23);
}

CMerko2::CMerko2(const SCaps& caps) : CMerko23Base(wxS("Vask Merko 2"), caps, false)
{
    SetVersions(100, 120, kOpenVersion);
    SetBackup(wxS("vm2b"), wxS("Vask Merko 2 Backup"));
}

int CMerko2::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 28, 100}, {1, 28, 100}, {3, 21, 108}}, false);
}

int CreateMerko2(const SCaps& caps, CProductBase*& out)
{
    CProductBase* product = new CMerko2(caps);
    if ((caps.m_osVersion == 1 && caps.m_build == 1) || caps.m_osVersion >= product->GetMinVersion()) {
        out = product;
        return 0;
    }
    delete product;
    out = nullptr;
    return 2;
}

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

CMerko4::CMerko4(const SCaps& caps)
    : CProductBase(wxS("Vask Merko 4"), caps), CTableConvert(&kMerko4Banks, ESampleBanks::kNone)
{
    SetVersions(250, 250, kOpenVersion);
    SetBackup(wxS("vm4b"), wxS("Vask Merko 4 Backup"));
    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    SPartition* piano = MakePianoV5OrV6(caps.m_osVersion > 102);
    AddPartition(piano);
    AddPartition(new SPartitionNative(wxS("Pedal (Native)")));
    AddPartition(MakePedalWithOldSounds());
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    m_sampLib = new SPartitionSampLibV3();
    m_sampLib->AddTranscodeSpecV2();
    AddPartition(m_sampLib);
    auto* program = new SPartitionProgramVM4(CFileSpec(CTag("vm4p")));
    program->SetBundleAndDependencies(MakeBundle(wxS("Program Bundle"), wxS("vm4pbundle")),
                                      SDependencyLayout(piano, m_sampLib, 1, 2, wxS("Slot"), 1));
    AddCategories(*program, kCategoriesClassic);
    AddPartition(program);
    AddPartition(new SPartitionLive(CFileSpec(CTag("vm4l"))));
    AddPartition(new SPartitionSettings(wxS("Settings"), CFileSpec(CTag("vm4t"))));
    AddPartition(new SPartitionNative(wxS("E2P FFS")));
}

int CMerko4::SetKeyboardVariant(uint16_t variant)
{
    SetKeys(21, 108);
    return variant == 0 ? 0 : 5;
}

bool CMerko4::SupportsCurrentSampleFormat() const
{
    return m_productId.m_osVersion >= 215 && m_productId.m_build >= 283;
}

bool CMerko4::NeedsTranscode(const wxString& localPath) const { return NeedsTranscodeByExtension(m_sampLib, localPath); }

CMerko56Base::CMerko56Base(const wxString& name, const SCaps& caps, bool sixth)
    : CProductBase(name, caps), CTableConvert(&kMerko56Banks, ESampleBanks::kSampLib)
{
    SetVersions(100, 100, kOpenVersion);
    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    SPartition* piano = new SPartitionPianoV6();
    AddPartition(piano);
    AddPartition(new SPartitionNative(wxS("Pedal (Native)")));
    AddPartition(MakePedalWithOldSounds());
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    m_sampLib = new SPartitionSampLibV4();
    m_sampLib->AddTranscodeSpecV2();
    m_sampLib->AddTranscodeSpecV3();
    m_sampLib->m_bankMode = true;
    m_sampLib->m_categories = false;
    AddPartition(m_sampLib);
    SPartition* program;
    if (sixth)
        program = new SPartitionProgramVU2(CFileSpec(CTag("vm6p")));
    else
        program = new SPartitionProgramVM5(CFileSpec(CTag("vm5p")));
    program->SetBundleAndDependencies(MakeBundle(wxS("Program Bundle"), sixth ? wxS("vm6pbundle") : wxS("vm5pbundle")),
                                      SDependencyLayout(piano, m_sampLib, 2, 2, wxS("Slot"), 1));
    AddCategories(*program, kCategoriesModern);
    AddPartition(program);
    AddPartition(new SPartitionLive(CFileSpec(CTag(sixth ? "vm6l" : "vm5l"))));
    AddPartition(new SPartitionSettings(wxS("Settings"), CFileSpec(CTag(sixth ? "vm6t" : "vm5t"))));
    AddPartition(new SPartitionNative(wxS("E2P FFS")));
}

int CMerko56Base::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 21, 108}, {1, 28, 100}}, true);
}

int CMerko56Base::GetLibraryCategories(int mode, uint32_t key, TCategoryList& list)
{
    return AppendLibraryCategories(mode, key, list, kRowsMerko56);
}

bool CMerko56Base::NeedsTranscode(const wxString& localPath) const
{
    return NeedsTranscodeWithPeek(m_sampLib, localPath);
}

CMerko5::CMerko5(const SCaps& caps) : CMerko56Base(wxS("Vask Merko 5"), caps, false)
{
    SetBackup(wxS("vm5b"), wxS("Vask Merko 5 Backup"));
}

int CMerko5::CheckBackupContentVersion(bool isBundle, const wxString& folder, int)
{
    if (isBundle) return 0;
    const wxString sep = wxFileName::GetPathSeparator();
    if (!wxDirExists(folder + sep + wxS("Samp Lib") + sep + wxS("Samples"))) return 0;
    m_lastError = wxS("The backup archive you have selected does not match the Samp Lib bank configuration of the "
                      "connected instrument.\n\nMay the force be with you.");
    return 1;
}

CMerko6::CMerko6(const SCaps& caps) : CMerko56Base(wxS("Vask Merko 6"), caps, true)
{
    SetBackup(wxS("vm6b"), wxS("Vask Merko 6 Backup"));
}

CNimb::CNimb(const SCaps& caps) : CProductBase(wxS("Vask Zerk X6"), caps)
{
    SetVersions(100, 134, kOpenVersion);
    SetKeys(36, 84);
    SetBackup(wxS("vzxb"), wxS("Vask Zerk X6 Backup"));
    AddPerformancePartitions(*this, CTag("vzxp"), CTag("vzxs"), CTag("vzxt"), kCategoriesNimb);
}

int32_t CRibo2::SampLibConfigFor(uint32_t osVersion, uint32_t build)
{
    if (osVersion >= 85) return 2;
    if (build < 375) return 0;
    return build <= 443 ? 1 : 2;
}

CRibo2::CRibo2(const SCaps& caps)
    : CProductBase(wxS("Vask Ribo 2"), caps), CTableConvert(nullptr, ESampleBanks::kSampLib),
      m_sampLibConfig(SampLibConfigFor(caps.m_osVersion, caps.m_build))
{
    SetVersions(80, 100, kOpenVersion);
    SetKeys(36, 96);
    SetBackup(wxS("vr2b"), wxS("Vask Ribo 2 Backup"));

    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    m_sampLib = new SPartitionSampLibV3();
    m_sampLib->AddTranscodeSpecV2();
    if (m_sampLibConfig != 0) {
        m_sampLib->m_bankMode = true;
        m_sampLib->m_categories = false;
    }
    AddPartition(m_sampLib);

    if (m_sampLibConfig == 0) {
        auto* transient = new SPartitionSRibo(13, wxS("Transient"), wxS("file"), CFileSpec(wxS("vsmp3"), CTag("vsmp")));
        transient->m_checks.Clear();
        transient->m_anyFile = false;
        transient->m_backup = false;
        transient->m_hidden = true;
        transient->m_registerIndex = false;
        transient->m_remap = false;
        transient->m_listByLocation = false;
        transient->m_bankMode = false;
        transient->m_categories = false;
        transient->m_compareTimes = false;
        AddPartition(transient);
    }

    auto* program = new CPartitionProgramVR2(3, wxS("Program"), wxS("program"), CFileSpec(CTag("vr2p")));
    program->SetBundleAndDependencies(MakeBundle(wxS("Program Bundle"), wxS("vr2pbundle")),
                                      SDependencyLayout(m_sampLib, nullptr, 4, 1, wxS("Slot"), 1));
    AddCategories(*program, kCategoriesRibo2);
    AddPartition(program);
    AddPartition(new SPartitionLive(CFileSpec(CTag("vr2l"))));
    AddPartition(new SPartitionSettings(wxS("Settings"), CFileSpec(CTag("vr2s"))));
    AddPartition(new SPartitionNative(wxS("E2P FFS")));
}

int CRibo2::GetLibraryCategories(int mode, uint32_t key, TCategoryList& list)
{
    if (mode != 1) return 1;
    return AppendLibraryCategories(mode, key, list, TLibraryRows());
}

bool CRibo2::NeedsTranscode(const wxString& localPath) const { return NeedsTranscodeByExtension(m_sampLib, localPath); }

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
    if (!wxFileExists(path) || !GetLocalFileServices().LoadBackupMeta(path, values)) return 3;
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
    if (config == m_sampLibConfig) return 0;
    m_lastError = wxS("The backup archive you have selected does not match the Samp Lib bank configuration of the "
                      "connected instrument.\n\nA converter is coming...");
    return 1;
}

}  // namespace Kivo::Product
