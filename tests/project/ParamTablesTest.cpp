// The eight static tables against the rows listed in data/param_tables.tsv, and the
// value rules of parameter sets.

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "ProjectTestSupport.h"

#include "project/ParamSet.h"
#include "project/ParamTables.h"
#include "tests/support/TestSupport.h"

using namespace Project;

namespace {

// Compares the static parameter tables with a tab-separated listing and checks how sets and single
// values behave. LoadRows turns each listed line into one of these rows, with bounds and default
// kept as text because their meaning depends on the type column; TableByName, TypeOf and NumberOf
// translate the text when a row is compared. The CParamSet tests cover lookup, acceptance of
// values, differences and copies that share values until one of them changes. The CParamValue
// tests cover the lifetime of texts and the conversion to 32-bit integers.
struct SExpectedRow {
    std::string table, key, type, lower, upper, def;
    int row, id, first, last;
};

// Reads ten columns in a fixed order: table, row, id, key, type, lower, upper, default, first and
// last version. Numbers pass through strings because the fields are split at tabs, and std::stoi
// throws on a field that is not a number. A file that cannot be opened gives an empty list, which
// the caller's row count catches.
std::vector<SExpectedRow> LoadRows()
{
    std::ifstream in(ProjectTest::DataDir() / "param_tables.tsv");
    std::vector<SExpectedRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        SExpectedRow r;
        std::string row, id, first, last;
        std::getline(ss, r.table, '\t');
        std::getline(ss, row, '\t');
        std::getline(ss, id, '\t');
        std::getline(ss, r.key, '\t');
        std::getline(ss, r.type, '\t');
        std::getline(ss, r.lower, '\t');
        std::getline(ss, r.upper, '\t');
        std::getline(ss, r.def, '\t');
        std::getline(ss, first, '\t');
        std::getline(ss, last, '\t');
        r.row = std::stoi(row);
        r.id = std::stoi(id);
        r.first = std::stoi(first);
        r.last = std::stoi(last);
        rows.push_back(r);
    }
    return rows;
}

// A name that is not in the map makes at() throw, so a misspelt table in the listing fails the
// test instead of being skipped.
const SParamTable& TableByName(const std::string& name)
{
    static const std::map<std::string, const SParamTable*> tables = {
        {"audio_file", &GetMediaTable()}, {"focus", &GetFocusTable()},   {"note", &GetNoteTable()},
        {"preset", &GetPresetTable()},    {"system", &GetSystemTable()}, {"instrument", &GetInstrumentTable()},
        {"stroke", &GetStrokeTable()},    {"zone", &GetZoneTable()},
    };
    return *tables.at(name);
}

// Maps the listing's type words to the enum; as with the table names, an unknown word throws.
EParamType TypeOf(const std::string& type)
{
    static const std::map<std::string, EParamType> types = {
        {"flag", EParamType::kFlag},     {"int", EParamType::kInt},   {"int (2)", EParamType::kInt8},
        {"int (3)", EParamType::kInt16}, {"unsigned", EParamType::kUInt}, {"real", EParamType::kReal},
        {"real (6)", EParamType::kFloat}, {"text", EParamType::kText},
    };
    return types.at(type);
}

// The listing writes the largest finite double as the word max, so that no digits are lost in
// text. Other numbers are parsed by std::stod and later compared exactly.
double NumberOf(const std::string& text)
{
    if (text == "max") {
        return std::numeric_limits<double>::max();
    }
    if (text == "-max") {
        return -std::numeric_limits<double>::max();
    }
    return std::stod(text);
}

}  // namespace

TEST(ParamTables, RowCountsAndNames)
{
    const std::pair<const char*, uint32_t> expected[] = {
        {"audio_file", 4}, {"focus", 5}, {"note", 2}, {"preset", 14},
        {"system", 12},    {"instrument", 37}, {"stroke", 42}, {"zone", 74},
    };
    for (const auto& [name, count] : expected) {
        const SParamTable& table = TableByName(name);
        // Compares the characters of the names; EXPECT_EQ on C strings would compare pointers.
        EXPECT_STREQ(table.m_name, name);
        EXPECT_EQ(table.m_count, count) << name;
    }
}

