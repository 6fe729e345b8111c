// Tovin 3 programs into Tovin 4 programs: the driver's sections, header and
// stops, and each converter's maps and routing as tables of stored values.
#include <gtest/gtest.h>

#include <map>

#include "ConvertTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Tovin3.h"
#include "programs/Tovin4.h"
#include "programs/convert/SoundIdentification.h"
#include "programs/convert/tovin4/Tovin3ToTovin4.h"
#include "programs/convert/tovin4/Tovin4Converters.h"

using namespace Programs;
using namespace Programs::programConverter;
using ConvertTest::SStored;
namespace t3 = Programs::tovin3;
namespace t4 = Programs::tovin4;

namespace {

// Answers from a table of known hashes; every other hash is unknown (1).
class CTableIdentifier : public ISoundIdentifier {
public:
    // Answers like a sound library: the return value is the result code and hashOut the hash to
    // store, and the two are independent. An entry {3, 0x777} gives a non-zero result together
    // with a usable hash. The device id is kept so a test can check what the converter passed.
    int Identify(int32_t& hashOut, int32_t hash, int32_t deviceId, std::string& name) override
    {
        ++m_calls;
        m_device = deviceId;
        const auto it = m_known.find(hash);
        if (it == m_known.end()) {
            // An unknown hash is echoed back rather than zeroed, in line with the tests that
            // expect an unidentified piano or sample to keep the hash it was stored with.
            hashOut = hash;
            name.clear();
            return 1;
        }
        hashOut = it->second.second;
        name = "known";
        return it->second.first;
    }
    // hash -> (result, answered hash)
    std::map<int32_t, std::pair<int, int32_t>> m_known;
    int m_calls = 0;
    int m_device = 0;
};

// Registers an identifier for one scope through SetSoundIdentifier, which takes its address. The
// identifier must outlive this object, so declare it first: locals are destroyed in reverse order.
// The destructor sets nullptr and does not restore an earlier identifier, so scopes must not be
// nested. It also runs when an ASSERT leaves the test early.
class CScopedIdentifier {
public:
    explicit CScopedIdentifier(ISoundIdentifier& identifier) { SetSoundIdentifier(&identifier); }
    ~CScopedIdentifier() { SetSoundIdentifier(nullptr); }
};

// Section names in the order the report must list them. The whole vector is compared, so order
// counts as much as content: Synth C comes after Effects and Global, not beside the other synths.
const std::vector<std::string> kSections = {"Organ A", "Organ B", "Piano A", "Piano B", "Synth A",
                                            "Synth B", "Effects", "Global",  "Synth C"};

// The hash Convert stores in both pianos. An identifier that does not know it adds one remark per
// piano and turns result 0 into 1.
constexpr int32_t kPianoHash = 0x11223344;

// Everything one conversion leaves behind. The code starts at -1, which differs from the 0, 1 and
// 2 the tests expect: 0 is a conversion without remarks, 1 a finished one with remarks, 2 a stop.
struct SResult {
    int code = -1;
    CArchive target{t4::kFormat};
    SProgramReport report{"p"};
};

// A 3.04 program with the stored values converted; both pianos are known.
SResult Convert(const std::vector<SStored>& stored, uint16_t flags = 0, CTableIdentifier* identifier = nullptr)
{
    // The default identifier is used only when the caller passes none. A caller's own identifier
    // replaces it completely, so it must know kPianoHash itself unless the test wants the piano
    // remarks.
    CTableIdentifier known;
    known.m_known[kPianoHash] = {0, kPianoHash};
    CTableIdentifier& used = identifier ? *identifier : known;
    // Declared after the local identifier, so the registration is cleared before that identifier
    // is destroyed.
    CScopedIdentifier scope(used);
    // The default piano hashes go in first and the caller's values after them, so a caller can
    // store another hash for the same parameter. PianoMaps depends on this order when it gives
    // piano B 0x777 and expects that value back.
    std::vector<SStored> all = {{t3::PianoA, t3::Param_Pno_kNameHash_Private, kPianoHash},
                                {t3::PianoB, t3::Param_Pno_kNameHash_Private, kPianoHash}};
    all.insert(all.end(), stored.begin(), stored.end());
    CArchive source = ConvertTest::Program(t3::kProgramFormat, all);
    SResult r;
    // The code is kept without an assertion, since several tests want 1 or 2 and then inspect the
    // target and the report of that same run.
    r.code = ConvertTovin3ToTovin4(r.target, source, r.report, flags);
    return r;
}

int Get(const SResult& r, int section, int param)
{
    return r.target.GetParam(section, param);
}

}  // namespace

