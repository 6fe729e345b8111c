// The decode runner and the peek, driven through the event loop with the abort timer run
// by hand.

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "EncodeTestUtil.h"
#include "kivo/app/Services.h"
#include "kivo/codec/util/DecodeBundle.h"
#include "kivo/codec/util/DecodeResult.h"
#include "tests/support/TestSupport.h"

using namespace EncodeTest;
using CodecTest::SStrokeInput;
namespace fs = std::filesystem;

namespace {

const CodecVersion kV3B{3, 1, 2, 12};

// The third argument of the period term grows with the id (27, 34, 41, 48), so strokes that were
// swapped would not compare equal. The loop start is scaled by the channel count, which makes it
// 2000 for a two-channel tone.
SStrokeInput DecodeTone(int32_t id, int32_t channels = 1, bool looped = false)
{
    SStrokeInput s;
    s.id = id;
    s.channels = channels;
    s.samples = CodecTest::Sine(3000, channels, 16, 20.0 + 7 * id, 0.4);
    s.looped = looped;
    s.loopStart = looped ? 1000 * channels : 0;
    return s;
}

// One and two channels, looped and not looped, are each combined once.
std::vector<SStrokeInput> Strokes()
{
    return {DecodeTone(1), DecodeTone(2, 2, true), DecodeTone(3, 1, true), DecodeTone(4, 2)};
}

class CDecodeRecorder : public INotifyDecode {
public:
    // A list instead of a single value, so that a missing report and a second one both show up.
    std::vector<int32_t> m_results;
    void OnDecodeFinished(int32_t result) override { m_results.push_back(result); }
};

// A bundle whose finishing step answers a given code, and whose jobs can fail to start.
class CTestDecode : public CDecodeBundle {
public:
    using CDecodeBundle::CDecodeBundle;
    int32_t m_finishCode = -100;  // -100: the real step
    // Counts forced answers as well as real ones. It stays 0 when a decode ends before the
    // finishing step.
    int m_finishCalls = 0;
    int m_threadsThatStart = -1;  // -1: all
    std::function<void()> m_beforeJobs;  // after the header step, before the first job

protected:
    int32_t FinishDecode(DUzoStream& content, VR1::SSmpFile& record) override
    {
        ++m_finishCalls;
        return m_finishCode == -100 ? CDecodeBundle::FinishDecode(content, record) : m_finishCode;
    }
    // The hook runs on index 0, when the headers have been read but no stroke has, which lets a
    // test change the file between the two. With m_threadsThatStart at 2, jobs 0 and 1 are real
    // and those from index 2 on are replaced; 0 replaces them all.
    Kivo::Thread::CThreadBase* CreateJob(uint32_t index) override
    {
        if (index == 0 && m_beforeJobs)
            m_beforeJobs();
        Kivo::Thread::CThreadBase* job = CDecodeBundle::CreateJob(index);
        if (m_threadsThatStart >= 0 && static_cast<int>(index) >= m_threadsThatStart) {
            // The real job is built first because it carries the data the replacement needs. The
            // pointer has to be fetched before the delete, and the data must outlive the job that
            // pointed to it.
            auto* stroke = static_cast<CDecodeStrokeThread*>(job);
            CDecodeData* data = stroke->GetData();
            delete job;
            return new CNoThread(data);
        }
        return job;
    }

private:
    class CNoThread : public CDecodeStrokeThread {
    public:
        explicit CNoThread(CDecodeData* data) : CDecodeStrokeThread(data, std::make_shared<CEncodeRunState>()) {}
        // Answers with an error without creating a thread, so the bundle meets the failure at the
        // point where it asks for one.
        wxThreadError CreateThread() override { return wxTHREAD_NO_RESOURCE; }
    };
};

class DecodeRunner : public ::testing::Test {
protected:
    wxString PathOf(const fs::path& p) const { return wxString::FromUTF8(p.string()); }

    // The payload is wrapped in the container by WriteSampleFile. The same bytes written bare
    // count as a file that cannot be opened. Using a name again replaces the earlier file.
    fs::path Write(const std::vector<uint8_t>& payload, const std::string& name = "in.vsmp4")
    {
        const fs::path path = m_dir / name;
        WriteSampleFile(path.string(), payload);
        return path;
    }

