/*
 * Codes strokes block by block into memory and joins them with header and tail sections into one
 * output. BuildHeaderSections has to run first: it creates a record for each stroke id of the map,
 * which EncodeStroke fills and Finish turns into sections. Stroke sections go out by descending
 * id, either together in Finish or, after StreamTo, as soon as their turn comes. Their gain fields
 * depend on the largest level in the file, so streamed sections use the level known so far and
 * Finish patches the ones that come out different. m_streamMutex covers the done marks, the
 * streamed level and the writer flag, while coding and section writing run outside it.
 */
#include "kivo/codec/Encode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    // Both start at 0, so a silent or empty stream gives peak 0.
    int32_t highest = 0, lowest = 0;
    int32_t chunk[4096];
    for (int32_t at = 0; at < n;) {
        const int32_t got = stream.ReadAt(chunk, std::min<int32_t>(4096, n - at), at);
        // Without this exit a stream shorter than announced would keep the loop at the same
        // position forever.
        if (got <= 0)
            break;
        for (int32_t i = 0; i < got; ++i) {
            highest = std::max(highest, chunk[i]);
            lowest = std::min(lowest, chunk[i]);
        }
        at += got;
    }
    // Widened before negating, because the negative of the lowest 32-bit value does not fit 32
    // bits.
    return -int64_t(lowest) > highest ? lowest : highest;
}

// Part of a file in memory, from a given position on: sections written to it see the
// positions they will have in the file.
class DUzoStreamFrom : public DUzoStream {
public:
    // Starting at the origin makes Tell report file positions from the first byte on.
    explicit DUzoStreamFrom(int32_t origin) : m_origin(origin) { Seek(origin); }
    ~DUzoStreamFrom() override = default;

    int32_t Flush() override
    {
        WriteBack();
        // The end is given as a file position, origin included; Size gives the number of bytes
        // held.
        return m_origin + static_cast<int32_t>(m_data.size());
    }
    void WriteBlock(const uint8_t* bytes, int32_t length, int32_t position) override
    {
        if (position < m_origin || length <= 0)
            return;
        const size_t at = static_cast<size_t>(position - m_origin);
        // Grows only when the block passes the end, so writing back into an earlier field keeps
        // the size. With origin 1000, 4 bytes at position 1010 land at offset 10 and make the size
        // at least 14; a gap before them is filled with zeros.
        if (m_data.size() < at + static_cast<size_t>(length))
            m_data.resize(at + static_cast<size_t>(length));
        std::memcpy(m_data.data() + at, bytes, static_cast<size_t>(length));
    }
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override
    {
        if (position < m_origin || length <= 0)
            return 0;
        const size_t at = static_cast<size_t>(position - m_origin);
        if (at >= m_data.size())
            return 0;
        // A read across the end is cut short, and the caller learns the shorter length from the
        // result.
        const size_t n = std::min(m_data.size() - at, static_cast<size_t>(length));
        std::memcpy(bytes, m_data.data() + at, n);
        return static_cast<int32_t>(n);
    }
    void Reserve(size_t bytes) override { m_data.reserve(bytes); }
    // The content from the origin on (after Flush).
    const uint8_t* Data() const { return m_data.data(); }
    size_t Size() const { return m_data.size(); }

private:
    int32_t m_origin;
    std::vector<uint8_t> m_data;
};

// The gain word (24 bits) and exponent as the stroke section stores them.
void GainFieldBytes(const SStrokeFields& f, uint8_t out[4])
{
    // Highest byte first: gain word 0x123456 becomes 12 34 56. Finish compares and rewrites these
    // four bytes as one unit.
    out[0] = static_cast<uint8_t>(f.gainWord >> 16);
    out[1] = static_cast<uint8_t>(f.gainWord >> 8);
    out[2] = static_cast<uint8_t>(f.gainWord);
    out[3] = static_cast<uint8_t>(f.gainExponent);
}

