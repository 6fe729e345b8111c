// The encode runner driven through the event loop, with the abort timer run by hand.

#include <filesystem>
#include <memory>
#include <thread>

#include "EncodeTestUtil.h"
#include "kivo/app/Services.h"
#include "kivo/codec/util/EncodeResult.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/MetaData.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HeldWriteOutput.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tumo/CRC.h"

using namespace EncodeTest;
using CodecTest::SStrokeInput;
namespace fs = std::filesystem;

namespace {

// With this version a content revision of 25 is stored in the container as version 325, that is 3
// * 100 + 25.
const CodecVersion kV3{3, 1, 2, 12};

// The pitch and the noise seed both follow from the id, so two ids give different samples while
// the same id gives the same ones in each run. Id 2, for example, takes 40.0 for the sine and seed
// 42.
SStrokeInput Tone(int32_t id, int32_t channels = 1, bool looped = false)
{
    SStrokeInput s;
    s.id = id;
    s.channels = channels;
    s.samples = CodecTest::Sine(4000, channels, 16, 30.0 + 5 * id, 0.5);
    // The noise is made as long as the samples, because the loop below adds the two index by
    // index.
    std::vector<int32_t> noise = CodecTest::Noise(s.samples.size(), 5, 40u + static_cast<uint32_t>(id));
    for (size_t i = 0; i < s.samples.size(); ++i)
        s.samples[i] += noise[i];
    s.looped = looped;
    // The loop start grows with the channel count: 2000 for one channel, 4000 for two.
    s.loopStart = looped ? 2000 * channels : 0;
    return s;
}

// Strokes the coder refuses, by the exception they raise.
SStrokeInput Refused(int32_t id, int exception)
{
    // Starting from a stroke the coder accepts leaves the setting changed below as the one cause
    // of the refusal. An exception that is not listed gives back that plain, encodable stroke.
    SStrokeInput s = Tone(id);
    switch (exception) {
    case CSmpEncode::BandwidthTooLow:
    case CSmpEncode::FailedToExpand:
        s.raise = exception;  // raised by the stream as the coder would
        break;
    case CSmpEncode::StartTooShort:
        s.start = 30;
        break;
    case CSmpEncode::SettingOutOfRange:
        s.detune = 1100;  // the rate word passes 16 bits
        break;
    default:
        break;
    }
    return s;
}

// Reads the content of a finished container back. A caller that wants the type, version and
// category passes its own metadata; otherwise a local one takes them and is dropped. Failed checks
// are recorded but do not stop the read.
std::vector<uint8_t> Payload(const fs::path& path, Kivo::FileStream::CMetaData* meta = nullptr)
{
    Kivo::FileStream::CMetaData local;
    Kivo::FileStream::DUZOFileInputStream in(wxString::FromUTF8(path.string()), meta ? meta : &local, false);
    EXPECT_TRUE(in.IsOk());
    EXPECT_EQ(in.GetStatus(), 0);
    // A negative length is taken as zero, since the cast to size_t would turn it into a huge
    // allocation.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(in.GetLength(), 0)));
    in.Read(bytes.data(), bytes.size());
    // After a short read the vector is cut to the bytes received, so a comparison shows the
    // missing length and not a tail of zeros.
    bytes.resize(static_cast<size_t>(in.LastRead()));
    return bytes;
}

// Compares for exact equality, the percent and the ratios included: the thread count must not
// change even the rounding of the figures.
void ExpectSameStats(const SEncodeStats& a, const SEncodeStats& b)
{
    EXPECT_EQ(a.m_rawBytes, b.m_rawBytes);
    EXPECT_EQ(a.m_codedBytes, b.m_codedBytes);
    EXPECT_EQ(a.m_codedPercent, b.m_codedPercent);
    EXPECT_EQ(a.m_smallestRatio, b.m_smallestRatio);
    EXPECT_EQ(a.m_largestRatio, b.m_largestRatio);
    EXPECT_EQ(a.m_orderCount, b.m_orderCount);
    EXPECT_EQ(a.m_widthCount, b.m_widthCount);
    // All 16 slots of both tables are compared, including those at or past m_orderCount and
    // m_widthCount, so unused slots have to agree too.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a.m_orders[i], b.m_orders[i]) << i;
        EXPECT_EQ(a.m_widths[i], b.m_widths[i]) << i;
    }
}

