#pragma once
// Random-access byte media: a file at the root and chunk windows onto it.
// Every offset is a 64-bit absolute file offset; reads and writes travel down the
// chain of parents to the file.

#include <cstdint>

#include <wx/string.h>

namespace Kivo::RIFF {

// Four-character code holding the id bytes in file order (loaded little-endian).
using FourCC = uint32_t;

constexpr FourCC MakeFourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}

// The code as text, first file byte first.
wxString FourCCToString(FourCC code);

class CChunk;

class CMedia {
public:
    CMedia() = default;
    // Attached at the parent's current absolute position.
    explicit CMedia(CMedia* parent);
    virtual ~CMedia() = default;

    // Offsets count from the first data byte (8 bytes after start).
    virtual bool Seek(int64_t offset);
    virtual int64_t Tell() const;
    virtual bool Rewind();
    // At the file's current position; every medium on the way advances by the bytes moved.
    virtual int64_t Read(void* buffer, int64_t count);
    virtual int64_t ReadAt(int64_t absOffset, void* buffer, int64_t count);
    virtual int64_t Write(const void* buffer, int64_t count);
    virtual int64_t WriteAt(int64_t absOffset, const void* buffer, int64_t count);
    // Inserts at the current position, moving the rest of the file; every enclosing
    // medium grows and rewrites its size field at once.
    virtual int64_t Insert(const void* buffer, int64_t count);
    virtual int64_t TellAbs();
    // Sets this medium's position and every parent's; true when the file seek worked.
    virtual bool SeekAbs(int64_t absOffset);
    virtual void AddChild(CChunk* chunk);
    virtual void OnForm(FourCC id, int64_t dataSize, FourCC formType);
    virtual void OnChunk(FourCC id, int64_t dataSize);
    // Absolute offset that no child created inside this medium may pass: the medium's
    // end, limited by its parents' ends and by the file's length.
    virtual int64_t GetLimitAbs();

    // Overwrites up to the extent, inserts the rest.
    int64_t WriteOrInsert(const void* buffer, int64_t count);
    // As WriteOrInsert; with pad 1 an odd count is followed by one zero byte.
    int64_t WritePadded(const void* buffer, int64_t count, int pad);
    int64_t ReadAtOffset(int64_t offset, void* buffer, int64_t count);
    int64_t WriteAtOffset(int64_t offset, const void* buffer, int64_t count);
    int64_t ReadHere(void* buffer, int64_t count);
    void Attach(CMedia* parent);

    bool HasMore() const { return m_position < m_extent; }
    bool IsRoot() const { return m_parent == nullptr; }
    bool operator==(const CMedia& other) const
    {
        return m_start == other.m_start && m_position == other.m_position && m_extent == other.m_extent;
    }

    CMedia* GetParent() const { return m_parent; }
    int64_t GetStart() const { return m_start; }
    int64_t GetPosition() const { return m_position; }
    int64_t GetExtent() const { return m_extent; }
    int64_t GetAbsPosition() const { return m_start + m_position; }

protected:
    CMedia(const CMedia&) = default;
    CMedia& operator=(const CMedia&) = default;
    // Called after an insert grew the extent.
    virtual void OnGrown() {}

    CMedia* m_parent = nullptr;
    int64_t m_start = 0;
    int64_t m_position = 0;
    int64_t m_extent = 0;
};

}  // namespace Kivo::RIFF
