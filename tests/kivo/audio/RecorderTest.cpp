#include <gtest/gtest.h>

#include <wx/app.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "NullStreamFixture.h"
#include "kivo/audio/Recorder.h"
#include "kivo/audio/RingBuffer.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

using namespace Kivo::Audio;

namespace {

class CRecordLog : public IRecordClient {
public:
    void OnRecordStopped() override { m_calls.push_back("stopped"); }
    void OnRecordArmed() override { m_calls.push_back("armed"); }
    void OnRecordStarted() override { m_calls.push_back("started"); }
    void OnRecordAborted() override { m_calls.push_back("aborted"); }
    void OnRecordLevels(const CRecorder::SLevels* levels) override { m_levels.push_back(*levels); }
    std::vector<std::string> m_calls;
    std::vector<CRecorder::SLevels> m_levels;
};

// A WAV file read byte by byte: its format and its 24-bit samples.
struct SWav {
    bool valid = false;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int32_t> samples;
};

uint32_t Le(const std::vector<unsigned char>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[at + size_t(i)];
    return v;
}

SWav ReadWav(const std::filesystem::path& path)
{
    SWav w;
    const auto b = VaskTest::ReadBytes(path);
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || Le(b, 4, 4) != b.size() - 8)
        return w;
    bool data = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const uint32_t size = Le(b, at + 4, 4);
        if (at + 8 + size > b.size())
            return w;
        if (id == "fmt ") {
            w.format = int(Le(b, at + 8, 2));
            w.channels = int(Le(b, at + 10, 2));
            w.rate = Le(b, at + 12, 4);
            w.bits = int(Le(b, at + 22, 2));
        } else if (id == "data" && w.bits == 24) {
            for (size_t i = 0; i + 3 <= size; i += 3)
                w.samples.push_back(int32_t(Le(b, at + 8 + i, 3) << 8) >> 8);
            data = true;
        }
        at += 8 + size + (size & 1);
    }
    w.valid = data;
    return w;
}

// Input samples are integers k (24-bit); the generator gives k for a frame and channel.
using Ints = std::function<int32_t(int64_t frame, int channel)>;

struct SRecorderRig {
    VaskTest::SNullAudio audio;
    VaskTest::CScratchDir dir;
    CRecordLog log;
    std::unique_ptr<CStreamDuplex> stream;
    std::unique_ptr<CRecorder> recorder;
    int64_t frames = 0;  // input frames run so far

    explicit SRecorderRig(int channels = 2, Ints input = Ramp())
    {
        Input(std::move(input));
        stream = audio.System().CreateStream(VaskTest::MakeSpec(0, channels, kFormatInt24, 0, 2, kFormatInt16,
                                                                48000.0, 480),
                                             nullptr, -1);
        EXPECT_TRUE(stream);
        stream->Start();
        recorder = std::make_unique<CRecorder>(stream.get(), &log);
    }
    // Channel 0 counts the frames up, channel 1 runs one ahead of it.
    static Ints Ramp()
    {
        return [](int64_t f, int c) { return int32_t(f % 4000000) + c; };
    }
    void Input(Ints input)
    {
        audio.backend->SetInputGenerator(
            [input](int64_t f, int c) { return float(double(input(f, c)) / 8388607.0); });
    }
    // Runs input in 10 ms buffers with the stream's poll, the queued events and the ticks.
    void Run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10) {
            audio.backend->Pump(480);
            frames += 480;
            audio.clock.Advance(10);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        }
    }
    std::filesystem::path Path(const char* name) const { return dir / name; }
    static wxString Wx(const std::filesystem::path& p) { return wxString::FromUTF8(p.string()); }
};

// Channel 0 of every frame: the frame number of the ramp.
std::vector<int32_t> Channel0(const SWav& w)
{
    std::vector<int32_t> v;
    for (size_t i = 0; i < w.samples.size(); i += size_t(w.channels))
        v.push_back(w.samples[i]);
    return v;
}

void ExpectContiguous(const std::vector<int32_t>& ramp)
{
    for (size_t i = 1; i < ramp.size(); ++i)
        ASSERT_EQ(ramp[i], ramp[i - 1] + 1) << "gap or repeat at frame " << i;
}

class CFaultyFile : public IRecordFile {
public:
    explicit CFaultyFile(int goodAppends) : m_goodAppends(goodAppends) {}
    bool IsOk() const override { return !m_failed; }
    bool Append(const void*, int32_t) override
    {
        m_failed = m_goodAppends-- <= 0;
        return !m_failed;
    }
    uint64_t GetLength() const override { return 44; }

private:
    int m_goodAppends;
    bool m_failed = false;
};