// Start builds the input, attaches the gates asked for and launches a fresh runner; Run adds the
// event pumping up to the report. Tests that must act in the middle of an encode call Start and
// pump by themselves. The abort timer does not move unless a test fires m_clock.
class EncodeRunner : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Deleting the runner waits for a stroke being coded, so a gate left shut by a test that
        // ended early would hang the teardown. The gates are opened first.
        for (auto& g : m_gates)
            g.Open();
        // The runner is deleted here and not left to the member destructors: m_gates is declared
        // after m_bundle and would be destroyed while a job might still use a gate.
        m_bundle.reset();
    }

    wxString Target() const { return wxString::FromUTF8(m_target.string()); }
    // The name is the target's with ".tmp" added, as in out.vsmp4.tmp. The tests expect it to be
    // gone after a success as well as after a failure or a cancel.
    bool TempLeft() const { return fs::exists(m_target.string() + ".tmp"); }

    // Starts an encode of the strokes into the target.
    int32_t Start(const std::vector<SStrokeInput>& strokes, const CodecVersion& version = CodecTest::kF4, int threads = 4)
    {
        m_input = std::make_unique<SInput>();
        MakeInput(strokes, *m_input);
        // The first number is a position in the list of strokes, not a stroke id: {1, 1} holds the
        // second stroke on gate 1. The gates must be attached before the runner starts, as a
        // worker may open a stream at once.
        for (const auto& [index, gate] : m_held)
            m_input->streams[index]->m_gate = &m_gates[gate];
        // The holds count for one Start only; a later encode in the same test runs freely unless
        // it sets them again.
        m_held.clear();
        // The previous runner goes before the list of timer starts is cleared, so the list counts
        // only the starts of the new one. Tests rely on this when they wait for a size of 2.
        m_bundle.reset();
        m_clock.m_starts.clear();
        // The recorder is passed twice, for the progress and for the result. Tests that pass null
        // in the first place still get their result through the second.
        m_bundle = std::make_unique<CTestBundle>(version, Target(), &m_recorder, &m_recorder);
        m_bundle->SetMaxThreads(threads);
        return m_bundle->Start(m_input->file, m_input->items);
    }
    // Runs an encode to its report; the abort timer fires when it is started.
    int32_t Run(const std::vector<SStrokeInput>& strokes, const CodecVersion& version = CodecTest::kF4, int threads = 4)
    {
        // Only the results are cleared here. The percents pile up over several runs, so a test
        // that compares the whole list has to clear it first.
        m_recorder.m_results.clear();
        const int32_t started = Start(strokes, version, threads);
        // A refused start is returned directly. No report follows it, so pumping for one would
        // wait in vain.
        if (started != 0)
            return started;
        EXPECT_TRUE(PumpUntil([&] {
            // The timer is fired only once no job is running. Fired earlier it brings no report,
            // and the runner starts it again when the last job has ended.
            if (m_clock.Running() && !m_bundle->GetThreadHandler()->HasRunning())
                m_clock.Fire();
            return !m_recorder.m_results.empty();
        }));
        // An encode reports exactly once; a second report arriving in the same pumping would show
        // here.
        EXPECT_EQ(m_recorder.m_results.size(), 1u);
        // The value -100 is no encode result, so a missing report cannot pass for a success or for
        // an expected failure.
        return m_recorder.m_results.empty() ? -100 : m_recorder.m_results.back();
    }

    // The abort timer runs on a clock fired by hand (installed before any runner takes its timer).
    CHandClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_installClock{m_clock};
    VaskTest::CScratchDir m_dir;
    // Built from m_dir, which must therefore stay declared above it. Tests may change the path
    // before Start, which hands it to the new runner.
    fs::path m_target = m_dir / "out.vsmp4";
    CRecorder m_recorder;
    std::unique_ptr<SInput> m_input;
    std::unique_ptr<CTestBundle> m_bundle;
    // The number is fixed from the start: streams keep pointers to these elements, and a vector
    // that grew would leave them dangling.
    std::vector<CGate> m_gates = std::vector<CGate>(4);
    // Streams of the next Start held on a gate: stream index, gate index.
    std::vector<std::pair<size_t, size_t>> m_held;
};

}  // namespace

