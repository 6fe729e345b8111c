// Program files: header, payload and checksums, read and written as plain bytes.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <fstream>
#include <sstream>

#include "programs/Archive.h"
#include "tumo/CRC.h"

namespace Programs {

namespace {

uint32_t PayloadCrc32(const std::vector<uint8_t>& payload)
{
    Tumo::CRC::CCRC32X crc;
    crc.Update(payload.data(), payload.size());
    return crc.GetValue();
}

uint16_t Crc16(const void* a, size_t aLength, const void* b, size_t bLength)
{
    uint16_t reg = 0;
    Tumo::CRC::CRC16Init(&reg);
    Tumo::CRC::CRC16Update(&reg, a, aLength);
    Tumo::CRC::CRC16Update(&reg, b, bLength);
    return Tumo::CRC::CRC16Get(&reg);
}

// Reads up to max bytes; the vector holds exactly what arrived.
std::vector<uint8_t> ReadUpTo(std::istream& in, size_t max)
{
    std::vector<uint8_t> bytes(max);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(max));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Files are written only through the writer the program installs.
bool RefuseWrite(const std::string& path, const std::string&, std::string& error)
{
    error = "cannot write " + path + ": no file writer is installed";
    return false;
}

std::atomic<TProgramFileWriter> g_writer{&RefuseWrite};

}  // namespace

int CArchive::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return 1;
    return Read(in);
}

int CArchive::Read(std::istream& in)
{
    m_fileImage = ReadUpTo(in, kMaxFileBytes);
    in.clear();
    in.seekg(0);
    ReadProgramHeader(in, m_header);
    // A header that did not arrive whole cannot pass: the fields it kept would
    // otherwise be checked against a payload that was never read.
    const bool headerWhole = !in.fail();
    m_payload = headerWhole ? ReadUpTo(in, kMaxFileBytes) : std::vector<uint8_t>();
    return headerWhole && IsCrcValid() ? 0 : 2;
}

bool CArchive::IsCrcValid() const
{
    if (m_header.m_formatVersion == 1)
        return PayloadCrc32(m_payload) == m_header.m_binCRC;
    if (m_header.m_formatVersion != 0 || m_fileImage.size() < 2)
        return false;
    return Crc16(m_fileImage.data(), m_fileImage.size() - 2, nullptr, 0) == m_header.m_binCRC;
}

void CArchive::UpdateCrc()
{
    if (m_header.m_formatVersion != 0)
        m_header.m_binCRC = PayloadCrc32(m_payload);
}

// Version 0: the last two payload bytes are the CRC-16 of header and payload
// before them, so an edited archive writes a file that passes its own check.
void CArchive::SealTrailer()
{
    if (m_payload.size() < 2)
        return;
    std::ostringstream head;
    WriteProgramHeader(head, m_header);
    const std::string h = head.str();
    const uint16_t crc = Crc16(h.data(), h.size(), m_payload.data(), m_payload.size() - 2);
    m_payload[m_payload.size() - 2] = static_cast<uint8_t>(crc & 0xFF);
    m_payload[m_payload.size() - 1] = static_cast<uint8_t>(crc >> 8);
    m_header.m_binCRC = crc;
}

bool CArchive::WriteFile(const std::string& path)
{
    if (m_header.m_formatVersion != 0)
        UpdateCrc();
    else
        SealTrailer();
    std::ostringstream bytes;
    WriteProgramHeader(bytes, m_header);
    bytes.write(reinterpret_cast<const char*>(m_payload.data()), static_cast<std::streamsize>(m_payload.size()));
    m_writeError.clear();
    return g_writer.load()(path, bytes.str(), m_writeError);
}

void SetProgramFileWriter(TProgramFileWriter writer)
{
    g_writer.store(writer ? writer : &RefuseWrite);
}

void CArchive::SetHeader(const SArchiveHeader& header)
{
    const SArchiveHeader kept = m_header;
    m_header = header;
    std::copy(std::begin(kept.m_formatTag), std::end(kept.m_formatTag), m_header.m_formatTag);
}

bool ReadProgramFileVersion(const std::string& path, SProgramVersion& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    return ReadProgramFileVersion(in, out);
}

bool ReadProgramFileVersion(std::istream& in, SProgramVersion& out)
{
    SArchiveHeader header;
    ReadProgramHeader(in, header);
    unsigned char bytes[4];
    in.read(reinterpret_cast<char*>(bytes), 4);
    out = in.gcount() == 4 ? SProgramVersion::Decode(static_cast<uint16_t>(bytes[2] << 8 | bytes[3]))
                           : SProgramVersion();
    return true;
}

}  // namespace Programs
