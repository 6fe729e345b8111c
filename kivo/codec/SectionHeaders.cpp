/*
 * Reads and writes a sample file's descriptive sections: file header, common data with names and
 * revision, category and meta. Each Read that uses the stream builds its own cursor, which rewinds
 * it, and returns a nonzero code before changing the file object if the section does not match.
 * Each Write with something to store opens a scope that pads and completes the section at its end.
 * Format 1 stores neither names nor category, so these come from the file name and a fixed
 * default.
 */
#include "kivo/codec/SectionHeaders.h"

#include <algorithm>

#include "kivo/codec/LegacyZones.h"
#include "kivo/codec/UzoStream.h"
#include "kivo/filemanager/names/VersionedName.h"
#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Codec::VR1 {

// Goes through unsigned char so that bytes from 128 up do not turn negative: 0xE9 becomes 233.
std::wstring NarrowToWide(const std::string& text)
{
    std::wstring out;
    for (unsigned char c : text)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

int32_t CSectionVSMP::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    SSectionHeader d = GetDescriptor(ESection::FileHeader, version);
    CSectionCursor cursor(version.format, stream);
    // The cursor has already read the first header, which must be this section; nothing is
    // searched for.
    if (cursor.Header().tag != d.tag)
        return 3;
    if (cursor.Header().version != d.version)
        return 2;
    if (IsLongHeader(version.format)) {
        // Another profile is refused with the same code as a wrong version. The second word, which
        // Write fills with the revision, is read only to get past it.
        if (stream.ReadU16() != static_cast<uint32_t>(profile.id))
            return 2;
        stream.ReadU16();
    }
    if (cursor.Header().length != d.length)
        return 4;
    return 0;
}

void CSectionVSMP::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    CSectionWriteScope scope(profile, version.format, GetDescriptor(ESection::FileHeader, version), stream);
    if (IsLongHeader(version.format)) {
        stream.WriteU16(static_cast<uint32_t>(profile.id));
        stream.WriteU16(static_cast<uint32_t>(version.revision));
    }
}

void CSectionCommon::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    CSectionWriteScope scope(profile, version.format, GetDescriptor(ESection::Common, version), stream);
    SSmpFile& f = *m_file;
    switch (version.format) {
    case 1:
        stream.WriteU24(f.m_appVersion);
        stream.WriteU24(f.m_appBuild);
        stream.WriteU24(0);
        stream.WriteU8(static_cast<uint8_t>(SLegacyZones::FirstZoneModeFlag(f.m_map)));
        // These eight bytes (2 + 3 + 3) are the ones Read skips in its loop.
        stream.WriteU16(0);
        stream.WriteU24(0);
        stream.WriteU24(0);
        break;
    case 2:
        stream.WriteU24(f.m_appVersion);
        stream.WriteU24(f.m_appBuild);
        stream.WriteU24(static_cast<uint32_t>(f.m_revision));
        stream.WriteU8(static_cast<uint8_t>(f.m_flags));
        stream.WriteU16(0);
        stream.WriteName(f.m_mainName);
        stream.WriteName(f.m_subName);
        stream.WriteName(f.m_auxName);
        break;
    case 3:
    case 4:
        stream.WriteU8(static_cast<uint8_t>(f.m_noNormalize));
        stream.WriteU16(f.m_headerExtra);
        stream.WriteU24(f.m_appBuild);
        stream.WriteU24(static_cast<uint32_t>(f.m_revision));
        stream.WriteU8(static_cast<uint8_t>(f.m_flags));
        stream.WriteName(f.m_mainName);
        stream.WriteName(f.m_subName);
        stream.WriteName(f.m_auxName);
        break;
    default:
        break;
    }
}

void CSectionCommon::NamesFromFileName()
{
    // The placeholder and -1 mark what the parser did not fill in: such a part keeps the value the
    // file already has. The major number is not used; only minor becomes the revision.
    const std::wstring placeholder = L"XXXXXXXX";
    std::wstring main = placeholder, sub = placeholder, aux = placeholder;
    int32_t major = -1, minor = -1;
    if (!Kivo::FileManager::Util::ParseVersionedName(m_sourceName, main, sub, aux, major, minor))
        return;
    if (main != placeholder)
        m_file->m_mainName = main;
    if (sub != placeholder)
        m_file->m_subName = sub;
    if (aux != placeholder)
        m_file->m_auxName = aux;
    if (minor != -1)
        m_file->m_revision = minor;
}

int32_t CSectionCommon::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    CSectionCursor cursor(version.format, stream);
    int32_t r = cursor.Check(GetDescriptor(ESection::Common, version));
    if (r != 0)
        return r;
    SSmpFile& f = *m_file;
    // The reset has to come before the mode byte is stored below. Without a zone list both steps
    // are left out.
    if ((version.format == 1 || version.format == 2) && m_zones)
        m_zones->Reset(version);
    switch (version.format) {
    case 1:
        f.m_appVersion = stream.ReadU24();
        f.m_appBuild = stream.ReadU24();
        stream.ReadU24();
        {
            // Read outside the test so that the stream advances with or without a zone list.
            const int32_t modeByte = stream.ReadU8();
            if (m_zones)
                m_zones->SetModeByte(modeByte);
        }
        for (int i = 0; i < 8; ++i)
            stream.ReadU8();
        NamesFromFileName();
        // Format 1 stores no flags; bit 0 is cleared and the other bits keep their values.
        f.m_flags &= ~1;
        break;
    case 2:
        f.m_appVersion = stream.ReadU24();
        f.m_appBuild = stream.ReadU24();
        f.m_revision = static_cast<int32_t>(stream.ReadU24());
        f.m_flags = stream.ReadU8();
        stream.ReadU16();
        f.m_mainName = NarrowToWide(stream.ReadName());
        f.m_subName = NarrowToWide(stream.ReadName());
        f.m_auxName = NarrowToWide(stream.ReadName());
        if (f.m_revision == 0) {
            // A stored revision of 0 is replaced by the one in the file name. The parsing goes
            // into a scratch file because it could also overwrite the names just read from the
            // stream.
            SSmpFile scratch;
            CSectionCommon parser(scratch, m_sourceName);
            parser.NamesFromFileName();
            f.m_revision = scratch.m_revision;
        }
        break;
    default:
        f.m_noNormalize = stream.ReadU8();
        f.m_headerExtra = stream.ReadU16();
        f.m_appBuild = stream.ReadU24();
        f.m_revision = static_cast<int32_t>(stream.ReadU24());
        f.m_flags = stream.ReadU8();
        f.m_mainName = NarrowToWide(stream.ReadName());
        f.m_subName = NarrowToWide(stream.ReadName());
        f.m_auxName = NarrowToWide(stream.ReadName());
        break;
    }
    SkipSectionPadding(profile, stream);
    return 0;
}