TEST(Tovin3ToTovin4, DriverHeaderSectionsAndVersion)
{
    struct SCase {
        uint16_t bank;
        uint16_t expectedBank;
        SProgramVersion version;
    };
    // The bank results fit a floor of 6: 0 and 5 rise to 6, while 6 and 9 stay. The versions cover
    // 3.4, 3.1 and, through the older program format, 2.5, which must all end in the same header
    // and sections.
    for (const SCase& c : {SCase{0, 6, {3, 4}}, SCase{5, 6, {3, 1}}, SCase{9, 9, {3, 4}}, SCase{6, 6, {2, 5}}}) {
        SCOPED_TRACE(c.bank);
        CTableIdentifier known;
        known.m_known[kPianoHash] = {0, kPianoHash};
        // Only the address is registered, so the entry for hash 0 added further down is still seen
        // by the conversion.
        CScopedIdentifier scope(known);
        CArchive source = ConvertTest::Program(c.version.m_major == 2 ? tovin3v2::kProgramFormat : t3::kProgramFormat);
        source.SetVersion(c.version);
        source.GetHeader().m_bank = c.bank;
        source.GetHeader().m_entry = 13;
        source.GetHeader().m_category = 7;
        // The 2.5 program gets no piano hash from this test, so hash 0 is made known instead.
        // Otherwise the pianos could not be identified, and the checks for result 0 and an empty
        // message list would fail.
        if (c.version.m_major == 2)
            known.m_known[0] = {0, 0};
        else {
            source.SetParam(t3::PianoA, t3::Param_Pno_kNameHash_Private, kPianoHash);
            source.SetParam(t3::PianoB, t3::Param_Pno_kNameHash_Private, kPianoHash);
        }
        CArchive target(t4::kFormat);
        SProgramReport report("p");
        // ASSERT rather than EXPECT: after a failed conversion the header and payload checks below
        // would only add noise. It leaves the whole test, not just this case.
        ASSERT_EQ(0, ConvertTovin3ToTovin4(target, source, report, 0));
        EXPECT_EQ(0, report.m_result);
        EXPECT_EQ(kSections, ConvertTest::SectionNames(report));
        EXPECT_TRUE(ConvertTest::AllMessages(report).empty());
        // Starting from the template means each header field other than bank, entry and category
        // must equal the Tovin 4 default. A source field that leaked into the target would show up
        // here.
        SArchiveHeader expected = t4::kFormat.m_headerTemplate;
        expected.m_bank = c.expectedBank;
        expected.m_entry = 13;
        expected.m_category = 7;
        EXPECT_EQ(expected, target.GetHeader());
        // These two payload bytes are set by the time a conversion succeeds. The stopped
        // conversion in the next test compares the same two with a fresh archive.
        EXPECT_EQ(0x01, target.GetPayload()[2]);
        EXPECT_EQ(0x39, target.GetPayload()[3]);
        // The device id that reached the identifier in its last call. It must be 46 for each
        // source version, the upgraded 2.5 program included.
        EXPECT_EQ(46, known.m_device);
    }
}

TEST(Tovin3ToTovin4, FailuresStopWhereTheyHappen)
{
    // A failing upgrade: no section, no converter, target untouched.
    {
        CArchive source = ConvertTest::Program(t3::kProgramFormat);
        // A Tovin 3 archive marked 4.0 cannot be upgraded, so the driver returns before it opens a
        // report section.
        source.SetVersion({4, 0});
        CArchive target(t4::kFormat);
        const CArchive fresh = target;
        SProgramReport report("p");
        EXPECT_EQ(2, ConvertTovin3ToTovin4(target, source, report, 0));
        EXPECT_TRUE(report.m_sections.empty());
        // The report still says 0 although the driver returned 2. For this kind of failure the
        // return value is the only sign, so a caller must not rely on the report alone.
        EXPECT_EQ(0, report.m_result);
        EXPECT_EQ(fresh.GetPayload(), target.GetPayload());
    }
    // A stop in the multi converter: a split position past its range.
    {
        // Unlike the failing upgrade, this stop comes from a converter: 12 is refused when the
        // target parameter is set. The code therefore appears in the report as well, and the
        // message names the target parameter and stands under Global.
        const SResult r = Convert({{t3::MultiCommon, t3::Param_Spl_kLowPos, 12}});
        EXPECT_EQ(2, r.code);
        EXPECT_EQ(2, r.report.m_result);
        EXPECT_EQ(std::vector<std::string>{"Unable to set MultiCom - Edt_Com_kSplitPosLow"},
                  ConvertTest::Messages(r.report, "Global"));
        // A stopped conversion must not leave a half-written program. The header and the present
        // parameters from OrgCom to SynC_fx have to match a fresh archive, even though Global
        // comes only eighth in the report's order.
        const CArchive fresh(t4::kFormat);
        EXPECT_EQ(fresh.GetHeader(), r.target.GetHeader());
        for (int section = t4::OrgCom; section <= t4::SynC_fx; ++section) {
            const ParamTable& table = fresh.GetBufferTable(section);
            for (int param = 0; param < static_cast<int>(table.size()); ++param) {
                // The table is indexed by parameter number and can hold entries that are not
                // present in the format. Those are skipped, as there is no stored value to
                // compare.
                if (!table[static_cast<size_t>(param)].IsPresent())
                    continue;
                // Stops at the first difference; otherwise one stray write to a section could
                // flood the output.
                ASSERT_EQ(fresh.GetParam(section, param), r.target.GetParam(section, param)) << section << "/" << param;
            }
        }
        EXPECT_EQ(fresh.GetPayload()[2], r.target.GetPayload()[2]);
        EXPECT_EQ(fresh.GetPayload()[3], r.target.GetPayload()[3]);
    }
    // Only the piano remark: result 1, once in each piano section.
    {
        // An empty table answers 1 for each hash, so both default pianos go unidentified. The
        // conversion still finishes, hence code 1 and not 2.
        CTableIdentifier none;
        const SResult r = Convert({}, 0, &none);
        EXPECT_EQ(1, r.code);
        EXPECT_EQ(std::vector<std::string>{"Unable to identify piano"}, ConvertTest::Messages(r.report, "Piano A"));
        EXPECT_EQ(std::vector<std::string>{"Unable to identify piano"}, ConvertTest::Messages(r.report, "Piano B"));
        // Exactly two messages in the whole report, so no other section repeats or adds to the
        // piano remark.
        EXPECT_EQ(2u, ConvertTest::AllMessages(r.report).size());
        // The unidentified piano keeps its source hash instead of losing the reference.
        EXPECT_EQ(kPianoHash, Get(r, t4::PnoA, t4::Edt_Pno_kNameHash_Private));
    }
}

