/*
 * Moves big-endian values and raw bytes through a 4096-byte window over content that derived
 * streams keep behind WriteBlock and ReadBlock. The current position is m_base plus m_offset;
 * m_fill counts the bytes a read loaded, and m_dirty with m_dirtyEnd tell what must still go back.
 * The content and its size are current only after a write-back, so Flush and GetData do that
 * first. The memory stream holds its content in one array that grows as blocks arrive.
 */
#include "kivo/codec/UzoStream.h"

#include <algorithm>
#include <cstring>

namespace Kivo::Codec {

DUzoStream::DUzoStream() : m_buffer(kBlockSize, 0) {}

DUzoStream::~DUzoStream() = default;

void DUzoStream::WriteBack()
{
    if (!m_dirty)
        return;
    // After a seek back inside a loaded window the dirty end lies past the offset: written up to
    // 20, then moved to 5, the window still writes 20 bytes.
    WriteBlock(m_buffer.data(), std::max(m_dirtyEnd, m_offset), m_base);
    m_dirty = false;
    m_dirtyEnd = 0;
}

void DUzoStream::DropWindow()
{
    m_dirty = false;
    m_dirtyEnd = 0;
    m_base = 0;
    m_fill = 0;
    m_offset = 0;
}

void DUzoStream::NextWindow()
{
    // The write-back needs the old base, so it comes before the base moves on to the next unread
    // byte.
    WriteBack();
    m_base += m_offset;
    m_offset = 0;
    m_fill = ReadBlock(m_base, kBlockSize, m_buffer.data());
}

void DUzoStream::WriteBackFull()
{
    WriteBack();
    m_base += kBlockSize;
    m_offset = 0;
    // Nothing is loaded at the new base: a read there fetches a block first, while writes start at
    // the front and later write back just their own bytes.
    m_fill = 0;
}

uint16_t DUzoStream::ReadU16()
{
    // Read in a statement of its own, because C++ leaves the order of two calls within one |
    // expression open.
    uint16_t hi = ReadU8();
    return static_cast<uint16_t>(hi << 8 | ReadU8());
}

uint32_t DUzoStream::ReadU24()
{
    uint32_t v = ReadU8();
    v = v << 8 | ReadU8();
    return v << 8 | ReadU8();
}

int32_t DUzoStream::ReadS24()
{
    uint32_t v = ReadU24();
    // Moves bit 23 into the sign bit and shifts back with the sign: 0xFFFFFE becomes 0xFFFFFE00,
    // then -2.
    return static_cast<int32_t>(v << 8) >> 8;
}

uint32_t DUzoStream::ReadU32()
{
    uint32_t v = ReadU24();
    return v << 8 | ReadU8();
}

float DUzoStream::ReadF32()
{
    uint32_t bits = ReadU32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void DUzoStream::ReadBytes(uint8_t* bytes, size_t count)
{
    while (count > 0) {
        if (m_offset >= m_fill)
            NextWindow();
        if (m_offset >= m_fill) {
            // Past the end of the content: zeros, and the position moves on.
            std::memset(bytes, 0, count);
            m_base += m_offset + static_cast<int32_t>(count);
            m_offset = 0;
            return;
        }
        // One piece per window: with 96 bytes left in it, a request for 200 copies 96 and loads
        // the next block for the other 104.
        const size_t n = std::min<size_t>(count, static_cast<size_t>(m_fill - m_offset));
        std::memcpy(bytes, &m_buffer[static_cast<size_t>(m_offset)], n);
        m_offset += static_cast<int32_t>(n);
        bytes += n;
        count -= n;
    }
}

void DUzoStream::WriteU16(uint32_t value)
{
    WriteU8(static_cast<uint8_t>(value >> 8));
    WriteU8(static_cast<uint8_t>(value));
}

void DUzoStream::WriteU24(uint32_t value)
{
    WriteU8(static_cast<uint8_t>(value >> 16));
    // The value goes on whole, as WriteU16 keeps just the low 16 bits: 0x123456 gives 0x12, then
    // 0x34 and 0x56.
    WriteU16(value);
}

void DUzoStream::WriteU32(uint32_t value)
{
    WriteU8(static_cast<uint8_t>(value >> 24));
    WriteU24(value);
}

void DUzoStream::WriteF32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteU32(bits);
}

void DUzoStream::WriteBytes(const uint8_t* bytes, size_t count)
{
    if (count >= static_cast<size_t>(kBlockSize)) {
        // Long runs go straight to the content; the window starts afresh after them.
        const int32_t at = Tell();
        // The window goes first: its dirty end may lie past this position, and written later it
        // would cover the start of the run.
        WriteBack();
        WriteBlock(bytes, static_cast<int32_t>(count), at);
        m_base = at + static_cast<int32_t>(count);
        m_offset = 0;
        m_fill = 0;
        return;
    }
    while (count > 0) {
        size_t n = std::min<size_t>(count, static_cast<size_t>(kBlockSize - m_offset));
        std::memcpy(&m_buffer[static_cast<size_t>(m_offset)], bytes, n);
        m_offset += static_cast<int32_t>(n);
        m_dirty = true;
        m_dirtyEnd = std::max(m_dirtyEnd, m_offset);
        bytes += n;
        count -= n;
        if (m_offset >= kBlockSize)
            WriteBackFull();
    }
}

void DUzoStream::Seek(int32_t position)
{
    // A window made by writes alone has m_fill 0, so a seek back into it takes the path below and
    // writes it back before it is read.
    if (position >= m_base && position < m_base + m_fill) {
        m_offset = position - m_base;
        return;
    }
    WriteBack();
    m_base = position;
    m_fill = 0;
    m_offset = 0;
}

void DUzoStream::WriteName(const std::wstring& text)
{
    size_t n = std::min<size_t>(text.size(), 32);
    for (size_t i = 0; i < n; ++i) {
        wchar_t c = text[i];
        WriteU8(c > 0 && c < 128 ? static_cast<uint8_t>(c) : (c == 0 ? 0 : '_'));
    }
    // At most 32 characters were written, so at least one zero ends the field; a name of 5 gets
    // 28.
    for (size_t i = n; i < 33; ++i)
        WriteU8(0);
}

std::string DUzoStream::ReadName()
{
    char raw[33] = {};
    for (int i = 0; i < 32; ++i)
        raw[i] = static_cast<char>(ReadU8());
    // The 33rd byte is read just to step over the field; raw[32] stays zero and ends the string.
    ReadU8();
    return std::string(raw);
}

void DUzoStream::AppendStream(DUzoStream& source)
{
    // Comes first, since both copies below bypass the source's window and need its pending bytes
    // in the content.
    int32_t n = source.Flush();
    int32_t remembered = source.Tell();
    if (auto* memory = dynamic_cast<DUzoStreamMemory*>(&source)) {
        WriteBytes(memory->GetData(), static_cast<size_t>(n));
        source.Seek(remembered);
        return;
    }
    // The source's content is all written back now: copy it block by block.
    uint8_t chunk[kBlockSize];
    for (int32_t at = 0; at < n;) {
        int32_t got = source.ReadBlock(at, std::min(kBlockSize, n - at), chunk);
        // Without this stop, a source that gives no more bytes before n would keep the loop
        // running forever.
        if (got <= 0)
            break;
        WriteBytes(chunk, static_cast<size_t>(got));
        at += got;
    }
    source.Seek(remembered);
}

// This base version has no use for the earlier bytes, so that parameter is unnamed; a negative
// count writes nothing.
void DUzoStream::Rewrite(int32_t position, const uint8_t*, const uint8_t* after, int32_t count)
{
    const int32_t end = Tell();
    Seek(position);
    WriteBytes(after, static_cast<size_t>(std::max(count, 0)));
    Seek(end);
}

DUzoStreamMemory::DUzoStreamMemory() : m_capacity(65536), m_data(MakeLargeArray<uint8_t>(65536)) {}

DUzoStreamMemory::~DUzoStreamMemory()
{
    // Must happen here: once the base destructor runs, WriteBlock no longer reaches this class.
    WriteBack();
}

int32_t DUzoStreamMemory::Flush()
{
    WriteBack();
    return m_size;
}

void DUzoStreamMemory::WriteBlock(const uint8_t* bytes, int32_t length, int32_t position)
{
    if (length <= 0 || position < 0)
        return;
    size_t need = static_cast<size_t>(position) + static_cast<size_t>(length);
    if (need > m_capacity) {
        // Starts from at least 1, as doubling zero would never end; a need of 70000 takes 65536 to
        // 131072.
        size_t capacity = std::max<size_t>(m_capacity, 1);
        while (capacity < need)
            capacity *= 2;
        Grow(capacity);
    }
    // Bytes skipped between the old end and the position read as zeros.
    if (position > m_size)
        std::memset(m_data.get() + m_size, 0, static_cast<size_t>(position - m_size));
    std::memcpy(m_data.get() + position, bytes, static_cast<size_t>(length));
    m_size = std::max(m_size, static_cast<int32_t>(need));
}

// Copies the m_size bytes in use, so capacity must not be below that. Pointers from an earlier
// GetData end here.
void DUzoStreamMemory::Grow(size_t capacity)
{
    TLargeArray<uint8_t> data = MakeLargeArray<uint8_t>(capacity);
    std::memcpy(data.get(), m_data.get(), static_cast<size_t>(m_size));
    m_data = std::move(data);
    m_capacity = capacity;
}

void DUzoStreamMemory::Reserve(size_t bytes)
{
    if (bytes > m_capacity)
        Grow(bytes);
}

int32_t DUzoStreamMemory::ReadBlock(int32_t position, int32_t length, uint8_t* bytes)
{
    // A count of 0 is what the window's readers take as the end of the content.
    if (position < 0 || position >= m_size || length <= 0)
        return 0;
    int32_t n = std::min(length, m_size - position);
    std::memcpy(bytes, m_data.get() + position, static_cast<size_t>(n));
    return n;
}

void DUzoStreamMemory::Adopt(std::vector<uint8_t> buffer)
{
    m_size = static_cast<int32_t>(buffer.size());
    m_capacity = std::max<size_t>(buffer.size(), 1);
    m_data = MakeLargeArray<uint8_t>(m_capacity);
    if (!buffer.empty())
        std::memcpy(m_data.get(), buffer.data(), buffer.size());
    // Dropped, not written back: pending bytes belong to the old content and would overwrite the
    // new. The position returns to 0.
    DropWindow();
}

const uint8_t* DUzoStreamMemory::GetData()
{
    WriteBack();
    return m_data.get();
}

std::vector<uint8_t> DUzoStreamMemory::ToVector()
{
    // Comes before m_size is used, since the write-back can raise it.
    const uint8_t* p = GetData();
    return std::vector<uint8_t>(p, p + m_size);
}

}  // namespace Kivo::Codec