TEST(EncodeResults, TextsAndCoderExceptions)
{
    // Codes outside 0 to 10, negative ones included, share the text of code 3.
    const std::pair<int32_t, const char*> texts[] = {
        {0, "Encoding succeeded"},
        {1, "Encoding failed"},
        {2, "Encoding failed: Unable to open file"},
        {3, "Unknown encoding failure"},
        {4, "Encoding failed to expand"},
        {5, "Encoding failed: Bandwidth too low"},
        {6, "Encoding failed: Multiple samples in zone"},
        {7, "Encoding cancelled by user"},
        {8, "Encoding failed: File is up to date"},
        {9, "Encoding failed: Invalid loop settings"},
        {10, "Encoding failed: Sample tuning or gain out of range"},
        {-1, "Unknown encoding failure"},
        {11, "Unknown encoding failure"},
        {-7, "Unknown encoding failure"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(EncodeResultText(code), text) << code;
    // The exception numbers are not the result codes. Exceptions 3 and 4 fall together on result
    // 9, and 19 gives the general failure 1, as 5 does.
    const std::pair<int32_t, int32_t> exceptions[] = {{0, 4}, {1, 5}, {2, 7}, {3, 9}, {4, 9}, {5, 1}, {6, 10}, {19, 1}};
    for (const auto& [exception, code] : exceptions)
        EXPECT_EQ(EncodeExceptionResult(exception), code) << exception;
}

TEST_F(EncodeRunner, ParallelEqualsSerialAndTheDirectEncoder)
{
    // The list mixes one and two channels, looped and not, so that strokes of unequal size and
    // kind can end in a different order from the one they started in.
    const std::vector<SStrokeInput> strokes = {Tone(1), Tone(2, 2, true), Tone(3, 1, true), Tone(4, 2), Tone(5)};
    ASSERT_EQ(Run(strokes, CodecTest::kF4, 1), 0);
    SEncodeStats serial;
    // The figures and bytes of the serial run are copied out now, because the next Run deletes
    // this runner and writes over the same target.
    m_bundle->GetStats(serial);
    const std::vector<unsigned char> serialBytes = VaskTest::ReadBytes(m_target);
    EXPECT_FALSE(TempLeft());
    EXPECT_EQ(m_recorder.m_percents.back(), 100u);

    ASSERT_EQ(Run(strokes, CodecTest::kF4, 5), 0);
    SEncodeStats parallel;
    m_bundle->GetStats(parallel);
    EXPECT_EQ(VaskTest::ReadBytes(m_target), serialBytes);
    ExpectSameStats(serial, parallel);
    EXPECT_GT(parallel.m_rawBytes, 0u);
    EXPECT_EQ(parallel.m_orderCount, 8u);
    EXPECT_EQ(parallel.m_widthCount, 15u);

    // The payload is what the encoder writes for the same input on its own.
    SInput direct;
    MakeInput(strokes, direct);
    const CodecTest::SEncoded expected = CodecTest::EncodeStrokes(CodecTest::kF4, strokes, &direct.file);
    const std::vector<uint8_t> payload = Payload(m_target);
    EXPECT_EQ(payload, expected.bytes);
    // The coded size in the statistics is that of the whole payload as read back, not a sum over
    // the strokes alone.
    EXPECT_EQ(parallel.m_codedBytes, payload.size());
    CodecTest::SDecoded decoded;
    CodecTest::DecodeAll(payload, decoded);
    ASSERT_EQ(decoded.strokes.size(), strokes.size());
}

// Each worker takes the next stroke itself: every stroke is coded once and reported once,
// in the same bytes for any number of workers, and no more threads run than allowed.
TEST_F(EncodeRunner, WorkersTakeTheStrokesInTurn)
{
    const std::vector<SStrokeInput> strokes = {Tone(1), Tone(2, 2), Tone(3, 1, true), Tone(4), Tone(5, 2, true)};
    ASSERT_EQ(Run(strokes, CodecTest::kF4, 1), 0);
    const std::vector<unsigned char> serialBytes = VaskTest::ReadBytes(m_target);
    const struct {
        size_t strokes;
        // The last two cases allow more threads than there are strokes: with 3 strokes and 8
        // threads only 3 jobs may start.
        int threads;
    } cases[] = {{5, 1}, {5, 2}, {5, 4}, {3, 8}, {1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.strokes) + " strokes on " + std::to_string(c.threads) + " threads");
        const std::vector<SStrokeInput> some(strokes.begin(), strokes.begin() + static_cast<long>(c.strokes));
        m_recorder.m_percents.clear();
        ASSERT_EQ(Run(some, CodecTest::kF4, c.threads), 0);
        EXPECT_EQ(m_bundle->GetStartedCount(), std::min<uint32_t>(static_cast<uint32_t>(c.threads),
                                                                   static_cast<uint32_t>(c.strokes)));
        std::vector<uint32_t> percents;
        // The division drops the fraction, so three strokes report 33, 66 and 100. The comparison
        // below covers the order as well, so progress must not run backwards.
        for (size_t i = 1; i <= c.strokes; ++i)
            percents.push_back(static_cast<uint32_t>(i * 100 / c.strokes));
        EXPECT_EQ(m_recorder.m_percents, percents);
        // The precisions are looked up by stroke id. The right size together with each id found
        // once means that no stroke was left out and no foreign one added.
        EXPECT_EQ(m_bundle->GetFinalPrecisions().size(), c.strokes);
        for (const SStrokeInput& s : some)
            EXPECT_EQ(m_bundle->GetFinalPrecisions().count(s.id), 1u) << s.id;
        // The reference bytes hold all five strokes, so only the cases that encode all five can be
        // compared with them.
        if (c.strokes == strokes.size()) {
            EXPECT_EQ(VaskTest::ReadBytes(m_target), serialBytes);
        }
    }
}

// A cancel lets the strokes being coded end; no worker takes another one.
TEST_F(EncodeRunner, CancelledWorkersTakeNoFurtherStroke)
{
    // With two threads and the first two strokes held, both workers are inside a stroke when the
    // cancel comes, and three strokes are still untaken.
    m_held = {{0, 0}, {1, 1}};
    ASSERT_EQ(Start({Tone(1), Tone(2), Tone(3), Tone(4), Tone(5)}, CodecTest::kF4, 2), 0);
    // The cancel must wait until both streams have been entered; otherwise it could arrive before
    // a worker had taken its stroke.
    ASSERT_TRUE(PumpUntil(
        [&] { return m_input->streams[0]->m_entered.load() && m_input->streams[1]->m_entered.load(); }));
    m_bundle->Cancel();
    m_gates[0].Open();
    m_gates[1].Open();
    // The cancel starts the timer once while the jobs run, and it is started a second time when
    // they have ended. Firing before that second start would not bring the report.
    ASSERT_TRUE(PumpUntil([&] { return !m_bundle->GetThreadHandler()->HasRunning() && m_clock.m_starts.size() == 2; }));
    m_clock.Fire();
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{7});
    for (size_t i = 2; i < 5; ++i)
        EXPECT_FALSE(m_input->streams[i]->m_entered.load()) << i;
    EXPECT_FALSE(TempLeft());
}

