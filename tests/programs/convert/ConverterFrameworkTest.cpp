// The converter frame over two small formats of the test's own: reads, writes,
// plain and mapped copies with their range checks and failure messages, the
// result level, the shared value maps and the Tovin keyboard-zone map.
#include <gtest/gtest.h>

#include <functional>

#include "ConvertTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/convert/ConverterBase.h"
#include "programs/convert/tovin4/Tovin4BaseConverter.h"

using namespace Programs;
using namespace Programs::programConverter;
using ConvertTest::AllMessages;

namespace {

enum ESection : int { Main = 0 };
// A parameter followed by its three amounts, then single fields.
enum EField : int { Level = 0, Level_AT, Level_Pdl, Level_Whl, Wide, Shifted, Missing };

// The order must follow the EField enumerators, because the name lookup in TestFormat uses the
// field number as the index and takes Missing as the last valid one.
const char* const kFieldNames[] = {"Level", "Level_AT", "Level_Pdl", "Level_Whl", "Wide", "Shifted", "Missing"};

// Each field has more raw room than its range needs, so a stored value can lie outside min and
// max: Level allows 0..127, but its eight bits also take 200.
void BuildTestLayout(CArchive& archive)
{
    ParamTable& table = archive.GetBufferTable(Main);
    // bit, width, signed, offset, min, max, default
    CArchive::GetParamEntry(table, Level) = {40, 8, 0, 0, 0, 127, 0};
    CArchive::GetParamEntry(table, Level_AT) = {48, 8, 1, 0, -127, 127, 0};
    // These bounds are narrower than those of the neighbouring amounts, so a counted copy can fail
    // part of the way through. A stored 100 fits the raw bits and is read, but the write into
    // -10..10 is refused.
    CArchive::GetParamEntry(table, Level_Pdl) = {56, 8, 1, 0, -10, 10, 0};
    CArchive::GetParamEntry(table, Level_Whl) = {64, 8, 1, 0, -127, 127, 0};
    CArchive::GetParamEntry(table, Wide) = {72, 16, 0, 0, 0, 16383, 0};
    // The raw bits hold the value plus the offset of 10: -7 is stored as 3, and the minimum of -10
    // as 0.
    CArchive::GetParamEntry(table, Shifted) = {88, 8, 0, 10, -10, 100, 0};
    CArchive::GetParamEntry(table, Missing);  // entered, never placed
}

// Builds a descriptor whose names carry the prefix, so a failure message shows which side it
// speaks of: "SrcMain - SrcLevel" against "TgtMain - TgtLevel". The layout is the same for both
// prefixes.
ProgramFormatDescriptor TestFormat(const std::string& prefix)
{
    ProgramFormatDescriptor format;
    format.m_version = SProgramVersion(1, 0);
    // The prefix is captured by value because the descriptor keeps the function after the
    // parameter is gone.
    format.m_bufferName = [prefix](int b) { return b == Main ? prefix + "Main" : std::string("Unknown_Buffer"); };
    // Numbers outside 0..Missing must not reach the name array; EField(40) therefore comes out as
    // "Unknown_Parameter", which one of the failure cases expects.
    format.m_paramName = [prefix](int p) {
        return p >= 0 && p <= Missing ? prefix + kFieldNames[p] : std::string("Unknown_Parameter");
    };
    format.m_buildLayout = BuildTestLayout;
    return format;
}

const ProgramFormatDescriptor kSourceFormat = TestFormat("Src");
const ProgramFormatDescriptor kTargetFormat = TestFormat("Tgt");

// A converter whose conversion is supplied by the test. It inherits the base constructors and
// opens up the section name and the current buffers, so that single operations can be run and
// observed.
class CTestConverter : public CConverterBaseStrict<ESection, EField, ESection, EField> {
public:
    using CConverterBaseStrict::CConverterBaseStrict;
    // Assign m_steps before calling this: an empty std::function throws std::bad_function_call,
    // which RunSteps does not catch.
    void Convert() override { m_steps(*this); }