TEST(Tovin3ToTovin4, PianoMaps)
{
    // The Eq result depends on the bank as well as the value. Eq 5 stays 5 on banks 2 and 3 but
    // becomes 0 on bank 0, where 3 still passes. Eq 6 on bank 2 and eq 9 on banks 0, 2 and 3 fall
    // back to 0.
    struct SEq {
        int eq;
        int bank;
        int expected;
    };
    for (const SEq c : {SEq{5, 3, 5}, SEq{5, 2, 5}, SEq{5, 0, 0}, SEq{3, 0, 3}, SEq{6, 2, 0}, SEq{9, 3, 0},
                        SEq{9, 2, 0}, SEq{9, 0, 0}}) {
        const SResult r = Convert({{t3::PianoA, t3::Param_Pno_kEq, c.eq}, {t3::PianoA, t3::Param_Pno_kBank, c.bank}});
        EXPECT_EQ(c.expected, Get(r, t4::PnoA, t4::Edt_Pno_kEq)) << c.eq << " on bank " << c.bank;
    }
    // Touch 3 has no value of its own in the target and shares 2 with source touch 2.
    for (const auto& [touch, expected] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 2}})
        EXPECT_EQ(expected, t4::MapPianoTouch(touch)) << touch;
    // Levels move from the two piano sections to PnoCom, which has a separate parameter for each
    // layer. The aftertouch, wheel and pedal amounts must follow to the matching layer with value
    // and sign unchanged, as -40 and -127 show.
    const SResult r = Convert({{t3::PianoB, t3::Param_Pno_kKbdTouch, 3},
                               {t3::PianoA, t3::Param_Pno_kLevel, 100},
                               {t3::PianoA, t3::Param_Pno_kLevel_AT, -40},
                               {t3::PianoA, t3::Param_Pno_kLevel_Whl, 17},
                               {t3::PianoB, t3::Param_Pno_kLevel_Pdl, -127}});
    EXPECT_EQ(0, r.code);
    EXPECT_EQ(2, Get(r, t4::PnoB, t4::Edt_Pno_kKbdTouch));
    EXPECT_EQ(100, Get(r, t4::PnoCom, t4::Edt_PnoCom_kLayerLevelPnoA));
    EXPECT_EQ(-40, Get(r, t4::PnoCom, t4::Edt_PnoCom_kLayerLevelPnoA_AT));
    EXPECT_EQ(17, Get(r, t4::PnoCom, t4::Edt_PnoCom_kLayerLevelPnoA_Whl));
    EXPECT_EQ(-127, Get(r, t4::PnoCom, t4::Edt_PnoCom_kLayerLevelPnoB_Pdl));

    // Identified pianos take the library's hash; known but not offered keep theirs.
    CTableIdentifier library;
    // Result 0 brings a new hash, 0x5555, for piano A's default hash. Result 3 answers piano B
    // with the same 0x777. Neither adds a remark, so the code stays 0; of the results used in
    // these tests only 1 means unidentified.
    library.m_known[kPianoHash] = {0, 0x5555};
    library.m_known[0x777] = {3, 0x777};
    const SResult relinked = Convert({{t3::PianoB, t3::Param_Pno_kNameHash_Private, 0x777}}, 0, &library);
    EXPECT_EQ(0, relinked.code);
    EXPECT_EQ(0x5555, Get(relinked, t4::PnoA, t4::Edt_Pno_kNameHash_Private));
    EXPECT_EQ(0x777, Get(relinked, t4::PnoB, t4::Edt_Pno_kNameHash_Private));
}

TEST(Tovin3ToTovin4, MultiAndExtern)
{
    // Split positions are shifted up by one: 0 becomes 1 and 9 becomes 10. The rotor speed leaves
    // the common section for OrgCom, and the single pitch-stick range is copied to all three synth
    // layers, C included.
    const SResult r = Convert({{t3::MultiCommon, t3::Param_Spl_kLowPos, 0},
                               {t3::MultiCommon, t3::Param_Spl_kHighPos, 9},
                               {t3::MultiCommon, t3::Param_Effects_kLeslieSpeed, 3},
                               {t3::MultiCommon, t3::Param_Syn_kPitchStickRange, 4}});
    EXPECT_EQ(1, Get(r, t4::MultiCom, t4::Edt_Com_kSplitPosLow));
    EXPECT_EQ(10, Get(r, t4::MultiCom, t4::Edt_Com_kSplitPosHigh));
    EXPECT_EQ(1, Get(r, t4::OrgCom, t4::Edt_OrgCom_kEffectsLeslieSpeed));
    for (const int layer : {t4::SynA, t4::SynB, t4::SynC})
        EXPECT_EQ(4, Get(r, layer, t4::Edt_Syn_kPitchStickRange)) << layer;
    // Four source speeds collapse into two: 0, 1 and 2 give 0, and only 3 gives 1.
    for (const auto& [speed, fast] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}, std::pair{3, 1}})
        EXPECT_EQ(fast, t4::MapLeslieSpeed(speed));

    // Section enables: (slot mask, A on, B on) -> (layer mask, section enable).
    struct SMask {
        int slots;
        int a;
        int b;
        int mask;
        int section;
    };
    for (const SMask c : {SMask{1, 1, 1, 1, 1}, SMask{2, 1, 0, 0, 0}, SMask{3, 0, 1, 2, 1}, SMask{3, 1, 1, 3, 1}}) {
        SCOPED_TRACE(std::to_string(c.slots) + " " + std::to_string(c.a) + std::to_string(c.b));
        // Piano and organ get the same enables, so one expected mask checks both. The focus is 1
        // in each case and must arrive as 1 whatever the mask, even when the mask is 0.
        const SResult m = Convert({{t3::MultiCommon, t3::Param_Com_kSlotEnable, c.slots},
                                   {t3::MultiCommon, t3::Param_Com_kSlotFocus, 1},
                                   {t3::PianoA, t3::Param_Pno_kEnable, c.a},
                                   {t3::PianoB, t3::Param_Pno_kEnable, c.b},
                                   {t3::OrganA, t3::Param_Org_kEnable, c.a},
                                   {t3::OrganB, t3::Param_Org_kEnable, c.b}});
        EXPECT_EQ(c.mask, Get(m, t4::PnoCom, t4::Edt_PnoCom_kLayerEnablePno_I_private));
        EXPECT_EQ(c.section, Get(m, t4::MultiCom, t4::Edt_Com_kSectionEnablePno_I_private));
        EXPECT_EQ(c.mask, Get(m, t4::OrgCom, t4::Edt_OrgCom_kLayerEnableOrg_I_private));
        EXPECT_EQ(c.section, Get(m, t4::MultiCom, t4::Edt_Com_kSectionEnableOrg_I_private));
        EXPECT_EQ(1, Get(m, t4::OrgCom, t4::Edt_OrgCom_kLayerFocusOrg_I_private));
    }

    // The extern enable only where the layer's synth is not active.
    struct SExt {
        int slots;
        int synthA;
        int synthB;
        int enableA;
        int enableB;
    };
    for (const SExt c : {SExt{3, 1, 1, 0, 0}, SExt{3, 1, 0, 0, 1}, SExt{2, 1, 1, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.slots) + " " + std::to_string(c.synthA) + std::to_string(c.synthB));
        const SResult e = Convert({{t3::MultiCommon, t3::Param_Com_kSlotEnable, c.slots},
                                   {t3::SynthCommonA, t3::Param_Syn_kEnable, c.synthA},
                                   {t3::SynthCommonB, t3::Param_Syn_kEnable, c.synthB},
                                   {t3::ExternA, t3::Param_Ext_kEnable, 1},
                                   {t3::ExternB, t3::Param_Ext_kEnable, 1},
                                   {t3::ExternA, t3::Param_Ext_kPCValue, 42}});
        EXPECT_EQ(c.enableA, Get(e, t4::SynA, t4::Edt_Ext_kEnable));
        EXPECT_EQ(c.enableB, Get(e, t4::SynB, t4::Edt_Ext_kEnable));
        // Only the enable is suppressed. The program change value is carried over even in the
        // first two cases, where extern A ends up off.
        EXPECT_EQ(42, Get(e, t4::SynA, t4::Edt_Ext_kPCValue));
    }
}