TEST_F(EncodeRunner, ContainerCarriesTheContentVersionAndCategory)
{
    SInput input;
    MakeInput({Tone(1)}, input);
    input.file.m_revision = 25;
    // The category goes into the upper 16 bits and the subcategory into the lower ones, so 3 and 2
    // come back as 196610.
    input.file.m_category->m_category = 3;
    input.file.m_category->m_subCategory = 2;
    m_target = m_dir / "out.vsmp3";
    CTestBundle bundle(kV3, Target(), nullptr, &m_recorder);
    ASSERT_EQ(bundle.Start(input.file, input.items), 0);
    // Nothing fires the clock here: a successful encode reports through the event loop without the
    // abort timer.
    ASSERT_TRUE(PumpUntil([&] { return !m_recorder.m_results.empty(); }));
    ASSERT_EQ(m_recorder.m_results, std::vector<int32_t>{0});
    Kivo::FileStream::CMetaData meta;
    // Called for the metadata only; the bytes are not needed.
    Payload(m_target, &meta);
    EXPECT_EQ(meta.GetVersion(), 325u);
    EXPECT_EQ(meta.GetCategory(), (3u << 16) | 2u);
    EXPECT_EQ(meta.GetType().ToString(), "vsmp");
}

TEST_F(EncodeRunner, CoderExceptionsOfAStrokeEndTheEncode)
{
    const std::pair<int, int32_t> cases[] = {{CSmpEncode::BandwidthTooLow, 5},
                                             {CSmpEncode::FailedToExpand, 4},
                                             {CSmpEncode::StartTooShort, 9},
                                             {CSmpEncode::SettingOutOfRange, 10}};
    for (const auto& [exception, code] : cases) {
        m_recorder.m_results.clear();
        ASSERT_EQ(Start({Refused(1, exception)}), 0);
        // The failure has to be seen by the event loop and the job has to end before the short
        // timer is the one running.
        ASSERT_TRUE(PumpUntil([&] { return m_clock.Running() && !m_bundle->GetThreadHandler()->HasRunning(); }));
        EXPECT_TRUE(m_recorder.m_results.empty());  // only after the 50 ms timer
        EXPECT_EQ(m_clock.m_starts.back(), 50);
        m_clock.Fire();
        ASSERT_EQ(m_recorder.m_results, std::vector<int32_t>{code}) << exception;
        EXPECT_FALSE(fs::exists(m_target));
        EXPECT_FALSE(TempLeft());
        // A failed encode leaves no partial figures behind, even if strokes had been counted.
        SEncodeStats stats;
        m_bundle->GetStats(stats);
        EXPECT_EQ(stats.m_rawBytes, 0u);
    }
    EXPECT_EQ(EncodeResultText(5), "Encoding failed: Bandwidth too low");
}

TEST_F(EncodeRunner, GainPastTheWordAtTheFileLevelIsCarried)
{
    // Normalising the quiet stroke up takes its +30 dB past the 24-bit word.
    SStrokeInput quiet = Tone(1);
    quiet.samples = CodecTest::Sine(800, 1, 16, 50, 0.1);
    quiet.gain = 30.0f;
    SStrokeInput louder = quiet;
    louder.gain = 20.0f;
    std::vector<double> gains;
    // Each stroke is encoded in a file of its own, so each one sets the file level by itself and
    // nothing but the gain differs between the two.
    for (const SStrokeInput& s : {quiet, louder}) {
        ASSERT_EQ(Run({s}), 0);
        CodecTest::SDecoded decoded;
        CodecTest::DecodeAll(Payload(m_target), decoded);
        gains.push_back(decoded.strokes.at(1).settings.m_gain);
    }
    // The gains differ by 30 - 20 = 10 dB. If the larger one were clipped at the limit of the
    // word, the difference would come out smaller.
    EXPECT_NEAR(gains[0] - gains[1], 10.0, 0.01);
}

TEST_F(EncodeRunner, MissingFolderRefusesBeforeAnyJob)
{
    m_target = m_dir / "no such folder" / "out.vsmp4";
    EXPECT_EQ(Start({Tone(1)}), 2);
    EXPECT_EQ(m_bundle->GetStartedCount(), 0u);
    // A report that had been queued by mistake would be delivered now, which gives the check for
    // an empty list its meaning.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(m_recorder.m_results.empty());
    EXPECT_FALSE(m_clock.Running());
    EXPECT_FALSE(TempLeft());
}

