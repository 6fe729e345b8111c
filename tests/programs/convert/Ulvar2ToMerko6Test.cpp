// Ulvar 2 programs into Merko 6 programs in memory: the upgrade first, the
// copy of every field of the same name, and the departures (split position,
// effect switches, acoustic flag, envelope).
#include <gtest/gtest.h>

#include "ConvertTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/convert/merko6/Ulvar2ToMerko6.h"

using namespace Programs;
using namespace Programs::programConverter;
using ConvertTest::AllMessages;
using ConvertTest::Messages;
using ConvertTest::SStored;
namespace m6 = Programs::merko6;
namespace u2 = Programs::ulvar2;

namespace {

// Everything one conversion touches, kept together so that a test can look at the source too,
// which the upgrade changes in place. The result starts at -1, which differs from every code
// expected in these tests.
struct SUlvar2Conversion {
    CArchive target{m6::kProgramFormat};
    CArchive source{u2::kProgramFormat};
    SProgramReport report{"u2"};
    int result = -1;
};

// Runs one conversion on a source built from defaults plus the given values. The default version
// 1.02 is the one the upgrade ends at, so the stored values normally reach the converter
// unrepaired. The version and the values have to be set before the call, as the conversion reads
// both.
SUlvar2Conversion ConvertUlvar2(const std::vector<SStored>& stored, SProgramVersion version = {1, 2})
{
    SUlvar2Conversion c;
    c.source.SetVersion(version);
    c.source.GetHeader().m_category = 0x1000;  // the stamp carries it over
    for (const SStored& s : stored)
        ConvertTest::Store(c.source, s);
    c.result = ConvertUlvar2ToMerko6(c.target, c.source, c.report, 0);
    return c;
}

// Envelope value 30 converts without a message, whereas the default value gives a warning for each
// synth and result 1. Tests of other fields add these two entries so that a message can only come
// from what they are testing.
const std::vector<SStored> kQuietSynths = {{u2::SynA, u2::Edt_Syn_kAmpEnvDcyRls, 30},
                                           {u2::SynB, u2::Edt_Syn_kAmpEnvDcyRls, 30}};

// The Merko 6 parameter of the same name as an Ulvar 2 one, or -1.
int Merko6Twin(int ulvarParam)
{
    const std::string name = u2::GetParamName(ulvarParam);
    for (int p = 0; p <= m6::XXX_Reserved; ++p)
        if (m6::GetParamName(p) == name)
            return p;
    return -1;
}

// Fields that are not a plain copy between the two formats.
bool IsDeparture(int param)
{
    // Takes Ulvar 2 ids. A field listed here is left out of the copy test, so a new special case
    // in the converter needs an entry here and a check of its own.
    switch (param) {
    case u2::Edt_Com_kSplitPosition:
    case u2::Edt_Com_kFxSectionFocus_private:
    case u2::Edt_Pno_kAcoustic:
    case u2::Edt_Syn_kAmpEnvDcyRls:
    case u2::Edt_Syn_kSmpTimbre:
    case u2::XXX_Reserved:
        return true;
    default:
        return false;
    }
}

}  // namespace