    // Starts a decode; on 0 runs it to its report, firing the abort timer when it is due.
    int32_t Run(const fs::path& path, int threads = 4)
    {
        // Fresh results for each call let a test run several decodes in a loop without seeing what
        // the last one left.
        m_record = std::make_unique<VR1::SSmpFile>();
        m_items.clear();
        m_recorder.m_results.clear();
        m_bundle = std::make_unique<CTestDecode>(PathOf(path), &m_recorder);
        // Has to come before Decode, since the hooks and forced codes it sets are read while the
        // decode is under way.
        Configure(*m_bundle);
        m_bundle->SetMaxThreads(threads);
        const int32_t started = m_bundle->Decode(*m_record, m_items);
        // A decode that did not start is returned at once, without pumping the event loop. A test
        // can tell this from a reported failure because m_results is then empty.
        if (started != 0)
            return started;
        EXPECT_TRUE(m_recorder.m_results.empty());  // never from inside Decode
        EXPECT_TRUE(PumpUntil([&] {
            // The clock does not advance by itself, so the timer is fired here, and not before the
            // last job has stopped. Otherwise the wait for an abort would never end.
            if (m_clock.Running() && !m_bundle->GetThreadHandler()->HasRunning())
                m_clock.Fire();
            return !m_recorder.m_results.empty();
        }));
        // Nothing more follows.
        if (m_clock.Running())
            m_clock.Fire();
        // A second report would still be waiting in the timer or in the event queue, so both are
        // emptied before the count is checked.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        EXPECT_EQ(m_recorder.m_results.size(), 1u);
        // -100 is not a result code, so a decode that never reported cannot be mistaken for one
        // that failed.
        return m_recorder.m_results.empty() ? -100 : m_recorder.m_results.front();
    }

    // Tests replace this to prepare the bundle. The replacement stays in force for later runs in
    // the same test.
    std::function<void(CTestDecode&)> Configure = [](CTestDecode&) {};
    // Declared before the scoped service that refers to it, so that it is destroyed after the
    // service.
    CHandClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_installClock{m_clock};
    VaskTest::CScratchDir m_dir;
    CDecodeRecorder m_recorder;
    std::unique_ptr<VR1::SSmpFile> m_record;
    EncodeItemList m_items;
    // Members are destroyed in reverse order, so the bundle goes first, while the recorder, record
    // and items it was given still exist.
    std::unique_ptr<CTestDecode> m_bundle;
};

}  // namespace

TEST(DecodeResults, TextsAndDecoderExceptions)
{
    const std::pair<int32_t, const char*> texts[] = {
        {0, "Success"},
        {1, "Decode failed"},
        {2, "Unable to open input file"},
        {3, "File format not recognized"},
        {10, "Unsupported instrument tag"},
        {11, "Unsupported instrument version"},
        {12, "Decode of hdr failed"},
        {13, "Decode of map failed"},
        {14, "Decode of stroke failed"},
        {15, "Decode of param set failed"},
        {16, "Decode failed due to unknown error"},
        {-1, "Decode failed due to unknown error"},
        {4, "Decode failed due to unknown error"},
        {17, "Decode failed due to unknown error"},
    };
    // Codes outside the table share the text of 16, including 4, which lies in the gap between 3
    // and 10.
    for (const auto& [code, text] : texts)
        EXPECT_EQ(DecodeResultText(code), text) << code;
    const std::pair<int32_t, int32_t> exceptions[] = {
        {0, 16},  {2, 16},  {3, 10},  {4, 11},  {5, 12},  {6, 12},  {7, 12},  {8, 13},  {9, 13},   {10, 13},
        {11, 14}, {12, 16}, {13, 14}, {14, 14}, {15, 15}, {18, 15}, {19, 16}, {20, 16}, {-1, 16},
    };
    // Exceptions 5 to 7 become the header failure, 8 to 10 the map failure, 11, 13 and 14 the
    // stroke failure, and 15 and 18 the param set failure. 12 lies among the stroke numbers but
    // still becomes the unknown error, 16.
    for (const auto& [exception, code] : exceptions)
        EXPECT_EQ(DecodeExceptionResult(exception), code) << exception;
}

