// vask-tool codec encode / decode: one stroke through the sample codec, for checks from
// outside. Input WAV files (16- or 24-bit integer PCM) go through the WAV reader straight
// into the coder's stream; the sample file is read and written where it lies on disk, and
// the decoded stroke goes out through the 16-bit WAV writer a block at a time.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kivo/codec/Decode.h"
#include "kivo/codec/Encode.h"
#include "kivo/codec/Progress.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/UzoStream.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/riff/WaveFile.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/Wav16Writer.h"

namespace {

using namespace Kivo::Codec;

// A stroke's samples sit at 32-bit positions of the sample file: a larger input
// cannot be encoded, and a larger sample file cannot be decoded.
constexpr uint64_t kMaxInputBytes = INT32_MAX;

// Reads the WAV into the stream as the coder takes it: `channels` per frame (the first
// channel repeated or kept alone), values at the file's own width; level and peak set.
bool ReadWav(const std::string& path, int32_t channels, CSmpStreamMemory& stream, std::string& error)
{
    const wxString name = wxString::FromUTF8(path);
    const auto check = Kivo::FileSystem::CheckInputFile(name, kMaxInputBytes);
    if (check.result != Kivo::FileSystem::EInputFile::kOk) {
        error = Kivo::FileSystem::DescribeInputFile(check, kMaxInputBytes).utf8_string();
        return false;
    }
    Kivo::RIFF::CWaveFile file(name, "rb");
    if (!file.IsOk()) {
        error = file.GetErrorText().utf8_string();
        return false;
    }
    Kivo::RIFF::CWave& w = *file.GetWave();
    const int32_t fileChannels = w.GetChannels();
    const int32_t bits = w.GetBitsPerSample();
    if (w.GetFormat() != Kivo::RIFF::FormatCode_kPCM || (bits != 16 && bits != 24) || fileChannels < 1 ||
        fileChannels > 2) {
        error = "only 16- or 24-bit integer PCM, mono or stereo";
        return false;
    }
    // Never more frames than the file's bytes can hold, whatever the size fields say.
    const int64_t frames = std::min<int64_t>(file.GetFrameCount(), int64_t(check.size) / w.GetBlockAlign());
    stream.Reserve(static_cast<int32_t>(std::min<int64_t>(frames * channels, INT32_MAX)));
    constexpr int32_t kBlock = 16384;
    std::vector<int32_t> block(static_cast<size_t>(kBlock) * static_cast<size_t>(fileChannels));
    std::vector<int32_t> values(static_cast<size_t>(kBlock) * static_cast<size_t>(channels));
    // The peak is the first value of the largest magnitude.
    int32_t peak = 0;
    const auto magnitude = [](int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); };
    for (int64_t done = 0; done < frames;) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(kBlock, frames - done));
        const int32_t got = w.ReadInt32(block.data(), want);
        if (got <= 0)
            break;
        // The file's frames as they are, or each frame's first channel repeated or kept alone.
        const int32_t* taken = block.data();
        const size_t count = static_cast<size_t>(got) * static_cast<size_t>(channels);
        if (channels != fileChannels) {
            size_t k = 0;
            for (int32_t f = 0; f < got; ++f)
                for (int32_t c = 0; c < channels; ++c)
                    values[k++] = block[static_cast<size_t>(f) * static_cast<size_t>(fileChannels) +
                                        static_cast<size_t>(std::min(c, fileChannels - 1))];
            taken = values.data();
        }
        // The block's range in 32 bits (a loop the compiler vectorises), then its largest magnitude.
        int32_t highest = 0, lowest = 0;
        for (size_t i = 0; i < count; ++i) {
            highest = std::max(highest, taken[i]);
            lowest = std::min(lowest, taken[i]);
        }
        const int64_t most = std::max(int64_t(highest), -int64_t(lowest));
        if (most > magnitude(peak))
            peak = *std::find_if(taken, taken + count, [&](int32_t v) { return magnitude(v) == most; });
        stream.Write(taken, static_cast<int32_t>(count));
        done += got;
        if (got < want)
            break;
    }
    SSmpInfo& info = stream.Info();
    info.sampleRate = static_cast<int32_t>(w.GetSampleRate());
    info.channels = channels;
    info.bits = bits;
    info.level = info.peak = peak;
    return true;
}

// The sample file being written, straight to the file layer (write-only).
class DUzoFileOutput : public DUzoStream {
public:
    explicit DUzoFileOutput(Kivo::FileSystem::COutputFile& file) : m_file(file) {}
    ~DUzoFileOutput() override = default;