TEST(Ulvar2ToMerko6, EveryFieldOfTheSameNameIsCopied)
{
    // Once with every copied field at its upper bound, once at its lower bound
    // (a field whose default is that bound takes the other one).
    for (const bool upper : {true, false}) {
        SCOPED_TRACE(upper ? "upper bounds" : "lower bounds");
        // The envelope values stay in force because the loop below skips that field as a
        // departure.
        std::vector<SStored> stored = kQuietSynths;
        std::vector<std::tuple<int, int, int>> expected;  // section, Merko 6 parameter, value
        const CArchive fresh(u2::kProgramFormat);
        for (int b = 0; b < fresh.GetBufferCount(); ++b) {
            const ParamTable& table = fresh.GetBufferTable(b);
            for (int p = 0; p < static_cast<int>(table.size()); ++p) {
                const SParamDesc& e = table[static_cast<size_t>(p)];
                // Tables are indexed by parameter id, and a section leaves gaps for the ids it
                // does not hold.
                if (!e.IsPresent() || IsDeparture(p))
                    continue;
                int value = upper ? e.m_max : e.m_min;
                // A value equal to the default could already be in the target and would prove no
                // copy. For a field from 0 to 127 with default 127, the upper pass therefore
                // stores 0.
                if (value == e.m_default)
                    value = upper ? e.m_min : e.m_max;
                stored.push_back({b, p, value});
                const int twin = Merko6Twin(p);
                // A field that is not a departure must have a counterpart. The failure prints the
                // name of the one that has none.
                ASSERT_GE(twin, 0) << u2::GetParamName(p);
                // The section number is used for both formats, so the test relies on matching
                // section order as well as on matching names.
                expected.emplace_back(b, twin, value);
            }
        }
        const SUlvar2Conversion c = ConvertUlvar2(stored);
        EXPECT_EQ(0, c.result);
        EXPECT_TRUE(AllMessages(c.report).empty());
        // Keeps the test from passing on an empty or nearly empty list, for instance if IsPresent
        // or IsDeparture began to reject too much.
        ASSERT_GT(expected.size(), 100u);
        for (const auto& [section, param, value] : expected)
            EXPECT_EQ(value, c.target.GetParam(section, param))
                << m6::GetBufferName(section) << " - " << m6::GetParamName(param);
    }
}

TEST(Ulvar2ToMerko6, DefaultProgramEqualsTheMerko6DefaultsButThree)
{
    CArchive source(u2::kProgramFormat);
    source.GetHeader().m_bank = 2;
    source.GetHeader().m_entry = 9;
    source.GetHeader().m_category = 4;
    CArchive target(m6::kProgramFormat);
    SProgramReport report("u2");
    // Result 1 means converted with warnings, against 0 for no remarks, 2 for a failed conversion
    // and 5 for a refused version. The report holds the same number.
    EXPECT_EQ(1, ConvertUlvar2ToMerko6(target, source, report, 0));
    EXPECT_EQ(1, report.m_result);
    EXPECT_EQ(ConvertTest::kMerko6Sections, ConvertTest::SectionNames(report));
    EXPECT_EQ((std::vector<std::string>{"Synth A: Unable to map envelope release",
                                        "Synth B: Unable to map envelope release"}),
              AllMessages(report));
    const CArchive defaults(m6::kProgramFormat);
    for (int b = 0; b < defaults.GetBufferCount(); ++b) {
        const ParamTable& table = defaults.GetBufferTable(b);
        for (int p = 0; p < static_cast<int>(table.size()); ++p) {
            if (!table[static_cast<size_t>(p)].IsPresent() || p == m6::XXX_Reserved)
                continue;
            // Starts from the target's default and replaces it for the three departing parameters:
            // split position 3, effect focus 1, and envelope release 59 in both synths. The decay
            // stays at its default although the release draws a warning.
            int expected = defaults.GetParam(b, p);
            if (b == m6::MultiCom && p == m6::Edt_Com_kSplitPosition)
                expected = 3;
            if (b == m6::MultiCom && p == m6::Edt_Com_kFxSectionFocus_private)
                expected = 1;
            if ((b == m6::SynA || b == m6::SynB) && p == m6::Edt_Syn_kAmpEnvRelease)
                expected = 59;
            EXPECT_EQ(expected, target.GetParam(b, p)) << m6::GetBufferName(b) << " - " << m6::GetParamName(p);
        }
    }
    EXPECT_EQ(2, target.GetHeader().m_bank);
    EXPECT_EQ(9, target.GetHeader().m_entry);
    EXPECT_EQ(4u, target.GetHeader().m_category);
    EXPECT_EQ(102u, target.GetHeader().m_binVersion);
    // Version 1.02 is encoded as 102, which is 0x0066, stored high byte first.
    EXPECT_EQ(0x00, target.GetPayload()[2]);
    EXPECT_EQ(0x66, target.GetPayload()[3]);
}

