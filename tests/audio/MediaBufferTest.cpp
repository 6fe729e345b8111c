#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>

#include "audio/AFile.h"
#include "audio/MediaBufferCache.h"
#include "audio/MediaPath.h"
#include "audio/MediaSource.h"
#include "kivo/riff/WaveFile.h"
#include "project/MediaFile.h"
#include "tests/kivo/riff/RiffTestUtil.h"

using namespace NAudio;

namespace {

// Writes a 16-bit file whose sample (frame f, channel c) is Value(f, c, seed).
int16_t Value(int32_t f, int c, int seed)
{
    return int16_t((f * 7 + c * 1000 + seed * 3) % 30000 - 15000);
}

std::string MakeWav(const std::filesystem::path& path, int channels, int32_t frames, int seed)
{
    std::filesystem::create_directories(path.parent_path());
    Kivo::RIFF::CWaveFile w(path.string(), channels, 2, 44100, 1);
    std::vector<int16_t> data(size_t(frames) * size_t(channels));
    for (int32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            data[size_t(f) * channels + c] = Value(f, c, seed);
    w.WriteFrames(data.data(), frames);
    return path.string();
}

float Expected(int32_t f, int c, int seed)
{
    return float(Value(f, c, seed)) / 32768.0f;
}

class MediaBufferTest : public ::testing::Test {
protected:
    void SetUp() override { ClearMediaBuffers(); }
    void TearDown() override
    {
        GetMediaBufferCache().SetByteLimit(CMediaBufferCache::kDefaultByteLimit);
        ClearMediaBuffers();
    }
    VaskTest::CScratchDir m_dir;
};

TEST_F(MediaBufferTest, ReadsAcrossPagesAndAroundTheEnds)
{
    const int32_t frames = 70000;  // three pages
    auto path = MakeWav(m_dir / "long.wav", 2, frames, 1);
    CAFile file(5, path);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.GetMediaId(), 5u);
    EXPECT_EQ(file.GetChannelCount(), 2);
    EXPECT_EQ(file.GetEndFrame(), frames);
    EXPECT_EQ(file.GetSampleRate(), 44100.0);

    // Frames -10 to 10: ten zero frames, then the first ten.
    std::vector<float> out(40, 9.0f);
    EXPECT_EQ(file.Seek(-1, -10), 3u);
    EXPECT_EQ(file.Read(20, out.data()), kReadOk);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], 0.0f);
    EXPECT_EQ(out[20], Expected(0, 0, 1));
    EXPECT_EQ(out[39], Expected(9, 1, 1));

    // Across the page boundary at 32768, one channel.
    file.Seek(1, 32760);
    EXPECT_EQ(file.Read(20, out.data()), kReadOk);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(out[i], Expected(32760 + i, 1, 1)) << i;

    // Past the last frame: zeros, still result 0.
    std::fill(out.begin(), out.end(), 9.0f);
    file.Seek(0, frames - 5);
    EXPECT_EQ(file.Read(10, out.data()), kReadOk);
    EXPECT_EQ(out[4], Expected(frames - 1, 0, 1));
    EXPECT_EQ(out[5], 0.0f);
    EXPECT_EQ(out[9], 0.0f);
    EXPECT_EQ(out[10], 9.0f);

    float one[2];
    EXPECT_EQ(file.ReadAt(-1, 65536, one), kReadOk);
    EXPECT_EQ(one[0], Expected(65536, 0, 1));
    EXPECT_EQ(one[1], Expected(65536, 1, 1));
}

