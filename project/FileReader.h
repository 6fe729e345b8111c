#pragma once
// A project text file opened for reading: the whole file is held in memory as UTF-8 and read
// strictly line by line, each caller naming the line it expects. Lines and numbers are read
// from the bytes; only text values become wxStrings.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "project/FileResult.h"
#include "project/FileStamp.h"
#include "project/ParamValue.h"

namespace Project {

class CModifiable;
class CParamSet;
struct CParamDesc;

// An allocator whose resize leaves new elements uninitialised: a buffer about to be filled.
template <typename T>
struct SNoInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = SNoInitAllocator<U>;
    };
    SNoInitAllocator() = default;
    template <typename U>
    SNoInitAllocator(const SNoInitAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// File bytes, read without zeroing the buffer first.
using CFileBytes = std::vector<uint8_t, SNoInitAllocator<uint8_t>>;

// The largest project file read: far above the largest real project (a few megabytes),
// low enough that its decoded text always fits in memory.
inline constexpr uint64_t kMaxProjectFileBytes = 64ull << 20;

class CFileReader {
public:
    explicit CFileReader(const wxString& path);

    // 0, 2 (no such file) or 3 (cannot be opened or read: a folder, a pipe, a file
    // larger than kMaxProjectFileBytes, a refusal by the system, a read error, no memory;
    // GetOpenError says which). stamp, when given, gets the stamp of the bytes read.
    int OpenForRead(SFileStamp* stamp = nullptr);
    const wxString& GetOpenError() const { return m_openError; }
    // The last OpenForRead failed because the system refused the file or its folder
    // (GetOpenError holds the system's reason).
    bool IsRefused() const { return m_refused; }
    // Takes the content from memory instead of the file (fuzzing and tests).
    void OpenFromBytes(const void* data, size_t size);

    // Back to the first line (the header check and the full read share one load).
    void Rewind() { m_cursor = m_start; }

    const wxString& GetPath() const { return m_path; }
    int32_t GetFileVersion() const { return m_version; }
    void SetFileVersion(int32_t version) { m_version = version; }

    // 0 or 4: the next line, trimmed, must equal text (a constant: its size is kept by address).
    int ExpectLine(const char* text);
    // 0 or 4: the next line must be "key = value"; the value is everything after the first
    // "=", trimmed. A line that ends right after the "=" fails.
    int ReadString(const char* key, wxString& value);
    // 0 or 4: as ReadString, the value's UTF-8 bytes, valid until the next read.
    int ReadUtf8(const char* key, std::string_view& value);
    // UTF-8 bytes as ReadString decodes a value.
    wxString MakeText(std::string_view utf8);
    // 0 or 4: as ReadString, then the number; text that holds no number, or a number that
    // does not fit, fails with 4.
    // Keys of number lines are constants: their sizes are kept by address.
    int ReadInt(const char* key, int32_t& value);
    int ReadUInt(const char* key, uint32_t& value);
    int ReadInt64(const char* key, int64_t& value);
    int ReadFlag(const char* key, bool& value);
    // 0 or 4: converts by the tag of the value passed in; tag 0 gives 4.
    int ReadValue(const char* key, CParamValue& value);

    // The row rule of every block: skipped when the row is not in the file's version,
    // otherwise read and stored; a rejected value stores the row's default and gives 8.
    int ReadRow(CParamSet& set, int32_t id);
    // ReadRow on the id of each table row firstRow .. endRow - 1 in turn, up to the first
    // result other than 0; numbers go straight into the set's values.
    int ReadRows(CParamSet& set, uint32_t firstRow, uint32_t endRow);
    // 0 or 4: the "m_modifyDate" line, stored as the object's own stamp.
    int ReadModifyDate(CModifiable& object);
    // 0 or 4: the header line of a block and the number on its first line.
    int BeginBlock(const char* header, const char* key, int32_t& value);
    // rc when it is not 0, otherwise the check of the block's closing "}".
    int EndBlock(int rc);

    // The folder stored paths resolve against, taken once per reader: the file's own folder,
    // or wxGetCwd() for content given by OpenFromBytes.
    const wxString& GetWorkingFolder();
    // The same as UTF-8; null when it holds a character UTF-8 cannot carry.
    const std::string* GetWorkingFolderUtf8();

    // Conversions of one value text, shared with the tests.
    static bool ParseInt32(const std::wstring& text, int32_t& value);
    static bool ParseUInt32(const std::wstring& text, uint32_t& value);
    static bool ParseInt64(const std::wstring& text, int64_t& value);
    static bool ParseReal(const std::wstring& text, double& value);

private:
    // Takes the bytes: valid UTF-8 (after a UTF-8 byte-order mark) is kept as it is, any
    // other text is decoded and stored again as UTF-8.
    // plain: the bytes were found plain ASCII as they were read (1), or not (0); -1 to look.
    void TakeBytes(CFileBytes&& bytes, int plain = -1);
    std::string_view NextLine();
    int TakeValue(const char* key);
    // TakeValue over content without carriage returns or NULs: one pass over the line.
    int TakePlainValue(const char* key);
    // strlen of a row's name, kept by its address (the tables' names are constants).
    size_t KeySize(const char* key);
    // An integer line as the writer writes it, read in place; false leaves the line unread.
    bool ReadWrittenInt(const char* key, int maxDigits, int64_t& value);
    // The value taken last as a number of a non-text type; false when it holds none.
    bool ParseNumber(EParamType type, double& value);
    // 0 or 4: the value taken last, converted by type.
    int ParseValue(EParamType type, CParamValue& value);

public:
    // A line read before, through its '\n' (from its first byte, or from past its indent where
    // indents vary), and the number it gave: the same bytes again give the same number without
    // a parse.
    struct SLineMemo {
        static constexpr size_t kBytes = 48;
        alignas(16) char bytes[kBytes] = {};
        uint32_t size = 0;  // 0: nothing remembered
        // Up with each line found again, down with each other line: a row whose lines keep
        // changing (ids) stops being remembered.
        int32_t score = 0;
        double number = 0.0;
    };

private:
    // The rows of a block as ReadRows visits them: those in the file's version, by position.
    struct SRowStep {
        int32_t pos;
        EParamType type;
        const char* key;
        std::string line;  // the key and " = ", as written
        double lower;
        double upper;
        SLineMemo memo;  // the row's last line, when its number was stored
    };
    struct SRowPlan {
        const CParamDesc* rows = nullptr;
        const void* layout = nullptr;
        uint32_t count = 0;
        uint32_t first = 0;
        uint32_t end = 0;
        int32_t version = 0;
        std::vector<SRowStep> steps;
    };
    std::vector<SRowStep>& PlanRows(const CParamSet& set, uint32_t firstRow, uint32_t endRow);

    wxString m_path;
    wxString m_openError;
    CFileBytes m_content;  // UTF-8
    size_t m_start = 0;              // past a byte-order mark
    size_t m_cursor = 0;
    int32_t m_version = 0;
    std::string m_line;   // a line that had carriage returns taken out
    std::string_view m_value;
    std::string m_number;  // a real's text, NUL-ended for strtod
    std::wstring m_wide;
    wxString m_cwd;
    bool m_haveCwd = false;
    bool m_fromMemory = false;
    bool m_refused = false;
    std::string m_cwdUtf8;
    int m_cwdUtf8State = 0;  // 0 not made yet, 1 made, -1 not representable
    bool m_plainLines = false;  // no carriage return and no NUL anywhere in the content
    struct SKeySize {
        const char* key = nullptr;
        size_t size = 0;
        // The key's last integer line, read with this many digits at most.
        int maxDigits = 0;
        int64_t integer = 0;
        SLineMemo memo;
    };
    SKeySize& KeySlot(const char* key);
    std::array<SKeySize, 256> m_keySizes{};
    std::array<SRowPlan, 4> m_plans;
    size_t m_nextPlan = 0;
};

}  // namespace Project