TEST(Ulvar2ToMerko6, Departures)
{
    struct SCase {
        const char* what;
        std::vector<SStored> stored;
        int result;
        std::vector<std::string> messages;
        std::vector<std::tuple<int, int, int>> expected;
    };
    // Split position 9 is lowered to 8 with a message and result 1, while 8 passes silently. In
    // the last case the target's switches have to come out as listed whatever the source holds:
    // focus 0 becomes 1, and the acoustic values 3 and 0 both become 1.
    const std::vector<SCase> cases = {
        {"split position 9 becomes 8", {{u2::MultiCom, u2::Edt_Com_kSplitPosition, 9}}, 1,
         {"Global: Mapping splitpoint from C7 to F6"}, {{m6::MultiCom, m6::Edt_Com_kSplitPosition, 8}}},
        {"split position 8 passes", {{u2::MultiCom, u2::Edt_Com_kSplitPosition, 8}}, 0, {},
         {{m6::MultiCom, m6::Edt_Com_kSplitPosition, 8}}},
        {"switches only the Merko 6 has",
         {{u2::MultiCom, u2::Edt_Com_kFxSectionFocus_private, 0},
          {u2::PnoA, u2::Edt_Pno_kAcoustic, 3},
          {u2::PnoB, u2::Edt_Pno_kAcoustic, 0},
          {u2::SynA, u2::Edt_Syn_kSmpTimbre, 1}},
         0, {},
         {{m6::MultiCom, m6::Edt_Com_kFxEnable, 1},
          {m6::MultiCom, m6::Edt_Com_kFxSectionFocus_private, 1},
          {m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private, 0},
          {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 0},
          {m6::PnoA, m6::Edt_Pno_kAcoustic, 1},
          {m6::PnoB, m6::Edt_Pno_kAcoustic, 1}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SStored> stored = kQuietSynths;
        stored.insert(stored.end(), c.stored.begin(), c.stored.end());
        const SUlvar2Conversion conv = ConvertUlvar2(stored);
        EXPECT_EQ(c.result, conv.result);
        EXPECT_EQ(c.messages, AllMessages(conv.report));
        for (const auto& [section, param, value] : c.expected)
            EXPECT_EQ(value, conv.target.GetParam(section, param)) << m6::GetParamName(param);
    }
}

TEST(Ulvar2ToMerko6, Envelope)
{
    // Envelope value, decay, release; decay -1: the conversion fails.
    const std::vector<std::tuple<int, int, int>> envelopes = {
        {30, 127, 63}, {1, 127, 2},   {59, 127, 124}, {60, 127, 127}, {-1, 124, 59}, {-25, 74, 59},
        {-26, 71, 58}, {-30, 63, 50}, {-54, 12, 2},   {-59, 2, 0},    {-60, 0, 0},   {-61, -1, 0},
        {-62, -1, 0},  {-63, -1, 0},  {-64, -1, 0}};
    // Synth A stays at the quiet value while synth B takes the value under test. From 0 up the
    // decay is 127 and the release is d * 127 / 60 cut to a whole number, so 30 gives 63. Below 0
    // the decay is (60 + d) * 127 / 60, so -25 gives 74, and the release never exceeds 59. From
    // -61 down the decay would be negative.
    for (const auto& [d, decay, release] : envelopes) {
        SCOPED_TRACE(d);
        const SUlvar2Conversion c = ConvertUlvar2({{u2::SynA, u2::Edt_Syn_kAmpEnvDcyRls, 30},
                                                   {u2::SynB, u2::Edt_Syn_kAmpEnvDcyRls, d},
                                                   {u2::SynFxA, u2::Edt_Effects_kFx1Rate, 5}});
        if (decay < 0) {
            // The failure code stands in the return value and in the report alike.
            EXPECT_EQ(2, c.result);
            EXPECT_EQ(2, c.report.m_result);
            EXPECT_EQ(std::vector<std::string>{"Synth B: Delay time calculation out of range"}, AllMessages(c.report));
            // Neither envelope field written, the effect converter not run, no stamp.
            EXPECT_EQ(127, c.target.GetParam(m6::SynB, m6::Edt_Syn_kAmpEnvDecay));
            EXPECT_EQ(0, c.target.GetParam(m6::SynB, m6::Edt_Syn_kAmpEnvRelease));
            // The stored rate 5 has not replaced the default 64, and the category is not the
            // 0x1000 set by ConvertUlvar2. Effects and stamp thus come after the synths and are
            // skipped when one fails.
            EXPECT_EQ(64, c.target.GetParam(m6::SynFxA, m6::Edt_Effects_kFx1Rate));
            EXPECT_EQ(0xFFFFFFFFu, c.target.GetHeader().m_category);
        } else {
            EXPECT_EQ(0x1000u, c.target.GetHeader().m_category);
            EXPECT_EQ(0, c.result);
            EXPECT_EQ(decay, c.target.GetParam(m6::SynB, m6::Edt_Syn_kAmpEnvDecay));
            EXPECT_EQ(release, c.target.GetParam(m6::SynB, m6::Edt_Syn_kAmpEnvRelease));
            EXPECT_EQ(5, c.target.GetParam(m6::SynFxA, m6::Edt_Effects_kFx1Rate));
        }
    }
    // A stored 61 maps above the release's range: the framework's failure.
    const SUlvar2Conversion c = ConvertUlvar2({{u2::SynA, u2::Edt_Syn_kAmpEnvDcyRls, 61}});
    EXPECT_EQ(2, c.result);
    EXPECT_EQ(std::vector<std::string>{"Synth A: Unable to set SynA - Edt_Syn_kAmpEnvRelease"}, AllMessages(c.report));
    // As is a field stored beyond the range both formats share.
    const SUlvar2Conversion amount = ConvertUlvar2({{u2::SynA, u2::Edt_Syn_kVibAmt, 60}});
    EXPECT_EQ(std::vector<std::string>{"Synth A: Unable to set SynA - Edt_Syn_kVibAmt"}, AllMessages(amount.report));
}

TEST(Ulvar2ToMerko6, UpgradeRunsFirst)
{
    // 1.00: the upgrade's vibrato delay and reverb amounts reach the target.
    const SUlvar2Conversion old = ConvertUlvar2({{u2::SynA, u2::Edt_Syn_kVibDly_obsolete, 2},
                                                 {u2::SynA, u2::Edt_Syn_kAmpEnvDcyRls, 30},
                                                 {u2::SynB, u2::Edt_Syn_kAmpEnvDcyRls, 30},
                                                 {u2::PnoFxB, u2::Edt_Effects_kRvbAmt, 100}},
                                                {1, 0});
    EXPECT_EQ(0, old.result);
    EXPECT_EQ(12, old.target.GetParam(m6::SynA, m6::Edt_Syn_kVibDly));
    EXPECT_EQ(2, old.target.GetParam(m6::SynA, m6::Edt_Syn_kVibDly_obsolete));
    EXPECT_EQ(100 * 100 / 127, old.target.GetParam(m6::PnoFxB, m6::Edt_Effects_kRvbAmt));
    // The upgrade works on the caller's source, so after the conversion that program is at 1.02
    // and no longer at 1.00.
    EXPECT_EQ(SProgramVersion(1, 2), old.source.GetVersion());

    // A version the upgrade refuses: 5, the report and the target untouched.
    for (const SProgramVersion version : {SProgramVersion(1, 3), SProgramVersion(2, 0)}) {
        CArchive source(u2::kProgramFormat);
        source.SetVersion(version);
        CArchive target(m6::kProgramFormat);
        const CArchive fresh = target;
        SProgramReport report("u2");
        // Seven is not a code the conversion is seen to return here, so finding it again proves
        // that the report's result was not written.
        report.m_result = 7;
        EXPECT_EQ(5, ConvertUlvar2ToMerko6(target, source, report, 0));
        EXPECT_EQ(7, report.m_result);
        EXPECT_TRUE(report.m_sections.empty());
        EXPECT_EQ(fresh.GetPayload(), target.GetPayload());
        EXPECT_EQ(fresh.GetHeader(), target.GetHeader());
    }
}