TEST_F(MediaBufferTest, SelectorsAndMonoData)
{
    auto path = MakeWav(m_dir / "mono.wav", 1, 100, 2);
    CAFile file(1, path);
    ASSERT_TRUE(file.IsValid());
    float out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Selector 7: nothing written, the position still advances.
    EXPECT_EQ(file.Seek(7, 0), 0u);
    EXPECT_EQ(file.Read(4, out), kReadOk);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(file.Seek(0, 4), 1u);
    file.Read(1, out);
    EXPECT_EQ(out[0], Expected(4, 0, 2));
    // The second channel of mono data: zeros and no data.
    file.Seek(1, 0);
    EXPECT_EQ(file.Read(4, out), kReadNoData);
    EXPECT_EQ(out[3], 0.0f);
    // All channels of mono data: one value per frame, never two.
    std::fill(out, out + 8, 9.0f);
    file.Seek(-1, 0);
    EXPECT_EQ(file.Read(4, out), kReadOk);
    EXPECT_EQ(out[3], Expected(3, 0, 2));
    EXPECT_EQ(out[4], 9.0f);
}

TEST_F(MediaBufferTest, ReadBlockAndPeaks)
{
    auto path = MakeWav(m_dir / "p.wav", 2, 1000, 3);
    CAFile file(1, path);
    float mins[2], maxs[2];
    file.Seek(-1, 0);
    // Step 0.5: an empty range (presets), then one frame.
    EXPECT_EQ(file.ReadBlock(0.5, mins, maxs), kReadOk);
    EXPECT_EQ(mins[0], 2.0f);
    EXPECT_EQ(maxs[1], -2.0f);
    EXPECT_EQ(file.ReadBlock(0.5, mins, maxs), kReadOk);
    EXPECT_EQ(mins[0], Expected(0, 0, 3));
    EXPECT_EQ(maxs[1], Expected(0, 1, 3));
    // A block past the loaded end reports no data and zeros.
    file.Seek(-1, 990);
    EXPECT_EQ(file.ReadBlock(20.0, mins, maxs), kReadNoData);
    EXPECT_EQ(mins[0], 0.0f);

    float expected = 0.0f;
    for (int32_t f = 0; f < 1000; ++f)
        for (int c = 0; c < 2; ++c)
            expected = std::max(expected, std::fabs(Expected(f, c, 3)));
    EXPECT_EQ(file.GetPeak(), expected);
    EXPECT_EQ(file.GetPeakInRange({0, 1}), std::max(std::fabs(Expected(0, 0, 3)), std::fabs(Expected(0, 1, 3))));
    // A peak over no samples is 0.
    EXPECT_EQ(file.GetPeakInRange({10, 10}), 0.0f);
    CAFile empty(2, MakeWav(m_dir / "empty.wav", 1, 0, 0));
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetPeak(), 0.0f);
}

// Float files with extremes at page edges and a NaN: ranges and reads that start, end
// and cross inside, on and over the page boundaries give what a frame-by-frame walk over
// the samples gives.
TEST_F(MediaBufferTest, RangesAndReadsAcrossPagesMatchAFrameByFrameWalk)
{
    const int32_t frames = 70000;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<float> data(size_t(frames) * size_t(channels));
        uint32_t x = 7;
        for (auto& s : data) {
            x = x * 1664525u + 1013904223u;
            s = float(int32_t(x) >> 8) / 8388608.0f;
        }
        data[size_t(32767 * channels)] = 1.5f;
        data[size_t(32768 * channels + channels - 1)] = -1.5f;
        data[size_t(100 * channels)] = std::nanf("");
        const auto path = m_dir / ("float" + std::to_string(channels) + ".wav");
        {
            Kivo::RIFF::CWaveFile w(path.string(), channels, 4, 48000, 3);
            w.WriteFrames(data.data(), frames);
        }
        CAFile file(1, path.string());
        ASSERT_TRUE(file.IsValid());
        const SFrameRange ranges[] = {{0, frames},     {1, 9},         {32760, 32775}, {32767, 32768},
                                      {32768, 32769},  {5, 65541},     {65535, frames}, {69990, 70010},
                                      {-5, 3},         {100, 101},     {99, 117}};
        for (const SFrameRange& r : ranges) {
            float lo[2] = {2.0f, 2.0f}, hi[2] = {-2.0f, -2.0f};
            for (int32_t f = std::max(r.first, 0); f < std::min(r.end, frames); ++f)
                for (int c = 0; c < channels; ++c) {
                    lo[c] = std::min(lo[c], data[size_t(f) * size_t(channels) + size_t(c)]);
                    hi[c] = std::max(hi[c], data[size_t(f) * size_t(channels) + size_t(c)]);
                }
            if (r.first < 0 || r.end > frames)
                for (int c = 0; c < channels; ++c) {
                    lo[c] = std::min(lo[c], 0.0f);
                    hi[c] = std::max(hi[c], 0.0f);
                }
            float mins[2], maxs[2];
            EXPECT_EQ(file.ReadRange(r, mins, maxs), kReadOk);
            for (int c = 0; c < channels; ++c) {
                EXPECT_EQ(mins[c], lo[c]) << r.first << ".." << r.end << " channel " << c;
                EXPECT_EQ(maxs[c], hi[c]) << r.first << ".." << r.end << " channel " << c;
            }
        }
        for (int selector : {-1, 0, 1}) {
            if (selector == 1 && channels == 1)
                continue;
            const int per = selector == -1 ? channels : 1;
            const int first = selector == 1 ? 1 : 0;
            for (int32_t start : {32700, 65500}) {
                std::vector<float> out(size_t(100 * per));
                file.Seek(selector, start);
                ASSERT_EQ(file.Read(100, out.data()), kReadOk);
                for (int32_t i = 0; i < 100; ++i)
                    for (int k = 0; k < per; ++k)
                        ASSERT_EQ(out[size_t(i * per + k)],
                                  data[size_t(start + i) * size_t(channels) + size_t(first + k)])
                            << selector << " " << start + i;
            }
        }
    }
}