TEST(DecodeStreams, ReferenceReadsUpToTheEndOfItsBuffer)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DUzoStreamRef ref(bytes, sizeof bytes);
    EXPECT_EQ(ref.Flush(), 10);
    const struct {
        int32_t position, length, copied;
    } cases[] = {{0, 4, 4}, {8, 4, 2}, {9, 1, 1}, {10, 1, 0}, {11, 3, 0}, {-1, 3, 0}, {3, 0, 0}, {0, 100, 10}};
    // A read is cut at the end of the buffer: from 8 with length 4, 10 - 8 = 2 bytes are copied. A
    // position before the start or at or past the end copies nothing.
    for (const auto& c : cases) {
        uint8_t out[100] = {};
        EXPECT_EQ(ref.ReadBlock(c.position, c.length, out), c.copied) << c.position << "+" << c.length;
        for (int32_t i = 0; i < c.copied; ++i)
            EXPECT_EQ(out[i], bytes[c.position + i]);
    }
    // Writes go nowhere; two references over one buffer keep their own positions.
    ref.WriteBlock(bytes, 4, 0);
    DUzoStreamRef other(bytes, sizeof bytes);
    // Moving one reference must not move the other, which still reads the first byte.
    ref.Seek(6);
    EXPECT_EQ(other.ReadU8(), 1);
    EXPECT_EQ(ref.ReadU8(), 7);
    // The single read left the position at 7, so 8, 9 and 10 remain and the fourth byte is filled
    // with zero.
    EXPECT_EQ(ref.ReadU32(), 0x08090A00u);  // zeros past the end
    // The decode output has no application source.
    CSmpStreamBridgeDecode output;
    // Without a source, loading leaves an empty stream and an empty description.
    output.Load();
    EXPECT_EQ(output.GetSize(), 0);
    EXPECT_EQ(output.GetInfo().sampleRate, 0);
}

