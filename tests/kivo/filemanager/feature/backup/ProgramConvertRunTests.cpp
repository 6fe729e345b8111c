// The program conversion step made by the protocol manager with feature mask 2|16|32, over
// the real file manager and a simulated model whose program partition names a conversion
// version: what is converted, the question, the reports and the refusals.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/ProgramConvert.h"
#include "tests/kivo/filemanager/feature/backup/RefusingCommand.h"
#include "tests/support/FileCallbackRecorder.h"
#include "tests/support/NumberedName.h"
#include "tests/support/ScriptedPrompt.h"

namespace ConvertTest {

using Kivo::FileManager::Feature::CProgramConvert;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::ProtocolManager::kFeatureBackup;
using Kivo::ProtocolManager::kFeatureExport;
using Kivo::ProtocolManager::kFeatureProgramConvert;
using Tumo::Protocol::FileTransfer::SDepSpec;

constexpr uint32_t kAllFeatures = kFeatureBackup | kFeatureExport | kFeatureProgramConvert;
constexpr uint32_t kProgramType = 0x76743270u;  // "vt2p"

SimInstrument::SIdentity Tovin2()
{
    SimInstrument::SIdentity id;
    id.modelId = 33;
    id.modelStore = true;
    return id;
}

class ConvertRun : public PMTest::CRealFileManagerFixture {
protected:
    ConvertRun() : CRealFileManagerFixture(Tovin2())
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
        const auto& partitions = m_sim.GetFileTransfer()->GetStorage().Partitions();
        for (size_t p = 0; p < partitions.size(); ++p) {
            if (partitions[p].name == "Program")
                m_program = int32_t(p);
            if (partitions[p].name == "Samp Lib")
                m_sampLib = int32_t(p);
        }
    }

    SimInstrument::SSimPartition& Programs() { return *m_sim.GetFileTransfer()->GetStorage().Get(m_program); }
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }
    CProgramConvert* Feature() { return dynamic_cast<CProgramConvert*>(Features().GetFeature(kFeatureProgramConvert)); }

    // Programs at the first locations of the first bank; a missing sound when asked.
    void PutPrograms(int count, int32_t version, bool missingSound = false, int32_t status = 0, int first = 0)
    {
        for (int i = 0; i < count; ++i) {
            SimInstrument::SSimFile file;
            file.name = VaskTest::NumberedName("P", first + i);
            file.type = kProgramType;
            file.version = version;
            file.status = status;
            file.bytes.assign(64, 0x22);
            if (missingSound) {
                Programs().flags[11] = true;  // the programs carry dependency lists
                SDepSpec sound;
                sound.m_state = 0;
                sound.m_mode = 0;
                sound.m_partition = m_sampLib;
                sound.SetName("Nowhere", 7);
                file.deps.push_back(sound);
            }
            Programs().files[{0, first + i}] = file;
        }
    }

    int32_t VersionAt(int location) { return Programs().files.at({0, location}).version; }

    void Connect()
    {
        ASSERT_GE(m_program, 0);
        ASSERT_GE(m_sampLib, 0);
        Make(14, kAllFeatures);
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        ASSERT_NE(Feature(), nullptr);
        m_frame.Take();
    }

    std::vector<std::string> Lines(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : m_frame.log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.substr(prefix.size()));
        return out;
    }

    int32_t Run(const std::vector<uint32_t>& partitions)
    {
        const int32_t code = Features().ProgramConvertSynchronize(partitions);
        EXPECT_TRUE(SettleUntilIdle());
        return code;
    }

    // Puts a refusing command between the feature and the manager.
    FeatureTest::CRefusingCommand& Refusing()
    {
        m_refusing = std::make_unique<FeatureTest::CRefusingCommand>(*Feature()->GetCommand());
        Features().SetFeature(kFeatureProgramConvert, std::make_unique<CProgramConvert>(m_refusing.get(), &Features()));
        return *m_refusing;
    }

    int32_t m_program = -1;
    int32_t m_sampLib = -1;
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_scriptGuard{m_prompt};
    PMTest::CRecorder m_listener;
    std::unique_ptr<FeatureTest::CRefusingCommand> m_refusing;
};

TEST_F(ConvertRun, OlderProgramsAreConvertedAndReported)
{
    PutPrograms(2, 5);
    PutPrograms(1, 6, false, 0, 2);  // already current
    PutPrograms(1, 3, false, 2, 3);  // a bad checksum
    Connect();
    EXPECT_EQ(Features().ProgramConvertSynchronize({}), 3);
    const int32_t code = Features().ProgramConvertSynchronize({uint32_t(m_program)});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Features().ProgramConvertSynchronize({uint32_t(m_program)}), 2);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ(VersionAt(0), 6);
    EXPECT_EQ(VersionAt(1), 6);
    EXPECT_EQ(VersionAt(2), 6);
    EXPECT_EQ(VersionAt(3), 3);
    const std::vector<std::string> statuses = Lines("status 0 ");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Converting..."), statuses.end());
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "Conversion completed sucessfully.");
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_TRUE(Lines("error ").empty());
    ASSERT_EQ(Feature()->GetReportedFiles().size(), 2u);
    EXPECT_EQ(Feature()->GetReportedFiles()[0], SFileLocation(m_program, 0, 0));
    EXPECT_EQ(Feature()->GetState(), CProgramConvert::kIdle);
}

