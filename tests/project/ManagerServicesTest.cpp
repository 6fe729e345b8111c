// The settings kept in a configuration store, the do-nothing prompt and the progress range.

#include <wx/fileconf.h>

#include "ManagerFakes.h"

namespace ProjectTest {
namespace {

TEST(ManagerServicesTest, SettingsLiveInTheGlobalGroup)
{
    VaskTest::CScratchDir dir;
    const wxString file = (dir / "settings.ini").string();
    {
        wxFileConfig config("vask", "", file, "", wxCONFIG_USE_LOCAL_FILE);
        config.Write("/Global/DefaultProjectDir", "/default");
        config.Write("/Global/WorkingDir", "/work/");
        CConfigProjectSettings settings(config);
        EXPECT_EQ(settings.GetProjectFileDir(), "");
        settings.SetProjectFileDir("/sets");
        EXPECT_EQ(settings.GetProjectFileDir(), "/sets");
        EXPECT_EQ(settings.GetDefaultProjectDir(), "/default");
        EXPECT_EQ(settings.GetWorkingDir(), "/work/");
    }
    wxFileConfig again("vask", "", file, "", wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(again.Read("/Global/ProjectFileDir", ""), "/sets");
}

TEST(ManagerServicesTest, NullPromptDeclines)
{
    CNullUserPrompt prompt;
    EXPECT_EQ(prompt.MessageBox("t", "c", wxOK | wxICON_ERROR), wxOK);
    EXPECT_EQ(prompt.MessageBox("t", "c", wxYES_NO | wxICON_QUESTION), wxNO);
    EXPECT_EQ(prompt.MessageBox("t", "c", wxYES_NO | wxCANCEL), wxCANCEL);
    SFileAnswer answer;
    EXPECT_FALSE(prompt.ChooseFile(SFileRequest(), answer));
}

TEST(ManagerServicesTest, ProgressRange)
{
    CFakeProgress progress;
    const SProgressRange range{&progress, 5, 9};
    for (int done = 0; done <= 3; ++done) {
        range.Report(done, 3);
    }
    range.Report(1, 0);  // nothing to count
    EXPECT_EQ(progress.m_values, (std::vector<int32_t>{5, 6, 7, 9}));
}

}  // namespace
}  // namespace ProjectTest
