// The converter over the real transcode job: version 3 files made by the encoder, converted
// into the job's temporary folder, read back by the sample-file peek.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TranscodeFixture.h"
#include "kivo/app/ManualClock.h"
#include "kivo/transcode/SampleFilePeek.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/codec/util/EncodeTestUtil.h"

using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::Util::CTranscodeHelper;

namespace {

// Keeps the result and the paths of each delivery. Texts and progress are dropped, since these
// tests judge the files alone.
class CDeliveries : public Kivo::FileManager::Util::ITranscodeHelper {
public:
    void OnTranscodeDone(int32_t result, CLocalFileCollection& files) override
    {
        m_done.emplace_back(result, FmUtilTest::PathsOf(files));
    }
    void OnTranscodeText(const wxString&) override {}
    void OnTranscodeProgress(uint32_t) override {}

    std::vector<std::pair<int32_t, std::vector<wxString>>> m_done;
};

class TranscodeRealJob : public testing::Test {
protected:
    TranscodeRealJob() { Kivo::Product::SetSampleFilePeek(&m_peek); }

    // A version 3 sample file of one short tone.
    wxString Version3(const std::string& name, int32_t id)
    {
        CodecTest::SStrokeInput tone;
        tone.id = id;
        tone.channels = 1;
        tone.samples = CodecTest::Sine(2000, 1, 16, 30.0 + id, 0.3);
        const std::filesystem::path path = m_model.m_dir / name;
        EncodeTest::WriteSampleFile(path.string(), CodecTest::EncodeStrokes({3, 0, 2, 12}, {tone}).bytes);
        return wxString::FromUTF8(path.string());
    }

    int32_t FormatOf(const wxString& path)
    {
        Kivo::Product::SSampleFilePeek peek;
        // A refused file gives 0, which none of the expected formats uses, so a failed peek cannot
        // pass for a version.
        return m_peek.Peek(path, peek) ? peek.m_format : 0;
    }

    FmUtilTest::CConversionModel m_model;  // installs its own peek first; ours replaces it
    Kivo::Transcode::CSampleFilePeek m_peek;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_installClock{m_clock};
    CDeliveries m_owner;
};

TEST_F(TranscodeRealJob, OverlappingConversionsBothDeliverTheirFiles)
{
    // No factory is given, so the helper makes its real transcode jobs.
    CTranscodeHelper helper(&m_owner);
    const wxString one = Version3("One.vsmp3", 1);
    const wxString two = Version3("Two.vsmp3", 2);
    ASSERT_EQ(FormatOf(one), 3);

    CLocalFileCollection first;
    first.Add(one);
    CLocalFileCollection second;
    second.Add(two);
    ASSERT_EQ(helper.AskConvert(first, true), Kivo::FileManager::Util::kConversionStarted);
    ASSERT_EQ(helper.AskConvert(second, true), Kivo::FileManager::Util::kConversionStarted);
    // The installed clock moves only when told to, so each round advances it by one; work that
    // waits on the clock would otherwise never come due. Both deliveries are awaited, as either
    // job may finish first.
    ASSERT_TRUE(EncodeTest::PumpUntil([&] {
        m_clock.Advance(1);
        return m_owner.m_done.size() == 2;
    }));
    EXPECT_EQ(helper.GetJobCount(), 0u);

    std::vector<std::string> names;
    for (const auto& [result, files] : m_owner.m_done) {
        EXPECT_EQ(result, 0);
        ASSERT_EQ(files.size(), 1u);
        // Only the file name is compared, because the folder is a temporary one chosen by the job.
        names.push_back(std::filesystem::path(files[0].utf8_string()).filename().string());
        // The jobs have already left the helper at this point, yet their outputs must still be on
        // disk to be read back as version 4.
        EXPECT_EQ(FormatOf(files[0]), 4) << files[0];
    }
    // The finishing order of two real jobs is not fixed, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One.vsmp4", "Two.vsmp4"}));
}

TEST_F(TranscodeRealJob, FileThatIsNoSampleFilePassesThrough)
{
    CTranscodeHelper helper(&m_owner);
    CLocalFileCollection files;
    files.Add(Version3("Good.vsmp3", 1));
    const std::filesystem::path broken = m_model.m_dir / "Broken.vsmp3";
    // The extension claims version 3 but the content is 300 identical letters, so the decision has
    // to come from the content.
    VaskTest::WriteText(broken, std::string(300, 'x'));
    files.Add(wxString::FromUTF8(broken.string()));
    // The peek refuses the broken file, so only the good one is converted.
    ASSERT_EQ(helper.AskConvert(files, true), Kivo::FileManager::Util::kConversionStarted);
    ASSERT_TRUE(EncodeTest::PumpUntil([&] {
        m_clock.Advance(1);
        return !m_owner.m_done.empty();
    }));
    ASSERT_EQ(m_owner.m_done.size(), 1u);
    EXPECT_EQ(m_owner.m_done[0].first, 0);
    ASSERT_EQ(m_owner.m_done[0].second.size(), 2u);  // the broken file passes through
    // The broken file was added second but arrives first, because pass-through files precede the
    // converted outputs.
    EXPECT_EQ(m_owner.m_done[0].second[0], wxString::FromUTF8(broken.string()));
}

}  // namespace
