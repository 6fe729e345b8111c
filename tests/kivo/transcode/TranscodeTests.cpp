// The transcoder on real files, its deferred steps and the runners' timers on a clock
// advanced by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/app.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/transcode/SampleFilePeek.h"
#include "kivo/transcode/TranscodeMulti.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/codec/util/EncodeTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NumberedName.h"

using namespace Kivo::Transcode;
using CodecTest::SStrokeInput;
namespace fs = std::filesystem;

namespace {

// The first number is the format, which also picks the target's extension: a file converted to
// kV3A ends in vsmp3, one converted to kV4 in vsmp4.
const CodecVersion kV2{2, 0, 1, 0};
const CodecVersion kV3A{3, 0, 2, 12};
const CodecVersion kV3B{3, 1, 2, 12};
const CodecVersion kV4{4, 0, 2, 5};

// The id changes the sine (28 for id 1, 31 for id 2), so strokes that swapped places would not
// compare equal. The loop start grows with the channel count: 800 for one channel, 1600 for two,
// and 0 when the stroke is not looped.
SStrokeInput Tone(int32_t id, int32_t channels = 1, bool looped = false)
{
    SStrokeInput s;
    s.id = id;
    s.channels = channels;
    s.samples = CodecTest::Sine(2500, channels, 16, 25.0 + 3 * id, 0.3);
    s.looped = looped;
    s.loopStart = looped ? 800 * channels : 0;
    return s;
}

// Records what the transcoder reports. With m_owner set it also destroys the transcoder from
// inside the finishing callback, which checks that the transcoder does not need itself after
// reporting.
class CListener : public ITranscode {
public:
    void OnTranscodeFinished(int32_t result, const SEncodeStats& stats) override
    {
        m_results.push_back(result);
        m_stats = stats;
        if (m_owner) {
            // The text has to be read first, because the reset below destroys the object that
            // supplies it.
            m_statusText = m_owner->get()->StatusText(result);
            m_owner->reset();  // as the file manager does
        }
    }
    void OnTranscodeProgress(uint32_t percent) override { m_progress.push_back(percent); }
    void OnTranscodeMessage(int32_t code, const wxString& text) override { m_messages.emplace_back(code, text); }

    std::vector<int32_t> m_results;
    std::vector<uint32_t> m_progress;
    std::vector<std::pair<int32_t, wxString>> m_messages;
    SEncodeStats m_stats;
    wxString m_statusText;
    std::unique_ptr<CTranscodeMulti>* m_owner = nullptr;
};

class Transcoder : public ::testing::Test {
protected:
    // Encodes the strokes in the given version and writes them as a sample file into the scratch
    // folder; the returned path is what Make takes.
    fs::path Source(const CodecVersion& v, const std::vector<SStrokeInput>& strokes, const std::string& name,
                    Kivo::Codec::VR1::SSmpFile* file = nullptr)
    {
        const fs::path path = m_dir / name;
        EncodeTest::WriteSampleFile(path.string(), CodecTest::EncodeStrokes(v, strokes, file).bytes);
        return path;
    }

    // Only builds the transcoder; nothing is converted until Start. With beside set the targets go
    // into a folder next to the source, otherwise into a temporary one.
    std::unique_ptr<CTranscodeMulti> Make(const std::vector<fs::path>& sources, const CodecVersion& target,
                                          bool beside = false)
    {
        std::vector<wxString> paths;
        for (const fs::path& p : sources)
            paths.push_back(wxString::FromUTF8(p.string()));
        STranscodeSettings settings;
        settings.m_appCode = 3;
        settings.m_appBuild = 1616;
        settings.m_target = target;
        return std::make_unique<CTranscodeMulti>(&m_listener, settings, paths, beside);
    }

    // Lets the event loop and the clock run until the listener heard the end.
    bool Finish()
    {
        // The deferred steps run only as the hand-driven clock moves, one tick per turn. The first
        // check keeps the clock still once a result is in, and the second ends the wait in the
        // same turn that produced it.
        return EncodeTest::PumpUntil([&] {
            if (!m_listener.m_results.empty())
                return true;
            m_clock.Advance(1);
            return !m_listener.m_results.empty();
        });
    }

