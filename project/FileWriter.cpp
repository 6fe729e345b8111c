#include "project/FileWriter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "project/Modifiable.h"
#include "project/ParamSet.h"

namespace Project {

namespace {

bool HasLineBreak(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        wxUniChar c = *it;
        if (c == L'\n' || c == L'\r' || c == 0) {
            return true;
        }
    }
    return false;
}

void AppendUtf8(std::string& out, const wxString& text)
{
    wxScopedCharBuffer utf8 = text.utf8_str();
    out.append(utf8.data(), utf8.length());
}

mode_t CurrentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

CFileWriter::CFileWriter(const wxString& path) : m_path(path) {}

// A symbolic link is written through: the file it points to is replaced, the link stays.
std::string CFileWriter::TargetPath() const
{
    std::string path(m_path.fn_str());
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    return path;
}

CFileWriter::~CFileWriter()
{
    Discard();
}

void CFileWriter::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        std::remove(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

int CFileWriter::OpenForWrite(bool overwrite)
{
    Discard();
    m_failed = false;
    std::string target = TargetPath();
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !overwrite) {
        return kFileExists;
    }
    // A file that could not be opened for writing in place is not replaced either.
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        return kFileOpenError;
    }
    std::string pattern = target + ".tmp-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return kFileOpenError;
    }
    // A new file gets the usual permissions; a replaced one keeps its own.
    mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd, mode);
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        ::close(fd);
        std::remove(pattern.c_str());
        return kFileOpenError;
    }
    m_tempPath = pattern;
    return kFileOk;
}

int CFileWriter::Close()
{
    if (!m_file) {
        return kFileWriteError;
    }
    bool ok = !m_failed && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    int closed = std::fclose(m_file);
    m_file = nullptr;
    if (!ok || closed != 0) {
        Discard();
        return kFileWriteError;
    }
    std::string target = TargetPath();
    if (std::rename(m_tempPath.c_str(), target.c_str()) != 0) {
        Discard();
        return kFileWriteError;
    }
    m_tempPath.clear();
    return kFileOk;
}

void CFileWriter::Indent()
{
    m_indent += 2;
}

void CFileWriter::Unindent()
{
    if (m_indent >= 2) {
        m_indent -= 2;
    }
}

int CFileWriter::BeginBlock(const char* header)
{
    int rc = WriteLine(header);
    Indent();
    return rc;
}

int CFileWriter::BeginBlock(const char* header, const char* key, int32_t value)
{
    int rc = BeginBlock(header);
    return rc == kFileOk ? WriteInt(key, value) : rc;
}

int CFileWriter::EndBlock(int rc)
{
    Unindent();
    return rc == kFileOk ? WriteLine("}") : rc;
}

int CFileWriter::WriteRaw(const std::string& text)
{
    if (!m_file || m_failed) {
        m_failed = true;
        return kFileWriteError;
    }
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) {
        m_failed = true;
        return kFileWriteError;
    }
    return kFileOk;
}

int CFileWriter::WriteLine(const wxString& text)
{
    m_buffer.assign(static_cast<size_t>(m_indent), ' ');
    AppendUtf8(m_buffer, text);
    m_buffer.push_back('\n');
    return WriteRaw(m_buffer);
}

int CFileWriter::WriteLine(const char* text)
{
    m_buffer.assign(static_cast<size_t>(m_indent), ' ');
    m_buffer.append(text);
    m_buffer.push_back('\n');
    return WriteRaw(m_buffer);
}

int CFileWriter::WriteKeyValue(const char* key, const std::string& value)
{
    m_buffer.assign(static_cast<size_t>(m_indent), ' ');
    m_buffer.append(key);
    m_buffer.append(" = ");
    m_buffer.append(value);
    m_buffer.push_back('\n');
    return WriteRaw(m_buffer);
}

int CFileWriter::WriteText(const char* key, const wxString& text)
{
    if (HasLineBreak(text)) {
        m_failed = true;
        return kFileWriteError;
    }
    std::string value;
    AppendUtf8(value, text);
    return WriteKeyValue(key, value);
}

int CFileWriter::WriteInt(const char* key, int32_t value)
{
    return WriteKeyValue(key, std::to_string(value));
}

int CFileWriter::WriteInt64(const char* key, int64_t value)
{
    return WriteKeyValue(key, std::to_string(value));
}

std::string CFileWriter::FormatReal(double value)
{
    // "%f" in the C locale, whatever the process locale.
    char buf[400];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) {
        return "0.000000";
    }
    return std::string(buf, r.ptr);
}

std::string CFileWriter::FormatValue(const CParamValue& value)
{
    EParamType type = value.GetType();
    if (type == EParamType::kFlag) {
        double n = value.GetNumber();
        return (n != 0.0 || std::isnan(n)) ? "1" : "0";
    }
    if (IsIntegerType(type)) {
        return std::to_string(value.AsInt());
    }
    if (type == EParamType::kUInt) {
        return std::to_string(value.AsUInt());
    }
    if (IsRealType(type)) {
        return FormatReal(value.GetNumber());
    }
    std::string out;
    AppendUtf8(out, value.GetText());
    return out;
}

int CFileWriter::WriteValue(const char* key, const CParamValue& value)
{
    EParamType type = value.GetType();
    if (type == EParamType::kText) {
        return WriteText(key, value.GetText());
    }
    if (static_cast<int>(type) < 1 || static_cast<int>(type) > 9) {
        m_failed = true;
        return kFileWriteError;
    }
    return WriteKeyValue(key, FormatValue(value));
}

int CFileWriter::WriteRow(const CParamSet& set, int32_t id)
{
    return WriteValue(set.GetDesc(id).m_name, set.GetValue(id));
}

int CFileWriter::WriteModifyDate(const CModifiable& object)
{
    return WriteInt64("m_modifyDate", object.GetOwnModifyDate());
}

}  // namespace Project