TEST_F(MediaBufferTest, InvalidFilesReadAsNoData)
{
    struct {
        const char* name;
        bool create;
        int status;
    } cases[] = {
        {"missing.wav", false, kMediaMissing},
        {"notes.txt", true, kMediaNotAudio},
        {"broken.wav", true, kMediaUnreadable},
    };
    for (auto& c : cases) {
        auto path = m_dir / c.name;
        if (c.create)
            VaskTest::WriteText(path, "not audio");
        CAFile file(1, path.string());
        EXPECT_FALSE(file.IsValid()) << c.name;
        EXPECT_EQ(file.GetBuffer()->GetStatus(), c.status) << c.name;
        EXPECT_EQ(file.GetChannelCount(), 0);
        EXPECT_EQ(file.GetEndFrame(), 0);
        float out[4] = {9, 9, 9, 9};
        file.Seek(0, 0);
        EXPECT_EQ(file.Read(4, out), kReadNoData) << c.name;
        EXPECT_EQ(out[3], 0.0f);
        EXPECT_EQ(file.GetPeak(), 0.0f) << c.name;
    }
    // A stream of a file that cannot be read reports what a buffer of it reports.
    for (auto& c : cases) {
        const wxString path = wxString::FromUTF8((m_dir / c.name).string());
        std::shared_ptr<IMediaSamples> direct = OpenMediaStream(path, {0, 10});
        EXPECT_EQ(direct->GetStatus(), c.status) << c.name;
        EXPECT_EQ(direct->GetStatus(), OpenPrivateMediaSamples(path, {0, 10})->GetStatus()) << c.name;
        float out[4] = {9, 9, 9, 9};
        direct->ReadStereo(0, 2, out);
        EXPECT_EQ(out[3], 0.0f) << c.name;
    }
    CWavFileBuffer none("");
    EXPECT_EQ(none.GetStatus(), kMediaNoFileName);
    EXPECT_EQ(none.Extend({0, 10}), kMediaNoFileName);
}

