#pragma once
// Big-endian byte streams of the sample file. The stream keeps a 4096-byte window so
// the section writers and the bit packer touch single bytes without a virtual call.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kivo/codec/LargeBuffer.h"

namespace Kivo::Codec {

class DUzoStream {
public:
    static constexpr int32_t kBlockSize = 4096;

    DUzoStream();
    virtual ~DUzoStream();
    DUzoStream(const DUzoStream&) = delete;
    DUzoStream& operator=(const DUzoStream&) = delete;

    // Writes a dirty window back; returns the stream's total size in bytes.
    virtual int32_t Flush() = 0;
    virtual void WriteBlock(const uint8_t* bytes, int32_t length, int32_t position) = 0;
    // Copies up to length bytes from position; returns the count.
    virtual int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) = 0;
    // Room for a content of bytes in all, where the stream keeps its content in memory.
    virtual void Reserve(size_t bytes) { (void)bytes; }

    uint8_t ReadU8()
    {
        if (m_offset >= m_fill)
            NextWindow();
        if (m_offset >= m_fill) {
            // Past the end of the content: no valid byte; hand out 0 and move on.
            ++m_offset;
            return 0;
        }
        return m_buffer[m_offset++];
    }
    uint16_t ReadU16();
    uint32_t ReadU24();
    int32_t ReadS24();
    uint32_t ReadU32();
    float ReadF32();
    // count bytes as ReadU8 would give them one by one (zeros past the end).
    void ReadBytes(uint8_t* bytes, size_t count);

    void WriteU8(uint8_t value)
    {
        m_buffer[m_offset++] = value;
        m_dirty = true;
        if (m_offset > m_dirtyEnd)
            m_dirtyEnd = m_offset;
        if (m_offset >= kBlockSize)
            WriteBackFull();
    }
    void WriteU16(uint32_t value);
    void WriteU24(uint32_t value);
    void WriteU32(uint32_t value);
    void WriteF32(float value);
    void WriteBytes(const uint8_t* bytes, size_t count);

    void Seek(int32_t position);
    int32_t Tell() const { return m_base + m_offset; }

    // 33-byte name field: ASCII, non-ASCII as "_", at most 32 characters, zero filled.
    void WriteName(const std::wstring& text);
    // Reads the 33-byte field; the result holds at most 32 characters.
    std::string ReadName();

    // Copies the whole content of source to this stream's position.
    void AppendStream(DUzoStream& source);

    // Replaces count bytes written earlier at position (before: what is there now) and
    // comes back to the current position.
    virtual void Rewrite(int32_t position, const uint8_t* before, const uint8_t* after, int32_t count);

protected:
    // Writes a dirty window back (the bytes written or read since the window began).
    void WriteBack();
    // Forgets the window without writing it back (the content was replaced).
    void DropWindow();

private:
    void NextWindow();
    void WriteBackFull();

    int32_t m_offset = 0;
    int32_t m_base = 0;
    int32_t m_fill = 0;
    int32_t m_dirtyEnd = 0;
    bool m_dirty = false;
    std::vector<uint8_t> m_buffer;
};

class DUzoStreamMemory : public DUzoStream {
public:
    DUzoStreamMemory();
    ~DUzoStreamMemory() override;

    int32_t Flush() override;
    void WriteBlock(const uint8_t* bytes, int32_t length, int32_t position) override;
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override;
    void Reserve(size_t bytes) override;

    // Takes the bytes as the whole content.
    void Adopt(std::vector<uint8_t> buffer);
    // Writes back a dirty window and returns the content (Flush() bytes).
    const uint8_t* GetData();
    std::vector<uint8_t> ToVector();

private:
    void Grow(size_t capacity);

    int32_t m_size = 0;
    size_t m_capacity = 0;
    TLargeArray<uint8_t> m_data;
};

}  // namespace Kivo::Codec
