// The audio importer's format check, silence gate, margins and sample limits.
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "import/AudioFile.h"
#include "import/AudioFileCheck.h"
#include "import/ImporterAudio.h"
#include "kivo/app/UserPrompt.h"
#include "project/AudioFileProbe.h"
#include "project/StrokeLoop.h"

namespace {

bool IsAcceptedRate(uint32_t rate)
{
    return rate == 44100 || rate == 48000 || rate == 96000;
}

bool IsAcceptedDepth(int bits)
{
    return bits == 24 || bits == 16 || bits == 32;
}

// Reads of the silence gate: one block of interleaved samples at a time.
struct SGateBlock {
    int32_t m_loudPosition = -1;  // index in the block of the first loud frame, or -1
    // Set when a sample lies above half the threshold without exceeding it. It keeps an open sound
    // open but never starts one.
    bool m_middling = false;
};

// Reads a block up to its first loud frame, in which any channel may be the loud one. The flag for
// middling samples then covers only what came before, which is enough because FindSounds looks at
// the loud position first.
SGateBlock ScanGateBlock(const int32_t* samples, int32_t frames, int channels, int64_t loud, int64_t half)
{
    SGateBlock result;
    for (int32_t f = 0; f < frames && result.m_loudPosition < 0; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Widened before taking the absolute value, since the magnitude of the lowest 32-bit
            // sample does not fit in 32 bits.
            const int64_t v = std::llabs(int64_t(samples[size_t(f) * size_t(channels) + size_t(c)]));
            if (v > loud)
                result.m_loudPosition = f;
            else if (v > half)
                result.m_middling = true;
        }
    }
    return result;
}

}  // namespace

bool CImporterAudio::CheckFormat(const wxString& path) const
{
    CAudioFile file(path);
    if (!file.IsOk()) {
        RefuseAudioFile(m_progress, path, Project::kNotAudioReason,
                        wxString::Format("Unable to open %s.", path), "Unable to open audio file");
        return false;
    }
    wxString text = wxString::Format("Format of %s is not supported:", wxFileName(path).GetFullName());
    wxString reasons;  // for the run's summary, "; " between them
    // Each failed test adds its reason instead of returning, so a file wrong in both rate and
    // depth is refused once with both named.
    auto reason = [&reasons](const wxString& r) { reasons += (reasons.empty() ? "" : "; ") + r; };
    if (!IsAcceptedRate(file.GetSampleRate())) {
        text += wxString::Format("\nSample rate is %d Hz\n\nThe supported sample rates are %s.",
                                 int(file.GetSampleRate()), wxString::Format("%d, %d and %d Hz", 44100, 48000, 96000));
        reason(wxString::Format("a sample rate of %d Hz is not supported: use 44100, 48000 or 96000 Hz",
                                     int(file.GetSampleRate())));
    }
    if (!IsAcceptedDepth(file.GetBitsPerSample())) {
        text += wxString::Format("\nBit depth is %d bit.\n\nThe supported bit depths are %d, %d and %d bit.",
                                 file.GetBitsPerSample(), 24, 16, 32);
        reason(wxString::Format("%d-bit samples are not supported: use 16, 24 or 32 bits",
                                     file.GetBitsPerSample()));
    }
    // The engine renders one or two channels only.
    if (file.GetChannels() != 1 && file.GetChannels() != 2) {
        text += wxString::Format("\nChannel count is %d.\n\nThe supported channel counts are 1 and 2.",
                                 file.GetChannels());
        reason(wxString::Format("%d channels are not supported: use mono or stereo", file.GetChannels()));
    }
    if (!reasons.empty()) {
        // The message box appears only when there is no progress sink or the sink answers false,
        // so a sink that takes the refusal keeps the run free of dialogs.
        if (!m_progress || !m_progress->OnFileRefused(path, reasons))
            Kivo::GetUserPrompt().MessageBox(text, "Unsupported Audio File Format", wxOK | wxICON_ERROR);
        return false;
    }
    // A header that claims more audio than the file holds opens, but reads come up short.
    const wxString problem = DescribeAudioFileProblem(path);
    if (!problem.empty()) {
        RefuseAudioFile(m_progress, path, problem, wxString::Format("Unable to import %s: %s.", path, problem),
                        "Unable to open audio file");
        return false;
    }
    return true;
}

