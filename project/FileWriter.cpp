/*
 * Writes a project as indented text lines through a CSafeWrite, whose commit puts the new content
 * in place. A save runs OpenForWrite, then the blocks and key lines, then Close. The line writers
 * build their text in one shared buffer and hand it to WriteRaw, which also adds the bytes to the
 * stamp. A failed line sets m_failed, which stays set until the next open, so later lines write
 * nothing and Close does not commit.
 */
#include "project/FileWriter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "kivo/filesystem/SafeWrite.h"
#include "project/FilePaths.h"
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

}  // namespace

CFileWriter::CFileWriter(const wxString& path) : m_path(path) {}

const wxString& CFileWriter::GetFolder()
{
    // An empty folder doubles as the mark for "not resolved yet".
    if (m_folder.empty()) {
        m_folder = ResolvedFolderOf(m_path);
    }
    return m_folder;
}

CFileWriter::~CFileWriter()
{
    Discard();
}

void CFileWriter::Discard()
{
    // Does nothing when no target is open, so Close, a new open and the destructor can call it
    // without a check.
    m_target.reset();
}

int CFileWriter::OpenForWrite(bool overwrite)
{
    Discard();
    m_failed = false;
    m_error.clear();
    struct stat st;
    // With overwrite false, anything stat finds at the path stops the open, before the sweep below
    // and before a temporary file is made.
    if (!overwrite && ::stat(m_path.fn_str(), &st) == 0) {
        return kFileExists;
    }
    // Earlier versions wrote to "NAME.tmp-XXXXXX" beside the target: sweep what a killed save left.
    const wxFileName name(m_path);
    // A bare file name has an empty path part, so the current folder is swept instead. The prefix
    // holds the full name: for "a.txt" it is "a.txt.tmp-", which spares the leftovers of other
    // files.
    Kivo::FileSystem::RemoveStaleFilesWithPrefix(name.GetPath().empty() ? wxString(".") : name.GetPath(),
                                                 name.GetFullName() + ".tmp-");
    m_target = std::make_unique<Kivo::FileSystem::CSafeWrite>(m_path);
    if (!m_target->IsOk() || !m_target->Output().IsOpen()) {
        // The text must be fetched before the reset, which destroys the object it comes from.
        m_error = m_target->GetErrorText();
        m_target.reset();
        return kFileOpenError;
    }
    return kFileOk;
}

int CFileWriter::Close()
{
    // A second Close after a successful one ends here too, as success also releases the target.
    if (!m_target) {
        return kFileWriteError;
    }
    // Commit closes the file: a failed write or close leaves the old file as it was.
    if (m_failed || !m_target->Commit()) {
        // A reason recorded by the failed write is kept. A text refused for a line break records
        // none, so the target is asked.
        if (m_error.empty()) {
            m_error = m_target->GetErrorText();
        }
        Discard();
        return kFileWriteError;
    }
    m_target.reset();
    // WriteRaw has already gathered the size and hash. The flags wait for the commit, because
    // SameAs needs both before it can answer true.
    m_stamp.m_exists = true;
    m_stamp.m_readable = true;
    return kFileOk;
}

void CFileWriter::Indent()
{
    m_indent += 2;
}

void CFileWriter::Unindent()
{
    // Keeps the indent from going negative, which the cast to size_t in the line writers would
    // turn into a huge count of spaces.
    if (m_indent >= 2) {
        m_indent -= 2;
    }
}

int CFileWriter::BeginBlock(const char* header)
{
    int rc = WriteLine(header);
    // Steps in even when the header failed, so EndBlock must be called in either case to keep the
    // indent balanced.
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
    if (!m_target || m_failed) {
        // Writing without an open target also counts as a failure; OpenForWrite clears the flag
        // again.
        m_failed = true;
        return kFileWriteError;
    }
    if (!m_target->Write(text.data(), text.size())) {
        m_error = m_target->GetErrorText();
        m_failed = true;
        return kFileWriteError;
    }
    // Only bytes the target accepted enter the stamp, in the order written, since the hash depends
    // on the order.
    m_stamp.Add(text.data(), text.size());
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
    // With an indent of 2, key "m_modifyDate" and value "5" give "  m_modifyDate = 5".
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
        // Nothing has been written, but the flag makes the whole save fail, so Close cannot commit
        // a file that lacks this line.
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
    // The longest finite value needs a sign, 309 digits, a point and six decimals, 317 characters,
    // so the buffer is large enough. 0.5 becomes "0.500000".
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
        // A flag is written as 1 for any value but zero: 2.5 and NaN both give "1".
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
    // Checked here because FormatValue treats a tag it does not know as text and would still
    // produce a value.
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
