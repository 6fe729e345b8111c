// Line syntax, value encodings, text decoding and the strictness of the project text file.

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamSet.h"
#include "project/ParamTables.h"
#include "project/Stroke.h"
#include "project/TextDecode.h"
#include "tests/support/TestSupport.h"

using namespace Project;

namespace {

CFileReader FromText(const std::string& text)
{
    CFileReader reader("memory");
    reader.OpenFromBytes(text.data(), text.size());
    return reader;
}

std::string Utf16Le(const std::wstring& text, bool bom)
{
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

std::string Utf32(const std::wstring& text, bool bigEndian)
{
    std::string out = bigEndian ? std::string("\x00\x00\xFE\xFF", 4) : std::string("\xFF\xFE\x00\x00", 4);
    for (wchar_t c : text) {
        uint32_t u = static_cast<uint32_t>(c);
        for (int i = 0; i < 4; ++i) {
            int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<char>(u >> shift));
        }
    }
    return out;
}

// The text read as the value of a row of the type (bounds wide enough for any number), from a
// line as the writer writes it: the result, and the value stored.
int ReadThroughRow(EParamType type, const std::string& text, double& value)
{
    // A default no text gives, so that every value read is stored.
    const CParamDesc rows[] = {CParamDesc::Number(0, "k", type, -kRealMax, kRealMax, 0.5, 0, 100)};
    CParamSet set("test", rows, 1);
    CFileReader reader = FromText("    k = " + text + "\n");
    reader.SetFileVersion(54);
    const int rc = reader.ReadRow(set, 0);
    value = set.GetValue(0).GetNumber();
    return rc;
}

}  // namespace

TEST(FileReader, ValueLinesWithAnySpacing)
{
    for (const char* line : {"m_id = 3", "m_id=3", "  \t m_id \t=\t 3 \t", "m_id = 3\r", "m_id =  +3abc"}) {
        CFileReader reader = FromText(line);
        int32_t v = 0;
        EXPECT_EQ(reader.ReadInt("m_id", v), kFileOk) << line;
        EXPECT_EQ(v, 3) << line;
    }
}