TEST(Tovin3ToTovin4, OrganPresetsAndVibrato)
{
    std::vector<SStored> drawbars;
    for (int n = 0; n < 9; ++n) {
        const int stride = t3::Param_Preset_kDb2 - t3::Param_Preset_kDb1;
        drawbars.push_back({t3::PresetIA, t3::Param_Preset_kDb1 + n * stride, n % 9});
        drawbars.push_back({t3::PresetIIA, t3::Param_Preset_kDb1 + n * stride, 8 - n});
        drawbars.push_back({t3::PresetIIA, t3::Param_Preset_kDb1_Whl + n * stride, 5});
    }
    // Focus 1 and 3 pick preset II, 0 and 2 pick preset I, so only the lowest bit matters.
    for (const auto& [focus, second] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}, std::pair{3, true}}) {
        std::vector<SStored> stored = drawbars;
        stored.push_back({t3::OrganA, t3::Param_Org_kPresetFocus, focus});
        const SResult r = Convert(stored);
        ASSERT_EQ(0, r.code) << focus;
        EXPECT_EQ(second ? 8 : 0, Get(r, t4::OrgA_drawbar, t4::Edt_Org_Preset_kDb1)) << focus;
        EXPECT_EQ(second ? 0 : 8, Get(r, t4::OrgA_drawbar, t4::Edt_Org_Preset_kDb9)) << focus;
        // The wheel amount of 5 stored in preset II must not arrive, not even for focus 1 and 3,
        // where that preset's drawbars are used.
        EXPECT_EQ(0, Get(r, t4::OrgA_drawbar, t4::Edt_Org_Preset_kDb1_Whl)) << focus;
    }

    // (model A, model B, vibrato) -> code and the three vibrato parameters.
    struct SVib {
        int modelA;
        int modelB;
        int vibrato;
        int code;
        int b3;
        int vox;
        int farfisa;
    };
    // The table uses the defaults of a fresh archive wherever a parameter must stay unwritten.
    // Pinning them to 5, 2 and 1 makes a change of the defaults fail here first, before it quietly
    // alters what the cases mean.
    const CArchive fresh(t4::kFormat);
    const int b3 = fresh.GetParam(t4::OrgCom, t4::Edt_OrgCom_kVibratoTypeB3);
    const int vox = fresh.GetParam(t4::OrgCom, t4::Edt_OrgCom_kVibratoTypeVox);
    const int farfisa = fresh.GetParam(t4::OrgCom, t4::Edt_OrgCom_kVibratoTypeFarfisa);
    EXPECT_EQ((std::vector<int>{5, 2, 1}), (std::vector<int>{b3, vox, farfisa}));
    for (const SVib c : {SVib{1, 3, 2, 0, b3, 2, farfisa}, SVib{1, 3, 3, 2, b3, vox, farfisa},
                         SVib{0, 2, 3, 0, 3, vox, 3}, SVib{3, 4, 4, 0, b3, vox, farfisa}}) {
        SCOPED_TRACE(std::to_string(c.modelA) + std::to_string(c.modelB) + " vibrato " + std::to_string(c.vibrato));
        const SResult r = Convert({{t3::OrganA, t3::Param_Org_kModel, c.modelA},
                                   {t3::OrganB, t3::Param_Org_kModel, c.modelB},
                                   {t3::MultiCommon, t3::Param_Com_kOrgVibratoType, c.vibrato}});
        EXPECT_EQ(c.code, r.code);
        // This stop is silent: code 2 without any message. The target values are not checked after
        // it.
        if (c.code == 2) {
            EXPECT_TRUE(ConvertTest::AllMessages(r.report).empty());
            continue;
        }
        EXPECT_EQ(c.b3, Get(r, t4::OrgCom, t4::Edt_OrgCom_kVibratoTypeB3));
        EXPECT_EQ(c.vox, Get(r, t4::OrgCom, t4::Edt_OrgCom_kVibratoTypeVox));
        EXPECT_EQ(c.farfisa, Get(r, t4::OrgCom, t4::Edt_OrgCom_kVibratoTypeFarfisa));
    }
}