TEST_F(EncodeRunner, CancelLetsRunningJobsEndAndStartsNoOther)
{
    m_held = {{0, 0}};
    ASSERT_EQ(Start({Tone(1), Tone(2), Tone(3)}, CodecTest::kF4, 1), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_input->streams[0]->m_entered.load(); }));
    m_bundle->Cancel();
    // The cancel itself starts the long timer, before any event is handled, because a job is still
    // running.
    EXPECT_EQ(m_clock.m_starts, std::vector<int>{5000});
    m_gates[0].Open();
    // Once the held stroke has ended, the timer is started again. The report waits for that second
    // one, as the empty list below shows.
    ASSERT_TRUE(PumpUntil([&] { return !m_bundle->GetThreadHandler()->HasRunning() && m_clock.m_starts.size() == 2; }));
    EXPECT_EQ(m_bundle->GetStartedCount(), 1u);
    EXPECT_TRUE(m_recorder.m_results.empty());
    m_clock.Fire();
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{7});
    EXPECT_FALSE(TempLeft());
    m_bundle->Cancel();  // after the report: nothing more
    EXPECT_EQ(m_recorder.m_results.size(), 1u);
}

TEST_F(EncodeRunner, TimeoutNeverDeletesUnderARunningJob)
{
    // Stroke 1 fails at once; stroke 2 is held while the 5000 ms timer fires.
    m_held = {{1, 1}};
    // Two threads are needed: one takes the stroke that fails while the other sits in the held
    // one.
    ASSERT_EQ(Start({Refused(1, CSmpEncode::BandwidthTooLow), Tone(2)}, CodecTest::kF4, 2), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_clock.Running(); }));
    ASSERT_TRUE(PumpUntil([&] { return m_input->streams[1]->m_entered.load(); }));
    EXPECT_EQ(m_clock.m_starts, std::vector<int>{5000});
    m_clock.Fire();
    // The long timer ran out while a job was still in its stroke, so the runner may neither report
    // nor be taken for finished.
    EXPECT_TRUE(m_recorder.m_results.empty());
    m_gates[1].Open();
    ASSERT_TRUE(PumpUntil([&] { return m_clock.Running(); }));
    // When the held stroke ends, the timer is started afresh with the short time, and it is this
    // one that leads to the report.
    EXPECT_EQ(m_clock.m_starts, (std::vector<int>{5000, 50}));
    m_clock.Fire();
    // The report gives the failure of stroke 1; the timer running out in between does not replace
    // it.
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{5});
    EXPECT_FALSE(fs::exists(m_target));
}

TEST_F(EncodeRunner, DeletingTheRunnerWaitsForARunningStroke)
{
    m_held = {{0, 0}};
    ASSERT_EQ(Start({Tone(1)}), 0);
    std::atomic<bool> deleted{false};
    // The deletion below blocks the main thread, so the gate has to be opened from another one.
    // The second flag ends the wait if the runner was deleted before the stroke began.
    std::thread opener([&] {
        // The stroke is held until the deletion waits for it (or it never started).
        while (!m_input->streams[0]->m_entered && !deleted)
            std::this_thread::yield();
        m_gates[0].Open();
    });
    m_bundle.reset();
    deleted = true;
    opener.join();
    EXPECT_TRUE(m_recorder.m_results.empty());
    EXPECT_FALSE(TempLeft());
}

TEST_F(EncodeRunner, NoItemsFinishThroughTheEventLoop)
{
    ASSERT_EQ(Start({}), 0);
    // Even with nothing to code, the report must not come from inside Start, where the caller
    // would not yet be ready for it.
    EXPECT_TRUE(m_recorder.m_results.empty());
    ASSERT_TRUE(PumpUntil([&] { return !m_recorder.m_results.empty(); }));
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{0});
    CodecTest::SDecoded decoded;
    CodecTest::DecodeAll(Payload(m_target), decoded);
    // An empty list still gives a complete file that decodes, with its version and no strokes.
    EXPECT_TRUE(decoded.strokes.empty());
    EXPECT_EQ(decoded.version.format, 4);
}

// Finish held on a gate, noting the thread it ran on.
class CHeldFinishBundle : public CEncodeBundle {
public:
    using CEncodeBundle::CEncodeBundle;
    CGate* m_gate = nullptr;  // the test's
    // Starts at -1 for not yet run, then becomes 1 on the main thread or 0 on any other.
    std::atomic<int> m_onMainThread{-1};
    std::atomic<bool> m_entered{false};

protected:
    int32_t Finish() override
    {
        m_onMainThread = wxIsMainThread() ? 1 : 0;
        // Set after the thread has been noted, so a test that sees this flag can read
        // m_onMainThread at once. The wait comes before the base class finishes the file, so the
        // target is not complete while the gate is shut.
        m_entered = true;
        if (m_gate)
            m_gate->Wait();
        return CEncodeBundle::Finish();
    }
};

