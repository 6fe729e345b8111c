// Merko 5 programs into Merko 6 programs in memory: the driver's report,
// stamping and stop on failure; the piano, effect, synth and multi mappings
// as tables of stored values and the values they give.
#include <gtest/gtest.h>

#include <cstring>

#include "ConvertTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/convert/merko6/Merko5ToMerko6.h"

using namespace Programs;
using namespace Programs::programConverter;
using ConvertTest::AllMessages;
using ConvertTest::Messages;
using ConvertTest::SStored;
namespace m5 = Programs::merko5;
namespace m6 = Programs::merko6;

namespace {

// The outcome of one conversion with both archives and the report. The result starts at -1, which
// is none of the levels 0, 1 and 2, so a run that was never made cannot pass for a success.
struct SMerko5Conversion {
    CArchive target{m6::kProgramFormat};
    CArchive source{m5::kProgramFormat};
    SProgramReport report{"m5"};
    int result = -1;
};

// Puts the stored values over a default program in list order and converts it with flags 0. An
// assertion inside Store leaves only Store, so after a missing field the test is marked failed but
// the conversion still runs.
SMerko5Conversion ConvertMerko5(const std::vector<SStored>& stored)
{
    SMerko5Conversion c;
    for (const SStored& s : stored)
        ConvertTest::Store(c.source, s);
    c.result = ConvertMerko5ToMerko6(c.target, c.source, c.report, 0);
    return c;
}

// A target value expected after the conversion.
struct SExpect {
    // Buffer and param are Merko 6 numbers, while SStored takes Merko 5 ones in these tests. Both
    // are plain ints, so the compiler does not notice a mix-up.
    int buffer;
    int param;
    int value;
};

// Goes on after a mismatch, so one run shows all wrong values, each with its Merko 6 names.
void ExpectValues(const CArchive& target, const std::vector<SExpect>& expected)
{
    for (const SExpect& e : expected)
        EXPECT_EQ(e.value, target.GetParam(e.buffer, e.param))
            << m6::GetBufferName(e.buffer) << " - " << m6::GetParamName(e.param);
}

// What a default program reports: its envelope value gives a remark in both synth layers, which
// makes the result 1 instead of 0.
const std::vector<std::string> kEnvelopeRemarks = {"Synth A: Unable to map envelope release",
                                                   "Synth B: Unable to map envelope release"};

// The synth envelopes set to a value that needs no remark.
const std::vector<SStored> kQuietEnvelopes = {{m5::SynthA, m5::Edt_Syn_kAmpEnvDcyRls, 30},
                                              {m5::SynthB, m5::Edt_Syn_kAmpEnvDcyRls, 30}};

// Adds the quiet envelopes so that a case can expect result 0 and no messages without mentioning
// the synth layers.
std::vector<SStored> Quiet(std::vector<SStored> stored)
{
    // They go in front because values are stored in order and the last one wins; an envelope given
    // by the case itself thus replaces the quiet one.
    stored.insert(stored.begin(), kQuietEnvelopes.begin(), kQuietEnvelopes.end());
    return stored;
}

}  // namespace

TEST(Merko5ToMerko6, DefaultProgram)
{
    CArchive source(m5::kProgramFormat);
    // Values unlike each other, one of them negative, so that a header field left out or swapped
    // during the copy shows up in the target.
    source.GetHeader().m_bank = 3;
    source.GetHeader().m_entry = -2;
    source.GetHeader().m_category = 0x1234;
    CArchive target(m6::kProgramFormat);
    SProgramReport report("default");
    // Level 1 comes from the two envelope remarks alone; the conversion is complete and the target
    // is stamped.
    EXPECT_EQ(1, ConvertMerko5ToMerko6(target, source, report, 0));
    EXPECT_EQ(1, report.m_result);
    // Sections are listed even when they hold no message: six names here, but remarks in only two
    // of them. The list is not the order of work either, as Global comes last although its
    // converter runs before the piano one.
    EXPECT_EQ(ConvertTest::kMerko6Sections, ConvertTest::SectionNames(report));
    EXPECT_EQ(kEnvelopeRemarks, AllMessages(report));

    const SArchiveHeader& h = target.GetHeader();
    // Compares exactly four bytes, so the tags need no terminating zero.
    EXPECT_EQ(0, std::memcmp(h.m_formatTag, "OBIN", 4));
    EXPECT_EQ(0, std::memcmp(h.m_binTag, "vm6p", 4));
    EXPECT_EQ(1, h.m_formatVersion);
    EXPECT_EQ(3, h.m_bank);
    EXPECT_EQ(-2, h.m_entry);
    EXPECT_EQ(0x1234u, h.m_category);
    EXPECT_EQ(102u, h.m_binVersion);
    // The version 102 is 0x0066 and is also stamped into payload bytes 2 and 3, high byte first,
    // next to the copy in the header.
    EXPECT_EQ(0x00, target.GetPayload()[2]);
    EXPECT_EQ(0x66, target.GetPayload()[3]);

    // Several values show the rounding: 64 * 0.7 = 44.8 becomes 44. The section-mode flags are 1
    // because no unit is enabled, so none is on for just one layer of a pair.
    ExpectValues(target, {
        // Both section-mode flags; all five units, off, in the first piano effect section.
        {m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private, 1},
        {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 1},
        {m6::PnoFxA, m6::Edt_Effects_kFx1Enable, 0},
        {m6::PnoFxA, m6::Edt_Effects_kFx1Amt, 64},
        {m6::PnoFxA, m6::Edt_Effects_kFx2Mono, 1},
        {m6::PnoFxA, m6::Edt_Effects_kFx2Amt, 60},
        {m6::PnoFxA, m6::Edt_Effects_kDlyEnable, 0},
        {m6::PnoFxA, m6::Edt_Effects_kDlyRate, 8192},
        {m6::PnoFxA, m6::Edt_Effects_kEqEnable, 0},
        {m6::PnoFxA, m6::Edt_Effects_kAmpType, 0},  // Merko 5 default type 3
        {m6::MultiCom, m6::Edt_Com_kEffectsDlyGlobal, 0},
        {m6::MultiCom, m6::Edt_Com_kEffectsEqGlobal, 0},
        {m6::MultiCom, m6::Edt_Com_kEffectsRvbType, 3},  // from type 2
        {m6::PnoFxA, m6::Edt_Effects_kRvbAmt, 44},      // 64 * 0.7
        {m6::SynFxB, m6::Edt_Effects_kRvbAmt, 44},
        // Piano layers carry the Merko 5 values, not the Merko 6 defaults.
        {m6::PnoA, m6::Edt_Pno_kAcoustic, 0},
        {m6::PnoA, m6::Edt_Pno_kPedalNoise, 0},
        {m6::PnoA, m6::Edt_Pno_kKbdTouch, 0},
        {m6::PnoA, m6::Edt_Pno_kKbdZone, 1},
        {m6::PnoB, m6::Edt_Pno_kUnison, 0},
        {m6::PnoA, m6::Edt_Pno_kUnison, 0},
        // Synth layers.
        {m6::SynA, m6::Edt_Syn_kVibRate, 74},
        {m6::SynB, m6::Edt_Syn_kVibDly, 7},
        {m6::SynA, m6::Edt_Syn_kAmpEnvDecay, 127},
        {m6::SynA, m6::Edt_Syn_kAmpEnvRelease, 59},
        {m6::SynB, m6::Edt_Syn_kAmpEnvRelease, 59},
        {m6::SynA, m6::Edt_Syn_kSmpId, 0},
        {m6::SynB, m6::Edt_Syn_kVibDly_obsolete, 1},
        {m6::SynA, m6::Edt_Syn_kVibratoButtonEnable, 1},
        // Split position 3 lands one higher; the transposition keeps the Merko 6 defaults.
        {m6::MultiCom, m6::Edt_Com_kSplitPosition, 4},
        {m6::MultiCom, m6::Edt_Com_kTransposeEnable, 0},
        {m6::MultiCom, m6::Edt_Com_kTransposeValue, 1},
        {m6::MultiCom, m6::Edt_Com_kFxEnable, 1},
    });
}

