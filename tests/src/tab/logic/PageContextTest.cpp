// The page context: each part either the one it was given or the installed one, the latter
// looked up at each call, so a context made before the manager follows it and lets go of it.
#include <gtest/gtest.h>

#include "kivo/app/GuiHost.h"
#include "kivo/app/Services.h"
#include "project/ProjectManager.h"
#include "src/tab/logic/PageContext.h"
#include "tests/src/tab/logic/EngineProject.h"
#include "tests/support/FakeGuiHost.h"

using TabLogic::CPageContext;

namespace {

TEST(PageContext, EachPartGivenOrInstalled)
{
    TabLogicTest::CNullView view;
    Project::CProjectManager own(&view);
    Project::CProjectManager installed(&view);  // made last: the installed one
    ASSERT_EQ(Project::CProjectManager::Get(), &installed);
    WidgetsTest::CFakeGuiHost ownHost;
    WidgetsTest::CScopedHost installedHost;

    struct SCase {
        const char* name;
        Project::CProjectManager* manager;
        Kivo::IGuiHost* host;
        Project::CProjectManager* expectedManager;
        Kivo::IGuiHost* expectedHost;
    };
    const SCase cases[] = {
        {"both given", &own, &ownHost, &own, &ownHost},
        {"manager given", &own, nullptr, &own, &*installedHost},
        {"host given", nullptr, &ownHost, &installed, &ownHost},
        {"neither given", nullptr, nullptr, &installed, &*installedHost},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CPageContext context(c.manager, c.host);
        EXPECT_EQ(context.Manager(), c.expectedManager);
        EXPECT_EQ(context.CurrentProject(), &c.expectedManager->GetProject());
        EXPECT_EQ(&context.Host(), c.expectedHost);
    }
    const CPageContext standard;
    EXPECT_EQ(standard.Manager(), &installed);
    EXPECT_EQ(&standard.Host(), &*installedHost);
}

TEST(PageContext, TheInstalledPartsAreLookedUpAtEachCall)
{
    Kivo::TScopedService<Project::CProjectManager> noManager(nullptr);
    Kivo::TScopedService<Kivo::IGuiHost> noHost(nullptr);
    // Made before the manager and the host, as the view's pages are.
    const CPageContext context;
    EXPECT_EQ(context.Manager(), nullptr);
    EXPECT_EQ(context.CurrentProject(), nullptr);
    EXPECT_NE(dynamic_cast<Kivo::CDefaultGuiHost*>(&context.Host()), nullptr) << "the stand-in";
    {
        TabLogicTest::CNullView view;
        Project::CProjectManager manager(&view);
        WidgetsTest::CScopedHost host;
        EXPECT_EQ(context.Manager(), &manager);
        EXPECT_EQ(context.CurrentProject(), &manager.GetProject());
        EXPECT_EQ(&context.Host(), &*host);
    }
    EXPECT_EQ(context.Manager(), nullptr) << "a dropped manager is not held on to";
    EXPECT_EQ(context.CurrentProject(), nullptr);
    EXPECT_NE(dynamic_cast<Kivo::CDefaultGuiHost*>(&context.Host()), nullptr);
}

}  // namespace
