/*
 * Walks and writes the sections that make up a sample file. A new cursor rewinds the stream, reads
 * the first header and then moves forward only, each header's length leading to the next; the
 * Check methods search this way and leave the stream at the found section's body. When writing, a
 * CSectionWriteScope puts out a header, the caller writes the body, and the destructor pads it and
 * fills in the real length.
 */
#include "kivo/codec/SectionFraming.h"

#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::VR1 {

SSectionHeader GetDescriptor(ESection section, const CodecVersion& version)
{
    using namespace Kivo::FileStream;
    const SFormatSectionIds& ids =
        GetSectionIds(version.format, version.variant == 0 ? EFormat3Variant::A : EFormat3Variant::B);
    const SSectionId* id = nullptr;
    switch (section) {
    case ESection::FileHeader: id = &ids.vsmp; break;
    case ESection::Common: id = &ids.common; break;
    case ESection::Category: id = &ids.category; break;
    case ESection::Map: id = &ids.map; break;
    case ESection::Stroke: id = &ids.stroke; break;
    case ESection::Preset: id = &ids.preset; break;
    case ESection::Program: id = &ids.program; break;
    case ESection::Meta: id = &ids.meta; break;
    }
    return SSectionHeader{static_cast<uint32_t>(id->tag), static_cast<uint32_t>(id->version), id->length};
}

CSectionCursor::CSectionCursor(int32_t format, DUzoStream& stream)
    : m_stream(stream), m_format(format), m_startPosition(stream.Tell())
{
    m_end = static_cast<uint32_t>(stream.Flush());
    stream.Seek(0);
    ReadHeader();
}

void CSectionCursor::ReadHeader()
{
    // Both layouts end in the 32-bit length: 3 + 2 + 4 = 9 bytes for formats 1 and 2, 4 + 4 + 4 =
    // 12 for formats 3 and 4. In any other format nothing is read and the length stays -1, which
    // taken as unsigned ends the scan.
    if (m_format == 1 || m_format == 2) {
        m_header.tag = m_stream.ReadU24();
        m_header.version = m_stream.ReadU16();
        m_header.length = static_cast<int32_t>(m_stream.ReadU32());
    } else if (m_format == 3 || m_format == 4) {
        m_header.tag = m_stream.ReadU32();
        m_header.version = m_stream.ReadU32();
        m_header.length = static_cast<int32_t>(m_stream.ReadU32());
    }
    m_bodyStart = m_stream.Tell();
}

bool CSectionCursor::NextSection()
{
    // 64-bit arithmetic: a length that would wrap the position around ends the scan.
    int64_t next = m_bodyStart + static_cast<uint32_t>(m_header.length);
    // The next header must fit as a whole: with the end at 100, a 9-byte header at 92 is refused.
    // The cursor then keeps the last section's header.
    if (next >= m_end || next + HeaderSize(m_format) > m_end)
        return false;
    m_stream.Seek(static_cast<int32_t>(next));
    ReadHeader();
    if (m_format == 1 && m_header.tag == kTagMap && m_header.version == 8) {
        // Version-8 maps of format 1 count 3 bytes too many per stroke entry.
        m_stream.Seek(static_cast<int32_t>(m_bodyStart + 783));
        uint32_t n = m_stream.ReadU24();
        // Ten entries take 30 off the length; otherwise the next header would be sought 30 bytes
        // too late.
        m_header.length = static_cast<int32_t>(static_cast<uint32_t>(m_header.length) - 3 * n);
        m_stream.Seek(static_cast<int32_t>(m_bodyStart));
    }
    return true;
}

// Starts behind the current section, so on one cursor sections must be looked up in file order.
bool CSectionCursor::FindSection(uint32_t tag)
{
    while (NextSection()) {
        if (m_header.tag == tag)
            return true;
    }
    return false;
}