TEST_F(EncodeRunner, TheFileIsFinishedByAJobWhileTheEventLoopRunsOn)
{
    SInput input;
    MakeInput({Tone(1), Tone(2)}, input);
    // The gate and the input are declared before the runner and so outlive it; its jobs may use
    // both until it is deleted.
    CGate gate;
    CHeldFinishBundle bundle(CodecTest::kF4, Target(), nullptr, &m_recorder);
    bundle.m_gate = &gate;
    ASSERT_EQ(bundle.Start(input.file, input.items), 0);
    ASSERT_TRUE(PumpUntil([&] { return bundle.m_entered.load(); }));
    EXPECT_EQ(bundle.m_onMainThread, 0) << "the last write, close and rename run on a worker";
    EXPECT_TRUE(bundle.IsFinishing());
    // Events are handled meanwhile; a cancel now cannot take the file back.
    bundle.Cancel();
    // Handles whatever the cancel may have queued. Neither a report nor a started abort timer may
    // come of it, since the finish is already under way.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(m_recorder.m_results.empty());
    EXPECT_FALSE(m_clock.Running());
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return !m_recorder.m_results.empty(); }));
    // The result is 0 and not 7: a cancel that comes during the finish has no effect on the
    // outcome.
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{0});
    EXPECT_FALSE(bundle.IsFinishing());
    EXPECT_FALSE(TempLeft());
    CodecTest::SDecoded decoded;
    CodecTest::DecodeAll(Payload(m_target), decoded);
    EXPECT_EQ(decoded.strokes.size(), 2u);
}

TEST_F(EncodeRunner, DeletingTheRunnerWaitsForTheFinish)
{
    SInput input;
    MakeInput({Tone(1)}, input);
    CGate gate;
    auto bundle = std::make_unique<CHeldFinishBundle>(CodecTest::kF4, Target(), nullptr, &m_recorder);
    bundle->m_gate = &gate;
    ASSERT_EQ(bundle->Start(input.file, input.items), 0);
    ASSERT_TRUE(PumpUntil([&] { return bundle->m_entered.load(); }));
    std::atomic<bool> deleting{false};
    // The main thread is about to block in the deletion, so this thread opens the gate. It waits
    // for the flag so that the finish is still held when the deletion is about to begin.
    std::thread opener([&] {
        while (!deleting)
            std::this_thread::yield();
        gate.Open();
    });
    deleting = true;
    bundle.reset();
    opener.join();
    // Events left in the queue by the deleted runner would be handled here; none may reach the
    // recorder.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(m_recorder.m_results.empty());
    EXPECT_FALSE(TempLeft());
    EXPECT_TRUE(fs::exists(m_target)) << "the finish that had begun completed the file";
}

TEST_F(EncodeRunner, RecordWithoutCategoryEncodesWithTheDefaults)
{
    SInput input;
    MakeInput({Tone(1)}, input);
    input.file.m_category.reset();
    CTestBundle bundle(CodecTest::kF4, Target(), nullptr, &m_recorder);
    ASSERT_EQ(bundle.Start(input.file, input.items), 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_recorder.m_results.empty(); }));
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{0});
    Kivo::FileStream::CMetaData meta;
    Payload(m_target, &meta);
    // The expected value is the default category in the upper 16 bits with a subcategory of zero.
    EXPECT_EQ(meta.GetCategory(), uint32_t(VR1::SCategory{}.m_category) << 16);
}

// A full disk under the sample file: the encode fails with the system's reason and the
// file's name, and the toolkit logs nothing of its own (it would show a window of its own).
TEST_F(EncodeRunner, FullDiskSaysWhyAndLogsNothing)
{
    VaskTest::CFullDisk disk(m_dir / "full");
    // Without the mounted disk the failure cannot be brought about, so the test is skipped with
    // the reason and not failed.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    m_target = m_dir / "full" / "out.vsmp4";
    disk.Fill();
    std::vector<SStrokeInput> strokes;
    for (int32_t id = 1; id <= 12; ++id)
        strokes.push_back(Tone(id, 2));
    VaskTest::CLogCapture log;
    EXPECT_EQ(Run(strokes), 1);
    // Messages logged on other threads are kept back by wxWidgets until a flush on the main
    // thread. Without this line the list could be empty although a worker had logged.
    wxLog::FlushActive();
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.m_messages.empty()) << log.m_messages.front();
    const wxString reason = m_bundle->GetErrorText();
    EXPECT_TRUE(reason.Contains("No space left on device")) << reason;
    EXPECT_TRUE(reason.Contains(Target())) << reason;
    EXPECT_FALSE(fs::exists(m_target));
    EXPECT_FALSE(TempLeft());
}

