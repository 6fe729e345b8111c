// The project reader's lines: each read where it lies, the lines as written the direct way and
// any other the general way; numbers into their typed slots, rows by their table's plan.

#include "project/FileReader.h"

#include <cstring>
#include <vector>

#include "project/Modifiable.h"
#include "project/NumberText.h"
#include "project/ParamSet.h"
#include "project/TextDecode.h"
#include "project/WrittenLines.h"

namespace Project {

namespace {

// Returns a view into the same bytes, without a copy; text that is all white space gives an empty
// view.
std::string_view Trimmed(std::string_view s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && NumberText::IsSpace(s[begin])) {
        ++begin;
    }
    while (end > begin && NumberText::IsSpace(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

bool EqualsAscii(std::string_view s, const char* text)
{
    size_t i = 0;
    for (; text[i]; ++i) {
        if (i >= s.size() || s[i] != text[i]) {
            return false;
        }
    }
    // The text has ended here, so s must end too: "} x" does not equal "}".
    return i == s.size();
}

}  // namespace

// Returns the next line without its end and moves the cursor past it. The view points into
// m_content, or into m_line when a '\r' had to be taken out, so the next such line overwrites it.
// At the end of the content it returns an empty view and the cursor stays there, so a caller sees
// a missing line as one that does not match.
std::string_view CFileReader::NextLine()
{
    const size_t size = m_content.size();
    if (m_plainLines) {
        const char* data = reinterpret_cast<const char*>(m_content.data());
        const size_t begin = m_cursor;
        // With no '\r' or NUL in the content, '\n' is the only line end, and memchr can look for
        // it alone.
        const void* nl = begin < size ? std::memchr(data + begin, '\n', size - begin) : nullptr;
        const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
        m_cursor = nl ? end + 1 : size;
        return std::string_view(data + begin, end - begin);
    }
    // The run up to the first '\n', NUL or '\r' is the line as it stands; a '\r' goes on
    // character by character below.
    const char* data = reinterpret_cast<const char*>(m_content.data());
    size_t end = m_cursor;
    while (end < size && data[end] != '\n' && data[end] != 0 && data[end] != '\r') {
        ++end;
    }
    const size_t begin = m_cursor;
    m_cursor = end;
    // The run stopped at a '\n' or a NUL; both end a line, and the cursor steps over it.
    if (end < size && data[end] != '\r') {
        ++m_cursor;
        return std::string_view(data + begin, end - begin);
    }
    if (end == size) {
        return std::string_view(data + begin, end - begin);
    }
    m_line.assign(data + begin, end - begin);
    while (m_cursor < size) {
        char c = data[m_cursor++];
        // A '\r' is dropped and the character after it is handled in its place: "\r\n" ends the
        // line, while "a\rb" reads as "ab". A '\r' as the last byte just ends the line.
        if (c == '\r') {
            if (m_cursor >= size) {
                break;
            }
            c = data[m_cursor++];
        }
        if (c == '\n' || c == 0) {
            break;
        }
        m_line.push_back(c);
    }
    return m_line;
}

// Tries the line as the writer lays it out first and moves the cursor only on a match. Otherwise
// NextLine reads the same line from its start, and the line is used up even when the result is an
// error.
int CFileReader::ExpectLine(const char* text)
{
    if (m_plainLines) {
        // As written: spaces, the text, the line's end.
        const char* data = reinterpret_cast<const char*>(m_content.data());
        const char* end = data + m_content.size();
        const char* p = data + m_cursor;
        p = WrittenLines::SkipSpaces(p, end);
        const size_t n = KeySize(text);
        // The general way compares trimmed lines, which never end in a space, so a text ending in
        // one is not matched here either.
        if (n > 0 && text[n - 1] != ' ' && static_cast<size_t>(end - p) >= n && WrittenLines::SameBytes(p, text, n) &&
            (p + n == end || p[n] == '\n')) {
            // Adds one for the '\n' unless the content ends with the text: with the cursor at 10,
            // "  }\n" matches at 12 and leaves the cursor at 14.
            m_cursor = static_cast<size_t>(p + n - data) + (p + n < end);
            return kFileOk;
        }
    }
    return EqualsAscii(Trimmed(NextLine()), text) ? kFileOk : kFileParseError;
}

// Leaves the value in m_value for the Read and Parse methods to convert. m_value is a view into
// the content or m_line, so it must be used before the next line is read.
int CFileReader::TakeValue(const char* key)
{
    if (m_plainLines) {
        return TakePlainValue(key);
    }
    // In one pass: white space, the key, white space, the first "=" (a key holds none),
    // then the value trimmed; a line that ends right after the "=" fails.
    const std::string_view line = NextLine();
    const size_t size = line.size();
    size_t i = 0;
    while (i < size && NumberText::IsSpace(line[i])) {
        ++i;
    }
    const size_t keySize = std::strlen(key);
    if (size - i < keySize || std::memcmp(line.data() + i, key, keySize) != 0) {
        return kFileParseError;
    }
    i += keySize;
    while (i < size && NumberText::IsSpace(line[i])) {
        ++i;
    }
    // What follows the key must be "=", so the key "a" does not match the line "ab = 1". "k ="
    // fails here, while "k = " passes with an empty value.
    if (i >= size || line[i] != '=' || i + 1 >= size) {
        return kFileParseError;
    }
    m_value = Trimmed(line.substr(i + 1));
    return kFileOk;
}

int CFileReader::TakePlainValue(const char* key)
{
    // As TakeValue, reading the line's bytes where they lie: a line ends at its '\n' (or
    // the end), and the key holds no '\n', so a key matched in the content is in the line.
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const size_t size = m_content.size();
    const size_t begin = m_cursor;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    auto lineEnd = [&](size_t from) {
        const void* nl = from < size ? std::memchr(data + from, '\n', size - from) : nullptr;
        return nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
    };
    // Uses up the whole line from its first byte, as the general way does, so the cursor is at the
    // same place after a failure in either way.
    auto fail = [&] {
        const size_t end = lineEnd(begin);
        m_cursor = end < size ? end + 1 : size;
        return kFileParseError;
    };
    size_t i = begin;
    // The indent, eight spaces at a time first.
    uint64_t word;
    // memcpy reads the eight bytes at any alignment, and the size test before it keeps the read
    // inside the content.
    while (i + 8 <= size && (std::memcpy(&word, data + i, 8), word == 0x2020202020202020ull)) {
        i += 8;
    }
    while (i < size && isBlank(data[i])) {
        ++i;
    }
    const size_t keySize = std::strlen(key);
    if (size - i < keySize || std::memcmp(data + i, key, keySize) != 0) {
        return fail();
    }
    i += keySize;
    while (i < size && isBlank(data[i])) {
        ++i;
    }
    if (i >= size || data[i] != '=') {
        return fail();
    }
    // The value: blanks off both ends (a '\n' ends the line, so it is never skipped).
    size_t v = ++i;
    while (v < size && isBlank(data[v])) {
        ++v;
    }
    // Values are short: a few bytes by hand before memchr.
    size_t end = v;
    // For "k = 12 \n" at offset 0, v is 4 and end is 7; trimming the blank brings last to 6, so
    // the value is "12" and the cursor goes to 8.
    const size_t near = std::min(size, v + 16);
    while (end < near && data[end] != '\n') {
        ++end;
    }
    // No '\n' among the bytes looked at, or the content ended; lineEnd goes on from here and
    // returns size when nothing is left.
    if (end == near) {
        end = lineEnd(end);
    }
    m_cursor = end < size ? end + 1 : size;
    // i is the place right after the "=", so this is a line that ends there. The cursor has
    // already moved on, and fail() is not needed.
    if (i >= end) {
        return kFileParseError;
    }
    size_t last = end;
    while (last > v && isBlank(data[last - 1])) {
        --last;
    }
    m_value = std::string_view(data + v, last - v);
    return kFileOk;
}

wxString CFileReader::MakeText(std::string_view utf8)
{
    // m_wide is cleared, not replaced, so its memory serves one text after another.
    m_wide.clear();
    DecodeUtf8Strict(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), m_wide);
    return wxString(m_wide);
}

int CFileReader::ReadUtf8(const char* key, std::string_view& value)
{
    const int rc = TakeValue(key);
    if (rc == kFileOk) {
        value = m_value;
    }
    return rc;
}

int CFileReader::ReadString(const char* key, wxString& value)
{
    int rc = TakeValue(key);
    if (rc == kFileOk) {
        m_wide.clear();
        DecodeUtf8Strict(reinterpret_cast<const unsigned char*>(m_value.data()), m_value.size(), m_wide);
        value = wxString(m_wide);
    }
    return rc;
}

bool CFileReader::ParseInt32(const std::wstring& text, int32_t& value)
{
    return NumberText::ParseInt32Of(text.data(), text.size(), value);
}

bool CFileReader::ParseUInt32(const std::wstring& text, uint32_t& value)
{
    return NumberText::ParseUInt32Of(text.data(), text.size(), value);
}

bool CFileReader::ParseInt64(const std::wstring& text, int64_t& value)
{
    return NumberText::ParseInt64Of(text.data(), text.size(), value);
}

bool CFileReader::ParseReal(const std::wstring& text, double& value)
{
    // These conversions are static and have no reader whose m_number could serve as the scratch
    // text.
    std::string narrow;
    return NumberText::ParseRealOf(text.data(), text.size(), narrow, value);
}

// Finds a key's slot by the address of its text: the top 8 bits of the product pick one of 256
// slots. Two keys that fall on one slot push each other out, which costs a new strlen but gives no
// wrong size. The text at an address must not change, or the kept size would no longer fit it.
CFileReader::SKeySize& CFileReader::KeySlot(const char* key)
{
    SKeySize& slot = m_keySizes[(reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 56];
    if (slot.key != key) {
        slot.key = key;
        slot.size = std::strlen(key);
        // The remembered line belonged to the key that had the slot, so it goes as well.
        slot.memo = SLineMemo();
    }
    return slot;
}

size_t CFileReader::KeySize(const char* key)
{
    return KeySlot(key).size;
}

// Reads an integer line from the remembered line or by a direct parse. The cursor moves only on
// success, so after false the caller can read the same line the general way.
bool CFileReader::ReadWrittenInt(const char* key, int maxDigits, int64_t& value)
{
    if (!m_plainLines) {
        return false;
    }
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const char* end = data + m_content.size();
    SKeySize& slot = KeySlot(key);
    const char* line = WrittenLines::SkipSpaces(data + m_cursor, end);
    // One key may be read by both ReadInt and ReadInt64. Without the maxDigits test, a 12-digit
    // number remembered for the 64-bit read could be returned to ReadInt and be cut to 32 bits.
    if (slot.maxDigits == maxDigits && WrittenLines::IsRemembered(line, end, slot.memo)) {
        value = slot.integer;
        m_cursor = static_cast<size_t>(line + slot.memo.size - data);
        return true;
    }
    const char* at = WrittenLines::SkipWrittenKey(line, end, key, slot.size);
    // Ids and counts are short, dates long: each read the way that suits it.
    if (!at || !(maxDigits <= 9 ? WrittenLines::ReadWrittenInteger<true>(at, end, maxDigits, true, value)
                                : WrittenLines::ReadWrittenInteger(at, end, maxDigits, true, value))) {
        return false;
    }
    // The limit and the number are set only along with the remembered line, since they are
    // returned for those bytes later.
    if (WrittenLines::Remember(line, at, end, slot.memo)) {
        slot.maxDigits = maxDigits;
        slot.integer = value;
    }
    m_cursor = static_cast<size_t>(at - data);
    return true;
}

int CFileReader::ReadInt(const char* key, int32_t& value)
{
    int64_t written;
    // Nine digits reach 999999999 at most, so the cast cannot overflow. A longer number such as
    // 2147483647 takes the general way below, where the range is checked.
    if (ReadWrittenInt(key, 9, written)) {
        value = static_cast<int32_t>(written);
        return kFileOk;
    }
    int rc = TakeValue(key);
    if (rc != kFileOk) {
        return rc;
    }
    return NumberText::ParseInt32Of(m_value.data(), m_value.size(), value) ? kFileOk : kFileParseError;
}

// Reads a signed number and converts it, so "-1" gives 4294967295.
int CFileReader::ReadUInt(const char* key, uint32_t& value)
{
    int32_t v;
    int rc = ReadInt(key, v);
    if (rc == kFileOk) {
        value = static_cast<uint32_t>(v);
    }
    return rc;
}

int CFileReader::ReadInt64(const char* key, int64_t& value)
{
    // Eighteen digits always fit 64 bits; nineteen may not, and are left to the checked parse.
    if (ReadWrittenInt(key, 18, value)) {
        return kFileOk;
    }
    int rc = TakeValue(key);
    if (rc != kFileOk) {
        return rc;
    }
    return NumberText::ParseInt64Of(m_value.data(), m_value.size(), value) ? kFileOk : kFileParseError;
}

int CFileReader::ReadFlag(const char* key, bool& value)
{
    int32_t v;
    int rc = ReadInt(key, v);
    if (rc == kFileOk) {
        // Only 1 is true: 0, 2 and -1 all give false, with no error.
        value = v == 1;
    }
    return rc;
}

int CFileReader::ReadValue(const char* key, CParamValue& value)
{
    int rc = TakeValue(key);
    return rc == kFileOk ? ParseValue(value.GetType(), value) : rc;
}

// Converts m_value, trying the short form first and the full parse when that declines. It does not
// check the range of the narrow types: "300" for an 8-bit type comes out as 300, and the row
// readers compare it with the row's bounds.
bool CFileReader::ParseNumber(EParamType type, double& value)
{
    switch (type) {
    case EParamType::kFlag:
    case EParamType::kInt8:
    case EParamType::kInt16:
    case EParamType::kInt:
    case EParamType::kInt64: {
        int32_t v;
        if (!NumberText::ParseShortInt(m_value, v) && !NumberText::ParseInt32Of(m_value.data(), m_value.size(), v)) {
            return false;
        }
        value = v;
        return true;
    }
    case EParamType::kUInt: {
        int32_t shortValue;
        // A leading '-' skips the signed short form, which could otherwise hand a negative number
        // to an unsigned type.
        if (!m_value.empty() && m_value[0] != '-' && NumberText::ParseShortInt(m_value, shortValue)) {
            value = shortValue;
            return true;
        }
        uint32_t v;
        if (!NumberText::ParseUInt32Of(m_value.data(), m_value.size(), v)) {
            return false;
        }
        value = v;
        return true;
    }
    case EParamType::kFloat:
    case EParamType::kReal:
        return NumberText::ParseShortReal(m_value, value) || NumberText::ParseRealOf(m_value.data(), m_value.size(), m_number, value);
    default:
        return false;
    }
}

// Text cannot fail here. For a number that does not parse, value keeps what it held.
int CFileReader::ParseValue(EParamType type, CParamValue& value)
{
    if (type == EParamType::kText) {
        m_wide.clear();
        DecodeUtf8Strict(reinterpret_cast<const unsigned char*>(m_value.data()), m_value.size(), m_wide);
        value = CParamValue(wxString(m_wide));
        return kFileOk;
    }
    double v;
    if (!ParseNumber(type, v)) {
        return kFileParseError;
    }
    value = CParamValue(type, v);
    return kFileOk;
}

int CFileReader::ReadRow(CParamSet& set, int32_t id)
{
    const int32_t pos = set.PositionInVersion(id, m_version);
    // A row outside the file's version has no line, so the cursor and the stored value both stay
    // as they are.
    if (pos < 0) {
        return kFileOk;
    }
    const CParamDesc& row = set.GetRow(static_cast<uint32_t>(pos));
    CParamValue value;
    double number;
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const char* at = data + m_cursor;
    // If the direct read declines, m_cursor has not moved, and TakeValue below starts on the same
    // line.
    if (m_plainLines && !row.m_default.IsText() &&
        WrittenLines::ReadWrittenNumber(at, data + m_content.size(), row.m_name, KeySize(row.m_name), row.GetType(), number)) {
        m_cursor = static_cast<size_t>(at - data);
        // Stored as a block of rows stores it (a number of the row's type, never NaN).
        if (!(row.m_lower.GetNumber() <= number && number <= row.m_upper.GetNumber())) {
            set.SetValueAt(pos, CParamValue(row.m_default));
            return kFileParamOutOfRange;
        }
        CParamSet::CBlockStore(set).SetCheckedNumberAt(pos, row.GetType(), number);
        return kFileOk;
    } else {
        int rc = TakeValue(row.m_name);
        if (rc == kFileOk) {
            rc = ParseValue(row.GetType(), value);
        }
        if (rc != kFileOk) {
            return rc;
        }
    }
    // The line is used up and the default stored, yet the result is still an error, so a caller
    // that stops on any result other than 0 reads no further rows.
    if (set.SetValueAt(pos, std::move(value)) == kSetRejected) {
        set.SetValueAt(pos, CParamValue(row.m_default));
        return kFileParamOutOfRange;
    }
    return kFileOk;
}

// Works out once which rows of a range the file's version has, and keeps the steps for later
// blocks of the same table, range and version. The remembered lines live in the steps and so carry
// over from one set to the next. The range must not be empty, because row 0 is used to identify
// the table.
std::vector<CFileReader::SRowStep>& CFileReader::PlanRows(const CParamSet& set, uint32_t firstRow,
                                                                 uint32_t endRow)
{
    const CParamDesc* rows = &set.GetRow(0);
    for (SRowPlan& plan : m_plans) {
        if (plan.rows == rows && plan.layout == set.GetLayout() && plan.count == set.GetRowCount() &&
            plan.first == firstRow && plan.end == endRow && plan.version == m_version) {
            return plan.steps;
        }
    }
    // Plans are replaced in turn, not by last use: the fifth new plan takes the place of the
    // first. That also ends the references to its steps, so a caller finishes with them before it
    // asks for more plans.
    SRowPlan& plan = m_plans[m_nextPlan];
    m_nextPlan = (m_nextPlan + 1) % m_plans.size();
    plan.rows = rows;
    plan.layout = set.GetLayout();
    plan.count = set.GetRowCount();
    plan.first = firstRow;
    plan.end = endRow;
    plan.version = m_version;
    // Drops the old steps together with their remembered lines.
    plan.steps.clear();
    for (uint32_t row = firstRow; row < endRow; ++row) {
        const int32_t pos = set.PositionInVersion(set.GetRow(row).m_id, m_version);
        if (pos >= 0) {
            const CParamDesc& desc = set.GetRow(static_cast<uint32_t>(pos));
            plan.steps.push_back(SRowStep{pos, desc.GetType(), desc.m_name, std::string(desc.m_name) + " = ",
                                          desc.m_lower.GetNumber(), desc.m_upper.GetNumber(), SLineMemo()});
        }
    }
    return plan.steps;
}

// Each row is tried three ways: the line remembered from the last block, the line as written, then
// the general parse. Rows stored before a failure stay stored.
int CFileReader::ReadRows(CParamSet& set, uint32_t firstRow, uint32_t endRow)
{
    // An empty range reads no line, and it must not reach PlanRows.
    if (firstRow >= endRow) {
        return kFileOk;
    }
    CParamSet::CBlockStore store(set);
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const char* end = data + m_content.size();
    for (SRowStep& step : PlanRows(set, firstRow, endRow)) {
        const EParamType type = step.type;
        // Text has no number to remember or bounds to compare, so ReadRow handles the line and
        // moves the cursor itself.
        if (type == EParamType::kText) {
            const int rc = ReadRow(set, set.GetRow(static_cast<uint32_t>(step.pos)).m_id);
            if (rc != kFileOk) {
                return rc;
            }
            continue;
        }
        double v;
        const char* line = nullptr;
        if (m_plainLines) {
            line = data + m_cursor;
            // The row's last line again (indent included): its number, which was within the bounds.
            if (WrittenLines::IsRemembered(line, end, step.memo)) {
                m_cursor = static_cast<size_t>(line + step.memo.size - data);
                store.SetCheckedNumberAt(step.pos, type, step.memo.number);
                continue;
            }
        }
        const char* at = line;
        // line is null when the content has '\r' or NUL, which sends the row straight to
        // TakeValue.
        const bool written = line && WrittenLines::ReadWrittenNumber<true>(at, end, step.line.c_str(), step.line.size(), type, v);
        if (written) {
            m_cursor = static_cast<size_t>(at - data);
        } else if (TakeValue(step.key) != kFileOk || !ParseNumber(type, v)) {
            return kFileParseError;
        }
        // Written so that NaN fails.
        if (!(step.lower <= v && v <= step.upper) || store.SetCheckedNumberAt(step.pos, type, v) == kSetRejected) {
            set.SetValueAt(step.pos, CParamValue(set.GetRow(static_cast<uint32_t>(step.pos)).m_default));
            return kFileParamOutOfRange;
        }
        // Only a line read directly can be remembered, because only then does at mark its end.
        if (written && WrittenLines::Remember(line, at, end, step.memo)) {
            step.memo.number = v;
        }
    }
    return kFileOk;
}

int CFileReader::ReadModifyDate(CModifiable& object)
{
    int64_t date = 0;
    int rc = ReadInt64("m_modifyDate", date);
    // The object keeps its old date when the line is missing or holds no number.
    if (rc == kFileOk) {
        object.SetOwnModifyDate(date);
    }
    return rc;
}

int CFileReader::BeginBlock(const char* header, const char* key, int32_t& value)
{
    int rc = ExpectLine(header);
    return rc == kFileOk ? ReadInt(key, value) : rc;
}

// Takes the result of the block's lines, so callers can end with one call: an earlier error is
// returned as it is and no further line is read.
int CFileReader::EndBlock(int rc)
{
    if (rc != kFileOk) {
        return rc;
    }
    if (m_plainLines) {
        // As ExpectLine reads "}" as written: spaces, the brace, the line's end.
        const char* data = reinterpret_cast<const char*>(m_content.data());
        const char* end = data + m_content.size();
        const char* p = WrittenLines::SkipSpaces(data + m_cursor, end);
        if (p < end && *p == '}' && (p + 1 == end || p[1] == '\n')) {
            // Steps over the brace, and over the '\n' if there is one. Any other line goes to
            // ExpectLine with the cursor unmoved.
            m_cursor = static_cast<size_t>(p + 1 - data) + (p + 1 < end);
            return kFileOk;
        }
    }
    return ExpectLine("}");
}

}  // namespace Project
