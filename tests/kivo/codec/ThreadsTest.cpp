// Encoders and decoders keep their settings to themselves: two of them with different
// settings on two threads at once give what each gives alone.

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <thread>

#include "CodecTestUtil.h"

using namespace CodecTest;

namespace {

struct SJob {
    CodecVersion version;
    int32_t scalingMode;
    int32_t precision;
    std::vector<SStrokeInput> strokes;
};

std::vector<SStrokeInput> Strokes(int32_t channels, double amplitude, uint32_t seed)
{
    std::vector<SStrokeInput> out;
    for (int32_t id = 1; id <= 3; ++id) {
        SStrokeInput s;
        s.id = id;
        s.channels = channels;
        s.samples = Sine(6000, channels, 16, 20.0 + 7 * id, amplitude / id);
        std::vector<int32_t> noise = Noise(s.samples.size(), 6, seed + static_cast<uint32_t>(id));
        for (size_t i = 0; i < s.samples.size(); ++i)
            s.samples[i] += noise[i];
        s.looped = id == 2;
        s.loopStart = s.looped ? static_cast<int32_t>(s.samples.size()) / 2 : 0;
        out.push_back(s);
    }
    return out;
}

// The format-4 job scales nothing at precision 16; the format-1 job (whose zones travel
// through the decoder's zone list) scales by the peak at precision 13.
const SJob& JobA()
{
    static const SJob job{{4, 0, 2, 5}, 0, 16, Strokes(2, 0.9, 10)};
    return job;
}
const SJob& JobB()
{
    static const SJob job{{1, 0, 1, 0}, 2, 13, Strokes(1, 0.2, 20)};
    return job;
}

SEncoded Encode(const SJob& job)
{
    return EncodeStrokes(job.version, job.strokes, nullptr, job.scalingMode, job.precision);
}

// Runs both at once, released together so that their work overlaps.
void RunTogether(const std::function<void()>& a, const std::function<void()>& b)
{
    std::latch start(2);
    std::thread other([&] {
        start.arrive_and_wait();
        b();
    });
    start.arrive_and_wait();
    a();
    other.join();
}

void ExpectSameDecoding(const SDecoded& got, const SDecoded& want)
{
    ASSERT_EQ(got.strokes.size(), want.strokes.size());
    for (const auto& [id, stroke] : want.strokes)
        EXPECT_EQ(got.strokes.at(id).values, stroke.values) << "stroke " << id;
    const auto& zones = got.file.m_map.m_zones;
    const auto& expected = want.file.m_map.m_zones;
    ASSERT_EQ(zones.size(), expected.size());
    for (size_t i = 0; i < zones.size(); ++i) {
        EXPECT_EQ(zones[i].m_rootKey, expected[i].m_rootKey) << "zone " << i;
        EXPECT_EQ(zones[i].m_btmNote, expected[i].m_btmNote) << "zone " << i;
        EXPECT_EQ(zones[i].m_topNote, expected[i].m_topNote) << "zone " << i;
        EXPECT_EQ(zones[i].m_zoneMode, expected[i].m_zoneMode) << "zone " << i;
    }
}

}  // namespace

TEST(CodecThreads, TwoEncodesWithDifferentSettingsGiveTheirSerialBytes)
{
    const SEncoded serialA = Encode(JobA());
    const SEncoded serialB = Encode(JobB());
    // The settings matter: B's strokes under A's precision and scaling code differently.
    ASSERT_NE(EncodeStrokes(JobB().version, JobB().strokes, nullptr, JobA().scalingMode, JobA().precision).bytes,
              serialB.bytes);
    for (int round = 0; round < 8; ++round) {
        SEncoded a, b;
        RunTogether([&] { a = Encode(JobA()); }, [&] { b = Encode(JobB()); });
        ASSERT_EQ(a.bytes, serialA.bytes) << "round " << round;
        ASSERT_EQ(b.bytes, serialB.bytes) << "round " << round;
        EXPECT_EQ(a.globalLevel, serialA.globalLevel);
        EXPECT_EQ(b.globalLevel, serialB.globalLevel);
    }
}

TEST(CodecThreads, TwoLegacyDecodesKeepTheirOwnZones)
{
    // Two format-1 files with different zone layouts, decoded at once.
    SJob other = JobB();
    other.strokes.pop_back();
    const SEncoded fileA = Encode(JobB());
    const SEncoded fileB = Encode(other);
    SDecoded serialA, serialB;
    DecodeAll(fileA.bytes, serialA);
    DecodeAll(fileB.bytes, serialB);
    ASSERT_EQ(serialA.file.m_map.m_zones.size(), 3u);
    ASSERT_EQ(serialB.file.m_map.m_zones.size(), 2u);
    for (int round = 0; round < 8; ++round) {
        SDecoded a, b;
        RunTogether([&] { DecodeAll(fileA.bytes, a); }, [&] { DecodeAll(fileB.bytes, b); });
        ExpectSameDecoding(a, serialA);
        ExpectSameDecoding(b, serialB);
    }
}
