/*
 * Builds the product objects of the Tovin pianos and picks the right class for the first
 * generation. CreateTovin and the version limits in the constructors divide the OS versions
 * between the classes, and the derived constructors then adjust the piano partition that
 * CTovinBase has added. The Tovin 2 keeps its content version and the target of piano bank 3 in
 * step, and converts older backups to match. The Tovin 3 renames two piano banks on some keyboard
 * variants through a relay that outlives the product. The constructors create piano and sample
 * partitions first, because programs and presets depend on them.
 */
#include "kivo/product/ModelsTovin.h"

#include "kivo/product/ModelPartitions.h"
#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Product {

namespace {

const SPianoBankMap kTovinBanks = {{{0, 0}, {1, 5}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 2}, {8, 5}}, 0};
// Bank 3 of the Tovin 2 depends on the content version (see MapPianoBank).
const SPianoBankMap kTovin2Banks = {{{0, 3}, {1, 0}, {2, 2}, {4, 4}, {5, 0}, {6, 1}, {7, 5}, {8, 3}}, 3};
const SPianoBankMap kTovin3Banks = {
    {{0, 4}, {1, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 0}, {6, 1}, {7, 3}, {8, 4}, {14, 4}, {15, 5}, {16, 5}}, 4};
// The first number of a pair is looked up and the second is the result. Compared with the Tovin 3,
// the entries for 0, 8 and 15 change: 0 and 8 go to 5 instead of 4, and 15 goes to 4 instead of 5.
const SPianoBankMap kTovin4Banks = {
    {{0, 5}, {1, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 0}, {6, 1}, {7, 3}, {8, 5}, {14, 4}, {15, 4}, {16, 5}}, 5};

const TLibraryRows kRowsTovin = {{{3, 2, 14, 15, 16, 8, 0}, {3, 2, 14, 15, 16, 8, 0}, {4, 7}, {5}, {6}, {1}}};

const wxString kOldProgramsTip(wxS("Tip: You have programs older than version %d in this instrument.\nTo enable the new "
                                   "features such as Bundles, Substitute, Relink and Info, please convert."));

// Synth presets of the Tovin 3 keep their categories in the order they were added.
class CSynthPreset : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    void SortCategories() override {}
};

// Forwards the descriptor of the file manager's piano partition to the Tovin 3
// that attached it, and to nobody once that product is gone: the partition keeps
// the relay's address, which stays valid for the whole run.
class CPostInfoRelay final : public IPostInfoHook {
public:
    void OnPartitionInfo(IPartitionDescriptor& descriptor) override
    {
        if (m_target) m_target->OnPartitionInfo(descriptor);
    }
    // Not owned. OnPartitionList of a Tovin 3 sets it and the destructor clears it. There is one
    // slot, so the product that attached last receives the descriptor.
    IPostInfoHook* m_target = nullptr;
};

// Never destroyed: a product destroyed during the program's exit still detaches from it.
CPostInfoRelay& GetPostInfoRelay()
{
    static CPostInfoRelay* const relay = new CPostInfoRelay();
    return *relay;
}

}  // namespace

// Adds the partitions common to the first generation with both piano file types accepted. The
// derived constructors run afterwards and restrict the piano type, its versions or the index
// registration.
CTovinBase::CTovinBase(const wxString& name, const SCaps& caps)
    : CConvertingProduct(name, caps, &kTovinBanks, ESampleBanks::kNone, &kRowsTovin), m_pianoTypeA("vpno"),
      m_pianoTypeB("vsp")
{
    SetBackup(wxS("vtb"), wxS("Vask Tovin Backup"));
    AddPartition(new SPartitionNative(wxS("Native (FFS)")));
    auto* piano = new SPartitionPiano(CFileSpec(wxS("vpno"), CTag("vpno")));
    piano->m_fileSpecs.Add(CFileSpec(wxS("vsp"), CTag("vsp")));
    piano->m_registerIndex = true;
    // The table swaps the two halves of six entries: 0 becomes 3 and 3 becomes 0, so applying it
    // twice gives the starting number again.
    static const int32_t remap[6] = {3, 4, 5, 0, 1, 2};
    piano->SetRemapTable(remap);
    AddPartition(piano);
    auto* program = new SPartitionProgram(CFileSpec(CTag("vtpg")));
    program->m_categories = false;
    AddPartition(program);
    auto* synth = new SPartitionUserE2P(4, wxS("Synth"), wxS("synth program"), CFileSpec(CTag("vts")));
    synth->m_categories = false;
    AddPartition(synth);
}

