/*
 * Reads and writes the nested chunks of RIFF and IFF files on top of a parent medium, either the
 * file or another chunk. A chunk built on a parent attaches to it, registers as its child and then
 * reads or writes eight header bytes. Positions and extents count from the first id byte, so the
 * data size is the extent minus 8. CForm adds a four-byte form type and hands out its children
 * through Next; the iterator seeks from the current child before it asks for the following one.
 */
#include "kivo/riff/Chunk.h"

#include <algorithm>
#include <utility>

#include "kivo/riff/Endian.h"

namespace Kivo::RIFF {

namespace {
constexpr int64_t kMaxDataSize = 0xFFFFFFFFll;
}

// For these ids Next builds a CForm, and ReadChunkHeader leaves the report to OnForm instead of
// calling OnChunk.
bool IsContainerId(FourCC id)
{
    return id == kIdRIFF || id == kIdLIST || id == kIdFORM || id == kIdAIFF;
}

CChunk::CChunk(int byteOrder, CMedia* parent) : m_byteOrder(byteOrder)
{
    Attach(parent);
    parent->AddChild(this);
    ReadChunkHeader();
}

CChunk::CChunk(int byteOrder, CMedia* parent, FourCC id) : CChunk(byteOrder, parent, id, 0) {}

CChunk::CChunk(int byteOrder, CMedia* parent, FourCC id, int64_t extent) : m_byteOrder(byteOrder), m_id(id)
{
    Attach(parent);
    // The extent is set before the header goes out, since it decides which header bytes overwrite
    // and which are inserted.
    m_extent = extent;
    parent->AddChild(this);
    m_headerComplete = WriteChunkHeader();
}

CChunk::CChunk(int byteOrder, FourCC id) : m_byteOrder(byteOrder), m_id(id) {}

CChunk::CChunk(int byteOrder, FourCC id, int64_t extent) : m_byteOrder(byteOrder), m_id(id)
{
    m_extent = extent;
}

uint32_t CChunk::LoadSize(const uint8_t* p) const
{
    return m_byteOrder == 1 ? LoadLE32(p) : LoadBE32(p);
}

void CChunk::StoreSize(uint8_t* p, uint32_t size) const
{
    if (m_byteOrder == 1)
        StoreLE32(p, size);
    else
        StoreBE32(p, size);
}

void CChunk::ReadChunkHeader()
{
    m_position = 0;
    m_extent = 0;
    m_headerComplete = false;
    uint8_t header[8] = {};
    SeekAbs(m_start);
    int64_t n = Read(header, 8);
    // The id is loaded little-endian in both byte orders, so it compares equal to the MakeFourCC
    // constants; only the size follows m_byteOrder.
    m_id = LoadLE32(header);
    int64_t limit = m_parent ? m_parent->GetLimitAbs() - m_start : 0;
    if (n != 8 || limit < 8) {
        m_extent = std::max<int64_t>(n, 0);
        return;
    }
    m_headerComplete = true;
    // Sizes are unsigned 32-bit; a size running past the parent or the file is cut there.
    int64_t size = LoadSize(header + 4);
    // With 508 bytes left from the chunk's start, a size field of 1000 gives an extent of 508 and
    // so 500 data bytes.
    m_extent = std::min(size + 8, limit);
    if (!IsForm())
        OnChunk(m_id, m_extent - 8);
}

bool CChunk::WriteChunkHeader()
{
    uint8_t bytes[4];
    StoreLE32(bytes, m_id);
    m_position = 0;
    if (WriteOrInsert(bytes, 4) != 4)
        return false;
    // A preset extent of 108 stores 100. A new chunk's extent is still below 8 here, and the
    // maximum makes it store 0 instead of a wrapped negative number.
    StoreSize(bytes, static_cast<uint32_t>(std::max<int64_t>(m_extent, 8) - 8));
    return WriteOrInsert(bytes, 4) == 4;
}

bool CChunk::ReadHeader(CMedia* parent)
{
    Attach(parent);
    ReadChunkHeader();
    return m_headerComplete;
}

bool CChunk::WriteHeader(CMedia* parent)
{
    Attach(parent);
    m_headerComplete = WriteChunkHeader();
    return m_headerComplete;
}

bool CChunk::Rewind()
{
    return Seek(0);
}

int64_t CChunk::Insert(const void* buffer, int64_t count)
{
    // The size field cannot describe more than 2^32 - 1 data bytes.
    if (std::max<int64_t>(m_extent, 8) - 8 + count > kMaxDataSize)
        return 0;
    return CMedia::Insert(buffer, count);
}

void CChunk::OnGrown()
{
    // While the header itself is being inserted, the header write stores the size.
    if (m_extent <= 8)
        return;
    uint8_t bytes[4];
    StoreSize(bytes, static_cast<uint32_t>(m_extent - 8));
    WriteAt(m_start + 4, bytes, 4);
}

int64_t CChunk::ReadPadded(void* buffer, int64_t count, int pad)
{
    SeekAbs(m_start + m_position);
    int64_t n = Read(buffer, count);
    // After a full read of an odd count the pad byte is consumed too but not counted: a count of 5
    // moves on by 6 and returns 5.
    if (pad == 1 && (count & 1) && n == count) {
        uint8_t dropped;
        Read(&dropped, 1);
    }
    return n;
}

int64_t CChunk::SeekRelative(int64_t delta)
{
    SeekAbs(m_start + m_position + delta);
    return delta;
}

bool CChunk::SeekEnd()
{
    // The header is 8 bytes, so extent and data size are odd together. An extent of 13, holding 5
    // data bytes, seeks to 14.
    return SeekAbs(m_start + m_extent + (m_extent & 1));
}

bool CChunk::SeekHeader()
{
    return SeekAbs(m_start);
}

bool CChunk::Append(CChunk& chunk)
{
    Rewind();
    SeekEnd();
    return chunk.WriteHeader(this);
}

// Forms.

CForm::CForm(int byteOrder, CMedia* parent) : CChunk(byteOrder, parent)
{
    ReadFormType();
}

CForm::CForm(int byteOrder, CMedia* parent, FourCC formType, FourCC id)
    : CChunk(byteOrder, parent, id), m_formType(formType)
{
    uint8_t bytes[4];
    StoreLE32(bytes, m_formType);
    if (m_headerComplete)
        m_headerComplete = WriteOrInsert(bytes, 4) == 4;
}

CForm::CForm(int byteOrder, FourCC formType, FourCC id) : CChunk(byteOrder, id), m_formType(formType) {}

void CForm::ReadFormType()
{
    m_formType = MakeFourCC("    ");
    // Eight header bytes and four of form type are needed; a shorter form keeps the four spaces as
    // its type.
    if (!m_headerComplete || m_extent < 12)
        return;
    uint8_t bytes[4];
    SeekAbs(m_start + m_position);
    if (Read(bytes, 4) == 4)
        m_formType = LoadLE32(bytes);
    OnForm(m_id, m_extent - 8, m_formType);
}

bool CForm::ReadHeader(CMedia* parent)
{
    CChunk::ReadHeader(parent);
    ReadFormType();
    return m_headerComplete;
}

bool CForm::WriteHeader(CMedia* parent)
{
    if (!CChunk::WriteHeader(parent))
        return false;
    uint8_t bytes[4];
    StoreLE32(bytes, m_formType);
    m_headerComplete = WriteOrInsert(bytes, 4) == 4;
    return m_headerComplete;
}

bool CForm::Rewind()
{
    return Seek(4);
}

bool CForm::Prepend(CChunk& chunk)
{
    Rewind();
    return chunk.WriteHeader(this);
}

CChunk* CForm::Next()
{
    // Each child needs a whole header inside the form; the extent is already limited
    // to the file, so a truncated file ends the walk here.
    if (m_position >= m_extent || m_extent - m_position < 8)
        return nullptr;
    auto* child = new CChunk(m_byteOrder, this);
    if (!child->IsHeaderComplete()) {
        delete child;
        return nullptr;
    }
    // The id is known only once a plain chunk has read it. For a container the form steps back to
    // the header and reads it a second time as a CForm.
    if (child->IsForm()) {
        child->SeekHeader();
        delete child;
        child = new CForm(m_byteOrder, this);
    }
    return child;
}

CForm::iterator CForm::begin()
{
    Rewind();
    return iterator(this, Next());
}

CForm::iterator CForm::end()
{
    return iterator(this, nullptr);
}

// The source gives up its child, because otherwise both destructors would delete it.
CForm::iterator::iterator(iterator&& other) noexcept
    : m_form(other.m_form), m_child(std::exchange(other.m_child, nullptr))
{
}

CForm::iterator& CForm::iterator::operator=(iterator&& other) noexcept
{
    if (this != &other) {
        delete m_child;
        m_form = other.m_form;
        m_child = std::exchange(other.m_child, nullptr);
    }
    return *this;
}

CForm::iterator& CForm::iterator::operator++()
{
    return Step(1);
}

CForm::iterator& CForm::iterator::Step(int skip)
{
    if (!m_child)
        return *this;
    // Both seeks count from the child's own start, so callers may move the form between steps.
    // After the Rewind branch the nested chunks are still built on the outer form, so the walk
    // runs on past the container's end without keeping a stack.
    if (skip == 0 && m_child->IsForm())
        m_child->Rewind();
    else
        m_child->SeekEnd();
    delete m_child;
    m_child = m_form->Next();
    return *this;
}

CForm* CForm::iterator::SeekToCurrent()
{
    // At the end of the walk there is no header to return to, and the form keeps its position.
    if (m_child)
        m_child->SeekHeader();
    return m_form;
}

bool CForm::iterator::InsertChunk(CChunk& chunk)
{
    if (m_child)
        m_child->SeekHeader();
    else
        m_form->SeekEnd();
    return chunk.WriteHeader(m_form);
}

}  // namespace Kivo::RIFF