TEST_F(MediaBufferTest, CacheSharesExtendsAndReleases)
{
    auto path = MakeWav(m_dir / "c.wav", 2, 50000, 4);
    CMediaBuffer* a = GetMediaBuffer(path, {0, 100});
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(GetMediaBufferCache().GetTotalBytes(), 100u * 2 * 4);
    CMediaBuffer* b = GetMediaBuffer(path, {40000, 50000});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 3);
    // The gap is loaded too: one contiguous range.
    EXPECT_EQ(a->GetLoadedRange().first, 0);
    EXPECT_EQ(a->GetLoadedRange().end, 50000);
    EXPECT_EQ(a->GetSample(45000, 1), Expected(45000, 1, 4));
    EXPECT_EQ(a->GetSample(20000, 0), Expected(20000, 0, 4));
    EXPECT_EQ(GetMediaBufferCache().GetTotalBytes(), 50000u * 2 * 4);
    ReleaseMediaBuffer(b);
    EXPECT_EQ(GetMediaBufferCache().GetCount(), 1u);
    ReleaseMediaBuffer(a);
    // The last reader gone, the buffer leaves the cache at once.
    EXPECT_EQ(GetMediaBufferCache().GetCount(), 0u);
    EXPECT_EQ(GetMediaBufferCache().GetTotalBytes(), 0u);
}

// Buffers hold their path as a number: a relative and an absolute name of one file
// share one buffer, which answers the absolute path.
TEST_F(MediaBufferTest, RelativeAndAbsoluteNamesShareOneBufferByPathNumber)
{
    auto path = MakeWav(m_dir / "r.wav", 1, 100, 3);
    EXPECT_EQ(InternMediaPath(""), kNoMediaPath);
    EXPECT_EQ(InternMediaPath(wxString(path)), InternMediaPath(wxString(path)));
    EXPECT_NE(InternMediaPath("r.wav"), InternMediaPath(wxString(path)));
    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path().string()));
    CMediaBuffer* a = GetMediaBuffer("r.wav", {0, 100});
    wxSetWorkingDirectory(cwd);
    CMediaBuffer* b = GetMediaBuffer(path, {0, 100});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetPathId(), InternMediaPath(wxString(path)));
    EXPECT_EQ(a->GetFullPath(), wxString(path));
    EXPECT_EQ(GetMediaPathText(a->GetPathId()), wxString(path));
    EXPECT_EQ(a->GetSample(50, 0), Expected(50, 0, 3));
    ReleaseMediaBuffer(a);
    ReleaseMediaBuffer(b);
}

TEST_F(MediaBufferTest, SameNameInDifferentFoldersReadsItsOwnSamples)
{
    auto p1 = MakeWav(m_dir / "one" / "C4.wav", 1, 500, 10);
    auto p2 = MakeWav(m_dir / "two" / "C4.wav", 1, 500, 20);
    Project::CMediaFile m1(p1);
    Project::CMediaFile m2(p2);
    CAFile f1(m1);
    CAFile f2(m2);
    EXPECT_NE(f1.GetBuffer(), f2.GetBuffer());
    EXPECT_EQ(f1.GetBuffer()->GetNameHash(), f2.GetBuffer()->GetNameHash());
    float a, b;
    f1.ReadAt(0, 100, &a);
    f2.ReadAt(0, 100, &b);
    EXPECT_EQ(a, Expected(100, 0, 10));
    EXPECT_EQ(b, Expected(100, 0, 20));
    EXPECT_EQ(GetMediaBufferCache().GetCount(), 2u);
}

TEST_F(MediaBufferTest, MoreThanTwoChannelsKeepTheFirstTwo)
{
    auto path = MakeWav(m_dir / "three.wav", 3, 40000, 5);
    CAFile file(1, path);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.GetChannelCount(), 2);
    float out[4];
    file.Seek(-1, 39998);
    file.Read(2, out);
    EXPECT_EQ(out[0], Expected(39998, 0, 5));
    EXPECT_EQ(out[1], Expected(39998, 1, 5));
    EXPECT_EQ(out[3], Expected(39999, 1, 5));
}

TEST_F(MediaBufferTest, ByteLimitDropsTheOldestListedBuffers)
{
    GetMediaBufferCache().SetByteLimit(1000 * 4 + 10);
    auto p1 = MakeWav(m_dir / "a.wav", 1, 1000, 1);
    auto p2 = MakeWav(m_dir / "b.wav", 1, 1000, 2);
    CMediaBuffer* a = GetMediaBuffer(p1, {0, 1000});
    CMediaBuffer* b = GetMediaBuffer(p2, {0, 1000});
    // a left the list but lives on with its reader.
    EXPECT_FALSE(GetMediaBufferCache().Contains(a));
    EXPECT_TRUE(GetMediaBufferCache().Contains(b));
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetSample(999, 0), Expected(999, 0, 1));
    EXPECT_EQ(GetMediaBufferCache().GetTotalBytes(), 4000u);
    ReleaseMediaBuffer(a);
    ReleaseMediaBuffer(b);
    EXPECT_EQ(GetMediaBufferCache().GetCount(), 0u);
}

