// The settings kept in a configuration store.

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

}  // namespace
}  // namespace ProjectTest