// Returns 3 for a missing section, 2 for another version and 4 for another length; a descriptor
// length of -1 accepts any.
int32_t CSectionCursor::Check(const SSectionHeader& descriptor)
{
    if (!FindSection(descriptor.tag))
        return 3;
    if (m_header.version != descriptor.version)
        return 2;
    if (descriptor.length != -1 && descriptor.length != m_header.length)
        return 4;
    return 0;
}

int32_t CSectionCursor::Check(uint32_t tag, uint32_t version)
{
    if (!FindSection(tag))
        return 3;
    return m_header.version == version ? 0 : 2;
}

// The found version is set even when it is refused, but stays untouched when the section is
// missing.
int32_t CSectionCursor::Check(uint32_t tag, uint32_t lowest, uint32_t highest, int32_t length, uint32_t& found)
{
    if (!FindSection(tag))
        return 3;
    found = m_header.version;
    if (found < lowest || found > highest)
        return 2;
    if (length != -1 && length != m_header.length)
        return 4;
    return 0;
}

int64_t CSectionCursor::BodyEnd() const
{
    int64_t end = m_bodyStart + static_cast<uint32_t>(m_header.length);
    return end < m_end ? end : m_end;
}

int32_t CSectionCursor::BytesLeft() const
{
    int64_t pos = m_stream.Tell();
    int64_t end = BodyEnd();
    if (pos < m_bodyStart || pos >= end)
        return 0;
    return static_cast<int32_t>(end - pos);
}

// Counts from the stream position, so the answer holds only while the stream stands at the body
// start.
bool CSectionCursor::IsLast() const
{
    return m_stream.Tell() + int64_t(static_cast<uint32_t>(m_header.length)) >= m_end;
}

uint32_t CSectionCursor::ReadOptionalU32()
{
    return BytesLeft() > 4 ? m_stream.ReadU32() : 0;
}

void SkipSectionPadding(const SCodingProfile& profile, DUzoStream& stream)
{
    // Alignment counts from the start of the stream, not of the section: at position 30 with
    // 4-byte words two bytes are skipped.
    int32_t r = stream.Tell() % profile.wordBytes;
    if (r != 0) {
        for (int32_t i = 0; i < profile.wordBytes - r; ++i)
            stream.ReadU8();
    }
}

void WriteSectionHeader(int32_t format, const SSectionHeader& d, DUzoStream& stream)
{
    if (format == 1 || format == 2) {
        stream.WriteU24(d.tag);
        stream.WriteU16(d.version);
        stream.WriteU32(static_cast<uint32_t>(d.length));
    } else if (format == 3 || format == 4) {
        stream.WriteU32(d.tag);
        stream.WriteU32(d.version);
        stream.WriteU32(static_cast<uint32_t>(d.length));
    }
}

int32_t WriteSectionPadding(const SCodingProfile& profile, DUzoStream& stream)
{
    int32_t r = stream.Tell() % profile.wordBytes;
    if (r == 0)
        return 0;
    for (int32_t i = 0; i < profile.wordBytes - r; ++i)
        stream.WriteU8(0);
    return profile.wordBytes - r;
}

CSectionWriteScope::CSectionWriteScope(const SCodingProfile& profile, int32_t format,
                                       const SSectionHeader& descriptor, DUzoStream& stream)
    : m_profile(profile), m_stream(stream), m_hasHeader(format >= 1 && format <= 4)
{
    WriteSectionHeader(format, descriptor, stream);
    m_bodyStart = stream.Tell();
}

CSectionWriteScope::~CSectionWriteScope()
{
    // Padding comes first so that the length covers it: a body from 12 to 30, padded to 32, gets
    // length 20.
    WriteSectionPadding(m_profile, m_stream);
    if (!m_hasHeader)
        return;
    int32_t end = m_stream.Tell();
    // The length is the last header field in both layouts, hence the 4 bytes before the body. The
    // stream then returns to the end so that the next section follows this one.
    m_stream.Seek(m_bodyStart - 4);
    m_stream.WriteU32(static_cast<uint32_t>(end - m_bodyStart));
    m_stream.Seek(end);
}

}  // namespace Kivo::Codec::VR1
