/*
 * Moves the container header between a stream and an SArchiveHeader one field at a time, so
 * neither host byte order nor struct padding affects the file. Reading runs front to back and then
 * branches on the container version: either the CRC and reserved bytes follow directly, or the CRC
 * is fetched from the end of the file. Writing uses the same field order, so a change to one side
 * needs the same change on the other.
 */
#include "programs/ProgramHeader.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

namespace Programs {

namespace {

// Reads n little-endian bytes into an integer field; a short read keeps the field.
template <class T>
bool ReadLE(std::istream& in, T& field)
{
    unsigned char bytes[sizeof(T)];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T)))
        return false;
    // Starts from the highest byte, so bytes 0x34 0x12 give 0x12 and then 0x1234. The 64-bit
    // accumulator limits T to eight bytes.
    uint64_t v = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        v = v << 8 | bytes[i];
    field = static_cast<T>(v);
    return true;
}

bool ReadChars(std::istream& in, char (&field)[4])
{
    char bytes[4];
    if (!in.read(bytes, 4))
        return false;
    std::memcpy(field, bytes, 4);
    return true;
}

template <class T>
void WriteLE(std::ostream& out, T field)
{
    // Going through the unsigned type keeps the bit pattern of a negative field: an int16_t of -1
    // goes out as FF FF.
    auto v = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(field));
    char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i, v >>= 8)
        bytes[i] = static_cast<char>(v & 0xFF);
    out.write(bytes, sizeof(T));
}

// Version 0: the CRC-16 trailer is the file's last two bytes.
void ReadTrailer(std::istream& in, SArchiveHeader& header)
{
    // The position is taken before the seek because it marks the start of the payload, where the
    // caller reads on.
    const std::streampos here = in.tellg();
    in.clear();
    in.seekg(-2, std::ios::end);
    unsigned char bytes[2] = {0, 0};
    in.read(reinterpret_cast<char*>(bytes), 2);
    const std::streamsize got = in.gcount();
    // The low byte comes first; with no byte read, as when the stream cannot seek, the CRC becomes
    // 0.
    header.m_binCRC = got >= 2 ? uint32_t(bytes[0] | bytes[1] << 8) : got == 1 ? bytes[0] : 0u;
    if (!in.fail())
        in.seekg(here);
}

}  // namespace

void ReadProgramHeader(std::istream& in, SArchiveHeader& header)
{
    // The chain stops at the first field that fails, so later fields and the CRC keep their
    // earlier values.
    if (!ReadChars(in, header.m_formatTag) || !ReadLE(in, header.m_formatVersion) ||
        !ReadChars(in, header.m_binTag) || !ReadLE(in, header.m_bank) || !ReadLE(in, header.m_entry) ||
        !ReadLE(in, header.m_category) || !ReadLE(in, header.m_binVersion))
        return;
    if (header.m_formatVersion != 0) {
        if (ReadLE(in, header.m_binCRC)) {
            unsigned char reserved[16];
            if (in.read(reinterpret_cast<char*>(reserved), 16))
                std::memcpy(header.m_reserved, reserved, 16);
        }
        return;
    }
    ReadTrailer(in, header);
}

void WriteProgramHeader(std::ostream& out, const SArchiveHeader& header)
{
    out.write(header.m_formatTag, 4);
    WriteLE(out, header.m_formatVersion);
    out.write(header.m_binTag, 4);
    WriteLE(out, header.m_bank);
    WriteLE(out, header.m_entry);
    WriteLE(out, header.m_category);
    WriteLE(out, header.m_binVersion);
    if (header.m_formatVersion > 0) {
        WriteLE(out, header.m_binCRC);
        out.write(reinterpret_cast<const char*>(header.m_reserved), 16);
    }
}

std::string DescribeProgramHeader(const SArchiveHeader& header)
{
    std::ostringstream s;
    // The tags have no terminating zero, hence the explicit length of 4. std::hex stays in force
    // until reset; without std::dec, version 102 would print as 66.
    s << "{m_formatTag: " << std::string(header.m_formatTag, 4) << ", m_formatVersion: " << header.m_formatVersion
      << ", m_binTag: " << std::string(header.m_binTag, 4) << ", m_bank: " << header.m_bank
      << ", m_entry: " << header.m_entry << ", m_category: 0x" << std::hex << header.m_category << std::dec
      << ", m_binVersion: " << header.m_binVersion << ", m_binCRC: 0x" << std::hex << header.m_binCRC << "}";
    return s.str();
}

}  // namespace Programs