void CTovinBase::AcceptPianoV4AndV5()
{
    // Relies on the base constructor having added a partition named "Piano"; the result is used
    // without a null test.
    FindPartition(wxS("Piano"))->m_registerIndex = false;
    SetFileSpecVersionRange(wxS("Piano"), wxS("vpno"), 400, 599, wxS("4.x or 5.x"));
}

void CTovinBase::AcceptPianoV4(uint32_t noRegisterIndexFrom)
{
    const uint32_t os = m_productId.m_osVersion;
    // The all-ones version is excluded explicitly, because as an unsigned number it would pass the
    // comparison and switch the registration off. With a limit of 412, OS 411 keeps it and 412
    // drops it.
    if (os != 0xFFFFFFFFu && os >= noRegisterIndexFrom) FindPartition(wxS("Piano"))->m_registerIndex = false;
    SetFileSpecVersionRange(wxS("Piano"), wxS("vpno"), 400, 499, kVersion4x);
}

CTovin::CTovin(const SCaps& caps) : CTovinBase(wxS("Vask Tovin"), caps)
{
    SetVersions(500, 508, kOpenVersion);
    AcceptPianoV4AndV5();
}

CTovinEX::CTovinEX(const SCaps& caps) : CTovinBase(wxS("Vask Tovin EX"), caps)
{
    SetVersions(550, 608, kOpenVersion);
    AcceptPianoV4AndV5();
}

CTovin_PreVPNOv5::CTovin_PreVPNOv5(const SCaps& caps) : CTovinBase(wxS("Vask Tovin"), caps)
{
    // Ends right below the 500 at which CTovin starts, so the ranges join without a gap. The EX
    // classes meet in the same way at 549 and 550.
    SetVersions(400, 420, 499);
    AcceptPianoV4(412);
}

CTovinEX_PreVPNOv5::CTovinEX_PreVPNOv5(const SCaps& caps) : CTovinBase(wxS("Vask Tovin EX"), caps)
{
    SetVersions(400, 516, 549);
    AcceptPianoV4(510);
}

CTovinPreV400::CTovinPreV400(const SCaps& caps) : CTovinBase(wxS("Vask Tovin"), caps)
{
    // No recommended version of its own: the minimum stands for it.
    SetVersions(312, 312, 399);
    const CFileSpec piano(wxS("vpno"), CTag("vpno"));
    // The base constructor added vpno as a piano type, and these OS versions are to see vsp alone.
    // The two type members below are changed as well, so that neither still names vpno.
    for (auto& entry : m_partitions) entry.second->m_fileSpecs.Remove(piano);
    m_pianoTypeA = CTag("vsp");
    m_pianoTypeB = CTag("XXXX");
}

int CreateTovin(const SCaps& caps, CProductBase*& out)
{
    const bool newest = IsNewestIdentity(caps);
    CProductBase* product = nullptr;
    if (caps.m_modelId == 3) {
        // These limits repeat the minimum versions set in the constructors and have to change
        // together with them. OS 450 on model 3 gives CTovin_PreVPNOv5, while 311 matches no
        // branch and leaves product null.
        if (newest || caps.m_osVersion >= 500)
            product = new CTovin(caps);
        else if (caps.m_osVersion >= 400)
            product = new CTovin_PreVPNOv5(caps);
        else if (caps.m_osVersion >= 312)
            product = new CTovinPreV400(caps);
    } else if (caps.m_modelId == 8) {
        // The EX has no class below 400, so OS 350 is too old here although model 3 would still be
        // served.
        if (newest || caps.m_osVersion >= 550)
            product = new CTovinEX(caps);
        else if (caps.m_osVersion >= 400)
            product = new CTovinEX_PreVPNOv5(caps);
    } else {
        out = nullptr;
        return 1;
    }
    out = product;
    // When no class matched, out has been set to null and the result is 2; a foreign model gives
    // null and 1.
    return product ? 0 : 2;
}

bool GetTovinVersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended)
{
    // The all-ones OS version stands in for a real instrument, since the range is read from the
    // classes and not from a connected device. For other models the outputs are left as they were.
    const SCaps caps = QueryCaps(modelId, 0xFFFFFFFFu, 0);
    if (modelId == 3)
        GetClassVersionRange<CTovinPreV400, CTovin>(caps, lowest, recommended);
    else if (modelId == 8)
        GetClassVersionRange<CTovinEX_PreVPNOv5, CTovinEX>(caps, lowest, recommended);
    else
        return false;
    return true;
}