TEST(ParamTables, EveryRowMatchesTheListedRow)
{
    std::vector<SExpectedRow> rows = LoadRows();
    // The sum is 190, the same counts as in the test above. It also makes the test fail when the
    // listing is missing or cut short, where the loop would otherwise check too little.
    ASSERT_EQ(rows.size(), 4u + 5 + 2 + 14 + 12 + 37 + 42 + 74);
    for (const SExpectedRow& e : rows) {
        const SParamTable& table = TableByName(e.table);
        // Must stop the test before the next line uses the row number as an index into the table.
        ASSERT_LT(static_cast<uint32_t>(e.row), table.m_count);
        const CParamDesc& d = table.m_rows[e.row];
        SCOPED_TRACE(e.table + " " + e.key);
        EXPECT_EQ(d.m_name, e.key);
        EXPECT_EQ(d.m_id, e.id);
        EXPECT_EQ(d.GetType(), TypeOf(e.type));
        // Bounds are typed values themselves and have to match the row's type, not just its
        // numbers.
        EXPECT_EQ(d.m_lower.GetType(), d.GetType());
        EXPECT_EQ(d.m_upper.GetType(), d.GetType());
        EXPECT_EQ(d.m_firstVersion, e.first);
        EXPECT_EQ(d.m_lastVersion, e.last);
        if (e.type == "text") {
            // Texts stand in quotes in the listing, so the first and last characters are cut off.
            // Text rows have no numeric bounds to compare.
            EXPECT_EQ(d.m_default.GetText(), wxString(e.def.substr(1, e.def.size() - 2)));
        } else {
            EXPECT_EQ(d.m_lower.GetNumber(), NumberOf(e.lower));
            EXPECT_EQ(d.m_upper.GetNumber(), NumberOf(e.upper));
            EXPECT_EQ(d.m_default.GetNumber(), NumberOf(e.def));
        }
    }
}

TEST(ParamTables, IdsRunWithoutGaps)
{
    for (const char* name : {"audio_file", "focus", "note", "preset", "system", "instrument", "stroke", "zone"}) {
        CParamSet set(TableByName(name));
        // The highest id being one less than the row count, together with each id finding its own
        // row, shows that ids are unique and complete: 74 zone rows use exactly 0 to 73. Rows need
        // not stand in id order for this to hold.
        EXPECT_EQ(set.GetHighestId(), static_cast<int32_t>(set.GetRowCount()) - 1) << name;
        for (int32_t id = 0; id < static_cast<int32_t>(set.GetRowCount()); ++id) {
            EXPECT_EQ(set.GetDesc(id).m_id, id) << name;
        }
    }
}

TEST(ParamSet, LookupByIdAndUnknownIds)
{
    CParamSet zone(GetZoneTable());
    EXPECT_STREQ(zone.GetDesc(kZoneTopNote).m_name, "m_topNote");
    EXPECT_STREQ(zone.GetDesc(kZoneBtmNote).m_name, "m_btmNote");
    EXPECT_EQ(zone.GetValue(kZoneRootKey).GetNumber(), 64);
    // The value 74 is the first id past the zone table's last, 73. An unknown id gives a value of
    // type kNone and the description with id 0, so a caller can't detect it from the description's
    // id alone.
    for (int32_t id : {-1, 74, 1000}) {
        EXPECT_EQ(zone.GetValue(id).GetType(), EParamType::kNone);
        EXPECT_EQ(zone.GetDesc(id).m_id, 0);
        EXPECT_EQ(zone.SetValue(id, CParamValue::Int(1)), kSetRejected);
        EXPECT_FALSE(zone.IsInVersion(id, 54));
    }
    // The version range includes its first version: the root key exists from 50 on, not in 49.
    EXPECT_TRUE(zone.IsInVersion(kZoneRootKey, 50));
    EXPECT_FALSE(zone.IsInVersion(kZoneRootKey, 49));
}