int32_t LargerLevel(int32_t a, int32_t b)
{
    // On equal magnitudes a stays, so a running maximum that starts at 0 gives way to the first
    // level that is not 0. The sign is kept, and the widening lets the lowest 32-bit value have a
    // magnitude.
    return std::abs(int64_t(b)) > std::abs(int64_t(a)) ? b : a;
}

}  // namespace

// The progress object is held by reference and must outlive the encoder.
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
    // Keyed by id, so an id listed twice in the map still gets one record and one section.
    for (const SMapStroke& s : m_input->m_map.m_strokes)
        m_strokes[s.m_strokeId] = std::make_unique<SStrokeEncode>();
    m_header = std::make_unique<DUzoStreamMemory>();
    // Sections that follow the strokes in the file wait here, since their position is known only
    // once all strokes are coded.
    m_tail = std::make_unique<DUzoStreamMemory>();
}

void CEncode::BuildHeaderSections(SSmpFile& input)
{
    // The pointer is read again by EncodeStroke and Finish, so the input has to stay alive and in
    // place until Finish is done.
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

// Calls may overlap only for different ids, because each fills its own record without the lock.
// The map itself is just looked up here and must not be rebuilt meanwhile.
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
    // An empty code and level 1 are enough here, as only the rate is taken from the result.
    SStrokeFields fields = ComputeStrokeFields(settings, info, probe, false, 1);
    if (fields.rate > 0xFFFF)
        throw SettingOutOfRange;

    int32_t peak = info.peak;
    if (scalingMode == 2) {
        // Never trust a peak smaller than what the stream holds.
        int32_t held = MeasurePeak(stream, info.end);
        // Widths are compared, not values: a held peak that is larger but has the same SignedWidth
        // leaves info.peak in force.
        if (SignedWidth(held) > SignedWidth(peak))
            peak = held;
    }
    CSmpReader reader(stream, m_precision, scalingMode, peak);
    stroke.settings = settings;
    stroke.info = info;
    stroke.code = SStrokeCode{};
    const int32_t p = m_precision;
    int64_t level = info.level;
    // Moves the level from the stream's bit depth to the requested precision: at 24 bits and
    // precision 16, 0x400000 >> 8 gives 0x4000, and from 16 to 24 bits the shift goes the other
    // way. The caps keep the shift counts valid for 64 bits. The clamp below then holds the result
    // within signed 24 bits.
    level = p < info.bits ? level >> std::min(info.bits - p, 63) : level << std::min(p - info.bits, 31);
    stroke.code.m_level = static_cast<int32_t>(std::clamp<int64_t>(level, -0x800000, 0x7FFFFF));
    EncodeStrokeSegments(stroke, reader);
    // Shift and precision are read after coding, since EncodeStrokeSegments may have lowered the
    // reader's precision.
    stroke.code.m_shift = reader.GetShift();
    stroke.finalPrecision = reader.GetPrecision();

    std::unique_lock<std::mutex> lock(m_streamMutex);
    // Mark and level are set under the lock before looking for ready strokes, so this stroke can
    // go out at once, or be found by a thread already writing when it next takes the lock.
    stroke.codedDone = true;
    m_streamLevel = LargerLevel(m_streamLevel, stroke.code.m_level);
    WriteReadyStrokes(lock);
}

void CEncode::StreamTo(DUzoStream& output)
{
    if (!m_header || !m_tail)
        return;
    std::unique_lock<std::mutex> lock(m_streamMutex);
    WaitForWriter(lock);
    m_stream = &output;
    m_fileOrder.clear();
    // Descending ids, the same order Finish uses when nothing is streamed.
    for (auto it = m_strokes.rbegin(); it != m_strokes.rend(); ++it)
        m_fileOrder.push_back(it->first);
    m_streamed = 0;
    m_streamLevel = 0;
    // The lock is still held, so no stroke section can get ahead of the header. Strokes coded
    // before this call are written right after it.
    output.AppendStream(*m_header);
    WriteReadyStrokes(lock);
}

void CEncode::StopStreaming()
{
    std::unique_lock<std::mutex> lock(m_streamMutex);
    // Cleared before waiting: the writer checks it after each section and stops there, instead of
    // going on through every stroke that is ready.
    m_stream = nullptr;
    WaitForWriter(lock);
}