TEST_F(MediaBufferTest, AiffAndSilentBuffers)
{
    using namespace RiffTest;
    Bytes samples;
    for (int i = 0; i < 6; ++i)
        BE16(samples, uint32_t(i * 1000));
    auto apath = m_dir / "x.AIF";
    VaskTest::WriteBytes(apath, Aiff(2, 16, samples, 3));
    CAFile aiff(1, apath.string());
    ASSERT_TRUE(aiff.IsValid());
    float out[2];
    aiff.ReadAt(-1, 2, out);
    EXPECT_EQ(out[0], 4000.0f / 32768);
    EXPECT_EQ(out[1], 5000.0f / 32768);

    std::unique_ptr<CMediaBuffer> silent(CreateMediaBuffer((m_dir / "a.mp3").string(), {0, 100000}));
    EXPECT_EQ(silent->GetStatus(), kMediaNotAudio);
    EXPECT_EQ(silent->GetSample(99999, 0), 0.0f);
}

}  // namespace

// A media read piece by piece from its file gives what its buffer gives: the same samples,
// zeros outside the loaded frames and past the file's end, the same peaks.
TEST_F(MediaBufferTest, StreamedMediaReadsAsItsBuffer)
{
    struct SCase {
        int channels;
        int32_t frames;
        SFrameRange range;
    } cases[] = {
        {2, 70000, {0, 70000}},      // several pieces and pages
        {1, 30000, {1000, 25000}},   // mono, inside the file
        {3, 40000, {5000, 40000}},   // first two channels kept
        {2, 20000, {15000, 26000}},  // asked past the file's end
        {2, 5000, {-300, 4000}},     // asked from before the file's start
    };
    int seed = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.channels);
        const auto path = MakeWav(m_dir / ("s" + std::to_string(seed) + ".wav"), c.channels, c.frames, seed);
        ++seed;
        std::shared_ptr<IMediaSamples> media = OpenMediaSamples(wxString::FromUTF8(path), c.range);
        ASSERT_EQ(media->GetStatus(), 0);
        std::shared_ptr<IMediaSamples> stream = media->OpenStream();
        ASSERT_TRUE(stream);
        // Streamed from the file without a buffer ever loaded: the same again.
        std::shared_ptr<IMediaSamples> direct = OpenMediaStream(wxString::FromUTF8(path), c.range);
        ASSERT_EQ(direct->GetStatus(), 0);
        EXPECT_EQ(direct->GetChannelCount(), media->GetChannelCount());
        EXPECT_EQ(direct->GetSampleRate(), media->GetSampleRate());
        EXPECT_EQ(direct->GetBitsPerSample(), media->GetBitsPerSample());
        EXPECT_EQ(stream->GetChannelCount(), media->GetChannelCount());
        EXPECT_EQ(stream->GetSampleRate(), media->GetSampleRate());
        EXPECT_EQ(stream->GetBitsPerSample(), media->GetBitsPerSample());
        // Windows that overlap, go back and reach beyond both ends of the loaded frames.
        const SFrameRange windows[] = {{c.range.first - 700, c.range.first + 9000},
                                       {c.range.first + 8000, c.range.first + 8100},
                                       {c.range.first + 20, c.range.end + 300},
                                       {c.range.end - 3, c.range.end + 2}};
        for (const SFrameRange& w : windows) {
            std::vector<float> want(2 * size_t(w.GetLength()), -9.0f), got(want.size(), -7.0f);
            media->ReadStereo(w.first, w.GetLength(), want.data());
            stream->ReadStereo(w.first, w.GetLength(), got.data());
            EXPECT_EQ(got, want) << w.first << ".." << w.end;
            std::fill(got.begin(), got.end(), -7.0f);
            direct->ReadStereo(w.first, w.GetLength(), got.data());
            EXPECT_EQ(got, want) << "direct " << w.first << ".." << w.end;
        }
        const int n = media->GetChannelCount();
        const int64_t first = int64_t(c.range.first) * n, end = int64_t(c.range.end) * n;
        const std::pair<int64_t, int64_t> spans[] = {
            {first, end}, {first + 1, first + 20001}, {end - 5, end + 400}, {0, 3}, {first + 9, first + 9}};
        for (auto [a, b] : spans) {
            EXPECT_EQ(stream->GetSamplePeak(a, b), media->GetSamplePeak(a, b)) << a << ".." << b;
            EXPECT_EQ(direct->GetSamplePeak(a, b), media->GetSamplePeak(a, b)) << "direct " << a << ".." << b;
        }
        // Over whole frames, the peak is the largest absolute sample the frames read give.
        for (auto [a, b] : spans) {
            if (a % n != 0 || b % n != 0 || b <= a)
                continue;
            std::vector<float> frames(2 * size_t((b - a) / n));
            media->ReadStereo(int32_t(a / n), int32_t((b - a) / n), frames.data());
            float want = 0.0f;
            for (float x : frames)
                want = std::max(want, std::fabs(x));
            EXPECT_EQ(media->GetSamplePeak(a, b), want) << a << ".." << b;
        }
        // The stream holds none of the buffer's samples: it reads on without it.
        std::vector<float> before(200), after(200);
        stream->ReadStereo(c.range.first, 100, before.data());
        media.reset();
        EXPECT_EQ(GetMediaBufferCache().GetCount(), 0u);
        stream->ReadStereo(c.range.first, 100, after.data());
        EXPECT_EQ(after, before);
    }
}