// The key, and nothing else, stands before the first "="; the value is all that follows it.
TEST(FileReader, OnlyTheKeyBeforeTheFirstEqualsSign)
{
    struct {
        const char* line;
        int expected;
        const char* value;
    } cases[] = {
        {"m_name = a=b", kFileOk, "a=b"},   {"m_name==", kFileOk, "="},
        {"m_name = ", kFileOk, ""},         {"m_name =", kFileParseError, ""},
        {"m_namex = a", kFileParseError, ""}, {"m_nam = a", kFileParseError, ""},
        {"m_name x = a", kFileParseError, ""}, {"x m_name = a", kFileParseError, ""},
        {"m_name a", kFileParseError, ""},  {"= m_name", kFileParseError, ""},
        {"M_NAME = a", kFileParseError, ""}, {"m_name", kFileParseError, ""},
        {"", kFileParseError, ""},          {"\tm_name\v=\fa b\t", kFileOk, "a b"},
    };
    for (const auto& c : cases) {
        CFileReader reader = FromText(c.line);
        wxString value;
        EXPECT_EQ(reader.ReadString("m_name", value), c.expected) << c.line;
        if (c.expected == kFileOk) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(FileReader, LineEndsAndBlankLines)
{
    CFileReader reader = FromText("a {\r\n  b = x\r\n\r\n}\n");
    wxString text;
    EXPECT_EQ(reader.ExpectLine("a {"), kFileOk);
    EXPECT_EQ(reader.ReadString("b", text), kFileOk);
    EXPECT_EQ(text, "x");
    EXPECT_EQ(reader.ExpectLine("}"), kFileParseError);  // the blank line
    EXPECT_EQ(reader.ExpectLine("}"), kFileOk);
    EXPECT_EQ(reader.ExpectLine("}"), kFileParseError);  // end of the content
}

// A carriage return drops out and takes the next character as it is; a line feed, a NUL
// or the end of the content ends the line.
TEST(FileReader, CarriageReturnsAndLineEnds)
{
    struct {
        std::string text;
        std::wstring first, second;
    } cases[] = {
        {"b = xy\nc = z", L"xy", L"z"},
        {"b = x\ry\nc = z\n", L"xy", L"z"},
        {"b = x\r\rz\r\nc = z\r", L"x\rz", L"z"},
        {std::string("b = x\0c = z", 11), L"x", L"z"},
        {"b = x\r\nc = z\r\r", L"x", L"z"},
        {"b = x\r\n\rc = z", L"x", L"z"},
    };
    for (const auto& c : cases) {
        CFileReader reader = FromText(c.text);
        wxString first, second;
        EXPECT_EQ(reader.ReadString("b", first), kFileOk) << c.text;
        EXPECT_EQ(reader.ReadString("c", second), kFileOk) << c.text;
        EXPECT_EQ(first.ToStdWstring(), c.first) << c.text;
        EXPECT_EQ(second.ToStdWstring(), c.second) << c.text;
    }
}

TEST(FileReader, StrictLineChecks)
{
    struct {
        const char* text;
        int expected;
    } cases[] = {
        {"document{", kFileParseError},       // no space before the brace
        {"  document {  ", kFileOk},
        {"Document {", kFileParseError},      // keys and names are case-sensitive
    };
    for (const auto& c : cases) {
        CFileReader reader = FromText(c.text);
        EXPECT_EQ(reader.ExpectLine("document {"), c.expected) << c.text;
    }
    CFileReader twice = FromText("m_id = 1\nm_id = 2\n");
    int32_t v = 0;
    EXPECT_EQ(twice.ReadInt("m_id", v), kFileOk);
    EXPECT_EQ(twice.ReadInt("m_type", v), kFileParseError);
}

// A block's closing line is read as ExpectLine("}") reads it, in plain files and others: the
// same result, and the same line read next. A block that failed already takes no line.
TEST(FileReader, BlockEndsAsTheClosingLine)
{
    const std::string cases[] = {"}\n", "    }\n", "}", "  }", "} \n", "}}\n", "  }x\n", "\t}\n", "x}\n",
                                 "}\r\n", "  }\r", "\n}\n", "", " \n", std::string("}\0\n", 3)};
    for (const std::string& c : cases) {
        const std::string text = c + "k = 5\n";
        CFileReader ended = FromText(text), expected = FromText(text);
        EXPECT_EQ(ended.EndBlock(kFileOk), expected.ExpectLine("}")) << c;
        int32_t a = 0, b = 0;
        EXPECT_EQ(ended.ReadInt("k", a), expected.ReadInt("k", b)) << c;
        EXPECT_EQ(a, b) << c;
        CFileReader failed = FromText(text), fresh = FromText(text);
        EXPECT_EQ(failed.EndBlock(kFileParseError), kFileParseError) << c;
        EXPECT_EQ(failed.ExpectLine("}"), fresh.ExpectLine("}")) << c;
    }
}

TEST(FileReader, TextValues)
{
    struct {
        const char* line;
        int rc;
        const wchar_t* value;
    } cases[] = {
        {"m_name = ", kFileOk, L""},
        {"m_name =", kFileParseError, L""},
        {"m_name", kFileParseError, L""},
        {"m_name = a b ", kFileOk, L"a b"},
        // Everything after the first "=" is the value, "=" included.
        {"m_name = a=b", kFileOk, L"a=b"},
        {"m_name = x==", kFileOk, L"x=="},
        {"= m_name", kFileParseError, L""},
    };
    for (const auto& c : cases) {
        CFileReader reader = FromText(c.line);
        wxString text;
        EXPECT_EQ(reader.ReadString("m_name", text), c.rc) << c.line;
        if (c.rc == kFileOk) {
            EXPECT_EQ(text, wxString(c.value)) << c.line;
        }
    }
}

TEST(FileReader, NumbersThatAreNotNumbersFail)
{
    struct {
        const char* text;
        EParamType type;
        int rc;
        double value;
    } cases[] = {
        {"3.9", EParamType::kInt, kFileOk, 3},
        {"-2147483648", EParamType::kInt, kFileOk, -2147483648.0},
        {"2147483647", EParamType::kInt, kFileOk, 2147483647},
        {"2147483648", EParamType::kInt, kFileParseError, 0},
        {"-2147483649", EParamType::kInt, kFileParseError, 0},
        {"abc", EParamType::kInt, kFileParseError, 0},
        {"-", EParamType::kInt, kFileParseError, 0},
        {"4294967295", EParamType::kUInt, kFileOk, 4294967295.0},
        {"4294967296", EParamType::kUInt, kFileParseError, 0},
        {"-1", EParamType::kUInt, kFileParseError, 0},
        {"x1", EParamType::kUInt, kFileParseError, 0},
        {"1.5e3", EParamType::kReal, kFileOk, 1500},
        {"-0.000000", EParamType::kReal, kFileOk, 0},
        {"1e999", EParamType::kReal, kFileParseError, 0},
        {"1e-400", EParamType::kReal, kFileOk, 0},
        {"junk", EParamType::kReal, kFileParseError, 0},
        {"1", EParamType::kFlag, kFileOk, 1},
        {"yes", EParamType::kFlag, kFileParseError, 0},
        // Around the short form of an integer (at most nine digits and a "-").
        {"-0", EParamType::kInt, kFileOk, 0},
        {"-0", EParamType::kUInt, kFileParseError, 0},
        {"+7", EParamType::kUInt, kFileOk, 7},
        {"+7", EParamType::kInt, kFileOk, 7},
        {"--7", EParamType::kInt, kFileParseError, 0},
        {"000000007", EParamType::kInt, kFileOk, 7},
        {"999999999", EParamType::kInt, kFileOk, 999999999},
        {"-999999999", EParamType::kInt, kFileOk, -999999999},
        {"0000000000002147483647", EParamType::kInt, kFileOk, 2147483647},
        {"1234567890", EParamType::kUInt, kFileOk, 1234567890},
        {"12 34", EParamType::kInt, kFileOk, 12},
        {"9x", EParamType::kUInt, kFileOk, 9},
        {"-5", EParamType::kInt16, kFileOk, -5},
        {"-5", EParamType::kInt64, kFileOk, -5},
    };
    for (const auto& c : cases) {
        CFileReader reader = FromText(std::string("k = ") + c.text);
        CParamValue value(c.type, 0);
        EXPECT_EQ(reader.ReadValue("k", value), c.rc) << c.text;
        if (c.rc == kFileOk) {
            EXPECT_EQ(value.GetNumber(), c.value) << c.text;
            EXPECT_EQ(value.GetType(), c.type);
        }
        double stored = 0;
        EXPECT_EQ(ReadThroughRow(c.type, c.text, stored), c.rc) << c.text;
        if (c.rc == kFileOk) {
            EXPECT_EQ(stored, c.value) << c.text;
            if (!IsRealType(c.type)) {
                EXPECT_EQ(std::signbit(stored), std::signbit(c.value)) << c.text;  // "-0" is 0
            }
        }
    }
    CFileReader none = FromText("k = 1");
    CParamValue empty;
    EXPECT_EQ(none.ReadValue("k", empty), kFileParseError);
    int64_t date = 0;
    CFileReader big = FromText("m_modifyDate = -9223372036854775808");
    EXPECT_EQ(big.ReadInt64("m_modifyDate", date), kFileOk);
    EXPECT_EQ(date, std::numeric_limits<int64_t>::min());
    CFileReader over = FromText("m_modifyDate = 9223372036854775808");
    EXPECT_EQ(over.ReadInt64("m_modifyDate", date), kFileParseError);
}

TEST(FileReader, RowRuleStoresDefaultOnRejection)
{
    CParamSet stroke(GetStrokeTable());
    CFileReader reader = FromText("m_loopEnabled = 2\n");
    reader.SetFileVersion(54);
    ASSERT_EQ(stroke.SetValue(kStrokeLoopEnabled, CParamValue::Flag(true)), kSetChanged);
    EXPECT_EQ(reader.ReadRow(stroke, kStrokeLoopEnabled), kFileParamOutOfRange);
    EXPECT_EQ(stroke.GetValue(kStrokeLoopEnabled).GetNumber(), 0);
    // A row outside the file's version takes no line.
    EXPECT_EQ(reader.ReadRow(stroke, kStrokePitch), kFileOk);
    EXPECT_EQ(stroke.GetValue(kStrokePitch).GetNumber(), -1);
}

// A block of rows read at once stores what the row rule stores row by row: the same result,
// the same values, and a set whose values did not change keeps its stamp.
TEST(FileReader, BlockOfRowsAgreesWithTheRowRule)
{
    const SParamTable& table = GetStrokeTable();
    constexpr int32_t kVersion = 54;
    constexpr uint32_t kEnd = 31;  // the stroke's common rows
    std::vector<std::pair<std::string, std::string>> rows;  // as written: the defaults
    for (uint32_t i = 0; i < kEnd; ++i) {
        const CParamDesc& row = table.m_rows[i];
        if (row.m_firstVersion <= kVersion && kVersion <= row.m_lastVersion) {
            char number[64];
            std::snprintf(number, sizeof number, row.GetType() == EParamType::kReal ? "%f" : "%.0f",
                          row.m_default.GetNumber());
            rows.emplace_back(row.m_name, number);
        }
    }
    struct SCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> lines;  // key, whole line
        int rc;
        bool changes;
    } cases[] = {
        {"as written", {}, kFileOk, false},
        {"a default written otherwise", {{"m_end", "m_end = 0"}}, kFileOk, false},
        {"a new real and integer",
         {{"m_end", "m_end = 96000.500000"}, {"m_strength", "\tm_strength=-17"}},
         kFileOk,
         true},
        {"a flag", {{"m_loopEnabled", "m_loopEnabled = 1"}}, kFileOk, true},
        {"a value out of range", {{"m_strokeType", "m_strokeType = 3"}}, kFileParamOutOfRange, false},
        {"out of range after a change",
         {{"m_strength", "m_strength = 9"}, {"m_fadeOutEnable", "m_fadeOutEnable = 5"}},
         kFileParamOutOfRange,
         true},
        {"not a number", {{"m_release", "m_release = x"}}, kFileParseError, false},
        {"no value", {{"m_loopStart", "m_loopStart ="}}, kFileParseError, false},
        {"another key", {{"m_loopStart", "m_loopStarts = 1"}}, kFileParseError, false},
    };
    for (const SCase& c : cases) {
        std::string text;
        for (const auto& [key, value] : rows) {
            std::string line = "  " + key + " = " + value;
            for (const auto& [changed, whole] : c.lines) {
                if (changed == key) {
                    line = whole;
                }
            }
            text += line + "\n";
        }
        CParamSet byRow(table), byBlock(table);
        const uint64_t stamp = byBlock.GetChangeStamp();
        CFileReader rowReader = FromText(text), blockReader = FromText(text);
        rowReader.SetFileVersion(kVersion);
        blockReader.SetFileVersion(kVersion);
        int rowRc = kFileOk;
        for (uint32_t row = 0; rowRc == kFileOk && row < kEnd; ++row) {
            rowRc = rowReader.ReadRow(byRow, table.m_rows[row].m_id);
        }
        EXPECT_EQ(rowRc, c.rc) << c.what;
        EXPECT_EQ(blockReader.ReadRows(byBlock, 0, kEnd), c.rc) << c.what;
        for (uint32_t row = 0; row < table.m_count; ++row) {
            const int32_t id = table.m_rows[row].m_id;
            EXPECT_EQ(byBlock.GetValue(id).GetNumber(), byRow.GetValue(id).GetNumber()) << c.what << " " << id;
        }
        EXPECT_EQ(byBlock.GetChangeStamp() != stamp, c.changes) << c.what;
    }
}

// A reader that met a row's line before reads the row's next line as a reader new to the file
// does: the block read several times as written, then once with one line changed at its key,
// spacing, digits or line end, made longer than a remembered line may be, or cut off at the
// file's end.
TEST(FileReader, LinesMetBeforeReadAsNew)
{
    const SParamTable& table = GetStrokeTable();
    constexpr int32_t kVersion = 54;
    constexpr uint32_t kEnd = 31;
    std::vector<std::pair<std::string, std::string>> rows;
    for (uint32_t i = 0; i < kEnd; ++i) {
        const CParamDesc& row = table.m_rows[i];
        if (row.m_firstVersion <= kVersion && kVersion <= row.m_lastVersion) {
            char number[64];
            std::snprintf(number, sizeof number, row.GetType() == EParamType::kReal ? "%f" : "%.0f",
                          row.m_default.GetNumber());
            rows.emplace_back(row.m_name, number);
        }
    }
    auto block = [&](const std::string& key, const std::string& line) {
        std::string text;
        for (const auto& [name, value] : rows) {
            text += name == key ? line : "      " + name + " = " + value + "\n";
        }
        return text;
    };
    const struct {
        std::string key, line;
    } cases[] = {
        {"m_loopXFadeShort", "      m_loopXFadeShort = 11\n"},
        {"m_loopXFadeShort", "      m_loopXFadeShort = 100\n"},
        {"m_loopXFadeShort", "      m_loopXFadeShorT = 10\n"},
        {"m_loopXFadeShort", "      m_loopXFadeShort = 10 \n"},
        {"m_loopXFadeShort", "      m_loopXFadeShort  = 10\n"},
        {"m_loopXFadeShort", "  m_loopXFadeShort = 10\n"},
        {"m_loopXFadeShort", "      m_loopXFadeShort = 1\n"},
        {"m_loopXFadeShort", "      m_loopXFadeShort = 10x\n"},
        {"m_loopStart", "      m_loopStart = 1000.000001\n"},
        {"m_loopStart", "      m_loopStart = 1000.0000001\n"},
        {"m_loopStart", "      m_loopStart = 1000.000000000000000000000000000000\n"},
        {"m_loopStart", "      m_loopStart = 1000.0000000000000000000000000000001\n"},
        {"m_loopStart", "      m_loopStart = 1000.00000000000000000000000000000011\n"},
        {"m_strokeType", "      m_strokeType = 3\n"},
        {"m_fadeOutEnable", "      m_fadeOutEnable = 1"},
        {"m_fadeOutEnable", "      m_fadeOutEnable = 10"},
    };
    for (const auto& c : cases) {
        // Long lines also as the rows of the blocks before, so that they could be remembered.
        const std::string before = c.line.size() > 40 ? block(c.key, c.line.substr(0, c.line.size() - 2) + "\n")
                                                      : block("", "");
        const std::string changed = block(c.key, c.line);
        // The changed row is not among the last lines of the file, unless it is the last.
        CFileReader reader = FromText(before + before + before + before + changed);
        reader.SetFileVersion(kVersion);
        // Copies of one set, as objects make them, so that the reader knows the block again.
        const CParamSet& defaults = DefaultParamSet<GetStrokeTable>();
        for (int i = 0; i < 4; ++i) {
            CParamSet set(defaults);
            ASSERT_EQ(reader.ReadRows(set, 0, kEnd), kFileOk) << c.line << " " << i;
        }
        CParamSet once(defaults), fresh(defaults);
        CFileReader freshReader = FromText(changed);
        freshReader.SetFileVersion(kVersion);
        EXPECT_EQ(reader.ReadRows(once, 0, kEnd), freshReader.ReadRows(fresh, 0, kEnd)) << c.line;
        for (uint32_t row = 0; row < kEnd; ++row) {
            const int32_t id = table.m_rows[row].m_id;
            EXPECT_EQ(once.GetValue(id).GetNumber(), fresh.GetValue(id).GetNumber()) << c.line << " " << id;
        }
    }
}

// Integer lines met before: the same key read again, with other digits, with a limit of digits
// the line met before did not have, or cut off at the file's end.
TEST(FileReader, IntegerLinesMetBeforeReadAsNew)
{
    static const char kKey[] = "m_modifyDate";
    const std::string date = "    m_modifyDate = 1797175397\n";
    struct {
        std::string next;
        bool wide;  // read as a 64-bit number
        int rc;
        int64_t value;
    } cases[] = {
        {date, true, kFileOk, 1797175397},
        {"  m_modifyDate = 1797175397\n", true, kFileOk, 1797175397},
        {"    m_modifyDate = 1797175398\n", true, kFileOk, 1797175398},
        {"    m_modifyDate = 17971753970\n", true, kFileOk, 17971753970},
        {"    m_modifyDate = 179717539\n", true, kFileOk, 179717539},
        {"    m_modifyDate = 1797175397", true, kFileOk, 1797175397},
        {"    m_modifyDatE = 1797175397\n", true, kFileParseError, 0},
        {date, false, kFileOk, 1797175397},
        {"    m_modifyDate = 9999999999\n", false, kFileParseError, 0},
    };
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < 6; ++i) {
            text += c.next == "    m_modifyDate = 9999999999\n" ? c.next : date;
        }
        text += c.next;
        // Lines after it, unless it is cut off at the file's end.
        if (c.next.back() == '\n') {
            text += "    m_a = 1\n    m_b = 2\n    m_c = 3\n    m_d = 4\n";
        }
        CFileReader reader = FromText(text);
        for (int i = 0; i < 6; ++i) {
            int64_t v = 0;
            ASSERT_EQ(reader.ReadInt64(kKey, v), kFileOk) << c.next << " " << i;
        }
        int64_t value = 0;
        int rc;
        if (c.wide) {
            rc = reader.ReadInt64(kKey, value);
        } else {
            int32_t narrow = 0;
            rc = reader.ReadInt(kKey, narrow);
            value = narrow;
        }
        EXPECT_EQ(rc, c.rc) << c.next;
        if (c.rc == kFileOk) {
            EXPECT_EQ(value, c.value) << c.next;
        }
    }
}

