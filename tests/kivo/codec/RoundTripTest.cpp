// decode(encode(x)) == x at the final precision, sample for sample, for every format,
// mono and stereo, looped or not, 16- and 24-bit, on synthetic signals and recordings.

#include <gtest/gtest.h>

#include "CodecTestUtil.h"
#include "kivo/codec/SmpCodec.h"

using namespace CodecTest;

namespace {

// The values index the name table in SignalName, so both must keep the same order. A new signal
// also needs a case in MakeSignal, or it comes out silent.
enum class ESignal { Silence, Noise, Sine, Ramp, Click };

// Returns frames * channels interleaved samples at the given depth.
std::vector<int32_t> MakeSignal(ESignal s, size_t frames, int32_t channels, int32_t bits)
{
    // The largest positive sample: 32767 for 16 bits, 8388607 for 24.
    const int32_t full = (1 << (bits - 1)) - 1;
    std::vector<int32_t> v(frames * channels, 0);
    switch (s) {
    case ESignal::Silence:
        break;
    case ESignal::Noise:
        // A fixed seed asks for the same noise on each run, so a failure can be repeated.
        v = Noise(frames * channels, bits, 7);
        break;
    case ESignal::Sine:
        v = Sine(frames, channels, bits, 97.3, 0.95);
        break;
    case ESignal::Ramp:
        // Rises from -full to just below +full over the samples, not the frames, so the right
        // channel is one step ahead of the left. The product needs 64 bits: at 24 bits and 6000
        // samples it reaches about 10^11.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<int32_t>(-full + int64_t(2) * full * int64_t(i) / int64_t(v.size()));
        break;
    case ESignal::Click:
        // The two extreme values stand side by side. With 3000 frames they fall on frame 1000,
        // where the looped cases begin their loop: two successive frames in mono, left and right
        // of one frame in stereo.
        v[v.size() / 3] = full;
        v[v.size() / 3 + 1] = -full - 1;
        break;
    }
    return v;
}

const char* SignalName(ESignal s)
{
    static const char* names[] = {"silence", "noise", "sine", "ramp", "click"};
    return names[static_cast<int>(s)];
}

// Encodes one stroke alone, decodes the bytes and compares samples and settings. It returns void
// because the ASSERT macros need that. A failed one leaves this function, and the caller's loops
// go on with the next case.
void ExpectRoundTrip(const CodecVersion& version, const SStrokeInput& in, const std::string& what)
{
    SEncoded enc = EncodeStrokes(version, {in});
    SDecoded dec;
    ASSERT_NO_THROW(DecodeAll(enc.bytes, dec)) << what;
    // Checked before the lookup, since operator[] would quietly add an empty stroke for a missing
    // id.
    ASSERT_EQ(dec.strokes.count(in.id), 1u) << what;
    const SDecodedStroke& d = dec.strokes[in.id];
    const SStrokeResult& r = enc.strokes[in.id];
    EXPECT_GE(r.precision, 12) << what;
    EXPECT_LE(r.precision, 14) << what;
    // A negative end stands for the end of the samples.
    const int32_t end = in.end < 0 ? static_cast<int32_t>(in.samples.size()) : in.end;
    // The decoded stroke may be longer than the input, because a short loop is repeated until its
    // segment is long enough.
    ASSERT_GE(static_cast<int32_t>(d.values.size()), end) << what;
    int mismatches = 0;
    // Runs over the decoded length, so repeated loop passes are compared too. It stops after three
    // mismatches, or one wrong block could print thousands of lines.
    for (size_t i = 0; i < d.values.size() && mismatches < 3; ++i) {
        if (d.values[i] != ExpectedSample(in, static_cast<int64_t>(i), r.shift)) {
            ADD_FAILURE() << what << ": sample " << i << " is " << d.values[i] << ", expected "
                          << ExpectedSample(in, static_cast<int64_t>(i), r.shift);
            ++mismatches;
        }
    }
    EXPECT_EQ(d.info.channels, in.channels) << what;
    EXPECT_EQ(d.settings.m_loopEnabled, in.looped) << what;
    if (!in.looped) {
        // Without a loop the loop start lies one minimum segment before the end.
        const auto& profile = GetCodingProfile(version);
        EXPECT_EQ(d.info.loopStart, d.info.end - profile.MinSegmentFrames() * in.channels) << what;
        EXPECT_EQ(d.info.end, end) << what;
    } else {
        // Loop start and end come back as coded (5 frames shifted back).
        EXPECT_EQ(d.info.loopStart, in.loopStart) << what;
        // The coded loop is a whole number of passes: a 10-frame loop may come back as 80 frames,
        // not as 75. A looped input must have its loop start below its end, or this divides by
        // zero.
        EXPECT_EQ((d.info.end - d.info.loopStart) % (end - in.loopStart), 0) << what;
    }
}

}  // namespace