class CFaultyFiles : public IRecordFileFactory {
public:
    explicit CFaultyFiles(int goodAppends) : m_goodAppends(goodAppends) {}
    std::unique_ptr<IRecordFile> Create(const wxString&, int, int, uint32_t) override
    {
        ++m_created;
        return std::make_unique<CFaultyFile>(m_goodAppends);
    }
    int m_goodAppends;
    int m_created = 0;
};

}  // namespace

TEST(Recorder, RingsHoldFiveSecondsAndOneSecond)
{
    SRecorderRig rig;
    EXPECT_EQ(rig.recorder->GetCaptureRing().GetCapacity(), 480000u);
    EXPECT_EQ(rig.recorder->GetPreRollRing().GetCapacity(), 96000u);
    rig.recorder->Arm(SRecorderRig::Wx(rig.Path("a.wav")), 0.0f);
    rig.Run(2500);
    EXPECT_TRUE(rig.recorder->IsArmed());
    EXPECT_LE(rig.recorder->GetPreRollRing().GetReadAvailable(), 95996u);
    EXPECT_GT(rig.recorder->GetPreRollRing().GetReadAvailable(), 90000u);
}

// Armed without a threshold the recorder waits; Start writes the kept second first, then
// every later block, as 24-bit PCM at 48000 Hz with no gap and no repeat.
TEST(Recorder, StartBeginsWithThePreRollAndLosesNothing)
{
    SRecorderRig rig;
    const auto path = rig.Path("take.wav");
    rig.recorder->Arm(SRecorderRig::Wx(path), 0.0f);
    rig.Run(1500);
    EXPECT_TRUE(rig.recorder->IsArmed());
    const int64_t atStart = rig.frames;
    rig.recorder->Start();
    EXPECT_TRUE(rig.recorder->IsRecording());
    rig.Run(500);
    rig.recorder->Stop(true);
    rig.recorder.reset();
    EXPECT_EQ(rig.log.m_calls, (std::vector<std::string>{"armed", "started", "stopped"}));
    const SWav w = ReadWav(path);
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 24);
    EXPECT_EQ(w.rate, 48000u);
    const auto ramp = Channel0(w);
    ASSERT_FALSE(ramp.empty());
    ExpectContiguous(ramp);
    for (size_t i = 0; i < w.samples.size(); i += 2)
        ASSERT_EQ(w.samples[i + 1], w.samples[i] + 1);
    EXPECT_GT(ramp.front(), 0) << "the first tick is discarded";
    EXPECT_LE(atStart - ramp.front(), 47998 + 4800) << "at most a second of pre-roll";
    EXPECT_GE(atStart - ramp.front(), 40000) << "the pre-roll is written";
}

// While recording, the file on disk (beside its name until the take ends) is a whole WAV after
// every tick: its sizes follow each append, and the samples so far run on without a gap.
TEST(Recorder, FileIsValidAfterEveryTick)
{
    SRecorderRig rig;
    const auto target = rig.Path("live.wav");
    VaskTest::WriteText(target, "an earlier take");
    rig.recorder->Arm(SRecorderRig::Wx(target), 0.0f);
    rig.Run(200);
    rig.recorder->Start();
    std::filesystem::path path;
    for (const auto& entry : std::filesystem::directory_iterator(rig.dir.Path()))
        if (entry.path().filename().string().rfind(".live.wav.part-", 0) == 0)
            path = entry.path();
    ASSERT_FALSE(path.empty());
    size_t last = 0;
    for (int tick = 0; tick < 8; ++tick) {
        rig.Run(50);
        const SWav w = ReadWav(path);
        ASSERT_TRUE(w.valid) << "tick " << tick;
        EXPECT_GT(w.samples.size(), last) << "tick " << tick;
        last = w.samples.size();
        EXPECT_EQ(rig.recorder->GetFramesWritten(), last / 2) << "the count of the take follows the file";
        ExpectContiguous(Channel0(w));
        EXPECT_EQ(VaskTest::ReadText(target), "an earlier take");
    }
    rig.recorder->Stop(true);
    // The complete take replaced the earlier one at once.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadWav(target).samples.size(), last);
}