// One reader meeting blocks of several tables and ranges in turn, more of them than it keeps
// plans for, reads each as a reader new to it does: every row of the block, and only those.
TEST(FileReader, BlocksOfManyTablesInTurn)
{
    constexpr int32_t kVersion = 54;
    struct SBlock {
        const SParamTable& table;
        const CParamSet& defaults;  // copied as objects copy it, sharing its layout
        uint32_t first, end;
    };
    const CParamSet& stroke = DefaultParamSet<GetStrokeTable>();
    const SBlock kinds[] = {{GetStrokeTable(), stroke, 0, 31},
                            {GetStrokeTable(), stroke, 31, 41},
                            {GetZoneTable(), DefaultParamSet<GetZoneTable>(), 0, 72},
                            {GetNoteTable(), DefaultParamSet<GetNoteTable>(), 0, GetNoteTable().m_count},
                            {GetStrokeTable(), stroke, 5, 20},
                            {GetMediaTable(), DefaultParamSet<GetMediaTable>(), 0, GetMediaTable().m_count}};
    const size_t order[] = {0, 1, 2, 3, 4, 5, 0, 2, 4, 1, 3, 5, 0, 0, 5};
    // Each block's numbers written one above their default where the bounds allow, so that
    // a value read for the wrong row shows.
    auto written = [&](const SBlock& b, std::vector<std::pair<int32_t, double>>& expected) {
        std::string text;
        CParamSet set(b.table);
        for (uint32_t row = b.first; row < b.end; ++row) {
            const CParamDesc& desc = b.table.m_rows[row];
            if (set.PositionInVersion(desc.m_id, kVersion) < 0) {
                continue;
            }
            if (desc.GetType() == EParamType::kText) {
                text += "  " + std::string(desc.m_name) + " = t\n";
                continue;
            }
            double v = desc.m_default.GetNumber();
            if (v + 1 <= desc.m_upper.GetNumber()) {
                v += 1;
            }
            char number[64];
            std::snprintf(number, sizeof number, IsRealType(desc.GetType()) ? "%f" : "%.0f", v);
            text += "  " + std::string(desc.m_name) + " = " + number + "\n";
            expected.emplace_back(desc.m_id, v);
        }
        return text + "end\n";
    };
    std::string text;
    std::vector<std::vector<std::pair<int32_t, double>>> expected;
    for (size_t k : order) {
        expected.emplace_back();
        text += written(kinds[k], expected.back());
    }
    CFileReader reader = FromText(text);
    reader.SetFileVersion(kVersion);
    for (size_t i = 0; i < std::size(order); ++i) {
        const SBlock& b = kinds[order[i]];
        CParamSet set(b.defaults);
        ASSERT_EQ(reader.ReadRows(set, b.first, b.end), kFileOk) << i;
        ASSERT_EQ(reader.ExpectLine("end"), kFileOk) << i;
        for (const auto& [id, v] : expected[i]) {
            EXPECT_EQ(set.GetValue(id).GetNumber(), v) << i << " " << id;
        }
    }
}