// A failing converter throws and the driver stops there: later converters do not run, earlier
// writes stay, and header and version are not stamped. The cases fail in the multi, piano, synth
// and effect converters, in the order in which these run.
TEST(Merko5ToMerko6, FailuresStopTheDriverAndLeaveTheTargetUnstamped)
{
    struct SCase {
        const char* what;
        std::vector<SStored> stored;
        std::vector<std::string> messages;
        std::vector<SExpect> written;  // what the converters before the failure wrote
    };
    // The order of the converters can be read from the cases. With the split width failing, the
    // piano level stays 127 although 5 is stored. With the bank failing, the usual envelope
    // remarks are missing, so the synth layers had not been reached. Vibrato rate 61 maps to 61 *
    // 127 / 60 = 129, above the limit of 127. The effect case needs the quiet envelopes because
    // the synth layers come first and would add their remarks.
    const std::vector<SCase> cases = {
        {"multi converter: a stored split width of 3",
         {{m5::MultiCom, m5::Edt_Com_kSplWidth, 3}, {m5::PianoA, m5::Edt_Pno_kLevel, 5}},
         {"Global: Unable to set MultiCom - Edt_Com_kSplitWidth"},
         {{m6::MultiCom, m6::Edt_Com_kSplitPosition, 4}, {m6::PnoA, m6::Edt_Pno_kLayerLevel, 127}}},
        {"piano converter: a stored bank 6 in the second layer",
         {{m5::PianoB, m5::Edt_Pno_kBank, 6}, {m5::PianoA, m5::Edt_Pno_kBank, 4}},
         {"Piano B: Unable to set PnoB - Edt_Pno_kBank"},
         {{m6::PnoA, m6::Edt_Pno_kBank, 4}, {m6::PnoA, m6::Edt_Pno_kEq, 0}, {m6::PnoB, m6::Edt_Pno_kBank, 0}}},
        {"synth converter: vibrato rate 61",
         {{m5::SynthA, m5::Edt_Syn_kVibratoRate, 61}},
         {"Synth A: Unable to set SynA - Edt_Syn_kVibRate"},
         {{m6::SynA, m6::Edt_Syn_kVibRate, 74}}},
        {"synth converter: envelope below -60 in the second layer",
         {{m5::SynthB, m5::Edt_Syn_kAmpEnvDcyRls, -61}},
         {"Synth A: Unable to map envelope release", "Synth B: Delay time calculation out of range"},
         {{m6::SynA, m6::Edt_Syn_kAmpEnvRelease, 59}, {m6::SynB, m6::Edt_Syn_kAmpEnvRelease, 0}}},
        {"synth converter: envelope 61 has no release",
         {{m5::SynthA, m5::Edt_Syn_kAmpEnvDcyRls, 61}},
         {"Synth A: Delay time calculation out of range"},
         {{m6::SynA, m6::Edt_Syn_kAmpEnvDecay, 127}, {m6::SynA, m6::Edt_Syn_kAmpEnvRelease, 0}}},
        {"synth converter: envelope 63",
         {{m5::SynthA, m5::Edt_Syn_kAmpEnvDcyRls, 63}},
         {"Synth A: Delay time calculation out of range"},
         {}},
        {"effect converter: a stored reverb type out of range still maps, a bad plain copy fails",
         Quiet({{m5::Effects, m5::Edt_Effects_kEqlBass, 61}}),
         {"Effects: Unable to set PnoFxA - Edt_Effects_kEqBass"},
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Does not go through ConvertMerko5, because the target must be marked before the driver
        // runs.
        SMerko5Conversion conv;
        for (const SStored& s : c.stored)
            ConvertTest::Store(conv.source, s);
        // A target whose header and version differ from the stamp shows they stay.
        SArchiveHeader before = conv.target.GetHeader();
        // These differ from what a success would leave, bank 5 from the source and version 102, so
        // a stamp made in spite of the failure would be noticed.
        before.m_bank = 77;
        before.m_binVersion = 1;
        conv.target.SetHeader(before);
        // Bytes 2 and 3 would become 0x00 and 0x66 if the version were stamped.
        conv.target.GetPayload()[2] = 0xAB;
        conv.target.GetPayload()[3] = 0xCD;
        conv.source.GetHeader().m_bank = 5;
        EXPECT_EQ(2, ConvertMerko5ToMerko6(conv.target, conv.source, conv.report, 0));
        EXPECT_EQ(2, conv.report.m_result);
        EXPECT_EQ(c.messages, AllMessages(conv.report));
        // Compares the whole header with the copy set before the run, so a change to a single
        // field is enough to fail.
        EXPECT_EQ(before, conv.target.GetHeader());
        EXPECT_EQ(0xAB, conv.target.GetPayload()[2]);
        EXPECT_EQ(0xCD, conv.target.GetPayload()[3]);
        // Shows both sides of the stop: values written before the failure are there, and fields
        // not yet reached still hold the target's defaults.
        ExpectValues(conv.target, c.written);
    }
}

TEST(Merko5ToMerko6, PianoLayers)
{
    // Runs the same values once through each layer. The second tuple swaps the roles, so a
    // converter that reads or writes the wrong layer fails in one of the two rounds.
    for (const auto& [a, b, ta, tb] : {std::tuple{m5::PianoA, m5::PianoB, m6::PnoA, m6::PnoB},
                                       std::tuple{m5::PianoB, m5::PianoA, m6::PnoB, m6::PnoA}}) {
        SCOPED_TRACE(m6::GetBufferName(ta));
        // The values differ from the defaults that are checked on the other layer, so they also
        // show that nothing leaks across. The large negative hash checks that the sign survives
        // the copy.
        const SMerko5Conversion c = ConvertMerko5(Quiet({
            {a, m5::Edt_Pno_kLevel, 100},
            {a, m5::Edt_Pno_kOctaveShift, -2},
            {a, m5::Edt_Pno_kBank, 3},
            {a, m5::Edt_Pno_kEntry, 17},
            {a, m5::Edt_Pno_kVariation, 2},
            {a, m5::Edt_Pno_kNameHash_Private, -123456789},
            {a, m5::Edt_Pno_kSustainEnable, 0},
            {a, m5::Edt_Pno_kControlEnable, 1},
            {a, m5::Edt_Pno_kAcoustic, 3},
            {a, m5::Edt_Pno_kKbdTouch, 2},
            {a, m5::Edt_Pno_kPedalNoise, 1},
            {a, m5::Edt_Pno_kDynComp_revB, 2},
            {a, m5::Edt_Pno_kKbZone, 1},
            {a, m5::Edt_Pno_kTimbre, 7},
        }));
        EXPECT_EQ(0, c.result);
        // Most fields are copied as they are. The keyboard zone is mapped, 1 to 2, and the unison
        // is expected to be 0.
        ExpectValues(c.target, {
            {ta, m6::Edt_Pno_kLayerLevel, 100},
            {ta, m6::Edt_Pno_kOctaveShift, -2},
            {ta, m6::Edt_Pno_kBank, 3},
            {ta, m6::Edt_Pno_kEntry, 17},
            {ta, m6::Edt_Pno_kVariation, 2},
            {ta, m6::Edt_Pno_kNameHash_Private, -123456789},
            {ta, m6::Edt_Pno_kSustainPedalEnable, 0},
            {ta, m6::Edt_Pno_kVolumePedalEnable, 1},
            {ta, m6::Edt_Pno_kAcoustic, 3},
            {ta, m6::Edt_Pno_kKbdTouch, 2},
            {ta, m6::Edt_Pno_kPedalNoise, 1},
            {ta, m6::Edt_Pno_kDynComp, 2},
            {ta, m6::Edt_Pno_kKbdZone, 2},
            {ta, m6::Edt_Pno_kEq, 7},
            {ta, m6::Edt_Pno_kUnison, 0},
            // The other layer keeps the Merko 5 defaults.
            {tb, m6::Edt_Pno_kLayerLevel, 127},
            {tb, m6::Edt_Pno_kSustainPedalEnable, 1},
            {tb, m6::Edt_Pno_kKbdZone, 1},
        });
        (void)b;
    }

    // Zones 1 and 2 do not keep their numbers: 1 becomes 2 and 2 becomes 1. The stored 3 also ends
    // at 1 and causes no failure.
    const std::vector<std::pair<int, int>> zones = {{0, 0}, {1, 2}, {2, 1}, {3, 1}};
    const std::vector<std::pair<int, int>> timbres = {{0, 0}, {1, 1}, {3, 3}, {7, 7}};
    // One index walks both lists, so they must have the same length. Zone and timbre can share a
    // conversion because they are set on different layers.
    for (size_t i = 0; i < zones.size(); ++i) {
        const SMerko5Conversion c = ConvertMerko5(Quiet({{m5::PianoA, m5::Edt_Pno_kKbZone, zones[i].first},
                                                          {m5::PianoB, m5::Edt_Pno_kTimbre, timbres[i].first}}));
        EXPECT_EQ(zones[i].second, c.target.GetParam(m6::PnoA, m6::Edt_Pno_kKbdZone)) << zones[i].first;
        EXPECT_EQ(timbres[i].second, c.target.GetParam(m6::PnoB, m6::Edt_Pno_kEq)) << timbres[i].first;
    }
}

TEST(Merko5ToMerko6, SynthLayers)
{
    // Envelope value: decay and release, or -1 for the out-of-range failure.
    const std::vector<std::tuple<int, int, int>> envelopes = {
        {30, 127, 67}, {40, 127, 70}, {60, 127, 127}, {1, 127, 5},  {59, 127, 123}, {-1, 124, 59},
        {-30, 63, 50}, {-60, 0, 0},   {-26, 71, 58},  {-25, 74, 59}, {-54, 12, 2},  {61, -1, -1},
        {-61, -1, -1}, {-64, -1, -1}, {62, -1, -1}};
    // For negative values the expected decay is (value + 60) * 127 / 60 rounded down: -30 gives 63
    // and -1 gives 124, with the release taken from the shared envelope map. For 1..60 the decay
    // is 127 and the release comes from the Merko 5 table, 67 for 30. Beyond 60 in either
    // direction the layer fails.
    for (const auto& [value, decay, release] : envelopes) {
        SCOPED_TRACE(value);
        for (const auto& [section, target, name] : {std::tuple{m5::SynthA, m6::SynA, "Synth A"},
                                                    std::tuple{m5::SynthB, m6::SynB, "Synth B"}}) {
            // Starts from the quiet values and appends the tested one, which replaces the quiet
            // value of its own layer. The other layer stays silent, so result and messages come
            // from the layer under test.
            std::vector<SStored> stored = kQuietEnvelopes;
            stored.push_back({section, m5::Edt_Syn_kAmpEnvDcyRls, value});
            const SMerko5Conversion c = ConvertMerko5(stored);
            if (decay < 0) {
                EXPECT_EQ(2, c.result);
                // Looks only at the section of the tested layer and expects this one message
                // there, with no remark beside it.
                EXPECT_EQ(std::vector<std::string>{"Delay time calculation out of range"}, Messages(c.report, name));
            } else {
                EXPECT_EQ(0, c.result);
                EXPECT_EQ(decay, c.target.GetParam(target, m6::Edt_Syn_kAmpEnvDecay));
                EXPECT_EQ(release, c.target.GetParam(target, m6::Edt_Syn_kAmpEnvRelease));
            }
        }
    }

    // Vibrato rate, vibrato delay and keyboard zone maps.
    const std::vector<std::pair<int, int>> rates = {{0, 0}, {30, 63}, {35, 74}, {59, 124}, {60, 127}};
    // The rate is scaled as rate * 127 / 60 in integers, so fractions are dropped: 35 gives 74 and
    // 59 gives 124. Only 60 reaches the full 127.
    for (const auto& [rate, mapped] : rates) {
        const SMerko5Conversion c = ConvertMerko5(Quiet({{m5::SynthB, m5::Edt_Syn_kVibratoRate, rate}}));
        EXPECT_EQ(mapped, c.target.GetParam(m6::SynB, m6::Edt_Syn_kVibRate)) << rate;
    }
    const std::vector<std::pair<int, int>> delays = {{0, 7}, {1, 15}, {2, 1}, {3, 1}};
    // The mapping is not in rising order, 0 gives 7 and 1 gives 15, while 2 and the stored 3 share
    // the result 1.
    for (const auto& [delay, mapped] : delays) {
        const SMerko5Conversion c = ConvertMerko5(Quiet({{m5::SynthA, m5::Edt_Syn_kVibratoDly, delay}}));
        EXPECT_EQ(mapped, c.target.GetParam(m6::SynA, m6::Edt_Syn_kVibDly)) << delay;
    }

    // Sets the remaining fields of the first layer in one program. The hash is the largest signed
    // 32-bit value, so a field that loses its top bits would show.
    const SMerko5Conversion c = ConvertMerko5(Quiet({
        {m5::SynthA, m5::Edt_Syn_kLevel, 90},
        {m5::SynthA, m5::Edt_Syn_kOctaveShift, 5},
        {m5::SynthA, m5::Edt_Syn_kSustainEnable, 0},
        {m5::SynthA, m5::Edt_Syn_kControlEnable, 1},
        {m5::SynthA, m5::Edt_Syn_kAmpEnvAtc, 101},
        {m5::SynthA, m5::Edt_Syn_kDynamics, 3},
        {m5::SynthA, m5::Edt_Syn_kUnison, 2},
        {m5::SynthA, m5::Edt_Syn_kVibratoAmt, 50},
        {m5::SynthA, m5::Edt_Syn_kVibratoSrc, 3},
        {m5::SynthA, m5::Edt_Syn_kVoiceMode_revB, 2},
        {m5::SynthA, m5::Edt_Syn_kGlideRate_revB, 1},
        {m5::SynthA, m5::Edt_Syn_kSmpNameHash_Private, 2147483647},
        {m5::SynthA, m5::Edt_Syn_kKbZone, 0},
        {m5::SynthA, m5::Edt_Syn_kSmpPos, 2599},
        {m5::SynthA, m5::Edt_Syn_kTimbre, 2},
    }));
    EXPECT_EQ(0, c.result);
    EXPECT_TRUE(AllMessages(c.report).empty());
    // The sample id is 0 although the source holds position 2599: the position is not carried
    // over. The last two lines check that the second layer keeps its own defaults.
    ExpectValues(c.target, {
        {m6::SynA, m6::Edt_Syn_kLayerLevel, 90},
        {m6::SynA, m6::Edt_Syn_kOctaveShift, 5},
        {m6::SynA, m6::Edt_Syn_kSustainPedalEnable, 0},
        {m6::SynA, m6::Edt_Syn_kVolumePedalEnable, 1},
        {m6::SynA, m6::Edt_Syn_kAmpEnvAtk, 101},
        {m6::SynA, m6::Edt_Syn_kDynamics, 3},
        {m6::SynA, m6::Edt_Syn_kOscUnison, 2},
        {m6::SynA, m6::Edt_Syn_kVibAmt, 50},
        {m6::SynA, m6::Edt_Syn_kVibMode, 3},
        {m6::SynA, m6::Edt_Syn_kVoiceMode, 2},
        {m6::SynA, m6::Edt_Syn_kGlideRate, 1},
        {m6::SynA, m6::Edt_Syn_kSmpNameHash_Private, 2147483647},
        {m6::SynA, m6::Edt_Syn_kKbdZone, 0},
        {m6::SynA, m6::Edt_Syn_kSmpId, 0},
        {m6::SynB, m6::Edt_Syn_kKbdZone, 1},
        {m6::SynB, m6::Edt_Syn_kLayerLevel, 127},
    });
}

TEST(Merko5ToMerko6, CommonSettings)
{
    struct SCase {
        std::vector<SStored> stored;
        std::vector<SExpect> expected;
    };
    // The split position lands one higher across its range, 0 to 1 and 7 to 8. Only split mode 1
    // turns the split on; 2 and 7 leave it off. The last case stores a transposition of -5,
    // switched on, and still expects 0 and 1, because the transposition is not taken over.
    const std::vector<SCase> cases = {
        {{{m5::MultiCom, m5::Edt_Com_kSplPos, 3}, {m5::MultiCom, m5::Edt_Com_kSplMode, 1}},
         {{m6::MultiCom, m6::Edt_Com_kSplitPosition, 4}, {m6::MultiCom, m6::Edt_Com_kSplitEnable, 1}}},
        {{{m5::MultiCom, m5::Edt_Com_kSplPos, 0}, {m5::MultiCom, m5::Edt_Com_kSplMode, 2}},
         {{m6::MultiCom, m6::Edt_Com_kSplitPosition, 1}, {m6::MultiCom, m6::Edt_Com_kSplitEnable, 0}}},
        {{{m5::MultiCom, m5::Edt_Com_kSplPos, 7}, {m5::MultiCom, m5::Edt_Com_kSplMode, 7}},
         {{m6::MultiCom, m6::Edt_Com_kSplitPosition, 8}, {m6::MultiCom, m6::Edt_Com_kSplitEnable, 0}}},
        {{{m5::MultiCom, m5::Edt_Com_kSplPos, 6}, {m5::MultiCom, m5::Edt_Com_kSplWidth, 2}},
         {{m6::MultiCom, m6::Edt_Com_kSplitPosition, 7}, {m6::MultiCom, m6::Edt_Com_kSplitWidth, 2}}},
        {{{m5::MultiCom, m5::Edt_Com_kSlotPnoEnable, 3},
          {m5::MultiCom, m5::Edt_Com_kSlotPnoFocus, 1},
          {m5::MultiCom, m5::Edt_Com_kSlotSynEnable, 2},
          {m5::MultiCom, m5::Edt_Com_kSlotSynFocus, 1},
          {m5::MultiCom, m5::Edt_Com_kTransposeEnable, 1},
          {m5::MultiCom, m5::Edt_Com_kTransposeValue, -5}},
         {{m6::PnoCom, m6::Edt_PnoCom_kLayerEnable_private, 3},
          {m6::PnoCom, m6::Edt_PnoCom_kLayerFocus_private, 1},
          {m6::SynCom, m6::Edt_SynCom_kLayerEnable_private, 2},
          {m6::SynCom, m6::Edt_SynCom_kLayerFocus_private, 1},
          {m6::MultiCom, m6::Edt_Com_kTransposeEnable, 0},
          {m6::MultiCom, m6::Edt_Com_kTransposeValue, 1}}},
    };
    // Result 0 is part of each case: modes such as 7 are mapped quietly, without a remark.
    for (const SCase& c : cases) {
        const SMerko5Conversion conv = ConvertMerko5(Quiet(c.stored));
        EXPECT_EQ(0, conv.result);
        ExpectValues(conv.target, c.expected);
    }
}

TEST(Merko5ToMerko6, EffectRouting)
{
    using m5::Effects;
    // Gives the two stored values that put a unit to work, its selector and its enable bit. A unit
    // that gets only a selector is still converted but stays off.
    const auto enable = [](m5::EParam selector, m5::EParam en, int value) {
        return std::vector<SStored>{{Effects, selector, value}, {Effects, en, 1}};
    };
    // Starts with the quiet envelopes, then appends the parts in order, so a later part may
    // override an earlier one.
    const auto join = [](std::vector<std::vector<SStored>> parts) {
        std::vector<SStored> all = kQuietEnvelopes;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct SCase {
        const char* what;
        std::vector<SStored> stored;
        std::vector<SExpect> expected;
    };
    // The selector names the sections a unit goes to: 0 and 1 the first and second piano layer, 2
    // both, 4 the second synth layer, 5 both synth layers, 6 all four. A section-mode flag drops
    // to 0 when an enabled unit sits on just one layer of its pair. Disabled units do not count,
    // so Mod 1 switched off on piano B leaves the flag at 1.
    const std::vector<SCase> cases = {
        {"delay on selector 6 in all four sections, global flag",
         join({enable(m5::Edt_Effects_kDlySrc, m5::Edt_Effects_kDlyEnable, 6),
               {{Effects, m5::Edt_Effects_kDlyMix, 99}}}),
         {{m6::PnoFxA, m6::Edt_Effects_kDlyEnable, 1},
          {m6::PnoFxB, m6::Edt_Effects_kDlyEnable, 1},
          {m6::SynFxA, m6::Edt_Effects_kDlyEnable, 1},
          {m6::SynFxB, m6::Edt_Effects_kDlyEnable, 1},
          {m6::SynFxB, m6::Edt_Effects_kDlyMix, 99},
          {m6::MultiCom, m6::Edt_Com_kEffectsDlyGlobal, 1},
          {m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private, 1},  // the others on A are off
          {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 1}}},
        {"delay on selector 0 in the first piano section only",
         join({enable(m5::Edt_Effects_kDlySrc, m5::Edt_Effects_kDlyEnable, 0)}),
         {{m6::PnoFxA, m6::Edt_Effects_kDlyEnable, 1},
          {m6::PnoFxB, m6::Edt_Effects_kDlyEnable, 0},
          {m6::SynFxA, m6::Edt_Effects_kDlyEnable, 0},
          {m6::MultiCom, m6::Edt_Com_kEffectsDlyGlobal, 0},
          {m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private, 0},
          {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 1}}},
        {"Mod 1 on piano A alone",
         join({enable(m5::Edt_Effects_kFx1Src, m5::Edt_Effects_kFx1Enable, 0)}),
         {{m6::PnoFxA, m6::Edt_Effects_kFx1Enable, 1},
          {m6::PnoFxB, m6::Edt_Effects_kFx1Enable, 0},
          {m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private, 0},
          {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 1}}},
        {"every enabled unit on both layers sets both flags",
         join({enable(m5::Edt_Effects_kFx1Src, m5::Edt_Effects_kFx1Enable, 2),
               enable(m5::Edt_Effects_kFx2Src, m5::Edt_Effects_kFx2Enable, 5),
               enable(m5::Edt_Effects_kDlySrc, m5::Edt_Effects_kDlyEnable, 6),
               enable(m5::Edt_Effects_kEqlSrc, m5::Edt_Effects_kEqlEnable, 2),
               enable(m5::Edt_Effects_kSpkSrc, m5::Edt_Effects_kSpkEnable, 5)}),
         {{m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private, 1},
          {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 1},
          {m6::PnoFxB, m6::Edt_Effects_kFx1Enable, 1},
          {m6::SynFxA, m6::Edt_Effects_kFx1Enable, 0},
          {m6::SynFxB, m6::Edt_Effects_kFx2Enable, 1},
          {m6::PnoFxA, m6::Edt_Effects_kFx2Enable, 0},
          {m6::PnoFxB, m6::Edt_Effects_kEqEnable, 1},
          {m6::SynFxA, m6::Edt_Effects_kEqEnable, 0},
          {m6::SynFxA, m6::Edt_Effects_kAmpEnable, 1},
          {m6::PnoFxA, m6::Edt_Effects_kAmpEnable, 0}}},
        {"a disabled unit on piano B is converted and keeps the flag",
         join({{{Effects, m5::Edt_Effects_kFx1Src, 1}, {Effects, m5::Edt_Effects_kFx1Type, 4},
                {Effects, m5::Edt_Effects_kFx1Src, 1}},
               enable(m5::Edt_Effects_kDlySrc, m5::Edt_Effects_kDlyEnable, 5)}),
         {{m6::PnoFxB, m6::Edt_Effects_kFx1Enable, 0},
          {m6::PnoFxB, m6::Edt_Effects_kFx1Type, 1},
          {m6::PnoFxB, m6::Edt_Effects_kFx1Amt, 127},
          {m6::PnoFxA, m6::Edt_Effects_kFx1Type, 0},
          {m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private, 1},
          {m6::SynFxB, m6::Edt_Effects_kDlyEnable, 1},
          {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 1}}},
        {"equalizer on synth B with its values; global flag on 6 only",
         join({enable(m5::Edt_Effects_kEqlSrc, m5::Edt_Effects_kEqlEnable, 4),
               {{Effects, m5::Edt_Effects_kEqlTreble, -60},
                {Effects, m5::Edt_Effects_kEqlMidGain, 12},
                {Effects, m5::Edt_Effects_kEqlBass, 60},
                {Effects, m5::Edt_Effects_kEqlMidFreq, 3}}}),
         {{m6::SynFxB, m6::Edt_Effects_kEqEnable, 1},
          {m6::SynFxB, m6::Edt_Effects_kEqTreble, -60},
          {m6::SynFxB, m6::Edt_Effects_kEqMid, 12},
          {m6::SynFxB, m6::Edt_Effects_kEqBass, 60},
          {m6::SynFxB, m6::Edt_Effects_kEqMidFreq, 3},
          {m6::SynFxA, m6::Edt_Effects_kEqEnable, 0},
          {m6::MultiCom, m6::Edt_Com_kEffectsEqGlobal, 0},
          {m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private, 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SMerko5Conversion conv = ConvertMerko5(c.stored);
        EXPECT_EQ(0, conv.result);
        // With valid selectors the routing adds no message, and the quiet envelopes keep the synth
        // sections empty too.
        EXPECT_TRUE(AllMessages(conv.report).empty());
        ExpectValues(conv.target, c.expected);
    }
}

TEST(Merko5ToMerko6, EffectUnitValues)
{
    using m5::Effects;
    // Units on piano A (selector 0): stored values and what the section gets.
    struct SCase {
        std::vector<SStored> stored;
        // No buffer is given because the selectors keep their default of 0 and all these values
        // are read from the first piano effect section.
        std::vector<std::pair<m6::EParam, int>> expected;
    };
    // One old type can stand for a new type plus an amount: Mod 1 types 0, 1 and 2 become type 0
    // with amounts 64, 96 and 127. For the second unit the deep switch changes the amount, 127 to
    // 96 for type 4. Speaker type 4 goes to the kCmp fields, its amount times 1.3 and capped, so
    // 50 gives 65 and 100 gives 127. Types 0, 1 and 2 stay with the amp in reverse order, as 3, 2
    // and 1.
    const std::vector<SCase> cases = {
        {{{Effects, m5::Edt_Effects_kFx1Type, 0}}, {{m6::Edt_Effects_kFx1Type, 0}, {m6::Edt_Effects_kFx1Amt, 64}}},
        {{{Effects, m5::Edt_Effects_kFx1Type, 1}}, {{m6::Edt_Effects_kFx1Type, 0}, {m6::Edt_Effects_kFx1Amt, 96}}},
        {{{Effects, m5::Edt_Effects_kFx1Type, 2}}, {{m6::Edt_Effects_kFx1Type, 0}, {m6::Edt_Effects_kFx1Amt, 127}}},
        {{{Effects, m5::Edt_Effects_kFx1Type, 3}}, {{m6::Edt_Effects_kFx1Type, 1}, {m6::Edt_Effects_kFx1Amt, 64}}},
        {{{Effects, m5::Edt_Effects_kFx1Type, 5}}, {{m6::Edt_Effects_kFx1Type, 1}, {m6::Edt_Effects_kFx1Amt, 127}}},
        {{{Effects, m5::Edt_Effects_kFx1Type, 6}}, {{m6::Edt_Effects_kFx1Type, 4}, {m6::Edt_Effects_kFx1Amt, 64}}},
        {{{Effects, m5::Edt_Effects_kFx1Type, 7}}, {{m6::Edt_Effects_kFx1Type, 5}, {m6::Edt_Effects_kFx1Amt, 64}}},
        {{{Effects, m5::Edt_Effects_kFx1Rate, 3}, {Effects, m5::Edt_Effects_kFx1PedCtrl, 1}},
         {{m6::Edt_Effects_kFx1Rate, 3}, {m6::Edt_Effects_kFx1PedalEnable, 1}}},
        {{{Effects, m5::Edt_Effects_kFx2Type, 4}, {Effects, m5::Edt_Effects_kFx2Deep, 1}},
         {{m6::Edt_Effects_kFx2Type, 3}, {m6::Edt_Effects_kFx2Amt, 96}, {m6::Edt_Effects_kFx2Mono, 0}}},
        {{{Effects, m5::Edt_Effects_kFx2Type, 4}},
         {{m6::Edt_Effects_kFx2Type, 3}, {m6::Edt_Effects_kFx2Amt, 127}, {m6::Edt_Effects_kFx2Mono, 0}}},
        {{{Effects, m5::Edt_Effects_kFx2Type, 3}, {Effects, m5::Edt_Effects_kFx2Deep, 1}},
         {{m6::Edt_Effects_kFx2Type, 3}, {m6::Edt_Effects_kFx2Amt, 32}, {m6::Edt_Effects_kFx2Mono, 0}}},
        {{{Effects, m5::Edt_Effects_kFx2Type, 5}, {Effects, m5::Edt_Effects_kFx2Deep, 1}, {Effects, m5::Edt_Effects_kFx2Rate, 9}},
         {{m6::Edt_Effects_kFx2Type, 5}, {m6::Edt_Effects_kFx2Amt, 40}, {m6::Edt_Effects_kFx2Mono, 1}, {m6::Edt_Effects_kFx2Rate, 9}}},
        // Types 6 and 7 write only the enable.
        {{{Effects, m5::Edt_Effects_kFx2Type, 6}, {Effects, m5::Edt_Effects_kFx2Enable, 1}, {Effects, m5::Edt_Effects_kFx2Rate, 9}},
         {{m6::Edt_Effects_kFx2Enable, 1}, {m6::Edt_Effects_kFx2Type, 0}, {m6::Edt_Effects_kFx2Amt, 64}, {m6::Edt_Effects_kFx2Rate, 64}}},
        {{{Effects, m5::Edt_Effects_kSpkType, 4}, {Effects, m5::Edt_Effects_kSpkAmt, 100}, {Effects, m5::Edt_Effects_kSpkEnable, 1}},
         {{m6::Edt_Effects_kCmpEnable, 1}, {m6::Edt_Effects_kCmpAmt, 127}, {m6::Edt_Effects_kAmpEnable, 0}}},
        {{{Effects, m5::Edt_Effects_kSpkType, 4}, {Effects, m5::Edt_Effects_kSpkAmt, 50}},
         {{m6::Edt_Effects_kCmpAmt, 65}}},
        {{{Effects, m5::Edt_Effects_kSpkType, 0}, {Effects, m5::Edt_Effects_kSpkAmt, 100}, {Effects, m5::Edt_Effects_kSpkEnable, 1}},
         {{m6::Edt_Effects_kAmpType, 3}, {m6::Edt_Effects_kAmpDrive, 100}, {m6::Edt_Effects_kAmpEnable, 1}, {m6::Edt_Effects_kCmpEnable, 0}}},
        {{{Effects, m5::Edt_Effects_kSpkType, 1}}, {{m6::Edt_Effects_kAmpType, 2}}},
        {{{Effects, m5::Edt_Effects_kSpkType, 2}}, {{m6::Edt_Effects_kAmpType, 1}}},
        {{{Effects, m5::Edt_Effects_kDlyFeedback, 0}, {Effects, m5::Edt_Effects_kDlyPingPong, 1}},
         {{m6::Edt_Effects_kDlyFeedback, 0}, {m6::Edt_Effects_kDlyPingPong, 3}}},
        {{{Effects, m5::Edt_Effects_kDlyFeedback, 1}}, {{m6::Edt_Effects_kDlyFeedback, 30}, {m6::Edt_Effects_kDlyPingPong, 0}}},
        {{{Effects, m5::Edt_Effects_kDlyFeedback, 2}}, {{m6::Edt_Effects_kDlyFeedback, 64}}},
        {{{Effects, m5::Edt_Effects_kDlyFeedback, 3}, {Effects, m5::Edt_Effects_kDlyRate, 16383}},
         {{m6::Edt_Effects_kDlyFeedback, 108}, {m6::Edt_Effects_kDlyRate, 16383}}},
    };
    for (const SCase& c : cases) {
        const SMerko5Conversion conv = ConvertMerko5(Quiet(c.stored));
        EXPECT_EQ(0, conv.result);
        // The failure text names the first stored value as the label of the case, so a case needs
        // at least one.
        for (const auto& [param, value] : c.expected)
            EXPECT_EQ(value, conv.target.GetParam(m6::PnoFxA, param))
                << m6::GetParamName(param) << " after " << m5::GetParamName(c.stored[0].param) << " "
                << c.stored[0].value;
    }
}

TEST(Merko5ToMerko6, Reverb)
{
    using m5::Effects;
    // The product with 0.7 is cut, not rounded. 90 gives 62 and not 63, because 0.7 as a double is
    // slightly too small and the product ends just under 63; for 100 the product rounds to exactly
    // 70.
    const std::vector<std::pair<int, int>> amounts = {{0, 0}, {64, 44}, {90, 62}, {100, 70}, {127, 88}};
    for (const auto& [amount, mapped] : amounts) {
        const SMerko5Conversion c = ConvertMerko5(Quiet({{Effects, m5::Edt_Effects_kRvbAmt, amount}}));
        // The old program has one reverb amount, the new one has an amount per effect section, so
        // the same value must appear in all four.
        for (m6::EBuffer section : {m6::PnoFxA, m6::PnoFxB, m6::SynFxA, m6::SynFxB})
            EXPECT_EQ(mapped, c.target.GetParam(section, m6::Edt_Effects_kRvbAmt)) << amount;
    }
    // Types 0 to 4 move up by one; 5 and the stored 7 fall back to 0 without a failure.
    const std::vector<std::pair<int, int>> types = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {7, 0}};
    for (const auto& [type, mapped] : types) {
        const SMerko5Conversion c = ConvertMerko5(Quiet({{Effects, m5::Edt_Effects_kRvbType, type},
                                                          {Effects, m5::Edt_Effects_kRvbEnable, 1},
                                                          {Effects, m5::Edt_Effects_kRvbColor, 2},
                                                          {Effects, m5::Edt_Effects_kRvbChorale, 1}}));
        // Apart from the amount, the reverb settings live once in the common buffer and not in the
        // effect sections.
        ExpectValues(c.target, {{m6::MultiCom, m6::Edt_Com_kEffectsRvbType, mapped},
                                {m6::MultiCom, m6::Edt_Com_kEffectsRvbEnable, 1},
                                {m6::MultiCom, m6::Edt_Com_kEffectsRvbColor, 2},
                                {m6::MultiCom, m6::Edt_Com_kEffectsRvbChorale, 1}});
    }
}

// A selector outside the known ones raises the result to 2 without throwing. The driver therefore
// runs to its end and stamps the target, unlike in the cases where a converter stops.
TEST(Merko5ToMerko6, InvalidSelectorReportsTwiceConvertsNoUnitButTheReverb)
{
    using m5::Effects;
    // Only the delay has a bad selector. Mod 1 is enabled with a valid one, yet it must not be
    // converted either; the reverb amount must still arrive as 70.
    const SMerko5Conversion c = ConvertMerko5(Quiet({{Effects, m5::Edt_Effects_kDlySrc, 7},
                                                      {Effects, m5::Edt_Effects_kFx1Enable, 1},
                                                      {Effects, m5::Edt_Effects_kFx1Type, 4},
                                                      {Effects, m5::Edt_Effects_kRvbAmt, 100}}));
    EXPECT_EQ(2, c.result);
    EXPECT_EQ(2, c.report.m_result);
    EXPECT_EQ((std::vector<std::string>{"Effects: Incorrect Src selected for Delay",
                                        "Effects: Incorrect Src selected for Delay"}),
              AllMessages(c.report));
    // An untouched program supplies the expected defaults, so the comparison needs no list of its
    // own.
    const CArchive fresh(m6::kProgramFormat);
    for (m6::EBuffer section : {m6::PnoFxA, m6::PnoFxB, m6::SynFxA, m6::SynFxB}) {
        // Relies on the order of the enumerators: the unit parameters run from kAmpAltTone up to
        // kRvbAmt, which is left out because the reverb does write it.
        for (int p = m6::Edt_Effects_kAmpAltTone; p < m6::Edt_Effects_kRvbAmt; ++p)
            EXPECT_EQ(fresh.GetParam(section, p), c.target.GetParam(section, p)) << m6::GetParamName(p);
        EXPECT_EQ(70, c.target.GetParam(section, m6::Edt_Effects_kRvbAmt));
    }
    // The flag is 0 here, whereas a default program, whose selectors are valid, ends with 1.
    EXPECT_EQ(0, c.target.GetParam(m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private));
    // The driver still stamps the target.
    EXPECT_EQ(0x66, c.target.GetPayload()[3]);
    // Version 102 is stamped in spite of result 2, so the stamp alone does not tell that a
    // conversion succeeded.
    EXPECT_EQ(102u, c.target.GetHeader().m_binVersion);
}

TEST(Merko5ToMerko6, ValueMaps)
{
    using namespace merko5ToMerko6;
    // Release table: the Merko 5 envelope values 1 .. 60, the entry for 40 as the table has it.
    const int release[60] = {5,  11, 17, 20, 25, 28, 32, 34, 37, 39, 41, 42, 44,  46,  48,  49,  50,  52,  53,  55,
                             56, 57, 58, 60, 61, 62, 63, 64, 66, 67, 69, 70, 71,  72,  74,  75,  77,  78,  80,  70,
                             81, 82, 83, 84, 86, 87, 89, 91, 93, 96, 98, 99, 102, 105, 107, 110, 112, 115, 123, 127};
    // The table starts at envelope value 1, hence the index v - 1. Its entries rise except at 40,
    // which gives 70 between 80 and 81; a formula or a sorted search in its place would change
    // that value.
    for (int v = 1; v <= 60; ++v)
        EXPECT_EQ(release[v - 1], ReleaseForEnvelope(v)) << v;
    // -1 means that there is no release for the value, here on both sides of 1..60. The synth
    // conversion has to take it as a failure and not write it.
    for (int v : {0, -1, 61, 63})
        EXPECT_EQ(-1, ReleaseForEnvelope(v)) << v;

    // Covers the whole amount range against the plain formulas. The factor 1.3 reaches the cap of
    // 127 at 98 (127.4), while 97 still gives 126.
    for (int x = 0; x <= 127; ++x) {
        EXPECT_EQ(static_cast<int>(x * 0.7), MapReverbAmount(x)) << x;
        EXPECT_EQ(std::min(127, static_cast<int>(x * 1.3)), MapCompressorAmount(x)) << x;
    }
    // The multiplication comes before the integer division; dividing first would give 0 for every
    // rate below 60.
    for (int x = 0; x <= 60; ++x)
        EXPECT_EQ(x * 127 / 60, MapVibratoRate(x)) << x;
    // Inputs past the known values have different fallbacks: the keyboard zone answers -1, while
    // timbre, feedback and amp type give 0. Ping-pong gives 3 even for -1, the same as for 1.
    EXPECT_EQ(-1, MapKbZone(4));
    EXPECT_EQ(0, MapTimbre(8));
    EXPECT_EQ(3, MapPingPong(-1));
    EXPECT_EQ(0, MapFeedback(4));
    EXPECT_EQ(0, MapAmpType(3));
}