TEST(Tovin3ToTovin4, EffectsRouting)
{
    using E = std::vector<SStored>;
    // Mod 1 on in both slots for the organ: slot A's, one remark.
    {
        // The target has one effects section for the organ, while the source has an effect in each
        // slot. When both are on for the organ, slot A wins and slot B's type is lost, which is
        // why there is a remark and code 1.
        const SResult r = Convert(E{{t3::EffectsA, t3::Param_Effects_kFx1Enable, 1},
                                    {t3::EffectsA, t3::Param_Effects_kFx1Src, 0},
                                    {t3::EffectsA, t3::Param_Effects_kFx1Type, 1},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Enable, 1},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Src, 0},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Type, 2}});
        EXPECT_EQ(1, r.code);
        EXPECT_EQ(std::vector<std::string>{"Applying Mod 1 from Organ A"}, ConvertTest::Messages(r.report, "Effects"));
        EXPECT_EQ(1, Get(r, t4::OrgFx, t4::Edt_Effects_kFx1Enable));
        // Types are mapped, not copied: 1 becomes 2 here, and in the next block 3 becomes 8 and 5
        // becomes 7.
        EXPECT_EQ(2, Get(r, t4::OrgFx, t4::Edt_Effects_kFx1Type));
    }
    // Mod 1 to the piano in slot A and to the synth in slot B.
    {
        // Source 0 is the organ, 1 the piano and 2 the synth, and the slot picks the layer: slot A
        // with 1 goes to PnoA_fx, slot B with 2 to SynB_fx. The two do not collide, so there is no
        // remark.
        const SResult r = Convert(E{{t3::EffectsA, t3::Param_Effects_kFx1Enable, 1},
                                    {t3::EffectsA, t3::Param_Effects_kFx1Src, 1},
                                    {t3::EffectsA, t3::Param_Effects_kFx1Type, 3},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Enable, 1},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Src, 2},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Type, 5}});
        EXPECT_EQ(0, r.code);
        EXPECT_EQ(1, Get(r, t4::PnoA_fx, t4::Edt_Effects_kFx1Enable));
        EXPECT_EQ(8, Get(r, t4::PnoA_fx, t4::Edt_Effects_kFx1Type));
        EXPECT_EQ(1, Get(r, t4::SynB_fx, t4::Edt_Effects_kFx1Enable));
        EXPECT_EQ(7, Get(r, t4::SynB_fx, t4::Edt_Effects_kFx1Type));
        // No slot routed Mod 1 to the organ, so its type must still be the default.
        EXPECT_EQ(CArchive(t4::kFormat).GetParam(t4::OrgFx, t4::Edt_Effects_kFx1Type),
                  Get(r, t4::OrgFx, t4::Edt_Effects_kFx1Type));
    }
    // Slot B on for the organ, slot A off to the piano; and the mirror: slot A on to
    // the piano, slot B off to the organ, which leaves the organ's Mod 1 off.
    struct SMirror {
        int enableA;
        int srcA;
        int enableB;
        int srcB;
        int organ;
        int piano;
    };
    // An effect that is off must not switch anything on at the place its selector names, and must
    // not count as a rival for the organ. So neither case gives a remark.
    for (const SMirror c : {SMirror{0, 1, 1, 0, 1, 0}, SMirror{1, 1, 0, 0, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.enableA) + std::to_string(c.enableB));
        const SResult r = Convert(E{{t3::EffectsA, t3::Param_Effects_kFx1Enable, c.enableA},
                                    {t3::EffectsA, t3::Param_Effects_kFx1Src, c.srcA},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Enable, c.enableB},
                                    {t3::EffectsB, t3::Param_Effects_kFx1Src, c.srcB}});
        EXPECT_EQ(0, r.code);
        EXPECT_EQ(c.organ, Get(r, t4::OrgFx, t4::Edt_Effects_kFx1Enable));
        EXPECT_EQ(c.piano, Get(r, t4::PnoA_fx, t4::Edt_Effects_kFx1Enable));
    }
    // Reverb in slot B only; its type and amount maps.
    {
        // Reverb has no source selector in this setup, so it reaches organ, piano and synth alike.
        // The organ takes it from the slot where it is on, here B, while piano and synth layers
        // take it from their own slot.
        const SResult r = Convert(E{{t3::EffectsA, t3::Param_Effects_kRvbEnable, 0},
                                    {t3::EffectsA, t3::Param_Effects_kRvbAmt, 100},
                                    {t3::EffectsB, t3::Param_Effects_kRvbEnable, 1},
                                    {t3::EffectsB, t3::Param_Effects_kRvbType, 3},
                                    {t3::EffectsB, t3::Param_Effects_kRvbAmt, 64},
                                    {t3::EffectsB, t3::Param_Effects_kRvbAmt_Whl, -100},
                                    {t3::EffectsB, t3::Param_Effects_kRvbBright, 1}});
        EXPECT_EQ(1, Get(r, t4::OrgFx, t4::Edt_Effects_kRvbEnable));
        EXPECT_EQ(6, Get(r, t4::OrgFx, t4::Edt_Effects_kRvbType));
        EXPECT_EQ(56, Get(r, t4::OrgFx, t4::Edt_Effects_kRvbAmt));
        EXPECT_EQ(-88, Get(r, t4::OrgFx, t4::Edt_Effects_kRvbAmt_Whl));
        EXPECT_EQ(2, Get(r, t4::OrgFx, t4::Edt_Effects_kRvbColor));
        EXPECT_EQ(0, Get(r, t4::PnoA_fx, t4::Edt_Effects_kRvbEnable));
        // Slot A's reverb is off, yet its amount of 100 is still converted, to 88. The value is
        // there if the reverb is switched on later.
        EXPECT_EQ(88, Get(r, t4::SynA_fx, t4::Edt_Effects_kRvbAmt));
        EXPECT_EQ(56, Get(r, t4::PnoB_fx, t4::Edt_Effects_kRvbAmt));
        EXPECT_EQ(1, Get(r, t4::SynB_fx, t4::Edt_Effects_kRvbEnable));
        EXPECT_EQ(0, Get(r, t4::SynCom, t4::Edt_SynCom_kEffectsSectionModeSyn_private));
        EXPECT_EQ(0, Get(r, t4::PnoCom, t4::Edt_PnoCom_kEffectsSectionModePno_private));
    }
    // All six pairs fit a factor of 0.88 cut toward zero: 127 gives 111.76 and becomes 111, 64
    // gives 56.32 and becomes 56, and -1 gives -0.88 and becomes 0. Rounding to nearest would
    // break the first and the fifth pair.
    for (const auto& [v, w] : {std::pair{127, 111}, std::pair{100, 88}, std::pair{25, 22}, std::pair{-100, -88},
                               std::pair{-1, 0}, std::pair{64, 56}})
        EXPECT_EQ(w, t4::MapReverbAmount(v)) << v;

    // Rotor: (enable A, source A, enable B, source B) -> organ rotor, remarks, amplifier 7 where.
    struct SRotor {
        int enA;
        int srcA;
        int enB;
        int srcB;
        int organ;
        std::vector<std::string> remarks;
        int ampLayer;
    };
    for (const SRotor& c : {SRotor{1, 1, 1, 0, 1, {"Enabling rotor on Organ A"}, t4::PnoA_fx},
                            SRotor{1, 2, 0, 0, 0, {}, t4::SynA_fx}}) {
        SCOPED_TRACE(c.srcA);
        const SResult r = Convert(E{{t3::EffectsA, t3::Param_Effects_kLeslieEnable, c.enA},
                                    {t3::EffectsA, t3::Param_Effects_kLeslieSrc, c.srcA},
                                    {t3::EffectsB, t3::Param_Effects_kLeslieEnable, c.enB},
                                    {t3::EffectsB, t3::Param_Effects_kLeslieSrc, c.srcB}});
        EXPECT_EQ(c.remarks.empty() ? 0 : 1, r.code);
        EXPECT_EQ(c.organ, Get(r, t4::OrgCom, t4::Edt_OrgCom_kEffectsLeslieEnable));
        EXPECT_EQ(c.remarks, ConvertTest::Messages(r.report, "Effects"));
        EXPECT_EQ(1, Get(r, c.ampLayer, t4::Edt_Effects_kAmpEnable));
        EXPECT_EQ(7, Get(r, c.ampLayer, t4::Edt_Effects_kAmpTypeNew));
    }
}