// A stroke's block of rows as the reader meets it in a file: one row at a time changed into
// an edge form (line ends, long and odd spacing, missing rows, numbers that are not numbers,
// characters outside ASCII), checking the block's result and the value stored.
TEST(FileReader, EdgeRowsInAStrokeBlock)
{
    const SParamTable& table = GetStrokeTable();
    constexpr int32_t kVersion = 54;
    // The rows the block holds, as the writer puts them: indented, " = ", defaults.
    std::vector<std::pair<std::string, std::string>> rows;
    for (uint32_t i = 0; i < table.m_count; ++i) {
        const CParamDesc& row = table.m_rows[i];
        if (row.m_id == kStrokeIsEnabled) {
            break;  // the first row of the map block
        }
        if (row.m_firstVersion <= kVersion && kVersion <= row.m_lastVersion) {
            const bool real = row.GetType() == EParamType::kReal;
            char number[64];
            std::snprintf(number, sizeof number, real ? "%f" : "%.0f", row.m_default.GetNumber());
            rows.emplace_back(row.m_name, number);
        }
    }
    rows.emplace_back("m_modifyDate", "1797145363");
    const std::string longSpace(5000, ' ');
    struct SCase {
        const char* what;
        const char* key;         // the row changed, or null
        std::string line;        // its whole line; empty drops it
        bool crlf;
        int rc;
        int32_t id;              // the row checked afterwards
        double value;
    } cases[] = {
        {"as written", nullptr, "", false, kFileOk, kStrokeEnd, 0.0},
        {"CRLF line ends", "m_end", "      m_end = 96000.500000", true, kFileOk, kStrokeEnd, 96000.5},
        {"tabs and no spaces", "m_end", "\tm_end\t=\t7.25\t", false, kFileOk, kStrokeEnd, 7.25},
        {"no space at all", "m_strength", "m_strength=-17", false, kFileOk, kStrokeStrength, -17},
        {"a long line", "m_strength", "  m_strength =" + longSpace + "42" + longSpace, false, kFileOk, kStrokeStrength, 42},
        {"a long number", "m_end", "m_end = 0.00000000000000000000000000000000000000000000000000000000000000000000001e71",
         false, kFileOk, kStrokeEnd, 1.0},
        {"more digits than a double holds", "m_end", "m_end = 1234567890.1234567890123", false, kFileOk, kStrokeEnd,
         1234567890.1234567890123},
        {"exponent", "m_end", "m_end = 1.5e3", false, kFileOk, kStrokeEnd, 1500},
        {"trailing text after an integer", "m_strength", "m_strength = 12abc", false, kFileOk, kStrokeStrength, 12},
        {"a real given for an integer", "m_strength", "m_strength = 3.9", false, kFileOk, kStrokeStrength, 3},
        {"a value outside ASCII ends a real", "m_end", "m_end = 5\xC2\xBD", false, kFileOk, kStrokeEnd, 5},
        {"missing row", "m_end", "", false, kFileParseError, kStrokeBegin, 0},
        {"missing value", "m_end", "m_end =", false, kFileParseError, kStrokeBegin, 0},
        {"empty value", "m_end", "m_end = ", false, kFileParseError, kStrokeBegin, 0},
        {"not a number", "m_strength", "m_strength = abc", false, kFileParseError, kStrokeFileID, 0},
        {"integer too large", "m_strength", "m_strength = 2147483648", false, kFileParseError, kStrokeFileID, 0},
        {"real too large", "m_end", "m_end = 1e999", false, kFileParseError, kStrokeBegin, 0},
        {"key outside ASCII", "m_strength", "m_str\xC3\xAAngth = 5", false, kFileParseError, kStrokeFileID, 0},
        {"key in other case", "m_strength", "m_Strength = 5", false, kFileParseError, kStrokeFileID, 0},
        {"value outside its range", "m_strokeType", "m_strokeType = 3", false, kFileParamOutOfRange, kStrokeStrokeType, 0},
        {"flag outside its range", "m_loopEnabled", "m_loopEnabled = 2", false, kFileParamOutOfRange,
         kStrokeLoopEnabled, 0},
    };
    for (const SCase& c : cases) {
        std::string text;
        for (const auto& [key, value] : rows) {
            std::string line = "      " + key + " = " + value;
            if (c.key && key == c.key) {
                line = c.line;
                if (line.empty()) {
                    continue;
                }
            }
            text += line + (c.crlf ? "\r\n" : "\n");
        }
        CFileReader reader = FromText(text);
        reader.SetFileVersion(kVersion);
        CStroke stroke(1);
        EXPECT_EQ(stroke.ReadCommon(reader), c.rc) << c.what;
        EXPECT_EQ(stroke.GetParam(c.id).GetNumber(), c.value) << c.what;
        if (c.rc == kFileOk) {
            EXPECT_EQ(stroke.GetOwnModifyDate(), 1797145363) << c.what;
            EXPECT_EQ(stroke.GetParam(kStrokeLoopLengthLong).GetNumber(), 4100.0) << c.what;
        }
    }
}