void CSectionCategory::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    if (version.format == 1 || !m_file->m_category)
        return;
    CSectionWriteScope scope(profile, version.format, GetDescriptor(ESection::Category, version), stream);
    const SCategory& c = *m_file->m_category;
    if (version.format == 2) {
        stream.WriteU8(static_cast<uint8_t>(Kivo::Product::MapCategoryForFormat2(c.m_category)));
        stream.WriteU8(Kivo::Product::MapSubCategoryForFormat2(c.m_category, c.m_subCategory));
        stream.WriteU8(c.m_timbre);
        stream.WriteU8(c.m_envelope);
        stream.WriteU8(static_cast<uint8_t>(c.m_motion));
        for (const std::string* text : {&c.m_production, &c.m_origin}) {
            // The length takes one byte and is capped at 64, so a 70-byte text loses its last 6
            // bytes.
            size_t n = std::min<size_t>(text->size(), 64);
            stream.WriteU8(static_cast<uint8_t>(n));
            stream.WriteBytes(reinterpret_cast<const uint8_t*>(text->data()), n);
        }
    } else {
        stream.WriteU8(static_cast<uint8_t>(c.m_category));
        stream.WriteU8(c.m_subCategory);
        // Six zero bytes complete the fields; timbre, envelope, motion and both texts are not
        // stored in these formats.
        stream.WriteU16(0);
        stream.WriteU32(0);
    }
}

int32_t CSectionCategory::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    if (version.format == 1) {
        // Nothing is read from the stream: category 14 with sub-category 0 takes the place of the
        // section.
        SCategory& c = m_file->CreateCategory();
        c.m_category = 14;
        c.m_subCategory = 0;
        return 0;
    }
    CSectionCursor cursor(version.format, stream);
    int32_t r = cursor.Check(GetDescriptor(ESection::Category, version));
    if (r != 0)
        return r;
    SCategory& c = m_file->CreateCategory();
    c.m_category = stream.ReadU8();
    c.m_subCategory = stream.ReadU8();
    if (version.format == 2) {
        c.m_timbre = stream.ReadU8();
        c.m_envelope = stream.ReadU8();
        c.m_motion = stream.ReadU8();
        for (std::string* text : {&c.m_production, &c.m_origin}) {
            size_t n = stream.ReadU8();
            text->clear();
            for (size_t i = 0; i < n; ++i)
                text->push_back(static_cast<char>(stream.ReadU8()));
        }
        SkipSectionPadding(profile, stream);
    } else {
        // Passes over the zero bytes after the two fields. BodyEnd is limited to the stream, so an
        // overlong length does not lead past its end.
        stream.Seek(static_cast<int32_t>(cursor.BodyEnd()));
    }
    return 0;
}

void CSectionMeta::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    // Taken before the scope writes its header, so it is the size of everything ahead of this
    // section.
    uint32_t offset = static_cast<uint32_t>(stream.Tell());
    CSectionWriteScope scope(profile, version.format, GetDescriptor(ESection::Meta, version), stream);
    uint16_t kind;
    uint32_t dataSize, padSize;
    int64_t zeros;
    if (m_file->m_meta) {
        kind = m_file->m_meta->m_kind;
        dataSize = m_file->m_meta->m_dataSize;
        padSize = m_file->m_meta->m_padSize;
        // Fills up to the total recorded in the meta data: with 6400 data and 100 padding bytes,
        // content that now ends at 6450 gets 50 zeros. Content beyond 6500 makes the count
        // negative and the loop writes none, which is why it is signed and 64 bits wide.
        zeros = int64_t(dataSize) + padSize - offset;
    } else {
        kind = static_cast<uint16_t>(profile.id);
        dataSize = offset;
        // Only kind 3 gets padding, a 64th of the data rounded down: 6400 bytes give 100 zeros.
        padSize = kind == 3 ? dataSize / 64 : 0;
        zeros = padSize;
    }
    stream.WriteU16(kind);
    stream.WriteU32(dataSize);
    stream.WriteU32(padSize);
    for (int64_t i = 0; i < zeros; ++i)
        stream.WriteU8(0);
}

int32_t CSectionMeta::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    CSectionCursor cursor(version.format, stream);
    int32_t r = cursor.Check(GetDescriptor(ESection::Meta, version));
    if (r != 0)
        return r;
    // The zeros that Write puts after these three fields are left unread.
    SMeta& m = m_file->CreateMeta();
    m.m_kind = stream.ReadU16();
    m.m_dataSize = stream.ReadU32();
    m.m_padSize = stream.ReadU32();
    return 0;
}

}  // namespace Kivo::Codec::VR1