TEST(ParamSet, SetValueCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CParamSet zone(GetZoneTable());
    CParamSet system(GetSystemTable());
    CParamSet instrument(GetInstrumentTable());
    CParamSet note(GetNoteTable());
    // The cases run in order on shared sets, so an expected result depends on the rows before it.
    // The hi-cut frequency accepts 20000 once as a change, and the later equal value is reported
    // as unchanged. Bounds are inclusive, and a value of another type is rejected even if its
    // number would fit, such as Int(1) for a flag or Real(0.5) for the float volume.
    struct {
        CParamSet* set;
        int32_t id;
        CParamValue value;
        int expected;
    } cases[] = {
        {&zone, kZoneEqHiCutFreq, CParamValue::Real(2000), kSetChanged},
        {&zone, kZoneEqHiCutFreq, CParamValue::Real(20000), kSetChanged},
        {&zone, kZoneEqHiCutFreq, CParamValue::Real(1999), kSetRejected},
        {&zone, kZoneEqHiCutFreq, CParamValue::Real(20000.000001), kSetRejected},
        {&zone, kZoneEqHiCutFreq, CParamValue::Real(20000), kSetUnchanged},
        {&zone, kZoneEqLowCutFreq, CParamValue::Real(0), kSetChanged},
        {&zone, kZoneEqLowCutFreq, CParamValue::Real(1000), kSetChanged},
        {&zone, kZoneIsEnabled, CParamValue::Int(1), kSetRejected},
        {&zone, kZoneIsEnabled, CParamValue::Flag(true), kSetChanged},
        {&zone, kZoneRootKey, CParamValue::Int(128), kSetChanged},
        {&zone, kZoneRootKey, CParamValue::Int(129), kSetRejected},
        {&system, kSystemInstHiNote, CParamValue::Int(63), kSetRejected},
        {&system, kSystemInstHiNote, CParamValue::Int(64), kSetChanged},
        {&system, kSystemInstLoNote, CParamValue::Int(64), kSetRejected},
        {&system, kSystemVolume, CParamValue(EParamType::kFloat, 1.5), kSetRejected},
        {&system, kSystemVolume, CParamValue::Real(0.5), kSetRejected},
        {&instrument, kInstCrc, CParamValue::UInt(0), kSetChanged},
        {&instrument, kInstCrc, CParamValue::UInt(4294967295.0), kSetChanged},
        {&instrument, kInstCrc, CParamValue::UInt(4294967296.0), kSetRejected},
        {&instrument, kInstName, CParamValue::Text("instrument"), kSetChanged},
        {&instrument, kInstName, CParamValue::Text("instrument"), kSetUnchanged},
        {&instrument, kInstGain, CParamValue::Real(nan), kSetRejected},
        {&note, kNoteGain, CParamValue::Real(-5), kSetChanged},
        {&note, kNoteGain, CParamValue::Real(nan), kSetRejected},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set->SetValue(c.id, c.value), c.expected) << c.set->GetName() << " " << c.id;
    }
    // Rejected values leave the old ones in place: the frequency keeps its last accepted value,
    // and the volume still has its default after two refusals.
    EXPECT_EQ(zone.GetValue(kZoneEqHiCutFreq).GetNumber(), 20000);
    EXPECT_EQ(system.GetValue(kSystemVolume).GetNumber(), 0.75);
}

