/*
 * Passes reads, writes, inserts and seeks from a chunk window up its chain of parents, with each
 * medium on the way keeping its own position. Positions count from the window's start, so with 8
 * header bytes the data begins at position 8, and adding m_start gives an absolute offset. Read,
 * Write and Insert act wherever the parents stand now; WriteOrInsert and ReadHere therefore seek
 * first, in case another window has moved them. ReadAt and WriteAt leave m_position alone.
 */
#include "kivo/riff/Media.h"

#include <algorithm>
#include <limits>

namespace Kivo::RIFF {

wxString FourCCToString(FourCC code)
{
    return wxString::Format("%c%c%c%c", int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF),
                            int((code >> 24) & 0xFF));
}

CMedia::CMedia(CMedia* parent)
{
    Attach(parent);
}

void CMedia::Attach(CMedia* parent)
{
    m_parent = parent;
    // The parent must already stand at the chunk's first byte, since its position at this moment
    // fixes the window's start.
    m_start = parent ? parent->GetAbsPosition() : 0;
}

bool CMedia::Seek(int64_t offset)
{
    return SeekAbs(m_start + 8 + offset);
}

int64_t CMedia::Tell() const
{
    return m_position - 8;
}

bool CMedia::Rewind()
{
    return Seek(4);
}

int64_t CMedia::Read(void* buffer, int64_t count)
{
    if (!m_parent)
        return 0;
    int64_t n = m_parent->Read(buffer, count);
    m_position += n;
    return n;
}

int64_t CMedia::ReadAt(int64_t absOffset, void* buffer, int64_t count)
{
    return m_parent ? m_parent->ReadAt(absOffset, buffer, count) : 0;
}

int64_t CMedia::Write(const void* buffer, int64_t count)
{
    if (!m_parent)
        return 0;
    int64_t n = m_parent->Write(buffer, count);
    m_position += n;
    return n;
}

int64_t CMedia::WriteAt(int64_t absOffset, const void* buffer, int64_t count)
{
    return m_parent ? m_parent->WriteAt(absOffset, buffer, count) : 0;
}

int64_t CMedia::Insert(const void* buffer, int64_t count)
{
    if (!m_parent)
        return 0;
    int64_t n = m_parent->Insert(buffer, count);
    if (n > 0) {
        // Extent and position are updated before OnGrown, so an override sees the new size.
        m_extent += n;
        m_position += n;
        OnGrown();
    }
    return n;
}

int64_t CMedia::TellAbs()
{
    return m_parent ? m_parent->TellAbs() : 0;
}

bool CMedia::SeekAbs(int64_t absOffset)
{
    m_position = absOffset - m_start;
    return m_parent ? m_parent->SeekAbs(absOffset) : false;
}

void CMedia::AddChild(CChunk*) {}

void CMedia::OnForm(FourCC id, int64_t dataSize, FourCC formType)
{
    if (m_parent)
        m_parent->OnForm(id, dataSize, formType);
}

void CMedia::OnChunk(FourCC id, int64_t dataSize)
{
    if (m_parent)
        m_parent->OnChunk(id, dataSize);
}

int64_t CMedia::GetLimitAbs()
{
    int64_t own = m_start + m_extent;
    return m_parent ? std::min(own, m_parent->GetLimitAbs()) : own;
}

int64_t CMedia::WriteOrInsert(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    SeekAbs(m_start + m_position);
    // With extent 20, position 16 and count 10, n is 4: four bytes overwrite and six are inserted.
    // At or past the extent n is 0 and everything is inserted.
    int64_t n = std::clamp<int64_t>(m_extent - m_position, 0, count);
    int64_t written = n > 0 ? Write(buffer, n) : 0;
    if (written < n)
        return written;
    int64_t inserted = count > n ? Insert(static_cast<const uint8_t*>(buffer) + n, count - n) : 0;
    return written + inserted;
}

int64_t CMedia::WritePadded(const void* buffer, int64_t count, int pad)
{
    int64_t n = WriteOrInsert(buffer, count);
    // The pad byte is counted in the result: 5 bytes with pad 1 return 6. A short write gets no
    // pad.
    if (pad == 1 && (count & 1) && n == count) {
        const uint8_t zero = 0;
        n += WriteOrInsert(&zero, 1);
    }
    return n;
}

int64_t CMedia::ReadAtOffset(int64_t offset, void* buffer, int64_t count)
{
    return ReadAt(m_start + offset, buffer, count);
}

int64_t CMedia::WriteAtOffset(int64_t offset, const void* buffer, int64_t count)
{
    return WriteAt(m_start + offset, buffer, count);
}

int64_t CMedia::ReadHere(void* buffer, int64_t count)
{
    SeekAbs(m_start + m_position);
    return Read(buffer, count);
}

}  // namespace Kivo::RIFF