TEST_F(DecodeRunner, PositionalStreamsReadTheOpenFilesPayload)
{
    // Longer than several read-ahead stretches, with no repeating pattern.
    std::vector<uint8_t> payload(3 * DUzoStreamAt::kReadAhead + 777);
    // The fixed seed repeats the same bytes in each run. In random bytes a block read from the
    // wrong offset shows, where a simple ramp could hide it.
    std::mt19937 random(7);
    for (uint8_t& b : payload)
        b = static_cast<uint8_t>(random());
    const fs::path path = Write(payload, "bytes.vsmp4");
    const DUzoInputVaskFile file(PathOf(path));
    ASSERT_TRUE(file.IsOpen());
    ASSERT_EQ(file.GetLength(), static_cast<int64_t>(payload.size()));
    const auto size = static_cast<int32_t>(payload.size());
    const int32_t ahead = DUzoStreamAt::kReadAhead;
    const int32_t jump = DUzoStreamAt::kJumpRead;
    // In order on one stream: a jump reads little, reading on from where the last read ended
    // reads a stretch ahead, and later reads inside the stretch come from it.
    const struct {
        int32_t position, length, copied;
    } cases[] = {{0, 4096, jump},
                 {jump, 4096, 4096},
                 {jump + 4096, 100, 100},
                 {jump + ahead - 10, 4096, jump},
                 {2 * jump + ahead - 10, 4096, 4096},
                 {ahead, 50, 50},
                 {5, 3, 3},
                 {2 * ahead + 1, ahead, jump},
                 {size - 10, 4096, 10},
                 {size, 1, 0},
                 {size + 5, 10, 0},
                 {-1, 10, 0},
                 {100, 0, 0},
                 {0, size + 100, jump},
                 {jump, size, ahead}};
    DUzoStreamAt at(file);
    EXPECT_EQ(at.Flush(), size);
    // The order matters, as each answer depends on where the last read ended. In the fourth case
    // ten bytes of the stretch are left, yet the answer is a full jump read: a request that runs
    // past the stretch counts as a jump. In the last case a read that carries on is limited to one
    // stretch, however much is asked for.
    for (const auto& c : cases) {
        // One byte more than requested, all set to 0xEE, so that a write just behind the copied
        // bytes can be seen even when the full length was copied.
        std::vector<uint8_t> out(static_cast<size_t>(std::max(c.length, 0)) + 1, 0xEE);
        ASSERT_EQ(at.ReadBlock(c.position, c.length, out.data()), c.copied) << c.position << "+" << c.length;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.copied, payload.begin() + std::max(c.position, 0)))
            << c.position << "+" << c.length;
        EXPECT_EQ(out[static_cast<size_t>(c.copied)], 0xEE) << "wrote past what it copied";
    }
    // Several streams on several threads at once, each through the byte reader from its own
    // start, each seeing the payload and zeros past its end.
    std::vector<std::thread> threads;
    // Sized before the threads start, with one element for each, so they need no lock. The totals
    // are read after the joins.
    std::vector<int> wrong(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            DUzoStreamAt mine(file);
            const int32_t from = t * 12345;
            mine.Seek(from);
            // The extra 8 bytes make each stream read past the end. The subtraction is unsigned,
            // so the furthest start, 5 * 12345 = 61725, must lie within the payload.
            std::vector<uint8_t> got(payload.size() - static_cast<size_t>(from) + 8);
            for (size_t done = 0; done < got.size(); done += 1000)
                mine.ReadBytes(got.data() + done, std::min<size_t>(1000, got.size() - done));
            for (size_t i = 0; i < got.size(); ++i) {
                const size_t p = static_cast<size_t>(from) + i;
                // Positions past the payload are expected to read as zero. A mismatch adds one to
                // this thread's own count.
                wrong[static_cast<size_t>(t)] += got[i] != (p < payload.size() ? payload[p] : 0);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "stream " << t;
}

TEST_F(DecodeRunner, AFileCutShortOnceItsHeadersWereReadFailsTheStrokes)
{
    for (const CodecVersion& v : CodecTest::AllVersions()) {
        const std::vector<uint8_t> bytes = CodecTest::EncodeStrokes(v, Strokes()).bytes;
        const fs::path path = Write(bytes, "cut.vsmp");
        const uintmax_t full = fs::file_size(path);
        // The cut happens between the header step and the first job, so the decode starts normally
        // and then finds the last third of the file gone. The captured path and size live until
        // the end of this round, which covers the run.
        Configure = [&](CTestDecode& d) { d.m_beforeJobs = [&] { fs::resize_file(path, full * 2 / 3); }; };
        EXPECT_EQ(Run(path, 3), 1) << CodecTest::VersionName(v);
        EXPECT_TRUE(m_items.empty()) << CodecTest::VersionName(v);
    }
}

TEST_F(DecodeRunner, StrokesInMapOrderAsTheDirectDecoderGivesThem)
{
    for (const CodecVersion& v : CodecTest::AllVersions()) {
        const CodecTest::SEncoded encoded = CodecTest::EncodeStrokes(v, Strokes());
        CodecTest::SDecoded direct;
        CodecTest::DecodeAll(encoded.bytes, direct, "in");
        const fs::path path = Write(encoded.bytes, "in.vsmp");
        // With three threads the four strokes can finish in a different order, yet the items must
        // come out in map order, just as with one.
        for (int threads : {1, 3}) {
            ASSERT_EQ(Run(path, threads), 0) << CodecTest::VersionName(v);
            EXPECT_EQ(m_bundle->GetVersion(), direct.version);
            ASSERT_EQ(m_items.size(), m_record->m_map.m_strokes.size());
            ASSERT_EQ(m_items.size(), 4u);
            EXPECT_EQ(m_record->m_map.m_zones.size(), direct.file.m_map.m_zones.size());
            for (size_t i = 0; i < m_items.size(); ++i) {
                // The id is taken from the map at the same index and the expected stroke is found
                // by that id, so a wrong order fails even when all strokes are decoded well.
                const int32_t id = m_record->m_map.m_strokes[i].m_strokeId;
                const CodecTest::SDecodedStroke& want = direct.strokes.at(id);
                const SEncodeItem& got = *m_items[i];
                EXPECT_EQ(got.m_settings->m_strokeId, id);
                EXPECT_EQ(got.m_settings->m_loopEnabled, want.settings.m_loopEnabled);
                EXPECT_EQ(got.m_settings->m_gain, want.settings.m_gain);
                EXPECT_EQ(got.m_input->Info().end, want.info.end) << id;
                EXPECT_EQ(got.m_input->Info().loopStart, want.info.loopStart) << id;
                EXPECT_EQ(got.m_input->Info().channels, want.info.channels) << id;
                // Stops the test when the lengths differ, because the comparison below walks the
                // full expected length and would otherwise run past the end of a shorter result.
                ASSERT_EQ(got.m_input->GetSize(), static_cast<int32_t>(want.values.size())) << id;
                EXPECT_TRUE(std::equal(want.values.begin(), want.values.end(), got.m_input->Data(0))) << id;
                EXPECT_TRUE(got.m_owned);
            }
        }
    }
}

TEST_F(DecodeRunner, FilesThatCannotBeDecoded)
{
    const std::vector<uint8_t> good = CodecTest::EncodeStrokes(CodecTest::kF4, {DecodeTone(1), DecodeTone(2)}).bytes;
    // A format-2 map claiming 2^24 - 1 strokes in a small file.
    const CodecVersion v2{2, 0, 1, 0};
    std::vector<uint8_t> huge = CodecTest::EncodeStrokes(v2, {DecodeTone(1), DecodeTone(2)}).bytes;
    {
        // After the section header: gain, detune, 9 bytes, 128 key gains and detunes.
        const size_t count = static_cast<size_t>(CodecTest::FindSection(huge, "map", 2)) + 9 + 3 + 3 + 9 + 128 * 6;
        // The count is stored high byte first, so its last byte must be the 2 strokes encoded
        // above. This confirms the computed offset before the bytes are overwritten.
        ASSERT_EQ(huge[count + 2], 2);
        huge[count] = huge[count + 1] = huge[count + 2] = 0xFF;
    }
    VR1::SSmpFile twice;
    twice.m_map.AddZone(VR1::SMapZone(60));
    VR1::SMapStroke s;
    s.m_strokeId = 1;
    twice.m_map.AddStroke(s);
    // The second stroke has the same id as the first. Results are matched to strokes by id, and
    // such a map is refused with 16.
    twice.m_map.AddStroke(s);
    const std::vector<uint8_t> twiceBytes = CodecTest::EncodeStrokes(CodecTest::kF4, {DecodeTone(1)}, &twice).bytes;

    std::vector<uint8_t> notSample = good;
    // Changes the payload but not the container, so the file opens and is then not recognized,
    // which gives 3 and not 2.
    notSample[0] = 'X';
    const fs::path plain = m_dir / "plain.vsmp4";
    VaskTest::WriteBytes(plain, std::vector<unsigned char>(good.begin(), good.end()));
    struct SCase {
        const char* what;
        fs::path path;
        int32_t code;
    } cases[] = {
        {"missing file", m_dir / "missing.vsmp4", 2},
        {"no container", plain, 2},
        {"not a sample file", Write(notSample, "x.vsmp4"), 3},
        {"map claiming 2^24 strokes", Write(huge, "huge.vsmp"), 16},
        {"one stroke id twice", Write(twiceBytes, "twice.vsmp4"), 16},
    };
    for (const SCase& c : cases) {
        // The empty result list checked below shows that the code came from Decode itself and not
        // from a report. No timer may be left running either, since no job was started.
        EXPECT_EQ(Run(c.path), c.code) << c.what;
        EXPECT_TRUE(m_items.empty()) << c.what;
        EXPECT_TRUE(m_recorder.m_results.empty()) << c.what;
        EXPECT_FALSE(m_clock.Running()) << c.what;
    }
    EXPECT_EQ(DecodeResultText(Run(m_dir / "missing.vsmp4")), "Unable to open input file");
    EXPECT_EQ(DecodeResultText(Run(m_dir / "x.vsmp4")), "File format not recognized");
}

TEST_F(DecodeRunner, AFailingStrokeEndsTheDecodeAfterTheRunningJobs)
{
    std::vector<uint8_t> bytes = CodecTest::EncodeStrokes(CodecTest::kF4, Strokes()).bytes;
    // Damages the first block header of the first stroke section (an order the coder never writes).
    const size_t stk = static_cast<size_t>(CodecTest::FindSection(bytes, "stk", 4));
    const size_t body = stk + 12;
    // Four bytes, high byte first, give the block's place in units of four bytes from the start of
    // the file: 0, 0, 0, 0x40 is 64 and leads to byte 256. The cast comes before the shift by 24
    // so that a high byte of 0x80 or more does not reach the sign bit of an int.
    const size_t firstBlock = size_t(uint32_t(bytes[body + 18]) << 24 | uint32_t(bytes[body + 19]) << 16 |
                                     uint32_t(bytes[body + 20]) << 8 | bytes[body + 21]) *
                              4;
    bytes[firstBlock + 1] |= 0x02;
    const fs::path path = Write(bytes);
    // One thread fails with no other job beside it, while four threads leave others running that
    // the abort has to wait for.
    for (int threads : {1, 4}) {
        ASSERT_EQ(Run(path, threads), 1) << threads;
        EXPECT_TRUE(m_items.empty());
        // A failed stroke skips the finishing step, and the strokes already decoded are not handed
        // over.
        EXPECT_EQ(m_bundle->m_finishCalls, 0);
        // The abort waited for the other jobs: the 50 ms settle timer came last.
        EXPECT_EQ(m_clock.m_starts.back(), 50);
    }
}

TEST_F(DecodeRunner, FinishingStepThatFailsStillHandsOverTheStrokes)
{
    const fs::path path = Write(CodecTest::EncodeStrokes(kV3B, Strokes()).bytes);
    // The forced code replaces the real step, which runs after the strokes are complete. That is
    // why the items are expected here, unlike after a failed stroke.
    Configure = [](CTestDecode& b) { b.m_finishCode = 12; };
    ASSERT_EQ(Run(path), 12);
    ASSERT_EQ(m_items.size(), 4u);
    for (size_t i = 0; i < m_items.size(); ++i) {
        EXPECT_EQ(m_items[i]->m_settings->m_strokeId, m_record->m_map.m_strokes[i].m_strokeId);
        EXPECT_GT(m_items[i]->m_input->GetSize(), 0);
    }
}

TEST_F(DecodeRunner, MapWithoutStrokesFinishesThroughTheEventLoop)
{
    const fs::path path = Write(CodecTest::EncodeStrokes(CodecTest::kF4, {}).bytes);
    // With no stroke there is no job whose end could bring the report. Decode must still answer 0
    // and report later, as Run checks that nothing arrives from inside the call.
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(m_bundle->m_finishCalls, 1);
    EXPECT_TRUE(m_items.empty());
}

TEST_F(DecodeRunner, AThreadThatCannotBeCreatedIsReportedOnceByTheReturnValue)
{
    const fs::path path = Write(CodecTest::EncodeStrokes(CodecTest::kF4, Strokes()).bytes);
    // With 0 no job starts at all. With 2 the third one fails while the first two may already be
    // at work.
    for (int start : {0, 2}) {
        Configure = [start](CTestDecode& b) { b.m_threadsThatStart = start; };
        // Run returns without pumping in this case, so the loop below has to carry the abort to
        // its end.
        ASSERT_EQ(Run(path, 4), 1) << start;
        // The abort still waits for the jobs that did start; it reports nothing.
        ASSERT_TRUE(PumpUntil([&] {
            if (m_clock.Running() && !m_bundle->GetThreadHandler()->HasRunning())
                m_clock.Fire();
            return !m_bundle->IsRunning();
        }));
        // Handles what is still queued, so that a late report would be seen.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        EXPECT_TRUE(m_recorder.m_results.empty()) << start;
        EXPECT_TRUE(m_items.empty());
    }
}

TEST_F(DecodeRunner, DeletedWhileJobsRun)
{
    const fs::path path = Write(CodecTest::EncodeStrokes(CodecTest::kF4, Strokes()).bytes);
    auto record = std::make_unique<VR1::SSmpFile>();
    EncodeItemList items;
    // Built without Run, which would wait for the report. Here the bundle must go away while its
    // jobs may still use the record and the items, so both are declared before it.
    auto bundle = std::make_unique<CDecodeBundle>(PathOf(path), &m_recorder);
    ASSERT_EQ(bundle->Decode(*record, items), 0);
    // The event loop has not run since the start, so no report can have been delivered yet. Events
    // the jobs had queued are handled on the next line and must not reach the recorder.
    bundle.reset();
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(m_recorder.m_results.empty());
    EXPECT_TRUE(items.empty());
}

TEST_F(DecodeRunner, Peek)
{
    VR1::SSmpFile factory;
    // This flag is what the peek reports as a factory library. The format-4 file below is encoded
    // without it and gives false.
    factory.m_flags = 1;
    const std::vector<uint8_t> v3 = CodecTest::EncodeStrokes(kV3B, {DecodeTone(1)}, &factory).bytes;
    const std::vector<uint8_t> v4 = CodecTest::EncodeStrokes(CodecTest::kF4, {DecodeTone(1)}).bytes;
    std::vector<uint8_t> damaged = v3;
    const long map = CodecTest::FindSection(damaged, "map", 3);
    ASSERT_GT(map, 0);
    // The offsets add up to 1329 bytes from the start of the section. The peek is still expected
    // to give the version and flag of the intact file, so its answer must not depend on a map that
    // decodes.
    damaged[static_cast<size_t>(map) + 12 + 6 + 1280 + 13 + 4 + 12 + 2] = 200;
    std::vector<uint8_t> notSample = v4;
    notSample[0] = 'X';
    struct SCase {
        const char* what;
        fs::path path;
        CodecVersion version;
        bool factory;
    } cases[] = {
        {"factory library file", Write(v3, "f.vsmp3"), kV3B, true},
        {"format 4", Write(v4, "g.vsmp4"), CodecTest::kF4, false},
        {"damaged map section", Write(damaged, "d.vsmp3"), kV3B, true},
        {"not a sample file", Write(notSample, "n.vsmp4"), CodecVersion{}, false},
        {"missing", m_dir / "missing.vsmp4", CodecVersion{}, false},
    };
    for (const SCase& c : cases) {
        CPeekBundle peek(PathOf(c.path));
        // The answers are ready when the constructor returns. A file that is missing or not
        // recognized leaves the default version and no factory flag.
        EXPECT_EQ(peek.GetVersion(), c.version) << c.what;
        EXPECT_EQ(peek.IsFactoryLibrary(), c.factory) << c.what;
        EXPECT_FALSE(peek.IsRunning()) << c.what;
    }
}

TEST_F(DecodeRunner, DamagedFilesNeverCrashOrHang)
{
    // The decoder's seed files, each cut and flipped at random places.
    const fs::path seeds = fs::path(VASK_SOURCE_DIR) / "fuzz" / "codec" / "seeds";
    // The seed is fixed, but the order in which the directory is listed is not specified, so the
    // damage a given file receives can differ between systems.
    std::mt19937 random(7);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        const std::vector<unsigned char> seed = VaskTest::ReadBytes(entry.path());
        for (int round = 0; round < 6; ++round) {
            std::vector<uint8_t> bytes(seed.begin(), seed.end());
            // Rounds 0 and 3 also cut the file, possibly down to nothing. The flip loop therefore
            // checks for an empty buffer, where size - 1 would wrap around.
            if (round % 3 == 0)
                bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(random));
            // Round 0 makes one flip and round 5 makes six. The XOR value is between 1 and 255,
            // never 0, so each flip changes its byte.
            for (int flips = 0; flips < 1 + round && !bytes.empty(); ++flips)
                bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random)] ^=
                    static_cast<uint8_t>(1 + random() % 255);
            const fs::path path = Write(bytes, "damaged.vsmp");
            const int32_t rc = Run(path, 2);
            // 2 is not accepted, because the container itself is intact and the file opens. The
            // -100 that Run gives when no report arrives fails here too, which catches a decode
            // that hangs.
            EXPECT_TRUE(rc == 0 || rc == 1 || rc == 3 || (rc >= 10 && rc <= 16)) << entry.path() << " " << rc;
            // Its answers are not compared. It is enough that the constructor returns for the same
            // damaged file.
            CPeekBundle peek(PathOf(path));
            ++files;
        }
    }
    // Without this an empty seed directory would let the test pass with nothing decoded.
    EXPECT_GT(files, 0);
}