bool IsTovin3VariantSupported(uint32_t) { return true; }

CTovin2::CTovin2(const SCaps& caps)
    : CConvertingProduct(wxS("Vask Tovin 2"), caps, &kTovin2Banks, ESampleBanks::kNone, &kLibraryRowsSarvel5)
{
    SetVersions(100, 300, kOpenVersion);
    const uint32_t variant = caps.m_keyboardVariant;
    // Variants 4 to 6 are the EX keyboards, whose backups have a type of their own; any other
    // value falls back to the plain Tovin 2 type.
    if (variant == 4 || variant == 5 || variant == 6)
        SetBackup(wxS("vt2exb"), wxS("Vask Tovin 2 EX Backup"));
    else
        SetBackup(wxS("vt2b"), wxS("Vask Tovin 2 Backup"));

    const bool ft7 = caps.m_ftVersion >= 7;
    AddPartition(new SPartitionNative(wxS("Piano (Native)")));
    // The branches create different classes, and the cast gives the conditional the common type
    // SPartition*. OS 228 still gets V5, 229 gets V6.
    SPartition* piano = caps.m_osVersion > 228 ? static_cast<SPartition*>(new CPartitionPnoV6()) : new CPartitionPnoV5();
    AddPartition(piano);
    AddPartition(new SPartitionNative(wxS("Pedal (Native)")));
    if (ft7) AddPartition(MakePedalWithOldSounds());
    AddPartition(new SPartitionNative(wxS("Samp Lib (Native)")));
    SPartition* sampLib = MakeSampLibV1OrV2(caps, 173, 771);
    sampLib->m_categories = caps.m_osVersion >= 172 && caps.m_build >= 768;
    AddPartition(sampLib);

    auto* program = new CPartitionProgramVT2(2, wxS("Program"), wxS("program"), CFileSpec(CTag("vt2p")));
    auto* synth = new SPartitionUserE2P(4, wxS("Synth"), wxS("synth program"), CFileSpec(CTag("vt2s")));
    synth->m_categories = false;
    // Below feature version 7 the program and synth partitions are added too, but without tip,
    // conversion limit or bundle. The number 6 appears in the check, its text and the conversion
    // limit, and these must agree.
    if (ft7) {
        const CCheckFileVersion tip(6, wxString::Format(kOldProgramsTip, 6));
        program->m_checks.Add(tip);
        program->m_convertBelowVersion = 6;
        program->SetBundleAndDependencies(MakeBundle(wxS("Program Bundle"), wxS("vt2pb")),
                                          SDependencyLayout(piano, sampLib, 2, 2, wxS("Slot"), 1));
        synth->m_checks.Add(tip);
        synth->m_convertBelowVersion = 6;
        // A synth program depends on the sample library alone, whereas the program above needs the
        // piano as well.
        synth->SetBundleAndDependencies(MakeBundle(wxS("Synth Program Bundle"), wxS("vt2synthpb")),
                                        SDependencyLayout(sampLib, nullptr, 1, 1, wxS("Slot"), 1));
    }
    AddCategories(*program, kCategoriesClassic);
    AddCategories(*synth, kCategoriesClassic);
    AddPartition(program);
    AddPartition(synth);
    AddLiveAndSettings(*this, CTag("vt2l"), CTag("vt2y"), false);
}

int CTovin2::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant,
                         {{1, 29, 101}, {4, 29, 101}, {5, 29, 101}, {2, 27, 103}, {3, 21, 108}, {6, 21, 108}}, false);
}

bool CTovin2::IsContentVersionSupported(int version) const
{
    // A product at content version 1 also reads version 0, but one at 0 does not read 1. With any
    // other content version of its own it accepts none.
    if (m_contentVersion == 1) return version == 0 || version == 1;
    if (m_contentVersion == 0) return version == 0;
    return false;
}

void CTovin2::SetContentVersion(int version)
{
    m_contentVersion = version;
    // Set together with the version because MapPianoBank reads this copy. Assigning
    // m_contentVersion directly would leave bank 3 on its former target: 3 for version 0, 2 for
    // any other.
    m_bank3Target = version != 0 ? 2 : 3;
}

// Bank 3 is handled before the table lookup because kTovin2Banks has no entry for it.
int32_t CTovin2::MapPianoBank(int32_t bank) const { return bank == 3 ? m_bank3Target : m_pianoBanks->Map(bank); }