    // Runs a transcode to its end; its result.
    int32_t Run(const std::vector<fs::path>& sources, const CodecVersion& target, bool beside = false)
    {
        // The transcoder stays in m_multi after the run so that tests can ask for its targets. A
        // second Run in one test needs a fresh listener, since an old result would end Finish at
        // once.
        m_multi = Make(sources, target, beside);
        const int32_t started = m_multi->Start();
        // A refused Start gives its code as the return value and not through the listener, so
        // there is no end to wait for.
        if (started != 0)
            return started;
        // Even a short conversion must not report from within Start; the caller has to get its
        // return value first.
        EXPECT_TRUE(m_listener.m_results.empty());
        EXPECT_TRUE(Finish());
        EXPECT_EQ(m_listener.m_results.size(), 1u);
        return m_listener.m_results.front();
    }

    static CodecTest::SDecoded Decoded(const fs::path& path)
    {
        Kivo::FileStream::CMetaData meta;
        Kivo::FileStream::DUZOFileInputStream in(wxString::FromUTF8(path.string()), &meta, false);
        EXPECT_EQ(in.GetStatus(), 0) << path;
        // A negative length is raised to 0, as the cast would otherwise turn it into an enormous
        // vector size.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(in.GetLength(), 0)));
        in.Read(bytes.data(), bytes.size());
        CodecTest::SDecoded d;
        CodecTest::DecodeAll(bytes, d);
        return d;
    }

    // The same bytes that Decoded parses, left raw so that a test can look for a section by name
    // and compare its offset.
    static std::vector<uint8_t> Payload(const fs::path& path)
    {
        Kivo::FileStream::CMetaData meta;
        Kivo::FileStream::DUZOFileInputStream in(wxString::FromUTF8(path.string()), &meta, false);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(in.GetLength(), 0)));
        in.Read(bytes.data(), bytes.size());
        return bytes;
    }

    // Every stroke of the target holds the source's decoded samples.
    static void ExpectSameStrokes(const fs::path& source, const fs::path& target)
    {
        // Equal counts plus a successful lookup of every source id mean that both files hold the
        // same set of ids; a missing id makes at() throw. Gain is left out of the comparison
        // because it may drift slightly, as the quiet-stroke test shows.
        const CodecTest::SDecoded a = Decoded(source);
        const CodecTest::SDecoded b = Decoded(target);
        ASSERT_EQ(a.strokes.size(), b.strokes.size());
        for (const auto& [id, stroke] : a.strokes) {
            const CodecTest::SDecodedStroke& other = b.strokes.at(id);
            EXPECT_EQ(other.values, stroke.values) << id;
            EXPECT_EQ(other.info.channels, stroke.info.channels) << id;
            EXPECT_EQ(other.settings.m_loopEnabled, stroke.settings.m_loopEnabled) << id;
        }
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // transcoder goes while its listener, the scratch folder and the installed clock still exist.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_installClock{m_clock};
    VaskTest::CScratchDir m_dir;
    CListener m_listener;
    std::unique_ptr<CTranscodeMulti> m_multi;
};

}  // namespace