// A take on a full disk aborts and leaves an earlier file of its name as it was, with
// nothing beside it.
TEST(Recorder, AFailedTakeKeepsTheEarlierFile)
{
    SRecorderRig rig;
    VaskTest::CFullDisk disk(rig.Path("full"));
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    const auto target = rig.Path("full") / "take.wav";
    VaskTest::WriteText(target, "an earlier take");
    disk.Fill();
    rig.recorder->Arm(SRecorderRig::Wx(target), 0.0f);
    rig.Run(200);
    rig.recorder->Start();
    rig.Run(2000);
    EXPECT_EQ(rig.log.m_calls.back(), "aborted");
    rig.recorder.reset();
    EXPECT_EQ(VaskTest::ReadText(target), "an earlier take");
    EXPECT_EQ(VaskTest::ListNames(rig.Path("full")), std::vector<std::string>{"take.wav"});
}

// The threshold compares with the peak of either channel; a peak equal to it does not start.
TEST(Recorder, ThresholdStartsOnEitherChannelAboveIt)
{
    const int32_t loud = 838861;  // -20 dB
    const float threshold = -30.0f;
    const int32_t equal = int32_t(std::lround(8388608.0 * std::pow(10.0, -30.0 / 20.0)));
    const float equalDb = float(20.0 * std::log10(double(equal) / 8388608.0));
    struct SCase {
        int32_t peak;
        float threshold;
        bool starts;
    } cases[] = {{loud, threshold, true}, {equal, equalDb, false}};
    for (const SCase& c : cases) {
        const int64_t onset = 48000;
        // Channel 0 is a quiet ramp (below -38 dB); channel 1 is silent until the onset.
        SRecorderRig rig(2, [&](int64_t f, int ch) { return ch == 0 ? int32_t(f) : (f >= onset ? c.peak : 0); });
        const auto path = rig.Path("trig.wav");
        rig.recorder->Arm(SRecorderRig::Wx(path), c.threshold);
        rig.Run(900);
        EXPECT_TRUE(rig.recorder->IsArmed()) << c.peak;
        rig.Run(600);
        EXPECT_EQ(rig.recorder->IsRecording(), c.starts) << c.peak;
        rig.recorder->Stop(false);
        rig.recorder.reset();
        if (!c.starts) {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        const SWav w = ReadWav(path);
        ASSERT_TRUE(w.valid);
        const auto ramp = Channel0(w);
        ExpectContiguous(ramp);
        ASSERT_LT(ramp.front(), onset) << "the pre-roll comes first";
        EXPECT_GE(ramp.back(), onset + 4800);
        EXPECT_EQ(rig.log.m_calls, (std::vector<std::string>{"armed", "started"}));
    }
}

// Metering while idle reports every tick after the first and writes nothing; silence is
// minus infinity; a mono input repeats channel 0 with count 1.
TEST(Recorder, MeteringReportsLevelsEveryTick)
{
    struct SCase {
        int channels;
        int32_t value;
        float peak;
    } cases[] = {
        {2, 0, -std::numeric_limits<float>::infinity()},
        {2, 4194304, float(20.0 * std::log10(0.5))},
        {1, 4194304, float(20.0 * std::log10(0.5))},
    };
    for (const SCase& c : cases) {
        SRecorderRig rig(c.channels, [&](int64_t, int) { return c.value; });
        rig.recorder->SetMetering(true);
        rig.Run(100);
        EXPECT_TRUE(rig.log.m_levels.empty()) << "the first tick is discarded";
        rig.Run(100);
        ASSERT_EQ(rig.log.m_levels.size(), 2u);
        const CRecorder::SLevels& l = rig.log.m_levels.back();
        EXPECT_EQ(l.m_count, c.channels);
        EXPECT_FLOAT_EQ(l.m_peak0, c.peak);
        EXPECT_FLOAT_EQ(l.m_peak1, c.peak);
        EXPECT_FLOAT_EQ(l.m_rms0, c.peak);
        EXPECT_FLOAT_EQ(l.m_rms1, c.peak);
        EXPECT_FALSE(rig.recorder->IsFileOk());
        EXPECT_TRUE(rig.log.m_calls.empty());
    }
}

// What arrives after Stop is never written, not even by the destructor's last tick.
TEST(Recorder, StopThenDestructionWritesNothingMore)
{
    SRecorderRig rig;
    const auto path = rig.Path("stop.wav");
    rig.recorder->Arm(SRecorderRig::Wx(path), 0.0f);
    rig.Run(200);
    rig.recorder->Start();
    rig.Run(300);
    rig.recorder->Stop(false);
    const size_t bytes = VaskTest::ReadBytes(path).size();
    rig.audio.backend->Pump(480);
    rig.audio.clock.Advance(20);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    rig.recorder.reset();
    EXPECT_EQ(VaskTest::ReadBytes(path).size(), bytes);
}

// A stop while armed drops the kept second: a re-arm later starts with fresh input only.
TEST(Recorder, ReArmingLaterWritesNoOldSound)
{
    SRecorderRig rig;
    rig.recorder->Arm(SRecorderRig::Wx(rig.Path("old.wav")), 0.0f);
    rig.Run(1500);
    rig.recorder->Stop(true);
    rig.Run(3000);
    const auto path = rig.Path("new.wav");
    const int64_t armedAt = rig.frames;
    rig.recorder->Arm(SRecorderRig::Wx(path), 0.0f);
    rig.recorder->Start();
    rig.Run(300);
    rig.recorder->Stop(false);
    const uint64_t counted = rig.recorder->GetFramesWritten();
    rig.recorder.reset();
    const auto ramp = Channel0(ReadWav(path));
    ASSERT_FALSE(ramp.empty());
    EXPECT_EQ(counted, ramp.size()) << "the count starts again with each take";
    ExpectContiguous(ramp);
    EXPECT_GE(ramp.front(), armedAt - 4800) << "only what was still on its way when armed";
}

// A file that cannot be created or written ends in OnRecordAborted and idle, from Start and
// from the threshold alike, with the reason kept.
TEST(Recorder, FileFaultsAbortTheRecording)
{
    struct SCase {
        const char* name;
        const char* path;  // none: the scratch folder
        int goodAppends;   // -1: real files
        float threshold;
        const char* reason;  // part of the abort's reason
    } cases[] = {
        {"missing folder", "/nonexistent-folder/x.wav", -1, 0.0f, "No such file or directory"},
        {"full disk", "/dev/full", -1, 0.0f, "cannot write /dev/full: "},
        {"append fails", nullptr, 2, 0.0f, "cannot write "},
        {"missing folder at the threshold", "/nonexistent-folder/x.wav", -1, -60.0f, "No such file or directory"},
    };
    for (const SCase& c : cases) {
        SRecorderRig rig;
        CFaultyFiles faulty(c.goodAppends);
        if (c.goodAppends >= 0)
            rig.recorder->SetFileFactory(&faulty);
        const wxString path = c.path ? wxString(c.path) : SRecorderRig::Wx(rig.Path("f.wav"));
        rig.recorder->Arm(path, c.threshold);
        rig.Run(300);
        if (c.threshold == 0.0f)
            rig.recorder->Start();
        rig.Run(500);
        EXPECT_EQ(rig.recorder->GetState(), CRecorder::kIdle) << c.name;
        EXPECT_FALSE(rig.recorder->IsFileOk()) << c.name;
        ASSERT_FALSE(rig.log.m_calls.empty());
        EXPECT_EQ(rig.log.m_calls.back(), "aborted") << c.name;
        EXPECT_EQ(std::count(rig.log.m_calls.begin(), rig.log.m_calls.end(), "aborted"), 1) << c.name;
        EXPECT_NE(rig.recorder->GetAbortReason().Find(c.reason), wxNOT_FOUND)
            << c.name << ": " << rig.recorder->GetAbortReason();
    }
}

// A recording that reaches the size limit stops there with a valid file that sox reads back
// sample for sample.
TEST(Recorder, SizeLimitEndsWithAValidFile)
{
    SRecorderRig rig;
    const auto path = rig.Path("limit.wav");
    const uint64_t limit = 44 + 6 * 20000 + 1;
    rig.recorder->SetSizeLimit(limit);
    rig.recorder->Arm(SRecorderRig::Wx(path), 0.0f);
    rig.Run(200);
    rig.recorder->Start();
    rig.Run(1000);
    EXPECT_EQ(rig.recorder->GetState(), CRecorder::kIdle);
    EXPECT_EQ(rig.log.m_calls.back(), "aborted");
    EXPECT_EQ(rig.recorder->GetAbortReason(), "the take reached the largest size of a WAV file");
    rig.recorder.reset();
    const SWav w = ReadWav(path);
    ASSERT_TRUE(w.valid);
    EXPECT_LE(VaskTest::ReadBytes(path).size(), limit);
    EXPECT_EQ(w.samples.size(), 2u * 20000u);
    ExpectContiguous(Channel0(w));

    if (std::system("sox --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed";
    const auto raw = rig.Path("limit.raw");
    const std::string command = "sox '" + path.string() + "' -t s32 '" + raw.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto bytes = VaskTest::ReadBytes(raw);
    ASSERT_EQ(bytes.size(), w.samples.size() * 4);
    for (size_t i = 0; i < w.samples.size(); ++i)
        ASSERT_EQ(int32_t(Le(bytes, i * 4, 4)) >> 8, w.samples[i]) << i;
}
