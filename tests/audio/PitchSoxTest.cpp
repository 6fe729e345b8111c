// Pitch of tones that sox makes, through the file estimate and the importer's key rule
// (nearest key, confidence at least 0.85, on the keyboard F0..C8).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "audio/Pitch.h"
#include "import/AudioFile.h"
#include "import/Importer.h"
#include "tests/support/TestAudio.h"

namespace {

double KeyFrequency(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

std::string FileOf(const VaskTest::CScratchDir& dir, int key)
{
    return (dir / ("k" + std::to_string(key) + ".wav")).string();
}

// One shell run that makes a file per key: "sox -n FORMAT FILE SYNTH" with %f the frequency.
void MakeTones(const VaskTest::CScratchDir& dir, const std::vector<int>& keys, const std::string& format,
               const std::string& synth)
{
    std::ostringstream script;
    for (int key : keys) {
        std::string effect = synth;
        for (size_t at; (at = effect.find("%f")) != std::string::npos;)
            effect.replace(at, 2, std::to_string(KeyFrequency(key)));
        for (size_t at; (at = effect.find("%2f")) != std::string::npos;)
            effect.replace(at, 3, std::to_string(2 * KeyFrequency(key)));
        for (size_t at; (at = effect.find("%3f")) != std::string::npos;)
            effect.replace(at, 3, std::to_string(3 * KeyFrequency(key)));
        script << "sox -n " << format << " -t wavpcm '" << FileOf(dir, key) << "' " << effect << " 2>/dev/null && ";
    }
    script << "true";
    ASSERT_EQ(std::system(script.str().c_str()), 0);
}

// Estimates every key's file; returns the keys whose key rule does not give the key, with
// their estimates.
std::map<int, PitchEstimate> Misses(const VaskTest::CScratchDir& dir, const std::vector<int>& keys)
{
    std::map<int, PitchEstimate> misses;
    for (int key : keys) {
        CAudioFile file(wxString::FromUTF8(FileOf(dir, key)));
        EXPECT_TRUE(file.IsOk()) << key;
        const PitchEstimate e = NAudio::EstimatePitchOfFile(file, 0, 0, 0);
        EXPECT_TRUE(std::isfinite(e.GetFrequency()) && std::isfinite(e.GetConfidence()));
        if (RootKeyFromPitch(e) != key)
            misses[key] = e;
    }
    return misses;
}

std::string Describe(const std::map<int, PitchEstimate>& misses)
{
    std::ostringstream out;
    for (const auto& [key, e] : misses)
        out << key << ": " << e.GetFrequency() << " Hz (" << e.GetConfidence() << ")  ";
    return out.str();
}

std::vector<int> KeyRange(int first, int last, int step)
{
    std::vector<int> keys;
    for (int k = first; k <= last; k += step)
        keys.push_back(k);
    return keys;
}

}  // namespace

TEST(PitchSox, SinesAtEveryKey)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const std::vector<int> keys = KeyRange(17, 108, 1);
    for (int rate : {44100, 48000})
        for (int bits : {16, 24}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz " << bits << "-bit");
            VaskTest::CScratchDir dir;
            MakeTones(dir, keys, "-r " + std::to_string(rate) + " -b " + std::to_string(bits),
                      "synth 1.5 sine %f gain -3");
            const auto misses = Misses(dir, keys);
            EXPECT_TRUE(misses.empty()) << Describe(misses);
        }
}

TEST(PitchSox, PluckedHarmonicAndMissingFundamental)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    // The spectrum is read up to 5000 Hz: a missing fundamental is found while its third
    // harmonic lies below that (keys up to 92). Above, keys 93 to 99 give their second harmonic
    // with a low confidence, and from key 100 (both harmonics above 5000 Hz) only the dither
    // is analysed, which may even give a confident wrong key: these are the method's misses.
    const std::vector<int> aboveBand = KeyRange(93, 108, 1);
    const struct {
        const char* what;
        std::vector<int> keys;
        const char* synth;
        std::vector<int> misses;
    } cases[] = {
        // sox plucks nothing below 27.5 Hz (A0, key 21).
        {"pluck", KeyRange(21, 108, 1), "synth 2 pluck %f", {}},
        {"strong second harmonic", KeyRange(17, 108, 1), "synth 1.5 sine %f synth 1.5 sine mix %2f gain -3", {}},
        {"missing fundamental", KeyRange(17, 108, 1), "synth 1.5 sine %2f synth 1.5 sine mix %3f gain -3",
         aboveBand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VaskTest::CScratchDir dir;
        MakeTones(dir, c.keys, "-r 44100 -b 16", c.synth);
        const auto misses = Misses(dir, c.keys);
        std::vector<int> missed;
        for (const auto& [key, e] : misses)
            missed.push_back(key);
        EXPECT_EQ(missed, c.misses) << Describe(misses);
    }
}

TEST(PitchSox, SilenceNoiseAndClickGiveNoUsableKey)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    VaskTest::CScratchDir dir;
    const std::string format = "-r 44100 -b 16 ";
    const std::pair<const char*, std::string> files[] = {
        {"silence", "trim 0 1.5"},
        {"noise", "synth 1.5 whitenoise gain -6"},
        {"click", "synth 0.001 square 500 pad 0.5 1"},
    };
    for (const auto& [name, effect] : files) {
        SCOPED_TRACE(name);
        const auto path = dir / (std::string(name) + ".wav");
        // No dither: the silence stays digital silence.
        ASSERT_TRUE(VaskTest::RunSox("-D -n " + format + "'" + path.string() + "' " + effect));
        CAudioFile file(wxString::FromUTF8(path.string()));
        ASSERT_TRUE(file.IsOk());
        const PitchEstimate e = NAudio::EstimatePitchOfFile(file, 0, 0, 0);
        EXPECT_TRUE(std::isfinite(e.GetFrequency()) && std::isfinite(e.GetConfidence()));
        EXPECT_TRUE(e.GetFrequency() == 0.0 || e.GetConfidence() < 0.85f)
            << e.GetFrequency() << " Hz, " << e.GetConfidence();
        if (std::string(name) == "silence") {
            EXPECT_EQ(e.GetFrequency(), 0.0);
            EXPECT_EQ(e.GetConfidence(), 0.0f);
        }
    }
}