// A selector outside 0 .. 2 (a crafted payload) fails the conversion by name.
TEST(Tovin3ToTovin4, EffectSelectorOutOfRangeFails)
{
    // The test stores the bad selector without an enable, so the value alone is enough to stop the
    // conversion with code 2. The message names the effect, which tells Mod 1 from Delay, and the
    // second run shows that slot B is checked too.
    const SResult r = Convert({{t3::EffectsA, t3::Param_Effects_kFx1Src, 3}});
    EXPECT_EQ(2, r.code);
    EXPECT_EQ(std::vector<std::string>{"Incorrect Src selected for Mod 1"}, ConvertTest::Messages(r.report, "Effects"));
    const SResult delay = Convert({{t3::EffectsB, t3::Param_Effects_kDlySrc, 3}});
    EXPECT_EQ(2, delay.code);
    EXPECT_EQ(std::vector<std::string>{"Incorrect Src selected for Delay"},
              ConvertTest::Messages(delay.report, "Effects"));
}

TEST(Tovin3ToTovin4, SynthVoiceAndModulation)
{
    // With keyboard tracking on, the filter frequency is raised by 24 and held at 127: 100 gives
    // 124, while 110 would give 134 and is capped. Resonance is mapped as well, from 127 to 95.
    const SResult r = Convert({{t3::SynthA, t3::Param_Syn_kArpRange, 3},
                               {t3::SynthA, t3::Param_Syn_kFltKbdTrk, 1},
                               {t3::SynthA, t3::Param_Syn_kFltFreq, 110},
                               {t3::SynthB, t3::Param_Syn_kFltKbdTrk, 1},
                               {t3::SynthB, t3::Param_Syn_kFltFreq, 100},
                               {t3::SynthA, t3::Param_Syn_kFltMod, -20},
                               {t3::SynthA, t3::Param_Syn_kModEnvAtc, 50},
                               {t3::SynthB, t3::Param_Syn_kFltMod, 30},
                               {t3::SynthB, t3::Param_Syn_kModEnvAtc, 50},
                               {t3::SynthA, t3::Param_Syn_kFltRes, 127}});
    EXPECT_EQ(96, Get(r, t4::SynA, t4::Edt_Syn_kArpRange));
    EXPECT_EQ(127, Get(r, t4::SynA_sound, t4::Edt_Syn_kFltFreq));
    EXPECT_EQ(124, Get(r, t4::SynB_sound, t4::Edt_Syn_kFltFreq));
    EXPECT_EQ(95, Get(r, t4::SynA_sound, t4::Edt_Syn_kFltRes));
    // The amount loses its sign, so -20 gives 42. The sign selects the envelope instead: a
    // negative amount gets the fixed set 0, 127, 127, 1 and ignores the stored attack of 50, while
    // a positive one keeps that attack, as layer B shows.
    EXPECT_EQ(42, Get(r, t4::SynA_sound, t4::Edt_Syn_kFltEnvAmt));
    EXPECT_EQ((std::vector<int>{0, 127, 127, 1}),
              (std::vector<int>{Get(r, t4::SynA_sound, t4::Edt_Syn_kFltEnvAtk), Get(r, t4::SynA_sound, t4::Edt_Syn_kFltEnvDcy),
                                Get(r, t4::SynA_sound, t4::Edt_Syn_kFltEnvRls), Get(r, t4::SynA_sound, t4::Edt_Syn_kFltEnvVel)}));
    EXPECT_EQ(63, Get(r, t4::SynB_sound, t4::Edt_Syn_kFltEnvAmt));
    EXPECT_EQ(50, Get(r, t4::SynB_sound, t4::Edt_Syn_kFltEnvAtk));
    EXPECT_EQ(1, Get(r, t4::SynA_sound, t4::Edt_Syn_kFltEnable));

    // Oscillator modulation: (m, conf, filter LFO) -> LFO destination, amount, remark.
    const CArchive fresh(t4::kFormat);
    // Defaults of the fresh archive, used in the table where the LFO destination or amount must
    // remain unwritten.
    const int dst = fresh.GetParam(t4::SynA_sound, t4::Edt_Syn_kLFODst);
    const int amt = fresh.GetParam(t4::SynA_sound, t4::Edt_Syn_kLFOAmt);
    struct SMod {
        int m;
        int conf;
        int filterLfo;
        int dst;
        int amount;
        bool remark;
    };
    // With m at 0 the LFO is left alone, even with a filter LFO of 40. For m at -30, conf 1 gives
    // destination 2 and amount 23, and conf 2 gives destination 1 and 63. With conf 0 and a filter
    // LFO of 40, destination 3 takes that 40 as its amount and a remark is made.
    for (const SMod c : {SMod{0, 1, 40, dst, amt, false}, SMod{-30, 1, 0, 2, 23, false}, SMod{-30, 2, 0, 1, 63, false},
                         SMod{-30, 0, 40, 3, 40, true}, SMod{20, 0, 0, 0, amt, false}}) {
        SCOPED_TRACE(std::to_string(c.m) + " conf " + std::to_string(c.conf));
        const SResult s = Convert({{t3::SynthA, t3::Param_Syn_kOscMod, c.m},
                                   {t3::SynthA, t3::Edt_Syn_kOscConf, c.conf},
                                   {t3::SynthA, t3::Param_Syn_kFltLFOAmt, c.filterLfo}});
        EXPECT_EQ(c.remark ? 1 : 0, s.code);
        EXPECT_EQ(c.dst, Get(s, t4::SynA_sound, t4::Edt_Syn_kLFODst));
        EXPECT_EQ(c.amount, Get(s, t4::SynA_sound, t4::Edt_Syn_kLFOAmt));
        EXPECT_EQ(c.remark ? std::vector<std::string>{"Second oscillator will not be applied"} : std::vector<std::string>{},
                  ConvertTest::Messages(s.report, "Synth A"));
    }
    // The sign is turned around and the curve is not symmetric: -60 gives 62 but 60 gives -46.
    // Neighbouring inputs such as -57 and -56, -42 and -41, or -34 and -33 pin the places where
    // the curve steps, for example from 36 down to 31.
    const std::pair<int, int> conf1[] = {{-60, 62}, {-57, 59}, {-56, 57}, {-42, 36}, {-41, 31}, {-34, 27},
                                         {-33, 25}, {-10, 8},  {-1, 1},   {0, 0},    {10, -8},  {60, -46}};
    for (const auto& [v, w] : conf1)
        EXPECT_EQ(w, t4::MapLfoAmountConf1(v)) << v;
    // These pairs fit -v * 127 / 60 cut toward zero: -30 gives 63.5 and becomes 63, and -1 gives
    // 2.1 and becomes 2.
    for (const auto& [v, w] : {std::pair{-60, 127}, std::pair{-1, 2}, std::pair{60, -127}, std::pair{-30, 63}})
        EXPECT_EQ(w, t4::MapLfoAmountConf2(v)) << v;
    // Same scale as the conf 2 map but on the absolute value, so 60 and -60 both give 127.
    for (const auto& [v, w] : {std::pair{60, 127}, std::pair{-60, 127}, std::pair{30, 63}, std::pair{1, 2}})
        EXPECT_EQ(w, t4::MapFilterEnvelopeAmount(v)) << v;
}

