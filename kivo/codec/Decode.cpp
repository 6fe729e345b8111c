/*
 * Decodes a sample file in three stages that must run in this order: ReadHeaderSections finds the
 * version and creates one state per stroke id, DecodeStroke expands the block chain of one such
 * stroke into its output stream, and Finish completes the zones or metadata and drops the states.
 * Within a stroke, packed words become residuals, the stroke's predictor turns those into sample
 * values, and the values update the peak before they are appended. The version, profile and zone
 * collector are shared by all stages. Input that cannot be decoded ends in a thrown
 * CSmpDecode::Unreadable.
 */
#include "kivo/codec/Decode.h"

#include <algorithm>
#include <set>

#include "kivo/codec/LegacyZones.h"
#include "kivo/codec/SectionHeaders.h"
#include "kivo/codec/SectionMap.h"
#include "kivo/codec/SectionPreset.h"
#include "kivo/codec/SectionStroke.h"
#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::VR1 {

namespace {
[[noreturn]] void Fail()
{
    throw CSmpDecode::Unreadable;
}

// Largest block: the header's count field has 14 bits.
constexpr int32_t kMaxBlockCount = 0x3FFF;

// Keeps the value of largest magnitude (the first of equals) seen so far.
void UpdatePeak(const int32_t* values, int32_t n, int64_t& best, int32_t& peak)
{
    // Negating in unsigned arithmetic gives INT32_MIN its true magnitude 2147483648, where a
    // signed negation would overflow.
    auto magnitude = [](int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); };
    uint32_t top = 0;
    for (int32_t i = 0; i < n; ++i)
        top = std::max(top, magnitude(values[i]));
    // The strict comparison keeps the earlier of equal peaks across calls. For {3, -7, 7} with
    // best at 5, top is 7 and the second loop stores -7, the first value of that magnitude.
    if (n == 0 || int64_t(top) <= best)
        return;
    for (int32_t i = 0; i < n; ++i) {
        if (magnitude(values[i]) == top) {
            best = top;
            peak = values[i];
            return;
        }
    }
}
}  // namespace

// An empty version selects the default profile, so m_profile is never null, even before a header
// has been read.
CDecode::CDecode(std::string name) : m_name(std::move(name)), m_profile(&GetCodingProfile(CodecVersion{})) {}

CDecode::~CDecode() = default;

void CDecode::ReadHeaderSections(DUzoStream& input, SSmpFile& output)
{
    m_version = ProbeCodecVersion(input);
    if (m_version.format < 1 || m_version.format > 4)
        Fail();
    m_profile = &GetCodingProfile(m_version);
    std::wstring name(m_name.begin(), m_name.end());
    if (CSectionCommon(output, name, &m_zones).Read(m_version, *m_profile, input) != 0)
        Fail();
    // Result 3 is accepted here, and for the program and preset sections below, but not for the
    // common and map sections.
    int32_t r = CSectionCategory(output).Read(m_version, *m_profile, input);
    if (r != 0 && r != 3)
        Fail();
    if (CSectionMap(output, &m_zones).Read(m_version, *m_profile, input) != 0)
        Fail();
    m_strokes.clear();
    for (const SMapStroke& s : output.m_map.m_strokes) {
        if (m_strokes.count(s.m_strokeId))
            Fail();   // two map entries cannot both own the one stroke section of an id
        m_strokes[s.m_strokeId] = std::make_unique<SStrokeDecode>();
    }
    if (m_version.format == 1) {
        r = CSectionProgram(output).Read(m_version, *m_profile, input);
        if (r != 0 && r != 3)
            Fail();
    }
    CSectionPreset preset(output);
    r = preset.Read(m_version, *m_profile, input);
    // Bits 1 and 2 of the flags are replaced by the preset's format; the other bits are kept.
    output.m_flags = (output.m_flags & ~6) | PresetFormatToFlags(preset.GetReadFormat());
    if (r != 0 && r != 3)
        Fail();
}