TEST(ParamSet, DiffAndIndependentCopies)
{
    CParamSet a(GetInstrumentTable());
    CParamSet b(a);
    ASSERT_EQ(b.SetValue(3, CParamValue::Int(9)), kSetChanged);
    ASSERT_EQ(b.SetValue(7, CParamValue::Int(2)), kSetChanged);
    // The 99 is planted to show that Diff appends to the list and does not clear it, which is why
    // the list is cleared by hand before later calls.
    std::vector<int32_t> ids{99};
    a.Diff(b, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{99, 3, 7}));

    // Changing the copy's name must not reach the set it was copied from.
    ASSERT_EQ(b.SetValue(kInstName, CParamValue::Text("Copy")), kSetChanged);
    EXPECT_EQ(a.GetValue(kInstName).GetText(), "Instrument");

    // Equal texts set apart are no difference; a differing one is.
    ASSERT_EQ(a.SetValue(kInstName, CParamValue::Text("Copy")), kSetChanged);
    ids.clear();
    a.Diff(b, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7}));
    ASSERT_EQ(b.SetValue(kInstName, CParamValue::Text("Copy 2")), kSetChanged);
    ids.clear();
    b.Diff(a, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{kInstName, 3, 7}));  // kInstName is 0

    // A copy and its source change apart in either direction, also when the new value
    // is read from the values they share.
    CParamSet shared(b);
    CParamSet other(b);
    // The new value is read from the storage this set shares with its source, so it has to stay
    // valid while the set separates from the others. Parameter 3 becomes 2 here and stays 9 in the
    // other two.
    ASSERT_EQ(other.SetValue(3, other.GetValue(7)), kSetChanged);
    EXPECT_EQ(other.GetValue(3).GetNumber(), 2);
    EXPECT_EQ(shared.GetValue(3).GetNumber(), 9);
    EXPECT_EQ(b.GetValue(3).GetNumber(), 9);
    // Now the source changes instead of the copy; both copies must keep the old 2.
    ASSERT_EQ(b.SetValue(7, CParamValue::Int(5)), kSetChanged);
    EXPECT_EQ(shared.GetValue(7).GetNumber(), 2);
    EXPECT_EQ(other.GetValue(7).GetNumber(), 2);
    ids.clear();
    shared.Diff(b, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{7}));

    // Sets built apart from one table compare the same way as copies.
    CParamSet c(GetInstrumentTable());
    ASSERT_EQ(c.SetValue(7, CParamValue::Int(2)), kSetChanged);
    ids.clear();
    // Compares against a freshly built set, so the one changed parameter is reported and untouched
    // defaults are not.
    c.Diff(CParamSet(GetInstrumentTable()), ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{7}));
}

// Values outlive the set they came from, whichever holder goes first, through copies,
// assignments, copies made in place and self-assignment; a block store writes only its own set.
TEST(ParamSet, SharedValuesOutliveEveryHolder)
{
    auto source = std::make_unique<CParamSet>(GetInstrumentTable());
    ASSERT_EQ(source->SetValue(kInstName, CParamValue::Text("Kept")), kSetChanged);
    CParamSet copy(*source);
    // Starts from a different table on purpose: assignment has to replace the table as well as the
    // values, which the row count below confirms.
    CParamSet assigned(GetZoneTable());
    assigned = *source;
    CParamSet inPlace(GetInstrumentTable());
    inPlace.CopyFrom(*source);
    // Copying a set onto itself must not release the values before they are taken over again; the
    // same goes for the assignment below.
    inPlace.CopyFrom(inPlace);
    assigned = assigned;
    // From here on the values live only through the three copies, so each read below would fail if
    // a copy merely pointed into the source.
    source.reset();
    for (const CParamSet* set : {&copy, &assigned, &inPlace}) {
        EXPECT_EQ(set->GetValue(kInstName).GetText(), "Kept");
        EXPECT_EQ(set->GetRowCount(), GetInstrumentTable().m_count);
    }

    CParamSet written(copy);
    {
        // SetNumberAt takes a row position, not an id, which is why the checks below translate
        // through GetRow. The store is limited to this block so that it is finished before the set
        // is read.
        CParamSet::CBlockStore store(written);
        ASSERT_EQ(store.SetNumberAt(3, written.GetRow(3).GetType(), 9), kSetChanged);
        ASSERT_EQ(store.SetNumberAt(7, written.GetRow(7).GetType(), 2), kSetChanged);
    }
    EXPECT_EQ(written.GetValue(written.GetRow(3).m_id).GetNumber(), 9);
    EXPECT_EQ(written.GetValue(written.GetRow(7).m_id).GetNumber(), 2);
    std::vector<int32_t> ids;
    // The copy that written was made from still equals its sibling, so the block store has not
    // written into shared values.
    copy.Diff(inPlace, ids);
    EXPECT_TRUE(ids.empty());
    copy.Diff(written, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{written.GetRow(3).m_id, written.GetRow(7).m_id}));
}

