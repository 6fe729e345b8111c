#include "kivo/codec/Encode.h"

#include <algorithm>
#include <cstdlib>

#include "kivo/codec/Progress.h"
#include "kivo/codec/SectionHeaders.h"
#include "kivo/codec/SectionMap.h"
#include "kivo/codec/SectionPreset.h"
#include "kivo/codec/SectionStroke.h"
#include "kivo/codec/SegmentPlan.h"
#include "kivo/codec/SmpReader.h"

namespace Kivo::Codec::VR1 {

namespace {
constexpr int32_t kLowestPrecision = 12;
constexpr int32_t kMaxAttempts = 50;

// The value of largest magnitude held in [0, end), sign kept; a positive one wins a tie.
int32_t MeasurePeak(const CSmpStream& stream, int32_t end)
{
    const int32_t n = std::min(end, stream.GetSize());
    int32_t highest = 0, lowest = 0;
    int32_t chunk[4096];
    for (int32_t at = 0; at < n;) {
        const int32_t got = stream.ReadAt(chunk, std::min<int32_t>(4096, n - at), at);
        if (got <= 0)
            break;
        for (int32_t i = 0; i < got; ++i) {
            highest = std::max(highest, chunk[i]);
            lowest = std::min(lowest, chunk[i]);
        }
        at += got;
    }
    return -int64_t(lowest) > highest ? lowest : highest;
}
}  // namespace

CEncode::CEncode(const CodecVersion& version, const SEncodeSettings& settings, CProgress& progress)
    : m_version(version),
      m_profile(GetCodingProfile(version)),
      m_precision(settings.precision),
      m_scalingMode(settings.scalingMode),
      m_progress(progress)
{
}

CEncode::~CEncode() = default;

void CEncode::PrepareStrokes()
{
    m_strokes.clear();
    for (const SMapStroke& s : m_input->m_map.m_strokes)
        m_strokes[s.m_strokeId] = std::make_unique<SStrokeEncode>();
    m_header = std::make_unique<DUzoStreamMemory>();
    m_tail = std::make_unique<DUzoStreamMemory>();
}

void CEncode::BuildHeaderSections(SSmpFile& input)
{
    m_input = &input;
    m_progress.Reset();
    PrepareStrokes();
    DUzoStream& h = *m_header;
    int32_t before = h.Tell();
    auto counted = [&](auto&& section, DUzoStream& s) {
        before = s.Tell();
        section.Write(m_version, m_profile, s);
        m_progress.AddCodedBytes(s.Tell() - before);
    };
    counted(CSectionVSMP(input), h);
    counted(CSectionCommon(input), h);
    if (m_version.format >= 2)
        counted(CSectionCategory(input), h);
    counted(CSectionMap(input), h);
    counted(CSectionPreset(input), *m_tail);
    if (m_version.format == 1)
        counted(CSectionProgram(input), *m_tail);
}

const SStrokeEncode* CEncode::GetStroke(int32_t strokeId) const
{
    auto it = m_strokes.find(strokeId);
    return it == m_strokes.end() ? nullptr : it->second.get();
}

void CEncode::EncodeStroke(const SStrokeSettings& settings, CSmpStream& stream)
{
    auto it = m_strokes.find(settings.m_strokeId);
    if (it == m_strokes.end())
        throw UnknownStroke;
    SStrokeEncode& stroke = *it->second;
    // A file that is not normalised keeps its samples unscaled.
    const int32_t scalingMode = m_input && m_input->m_noNormalize != 0 ? 0 : m_scalingMode;
    const SSmpInfo& info = stream.Info();
    if (info.channels != 1 && info.channels != 2)
        throw InvalidLoopSettings;
    // A rate that does not fit 16 bits would be stored wrapped: refuse the stroke instead.
    // (The gain word is carried into its exponent; Finish checks the exponent's field.)
    SStrokeCode probe;
    SStrokeFields fields = ComputeStrokeFields(settings, info, probe, false, 1);
    if (fields.rate > 0xFFFF)
        throw SettingOutOfRange;

    int32_t peak = info.peak;
    if (scalingMode == 2) {
        // Never trust a peak smaller than what the stream holds.
        int32_t held = MeasurePeak(stream, info.end);
        if (SignedWidth(held) > SignedWidth(peak))
            peak = held;
    }
    CSmpReader reader(stream, m_precision, scalingMode, peak);
    stroke.settings = settings;
    stroke.info = info;
    stroke.code = SStrokeCode{};
    const int32_t p = m_precision;
    int64_t level = info.level;
    level = p < info.bits ? level >> std::min(info.bits - p, 63) : level << std::min(p - info.bits, 31);
    stroke.code.m_level = static_cast<int32_t>(std::clamp<int64_t>(level, -0x800000, 0x7FFFFF));
    EncodeStrokeSegments(stroke, reader);
    stroke.code.m_shift = reader.GetShift();
    stroke.finalPrecision = reader.GetPrecision();
}

void CEncode::EncodeStrokeSegments(SStrokeEncode& stroke, CSmpReader& reader)
{
    reader.SetPrecision(m_precision);
    const int32_t startPosition = 0;
    // This stroke's block statistics, merged when it is coded.
    CProgress counts;
    SSegmentPlan plan(m_profile, stroke.info.channels, &counts);
    int32_t attempts = 0;
    bool planned = false;
    for (;;) {
        if (!planned) {
            attempts = 0;
            plan.SetupSegments(stroke.info.start, stroke.info.loopStart, stroke.info.end,
                               stroke.settings.m_loopEnabled);
            planned = true;
        }
        reader.Seek(startPosition);
        plan.PlanBlocks(reader);
        ++attempts;
        bool bandwidth = false, retry = false;
        for (int32_t i = 0; i < 3 && !bandwidth && !retry; ++i) {
            int32_t r = plan.AnalyzeSegment(i);
            if (r == 1) {
                bandwidth = true;
            } else if (r == 2 && m_profile.expandable[i] && plan.ExpandSegment(i) != 0) {
                plan.AddRepetition();
                if (attempts > kMaxAttempts)
                    bandwidth = true;
                else {
                    ++attempts;
                    retry = true;
                }
            }
        }
        if (retry)
            continue;
        if (bandwidth) {
            // Every step lowers the precision, so the loop ends after precision 12.
            if (reader.GetPrecision() > kLowestPrecision) {
                reader.SetPrecision(reader.GetPrecision() - 1);
                planned = false;
                continue;
            }
            throw attempts > kMaxAttempts ? FailedToExpand : BandwidthTooLow;
        }
        break;
    }
    reader.Seek(startPosition);
    const int64_t words = int64_t(plan.SegmentWords(0)) + plan.SegmentWords(1) + plan.SegmentWords(2) + 1;
    stroke.coded.Reserve(static_cast<size_t>(stroke.coded.Tell() + words * m_profile.wordBytes));
    plan.WriteBlocks(reader, stroke.coded);
    counts.AddRawBytes(std::min(stroke.info.bits, 16) * stroke.info.end / 8);
    m_progress.Merge(counts);
    int32_t w0 = plan.SegmentWords(0), w1 = plan.SegmentWords(1), w2 = plan.SegmentWords(2);
    stroke.code.m_beginWord = 0;
    stroke.code.m_startWord = w0;
    stroke.code.m_loopWord = stroke.settings.m_loopEnabled ? w0 + w1 : w0 + w1 + w2;
    stroke.code.m_endWord = w0 + w1 + w2;
    m_progress.SetCodedBytes(stroke.coded.Flush());
}

void CEncode::Finish(DUzoStream& output)
{
    if (!m_header || !m_tail)
        return;
    int32_t global = 0;
    for (const auto& [id, stroke] : m_strokes) {
        int32_t level = stroke->code.m_level;
        if (std::abs(int64_t(level)) > std::abs(int64_t(global)))
            global = level;
    }
    m_globalLevel = global == 0 ? 1 : global;
    const bool normalise = !(m_input && m_input->m_noNormalize != 0);
    // The gain word depends on the file's level: check every stroke before writing any.
    for (const auto& [id, s] : m_strokes) {
        if (!ComputeStrokeFields(s->settings, s->info, s->code, normalise, m_globalLevel).FitsFields())
            throw SettingOutOfRange;
    }
    // Room for the whole file at once: the coded strokes plus their section fields.
    size_t bytes = static_cast<size_t>(output.Tell()) + static_cast<size_t>(m_header->Flush()) +
                   static_cast<size_t>(m_tail->Flush()) + 65536;
    for (const auto& [id, s] : m_strokes)
        bytes += static_cast<size_t>(s->coded.Flush()) + 1024;
    output.Reserve(bytes);
    output.AppendStream(*m_header);
    for (auto it = m_strokes.rbegin(); it != m_strokes.rend(); ++it) {
        SStrokeEncode& s = *it->second;
        int32_t before = output.Tell();
        CSectionStroke(s.settings, s.info, s.code, s.coded, normalise, m_globalLevel).Write(m_version, m_profile, output);
        m_progress.AddCodedBytes(output.Tell() - before);
    }
    output.AppendStream(*m_tail);
    if (m_version.format == 3 || m_version.format == 4) {
        SSmpFile empty;
        CSectionMeta(m_input ? *m_input : empty).Write(m_version, m_profile, output);
    }
    output.Flush();
    m_strokes.clear();
    m_header.reset();
    m_tail.reset();
}

}  // namespace Kivo::Codec::VR1