TEST(FileReader, ByteOrderMarksAndLatin1)
{
    const std::wstring text = L"m_fullName = Caf\u00e9/\u4e2d.wav\n";
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8", "m_fullName = Caf\xC3\xA9/\xE4\xB8\xAD.wav\n"},
        {"utf8 bom", "\xEF\xBB\xBFm_fullName = Caf\xC3\xA9/\xE4\xB8\xAD.wav\n"},
        {"utf16le", Utf16Le(text, true)},
        {"utf32be", Utf32(text, true)},
        {"utf32le", Utf32(text, false)},
    };
    for (const auto& c : cases) {
        CFileReader reader = FromText(c.bytes);
        wxString value;
        ASSERT_EQ(reader.ReadString("m_fullName", value), kFileOk) << c.name;
        EXPECT_EQ(value, wxString(L"Caf\u00e9/\u4e2d.wav")) << c.name;
    }
    // A surrogate pair, and a lone low surrogate that becomes U+FFFD.
    CFileReader pair = FromText(std::string("\xFF\xFEk\0=\0 \0\x3C\xD8\xB9\xDF\x00\xDC", 14));
    wxString piano;
    ASSERT_EQ(pair.ReadString("k", piano), kFileOk);
    EXPECT_EQ(piano, wxString(L"\U0001F3B9\uFFFD"));

    CFileReader latin1 = FromText("m_fullName = Caf\xE9.wav\n");
    wxString value;
    ASSERT_EQ(latin1.ReadString("m_fullName", value), kFileOk);
    EXPECT_EQ(value, wxString(L"Caf\u00e9.wav"));

    // A UTF-8 mark before text that is not UTF-8 is read as ISO-8859-1 with the rest: three
    // characters on the first line.
    CFileReader marked = FromText("\xEF\xBB\xBF\nk = \xEF\xBB\xBF\xE9\n");
    EXPECT_EQ(marked.ExpectLine(""), kFileParseError);
    ASSERT_EQ(marked.ReadString("k", value), kFileOk);
    EXPECT_EQ(value, wxString(L"\u00ef\u00bb\u00bf\u00e9"));
}