// Walks the file once with two levels: a sample above the threshold opens a sound, and only blocks
// wholly at or below half of it count towards closing. Begin and end are left for AddMargins.
void CImporterAudio::FindSounds(CAudioFile& file, int32_t mode, std::vector<SImportSegment>& segments) const
{
    if (!file.IsOk())
        return;
    const int channels = std::max(1, file.GetChannels());
    const int32_t frames = file.GetFrameCount();
    // 12.5 ms, for example 551 frames at 44100 Hz. The lower bound of 1 keeps the division for the
    // read count valid, and the upper bound keeps the buffer no longer than the file.
    const int32_t block = std::clamp(int32_t(double(file.GetSampleRate()) * 0.0125), 1, std::max(1, frames));
    const double fullScale = std::ldexp(1.0, std::clamp(file.GetBitsPerSample(), 1, 32) - 1);
    // 64-bit: a threshold at or above 0 dBFS on a 32-bit file reaches 2^31 and beyond.
    const int64_t loud = int64_t(std::pow(10.0, double(m_settings.m_thresholdDb) / 20.0) * fullScale);
    const int64_t half = loud >> 1;
    const bool single = mode == int32_t(EImportMode::kSingle);
    std::vector<int32_t> buffer(size_t(block) * size_t(channels));
    bool inSound = false;
    int quiet = 0;
    int64_t onset = 0, end = 0, position = 0;
    bool found = false;
    auto complete = [&](int64_t stop) {
        SImportSegment s;
        s.m_path = file.GetFileName();
        s.m_start = double(onset);
        s.m_stop = double(stop);
        segments.push_back(s);
        inSound = false;
        found = true;
    };
    file.SeekFrame(0);
    // One read more for the remainder and one past the end: 1000 frames in blocks of 551 read as
    // 551, 449 and 0. An empty read scans as quiet.
    const int64_t reads = int64_t(frames) / block + 2;
    for (int64_t i = 0; i < reads && !(single && found); ++i) {
        const int32_t n = std::max(0, file.ReadInt32(buffer.data(), block));
        const SGateBlock b = ScanGateBlock(buffer.data(), n, channels, loud, half);
        if (b.m_loudPosition >= 0) {
            if (!inSound) {
                inSound = true;
                // The onset is exact to the frame, while the stop falls on a block boundary or the
                // file's end.
                onset = std::max<int64_t>(0, position + b.m_loudPosition);
            }
            // Only a loud block resets the count. A middling one leaves it alone, so quiet,
            // middling, quiet still closes the sound, with its stop after the first quiet block.
            quiet = 0;
        } else if (!b.m_middling && inSound) {
            // The stop is fixed at the end of the first quiet block, so the sound keeps up to 12.5
            // ms of its decay and the second block only confirms the silence.
            if (quiet == 0)
                end = std::min<int64_t>(frames, position + n);
            if (++quiet >= 2)
                complete(end);
        }
        position += n;
    }
    // A sound still open here runs to the last frame, even when one quiet block has already been
    // counted.
    if (inSound && !(single && found))
        complete(frames);
    // Only single mode falls back to the whole file; in other modes a file without a loud sample
    // appends nothing.
    if (single && !found && frames > 0) {
        SImportSegment s;
        s.m_path = file.GetFileName();
        s.m_stop = double(frames);
        segments.push_back(s);
    }
}