TEST_F(EncodeRunner, FailedOrCancelledRegenerateKeepsTheOldFile)
{
    ASSERT_EQ(Run({Tone(1), Tone(2)}), 0);
    const std::vector<unsigned char> good = VaskTest::ReadBytes(m_target);
    // The new input differs from the first one, so a target replaced by mistake would not match
    // the old bytes.
    const std::vector<SStrokeInput> changed = {Tone(1, 2), Tone(2), Tone(3)};

    // This failure comes from the coder, before the output faults below. The first comparison in
    // the loop also shows that it left the old file alone.
    EXPECT_EQ(Run({Tone(1), Refused(2, CSmpEncode::BandwidthTooLow)}), 5);
    struct SFaultCase {
        const char* what;
        int writes;
        // A write count of -1 leaves the writes working, so each row brings about one fault only:
        // at 0 the first write fails, at 3 a later one.
        bool seek, close;
    } faults[] = {{"first write", 0, false, false},
                  {"a later write", 3, false, false},
                  {"seek", -1, true, false},
                  {"close", -1, false, true}};
    for (const auto& f : faults) {
        SFaults switches;
        switches.failWriteAfter = f.writes;
        switches.failSeek = f.seek;
        switches.failClose = f.close;
        // The faulty output is in place for this round only; the guard goes at the end of it, so
        // the cancelled run after the loop writes normally.
        std::unique_ptr<CScopedContainerOutputFactory> guard(InstallFaults(switches));
        EXPECT_EQ(Run(changed), 1) << f.what;
        // The target may be replaced only by a complete file, so a fault as late as the close must
        // still leave the old bytes in place.
        EXPECT_EQ(VaskTest::ReadBytes(m_target), good) << f.what;
        EXPECT_FALSE(TempLeft()) << f.what;
    }
    // Cancelled while a stroke runs.
    m_recorder.m_results.clear();
    m_held = {{0, 2}};
    ASSERT_EQ(Start(changed, CodecTest::kF4, 1), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_input->streams[0]->m_entered.load(); }));
    m_bundle->Cancel();
    m_gates[2].Open();
    ASSERT_TRUE(PumpUntil([&] { return m_clock.m_starts.size() == 2; }));
    m_clock.Fire();
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{7});
    EXPECT_EQ(VaskTest::ReadBytes(m_target), good);
    EXPECT_FALSE(TempLeft());
}

TEST_F(EncodeRunner, StrokesWrittenAheadTakeTheFileLevelAtTheEnd)
{
    // Coded in file order (highest id first) and loudest last: the sections written ahead
    // carry gain fields of a smaller level until the end corrects them.
    auto stroke = [](int32_t id, double amplitude) {
        // The samples are replaced by a clean sine of the amplitude asked for, so the order of
        // loudness is exactly that of the amplitudes in the table.
        SStrokeInput s = Tone(id);
        s.samples = CodecTest::Sine(3000, 1, 16, 40.0 + id, amplitude);
        return s;
    };
    const std::vector<std::vector<SStrokeInput>> cases = {
        {stroke(3, 0.05), stroke(2, 0.2), stroke(1, 0.9)},   // each later one louder
        {stroke(3, 0.9), stroke(2, 0.2), stroke(1, 0.05)},   // the first is the loudest
        {stroke(1, 0.9), stroke(3, 0.05), stroke(2, 0.3)},   // the first in the file comes second
    };
    for (const CodecVersion& version : {CodecTest::kF4, kV3}) {
        for (size_t c = 0; c < cases.size(); ++c) {
            // One thread writes in a fixed order, while three can have strokes ready out of turn.
            // Both must match the direct encoder, whose bytes do not depend on workers.
            for (int threads : {1, 3}) {
                ASSERT_EQ(Run(cases[c], version, threads), 0) << c << " " << threads;
                SInput direct;
                MakeInput(cases[c], direct);
                const CodecTest::SEncoded expected = CodecTest::EncodeStrokes(version, cases[c], &direct.file);
                // Payload checks the container's CRC against the bytes.
                EXPECT_EQ(Payload(m_target), expected.bytes) << c << " " << threads;
            }
        }
    }
}

// While one coding thread writes the strokes ready in file order, the others that end
// leave theirs to it and report at once; the file is the serial run's, byte for byte.
TEST_F(EncodeRunner, StrokesEndingDuringAWriteLeaveItToTheWriter)
{
    const std::vector<SStrokeInput> strokes = {Tone(1), Tone(2, 2), Tone(3, 1, true)};
    ASSERT_EQ(Run(strokes, CodecTest::kF4, 1), 0);
    const std::vector<unsigned char> serialBytes = VaskTest::ReadBytes(m_target);

    // The fixture's gates outlive the runner and are opened before it goes.
    CGate& writeGate = m_gates[2];
    // Installed after the serial reference run, which would otherwise have stopped at the shut
    // gate.
    VaskTest::CScopedHeldWrites held(writeGate);
    // Stroke 3 comes first in the file: its thread writes it and is held there while
    // strokes 1 and 2, held until then, are coded.
    m_held = {{0, 0}, {1, 1}};
    m_recorder.m_results.clear();
    m_recorder.m_percents.clear();
    ASSERT_EQ(Start(strokes, CodecTest::kF4, 3), 0);
    // The writer must be inside its write before the other two strokes are let go; otherwise one
    // of them might end first and find nobody writing.
    ASSERT_TRUE(PumpUntil([&] { return held.IsHeld(); }));
    m_gates[0].Open();
    m_gates[1].Open();
    // Two reports while the write is still held show that strokes 1 and 2 did not wait for it. The
    // third belongs to the writing thread and comes after the gate opens.
    ASSERT_TRUE(PumpUntil([&] { return m_recorder.m_percents.size() == 2; }));
    EXPECT_TRUE(m_recorder.m_results.empty());
    writeGate.Open();
    // The same pumping as in Run, repeated because this test had to act between the start and the
    // report.
    ASSERT_TRUE(PumpUntil([&] {
        if (m_clock.Running() && !m_bundle->GetThreadHandler()->HasRunning())
            m_clock.Fire();
        return !m_recorder.m_results.empty();
    }));
    EXPECT_EQ(m_recorder.m_results, std::vector<int32_t>{0});
    EXPECT_EQ(m_recorder.m_percents, (std::vector<uint32_t>{33, 66, 100}));
    EXPECT_EQ(VaskTest::ReadBytes(m_target), serialBytes);
    EXPECT_FALSE(TempLeft());
}