    // Writes the window back; the file's length.
    int32_t Flush() override
    {
        WriteBack();
        return static_cast<int32_t>(m_size);
    }
    void WriteBlock(const uint8_t* bytes, int32_t length, int32_t position) override
    {
        if (m_file.HasFailed() || length <= 0)
            return;
        if (position != m_file.Tell() && m_file.Seek(position) < 0)
            return;
        if (!m_file.Write(bytes, static_cast<size_t>(length)))
            return;
        m_size = std::max(m_size, m_file.Tell());
    }
    int32_t ReadBlock(int32_t, int32_t, uint8_t*) override { return 0; }

private:
    Kivo::FileSystem::COutputFile& m_file;
    int64_t m_size = 0;
};

// The sample file being decoded, read from disk as the decoder moves through it; the
// length checked before opening bounds it.
class DUzoFileInput : public DUzoStream {
public:
    DUzoFileInput(std::FILE* file, int64_t size) : m_file(file), m_size(size) {}
    ~DUzoFileInput() override = default;

    int32_t Flush() override { return static_cast<int32_t>(m_size); }
    void WriteBlock(const uint8_t*, int32_t, int32_t) override {}
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override
    {
        if (!m_file || position < 0 || position >= m_size || length <= 0)
            return 0;
        const size_t n = static_cast<size_t>(std::min<int64_t>(length, m_size - position));
        if (position != m_at && ::fseeko(m_file, position, SEEK_SET) != 0) {
            m_at = -1;
            return 0;
        }
        const size_t got = std::fread(bytes, 1, n, m_file);
        m_at = got == n ? int64_t(position) + int64_t(got) : -1;
        if (got != n)
            std::clearerr(m_file);
        return static_cast<int32_t>(got);
    }

private:
    std::FILE* m_file;
    int64_t m_size;
    int64_t m_at = 0;
};

// Closes the file when it goes.
struct SFileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, SFileCloser>;

CodecVersion VersionOfFormat(int format)
{
    switch (format) {
    case 1: return {1, 0, 1, 0};
    case 2: return {2, 0, 1, 0};
    case 3: return {3, 0, 2, 12};
    default: return {4, 0, 2, 5};
    }
}

const char* EncodeError(int e)
{
    switch (e) {
    case CSmpEncode::FailedToExpand: return "failed to expand the loop";
    case CSmpEncode::BandwidthTooLow: return "bandwidth too low";
    case CSmpEncode::InvalidLoopSettings: return "Invalid loop settings";
    case CSmpEncode::StartTooShort: return "region before the start point too short";
    case CSmpEncode::SettingOutOfRange: return "playback rate or gain out of range";
    default: return "internal error";
    }
}

