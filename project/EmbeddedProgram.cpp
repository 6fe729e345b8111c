/*
 * Keeps a byte buffer and converts it to and from a text block of two lines, the byte count and
 * the bytes as hexadecimal digits. Reading checks the count against the text's length before it
 * decodes; writing derives both lines from the buffer, so they agree.
 */
#include "project/EmbeddedProgram.h"

#include "project/FileReader.h"
#include "project/FileWriter.h"

namespace Project {

namespace {

int HexDigit(wxUniChar c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c.GetValue() - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c.GetValue() - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c.GetValue() - 'A' + 10);
    }
    // Lets the caller tell a bad character from the digit 0.
    return -1;
}

}  // namespace

void CEmbeddedProgram::SetBuffer(const uint8_t* bytes, uint64_t count)
{
    m_buffer.assign(bytes, bytes + count);
    SetModified(true);
}

int CEmbeddedProgram::Read(CFileReader& reader)
{
    int32_t size = 0;
    wxString text;
    int rc = reader.BeginBlock("default_params {", "m_bufferSize", size);
    if (rc == kFileOk) {
        rc = reader.ReadString("m_buffer", text);
    }
    // A missing line returns before the clear below, so the old bytes stay.
    if (rc != kFileOk) {
        return rc;
    }
    m_buffer.clear();
    // Two digits make a byte: a size of 3 needs exactly 6 characters. The test for size >= 1 comes
    // first, so a negative size never reaches the unsigned casts.
    if (size >= 1 && static_cast<uint64_t>(size) <= kMaxReadSize && text.length() == 2 * static_cast<size_t>(size)) {
        Resize(static_cast<uint64_t>(size));
        wxString::const_iterator it = text.begin();
        for (int32_t i = 0; i < size; ++i) {
            int hi = HexDigit(*it++);
            int lo = HexDigit(*it++);
            if (hi < 0 || lo < 0) {
                m_buffer.clear();
                break;
            }
            // "a7" gives 10 << 4 | 7 = 167.
            m_buffer[i] = static_cast<uint8_t>(hi << 4 | lo);
        }
    }
    return reader.ExpectLine("}");
}

int CEmbeddedProgram::Write(CFileWriter& writer) const
{
    static const char kHex[] = "0123456789abcdef";
    int rc = writer.BeginBlock("default_params {");
    if (rc == kFileOk) {
        rc = writer.WriteInt64("m_bufferSize", static_cast<int64_t>(m_buffer.size()));
    }
    if (rc == kFileOk) {
        std::string hex;
        hex.reserve(m_buffer.size() * 2);
        for (uint8_t b : m_buffer) {
            hex.push_back(kHex[b >> 4]);
            hex.push_back(kHex[b & 15]);
        }
        rc = writer.WriteText("m_buffer", wxString::FromAscii(hex.c_str()));
    }
    return writer.EndBlock(rc);
}

}  // namespace Project