void CEncode::WaitForWriter(std::unique_lock<std::mutex>& lock)
{
    m_writerDone.wait(lock, [this] { return !m_writing; });
}

void CEncode::WriteReadyStrokes(std::unique_lock<std::mutex>& lock)
{
    if (m_writing)
        return;
    m_writing = true;
    // Clears the mark with the lock held, also when a write throws.
    struct SWriterMark {
        CEncode& coder;
        std::unique_lock<std::mutex>& lock;
        ~SWriterMark()
        {
            if (!lock.owns_lock())
                lock.lock();
            coder.m_writing = false;
            coder.m_writerDone.notify_all();
        }
    } mark{*this, lock};
    while (m_stream && m_streamed < m_fileOrder.size()) {
        SStrokeEncode& s = *m_strokes[m_fileOrder[m_streamed]];
        // Returns with the lock held, so the writer flag is cleared before another thread can mark
        // its stroke done. That thread then becomes the writer itself, and no ready stroke is left
        // behind.
        if (!s.codedDone)
            return;
        // Only the writer touches the output and the strokes it takes; the coding threads
        // that end meanwhile only mark their strokes.
        DUzoStream& output = *m_stream;
        // Copied before unlocking, because other threads may raise the level during the write. A
        // silent file so far counts as level 1, as in Finish.
        const int32_t level = m_streamLevel == 0 ? 1 : m_streamLevel;
        lock.unlock();
        WriteStrokeSection(s, output, level);
        lock.lock();
        ++m_streamed;
    }
}

void CEncode::WriteStrokeSection(SStrokeEncode& s, DUzoStream& output, int32_t globalLevel)
{
    // Built in memory first: the section's length is filled in after its body, and the
    // output takes its bytes in order.
    DUzoStreamFrom section(output.Tell());
    section.Reserve(static_cast<size_t>(s.coded.Flush()) + 1024);
    CSectionStroke writer(s.settings, s.info, s.code, s.coded, Normalises(), globalLevel);
    writer.Write(m_version, m_profile, section);
    section.Flush();
    output.WriteBytes(section.Data(), section.Size());
    m_progress.AddCodedBytes(static_cast<int32_t>(section.Size()));
    // A position in the file, because the section was built from the output's position on. The
    // bytes kept next to it let Finish see whether the final level changes them.
    s.gainFieldPosition = writer.GainFieldPosition();
    GainFieldBytes(ComputeStrokeFields(s.settings, s.info, s.code, Normalises(), globalLevel), s.gainFields);
    s.written = true;
    // The coded words are in the output now.
    s.coded.Adopt({});
}

// Plans the blocks and repeats until all three segments are accepted. Result 1 lowers the
// precision by one and sets the segments up afresh; result 2 expands the segment, where the
// profile allows it, and plans again with the segments as expanded. A result 2 that cannot be
// expanded is accepted as it is.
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
        // Stops at the first segment that asks for a change, since the blocks must be planned
        // again anyway.
        for (int32_t i = 0; i < 3 && !bandwidth && !retry; ++i) {
            int32_t r = plan.AnalyzeSegment(i);
            if (r == 1) {
                bandwidth = true;
            } else if (r == 2 && m_profile.expandable[i] && plan.ExpandSegment(i) != 0) {
                plan.AddRepetition();
                // Each expansion round counts twice, here and after PlanBlocks, so the checks see
                // 1, 3, 5 and so on. The 26th round sees 51 and gives up expanding, which lowers
                // the precision instead; the count then restarts at 0.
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
            // At the lowest precision the count tells the causes apart: above the limit the
            // expansions ran out, otherwise the bandwidth was refused.
            throw attempts > kMaxAttempts ? FailedToExpand : BandwidthTooLow;
        }
        break;
    }
    // Planning has consumed the reader, so it goes back to the start before the blocks are
    // written.
    reader.Seek(startPosition);
    const int64_t words = int64_t(plan.SegmentWords(0)) + plan.SegmentWords(1) + plan.SegmentWords(2) + 1;
    stroke.coded.Reserve(static_cast<size_t>(stroke.coded.Tell() + words * m_profile.wordBytes));
    plan.WriteBlocks(reader, stroke.coded);
    // Depths above 16 bits count as 16: a 24-bit stroke with end 44100 adds 16 * 44100 / 8 = 88200
    // bytes.
    counts.AddRawBytes(std::min(stroke.info.bits, 16) * stroke.info.end / 8);
    m_progress.Merge(counts);
    int32_t w0 = plan.SegmentWords(0), w1 = plan.SegmentWords(1), w2 = plan.SegmentWords(2);
    stroke.code.m_beginWord = 0;
    stroke.code.m_startWord = w0;
    // With 10, 200 and 50 words the loop word is 210 and the end word 260. Without a loop both are
    // 260.
    stroke.code.m_loopWord = stroke.settings.m_loopEnabled ? w0 + w1 : w0 + w1 + w2;
    stroke.code.m_endWord = w0 + w1 + w2;
    m_progress.SetCodedBytes(stroke.coded.Flush());
}

