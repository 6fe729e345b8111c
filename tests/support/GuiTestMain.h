#pragma once
// The start of the GUI test binaries. Most link vask_test_main_gui, whose application is a
// plain wxApp. A binary that tests the program's own start-up makes the program's
// application class the toolkit's application instead, in one of its sources:
//   VASK_GUI_TEST_MAIN_FOR_APP(CApp)
// Its tests run inside that object before its own OnInit: a test calls OnInit and OnExit
// itself, as often as it needs, qualified (app.CApp::OnInit()), since the overrides below
// stand in for them. Either way HOME and the XDG folders are private to the run, and each
// test starts with an empty settings folder (a test that needs settings writes them first).

#include <gtest/gtest.h>

#include <wx/app.h>

namespace VaskTest {

// The application set-up every GUI test binary shares: assert handler, stderr log, image handlers.
void SetUpGuiTestApp();
// Isolates the environment, starts the toolkit (whose application runs the tests), cleans up.
int RunGuiTestMain(int argc, char** argv);

// The application class TApp, with the tests in place of its start-up and main loop.
template <class TApp>
class TTestApp : public TApp {
public:
    bool OnInit() override
    {
        SetUpGuiTestApp();
        return true;
    }
    int OnRun() override { return RUN_ALL_TESTS(); }
    // TApp's own OnExit runs only when a test calls it.
    int OnExit() override { return this->wxApp::OnExit(); }
};

}  // namespace VaskTest

#define VASK_GUI_TEST_MAIN_FOR_APP(TApp)                 \
    wxIMPLEMENT_APP_NO_MAIN(VaskTest::TTestApp<TApp>);   \
    int main(int argc, char** argv) { return VaskTest::RunGuiTestMain(argc, argv); }