// Converted files are reported when there are 1 to 19 of them.
struct SReportCase {
    int count;
    size_t reported;
};

class ConvertReport : public ConvertRun, public ::testing::WithParamInterface<SReportCase> {};

TEST_P(ConvertReport, ReportsOnlyUpToNineteenFiles)
{
    const SReportCase c = GetParam();
    PutPrograms(c.count, 5);
    Connect();
    EXPECT_EQ(Run({uint32_t(m_program)}), 0);
    EXPECT_EQ(Feature()->GetReportedFiles().size(), c.reported);
    EXPECT_EQ(VersionAt(c.count - 1), 6);
    EXPECT_EQ(Lines("status 0 ").back(), "Conversion completed sucessfully.");
}

INSTANTIATE_TEST_SUITE_P(Counts, ConvertReport,
                         ::testing::Values(SReportCase{1, 1}, SReportCase{19, 19}, SReportCase{20, 0}));

TEST_F(ConvertRun, MissingSoundsAsksFirst)
{
    PutPrograms(2, 5, true);
    Connect();
    // No: nothing converted, no box but the question.
    EXPECT_EQ(Run({uint32_t(m_program)}), 0);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "");
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.StartsWith(
        "2 of the programs to be converted cannot find their used pianos / samples. "))
        << m_prompt.m_boxes[0].m_text;
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.EndsWith("\n\nDo you wish to proceed with the conversion?"));
    EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    EXPECT_EQ(VersionAt(0), 5);
    EXPECT_EQ(Lines("status 0 ").back(), "Conversion cancelled.");
    EXPECT_TRUE(Lines("error ").empty());
    EXPECT_EQ(Feature()->GetState(), CProgramConvert::kIdle);
    // Yes converts.
    m_prompt.m_answers.push_back(wxYES);
    EXPECT_EQ(Run({uint32_t(m_program)}), 0);
    EXPECT_EQ(VersionAt(0), 6);
    EXPECT_EQ(VersionAt(1), 6);
    EXPECT_EQ(Lines("status 0 ").back(), "Conversion completed sucessfully.");
}

TEST_F(ConvertRun, CancelFromTheProgressPanel)
{
    PutPrograms(3, 5);
    Connect();
    // The queue's first progress report is answered with a cancel.
    m_frame.cancelProgress = true;
    ASSERT_EQ(Features().ProgramConvertSynchronize({uint32_t(m_program)}), 0);
    ASSERT_TRUE(SettleUntilIdle());
    m_frame.cancelProgress = false;
    EXPECT_EQ(Lines("status 0 ").back(), "Conversion cancelled.");
    // The manager reports the cancelled queue itself; the feature adds no failure box.
    for (const std::string& error : Lines("error "))
        EXPECT_EQ(error.rfind("Conversion Failed", 0), std::string::npos) << error;
    EXPECT_EQ(Feature()->GetState(), CProgramConvert::kIdle);
    EXPECT_FALSE(Features().IsAnyActive());
    EXPECT_EQ(VersionAt(0), 5);
}

TEST_F(ConvertRun, NothingToConvertEndsIdle)
{
    PutPrograms(1, 6);
    Connect();
    EXPECT_EQ(Run({uint32_t(m_program)}), 0);
    EXPECT_EQ(Feature()->GetState(), CProgramConvert::kIdle);
    EXPECT_FALSE(Features().IsAnyActive());
    EXPECT_EQ(Lines("status 0 ").back(), "Conversion completed sucessfully.");
}

TEST_F(ConvertRun, RefusalsTouchNothing)
{
    PutPrograms(2, 5);
    Connect();
    FeatureTest::CRefusingCommand& command = Refusing();

    command.m_refuse = {"RefreshPartitionStates"};
    EXPECT_EQ(Run({uint32_t(m_program)}), 4);
    EXPECT_EQ(Lines("status 0 ").back().rfind("Unable to synchronize: ", 0), 0u);

    // A refused lock is another party's update: no rollback, one failure box.
    command.m_refuse = {"BeginUpdate"};
    command.m_calls.clear();
    m_frame.Take();
    EXPECT_EQ(Run({uint32_t(m_program)}), 0);
    EXPECT_EQ(std::count(command.m_calls.begin(), command.m_calls.end(), "EndUpdate"), 0);
    EXPECT_EQ(Lines("error "), std::vector<std::string>{"Conversion Failed: Unable to lock queue."});
    EXPECT_EQ(VersionAt(0), 5);

    // A refused convert after the lock rolls back what was queued.
    command.m_refuse = {"Convert"};
    m_frame.Take();
    EXPECT_EQ(Run({uint32_t(m_program)}), 0);
    EXPECT_EQ(Lines("error "), std::vector<std::string>{"Conversion Failed: refused here"});
    EXPECT_EQ(VersionAt(0), 5);
    EXPECT_EQ(VersionAt(1), 5);
    EXPECT_EQ(Feature()->GetState(), CProgramConvert::kIdle);
    EXPECT_FALSE(Features().IsAnyActive());
}

}  // namespace ConvertTest
