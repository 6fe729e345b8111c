/*
 * Runs CApplication inside a test process that already has its own wx application object, with the
 * settings folder redirected to a scratch folder. OnInit creates the configuration that the
 * geometry calls use; OnExit runs the exit hooks first and then takes that configuration down, so
 * the calls must keep this order. For the single-instance check a forked child holds the lock and
 * talks to the test over two pipes. The last tests compare the display list and window raising
 * with the real toolkit.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "kivo/app/AppExit.h"
#include "kivo/app/ui/Application.h"
#include "kivo/app/ui/DisplayList.h"
#include "tests/support/TestSupport.h"

namespace {
// Builds a CApplication beside the test binary's own application object and puts
// the toolkit's instance pointer back afterwards.
class CSideApplication {
public:
    template <typename... Args>
    explicit CSideApplication(Args&&... args)
    {
        // Constructing a wx application object makes it the current instance. Without the restore,
        // wxTheApp would point at this short-lived object in later tests.
        wxAppConsole* const previous = wxAppConsole::GetInstance();
        m_app = std::make_unique<Kivo::CApplication>(std::forward<Args>(args)...);
        wxAppConsole::SetInstance(previous);
    }
    ~CSideApplication()
    {
        // Destroying an application object can change the instance pointer as well, so it is kept
        // across the reset.
        wxAppConsole* const previous = wxAppConsole::GetInstance();
        m_app.reset();
        wxAppConsole::SetInstance(previous);
    }
    Kivo::CApplication& operator*() { return *m_app; }
    Kivo::CApplication* operator->() { return m_app.get(); }

private:
    std::unique_ptr<Kivo::CApplication> m_app;
};

// Creating the object is enough to register it: no test passes it to the application, yet OnExit
// calls it. It keeps a reference to the log, so the log must outlive it.
class CHook : public Kivo::CAppExit {
public:
    explicit CHook(std::vector<std::string>& log) : m_log(log) {}
    // Get(false) does not create a configuration on demand, so it shows whether the real one still
    // exists when the hook runs.
    void OnExit() override { m_log.push_back(wxConfigBase::Get(false) ? "hook, config alive" : "hook"); }

private:
    std::vector<std::string>& m_log;
};

class Application : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only variables that are set get saved; one missing from m_saved was absent before the
        // test.
        for (const char* name : {"XDG_CONFIG_HOME", "HOME", "XDG_RUNTIME_DIR"})
            if (const char* v = std::getenv(name))
                m_saved.emplace_back(name, v);
        setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        // Set hands back the previous global configuration, which the caller then owns. Deleting
        // it makes each test start without one.
        delete wxConfigBase::Set(nullptr);
    }
    void TearDown() override
    {
        // Cleared first, so that a variable that was absent before the test ends up absent again.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        for (const auto& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    VaskTest::CScratchDir m_dir;
    std::vector<std::pair<std::string, std::string>> m_saved;
};
}  // namespace

TEST_F(Application, IdentityAndProcessPointer)
{
    // The version number is split at the hundreds, so 436 prints as 4.36. The build may be a
    // number or a text, and the comma in beta,3 comes out as an underscore.
    CSideApplication app("Vask Test", 436, 1616, 0);
    EXPECT_EQ(Kivo::CApplication::Get(), &*app);
    EXPECT_EQ(app->GetVersionText(), "Vask Test v4.36 build 1616");
    EXPECT_EQ(app->GetClassInfo()->GetClassName(), wxString("CApplication"));
    CSideApplication tagged("Vask Test", 436, wxString("beta,3"));
    EXPECT_EQ(tagged->GetVersionText(), "Vask Test v4.36 build beta_3");
    // The object built last is the one Get returns, even while the earlier one is alive.
    EXPECT_EQ(Kivo::CApplication::Get(), &*tagged);
}

TEST_F(Application, InitThenExitInOrder)
{
    CSideApplication app("Vask Test", 436, 1616, 0);
    ASSERT_TRUE(app->OnInit());
    EXPECT_EQ(app->GetVendorName(), "Ostrel");
    EXPECT_EQ(app->wxApp::GetAppName(), "Vask Test");
    ASSERT_NE(app->GetConfig(), nullptr);
    // The application's configuration is also the toolkit's global one, so code that asks
    // wxConfigBase finds the same store.
    EXPECT_EQ(wxConfigBase::Get(false), app->GetConfig());
    EXPECT_EQ(app->GetMinFrameSize(), wxSize(100, 50));
    EXPECT_EQ(app->GetMaxFrameSize(), wxSize(-1, -1));
    for (auto type : {wxBITMAP_TYPE_XPM, wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF})
        EXPECT_NE(wxImage::FindHandler(type), nullptr) << type;

    // First start on the real (virtual) display: 800 x 600, centred.
    wxPoint pos;
    wxSize size;
    app->RestoreWindowGeometry(pos, size);
    EXPECT_EQ(size, wxSize(800, 600));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(pos, wxPoint(screen.x + (screen.width - 800) / 2, screen.y + (screen.height - 600) / 2));

    app->SaveWindowGeometry(wxPoint(20, 30), wxSize(900, 700), false);
    EXPECT_TRUE(app->HasWindowGeometry());

    // The log comes before the hook that refers to it, and the hook has to exist before OnExit
    // runs.
    std::vector<std::string> log;
    CHook hook(log);
    app->OnExit();
    EXPECT_EQ(log, std::vector<std::string>{"hook, config alive"});
    EXPECT_EQ(wxConfigBase::Get(false), nullptr);
    EXPECT_EQ(app->GetConfig(), nullptr);

    // The store went to the XDG config folder under the vendor name.
    const auto file = m_dir.Path() / "Ostrel" / "Vask Test.conf";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(VaskTest::ReadText(file).find("SizeX=900"), std::string::npos);
}

namespace {
// Another process holding the single-instance lock (in folder, or the toolkit's default)
// until Release or the end of the object.
class COtherInstance {
public:
    COtherInstance(const wxString& lockName, const wxString& folder = wxString())
    {
        // m_ready carries the child's result to the test and m_done carries the release byte back.
        // If a pipe cannot be made, m_child stays -1 and Holds answers false.
        if (pipe(m_ready) != 0 || pipe(m_done) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            // The checker is created in the child because the lock has to belong to a different
            // process. The child then blocks in read, holding the lock until it is told to go.
            wxSingleInstanceChecker other;
            char c = other.Create(lockName, folder) ? 1 : 0;
            (void)!write(m_ready[1], &c, 1);
            (void)!read(m_done[0], &c, 1);
            // Leaves without running the exit handlers and destructors copied from the test
            // process. The system drops the file lock when the process ends.
            _exit(0);
        }
        char held = 0;
        // Blocks until the child has tried to take the lock, so the test needs no delay and cannot
        // check too early.
        m_holds = m_child > 0 && read(m_ready[0], &held, 1) == 1 && held == 1;
    }
    ~COtherInstance()
    {
        // Comes before the closing, since the release byte needs an open pipe.
        Release();
        for (int fd : {m_ready[0], m_ready[1], m_done[0], m_done[1]})
            if (fd >= 0)
                close(fd);
    }
    COtherInstance(const COtherInstance&) = delete;
    COtherInstance& operator=(const COtherInstance&) = delete;

    bool Holds() const { return m_holds; }
    // Lets the other process go and waits until it has.
    void Release()
    {
        // Makes a second call harmless, such as the destructor's after a test has already
        // released.
        if (m_child <= 0)
            return;
        const char go = 1;
        (void)!write(m_done[1], &go, 1);
        int status = 0;
        // Waiting also reaps the child, so its process id is really gone before the next instance
        // check.
        waitpid(m_child, &status, 0);
        m_child = -1;
    }

private:
    int m_ready[2] = {-1, -1};
    int m_done[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_holds = false;
};
}  // namespace

TEST_F(Application, InstanceCheckSeesAnotherProcess)
{
    // Set before the fork, so the child and the application look for the lock in the same home
    // folder.
    setenv("HOME", m_dir.Path().c_str(), 1);
    // The lock name must match the one the application forms from its own name and the user id, or
    // the two would never meet.
    COtherInstance other(wxString("Vask Instance Test-") + wxGetUserId());
    ASSERT_TRUE(other.Holds());
    CSideApplication app("Vask Instance Test");
    EXPECT_TRUE(app->IsAnotherInstanceRunning());
    other.Release();
    // The other process is gone; a second call replaces the checker.
    EXPECT_FALSE(app->IsAnotherInstanceRunning());
}

// A home folder nothing can be written in (procfs refuses even root): the configuration
// problem is known once, in the program's words, and the lock in the runtime folder still
// finds the other instance.
TEST_F(Application, AReadOnlyHomeStillFindsTheOtherInstance)
{
    const std::filesystem::path runtime = m_dir / "run";
    std::filesystem::create_directories(runtime);
    setenv("HOME", "/proc/self", 1);
    setenv("XDG_CONFIG_HOME", "/proc/self/config", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const wxString lockName = wxString("Vask Instance Test-") + wxGetUserId();
    // The folder is given explicitly because the default, the home folder, cannot be written here.
    COtherInstance other(lockName, wxString::FromUTF8(runtime.string()));
    ASSERT_TRUE(other.Holds());
    {
        CSideApplication app("Vask Instance Test");
        // A configuration that cannot be saved does not make OnInit fail. Saving the geometry and
        // exiting must also still run through.
        ASSERT_TRUE(app->OnInit());
        EXPECT_TRUE(app->GetConfigProblem().StartsWith("Settings cannot be saved")) << app->GetConfigProblem();
        EXPECT_TRUE(app->IsAnotherInstanceRunning());
        app->SaveWindowGeometry(wxPoint(20, 30), wxSize(900, 700), false);
        app->OnExit();
    }
}

TEST(Displays, RealDisplayListMatchesTheToolkit)
{
    const auto displays = Kivo::CDisplayList().GetDisplays();
    ASSERT_EQ(displays.size(), wxDisplay::GetCount());
    // Checked before the first element is read below.
    ASSERT_FALSE(displays.empty());
    const wxRect r = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(displays[0].width, r.width);
    EXPECT_EQ(displays[0].height, r.height);
}

TEST(Frames, RaiseWindowShowsTheFrame)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Vask Sample Editor");
    // The frame has not been shown before, so being visible afterwards is the work of RaiseWindow.
    Kivo::CApplication::RaiseWindow(frame);
    EXPECT_TRUE(frame->IsShown());
    // Top-level windows are given back through Destroy, which lets pending events finish before
    // the object is deleted.
    frame->Destroy();
}