// Two channel counts, two depths, loop on and off and five signals make 40 strokes per format,
// each in a file of its own.
TEST(CodecRoundTrip, SyntheticSignalsInEveryFormat)
{
    const size_t frames = 3000;
    for (const CodecVersion& v : AllVersions())
        for (int32_t channels : {1, 2})
            for (int32_t bits : {16, 24})
                for (bool looped : {false, true})
                    for (ESignal s : {ESignal::Silence, ESignal::Noise, ESignal::Sine, ESignal::Ramp, ESignal::Click}) {
                        SStrokeInput in;
                        in.channels = channels;
                        in.bits = bits;
                        in.samples = MakeSignal(s, frames, channels, bits);
                        in.looped = looped;
                        // Positions count samples, so the frame number is multiplied by the
                        // channels and stays on a frame boundary.
                        in.loopStart = looped ? 1000 * channels : 0;
                        std::string what = VersionName(v) + " " + std::to_string(channels) + "ch " +
                                           std::to_string(bits) + "bit " + (looped ? "looped " : "") + SignalName(s);
                        ExpectRoundTrip(v, in, what);
                    }
}

// Puts three strokes into one file with ids 3, 9 and 5, out of order on purpose of the data below,
// so each result has to be found by its id and not by its place.
TEST(CodecRoundTrip, ShortLoopsStartPointsAndSeveralStrokes)
{
    for (const CodecVersion& v : AllVersions()) {
        std::vector<SStrokeInput> strokes;
        SStrokeInput a;   // a 10-frame loop, unrolled to the minimum segment
        a.id = 3;
        a.samples = Sine(400, 1, 16, 10, 0.7);
        a.looped = true;
        a.loopStart = 390;
        strokes.push_back(a);
        SStrokeInput b;   // a start point and a loop in noise
        b.id = 9;
        b.channels = 2;
        b.samples = Noise(2 * 5000, 16, 3);
        b.start = 2 * 200;
        // Frame 3001 is odd, so the loop does not begin on a round block position.
        b.loopStart = 2 * 3001;
        b.looped = true;
        strokes.push_back(b);
        SStrokeInput c;   // a start point without a loop, shorter than a unit after it
        c.id = 5;
        c.samples = Sine(1000, 1, 24, 33, 0.5);
        // Leaves 20 samples between the start point and the end.
        c.start = 980;
        strokes.push_back(c);
        SEncoded enc = EncodeStrokes(v, strokes);
        SDecoded dec;
        ASSERT_NO_THROW(DecodeAll(enc.bytes, dec)) << VersionName(v);
        for (const auto& in : strokes) {
            // at() throws for a missing stroke, which ends the test instead of comparing an empty
            // one.
            const auto& d = dec.strokes.at(in.id);
            const auto& r = enc.strokes.at(in.id);
            for (size_t i = 0; i < d.values.size(); ++i)
                ASSERT_EQ(d.values[i], ExpectedSample(in, static_cast<int64_t>(i), r.shift))
                    << VersionName(v) << " stroke " << in.id << " sample " << i;
            EXPECT_EQ(d.info.start, in.start) << VersionName(v) << " stroke " << in.id;
        }
        // The short loop repeats until the segment is long enough; it keeps its content.
        const auto& d = dec.strokes.at(3);
        // The loop start has to come back as 390 although the coded segment begins 5 frames later.
        EXPECT_EQ(d.info.loopStart, 390);
        EXPECT_EQ((d.info.end - d.info.loopStart) % 10, 0);
    }
}

TEST(CodecRoundTrip, SoxRecordings)
{
    for (const char* name : {"pluck16.wav", "tone24.wav", "chirp16.wav"}) {
        SWav wav = ReadWav(std::string(VASK_TEST_DATA_DIR) + "/" + name);
        // Stops before the frame count below divides by the channels of a recording that was not
        // read.
        ASSERT_FALSE(wav.samples.empty()) << name;
        for (const CodecVersion& v : AllVersions())
            for (bool looped : {false, true}) {
                SStrokeInput in;
                in.channels = wav.channels;
                in.bits = wav.bits;
                in.rate = wav.rate;
                in.samples = wav.samples;
                in.looped = looped;
                int32_t frames = static_cast<int32_t>(wav.samples.size()) / wav.channels;
                // Halving the frames first keeps the loop start on a frame: 1001 stereo frames
                // give 500 * 2 = 1000, while half of the 2002 samples would be 1001, inside a
                // frame.
                in.loopStart = looped ? frames / 2 * wav.channels : 0;
                ExpectRoundTrip(v, in, std::string(name) + " " + VersionName(v) + (looped ? " looped" : ""));
            }
    }
}