int CodecEncode(const VaskTool::Args& args)
{
    int format = 4;
    bool stereo = false;
    long loopA = -1, loopB = -1;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size())
            format = std::atoi(args[++i].c_str());
        else if (args[i] == "--stereo")
            stereo = true;
        else if (args[i] == "--loop" && i + 2 < args.size()) {
            loopA = std::atol(args[++i].c_str());
            loopB = std::atol(args[++i].c_str());
        } else
            files.push_back(args[i]);
    }
    if (files.size() != 2 || format < 1 || format > 4) {
        std::fprintf(stderr, "usage: vask-tool codec encode --format 1..4 [--stereo] [--loop A B] IN.wav OUT\n");
        return 2;
    }
    const int32_t ch = stereo ? 2 : 1;
    CSmpStreamMemory stream;
    std::string error;
    if (!ReadWav(files[0], ch, stream, error)) {
        std::fprintf(stderr, "codec encode: %s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    const int32_t frames = stream.GetSize() / ch;
    SSmpInfo& info = stream.Info();
    info.start = 0;
    info.end = frames * ch;
    info.loopStart = loopA >= 0 ? static_cast<int32_t>(loopA) * ch : 0;
    if (loopB >= 0)
        info.end = static_cast<int32_t>(loopB) * ch;

    VR1::SSmpFile instrument;
    instrument.m_mainName = L"Tool";
    VR1::SMapZone zone(60);
    zone.m_topNote = 127;
    instrument.m_map.AddZone(zone);
    VR1::SMapStroke ms;
    ms.m_strokeId = 1;
    instrument.m_map.AddStroke(ms);
    VR1::SStrokeSettings settings;
    settings.m_strokeId = 1;
    settings.m_rootKey = 60;
    settings.m_loopEnabled = loopA >= 0;

    SEncodeSettings es;
    es.precision = 14;
    es.scalingMode = 2;
    CProgress progress;
    VR1::CEncode encoder(VersionOfFormat(format), es, progress);
    // The file is written where it will lie, beside the target, and replaces it when complete.
    const wxString targetName = wxString::FromUTF8(files[1]);
    Kivo::FileSystem::CSafeWrite target(targetName);
    if (!target.IsOk() || !target.Output().IsOpen()) {
        const wxString reason = target.IsOk() ? target.Output().GetErrorText() : target.GetErrorText();
        std::fprintf(stderr, "codec encode: cannot write %s: %s\n", files[1].c_str(),
                     static_cast<const char*>(reason.utf8_str()));
        return 1;
    }
    DUzoFileOutput out(target.Output());
    try {
        encoder.BuildHeaderSections(instrument);
        encoder.EncodeStroke(settings, stream);
        const VR1::SStrokeEncode* s = encoder.GetStroke(1);
        std::printf("stroke 1: precision %d, shift %d, words %d\n", s->finalPrecision, s->code.m_shift,
                    s->code.m_endWord);
        encoder.Finish(out);
    } catch (CSmpEncode::EException e) {
        std::fprintf(stderr, "codec encode: Encoding failed: %s\n", EncodeError(e));
        return 1;
    }
    const int32_t bytes = out.Flush();
    if (!target.Commit()) {
        const wxString reason = target.Output().HasFailed() ? target.Output().GetErrorText() : target.GetErrorText();
        std::fprintf(stderr, "codec encode: cannot write %s: %s\n", files[1].c_str(),
                     static_cast<const char*>(reason.utf8_str()));
        return 1;
    }
    std::printf("%d bytes\n", bytes);
    return 0;
}

int CodecDecode(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool codec decode IN OUT.wav\n");
        return 2;
    }
    const wxString name = wxString::FromUTF8(args[0]);
    const auto check = Kivo::FileSystem::CheckInputFile(name, kMaxInputBytes);
    FilePtr in(check.result == Kivo::FileSystem::EInputFile::kOk ? std::fopen(name.fn_str(), "rb") : nullptr);
    if (!in) {
        const wxString error = check.result != Kivo::FileSystem::EInputFile::kOk
                                   ? Kivo::FileSystem::DescribeInputFile(check, kMaxInputBytes)
                                   : wxString::Format("Could not open file: %s", std::strerror(errno));
        std::fprintf(stderr, "codec decode: %s: %s\n", args[0].c_str(), static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    // The size checked above is what is read; a file that grows meanwhile is cut there.
    DUzoFileInput input(in.get(), static_cast<int64_t>(check.size));
    VR1::SSmpFile file;
    VR1::CDecode decoder(args[0]);
    // The first stroke with samples is the one written out.
    std::unique_ptr<CSmpStreamMemory> first;
    try {
        decoder.ReadHeaderSections(input, file);
        for (const auto& ms : file.m_map.m_strokes) {
            VR1::SStrokeSettings settings;
            auto stream = std::make_unique<CSmpStreamMemory>();
            decoder.DecodeStroke(ms.m_strokeId, input, settings, *stream);
            const SSmpInfo& info = stream->Info();
            std::printf("stroke %d: %d Hz, %d ch, start %d, loop %d, end %d, size %d%s\n", ms.m_strokeId,
                        info.sampleRate, info.channels, info.start, info.loopStart, info.end, stream->GetSize(),
                        settings.m_loopEnabled ? ", looped" : "");
            if (!first || first->Info().end <= 0)
                first = std::move(stream);
        }
        decoder.Finish(input, file);
    } catch (CSmpDecode::EException) {
        std::fprintf(stderr, "codec decode: %s: the file or a stroke is unreadable\n", args[0].c_str());
        return 1;
    }
    if (!first || first->Info().channels == 0) {
        std::fprintf(stderr, "codec decode: no stroke\n");
        return 1;
    }
    const SSmpInfo& info = first->Info();
    // Values come at 14 bits; the WAV holds them at 16.
    const size_t count = static_cast<size_t>(std::max(0, std::min(info.end, first->GetSize())));
    // Written beside the target and renamed over it when complete.
    Kivo::FileSystem::CSafeWrite target(wxString::FromUTF8(args[1]));
    if (!target.IsOk() ||
        !VaskTool::WriteWav16(target.Output(), info.sampleRate, info.channels, first->Data(0), count, 4) ||
        !target.Commit()) {
        const wxString reason = !target.GetErrorText().empty() ? target.GetErrorText()
                                : target.Output().HasFailed()
                                    ? "cannot write " + target.GetTarget() + ": " + target.Output().GetErrorText()
                                    : "cannot write " + target.GetTarget();
        std::fprintf(stderr, "codec decode: %s\n", static_cast<const char*>(reason.utf8_str()));
        return 1;
    }
    return 0;
}

VaskTool::CRegister codecEncode("codec encode", "--format 1..4 [--stereo] [--loop A B] IN.wav OUT", CodecEncode);
VaskTool::CRegister codecDecode("codec decode", "IN OUT.wav", CodecDecode);

}  // namespace
