// main() of the GUI test binaries: a wxApp that runs the tests under Xvfb.
#include <gtest/gtest.h>

#include <wx/app.h>

#include "tests/support/GuiTestMain.h"

namespace VaskTest {
class CTestApp : public wxApp {
public:
    bool OnInit() override
    {
        SetUpGuiTestApp();
        return true;
    }
    int OnRun() override { return RUN_ALL_TESTS(); }
};
}  // namespace VaskTest

using VaskTest::CTestApp;
wxIMPLEMENT_APP_NO_MAIN(CTestApp);

int main(int argc, char** argv)
{
    return VaskTest::RunGuiTestMain(argc, argv);
}
