#include "project/FileReader.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <new>
#include <vector>

#include "kivo/filesystem/InputFile.h"

#include "project/Modifiable.h"
#include "project/ParamSet.h"
#include "project/TextDecode.h"

namespace Project {

namespace {

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

void Trim(const std::wstring& s, size_t& begin, size_t& end)
{
    while (begin < end && IsSpace(s[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(s[end - 1])) {
        --end;
    }
}

bool EqualsAscii(const std::wstring& s, size_t begin, size_t end, const char* text)
{
    size_t i = begin;
    for (; *text; ++text, ++i) {
        if (i >= end || s[i] != static_cast<wchar_t>(static_cast<unsigned char>(*text))) {
            return false;
        }
    }
    return i == end;
}

// Leading white space, an optional sign and at least one digit; the rest is ignored.
bool ParseDecimal(const std::wstring& text, bool allowMinus, int64_t limitPos, int64_t limitNeg, int64_t& out)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (negative && !allowMinus) {
        return false;
    }
    size_t digits = 0;
    int64_t v = 0;
    int64_t limit = negative ? limitNeg : limitPos;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
        int d = text[i] - L'0';
        if (v > (limit - d) / 10) {
            return false;  // does not fit
        }
        v = v * 10 + d;
    }
    if (digits == 0) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

CFileReader::CFileReader(const wxString& path) : m_path(path) {}

int CFileReader::OpenForRead()
{
    m_openError.clear();
    std::vector<uint8_t> bytes;
    if (!Kivo::FileSystem::ReadInputFile(m_path, kMaxProjectFileBytes, bytes, m_openError)) {
        const bool missing =
            Kivo::FileSystem::CheckInputFile(m_path, kMaxProjectFileBytes).result == Kivo::FileSystem::EInputFile::kMissing;
        return missing ? kFileNotFound : kFileOpenError;
    }
    try {
        OpenFromBytes(bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        m_content = std::wstring();
        m_openError = "Out of memory";
        return kFileOpenError;
    }
    return kFileOk;
}

void CFileReader::OpenFromBytes(const void* data, size_t size)
{
    m_content = DecodeProjectText(static_cast<const unsigned char*>(data), size);
    m_cursor = 0;
}

const std::wstring& CFileReader::NextLine()
{
    m_line.clear();
    const size_t size = m_content.size();
    // The run up to the first '\n', NUL or '\r' is taken whole; a '\r' goes on character by
    // character below.
    const wchar_t* data = m_content.data();
    size_t end = m_cursor;
    while (end < size && data[end] != L'\n' && data[end] != 0 && data[end] != L'\r') {
        ++end;
    }
    m_line.assign(data + m_cursor, end - m_cursor);
    m_cursor = end;
    if (end < size && data[end] != L'\r') {
        ++m_cursor;
        return m_line;
    }
    while (m_cursor < size) {
        wchar_t c = m_content[m_cursor++];
        if (c == L'\r') {
            if (m_cursor >= size) {
                break;
            }
            c = m_content[m_cursor++];
        }
        if (c == L'\n' || c == 0) {
            break;
        }
        m_line.push_back(c);
    }
    return m_line;
}

int CFileReader::ExpectLine(const char* text)
{
    const std::wstring& line = NextLine();
    size_t b = 0, e = line.size();
    Trim(line, b, e);
    return EqualsAscii(line, b, e, text) ? kFileOk : kFileParseError;
}

int CFileReader::TakeValue(const char* key)
{
    const std::wstring& line = NextLine();
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos || eq + 1 >= line.size()) {
        return kFileParseError;
    }
    size_t kb = 0, ke = eq;
    Trim(line, kb, ke);
    if (!EqualsAscii(line, kb, ke, key)) {
        return kFileParseError;
    }
    size_t vb = eq + 1, ve = line.size();
    Trim(line, vb, ve);
    m_value.assign(line, vb, ve - vb);
    return kFileOk;
}

int CFileReader::ReadString(const char* key, wxString& value)
{
    int rc = TakeValue(key);
    if (rc == kFileOk) {
        value = wxString(m_value);
    }
    return rc;
}

bool CFileReader::ParseInt32(const std::wstring& text, int32_t& value)
{
    int64_t v;
    if (!ParseDecimal(text, true, 2147483647LL, 2147483648LL, v)) {
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

bool CFileReader::ParseUInt32(const std::wstring& text, uint32_t& value)
{
    int64_t v;
    if (!ParseDecimal(text, false, 4294967295LL, 0, v)) {
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

bool CFileReader::ParseInt64(const std::wstring& text, int64_t& value)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = i < text.size() && text[i] == L'-';
    // The magnitude of the most negative value does not fit a positive int64; read it apart.
    int64_t v;
    if (!ParseDecimal(text, true, INT64_MAX, INT64_MAX, v)) {
        static const std::wstring kMin = L"-9223372036854775808";
        if (negative && text.compare(i, kMin.size(), kMin) == 0 &&
            (i + kMin.size() == text.size() || text[i + kMin.size()] < L'0' || text[i + kMin.size()] > L'9')) {
            value = INT64_MIN;
            return true;
        }
        return false;
    }
    value = v;
    return true;
}

bool CFileReader::ParseReal(const std::wstring& text, double& value)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        if (c <= 0 || c > 0x7F) {
            break;
        }
        narrow.push_back(static_cast<char>(c));
    }
    const char* begin = narrow.c_str();
    char* end = nullptr;
    errno = 0;
    double v = strtod_l(begin, &end, CLocale());
    if (end == begin) {
        return false;
    }
    if (errno == ERANGE && std::isinf(v)) {
        return false;  // too large for a double
    }
    value = v;
    return true;
}

int CFileReader::ReadInt(const char* key, int32_t& value)
{
    int rc = TakeValue(key);
    if (rc != kFileOk) {
        return rc;
    }
    return ParseInt32(m_value, value) ? kFileOk : kFileParseError;
}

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
    int rc = TakeValue(key);
    if (rc != kFileOk) {
        return rc;
    }
    return ParseInt64(m_value, value) ? kFileOk : kFileParseError;
}

int CFileReader::ReadFlag(const char* key, bool& value)
{
    int32_t v;
    int rc = ReadInt(key, v);
    if (rc == kFileOk) {
        value = v == 1;
    }
    return rc;
}

int CFileReader::ReadValue(const char* key, CParamValue& value)
{
    int rc = TakeValue(key);
    if (rc != kFileOk) {
        return rc;
    }
    EParamType type = value.GetType();
    if (type == EParamType::kText) {
        value = CParamValue(wxString(m_value));
        return kFileOk;
    }
    if (type == EParamType::kFlag || IsIntegerType(type)) {
        int32_t v;
        if (!ParseInt32(m_value, v)) {
            return kFileParseError;
        }
        value = CParamValue(type, v);
        return kFileOk;
    }
    if (type == EParamType::kUInt) {
        uint32_t v;
        if (!ParseUInt32(m_value, v)) {
            return kFileParseError;
        }
        value = CParamValue(type, v);
        return kFileOk;
    }
    if (IsRealType(type)) {
        double v;
        if (!ParseReal(m_value, v)) {
            return kFileParseError;
        }
        value = CParamValue(type, v);
        return kFileOk;
    }
    return kFileParseError;
}

int CFileReader::ReadRow(CParamSet& set, int32_t id)
{
    if (!set.IsInVersion(id, m_version)) {
        return kFileOk;
    }
    const CParamDesc& row = set.GetDesc(id);
    CParamValue value = row.m_default;
    int rc = ReadValue(row.m_name, value);
    if (rc != kFileOk) {
        return rc;
    }
    if (set.SetValue(id, value) == kSetRejected) {
        set.SetValue(id, row.m_default);
        return kFileParamOutOfRange;
    }
    return kFileOk;
}

int CFileReader::ReadModifyDate(CModifiable& object)
{
    int64_t date = 0;
    int rc = ReadInt64("m_modifyDate", date);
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

int CFileReader::EndBlock(int rc)
{
    return rc == kFileOk ? ExpectLine("}") : rc;
}

}  // namespace Project