TEST(TranscodeTexts, ExtensionsAndStatusTexts)
{
    // Formats 1 and 2 share an extension, and values outside 1 to 4, here 0 and 5, fall back to
    // vsmp3.
    const std::pair<int32_t, const char*> extensions[] = {{1, "vsmp"},  {2, "vsmp"},  {3, "vsmp3"},
                                                          {4, "vsmp4"}, {0, "vsmp3"}, {5, "vsmp3"}};
    for (const auto& [format, extension] : extensions)
        EXPECT_EQ(CTranscodeMulti::TargetExtension(format), extension) << format;
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> install(clock);
    CListener listener;
    CTranscodeMulti multi(&listener, STranscodeSettings{}, {}, false);
    // Nothing has been converted, so codes 2 and 3 have no detail to add and end in "Unknown".
    // Later tests show the detail after a real failure. Codes outside 0 to 4 give "Unknown error".
    const std::pair<int32_t, const char*> texts[] = {
        {0, "Success"},          {1, "File error"}, {2, "Decode error: Unknown"}, {3, "Encode error: Unknown"},
        {4, "Busy"},             {5, "Unknown error"}, {-1, "Unknown error"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(multi.StatusText(code), text) << code;
}

TEST_F(Transcoder, IntoTheTemporaryFolder)
{
    const fs::path source = Source(kV3B, {Tone(1), Tone(2, 2, true), Tone(3, 1, true)}, "piano.vsmp3");
    ASSERT_EQ(Run({source}, kV4), 0);
    ASSERT_EQ(m_multi->GetTargets().size(), 1u);
    const fs::path target = m_multi->GetTargets()[0].utf8_string();
    EXPECT_EQ(target.filename(), "piano.vsmp4");
    EXPECT_NE(target.parent_path(), source.parent_path());
    // One source makes one step, so the only progress value is the closing 100.
    EXPECT_EQ(m_listener.m_progress, std::vector<uint32_t>{100});
    EXPECT_GT(m_listener.m_stats.m_codedBytes, 0u);
    EXPECT_FALSE(m_multi->IsBusy());
    ExpectSameStrokes(source, target);

    const CodecTest::SDecoded out = Decoded(target);
    EXPECT_EQ(out.version, kV4);
    // These two values equal the m_appCode 3 and m_appBuild 1616 that Make puts into the settings.
    EXPECT_EQ(out.file.m_noNormalize, 3u);
    EXPECT_EQ(out.file.m_headerExtra, 1616u);
    // The meta record describes the new file: its data size is where the meta section stands,
    // and nothing is appended after it.
    const std::vector<uint8_t> payload = Payload(target);
    const long meta = CodecTest::FindSection(payload, "meta", 4);
    // FindSection gives a negative number for a section that is absent, so this must stop the test
    // before the offset is cast to an unsigned type below.
    ASSERT_GT(meta, 0);
    ASSERT_TRUE(out.file.m_meta);
    EXPECT_EQ(out.file.m_meta->m_dataSize, static_cast<uint32_t>(meta));
    // The file may reach at most 26 bytes plus the recorded padding past the start of the meta
    // section; a longer tail means something was written after it.
    EXPECT_LE(payload.size(), static_cast<size_t>(meta) + 12 + 10 + 4 + out.file.m_meta->m_padSize);
}

TEST_F(Transcoder, BesideTheSourceInASubFolder)
{
    const fs::path source = Source(kV2, {Tone(1), Tone(2, 2)}, "old.vsmp");
    // Format-2 files carry no category section.
    EXPECT_LT(CodecTest::FindSection(Payload(source), "cat", 2), 0);
    ASSERT_EQ(Run({source}, kV3A, true), 0);
    // The sub-folder is named after the target's extension and the file keeps its stem, so
    // old.vsmp becomes vsmp3/old.vsmp3.
    const fs::path target = m_dir / "vsmp3" / "old.vsmp3";
    ASSERT_EQ(m_multi->GetTargets(), std::vector<wxString>{wxString::FromUTF8(target.string())});
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(Decoded(target).version, kV3A);
    ExpectSameStrokes(source, target);
}

TEST_F(Transcoder, SubFolderThatCannotBeMade)
{
    const fs::path source = Source(kV3B, {Tone(1)}, "a.vsmp3");
    VaskTest::WriteBytes(m_dir / "vsmp4", {1, 2, 3});  // a file holds the folder's name
    m_multi = Make({source}, kV4, true);
    // The folder is made during Start, so the failure comes back as its return value, with one
    // message that names the folder.
    EXPECT_EQ(m_multi->Start(), 1);
    const wxString folder = wxString::FromUTF8((m_dir / "vsmp4").string());
    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(m_listener.m_messages[0].first, 1);
    EXPECT_EQ(m_listener.m_messages[0].second, "Unable to create folder '" + folder + "'");
    EXPECT_EQ(m_multi->StatusText(1), "File error");
    // Time and events are given a chance to deliver a late report: a Start that failed must not
    // also call OnTranscodeFinished.
    m_clock.Advance(100);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(m_listener.m_results.empty());
    EXPECT_FALSE(m_multi->IsBusy());
}

TEST_F(Transcoder, TemporaryFolderThatCannotBeMade)
{
    const fs::path source = Source(kV3B, {Tone(1)}, "a.vsmp3");
    const char* old = std::getenv("TMPDIR");
    // Copied because setenv may overwrite or free the string getenv returned. Later the old
    // pointer is only tested for null, to tell an unset variable from an empty one.
    const std::string kept = old ? old : "";
    // A folder where nobody, root included, makes folders.
    const fs::path refusing = "/proc";
    setenv("TMPDIR", refusing.c_str(), 1);
    m_multi = Make({source}, kV4);
    EXPECT_EQ(m_multi->Start(), 1);
    // Restored before the assertions, since a failed ASSERT leaves the test and the later ones
    // would inherit the unusable folder.
    if (old)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(m_listener.m_messages[0].second, "Unable to create folder '/proc'");
    EXPECT_TRUE(m_multi->GetTargets().empty());
}

TEST_F(Transcoder, SecondSourceNotASampleFile)
{
    const fs::path first = Source(kV3B, {Tone(1)}, "a.vsmp3");
    const fs::path second = m_dir / "b.vsmp3";
    // Plain filler that cannot be opened as a sample file at all, whereas the third file below has
    // an intact container around a payload with a damaged first byte. The two therefore fail at
    // different stages and give different texts.
    VaskTest::WriteBytes(second, std::vector<unsigned char>(300, 'x'));
    std::vector<uint8_t> notSample = CodecTest::EncodeStrokes(kV3B, {Tone(1)}).bytes;
    notSample[0] = 'X';
    const fs::path third = m_dir / "c.vsmp3";
    EncodeTest::WriteSampleFile(third.string(), notSample);
    struct SCase {
        fs::path second;
        const char* text;
    } cases[] = {{second, "Decode error: Unable to open input file"}, {third, "Decode error: File format not recognized"}};
    for (const SCase& c : cases) {
        // Clears the results, progress and owner of the previous case; an old result would make
        // Finish return at once.
        m_listener = CListener{};
        m_multi = Make({first, c.second}, kV4);
        m_listener.m_owner = &m_multi;
        // Start succeeds because the first source is good; the bad second one is met later, so its
        // error can only arrive through the listener.
        ASSERT_EQ(m_multi->Start(), 0);
        ASSERT_TRUE(Finish());
        EXPECT_EQ(m_listener.m_results, std::vector<int32_t>{2});
        EXPECT_EQ(m_listener.m_statusText, c.text);
        // One of two sources was done before the failure, and no closing 100 follows.
        EXPECT_EQ(m_listener.m_progress, std::vector<uint32_t>{50});
        EXPECT_EQ(m_multi, nullptr);  // deleted inside its report
    }
}

TEST_F(Transcoder, FirstSourceThatCannotBeDecodedFailsAtStart)
{
    m_multi = Make({m_dir / "missing.vsmp3"}, kV4);
    // The first source is opened within Start, so its failure is returned directly and the
    // listener hears nothing, even after time has passed.
    EXPECT_EQ(m_multi->Start(), 2);
    EXPECT_EQ(m_multi->StatusText(2), "Decode error: Unable to open input file");
    EXPECT_FALSE(m_multi->IsBusy());
    m_clock.Advance(100);
    EXPECT_TRUE(m_listener.m_results.empty());
}

TEST_F(Transcoder, BusyWhileAFileIsConverted)
{
    const fs::path source = Source(kV3B, {Tone(1), Tone(2)}, "a.vsmp3");
    m_multi = Make({source}, kV4);
    ASSERT_EQ(m_multi->Start(), 0);
    EXPECT_TRUE(m_multi->IsBusy());
    // The refused call must leave the running conversion alone: in the end there is one result,
    // and it is 0.
    EXPECT_EQ(m_multi->Start(), 4);
    EXPECT_EQ(m_multi->StatusText(4), "Busy");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(m_listener.m_results, std::vector<int32_t>{0});
}

TEST_F(Transcoder, EmptyListSucceedsThroughTheDeferredCall)
{
    m_multi = Make({}, kV4);
    // With no sources there is still an asynchronous end: Start returns 0 with nothing reported,
    // and one tick of the clock brings the result.
    ASSERT_EQ(m_multi->Start(), 0);
    EXPECT_TRUE(m_listener.m_results.empty());
    m_clock.Advance(1);
    EXPECT_EQ(m_listener.m_results, std::vector<int32_t>{0});
    EXPECT_TRUE(m_listener.m_progress.empty());
    EXPECT_TRUE(m_multi->GetTargets().empty());
}

TEST_F(Transcoder, ProgressEndsAtExactly100)
{
    const fs::path source = Source(kV3B, {Tone(1)}, "a.vsmp3");
    // The steps are not a plain rounded-down share. With six files the second step is 32 where
    // 200/6 would give 33, and with seven the fourth is 56 where 400/7 would give 57. What callers
    // can rely on is a rising sequence that ends at 100.
    const std::pair<size_t, std::vector<uint32_t>> cases[] = {
        {1, {100}},
        {3, {33, 66, 100}},
        {6, {16, 32, 49, 66, 82, 100}},
        {7, {14, 28, 42, 56, 71, 85, 100}},
    };
    for (const auto& [n, expected] : cases) {
        std::vector<fs::path> sources;
        for (size_t i = 0; i < n; ++i) {
            // The names depend only on the index, so each larger case meets the copies of the one
            // before it; hence the overwrite option.
            sources.push_back(m_dir / VaskTest::NumberedName("s", i, ".vsmp3"));
            fs::copy_file(source, sources.back(), fs::copy_options::overwrite_existing);
        }
        m_listener = CListener{};
        ASSERT_EQ(Run(sources, kV4), 0) << n;
        EXPECT_EQ(m_listener.m_progress, expected) << n;
        EXPECT_EQ(m_multi->GetTargets().size(), n);
    }
}

TEST_F(Transcoder, InstalledPeekAnswersTheCatalogue)
{
    CSampleFilePeek peek;
    // Declared after peek so that it is uninstalled before the object it refers to is destroyed.
    Kivo::TScopedService<Kivo::Product::ISampleFilePeek> install(peek);
    const fs::path v3 = Source(kV3B, {Tone(1)}, "lib.vsmp3");
    const fs::path v4 = Source(kV4, {Tone(1)}, "new.vsmp4");
    Kivo::Product::SSampleFilePeek out;
    ASSERT_TRUE(Kivo::Product::GetSampleFilePeek().Peek(wxString::FromUTF8(v3.string()), out));
    EXPECT_EQ(out.m_format, 3);
    EXPECT_FALSE(Kivo::Product::GetSampleFilePeek().Peek(wxString::FromUTF8((m_dir / "none.vsmp3").string()), out));
    // out still held 3 from the successful call, so this shows that a failed peek clears the
    // format instead of leaving an old answer.
    EXPECT_EQ(out.m_format, 0);

    Kivo::Product::CProductFactory factory;
    Kivo::Product::SCaps caps;
    caps.m_modelId = 59;
    caps.m_osVersion = 300;
    caps.m_build = 0xEFFFFFFF;
    caps.m_keyboardVariant = 1;
    Kivo::Product::CProductBase* product = nullptr;
    ASSERT_EQ(factory.Create(caps, product), 0);
    // Create hands over a raw pointer, which is wrapped once the call is known to have succeeded
    // so that the product is freed at the end.
    std::unique_ptr<Kivo::Product::CProductBase> owned(product);
    EXPECT_TRUE(product->NeedsTranscode(wxString::FromUTF8(v3.string())));
    EXPECT_FALSE(product->NeedsTranscode(wxString::FromUTF8(v4.string())));
}

TEST_F(Transcoder, QuietStrokeAtThirtyDecibelsKeepsItsGain)
{
    // Normalised up, +30 dB on a quiet 16-bit stroke passes the 24-bit gain word.
    SStrokeInput quiet = Tone(1);
    // An amplitude of 0.02 in place of Tone's 0.3 leaves much room for normalising, which is what
    // pushes the gain up.
    quiet.samples = CodecTest::Sine(2500, 1, 16, 40, 0.02);
    quiet.gain = 30.0f;
    const fs::path source = Source(kV3B, {quiet}, "quiet.vsmp3");
    ASSERT_EQ(Run({source}, kV4), 0);
    const fs::path target = m_multi->GetTargets()[0].utf8_string();
    const CodecTest::SDecoded before = Decoded(source);
    const CodecTest::SDecoded after = Decoded(target);
    ExpectSameStrokes(source, target);
    // The decoder reads the gain with 10^0.9 where the writer uses 8: about 0.06 dB less.
    const double drift = 20.0 * std::log10(std::pow(10.0, 0.9) / 8.0);
    EXPECT_NEAR(after.strokes.at(1).settings.m_gain, before.strokes.at(1).settings.m_gain + drift, 0.001);
    // Unnormalised, a gain past about +30.1 dB needs more than the 24-bit word.
    EXPECT_GT(before.strokes.at(1).settings.m_gain, 31.0f);
}