namespace {

// The container output as the file writer sees it, noting the CRC it is handed.
class CCrcNotingOutput : public IContainerOutput {
public:
    // Takes over the inner output but only refers to the list, which must outlive this object.
    CCrcNotingOutput(std::unique_ptr<IContainerOutput> inner, std::vector<uint32_t>& crcs)
        : m_inner(std::move(inner)), m_crcs(crcs)
    {
    }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    bool Seek(int64_t position) override { return m_inner->Seek(position); }
    bool Write(const uint8_t* bytes, size_t count) override { return m_inner->Write(bytes, count); }
    // Noting the value before passing it on lets the test tell a CRC that was handed over from one
    // the container worked out alone: in the second case the list stays empty.
    void SetPayloadCRC(uint32_t crc) override
    {
        m_crcs.push_back(crc);
        m_inner->SetPayloadCRC(crc);
    }
    bool Close() override { return m_inner->Close(); }

private:
    std::unique_ptr<IContainerOutput> m_inner;
    std::vector<uint32_t>& m_crcs;
};

}  // namespace

TEST(SampleFileOutput, FoldsTheCrcOfBlocksInOrderAndOfRewrites)
{
    VaskTest::CScratchDir dir;
    std::vector<uint32_t> crcs;
    // The real file output is still made and used inside the wrapper, so the files can be read
    // back as usual.
    CScopedContainerOutputFactory factory([&crcs](const wxString& path, Kivo::FileStream::CMetaData& meta) {
        return std::unique_ptr<IContainerOutput>(
            std::make_unique<CCrcNotingOutput>(CreateFileContainerOutput(path, meta), crcs));
    });
    std::vector<uint8_t> content(20000);
    // The second term shifts the pattern every 251 bytes. With i * 7 alone it would repeat every
    // 256 bytes; now byte 0 is 0 and byte 256 is 1, so swapped blocks change the content.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7 + i / 251);
    struct SCase {
        const char* name;
        std::vector<int32_t> rewrites;  // positions of 4-byte rewrites
        bool backwards;                 // a block written again at an earlier position
    };
    const SCase cases[] = {
        {"in order", {}, false},
        {"rewrites", {0, 5, 4096, 12001, 19996}, false},
        {"a block out of order", {}, true},
        {"rewrites and a block out of order", {10, 15000}, true},
    };
    for (const SCase& c : cases) {
        crcs.clear();
        const fs::path path = dir / "out.vsmp4";
        std::vector<uint8_t> expected = content;
        {
            DUzoOutputVaskFile out(wxString::FromUTF8(path.string()), "vsmp", 1, 0);
            ASSERT_TRUE(out.IsOpen());
            out.WriteBytes(content.data(), 9000);
            if (c.backwards) {
                // A length filled in after the body, as a section writer does.
                out.Seek(100);
                out.WriteU32(0x01020304);
                // Back to the end of the first block; without this the second one would be written
                // from byte 104.
                out.Seek(9000);
                // The 32-bit value is expected with its highest byte first.
                expected[100] = 1, expected[101] = 2, expected[102] = 3, expected[103] = 4;
            }
            out.WriteBytes(content.data() + 9000, content.size() - 9000);
            for (int32_t at : c.rewrites) {
                // The low byte of the position is part of the new content, so rewrites at
                // different places differ: 12001 gives 225.
                const uint8_t after[4] = {0xA5, static_cast<uint8_t>(at), 0x00, 0xFF};
                // The call takes the old bytes beside the new ones, and it gets them from the
                // expected content. That copy may be updated only afterwards, and it must already
                // hold the block written out of order.
                out.Rewrite(at, &expected[static_cast<size_t>(at)], after, 4);
                std::copy(after, after + 4, expected.begin() + at);
            }
            ASSERT_TRUE(out.Close()) << c.name;
        }
        // The container checks its CRC when read back.
        EXPECT_EQ(Payload(path), expected) << c.name;
        // After a step back to an earlier position no CRC is handed over, as the running one no
        // longer follows the file order. The file must still read back correctly, which was
        // checked above.
        if (c.backwards) {
            EXPECT_TRUE(crcs.empty()) << c.name;
        } else {
            // The CRC is handed over once, at the end, and must be that of the final bytes with
            // the rewrites in them.
            ASSERT_EQ(crcs.size(), 1u) << c.name;
            Tumo::CRC::CCRC32X crc(expected.data(), expected.size());
            EXPECT_EQ(crcs[0], crc.GetValue()) << c.name;
        }
    }
}