void CDecode::DecodeStroke(int32_t strokeId, DUzoStream& input, SStrokeSettings& settings, CSmpStream& output)
{
    SSmpInfo info;
    SStrokeCode code;
    CSectionStroke section(strokeId, settings, info, code, &m_zones);
    if (section.Read(m_version, *m_profile, input) != 0)
        Fail();
    auto it = m_strokes.find(strokeId);
    if (it == m_strokes.end())
        Fail();
    SStrokeDecode& state = *it->second;
    if (info.channels != 1 && info.channels != 2)
        Fail();
    state.settings = &settings;
    state.output = &output;
    state.channels = info.channels;
    // The extra entry makes 16384, so the largest count a header can hold, 16383, fits without a
    // check per block.
    if (state.residuals.empty())
        state.residuals.resize(kMaxBlockCount + 1);
    const int64_t W = m_profile->wordBytes;
    const int64_t sectionEnd = section.SectionEnd();
    // Positions count words from the start of the stream: word 100 is byte 300 with 3-byte words.
    // Each must lie between the current read position and the section's end.
    for (int32_t word : {code.m_beginWord, code.m_startWord, code.m_loopWord, code.m_endWord}) {
        int64_t at = int64_t(static_cast<uint32_t>(word)) * W;
        if (at < input.Tell() || at > sectionEnd)
            Fail();
    }
    info.start = info.loopStart = info.end = -1;
    state.peak = 0;
    // Starting below zero lets even an all-zero block set the peak. Samples already in the output
    // are scanned next, so the peak covers the whole stream.
    state.peakMagnitude = -1;
    if (output.GetSize() > 0)
        UpdatePeak(output.Data(0), output.GetSize(), state.peakMagnitude, state.peak);
    ReserveOutput(state, input, sectionEnd);
    DecodeBlocks(state, input, code, sectionEnd, info);
    if (info.end < 0)
        Fail();   // the final block does not stand at the stroke's end position
    if (info.start < 0)
        info.start = 0;
    const int32_t peak = state.peak;
    info.bits = 14;
    info.level = code.m_level;
    info.peak = peak;
    const int32_t ch = info.channels;
    if (settings.m_loopEnabled) {
        if (info.loopStart < 0)
            Fail();
        // Positions count samples of all channels together, so five frames are 10 samples in
        // stereo. An end of 8 would become -2, which the check below refuses.
        info.loopStart -= 5 * ch;
        info.end -= 5 * ch;
    } else {
        // Without a loop, the loop start is placed one shortest segment before the end: (24 / (32
        // - 24)) * 24 = 72 frames for the 24-bit profile, or 144 samples in stereo.
        info.loopStart = info.end - m_profile->MinSegmentFrames() * ch;
    }
    if (info.end < 0 || info.start > info.end)
        Fail();
    // Assigned last, so a failed decode leaves the stream's previous info in place, although
    // samples may already have been appended.
    output.Info() = info;
}