// The header check and the full read share one load: a rewind goes back past the mark, and
// text kept as UTF-8 or decoded from another encoding reads the same the second time.
TEST(FileReader, RewindStartsAfterTheByteOrderMark)
{
    const std::string body = "a {\r\nm_name = Caf\xC3\xA9\r\n}\n";
    for (const std::string& bytes : {std::string("\xEF\xBB\xBF") + body, Utf16Le(L"a {\r\nm_name = Caf\u00e9\r\n}\n", true),
                                     std::string("a {\r\nm_name = Caf\xE9\r\n}\n")}) {
        CFileReader reader = FromText(bytes);
        for (int pass = 0; pass < 2; ++pass) {
            wxString name;
            EXPECT_EQ(reader.ExpectLine("a {"), kFileOk) << pass;
            EXPECT_EQ(reader.ReadString("m_name", name), kFileOk) << pass;
            EXPECT_EQ(name, wxString(L"Caf\u00e9")) << pass;
            EXPECT_EQ(reader.ExpectLine("}"), kFileOk) << pass;
            reader.Rewind();
        }
    }
}

// The check that keeps the bytes as they are agrees with the decoder on every kind of fault,
// wherever it falls against the eight-byte runs of ASCII.
TEST(FileReader, Utf8CheckAgreesWithTheDecoder)
{
    const std::string tails[] = {
        "",
        "\xC3\xA9",              // two bytes
        "\xE4\xB8\xAD",          // three bytes
        "\xF0\x9F\x8E\xB9",      // four bytes
        "\xC0\xAF",              // overlong
        "\xE0\x80\xAF",          // overlong
        "\xED\xA0\x80",          // a surrogate
        "\xF4\x90\x80\x80",      // above U+10FFFF
        "\xF8\x88\x80\x80\x80",  // five bytes
        "\x80",                  // a lone continuation
        "\xC3",                  // cut off at the end
        "\xE4\xB8",              // cut off at the end
        "\xC3(",                 // a continuation that is not one
        "\xFF\xFE",
    };
    for (size_t lead = 0; lead < 18; ++lead) {
        for (const std::string& tail : tails) {
            for (const std::string& after : {std::string(), std::string("0123456789abcdef")}) {
                const std::string text = std::string(lead, 'x') + tail + after;
                const auto* p = reinterpret_cast<const unsigned char*>(text.data());
                std::wstring decoded;
                EXPECT_EQ(IsUtf8Strict(p, text.size()), DecodeUtf8Strict(p, text.size(), decoded))
                    << lead << " " << testing::PrintToString(tail) << " " << after.size();
            }
        }
    }
}

