#pragma once
// A project text file opened for writing. Lines go to a temporary file beside the target;
// Close flushes and closes it with checks and renames it over the target, so a failed
// write leaves the old file as it was.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/string.h>

#include "project/FileResult.h"
#include "project/FileStamp.h"
#include "project/ParamValue.h"

namespace Kivo::FileSystem {
class CSafeWrite;
}

namespace Project {

class CModifiable;
class CParamSet;

class CFileWriter {
public:
    explicit CFileWriter(const wxString& path);
    // Discards the temporary file when Close has not succeeded.
    ~CFileWriter();
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;

    // 0, 1 (exists and overwrite is false; the file is not touched) or 3.
    int OpenForWrite(bool overwrite);
    // 0 or 5: flushes, closes and replaces the target. After any failed line it answers 5
    // and the target keeps its old content.
    int Close();

    const wxString& GetPath() const { return m_path; }
    // The file's own folder, resolved once: stored media paths are written relative to it.
    const wxString& GetFolder();
    // Why the last open or close failed, with the system's reason; empty when it did not.
    const wxString& GetErrorText() const { return m_error; }
    // After a successful Close: the stamp of what the file now holds.
    const SFileStamp& GetStamp() const { return m_stamp; }

    void Indent();
    void Unindent();
    // A block: its header line, then the body one step further in. EndBlock steps back and
    // writes the closing "}" only when the body's result rc is 0; it answers the result.
    int BeginBlock(const char* header);
    // A block whose first line is a number: "key = value".
    int BeginBlock(const char* header, const char* key, int32_t value);
    int EndBlock(int rc);

    // 0 or 5.
    int WriteLine(const wxString& text);
    int WriteLine(const char* text);
    // A text holding a line feed, a carriage return or a NUL cannot be read back: 5.
    int WriteText(const char* key, const wxString& text);
    int WriteInt(const char* key, int32_t value);
    int WriteInt64(const char* key, int64_t value);
    // The value in the encoding of its tag; tag 0 gives 5 without writing.
    int WriteValue(const char* key, const CParamValue& value);
    // The row's current value under the row's key.
    int WriteRow(const CParamSet& set, int32_t id);
    // The object's own stamp as its "m_modifyDate" line.
    int WriteModifyDate(const CModifiable& object);

    // Value encodings, shared with the tests.
    static std::string FormatReal(double value);
    static std::string FormatValue(const CParamValue& value);

private:
    int WriteRaw(const std::string& text);
    int WriteKeyValue(const char* key, const std::string& value);
    void Discard();

    wxString m_path;
    std::unique_ptr<Kivo::FileSystem::CSafeWrite> m_target;
    wxString m_error;
    wxString m_folder;
    int m_indent = 0;
    bool m_failed = false;
    std::string m_buffer;
    SFileStamp m_stamp;
};

}  // namespace Project
