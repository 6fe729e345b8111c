/*
 * Moves the variable-length fields of file-transfer messages between memory and the bit stream:
 * texts, raw data blocks and dependency lists. Writer and reader methods come in pairs that must
 * agree on order, widths and version gates, so the plain numbers of a dependency entry go through
 * templates shared by both. CDepBase runs the same list code outside a message, with a version
 * given by the caller.
 */
#include "tumo/protocol/FileTransferFields.h"

#include <algorithm>
#include <cstring>

namespace Tumo::Protocol::FileTransfer {
namespace {

// The name of an entry travels as a text.
void WriteName(CFieldWriter& w, const SDepSpec& spec)
{
    SText text;
    // Going through SText caps the name at 127 bytes, the same limit the reader applies.
    text.Set({spec.m_name, spec.GetNameLength()});
    w.Text(text);
}

void ReadName(CFieldReader& r, SDepSpec& spec)
{
    SText text;
    r.Text(text);
    spec.SetName(text.m_bytes, text.m_length);
}

template <class V, class TSpec>
void EntryNumbers(V& v, TSpec& spec)
{
    v.U32(spec.m_state);
    v.U32(spec.m_partition);
    v.U32(spec.m_reserved);
}

template <class V, class TSpec>
void EntryAddress(V& v, TSpec& spec)
{
    // Below version 9 these three words are absent, and a reader leaves the entry's old values in
    // place.
    if (v.Version() < 9)
        return;
    v.U32(spec.m_mode);
    v.U32(spec.m_bank);
    v.U32(spec.m_location);
}

}  // namespace

void SText::Set(std::string_view bytes)
{
    m_length = static_cast<uint32_t>(std::min<size_t>(bytes.size(), kTextSize - 1));
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (m_length > 0)
        std::memcpy(m_bytes, bytes.data(), m_length);
    m_bytes[m_length] = '\0';
}

void CFieldWriter::Text(SText& text)
{
    const uint32_t n = std::min(text.m_length, kTextSize - 1);
    m_stream.WriteU32(n);
    WriteBytes(m_stream, text.m_bytes, n);
}

void CFieldWriter::Bulk(SBulk& bulk)
{
    // Without data the length goes out as 0, so a length is never sent without its bytes.
    const uint32_t n = bulk.m_data ? bulk.m_length : 0;
    m_stream.WriteU32(n);
    WriteBytes(m_stream, bulk.m_data, n);
}

void CFieldWriter::Deps(uint32_t& count, SDepSpec (&specs)[kMaxDeps])
{
    m_stream.WriteU32(count);
    // A count of 12 is sent as 12 but followed by 8 entries; the reader bounds its loop alike.
    for (uint32_t i = 0; i < std::min(count, kMaxDeps); ++i) {
        SDepSpec& spec = specs[i];
        Flag8(spec.m_flag);
        EntryNumbers(*this, spec);
        WriteName(*this, spec);
        EntryAddress(*this, spec);
    }
}

void CFieldReader::Text(SText& text)
{
    const uint32_t n = m_reader.ReadU32();
    // For n = 200, 127 bytes are kept and 73 skipped, so the next field starts in the right place.
    const uint32_t keep = std::min(n, kTextSize - 1);
    if (!m_reader.ReadBytes(text.m_bytes, keep) || !m_reader.SkipBytes(n - keep)) {
        text = SText();
        return;
    }
    text.m_length = keep;
    text.m_bytes[keep] = '\0';
}

void CFieldReader::Bulk(SBulk& bulk)
{
    const uint32_t n = m_reader.ReadU32();
    CBitStreamI& stream = m_reader.Stream();
    // Taken after the length is read and before the skip moves on: this is where the data begins.
    const uint32_t pos = stream.GetPosition();
    // Data is referred to in place, so it must start on a byte of the frame.
    if (pos % 8 != 0 || !m_reader.SkipBytes(n)) {
        m_reader.SkipBytes(UINT32_MAX);  // more than any frame holds: fails the reader
        bulk = SBulk();
        return;
    }
    bulk.m_data = stream.GetData() + pos / 8;
    bulk.m_length = n;
}

void CFieldReader::Deps(uint32_t& count, SDepSpec (&specs)[kMaxDeps])
{
    count = m_reader.ReadU32();
    for (uint32_t i = 0; i < std::min(count, kMaxDeps) && !Failed(); ++i) {
        SDepSpec& spec = specs[i];
        Flag8Exact(spec.m_flag);
        EntryNumbers(*this, spec);
        ReadName(*this, spec);
        EntryAddress(*this, spec);
    }
}

void CDepBase::WriteSpecs(CBitStreamO& stream, int32_t version) const
{
    CFieldWriter writer(stream, version);
    auto& self = const_cast<CDepBase&>(*this);
    writer.Deps(self.m_count, self.m_specs);
}

bool CDepBase::ReadSpecs(CBoundedReader& reader, int32_t version)
{
    CFieldReader fields(reader, version);
    fields.Deps(m_count, m_specs);
    return !fields.Failed();
}

}  // namespace Tumo::Protocol::FileTransfer