TEST(Tovin3ToTovin4, SynthOscillators)
{
    // (bank, wave) -> (bank, category, wave, mode, remark).
    struct SOsc {
        int bank;
        int wave;
        int tBank;
        int category;
        int tWave;
        std::string remark;
    };
    // Source and target banks are numbered differently: 1 becomes 3, while 2 and 3 become 0. A
    // waveform without a direct match is replaced and named in a remark, so the code is 1 but
    // usable values are still written. Wave 46 of bank 1, for instance, ends as category 0, wave
    // 2.
    const std::vector<SOsc> cases = {
        {0, 3, 0, 0, 3, ""},
        {0, 6, 0, 4, 5, ""},
        {0, 9, 0, 0, 2, ""},
        {1, 4, 3, 3, 0, "Mapping wavetable 6th harmonic to 2nd harmonic"},
        {1, 12, 3, 1, 2, ""},
        {1, 37, 3, 4, 8, ""},
        {1, 46, 3, 0, 2, "Unknown Wavetable"},
        {2, 0, 0, 0, 2, "Mapping Formant to Classic Saw"},
        {3, 5, 0, 6, 3, ""},
        {3, 6, 0, 6, 0, "Mapping Superwave Strings to Saw"},
    };
    for (const SOsc& c : cases) {
        SCOPED_TRACE(std::to_string(c.bank) + "/" + std::to_string(c.wave));
        const SResult r = Convert({{t3::SynthA, t3::Edt_Syn_kOscBank, c.bank},
                                   {t3::SynthA, t3::Edt_Syn_kOscWave, c.wave},
                                   {t3::SynthA, t3::Edt_Syn_kOscCtrl, 50},
                                   {t3::SynthA, t3::Edt_Syn_kOscCtrl_Whl, -20}});
        EXPECT_EQ(c.remark.empty() ? 0 : 1, r.code);
        EXPECT_EQ(c.tBank, Get(r, t4::SynA_sound, t4::Edt_Syn_kOscBank));
        EXPECT_EQ(c.category, Get(r, t4::SynA_sound, t4::Edt_Syn_kOscCat));
        EXPECT_EQ(c.tWave, Get(r, t4::SynA_sound, t4::Edt_Syn_kOscWave));
        EXPECT_EQ(1, Get(r, t4::SynA, t4::Edt_Syn_kMode));
        EXPECT_EQ(c.remark.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.remark},
                  ConvertTest::Messages(r.report, "Synth A"));
        // Supersaw waves 5 and 6 replace the control by 78.
        EXPECT_EQ(c.bank == 3 ? 78 : 50, Get(r, t4::SynA_sound, t4::Edt_Syn_kOscCtrl));
        // Only the control's base value is replaced for bank 3; its wheel amount passes through
        // unchanged for every case in the table.
        EXPECT_EQ(-20, Get(r, t4::SynA_sound, t4::Edt_Syn_kOscCtrl_Whl));
    }

    // Samples: kept exactly in a single file, re-identified inside a bundle.
    const int32_t sample = 0x2468ACE;
    // This library replaces Convert's default, so it has to know the piano hash too, or the piano
    // remarks would spoil the expected code 0.
    CTableIdentifier library;
    library.m_known[kPianoHash] = {0, kPianoHash};
    library.m_known[sample] = {0, 0x1357};
    const std::vector<SStored> samples = {{t3::SynthA, t3::Edt_Syn_kOscBank, 4},
                                          {t3::SynthA, t3::Param_Syn_kSmpNameHash_Private, sample},
                                          {t3::SynthB, t3::Edt_Syn_kOscBank, 4},
                                          {t3::SynthB, t3::Param_Syn_kSmpNameHash_Private, 99}};
    // With flags 0 the library is not consulted for samples: the known one keeps its hash although
    // 0x1357 is on offer, and the unknown 99 causes no remark.
    const SResult single = Convert(samples, 0, &library);
    EXPECT_EQ(0, single.code);
    EXPECT_EQ(sample, Get(single, t4::SynA, t4::Edt_Syn_kSmpNameHash_Private));
    EXPECT_EQ(0, Get(single, t4::SynA, t4::Edt_Syn_kMode));
    // With the bundle flags the same input is looked up. The known sample takes the library's
    // hash, while 99 keeps its own and turns the code into 1.
    const SResult bundled = Convert(samples, MakeConverterFlags(1, 0), &library);
    EXPECT_EQ(1, bundled.code);
    EXPECT_EQ(0x1357, Get(bundled, t4::SynA, t4::Edt_Syn_kSmpNameHash_Private));
    EXPECT_EQ(99, Get(bundled, t4::SynB, t4::Edt_Syn_kSmpNameHash_Private));
    EXPECT_EQ(std::vector<std::string>{"Unable to identify sample"}, ConvertTest::Messages(bundled.report, "Synth B"));

    // Banks 5 to 7: the control is copied, nothing else.
    const CArchive fresh(t4::kFormat);
    for (const int bank : {5, 6, 7}) {
        const SResult r = Convert({{t3::SynthB, t3::Edt_Syn_kOscBank, bank}, {t3::SynthB, t3::Edt_Syn_kOscCtrl, 33}});
        EXPECT_EQ(1, r.code) << bank;
        EXPECT_EQ(std::vector<std::string>{"Unknown Synth configuration"}, ConvertTest::Messages(r.report, "Synth B"));
        EXPECT_EQ(33, Get(r, t4::SynB_sound, t4::Edt_Syn_kOscCtrl));
        // Mode is 1 for the oscillator banks and 0 for samples, so for these banks it must keep
        // its default rather than take either meaning.
        EXPECT_EQ(fresh.GetParam(t4::SynB, t4::Edt_Syn_kMode), Get(r, t4::SynB, t4::Edt_Syn_kMode));
    }

    // Layer C is never written but for the pitch-stick range.
    const SResult any = Convert({{t3::SynthA, t3::Param_Syn_kArpRange, 2}, {t3::SynthB, t3::Edt_Syn_kOscBank, 3}});
    for (const int section : {t4::SynC_sound, t4::SynC_fx}) {
        const ParamTable& table = fresh.GetBufferTable(section);
        for (int param = 0; param < static_cast<int>(table.size()); ++param) {
            if (!table[static_cast<size_t>(param)].IsPresent())
                continue;
            EXPECT_EQ(fresh.GetParam(section, param), Get(any, section, param)) << section << "/" << param;
        }
    }
}

