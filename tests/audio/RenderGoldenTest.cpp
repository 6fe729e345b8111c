// Bit-exact checksums of fixed strokes rendered through the whole chain, so that any change
// to the frames a stroke renders (not only a large one) is caught.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "FakeProject.h"
#include "audio/AStroke.h"
#include "audio/MediaBufferCache.h"
#include "audio/MediaSource.h"
#include "kivo/riff/WaveFile.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NumberedName.h"

using namespace NAudio;
using VaskTest::CFakeProject;
using VaskTest::CMemoryMedia;
using VaskTest::MakeSignal;

namespace {

// FNV-1a over the bit patterns of the frames.
uint64_t Checksum(const std::vector<float>& v)
{
    uint64_t h = 1469598103934665603ull;
    for (float f : v) {
        uint32_t bits;
        // Bit patterns are hashed, not values, so 0.0 and -0.0, which compare equal, give
        // different checksums.
        std::memcpy(&bits, &f, 4);
        // Bytes are taken low first by shifting, so the result does not depend on the machine's
        // byte order: 1.0f (0x3F800000) feeds 00, 00, 80, 3F.
        for (int b = 0; b < 4; ++b) {
            h ^= (bits >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Renders n frames from first as interleaved stereo, with one Seek and then consecutive reads.
// chunk must be positive or the loop never ends. The last piece is cut to what is left: n = 40000
// with chunk 16384 reads 16384, 16384 and 7232 frames.
std::vector<float> Read(CAStroke& s, int32_t first, int32_t n, int32_t chunk)
{
    std::vector<float> out(size_t(n) * 2);
    s.Seek(-1, first);
    for (int32_t done = 0; done < n; done += chunk)
        s.Read(std::min(chunk, n - done), out.data() + 2 * size_t(done));
    s.EndRead();
    return out;
}

// Sets filters on both the zone and the instrument, so a case that calls this covers the two
// levels together.
void FullEqualiser(CFakeProject& p, int zone = 1)
{
    auto& z = p.zones[zone];
    z[kZoneEqLowCutEnable] = 1;
    z[kZoneEqLowCutFreq] = 80;
    z[kZoneEqMidEnable0] = 1;
    z[kZoneEqMidFreq0] = 900;
    z[kZoneEqMidGain0] = 6;
    z[kZoneEqMidQ0] = 1.2;
    z[kZoneEqMidVarGainEn0] = 1;
    z[kZoneEqMidVarGainAtcTime0] = 0.05;
    z[kZoneEqMidVarGainDcyTime0] = 0.3;
    z[kZoneEqMidEnable1] = 1;
    z[kZoneEqMidFreq1] = 4000;
    z[kZoneEqMidGain1] = -4;
    z[kZoneEqMidQ1] = 0.7;
    z[kZoneEqMidEnable2] = 1;  // a 0 dB band passes frames untouched
    z[kZoneEqMidFreq2] = 7000;
    z[kZoneEqHiCutEnable] = 1;
    z[kZoneEqHiCutFreq] = 12000;
    // The four factors all differ, so exchanged channels or cross terms show up in the checksum.
    z[kZoneImagingEnable] = 1;
    z[kZoneImagingL] = 0.8;
    z[kZoneImagingR2L] = 0.2;
    z[kZoneImagingL2R] = 0.1;
    z[kZoneImagingR] = 0.9;
    p.instrument[kInstEqLowCutEnable] = 1;
    p.instrument[kInstEqLowCutFreq] = 40;
    p.instrument[kInstEqMidEnable0] = 1;
    p.instrument[kInstEqMidFreq0] = 2000;
    p.instrument[kInstEqMidGain0] = 3;
    p.instrument[kInstEqMidQ0] = 1;
}

// The loop covers frames 60000 to 130000 (60000 + 70000). Its 20000-frame crossfade is shorter
// than both the loop and the 59000 frames between the start and the loop. mode is stored as given;
// the callers pass 0, 1 and 2.
void LongLoop(std::map<int, double>& s, int mode)
{
    s[kStrokeStart] = 1000;
    s[kStrokeLoopEnabled] = 1;
    s[kStrokeLoopStart] = 60000;
    s[kStrokeLoopLengthLong] = 70000;
    s[kStrokeLoopXFadeLengthLong] = 20000;
    s[kStrokeLoopXFModeLong] = mode;
    s[kStrokeFadeInEnable] = 1;
    s[kStrokeFadeInLength] = 500;
}

// One rendering to check. setup edits a fresh project before the stroke is built on it, while
// settings and streaming are applied to the stroke itself before the first read.
struct SCase {
    const char* name;
    double rate;
    int channels;
    std::function<void(CFakeProject&)> setup;
    SRenderSettings settings;
    int32_t chunk;       // frames per read
    bool streaming;
};

std::string Line(const char* name, const std::vector<float>& frames)
{
    char buf[160];
    // The frame count stands beside the hash so that a changed length can be told from changed
    // samples. A name too long for buf would be cut and lose the newline, running into the next
    // line.
    std::snprintf(buf, sizeof buf, "%s %zu %016llx\n", name, frames.size() / 2,
                  static_cast<unsigned long long>(Checksum(frames)));
    return buf;
}

// Starts from default settings and lets f change single fields, so a table row names just what it
// varies.
SRenderSettings With(std::function<void(SRenderSettings&)> f)
{
    SRenderSettings s;
    f(s);
    return s;
}

}  // namespace

TEST(RenderGolden, FixedStrokesRenderTheSameFrames)
{
    const int32_t frames = 200000;
    // Names and order are part of the golden text, since each case appends its line in turn.
    // Renaming, adding or moving a case changes what is compared with render_checksums.txt.
    const SCase cases[] = {
        {"loop-eq-44100", 44100, 2, [](CFakeProject& p) {
             LongLoop(p.strokes[1].params, 1);
             FullEqualiser(p);
         }, {}, 200000, false},
        {"loop-eq-44100-pieces", 44100, 2, [](CFakeProject& p) {
             LongLoop(p.strokes[1].params, 2);
             FullEqualiser(p);
         }, {}, 16384, false},
        {"loop-eq-streaming", 44100, 2, [](CFakeProject& p) {
             LongLoop(p.strokes[1].params, 0);
             FullEqualiser(p);
         }, {}, 3000, true},
        {"fade-out-dc-48000", 48000, 2, [](CFakeProject& p) {
             auto& s = p.strokes[1].params;
             // The half frame puts the start between two source frames.
             s[kStrokeStart] = 300.5;
             s[kStrokeStop] = 150000;
             s[kStrokeFadeOutEnable] = 1;
             s[kStrokeFadeOutLength] = 20000;
             FullEqualiser(p);
         }, With([](SRenderSettings& r) { r.keepDc = 0; }), 16384, false},
        {"short-loop-mono-96000", 96000, 1, [](CFakeProject& p) {
             auto& s = p.strokes[1].params;
             s[kStrokeLoopEnabled] = 1;
             s[kStrokeShortLoopEnabled] = 1;
             s[kStrokeLoopStart] = 120000;
             // A length that is not whole makes the passes begin at different fractions of a
             // frame: three of them span 999.9 frames.
             s[kStrokeLoopLengthShort] = 333.3;
             s[kStrokeLoopXFadeShort] = 40;
             p.zones[1][kZoneEqLowCutEnable] = 1;
             p.zones[1][kZoneEqLowCutFreq] = 30;
         }, {}, 16384, false},
        {"nearest-22050", 22050, 2, [](CFakeProject& p) {
             LongLoop(p.strokes[1].params, 0);
         }, With([](SRenderSettings& r) { r.nearestOnly = 1; }), 16384, false},
        {"source-rate-decay", 32000, 2, [](CFakeProject& p) {
             auto& s = p.strokes[1].params;
             LongLoop(s, 0);
             s[kStrokeLoopDecayEnabled] = 1;
             s[kStrokeLoopDecay] = 2.0;
             // The decay is enabled on the instrument as well as on the stroke.
             p.instrument[kInstLoopDecayEnabled] = 1;
         }, With([](SRenderSettings& r) {
             r.rateMode = 1;
             r.playback = 1;
         }), 16384, false},
        {"plain-35002", 35002, 2, [](CFakeProject&) {}, {}, 16384, false},
        {"silence-before-loop", 44100, 2, [](CFakeProject& p) {
             LongLoop(p.strokes[1].params, 0);
         }, With([](SRenderSettings& r) { r.crossFadeMode = 1; r.noLoop = 1; }), 16384, false},
        {"silence-after-loop", 44100, 2, [](CFakeProject& p) {
             // Differs from the case before it in crossFadeMode alone, 2 instead of 1.
             LongLoop(p.strokes[1].params, 0);
         }, With([](SRenderSettings& r) { r.crossFadeMode = 2; r.noLoop = 1; }), 16384, false},
        {"no-fades-dc", 44100, 2, [](CFakeProject& p) {
             p.zones[1][kZoneImagingEnable] = 1;
             p.zones[1][kZoneImagingL] = 0.5;
             p.zones[1][kZoneImagingR] = 0.7;
         }, With([](SRenderSettings& r) { r.keepDc = 0; r.noFadeOut = 1; }), 7000, false},
    };
    std::string out;
    for (const auto& c : cases) {
        // Media and project are new for each case, so no parameter carries over to the next. They
        // are declared before the stroke and therefore outlive it.
        CMemoryMedia media;
        CFakeProject project;
        media.Add("/media/test.wav", MakeSignal(frames, c.channels), c.channels, c.rate);
        project.AddStroke(1, frames);
        c.setup(project);
        CAStroke s(project, 1);
        s.SetRenderSettings(c.settings);
        if (c.streaming)
            s.SetStreaming();
        // The read starts 700 frames before frame 0 and runs past the play end, so the frames
        // outside the stroke are checked too. With a play end of 100000 it covers -700 up to, but
        // not including, 139300.
        out += Line(c.name, Read(s, -700, s.GetPlayEndFrame() + 40000, c.chunk));
    }
    EXPECT_EQ(VaskTest::CompareGolden("render_checksums.txt", out), "");
}

// The same through the media-buffer cache from 16-bit files on disk.
TEST(RenderGolden, StrokesFromFilesRenderTheSameFrames)
{
    VaskTest::CScratchDir dir;
    // Starts from an empty cache, so that buffers left by earlier tests play no part.
    ClearMediaBuffers();
    std::string out;
    for (int channels : {1, 2}) {
        const auto path = dir / VaskTest::NumberedName("m", channels, ".wav");
        const int32_t frames = 90000;
        float peak = 0.0f;  // of the stroke's frames [500, frames - 1000)
        {
            // The inner block destroys the writer before a stroke opens the same path.
            Kivo::RIFF::CWaveFile w(path.string(), channels, 2, 44100, 1);
            std::vector<int16_t> data(size_t(frames) * channels);
            const auto signal = MakeSignal(frames, channels, 7);
            for (size_t i = 0; i < data.size(); ++i) {
                // With a factor of 30000 a signal may reach about 1.09 (32767 / 30000) before the
                // cast to int16_t overflows.
                data[i] = int16_t(std::lround(signal[i] * 30000.0f));
                // i counts samples, so the frame bounds are multiplied by the channel count: in
                // stereo, 1000 up to 178000. The peak is taken after rounding to 16 bits, as the
                // file holds it.
                if (i >= size_t(500 * channels) && i < size_t((frames - 1000) * channels))
                    peak = std::max(peak, std::fabs(float(data[i]) / 32768.0f));
            }
            w.WriteFrames(data.data(), frames);
        }
        CFakeProject project;
        project.AddStroke(1, frames - 1000).path = wxString::FromUTF8(path.string());
        LongLoop(project.strokes[1].params, 1);
        // Together with the stroke's 89000 frames this gives the range over which peak was
        // gathered. The kStrokeStart of 1000 from LongLoop does not narrow it.
        project.strokes[1].params[kStrokeBegin] = 500;
        FullEqualiser(project);
        CAStroke s(project, 1);
        ASSERT_TRUE(s.HasMedia());
        // Exact equality is possible because dividing a 16-bit value by 32768 loses nothing in a
        // float.
        EXPECT_EQ(s.GetPeakLevel(), peak);
        const std::string line = Line(channels == 1 ? "file-mono" : "file-stereo",
                                      Read(s, -700, s.GetPlayEndFrame() + 20000, 16384));
        out += line;
        // Streamed from the file instead of its buffer: the same frames, the same peak
        // (measured when asked, after the frames).
        const TMediaOpener old = SetMediaOpener(OpenMediaStream);
        // The streaming opener is in place just while this stroke is constructed. It is put back
        // before the assertion below, which could otherwise leave the test with the opener still
        // replaced.
        CAStroke streamed(project, 1);
        SetMediaOpener(old);
        ASSERT_TRUE(streamed.HasMedia());
        EXPECT_EQ(Line(channels == 1 ? "file-mono" : "file-stereo",
                       Read(streamed, -700, streamed.GetPlayEndFrame() + 20000, 16384)),
                  line);
        EXPECT_EQ(streamed.GetPeakLevel(), peak);
    }
    ClearMediaBuffers();
    EXPECT_EQ(VaskTest::CompareGolden("render_file_checksums.txt", out), "");
}