    std::function<void(CTestConverter&)> m_steps;
    // Sets the section and both current buffers together. Calls that name no buffer, such as
    // SetParam(Level, 127), depend on the buffers chosen here, and messages are filed under the
    // section.
    void Sections(const char* name)
    {
        SetSection(name);
        m_srcBuffer = Main;
        m_tgtBuffer = Main;
    }
    const std::string& Section() const { return m_section; }
};

// Everything a case inspects after its run. The converter itself is not kept, so its result is
// copied here before it goes out of scope.
struct SRun {
    CArchive target{kTargetFormat};
    CArchive source{kSourceFormat};
    SProgramReport report{"test"};
    bool threw = false;
    int result = 0;
};

// Runs the steps on a converter built with the flags; the source takes the
// stored values first.
SRun RunSteps(const std::function<void(CTestConverter&)>& steps, std::vector<ConvertTest::SStored> stored = {},
         uint16_t flags = 0)
{
    SRun run;
    for (const auto& s : stored)
        ConvertTest::Store(run.source, s);
    CTestConverter converter(run.target, run.source, run.report, flags);
    // The wrapper opens section "Sec" before the case's own steps, which is why the expected
    // messages start with "Sec: ". Capturing by reference is enough because the converter does not
    // outlive this call.
    converter.m_steps = [&](CTestConverter& c) {
        c.Sections("Sec");
        steps(c);
    };
    // Only the converter's own failure type is turned into a flag; another exception type would
    // leave this function and fail the test.
    try {
        converter.Convert();
    } catch (const SConverterFailure&) {
        run.threw = true;
    }
    // Read after the catch, so the level set by a failure is seen as well: a step that throws is
    // expected to leave 2 here.
    run.result = converter.GetResult();
    return run;
}

}  // namespace