// One byte outside plain ASCII anywhere in the file (in any lane of any step of a long line,
// or in its tail) makes the reader take the file as the general rules say: Latin-1, a
// carriage return that drops out, a NUL that ends the line.
TEST(FileReader, OneOddByteAnywhereInAFile)
{
    const std::string plain(300, 'v');
    // The value begins at byte 4 of the file.
    for (size_t at : {4, 27, 28, 59, 60, 91, 92, 123, 124, 187, 188, 251, 252, 299}) {
        struct {
            char byte;
            std::wstring value;
        } cases[] = {
            {'\xE9', std::wstring(at, L'v') + L'\u00e9' + std::wstring(299 - at, L'v')},
            {'\r', std::wstring(299, L'v')},
            {'\0', std::wstring(at, L'v')},
        };
        for (const auto& c : cases) {
            std::string value = plain;
            value[at] = c.byte;
            CFileReader reader = FromText("k = " + value + "\nn = 5\n");
            wxString text;
            ASSERT_EQ(reader.ReadString("k", text), kFileOk) << at << " " << int(c.byte);
            EXPECT_EQ(text.ToStdWstring(), c.value) << at << " " << int(c.byte);
            if (c.byte != '\0') {
                int32_t n = 0;
                EXPECT_EQ(reader.ReadInt("n", n), kFileOk) << at << " " << int(c.byte);
                EXPECT_EQ(n, 5);
            }
        }
    }
}

TEST(FileReader, NulEndsALine)
{
    CFileReader reader = FromText(std::string("a {\0}\n", 6));
    EXPECT_EQ(reader.ExpectLine("a {"), kFileOk);
    EXPECT_EQ(reader.ExpectLine("}"), kFileOk);
}

