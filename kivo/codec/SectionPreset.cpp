/*
 * Stores and loads the preset and the program. A preset body has one of four forms, which BodyOf
 * picks from format and revision for reading and writing alike. Write emits just the chosen form
 * from the matching part of SPreset, while Read fills that part or a neighbouring one and lets
 * PresetSettings work out other parts from it. The program is a single block of name, six values
 * and sized data, written for format 1 only.
 */
#include "kivo/codec/SectionPreset.h"

#include <algorithm>

#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::VR1 {

namespace {
// Walks a 3 by 3 table stored by rows in column order, so the second word in the file belongs to
// m_detailWords[3]. Writer and reader share the table, which keeps them in step.
const int kWordOrder[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};

enum class EBody { Summary, Params, Long, Empty };

// The revision matters within formats 3 and 4: format 3 gives Summary at revision 11 and Params at
// 12, format 4 gives Empty at revision 3 and Long at 4. Formats outside 1 to 4 also end at Empty.
EBody BodyOf(const CodecVersion& v)
{
    if (v.format == 1 || v.format == 2 || (v.format == 3 && v.revision <= 11))
        return EBody::Summary;
    if (v.format == 3)
        return EBody::Params;
    if (v.format == 4 && v.revision >= 4)
        return EBody::Long;
    return EBody::Empty;
}
}  // namespace

void CSectionPreset::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    // Returns before the write scope exists, so a file without a preset gets no section at all,
    // not an empty one.
    if (!m_file->m_preset)
        return;
    const SPreset& p = *m_file->m_preset;
    CSectionWriteScope scope(profile, version.format, GetDescriptor(ESection::Preset, version), stream);
    switch (BodyOf(version)) {
    case EBody::Summary:
        for (int i = 0; i < 9; ++i)
            stream.WriteU8(static_cast<uint8_t>(p.m_summary[i]));
        break;
    case EBody::Params:
        for (int i = 0; i < 24; ++i)
            stream.WriteU8(static_cast<uint8_t>(p.m_params[i]));
        break;
    case EBody::Long:
        WriteLong(p, stream);
        break;
    case EBody::Empty:
        break;
    }
}

// Field order and widths must stay equal to those in ReadLong, as nothing in the body names its
// fields. Of m_detailParams, only entries 21 and 23 are stored.
void CSectionPreset::WriteLong(const SPreset& p, DUzoStream& stream)
{
    const SPresetDetails& d = p.m_details;
    stream.WriteU8(static_cast<uint8_t>(d.m_detailParams[21]));
    stream.WriteU8(static_cast<uint8_t>(d.m_detailParams[23]));
    for (int32_t v : {d.m_detail1, d.m_detail2, d.m_detail3, d.m_detail4})
        stream.WriteU8(static_cast<uint8_t>(v));
    for (int i = 0; i < 37; ++i)
        stream.WriteU8(static_cast<uint8_t>(d.m_detailBytes[i]));
    for (int i : kWordOrder)
        stream.WriteU32(static_cast<uint32_t>(d.m_detailWords[i]));
    for (int i = 0; i < 9; ++i)
        stream.WriteU8(static_cast<uint8_t>(d.m_detailTriples[i]));
    stream.WriteU8(d.m_detailFlagA ? 1 : 0);
    stream.WriteU8(static_cast<uint8_t>(d.m_detailValue));
    stream.WriteU8(d.m_detailFlagB ? 1 : 0);
    // A nonzero marker tells ReadLong that flag C and the nine extra bytes follow.
    stream.WriteU32(1);
    stream.WriteU8(d.m_detailFlagC ? 1 : 0);
    // Interleaves three groups of three: the entries go out in the order 0, 3, 6, 1, 4, 7, 2, 5,
    // 8.
    for (int i = 0; i < 3; ++i) {
        stream.WriteU8(static_cast<uint8_t>(d.m_detailExtra[i]));
        stream.WriteU8(static_cast<uint8_t>(d.m_detailExtra[3 + i]));
        stream.WriteU8(static_cast<uint8_t>(d.m_detailExtra[6 + i]));
    }
}