TEST(Tovin3ToTovin4, SynthOrExternPerLayer)
{
    // The target has a single octave shift per layer, shared by synth and extern. On layer A both
    // are active, so the synth's 2 wins over the extern's -3 and a remark is made. On layer B no
    // synth is switched on, so the extern's -4 is used without a remark.
    const SResult both = Convert({{t3::MultiCommon, t3::Param_Com_kSlotEnable, 3},
                                  {t3::SynthCommonA, t3::Param_Syn_kEnable, 1},
                                  {t3::ExternA, t3::Param_Ext_kEnable, 1},
                                  {t3::SynthCommonA, t3::Param_Syn_kOctaveShift, 2},
                                  {t3::ExternA, t3::Param_Ext_kOctaveShift, -3},
                                  {t3::ExternB, t3::Param_Ext_kEnable, 1},
                                  {t3::ExternB, t3::Param_Ext_kOctaveShift, -4}});
    EXPECT_EQ(1, both.code);
    EXPECT_EQ(std::vector<std::string>{"Unable to activate both synth and extern sections on layer A"},
              ConvertTest::Messages(both.report, "Synth A"));
    EXPECT_EQ(2, Get(both, t4::SynA, t4::Edt_Syn_kOctaveShift));
    EXPECT_EQ(-4, Get(both, t4::SynB, t4::Edt_Syn_kOctaveShift));
}