// A file read from disk is looked at step by step as it is read: one odd byte in any step (at
// either edge of a step, or in the last, short one) still makes the reader take the whole file
// as the general rules say.
TEST(FileReader, OneOddByteInAnyStepOfAFileOnDisk)
{
    const std::string value(60, 'v');
    std::string plain;
    // Edges of steps of any power of two from 64 KiB to 256 KiB.
    constexpr size_t kStep = 64 * 1024;
    while (plain.size() < 6 * kStep + 1000) {
        plain += "k = " + value + "\n";
    }
    VaskTest::CScratchDir dir;
    for (size_t at : {size_t{4}, kStep - 1, kStep, 2 * kStep - 1, 2 * kStep, 3 * kStep, 4 * kStep - 1, 4 * kStep,
                      6 * kStep, plain.size() - 2}) {
        for (char odd : {'\xE9', '\r'}) {
            // The odd byte goes into the value at or after the offset.
            size_t where = at;
            while (plain[where] != 'v') {
                ++where;
            }
            std::string text = plain;
            text[where] = odd;
            const std::string path = (dir / "odd.vsmpproj").string();
            VaskTest::WriteText(path, text);
            CFileReader reader(wxString::FromUTF8(path));
            ASSERT_EQ(reader.OpenForRead(), kFileOk);
            const size_t line = where / (value.size() + 5);
            const size_t column = where % (value.size() + 5) - 4;
            std::wstring expected(value.begin(), value.end());
            if (odd == '\r') {
                expected.erase(column, 1);
            } else {
                expected[column] = L'\u00e9';
            }
            wxString read;
            for (size_t i = 0; i <= line; ++i) {
                ASSERT_EQ(reader.ReadString("k", read), kFileOk) << at << " " << i;
            }
            EXPECT_EQ(read.ToStdWstring(), expected) << at << " " << int(odd);
        }
    }
}

TEST(FileReader, OpenForReadMissingFile)
{
    VaskTest::CScratchDir dir;
    CFileReader reader((dir / "missing.vsmpproj").string());
    EXPECT_EQ(reader.OpenForRead(), kFileNotFound);
}

TEST(FileFormat, ValueEncodings)
{
    const double maxDouble = std::numeric_limits<double>::max();
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue::Flag(true)), "1");
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue(EParamType::kFlag, std::nan(""))), "1");
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue::Int(-3.9)), "-3");
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue::UInt(4294967295.0)), "4294967295");
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue::Real(1.0)), "1.000000");
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue::Real(0.2)), "0.200000");
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue::Real(1e-7)), "0.000000");
    std::string big = CFileWriter::FormatValue(CParamValue::Real(maxDouble));
    EXPECT_EQ(big.size(), 309u + 7u);
    EXPECT_EQ(big.substr(0, 5), "17976");
    EXPECT_EQ(big.substr(big.size() - 7), ".000000");
    double back = 0;
    ASSERT_TRUE(CFileReader::ParseReal(std::wstring(big.begin(), big.end()), back));
    EXPECT_EQ(back, maxDouble);
}

// Reals read from a line equal strtod's reading bit for bit, the writer's own form and others.
TEST(FileFormat, RealsReadAsStrtodReadsThem)
{
    std::vector<std::string> texts = {"96000.500000", "-0.000000", "0.1", "0", "-0", "123456789012345",
                                      "12.000", "-12.000", "1234567.00000000", "1234567.000000000",
                                      "99999999.9999999", "123456789.000000", "4100.000000", "0.000001",
                                      "1234567890123456", "0.000000000000001", "0.0000000000000001", "1.", ".5",
                                      "1.5x", "+1.5", "00012.50", "-2147483648.000000", "9007199254740993",
                                      "0.30000000000000004", "1e5", "0x10", "12.5 junk", "4.35\xC3\xA9",
                                      // Around the whole numbers as written (six zeros).
                                      "0.000000", "7.000000", "-7.000000", "123456789.000000",
                                      "1234567890.000000", "-1234567890.000000", "12345678901234.000000",
                                      "5.0000001", "5.000000 ", "5.00000", "5.000000x", "000000000000001.000000"};
    uint64_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const double x = static_cast<double>(static_cast<int64_t>(seed >> 11) % 2000000000000LL) / 997.0 - 1e9;
        texts.push_back(CFileWriter::FormatValue(CParamValue::Real(x)));
    }
    for (const std::string& text : texts) {
        CFileReader reader = FromText("k = " + text);
        CParamValue value(EParamType::kReal, 0);
        double expected = 0;
        const bool ok = CFileReader::ParseReal(wxString::FromUTF8(text).ToStdWstring(), expected);
        ASSERT_EQ(reader.ReadValue("k", value), ok ? kFileOk : kFileParseError) << text;
        if (ok) {
            const double got = value.GetNumber();
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof(got)), 0) << text << " " << got << " " << expected;
        }
        // The same through a row, as a block's rows are read.
        double stored = 0;
        ASSERT_EQ(ReadThroughRow(EParamType::kReal, text, stored), ok ? kFileOk : kFileParseError) << text;
        if (ok) {
            EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(stored)), 0) << text << " " << stored << " " << expected;
        }
    }
}

// Numbers never follow the process locale: a comma-decimal locale changes nothing.
TEST(FileFormat, NumbersIgnoreTheProcessLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    std::locale oldGlobal = std::locale::global(std::locale::classic());
    if (chosen) {
        std::locale::global(std::locale(chosen));
    }
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
    EXPECT_EQ(CFileWriter::FormatValue(CParamValue::Real(1234.5)), "1234.500000");
    double v = 0;
    EXPECT_TRUE(CFileReader::ParseReal(L"1234.5", v));
    EXPECT_EQ(v, 1234.5);
    EXPECT_TRUE(CFileReader::ParseReal(L"0,5", v));
    EXPECT_EQ(v, 0.0);
    std::setlocale(LC_ALL, "C");
    std::locale::global(oldGlobal);
    if (!chosen) {
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    EXPECT_STREQ(probe, "0,5");  // the locale really was in force
}