// All EncodeStroke calls must have returned, since the records are read and then cleared here.
// Before BuildHeaderSections, or a second time, it does nothing.
void CEncode::Finish(DUzoStream& output)
{
    if (!m_header || !m_tail)
        return;
    std::unique_lock<std::mutex> lock(m_streamMutex);
    WaitForWriter(lock);
    int32_t global = 0;
    for (const auto& [id, stroke] : m_strokes)
        global = LargerLevel(global, stroke->code.m_level);
    m_globalLevel = global == 0 ? 1 : global;
    const bool normalise = Normalises();
    // The gain word depends on the file's level: check every stroke before writing any.
    for (const auto& [id, s] : m_strokes) {
        if (!ComputeStrokeFields(s->settings, s->info, s->code, normalise, m_globalLevel).FitsFields())
            throw SettingOutOfRange;
    }
    // Streaming is completed only when this is the very stream given to StreamTo; any other output
    // gets the whole file.
    if (m_stream == &output) {
        // The header and the strokes coded in file order are written: add the others and
        // correct the gain fields written with a smaller level than the file's.
        for (; m_streamed < m_fileOrder.size(); ++m_streamed)
            WriteStrokeSection(*m_strokes[m_fileOrder[m_streamed]], output, m_globalLevel);
        for (const auto& [id, s] : m_strokes) {
            uint8_t fields[4];
            GainFieldBytes(ComputeStrokeFields(s->settings, s->info, s->code, normalise, m_globalLevel), fields);
            // A section streamed while the largest level was 3000 has to change if a later stroke
            // reached 9000 and its four bytes differ. Sections written in the loop above already
            // used the final level and compare equal.
            if (s->written && std::memcmp(fields, s->gainFields, 4) != 0)
                output.Rewrite(s->gainFieldPosition, s->gainFields, fields, 4);
        }
        m_stream = nullptr;
        // Starts at the output's position, so the tail sections see their real file positions.
        DUzoStreamFrom rest(output.Tell());
        rest.AppendStream(*m_tail);
        if (m_version.format == 3 || m_version.format == 4) {
            SSmpFile empty;
            CSectionMeta(m_input ? *m_input : empty).Write(m_version, m_profile, rest);
        }
        rest.Flush();
        output.WriteBytes(rest.Data(), rest.Size());
    } else {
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
            CSectionStroke(s.settings, s.info, s.code, s.coded, normalise, m_globalLevel)
                .Write(m_version, m_profile, output);
            m_progress.AddCodedBytes(output.Tell() - before);
        }
        output.AppendStream(*m_tail);
        if (m_version.format == 3 || m_version.format == 4) {
            SSmpFile empty;
            CSectionMeta(m_input ? *m_input : empty).Write(m_version, m_profile, output);
        }
    }
    output.Flush();
    // The records go away here, so GetStroke results must be used before Finish; GlobalLevel stays
    // readable.
    m_strokes.clear();
    m_header.reset();
    m_tail.reset();
}

}  // namespace Kivo::Codec::VR1
