/*
 * Identifies a sample stream's format from its leading bytes and maps that version to packing
 * parameters and coder objects. ProbeCodecVersion reports an unrecognised stream as format 0
 * instead of failing, and GetCodingProfile and the two factory methods accept that value too,
 * answering with the default profile and the no-op coders. A caller that needs a real format
 * therefore has to test the field itself.
 */
#include "kivo/codec/Decode.h"
#include "kivo/codec/Encode.h"
#include "kivo/codec/SectionFraming.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec {

namespace {
const SCodingProfile kProfile24 = {1, 24, 24, 32, 24, 16368, 127, 3, 1.6, 1.6, {0, 0, 1}, 0};
const SCodingProfile kProfile32 = {2, 32, 32, 48, 32, 16352, 32, 4, 32.0 / 15, 32.0 / 15, {0, 0, 1}, 0};
const SCodingProfile kProfile32I = {2, 32, 32, 48, 32, 16352, 32, 4, 39.0 / 19, 78.0 / 37, {0, 0, 1}, 1};
const SCodingProfile kProfileDefault = {0, 32, 32, 64, 32, 16352, 1, 4, 1.0, 1.0, {0, 0, 0}, 0};
}  // namespace

// The result refers to a constant with static storage, so callers may keep its address. Formats 1
// and 2 get the 24-bit profile whatever their selector holds.
const SCodingProfile& GetCodingProfile(const CodecVersion& version)
{
    if (version.format == 1 || version.format == 2)
        return kProfile24;
    if ((version.format == 3 || version.format == 4) && version.profileSelector == 1)
        return kProfile24;
    if (version.format == 3 && version.profileSelector == 2)
        return kProfile32;
    // Unlike the format 3 profile, this one has interleave mode 1: each stereo channel is packed
    // into its own words, which also changes how many words a block takes.
    if (version.format == 4 && version.profileSelector == 2)
        return kProfile32I;
    return kProfileDefault;
}

CSmpEncode* CodecVersion::CreateEncoder(const SEncodeSettings& settings, CProgress& progress) const
{
    if (format >= 1 && format <= 4)
        return new VR1::CEncode(*this, settings, progress);
    return new Void::CEncode();
}

CSmpDecode* CodecVersion::CreateDecoder(const char* name) const
{
    if (format >= 1 && format <= 4)
        return new VR1::CDecode(name ? name : "");
    return new Void::CDecode();
}

int32_t CodecVersion::GetContentVersion(int32_t number) const
{
    switch (format) {
    case 1: return 8;
    case 2: return 200 + number;
    case 3: return 300 + number;
    case 4: return 400 + number;
    default: return 0;
    }
}

CodecVersion ProbeCodecVersion(DUzoStream& stream)
{
    CodecVersion result;
    int32_t remembered = stream.Tell();
    int32_t size = stream.Flush();
    // Sixteen bytes cover the fixed fields read below: three of 32 bits and two of 16.
    if (size >= 16) {
        stream.Seek(0);
        uint32_t tag = stream.ReadU32();
        uint32_t version = stream.ReadU32();
        stream.ReadU32();
        uint16_t selector = stream.ReadU16();
        uint16_t revision = stream.ReadU16();
        if (tag == VR1::kTagVSMP && version == 40) {
            result = {4, 0, selector, revision};
        } else if (tag == VR1::kTagVSMP && version == 30) {
            VR1::CSectionCursor cursor(3, stream);
            if (cursor.FindSection(VR1::kTagMap))
                result = {3, cursor.Header().version == 12 ? 0 : 1, selector, revision};
        }
    }
    // Also reached when a version 30 header has no map section, because the format is then still
    // 0.
    if (result.format == 0 && size >= 9) {
        stream.Seek(0);
        uint32_t tag = stream.ReadU24();
        uint16_t version = stream.ReadU16();
        if (tag == VR1::kTagVRS && version == 11)
            result = {2, 0, 1, 0};
        else if (tag == VR1::kTagVRS && version == 8)
            result = {1, 0, 1, 0};
    }
    stream.Seek(remembered);
    return result;
}

}  // namespace Kivo::Codec
