// The encoder's output, byte for byte, against files it wrote before: a fixed set of
// strokes per format (mono and stereo, looped or not, a start point, a short loop that
// repeats, noise that forces a lower precision). Any change of a coding decision shows
// here. The decoder must give back the input from the same files.

#include <gtest/gtest.h>

#include <cmath>

#include "CodecTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace CodecTest;

namespace {

// A decaying tone with a little noise on top, as a plucked string gives.
std::vector<int32_t> Pluck(size_t frames, int32_t channels, int32_t bits, double period, uint32_t seed)
{
    std::vector<int32_t> tone = Sine(frames, channels, bits, period, 0.8);
    std::vector<int32_t> hiss = Noise(frames * channels, bits - 6, seed);
    for (size_t i = 0; i < tone.size(); ++i) {
        double decay = std::exp(-3.0 * static_cast<double>(i / channels) / static_cast<double>(frames));
        tone[i] = static_cast<int32_t>(std::lround(tone[i] * decay)) + hiss[i];
    }
    return tone;
}

std::vector<SStrokeInput> GoldenStrokes()
{
    std::vector<SStrokeInput> strokes;
    SStrokeInput mono;   // mono, no loop
    mono.id = 1;
    mono.samples = Pluck(4000, 1, 16, 61.7, 11);
    strokes.push_back(mono);

    SStrokeInput stereo;   // stereo, a start point and a loop
    stereo.id = 2;
    stereo.channels = 2;
    stereo.samples = Pluck(3500, 2, 16, 43.1, 12);
    stereo.start = 2 * 300;
    stereo.loopStart = 2 * 1777;
    stereo.looped = true;
    strokes.push_back(stereo);

    SStrokeInput shortLoop;   // 24-bit mono, a 37-frame loop that repeats to the minimum
    shortLoop.id = 3;
    shortLoop.bits = 24;
    shortLoop.samples = Pluck(1200, 1, 24, 37.0, 13);
    shortLoop.loopStart = 1200 - 37;
    shortLoop.looped = true;
    strokes.push_back(shortLoop);

    SStrokeInput noise;   // full-scale stereo noise, looped: too wide for precision 14
    noise.id = 4;
    noise.channels = 2;
    noise.samples = Noise(2 * 2500, 16, 14);
    noise.loopStart = 2 * 1003;
    noise.looped = true;
    strokes.push_back(noise);

    SStrokeInput quiet;   // stereo, quiet and looped over most of its length
    quiet.id = 5;
    quiet.channels = 2;
    quiet.samples = Pluck(3000, 2, 16, 150.3, 15);
    for (int32_t& v : quiet.samples)
        v /= 64;
    quiet.loopStart = 2 * 211;
    quiet.looped = true;
    strokes.push_back(quiet);
    return strokes;
}

}  // namespace

TEST(CodecGolden, EncoderOutputIsUnchangedInEveryFormat)
{
    const std::vector<SStrokeInput> strokes = GoldenStrokes();
    for (const CodecVersion& v : AllVersions()) {
        const std::string name = "golden/" + VersionName(v) + ".smp";
        SEncoded enc = EncodeStrokes(v, strokes);
        EXPECT_EQ(VaskTest::CompareGolden(name, enc.bytes), "");

        // The stored file decodes to the input at the precision it was coded at.
        SDecoded dec;
        ASSERT_NO_THROW(DecodeAll(VaskTest::ReadBytes(VaskTest::DataDir() / name), dec)) << name;
        for (const SStrokeInput& in : strokes) {
            ASSERT_EQ(dec.strokes.count(in.id), 1u) << name;
            const std::vector<int32_t>& values = dec.strokes[in.id].values;
            const int32_t shift = enc.strokes[in.id].shift;
            ASSERT_GE(values.size(), in.samples.size()) << name << " stroke " << in.id;
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ(values[i], ExpectedSample(in, static_cast<int64_t>(i), shift))
                    << name << " stroke " << in.id << " sample " << i;
        }
    }
}