TEST(ConverterFramework, OperationsAndTheirFailures)
{
    struct SCase {
        const char* what;
        std::vector<ConvertTest::SStored> stored;
        uint16_t flags;
        std::function<void(CTestConverter&)> steps;
        bool threw;
        std::vector<std::string> messages;
        std::vector<std::pair<EField, int>> target;  // values read back from the target
    };
    // Turns 200 into 50. The source value lies outside 0..127 and the mapped one inside, so the
    // mapped copy succeeds only if the map runs before the range check. The case captures this by
    // reference, so it must outlive the table.
    const ValueMap quarter = [](int v) { return v / 4; };
    // The messages are compared in full: a failed get ends with a line break, while a failed set
    // or copy does not. The target values also show that writes made before a failure stay in
    // place, as with the first two of three copied amounts.
    const std::vector<SCase> cases = {
        {"get of an absent parameter", {}, 0, [](CTestConverter& c) { (void)c.GetParam(Main, Missing); }, true,
         {"Sec: Unable to get SrcMain - SrcMissing\n"}, {}},
        {"get of a number beyond the tables", {}, 0, [](CTestConverter& c) { (void)c.GetParam(Main, EField(40)); },
         true, {"Sec: Unable to get SrcMain - Unknown_Parameter\n"}, {}},
        {"get returns stored values unchecked", {{Main, Level, 200}}, 0,
         [](CTestConverter& c) { EXPECT_EQ(200, c.GetParam(Main, Level)); }, false, {}, {}},
        {"set of 127 into 0..127", {}, 0, [](CTestConverter& c) { c.SetParam(Level, 127); }, false, {},
         {{Level, 127}}},
        {"set of 128 into 0..127 is refused, not clamped", {}, 0, [](CTestConverter& c) { c.SetParam(Level, 128); },
         true, {"Sec: Unable to set TgtMain - TgtLevel"}, {{Level, 0}}},
        {"set of an absent parameter", {}, 0, [](CTestConverter& c) { c.SetParam(Main, Missing, 0); }, true,
         {"Sec: Unable to set TgtMain - TgtMissing"}, {}},
        {"plain copy with equal bounds, offsets applied on each side", {{Main, Shifted, -7}}, 0,
         [](CTestConverter& c) { c.CopyParam(Shifted, Shifted); }, false, {}, {{Shifted, -7}}},
        {"strict plain copy of 0..127 into 0..16383 fails before reading", {{Main, Level, 200}}, 0,
         [](CTestConverter& c) { c.CopyParam(Wide, Level); }, true,
         {"Sec: Unable to copy SrcMain - SrcLevel to TgtMain - TgtWide"}, {{Wide, 0}}},
        {"lenient plain copy of 0..127 into 0..16383", {{Main, Level, 99}}, MakeConverterFlags(0, 1),
         [](CTestConverter& c) { c.CopyParam(Wide, Level); }, false, {}, {{Wide, 99}}},
        {"copy between two absent parameters passes the range check, fails the read", {}, 0,
         [](CTestConverter& c) { c.CopyParam(Missing, Missing); }, true,
         {"Sec: Unable to get SrcMain - SrcMissing\n"}, {}},
        {"count 4 walks the amounts", {{Main, Level, 90}, {Main, Level_AT, -5}, {Main, Level_Pdl, 7}, {Main, Level_Whl, -127}},
         0, [](CTestConverter& c) { c.CopyParam(Level, Level, 4); }, false, {},
         {{Level, 90}, {Level_AT, -5}, {Level_Pdl, 7}, {Level_Whl, -127}}},
        {"count 3 whose third write fails names the first target",
         {{Main, Level, 90}, {Main, Level_AT, -5}, {Main, Level_Pdl, 100}}, 0,
         [](CTestConverter& c) { c.CopyParam(Level, Level, 3); }, true, {"Sec: Unable to set TgtMain - TgtLevel"},
         {{Level, 90}, {Level_AT, -5}, {Level_Pdl, 0}}},
        {"count whose bounds differ on the second pair names the first pair", {{Main, Level_Whl, -9}}, 0,
         [](CTestConverter& c) { c.CopyParam(Level_AT, Level_Whl, 2); }, true,
         {"Sec: Unable to copy SrcMain - SrcLevel_Whl to TgtMain - TgtLevel_AT"}, {{Level_AT, -9}, {Level_Pdl, 0}}},
        {"count 0 does nothing", {}, 0, [](CTestConverter& c) { c.CopyParam(Missing, Missing, 0); }, false, {}, {}},
        {"mapped copy maps before the range check", {{Main, Level, 200}}, 0,
         [&](CTestConverter& c) { c.CopyParamMapped(Level, Level, quarter); }, false, {}, {{Level, 50}}},
        {"mapped copy into a narrower range", {{Main, Level, 127}}, 0,
         [](CTestConverter& c) { c.CopyParamMapped(Level_Pdl, Level, [](int v) { return v; }); }, true,
         {"Sec: Unable to set TgtMain - TgtLevel_Pdl"}, {}},
        {"target copy reads the target", {}, 0,
         [](CTestConverter& c) {
             c.SetParam(Level, 33);
             // A copy within the target also compares bounds when strict: 0..127 against 0..16383
             // is refused, and the message names the target on both sides. Level keeps the 33
             // written just before.
             c.CopyTargetParam(Main, Wide, Main, Level);
         },
         true, {"Sec: Unable to copy TgtMain - TgtLevel to TgtMain - TgtWide"}, {{Level, 33}}},
        {"target mapped copy", {}, 0,
         [](CTestConverter& c) {
             c.SetParam(Level, 33);
             // A mapped copy does not ask for equal bounds; only the mapped value must fit, here
             // 33 * 100 = 3300 within 0..16383.
             c.CopyTargetParamMapped(Main, Wide, Main, Level, [](int v) { return v * 100; });
         },
         false, {}, {{Wide, 3300}}},
        {"remarks raise to 1 and go on", {}, 0,
         [](CTestConverter& c) {
             c.AddMessage("remark");
             // Adding a message does not change the result, so a remark has to raise it separately
             // for the expected level of 1.
             c.RaiseResult(1);
             c.SetParam(Level, 1);
         },
         false, {"Sec: remark"}, {{Level, 1}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SRun run = RunSteps(c.steps, c.stored, c.flags);
        EXPECT_EQ(c.threw, run.threw);
        // The expected level follows from the case: 2 after a throw, 1 when messages were added
        // without one, 0 for a silent run. A new case that adds a message must therefore also
        // raise the result.
        EXPECT_EQ(c.threw ? 2 : (c.messages.empty() ? 0 : 1), run.result);
        EXPECT_EQ(c.messages, AllMessages(run.report));
        // Reads the archive directly rather than through the converter, so a check in the
        // converter cannot hide what was written.
        for (const auto& [field, value] : c.target)
            EXPECT_EQ(value, run.target.GetParam(Main, field)) << kFieldNames[field];
    }
}

// Works on a converter without RunSteps, since that would open a section first and the state
// before any section is part of what is checked.
TEST(ConverterFramework, SectionsResultAndFlags)
{
    CArchive target(kTargetFormat);
    CArchive source(kSourceFormat);
    SProgramReport report("r");
    CTestConverter converter(target, source, report, MakeConverterFlags(1, 0));
    EXPECT_EQ("", converter.Section());
    EXPECT_EQ(0, converter.GetResult());
    converter.AddMessage("before any section");
    // Must stop the test when it fails, because the next line indexes the first section. A message
    // without a section creates one with an empty name.
    ASSERT_EQ(1u, report.m_sections.size());
    EXPECT_EQ("", report.m_sections[0].m_name);
    EXPECT_EQ(0, converter.GetResult());

    // The level only goes up: after 2, raising to 1 or to 0 leaves it at 2, so a later remark
    // cannot hide a failure.
    converter.RaiseResult(2);
    converter.RaiseResult(1);
    EXPECT_EQ(2, converter.GetResult());
    converter.RaiseResult(0);
    EXPECT_EQ(2, converter.GetResult());

    // The low byte alone leaves plain copies strict.
    converter.m_steps = [](CTestConverter& c) { c.CopyParam(Main, Wide, Main, Level); };
    // The step names both buffers because Sections was not called here. The bounds 0..127 and
    // 0..16383 differ, so the strict copy throws.
    EXPECT_THROW(converter.Convert(), SConverterFailure);
}

TEST(ConverterFramework, SharedValueMaps)
{
    // The edges of the map: -1..-25 stay at the cap of 59, then the value falls by 2 per step (-26
    // gives 58, -54 gives 2) to 0 at -55. Anything outside -60..-1 gives -1.
    const std::vector<std::pair<int, int>> release = {{-1, 59},  {-25, 59}, {-26, 58}, {-40, 30}, {-54, 2},
                                                      {-55, 0},  {-60, 0},  {-61, -1}, {0, -1},   {5, -1},
                                                      {-64, -1}, {60, -1}};
    for (const auto& [k, v] : release)
        EXPECT_EQ(v, MapEnvelopeRelease(k)) << k;
    // The equivalent lookup of sixty pairs gives the same values.
    for (int k = -60; k <= -1; ++k) {
        // Rebuilds the lookup value, which is then scaled and clamped to 0..59. For k = -40, v is
        // -45 and 2 * -45 + 120 = 30, as in the list above.
        const int v = k >= -4 ? k - 7 : k == -5 ? -11 : k >= -7 ? -12 : k >= -55 ? k - 5 : -60;
        EXPECT_EQ(std::min(59, std::max(0, 2 * v + 120)), MapEnvelopeRelease(k)) << k;
    }
    // The map tests for exactly 1, not for non-zero: 2, -1 and 7 all give 0.
    for (const auto& [v, one] : std::vector<std::pair<int, int>>{{1, 1}, {0, 0}, {2, 0}, {-1, 0}, {7, 0}})
        EXPECT_EQ(one, MapIsOne(v)) << v;
}

namespace {

// Convert is empty because the test calls MapKbZone directly on a constructed converter.
class CZoneConverter : public tovin4::CTovin4BaseConverter {
public:
    using CTovin4BaseConverter::CTovin4BaseConverter;
    void Convert() override {}
};

}  // namespace

TEST(ConverterFramework, TovinKeyboardZoneMap)
{
    // Zones 4, 5 and 6 are marked -1 because their result depends on the three enables; they are
    // checked separately below. The others give the same result for every combination.
    const int fixed[11] = {0, 1, 9, 10, -1, -1, -1, 4, 6, 5, 5};
    // The three bits of the counter run through all eight combinations of low, mid and high.
    // Archives and converter are made anew each time because the result level of a converter does
    // not go down again.
    for (int enables = 0; enables < 8; ++enables) {
        const bool low = enables & 1, mid = enables & 2, high = enables & 4;
        CArchive source(tovin3::kProgramFormat);
        CArchive target(tovin4::kProgramFormat);
        ASSERT_TRUE(source.SetParam(tovin3::MultiCommon, tovin3::Param_Spl_kLowEnable, low));
        ASSERT_TRUE(source.SetParam(tovin3::MultiCommon, tovin3::Param_Spl_kMidEnable, mid));
        ASSERT_TRUE(source.SetParam(tovin3::MultiCommon, tovin3::Param_Spl_kHighEnable, high));
        SProgramReport report("z");
        CZoneConverter converter(target, source, report, 0);
        SCOPED_TRACE(enables);
        for (int z = 0; z <= 10; ++z) {
            if (fixed[z] >= 0) {
                EXPECT_EQ(fixed[z], converter.MapKbZone(z)) << z;
            }
        }
        // Each of these zones has one combination with a different result: zone 4 gives 0 for mid
        // and high without low, zone 5 gives 9 for low and high without mid, zone 6 gives 10 for
        // low and mid without high.
        EXPECT_EQ(mid && high && !low ? 0 : 2, converter.MapKbZone(4));
        EXPECT_EQ(low && high && !mid ? 9 : 3, converter.MapKbZone(5));
        EXPECT_EQ(low && mid && !high ? 10 : 8, converter.MapKbZone(6));
        EXPECT_EQ(0, converter.GetResult());
        // A zone just outside 0..10 throws and raises the result to 2 but adds no message, so the
        // report still has no section afterwards.
        for (int z : {11, -1}) {
            EXPECT_THROW(converter.MapKbZone(z), SConverterFailure);
            EXPECT_EQ(2, converter.GetResult());
        }
        EXPECT_TRUE(report.m_sections.empty());
    }

    // Without the enables even zone 0 fails on the read.
    CArchive source(tovin3::kProgramFormat);
    // Cuts the payload so short that the enable can no longer be read. Zone 0 does not depend on
    // the enables, yet it fails, so they are read before the zone is looked at.
    source.GetPayload().resize(5);
    CArchive target(tovin4::kProgramFormat);
    SProgramReport report("z");
    CZoneConverter converter(target, source, report, 0);
    EXPECT_THROW(converter.MapKbZone(0), SConverterFailure);
    ASSERT_EQ(1u, AllMessages(report).size());
    // The text starts with a colon because no section was set and its name is empty.
    EXPECT_EQ(": Unable to get MultiCommon - Param_Spl_kLowEnable\n", AllMessages(report)[0]);
}