void CSectionPreset::ReadLong(SPreset& p, CSectionCursor& cursor, DUzoStream& stream)
{
    SPresetDetails& d = p.m_details;
    d.m_detailParams[21] = stream.ReadU8();
    d.m_detailParams[23] = stream.ReadU8();
    d.m_detail1 = stream.ReadU8();
    d.m_detail2 = stream.ReadU8();
    d.m_detail3 = stream.ReadU8();
    d.m_detail4 = stream.ReadU8();
    for (int i = 0; i < 37; ++i)
        d.m_detailBytes[i] = stream.ReadU8();
    for (int i : kWordOrder)
        d.m_detailWords[i] = static_cast<int32_t>(stream.ReadU32());
    for (int i = 0; i < 9; ++i)
        d.m_detailTriples[i] = stream.ReadU8();
    d.m_detailFlagA = stream.ReadU8() != 0;
    d.m_detailValue = stream.ReadU8();
    d.m_detailFlagB = stream.ReadU8() != 0;
    // The length is tested first, so a body that ends here has no marker read from beyond it. In
    // that case, or with a marker of 0, flag C and the extras keep their earlier values.
    if (cursor.BytesLeft() > 4 && stream.ReadU32() != 0) {
        d.m_detailFlagC = stream.ReadU8() == 1;
        for (int i = 0; i < 3; ++i) {
            d.m_detailExtra[i] = stream.ReadU8();
            d.m_detailExtra[3 + i] = stream.ReadU8();
            d.m_detailExtra[6 + i] = stream.ReadU8();
        }
    }
    // The copy comes first because the summary is derived from m_params.
    p.m_params = d.m_detailParams;
    Kivo::Product::PresetSettings::DeriveSummary(p.m_params, p.m_summary);
}

int32_t CSectionPreset::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    CSectionCursor cursor(version.format, stream);
    int32_t r = cursor.Check(GetDescriptor(ESection::Preset, version));
    if (r != 0)
        return r;
    // Created only after the check has passed, so a refused section leaves the file's preset
    // alone.
    SPreset& p = m_file->CreatePreset();
    // Set before the body is chosen, so an Empty body records its format too.
    m_readFormat = version.format;
    switch (BodyOf(version)) {
    case EBody::Summary: {
        Kivo::Product::TPresetSummary summary{};
        for (int i = 0; i < 9; ++i)
            summary[static_cast<size_t>(i)] = stream.ReadU8();
        // Expanded twice, so that the plain parameters and those within the details start from the
        // same nine bytes.
        Kivo::Product::PresetSettings::ExpandSummary(summary, p.m_params);
        Kivo::Product::PresetSettings::ExpandSummary(summary, p.m_details.m_detailParams);
        break;
    }
    case EBody::Params:
        for (int i = 0; i < 24; ++i)
            p.m_params[i] = stream.ReadU8();
        Kivo::Product::PresetSettings::DeriveDetails(p.m_params, p.m_details);
        Kivo::Product::PresetSettings::DeriveSummary(p.m_params, p.m_summary);
        break;
    case EBody::Long:
        ReadLong(p, cursor, stream);
        break;
    case EBody::Empty:
        break;
    }
    SkipSectionPadding(profile, stream);
    return 0;
}

void CSectionProgram::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    if (version.format != 1 || !m_file->m_program)
        return;
    const SProgram& p = *m_file->m_program;
    CSectionWriteScope scope(profile, version.format, GetDescriptor(ESection::Program, version), stream);
    // The name is a fixed field of 33 bytes with no length in front; Read takes the same 33.
    stream.WriteBytes(reinterpret_cast<const uint8_t*>(p.m_name), 33);
    for (int i = 0; i < 6; ++i)
        stream.WriteU24(static_cast<uint32_t>(p.m_value[i]));
    // Takes the smaller of the declared size and the bytes held, with a negative size counting as
    // 0: 10 bytes held and a size of 4 store 4. This keeps the write inside the vector.
    size_t n = std::min(p.m_data.size(), static_cast<size_t>(std::max(p.m_dataSize, 0)));
    stream.WriteU24(static_cast<uint32_t>(n));
    stream.WriteBytes(p.m_data.data(), n);
}

int32_t CSectionProgram::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    // Formats 3 and 4 have no program section to read, which counts as success and leaves the
    // stream where it is.
    if (version.format == 3 || version.format == 4)
        return 0;
    if (version.format < 1 || version.format > 4)
        return 1;
    CSectionCursor cursor(version.format, stream);
    int32_t r = cursor.Check(GetDescriptor(ESection::Program, version));
    if (r != 0)
        return r;
    SProgram& p = m_file->CreateProgram();
    for (int i = 0; i < 33; ++i)
        p.m_name[i] = static_cast<char>(stream.ReadU8());
    for (int i = 0; i < 6; ++i)
        p.m_value[i] = static_cast<int32_t>(stream.ReadU24());
    // A 24-bit value cannot turn negative in an int32_t, so the test below needs no lower bound.
    int32_t size = static_cast<int32_t>(stream.ReadU24());
    // The announced size must fit both the limit and the section before anything is allocated.
    if (size > kMaxDataSize || stream.Tell() + int64_t(size) > cursor.BodyEnd()) {
        SkipSectionPadding(profile, stream);
        return 4;
    }
    p.m_dataSize = size;
    p.m_data.resize(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i)
        p.m_data[static_cast<size_t>(i)] = stream.ReadU8();
    SkipSectionPadding(profile, stream);
    return 0;
}

}  // namespace Kivo::Codec::VR1
