// vask-tool codec encode / decode: one stroke through the sample codec, for checks from
// outside. Input WAV files (16- or 24-bit integer PCM) go through the WAV reader; the
// decoded stroke is written by a minimal 16-bit writer local to this file.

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

using namespace Kivo::Codec;

namespace {

struct SWav {
    int32_t rate = 0;
    int32_t channels = 0;
    int32_t bits = 0;
    std::vector<int32_t> samples;   // interleaved
};

// A stroke's samples sit at 32-bit positions of the sample file: a larger input
// cannot be encoded, and a larger sample file cannot be decoded.
constexpr uint64_t kMaxInputBytes = INT32_MAX;

bool ReadWav(const std::string& path, SWav& wav, std::string& error)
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
    wav.channels = w.GetChannels();
    wav.rate = static_cast<int32_t>(w.GetSampleRate());
    wav.bits = w.GetBitsPerSample();
    if (w.GetFormat() != Kivo::RIFF::FormatCode_kPCM || (wav.bits != 16 && wav.bits != 24) || wav.channels < 1 ||
        wav.channels > 2) {
        error = "only 16- or 24-bit integer PCM, mono or stereo";
        return false;
    }
    // Never more frames than the file's bytes can hold, whatever the size fields say.
    const int64_t frames = std::min<int64_t>(file.GetFrameCount(), int64_t(check.size) / w.GetBlockAlign());
    wav.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(wav.channels));
    // Values at the file's own width, sign-extended.
    const int32_t got = w.ReadInt32(wav.samples.data(), static_cast<int32_t>(frames));
    wav.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(wav.channels));
    return true;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteWav16(const std::string& path, int32_t rate, int32_t channels, const std::vector<int32_t>& samples)
{
    std::vector<uint8_t> b;
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    PutLe(b, 36 + data, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(b, 16, 4);
    PutLe(b, 1, 2);
    PutLe(b, static_cast<uint32_t>(channels), 2);
    PutLe(b, static_cast<uint32_t>(rate), 4);
    PutLe(b, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(b, static_cast<uint32_t>(channels * 2), 2);
    PutLe(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLe(b, data, 4);
    for (int32_t v : samples)
        PutLe(b, static_cast<uint32_t>(v), 2);
    wxString error;
    if (Kivo::FileSystem::WriteFileSafely(wxString::FromUTF8(path), b.data(), b.size(), &error))
        return true;
    std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
    return false;
}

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

int Encode(const VaskTool::Args& args)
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
    SWav wav;
    std::string error;
    if (!ReadWav(files[0], wav, error)) {
        std::fprintf(stderr, "codec encode: %s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    const int32_t ch = stereo ? 2 : 1;
    const size_t frames = wav.samples.size() / static_cast<size_t>(wav.channels);
    CSmpStreamMemory stream;
    int32_t peak = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < ch; ++c) {
            int32_t v = wav.samples[f * static_cast<size_t>(wav.channels) + static_cast<size_t>(std::min(c, wav.channels - 1))];
            stream.Push(v);
            if ((v < 0 ? -int64_t(v) : v) > (peak < 0 ? -int64_t(peak) : peak))
                peak = v;
        }
    }
    SSmpInfo& info = stream.Info();
    info.sampleRate = wav.rate;
    info.channels = ch;
    info.bits = wav.bits;
    info.start = 0;
    info.end = static_cast<int32_t>(frames) * ch;
    info.loopStart = loopA >= 0 ? static_cast<int32_t>(loopA) * ch : 0;
    if (loopB >= 0)
        info.end = static_cast<int32_t>(loopB) * ch;
    info.level = info.peak = peak;

    VR1::SSmpFile file;
    file.m_mainName = L"Tool";
    VR1::SMapZone zone(60);
    zone.m_topNote = 127;
    file.m_map.AddZone(zone);
    VR1::SMapStroke ms;
    ms.m_strokeId = 1;
    file.m_map.AddStroke(ms);
    VR1::SStrokeSettings settings;
    settings.m_strokeId = 1;
    settings.m_rootKey = 60;
    settings.m_loopEnabled = loopA >= 0;

    SEncodeSettings es;
    es.precision = 14;
    es.scalingMode = 2;
    CProgress progress;
    VR1::CEncode encoder(VersionOfFormat(format), es, progress);
    DUzoStreamMemory out;
    try {
        encoder.BuildHeaderSections(file);
        encoder.EncodeStroke(settings, stream);
        const VR1::SStrokeEncode* s = encoder.GetStroke(1);
        std::printf("stroke 1: precision %d, shift %d, words %d\n", s->finalPrecision, s->code.m_shift,
                    s->code.m_endWord);
        encoder.Finish(out);
    } catch (CSmpEncode::EException e) {
        std::fprintf(stderr, "codec encode: Encoding failed: %s\n", EncodeError(e));
        return 1;
    }
    std::vector<uint8_t> bytes = out.ToVector();
    wxString writeError;
    if (!Kivo::FileSystem::WriteFileSafely(wxString::FromUTF8(files[1]), bytes.data(), bytes.size(), &writeError)) {
        std::fprintf(stderr, "codec encode: cannot write %s: %s\n", files[1].c_str(),
                     static_cast<const char*>(writeError.utf8_str()));
        return 1;
    }
    std::printf("%zu bytes\n", bytes.size());
    return 0;
}

int Decode(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool codec decode IN OUT.wav\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    wxString error;
    if (!Kivo::FileSystem::ReadInputFile(wxString::FromUTF8(args[0]), kMaxInputBytes, bytes, error)) {
        std::fprintf(stderr, "codec decode: %s: %s\n", args[0].c_str(), static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    DUzoStreamMemory input;
    input.Adopt(std::move(bytes));
    VR1::SSmpFile file;
    VR1::CDecode decoder(args[0]);
    std::vector<int32_t> all;
    int32_t rate = 0, channels = 0;
    try {
        decoder.ReadHeaderSections(input, file);
        for (const auto& ms : file.m_map.m_strokes) {
            VR1::SStrokeSettings settings;
            CSmpStreamMemory stream;
            decoder.DecodeStroke(ms.m_strokeId, input, settings, stream);
            const SSmpInfo& info = stream.Info();
            std::printf("stroke %d: %d Hz, %d ch, start %d, loop %d, end %d, size %d%s\n", ms.m_strokeId,
                        info.sampleRate, info.channels, info.start, info.loopStart, info.end, stream.GetSize(),
                        settings.m_loopEnabled ? ", looped" : "");
            if (all.empty()) {
                rate = info.sampleRate;
                channels = info.channels;
                // Values come at 14 bits; the WAV holds them at 16.
                for (int32_t i = 0; i < info.end; ++i) {
                    int64_t v = int64_t(*stream.Data(i)) * 4;
                    all.push_back(static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767)));
                }
            }
        }
        decoder.Finish(input, file);
    } catch (CSmpDecode::EException) {
        std::fprintf(stderr, "codec decode: %s: the file or a stroke is unreadable\n", args[0].c_str());
        return 1;
    }
    if (channels == 0) {
        std::fprintf(stderr, "codec decode: no stroke\n");
        return 1;
    }
    if (!WriteWav16(args[1], rate, channels, all)) {
        std::fprintf(stderr, "codec decode: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

VaskTool::CRegister g_encode("codec encode", "--format 1..4 [--stereo] [--loop A B] IN.wav OUT", Encode);
VaskTool::CRegister g_decode("codec decode", "IN OUT.wav", Decode);

}  // namespace