// Whole numbers read from any stored value: truncated toward zero and kept to the low 32
// bits, on both sides of the 32-bit limits; non-finite values read as 0.
// Texts are shared by copies and outlive every holder, through copies, moves and
// assignments over texts and numbers; a value moved from keeps its type and number.
TEST(ParamValue, TextsOutliveEveryHolder)
{
    auto first = std::make_unique<CParamValue>(CParamValue::Text("First"));
    CParamValue copy(*first);
    // Begins as a number, so the assignment has to switch from a value without text to one with
    // text; overText covers text replaced by text.
    CParamValue assigned = CParamValue::Real(2.5);
    assigned = *first;
    CParamValue overText = CParamValue::Text("Other");
    overText = copy;
    // Assigning through a reference makes this a self-assignment, which has to keep the text
    // alive.
    const CParamValue& self = overText;
    overText = self;
    first.reset();
    for (const CParamValue* v : {&copy, &assigned, &overText}) {
        EXPECT_EQ(v->GetText(), "First");
        // The three values agree by content, whichever way each one got its text.
        EXPECT_TRUE(v->SameValue(copy));
    }

    wxString taken("Taken");
    CParamValue fromTemporary(std::move(taken));
    EXPECT_EQ(fromTemporary.GetText(), "Taken");
    CParamValue moved(std::move(fromTemporary));
    EXPECT_EQ(moved.GetText(), "Taken");
    EXPECT_EQ(fromTemporary.GetType(), EParamType::kText);
    EXPECT_EQ(fromTemporary.GetText(), "");
    CParamValue target = CParamValue::Text("Replaced");
    target = std::move(moved);
    EXPECT_EQ(target.GetText(), "Taken");
    CParamValue number = CParamValue::Int(7);
    // A move onto itself must leave the number intact instead of emptying it as a moved-from
    // value.
    CParamValue& alias = number;
    number = std::move(alias);
    EXPECT_EQ(number.GetNumber(), 7);
    // Replacing a text with a number has to let go of the text as well as change the type.
    target = CParamValue::Int(3);
    EXPECT_EQ(target.GetType(), EParamType::kInt);
    EXPECT_EQ(target.GetText(), "");
    EXPECT_FALSE(target.SameValue(copy));
}

TEST(ParamValue, IntegerReadsTruncateAndWrap)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fraction goes first, then the low 32 bits are kept: -1.5 becomes -1, which reads as
    // 4294967295 unsigned, and 4294967297.5 becomes 4294967297, one more than 2^32, and reads as
    // 1. 1e300 gives 0 because a double that large is a multiple of 2^32. The lowest int is
    // written as -2147483647 - 1 since 2147483648 alone does not fit an int.
    struct Case {
        double number;
        int32_t asInt;
        uint32_t asUInt;
    } const cases[] = {
        {0.0, 0, 0u},
        {-0.0, 0, 0u},
        {1.9, 1, 1u},
        {-0.5, 0, 0u},
        {-1.5, -1, 4294967295u},
        {127.0, 127, 127u},
        {2147483647.0, 2147483647, 2147483647u},
        {2147483647.9, 2147483647, 2147483647u},
        {2147483648.0, -2147483647 - 1, 2147483648u},
        {-2147483648.0, -2147483647 - 1, 2147483648u},
        {-2147483648.7, -2147483647 - 1, 2147483648u},
        {-2147483649.0, 2147483647, 2147483647u},
        {4294967295.0, -1, 4294967295u},
        {4294967296.0, 0, 0u},
        {4294967297.5, 1, 1u},
        {-4294967297.0, -1, 4294967295u},
        {1e300, 0, 0u},
        {inf, 0, 0u},
        {-inf, 0, 0u},
        {nan, 0, 0u},
    };
    for (const Case& c : cases) {
        // The number is held as a double even under the type kFloat: narrowed to a float,
        // 2147483647.9 would round up to 2147483648 and read as the lowest int.
        const CParamValue value(EParamType::kFloat, c.number);
        EXPECT_EQ(value.AsInt(), c.asInt) << c.number;
        EXPECT_EQ(value.AsUInt(), c.asUInt) << c.number;
    }
}