// Takes two passes because a segment's end depends on the begin of the next one, which must be
// final first. The segments must be in file order and have their start and stop set.
void CImporterAudio::AddMargins(CAudioFile& file, std::vector<SImportSegment>& segments) const
{
    const double rate = double(file.GetSampleRate());
    const double frames = double(file.GetFrameCount());
    // At 44100 Hz the pre-roll is 4410 frames and the tail 22050; an exact cut has neither.
    const double pre = m_settings.m_exactCut ? 0.0 : double(int32_t(rate * 0.1));
    const double tail = m_settings.m_exactCut ? 0.0 : double(int32_t(rate * 0.5));
    const bool continuous = m_settings.m_continuous == 1;
    // A segment never begins before the previous one's stop (one frame after it when the
    // samples run on), so close sounds keep begin <= start <= stop <= end without overlap.
    for (size_t i = 0; i < segments.size(); ++i) {
        SImportSegment& s = segments[i];
        double begin = std::max(0.0, s.m_start - pre);
        if (i > 0)
            begin = std::max(begin, segments[i - 1].m_stop + (continuous ? 1.0 : 0.0));
        // The previous stop may lie past this start when segments overlap; the start then wins, so
        // begin never follows it.
        s.m_begin = std::min(begin, s.m_start);
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        SImportSegment& s = segments[i];
        const bool last = i + 1 == segments.size();
        // Continuous samples ignore the tail and run to the frame before the next begin. With a
        // stop at 50000 and the next start at 60000 (44100 Hz), the next begin is 55590, so this
        // end is 55589; otherwise the tail is cut at 55590.
        if (continuous)
            s.m_end = last ? frames : segments[i + 1].m_begin - 1.0;
        else
            s.m_end = std::min(s.m_stop + tail, last ? frames : segments[i + 1].m_begin);
        s.m_end = std::max(s.m_end, s.m_stop);
    }
}

// Changes the span in place, also when it then refuses the sample, so a caller must not reuse the
// span after a failure as if it were untouched.
int32_t CImporterAudio::LimitSample(CAudioFile& file, SSampleSpan& span, bool capLoopStart, SSampleLoop& loop) const
{
    const double rate = double(file.GetSampleRate());
    const double excess = (span.m_stop - span.m_start) - rate * 60.0;
    // Stop and end move by the same amount, so the tail keeps its length: a 70 s sound loses 10 s
    // from both.
    if (excess > 0.0) {
        span.m_stop -= excess;
        span.m_end -= excess;
    }
    // Measured to the end, not the stop, so the tail counts towards the limits below. It is not
    // covered by the 60 s cut.
    const double length = span.m_end - span.m_start;
    const Project::SStopAndLoop placed =
        Project::NewStopAndLoop(span.m_start, span.m_stop, span.m_end, double(m_settings.m_loopLengthPercent),
                                capLoopStart ? rate : std::numeric_limits<double>::infinity());
    span.m_stop = placed.stop;
    loop.m_start = placed.loopStart;
    loop.m_length = placed.loopLength;
    const double mib = double(std::max(1, file.GetChannels())) * length * 4.0 / 1048576.0;
    // The comparisons are negated so that a NaN fails them and is refused too. The size counts 4
    // bytes per sample and channel, whatever the file's bit depth.
    if (!(length > rate * 0.005) || !(mib < 256.0) || !(loop.m_length > 0.0))
        return kImportTooLarge;
    const int channels = std::max(1, file.GetChannels());
    std::vector<float> peaks(size_t(2 * channels), 0.0f);
    loop.m_peak = 0.0f;
    // The peak covers begin to end, pre-roll and tail included. It stays 0 when the seek fails,
    // and the sample is still accepted.
    if (file.SeekFrame(int32_t(span.m_begin))) {
        file.GetPeaks(peaks.data(), int32_t(span.m_end - span.m_begin));
        for (float p : peaks)
            loop.m_peak = std::max(loop.m_peak, std::fabs(p));
    }
    return kImportSuccess;
}