void CDecode::DecodeBlocks(SStrokeDecode& state, DUzoStream& input, const SStrokeCode& code, int64_t sectionEnd,
                           SSmpInfo& info)
{
    const SCodingProfile& profile = *m_profile;
    const int64_t W = profile.wordBytes;
    const int32_t headerBytes = profile.headerBits == 32 ? 4 : 3;
    // Scratch reused by every stroke decoded on this thread.
    thread_local std::vector<uint32_t> words;
    thread_local std::vector<uint8_t> bytes;
    thread_local std::vector<int32_t> values;
    if (values.size() < static_cast<size_t>(kMaxBlockCount + 1))
        values.resize(kMaxBlockCount + 1);
    CSmpStream& out = *state.output;
    for (;;) {
        // Positions are matched only at block boundaries, before the header is read; n is then the
        // output index of the block's first sample.
        int64_t p = input.Tell();
        int32_t n = out.GetSize();
        if (p == W * static_cast<uint32_t>(code.m_startWord))
            info.start = n;
        else if (p == W * static_cast<uint32_t>(code.m_loopWord))
            info.loopStart = n;
        // Tested apart from the other two, so an end that coincides with the start is still
        // recorded.
        if (p == W * static_cast<uint32_t>(code.m_endWord))
            info.end = n;
        if (p + headerBytes > sectionEnd)
            Fail();   // the input ends before the final block
        uint32_t raw = headerBytes == 4 ? input.ReadU32() : input.ReadU24();
        // Only the low 24 bits carry header fields; a 32-bit header's top byte is ignored.
        SBlockHeader h = UnpackBlockHeader(raw & 0xFFFFFF);
        if (h.IsFinal())
            return;
        // The field has four bits but the predictor has eight orders and masks with 7, so order 9
        // would otherwise be decoded as order 1.
        if (h.order > 7)
            Fail();
        const bool interleaved = state.channels == 2 && profile.interleaveMode == 1;
        // Both lanes are sized from count / 2, so an odd count would leave channel 0's last sample
        // without reserved bits.
        if (interleaved && h.count % 2 != 0)
            Fail();
        // Rounded up to whole words: 100 residuals of 7 bits are 700 bits, which take 30 words of
        // 24 bits, or 90 bytes.
        int32_t wordCount = WordsForBlock(profile.wordBits, state.channels, profile.interleaveMode, h.width, h.count);
        if (input.Tell() + wordCount * W > sectionEnd)
            Fail();
        if (int64_t(n) + h.count > INT32_MAX / 2)
            Fail();
        words.resize(static_cast<size_t>(wordCount));
        bytes.resize(static_cast<size_t>(wordCount * W));
        input.ReadBytes(bytes.data(), bytes.size());
        const uint8_t* b = bytes.data();
        if (W == 4) {
            for (int32_t i = 0; i < wordCount; ++i, b += 4)
                words[static_cast<size_t>(i)] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        } else {
            for (int32_t i = 0; i < wordCount; ++i, b += 3)
                words[static_cast<size_t>(i)] = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
        }
        UnpackResiduals(words.data(), wordCount, profile.wordBits, h.width, h.count, state.channels,
                        profile.interleaveMode, state.residuals.data());
        // The predictor belongs to the stroke and carries its history from block to block, so
        // blocks must be decoded in stream order and none skipped.
        state.predictor.Decode(state.residuals.data(), h.count, state.channels, h.order, values.data());
        UpdatePeak(values.data(), h.count, state.peakMagnitude, state.peak);
        out.Write(values.data(), h.count);
    }
}

void CDecode::ReserveOutput(SStrokeDecode& state, DUzoStream& input, int64_t sectionEnd)
{
    // Walks the block headers only; a damaged chain just reserves nothing, the decoding
    // itself refuses it.
    const SCodingProfile& profile = *m_profile;
    const int64_t W = profile.wordBytes;
    const int32_t headerBytes = profile.headerBits == 32 ? 4 : 3;
    const int32_t resume = input.Tell();
    int64_t p = resume;
    int64_t total = state.output->GetSize();
    // The limit on total also guarantees that the cast passed to Reserve cannot overflow.
    while (p + headerBytes <= sectionEnd && total <= INT32_MAX / 2) {
        input.Seek(static_cast<int32_t>(p));
        uint32_t raw = headerBytes == 4 ? input.ReadU32() : input.ReadU24();
        SBlockHeader h = UnpackBlockHeader(raw & 0xFFFFFF);
        if (h.IsFinal()) {
            state.output->Reserve(static_cast<int32_t>(total));
            break;
        }
        if (h.order > 7 || (state.channels == 2 && profile.interleaveMode == 1 && h.count % 2 != 0))
            break;   // a block the decoding refuses
        // Must advance exactly as DecodeBlocks does. With 3-byte words and headers, the 30-word
        // block above moves p by 3 + 90 = 93.
        p += headerBytes +
             W * WordsForBlock(profile.wordBits, state.channels, profile.interleaveMode, h.width, h.count);
        total += h.count;
    }
    // DecodeBlocks starts from the current position, so the walk has to put it back whichever way
    // the loop ended.
    input.Seek(resume);
}

void CDecode::Finish(DUzoStream& input, SSmpFile& output)
{
    if (m_version.format == 1 || m_version.format == 2)
        m_zones.BuildZones(output);
    // The read's result is not tested, so a failure code from this section does not reject strokes
    // already decoded.
    if (m_version.format == 3 || m_version.format == 4)
        CSectionMeta(output).Read(m_version, *m_profile, input);
    // From here DecodeStroke finds no state and throws until ReadHeaderSections has run again.
    m_strokes.clear();
    m_zones.Reset(m_version);
}

}  // namespace Kivo::Codec::VR1