// Peaks are kept per buffer and range: a second reader of the same buffer gets the same
// answer, and loading more of the file, another range or a changed file measures afresh.
TEST_F(MediaBufferTest, KeptPeaksFollowTheLoadedContents)
{
    const auto path = MakeWav(m_dir / "k.wav", 2, 50000, 4);
    const auto peakOf = [](int32_t frames, int seed) {
        float peak = 0.0f;
        for (int32_t f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
                peak = std::max(peak, std::fabs(Expected(f, c, seed)));
        return peak;
    };
    const wxString name = wxString::FromUTF8(path);
    const int64_t whole = 2 * 50000;
    std::shared_ptr<IMediaSamples> first = OpenMediaSamples(name, {0, 100});
    ASSERT_EQ(first->GetStatus(), 0);
    ASSERT_NE(peakOf(100, 4), peakOf(50000, 4));
    EXPECT_EQ(first->GetSamplePeak(0, whole), peakOf(100, 4));
    EXPECT_EQ(first->GetSamplePeak(0, whole), peakOf(100, 4));
    // The same buffer loaded over the whole file: both readers see the new frames.
    std::shared_ptr<IMediaSamples> second = OpenMediaSamples(name, {0, 50000});
    EXPECT_EQ(second->GetSamplePeak(0, whole), peakOf(50000, 4));
    EXPECT_EQ(first->GetSamplePeak(0, whole), peakOf(50000, 4));
    // Another range is its own.
    EXPECT_EQ(second->GetSamplePeak(0, 2 * 100), peakOf(100, 4));
    // A private buffer of the file agrees.
    EXPECT_EQ(OpenPrivateMediaSamples(name, {0, 50000})->GetSamplePeak(0, whole), peakOf(50000, 4));
    // The file rewritten with other samples: read afresh once its readers are gone.
    first.reset();
    second.reset();
    MakeWav(m_dir / "k.wav", 2, 50000, 5000);
    ASSERT_NE(peakOf(100, 5000), peakOf(100, 4));
    EXPECT_EQ(OpenMediaSamples(name, {0, 100})->GetSamplePeak(0, whole), peakOf(100, 5000));
}
