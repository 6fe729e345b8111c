/*
 * Checks the transcode helper and the dialog base built on it against fake jobs. A test passes a
 * set of files to the helper, which may ask the scripted prompt, starts a job through the factory
 * and returns a status; the test then finishes the job by hand and reads what the recording owner
 * or dialog was told. Because Finish reports directly, results can be checked on the next line
 * with no waiting. The fixture's model supplies the product, so the accepted sample versions can
 * be changed between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/defs.h>

#include "FakeCommand.h"
#include "TranscodeFixture.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/util/DlgTranscodeBase.h"
#include "kivo/filestream/SharedConstants.h"

using FmUtilTest::PathsOf;
using Kivo::Codec::CodecVersion;
using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::Util::CDlgTranscodeBase;
using Kivo::FileManager::Util::CTranscodeHelper;
using Kivo::FileManager::Util::ITranscodeHelper;
using Kivo::FileManager::Util::SCreatorInfo;
using Kivo::FileStream::kFileSpecSampLibV3;
using Kivo::FileStream::kFileSpecSampLibV4;

namespace {

// Stands in for the window that owns a helper. Paths are copied out during the callback, because
// the collection is only lent by reference.
class CRecordingOwner : public ITranscodeHelper {
public:
    void OnTranscodeDone(int32_t result, CLocalFileCollection& files) override
    {
        m_done.emplace_back(result, PathsOf(files));
    }
    void OnTranscodeText(const wxString& text) override { m_texts.push_back(text); }
    void OnTranscodeProgress(uint32_t percent) override { m_progress.push_back(percent); }

    std::vector<std::pair<int32_t, std::vector<wxString>>> m_done;
    std::vector<wxString> m_texts;
    std::vector<uint32_t> m_progress;
};

class CRecordingDialog : public CDlgTranscodeBase {
public:
    using CDlgTranscodeBase::CDlgTranscodeBase;
    void ShowStatusText(const wxString& text) override { m_status.push_back(text); }
    void EnableControls(bool enable) override { m_enabled.push_back(enable); }
    // Copies the paths at once, so later checks do not depend on how long the dialog keeps the
    // collection.
    void OnFilesReady(CLocalFileCollection& files) override
    {
        m_ready.push_back(PathsOf(files));
        m_readyCollection = &files;
    }

    std::vector<wxString> m_status;
    std::vector<bool> m_enabled;
    std::vector<std::vector<wxString>> m_ready;
    const CLocalFileCollection* m_readyCollection = nullptr;
};

class TranscodeHelperTest : public testing::Test {
protected:
    const std::vector<VaskTest::CScriptedPrompt::SBox>& Boxes() { return m_model.m_prompt.m_prompt.m_boxes; }

    FmUtilTest::CConversionModel m_model;
    FmUtilTest::CFakeJobs m_jobs;
    CRecordingOwner m_owner;
};

TEST_F(TranscodeHelperTest, QuestionNamesTheModelTheLastExtensionAndTheCount)
{
    const wxString head = "Vask Ulvar 2 does not support samples in .";
    const wxString tail = " to the supported format before download?";
    struct SCase {
        std::initializer_list<std::string> files;
        wxString question;
    };
    // The extension named is that of the last file needing conversion: in the third case Brass and
    // Strings need it, so "vsmp3" is shown. A single file is named without its extension. When
    // every file needs conversion the text says "these 2 samples", and when some do not, as with
    // Piano, it says "2 of the samples".
    const SCase cases[] = {
        {{"Strings.vsmp3"}, head + "vsmp3 format.\n\nDo you want to convert \"Strings\"" + tail},
        {{"Strings.vsmp3", "Brass.vsmp"}, head + "vsmp format.\n\nDo you want to convert these 2 samples" + tail},
        {{"Brass.vsmp", "Piano.vsmp4", "Strings.vsmp3"},
         head + "vsmp3 format.\n\nDo you want to convert 2 of the samples" + tail},
    };
    for (const SCase& c : cases) {
        CTranscodeHelper helper(&m_owner, m_jobs.Factory());
        // The prompt belongs to the fixture and is shared by the cases, so boxes from the previous
        // case must go before the count of one is checked.
        m_model.m_prompt.m_prompt.m_boxes.clear();
        m_model.m_prompt.m_prompt.m_answers = {wxNO};
        EXPECT_EQ(helper.AskConvert(m_model.Files(c.files), false), Kivo::FileManager::Util::kConversionDeclined);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].m_text, c.question);
        EXPECT_EQ(Boxes()[0].m_title, "Sample Conversion Required");
        EXPECT_EQ(Boxes()[0].m_style, long(wxYES_NO));
        EXPECT_EQ(helper.GetJobCount(), 0u);
    }
    // A refusal has to stop before the factory is used, so no case may have made a job.
    EXPECT_TRUE(m_jobs.m_jobs.empty());
}

TEST_F(TranscodeHelperTest, ConsentOrQuietStartsOneJobWithTheModelsTarget)
{
    const Kivo::CAppIdentity identity("Vask Sample Editor", 436, 1616, 0);
    // Declared after identity, so the service is withdrawn before the object it refers to is
    // destroyed.
    Kivo::TScopedService<const Kivo::CAppIdentity> install(identity);
    CTranscodeHelper helper(&m_owner, m_jobs.Factory());
    // One answer is enough: the first call asks, while the second passes true for quiet and has to
    // start without a question.
    m_model.m_prompt.m_prompt.m_answers = {wxYES};
    EXPECT_EQ(helper.AskConvert(m_model.Files({"Strings.vsmp3"}), false), Kivo::FileManager::Util::kConversionStarted);
    EXPECT_EQ(helper.AskConvert(m_model.Files({"A.vsmp3", "B.vsmp3"}), true),
              Kivo::FileManager::Util::kConversionStarted);
    EXPECT_EQ(Boxes().size(), 1u);  // quiet asks nothing
    EXPECT_EQ(m_owner.m_texts, (std::vector<wxString>{"Converting sample...", "Converting samples..."}));
    ASSERT_EQ(m_jobs.m_jobs.size(), 2u);
    // The second job is the quiet one, so this also shows that skipping the question does not skip
    // filling in the settings. The build number comes from the installed identity, and the target
    // from the accepted specs.
    const Kivo::Transcode::STranscodeSettings& settings = m_jobs.At(1).m_settings;
    EXPECT_EQ(settings.m_appCode, 2);
    EXPECT_EQ(settings.m_appBuild, 1616);
    EXPECT_EQ(settings.m_target, (CodecVersion{4, 0, 2, 5}));
    EXPECT_EQ(m_jobs.At(1).m_sources.size(), 2u);
    // A program name that is not recognised still yields a code, 4, which differs from the 2
    // expected for the identity above.
    EXPECT_EQ(SCreatorInfo::CreatorCodeFor("Some Other Program"), 4);
}

TEST_F(TranscodeHelperTest, TargetVersionFromTheSampleSpecs)
{
    struct SCase {
        std::vector<const Kivo::FileStream::SFileSpecLabel*> accepted;
        CodecVersion target;
    };
    // Version 4 wins whenever it is accepted, even next to version 3. Version 3 is the target only
    // if it stands alone, and an empty spec list falls back to version 4 instead of failing.
    const SCase cases[] = {
        {{&kFileSpecSampLibV4}, {4, 0, 2, 5}},
        {{&kFileSpecSampLibV3}, {3, 0, 2, 12}},
        {{&kFileSpecSampLibV3, &kFileSpecSampLibV4}, {4, 0, 2, 5}},
        {{}, {4, 0, 2, 5}},
    };
    for (const SCase& c : cases) {
        m_model.Accept(c.accepted);
        EXPECT_EQ(CTranscodeHelper::ChooseTargetVersion(), c.target) << c.accepted.size();
    }
}

TEST_F(TranscodeHelperTest, NeedsConversionAndSizeEstimate)
{
    struct SCase {
        std::vector<const Kivo::FileStream::SFileSpecLabel*> accepted;
        const char* name;
        bool needs;
        int64_t estimate;  // of 1000 bytes
    };
    // The decision uses the extension of the last path part, so a URL works like a file name, and
    // "vsmp3.folder/Strings" has no extension to convert. A file the partition already takes stays
    // as it is. Version 4 files are not converted down for a partition that takes only version 3.
    // Where conversion is needed the estimate grows by one percent, 1000 to 1010; otherwise the
    // size comes back unchanged.
    const SCase cases[] = {
        {{&kFileSpecSampLibV4}, "http://lib/x/Strings.vsmp3", true, 1010},
        {{&kFileSpecSampLibV4}, "Strings.vsmp4", false, 1000},
        {{&kFileSpecSampLibV4}, "vsmp3.folder/Strings", false, 1000},
        {{&kFileSpecSampLibV3, &kFileSpecSampLibV4}, "Strings.vsmp3", false, 1000},
        {{&kFileSpecSampLibV3}, "Strings.vsmp4", false, 1000},
        {{&kFileSpecSampLibV3}, "Strings.vsmp3", false, 1000},
    };
    for (const SCase& c : cases) {
        m_model.Accept(c.accepted);
        EXPECT_EQ(CTranscodeHelper::NeedsConversion(c.name), c.needs) << c.name;
        EXPECT_EQ(CTranscodeHelper::EstimateConvertedSize(c.name, 1000), c.estimate) << c.name;
    }
    m_model.Accept({&kFileSpecSampLibV4});
    // One percent of 5,000,000,000 is 50,000,000. Both the input and the result are beyond 32
    // bits, so this fails if any step of the estimate narrows the value.
    EXPECT_EQ(CTranscodeHelper::EstimateConvertedSize("a.vsmp3", 5'000'000'000), 5'050'000'000);
}

TEST_F(TranscodeHelperTest, FinishedConversionHandsOverPassThroughAndOutputs)
{
    CTranscodeHelper helper(&m_owner, m_jobs.Factory());
    // Piano is version 4 already and passes through; only Strings goes to the job. The two meet
    // again in the delivery, pass-through files first and converted outputs after them.
    const CLocalFileCollection first = m_model.Files({"Piano.vsmp4", "Strings.vsmp3"});
    ASSERT_EQ(helper.AskConvert(first, true), Kivo::FileManager::Util::kConversionStarted);
    m_jobs.At(0).Finish(0);
    // The helper deletes the job while handling its report, so the flag is already set when Finish
    // returns.
    EXPECT_FALSE(m_jobs.Alive(0));
    ASSERT_EQ(m_owner.m_done.size(), 1u);
    EXPECT_EQ(m_owner.m_done[0].first, 0);
    EXPECT_EQ(m_owner.m_done[0].second, (std::vector<wxString>{first.At(0)->GetFullPath(), "/converted/Strings.vsmp4"}));
    EXPECT_EQ(m_owner.m_texts.back(), "Conversion finished");
    // The owner's closing message and the helper's last text are separate strings: the owner reads
    // "Conversion finished" while the helper keeps the result's own wording.
    EXPECT_EQ(helper.GetLastText(), "Success");

    // The pass-through file is not handed over again.
    CLocalFileCollection second = m_model.Files({"Brass.vsmp3"});
    // Adds the entry that the first conversion already delivered, so the helper meets a known
    // pass-through file beside a new one that needs converting.
    second.AddRef(first.At(0));
    ASSERT_EQ(helper.AskConvert(second, true), Kivo::FileManager::Util::kConversionStarted);
    m_jobs.At(1).Finish(0);
    EXPECT_EQ(m_owner.m_done[1].second, (std::vector<wxString>{"/converted/Brass.vsmp4"}));
}

TEST_F(TranscodeHelperTest, OverlappingConversionsEachDeliverTheirOwnFiles)
{
    CTranscodeHelper helper(&m_owner, m_jobs.Factory());
    ASSERT_EQ(helper.AskConvert(m_model.Files({"One.vsmp3"}), true), Kivo::FileManager::Util::kConversionStarted);
    ASSERT_EQ(helper.AskConvert(m_model.Files({"Two.vsmp3"}), true), Kivo::FileManager::Util::kConversionStarted);

    // The later job finishes first. Its report must remove that job and no other, and must not
    // pick up files belonging to the one still running.
    m_jobs.At(1).Finish(0);
    EXPECT_TRUE(m_jobs.Alive(0));
    EXPECT_FALSE(m_jobs.Alive(1));
    EXPECT_EQ(helper.GetJobCount(), 1u);

    m_jobs.At(0).Finish(0);
    EXPECT_FALSE(m_jobs.Alive(0));
    ASSERT_EQ(m_owner.m_done.size(), 2u);
    // Deliveries follow the order of finishing, not of starting, so Two comes before One.
    EXPECT_EQ(m_owner.m_done[0].second, std::vector<wxString>{"/converted/Two.vsmp4"});
    EXPECT_EQ(m_owner.m_done[1].second, std::vector<wxString>{"/converted/One.vsmp4"});
}

TEST_F(TranscodeHelperTest, FailuresReportTheJobsStatusText)
{
    CTranscodeHelper helper(&m_owner, m_jobs.Factory());
    ASSERT_EQ(helper.AskConvert(m_model.Files({"One.vsmp3"}), true), Kivo::FileManager::Util::kConversionStarted);
    m_jobs.At(0).Finish(2);
    ASSERT_EQ(m_owner.m_done.size(), 1u);
    // The owner gets the helper's own failure result, 4, not the job's code 2. The job's code
    // survives only in the text the helper keeps, "status 2".
    EXPECT_EQ(m_owner.m_done[0].first, 4);
    EXPECT_TRUE(m_owner.m_done[0].second.empty());
    EXPECT_EQ(m_owner.m_texts.back(), "Conversion failed");
    EXPECT_EQ(helper.GetLastText(), "status 2");

    // The factory copies this into a job as it makes it, so it has to be set before the next
    // AskConvert. A non-zero start code means that the job never ran, and the call reports that
    // directly.
    m_jobs.m_startCode = 1;
    EXPECT_EQ(helper.AskConvert(m_model.Files({"Two.vsmp3"}), true), Kivo::FileManager::Util::kConversionNotStarted);
    EXPECT_EQ(m_owner.m_texts.back(), "status 1");
    EXPECT_EQ(helper.GetJobCount(), 1u);  // kept until the helper goes
}

TEST_F(TranscodeHelperTest, DialogBaseDrivesItsControlsAndStatus)
{
    {
        // Nothing to convert: the caller's own collection goes on, and no question.
        CRecordingDialog dialog(nullptr, 1, m_jobs.Factory());
        const CLocalFileCollection files = m_model.Files({"Piano.vsmp4"});
        dialog.ConvertAndContinue(files);
        ASSERT_EQ(dialog.m_ready.size(), 1u);
        EXPECT_EQ(dialog.m_ready[0], PathsOf(files));
        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(dialog.IsBusy());
    }
    {
        CRecordingDialog dialog(nullptr, 1, m_jobs.Factory());
        m_model.m_prompt.m_prompt.m_answers = {wxYES};
        dialog.ConvertAndContinue(m_model.Files({"Strings.vsmp3"}));
        EXPECT_TRUE(dialog.IsBusy());
        EXPECT_EQ(dialog.m_enabled, std::vector<bool>{false});
        // The fake job sends no progress, so the test plays that report itself. The progress text
        // uses the plural even for a single file.
        dialog.OnTranscodeProgress(40);
        // The job list is shared by the blocks of this test and keeps its old entries, so the
        // newest job is taken from the back rather than by index.
        m_jobs.m_jobs.back()->Finish(0);
        EXPECT_FALSE(dialog.IsBusy());
        EXPECT_EQ(dialog.m_enabled, (std::vector<bool>{false, true}));
        EXPECT_EQ(dialog.m_status, (std::vector<wxString>{"Converting sample...", "Converting samples... 40%",
                                                          "Conversion finished"}));
        ASSERT_EQ(dialog.m_ready.size(), 1u);
        EXPECT_EQ(dialog.m_ready[0], std::vector<wxString>{"/converted/Strings.vsmp4"});
    }
    {
        CRecordingDialog dialog(nullptr, 1, m_jobs.Factory());
        m_model.m_prompt.m_prompt.m_answers = {wxYES};
        dialog.ConvertAndContinue(m_model.Files({"Strings.vsmp3"}));
        m_jobs.m_jobs.back()->Finish(3);
        // After a failure the dialog ends on the job's own text, hands over no files and leaves
        // the busy state, so the user can try again.
        EXPECT_EQ(dialog.m_status.back(), "status 3");
        EXPECT_TRUE(dialog.m_ready.empty());
        EXPECT_FALSE(dialog.IsBusy());

        // Declined: nothing more.
        m_model.m_prompt.m_prompt.m_answers = {wxNO};
        // Taken before the call, so the check shows that a refusal adds no status line to those
        // left by the failed conversion.
        const size_t shown = dialog.m_status.size();
        dialog.ConvertAndContinue(m_model.Files({"Brass.vsmp3"}));
        EXPECT_EQ(dialog.m_status.size(), shown);
        EXPECT_FALSE(dialog.IsBusy());
    }
}

TEST_F(TranscodeHelperTest, DialogBaseLetsTheUserChooseFirst)
{
    // Declared before the dialog, which receives its address, so that it is destroyed after it.
    FmUtilTest::CFakeCommand command;
    command.AddPartition("Samp Lib", {10});
    CRecordingDialog dialog(&command, 0, m_jobs.Factory());
    VaskTest::CScriptedPrompt& prompt = m_model.m_prompt.m_prompt;

    dialog.ChooseAndConvert(true);  // cancelled
    EXPECT_TRUE(dialog.m_ready.empty());

    const wxString chosen = m_model.File("Piano.vsmp4");
    prompt.AnswerFiles({chosen});
    dialog.ChooseAndConvert(false);
    // The cancelled choice counts as a request too, so index 0 belongs to the call with true and
    // index 1 to the one with false. The argument decides whether several files may be picked.
    ASSERT_EQ(prompt.m_fileRequests.size(), 2u);
    EXPECT_NE(prompt.m_fileRequests[0].m_style & Kivo::kFdMultiple, 0);
    EXPECT_EQ(prompt.m_fileRequests[1].m_style & Kivo::kFdMultiple, 0);
    // The chosen file is version 4 already, so it reaches OnFilesReady with no job and no question
    // between. The single entry also shows that the cancelled call delivered nothing.
    EXPECT_EQ(dialog.m_ready, std::vector<std::vector<wxString>>{{chosen}});
}

}  // namespace