int CTovin2::CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion)
{
    if (isBundle || archiveContentVersion == m_contentVersion) return 0;
    // An archive of version 0 comes from the time when bank 3 led to 3 and not to 2, so its
    // locations are reassigned in the unpacked folder before it can be used. A failure there gives
    // 2, which differs from the 1 for an unsuitable version.
    if (archiveContentVersion == 0 && m_contentVersion == 1) return ReassignWurlitzerLocations(folder) ? 0 : 2;
    m_lastError = wxS("The backup archive you have selected was created with a more recent Vask Tovin 2 OS version "
                      "than you have installed.\n\nTo use this backup archive, please update your Vask Tovin 2 OS.") +
                  GetDownloadSentence();
    return 1;
}

CTovin3::CTovin3(const SCaps& caps)
    : CTranscodingProduct(wxS("Vask Tovin 3"), caps, &kTovin3Banks, ESampleBanks::kNone, &GetSharedLibraryRows())
{
    SetVersions(250, 254, kOpenVersion);
    SetBackup(wxS("vt3b"), wxS("Vask Tovin 3 Backup"));
    SetCurrentSampleFormatFrom(226, 0);
    const uint32_t variant = caps.m_keyboardVariant;
    // OnPartitionList reads this flag later to decide whether the piano banks need other labels.
    m_relabelPianoBanks = variant == 3 || variant == 4 || variant == 5;

    SPartition* piano = MakePianoV5OrV6(caps.m_osVersion > 160);
    // Has to come before the program and synth partitions, which take m_sampLib as a dependency.
    AddSoundPartitions(piano, ESampLibKind::kV3);

    SPartition* sribo = MakeHiddenWaves(wxS("SRibo"));
    sribo->m_checks.Add(CCheckFileCnt(wxS("SRibo file"), 8));
    sribo->m_checks.Add(CCheckFileStatus(wxS("SRibo file")));
    AddPartition(sribo);

    auto* program = new CPartitionPagedVT3(3, wxS("Program"), wxS("program"), CFileSpec(CTag("vt3f")));
    // OS 140 is the last with the old numbering; from 141 on the value is 0.
    program->m_oldNumbering = caps.m_osVersion <= 140 ? 1 : 0;
    AddBundledProgram(*this, program, wxS("vt3fb"), SDependencyLayout(piano, m_sampLib, 2, 2, wxS("Slot"), 1),
                      kCategoriesClassic);

    auto* song = new SPartitionUserE2P(7, wxS("Song"), wxS("song"), CFileSpec(CTag("vt3s")));
    song->SetBundleAndDependencies(MakeBundle(wxS("Song Bundle"), wxS("vt3sbundle")),
                                   SDependencyLayout(program, nullptr, 5, 1, wxS("Program"), 0));
    song->m_categories = false;
    AddPartition(song);

    auto* synth = new CSynthPreset(4, wxS("Synth"), wxS("synth preset"), CFileSpec(CTag("vt3y")));
    synth->m_categories = true;
    // The categories appear in the order of this loop, because SortCategories of CSynthPreset does
    // nothing.
    for (auto i = SoundCategoryIndex::Begin(); i != SoundCategoryIndex::End(); ++i) {
        const SCategoryPair pair = i.GetCategory();
        synth->AddCategory(static_cast<int32_t>(MakeCategoryCode(pair.m_category, pair.m_subCategory)),
                           wxString::FromAscii(FormatCategoryLong(pair.m_category, pair.m_subCategory, false).c_str()));
    }
    synth->SetBundleAndDependencies(MakeBundle(wxS("Synth Bundle"), wxS("vt3synthpb")),
                                    SDependencyLayout(m_sampLib, nullptr, 1, 1, wxS("Slot"), 1));
    AddPartition(synth);
    AddLiveAndSettings(*this, CTag("vt3l"), CTag("vt3t"), true);
}

CTovin3::~CTovin3()
{
    // Detach: the file manager's piano partition may outlive this product.
    CPostInfoRelay& relay = GetPostInfoRelay();
    // Cleared only if it still points here. If a second Tovin 3 has attached since, destroying the
    // first must not cut off the second.
    if (relay.m_target == this) relay.m_target = nullptr;
}

int CTovin3::SetKeyboardVariant(uint16_t variant)
{
    // Variants 3 to 5 repeat the key ranges of 0 to 2; what sets them apart is the relabelling of
    // the piano banks.
    return ApplyKeyTable(variant, {{0, 29, 101}, {1, 29, 101}, {3, 29, 101}, {4, 29, 101}, {2, 21, 108}, {5, 21, 108}},
                         true);
}

