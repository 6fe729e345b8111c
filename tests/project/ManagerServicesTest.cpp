// The settings kept in a configuration store, and the services a manager takes from the registry.

#include <wx/fileconf.h>

#include "ManagerFakes.h"
#include "kivo/app/Services.h"
#include "project/ProjectManager.h"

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

// Services left out of SManagerServices come from the registry.
TEST(ManagerServicesTest, ManagerWithoutServicesUsesTheInstalledOnes)
{
    CClockGuard clock;
    CScriptedPrompt prompt;
    Kivo::TScopedService<IUserPrompt> install(prompt);
    CMainView view;
    CProjectManager manager(&view);
    EXPECT_NE(manager.OpenProject("/nonexistent/strings.vsmpproj"), 0);
    ASSERT_EQ(prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_boxes[0].m_title, "Open failed");
}

}  // namespace
}  // namespace ProjectTest
