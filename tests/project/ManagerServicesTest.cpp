// The services a manager takes from the registry.

#include "ManagerFakes.h"
#include "kivo/app/Services.h"
#include "project/ProjectManager.h"

namespace ProjectTest {
namespace {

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