void CTovin3::OnPartitionList(const IPartitionList& list)
{
    // Done for all variants, and therefore before the early return for those that keep their
    // labels.
    ArrangePartitions(list);
    if (!m_relabelPianoBanks) return;
    const int32_t count = list.GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        if (list.GetPartitionName(i) == wxS("Piano")) {
            CPostInfoRelay& relay = GetPostInfoRelay();
            // The target is set before the hook is registered, so a descriptor delivered at once
            // already reaches this product. The relay is registered in place of this object
            // because the list may hold the address for longer than the product lives.
            relay.m_target = this;
            list.SetPostInfoHook(i, &relay);
            break;
        }
    }
}

// Called by the relay once OnPartitionList has attached it, which happens for variants 3 to 5;
// other variants keep the labels they have.
void CTovin3::OnPartitionInfo(IPartitionDescriptor& descriptor)
{
    descriptor.SetBankLabel(3, wxS("Clav"));
    descriptor.SetBankLabel(5, wxS("Misc"));
}

CTovin4::CTovin4(const SCaps& caps)
    : CTranscodingProduct(wxS("Vask Tovin 4"), caps, &kTovin4Banks, ESampleBanks::kLibrary, &kLibraryRowsModern)
{
    SetVersions(90, 100, kOpenVersion);
    SetBackup(wxS("vt4b"), wxS("Vask Tovin 4 Backup"));

    SPartition* piano = new SPartitionPianoV6();
    AddSoundPartitions(piano, ESampLibKind::kV4);

    auto* program = new CPartitionPagedVT4(3, wxS("Program"), wxS("program"), CFileSpec(CTag("vt4p")));
    program->m_oldNumbering = 0;
    program->SetBundle(MakeBundle(wxS("Program Bundle"), wxS("vt4pbundle")));
    // The dependencies are added one by one, two on the piano and three on the sample library.
    // They alternate up to Synth B, and Synth C follows without a piano partner.
    program->AddDependency(*piano, wxS("Piano A"));
    program->AddDependency(*m_sampLib, wxS("Synth A"));
    program->AddDependency(*piano, wxS("Piano B"));
    program->AddDependency(*m_sampLib, wxS("Synth B"));
    program->AddDependency(*m_sampLib, wxS("Synth C"));
    AddCategories(*program, kCategoriesTovin4);
    AddPartition(program);

    auto* synth = new SPartitionUserE2P(4, wxS("Synth Preset"), wxS("synth preset"), CFileSpec(CTag("vt4y")));
    AddCategories(*synth, kCategoriesTovin4);
    // Three layers refer to the sample library here; the piano presets below have two, which refer
    // to the piano partition.
    synth->SetBundleAndDependencies(MakeBundle(wxS("Synth Preset Bundle"), wxS("vt4ybundle")),
                                    SDependencyLayout(m_sampLib, nullptr, 3, 1, wxS("Layer"), 1));
    AddPartition(synth);

    auto* organ = new COrganPresetVT4(5, wxS("Organ Preset"), wxS("organ preset"), CFileSpec(CTag("vt4o")));
    AddCategories(*organ, kCategoriesOrgan);
    AddPartition(organ);

    auto* pianoPreset = new CPianoPreset(6, wxS("Piano Preset"), wxS("piano preset"), CFileSpec(CTag("vt4n")));
    AddCategories(*pianoPreset, {{21}, {22}, {23}, {27}, {40}, {24, "Digital"}});
    pianoPreset->SetBundleAndDependencies(MakeBundle(wxS("Piano Preset Bundle"), wxS("vt4nbundle")),
                                          SDependencyLayout(piano, nullptr, 2, 1, wxS("Layer"), 1));
    AddPartition(pianoPreset);
    AddPartition(new SPartitionLive(CFileSpec(CTag("vt4l"))));
    auto* settings = new SPartitionSettings(wxS("Settings"), CFileSpec(CTag("vt4t")));
    // This partition holds two file types, so the second spec and m_mixedTypes belong together.
    // That is also why it is built here and not through AddLiveAndSettings, which takes one
    // settings type.
    settings->m_fileSpecs.Add(CFileSpec(CTag("vt4g")));
    settings->m_mixedTypes = true;
    AddPartition(settings);
    AddPartition(new SPartitionNative(wxS("E2P FFS")));
}

int CTovin4::SetKeyboardVariant(uint16_t variant)
{
    return ApplyKeyTable(variant, {{0, 29, 101}, {1, 29, 101}, {2, 21, 108}}, true);
}

}  // namespace Kivo::Product
