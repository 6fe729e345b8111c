// The start of every GUI test binary: an isolated environment, the toolkit, the tests.
#include "tests/support/GuiTestMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "kivo/soundlibrary/Endpoint.h"
#include "tests/support/StrictPlaceholders.h"
#include "tests/support/TestFonts.h"
#include "tests/support/WxAssertToFailure.h"

namespace VaskTest {
namespace {
void AddImageHandler(wxImageHandler* handler)
{
    if (wxImage::FindHandler(handler->GetType()))
        delete handler;
    else
        wxImage::AddHandler(handler);
}

// A private HOME and XDG folders (no settings or caches of the machine leak in or out),
// X11 for GTK and no accessibility bus. Set before the toolkit starts.
std::filesystem::path IsolateEnvironment()
{
    char pattern[] = "/tmp/vask-gui-home-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        return {};
    const std::filesystem::path root(home);
    setenv("HOME", home, 1);
    const char* xdg[][2] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                            {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& entry : xdg) {
        std::filesystem::create_directories(root / entry[1]);
        setenv(entry[0], (root / entry[1]).c_str(), 1);
    }
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // No animated state changes (a button's hover or focus fading in): a screenshot taken
    // while one runs would depend on the machine's speed.
    std::filesystem::create_directories(root / "config" / "gtk-3.0");
    std::ofstream(root / "config" / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-enable-animations=0\n";
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    return root;
}

// Each test starts with no settings: what an earlier test saved (the window's size and place,
// the recent files) would otherwise decide what a later one sees, and the order of the tests
// would change the screenshots. The toolkit's own settings (gtk-3.0) stay: GTK read them once.
// A test that needs settings writes them before it starts the program.
class CFreshSettings : public ::testing::EmptyTestEventListener {
public:
    explicit CFreshSettings(std::filesystem::path config) : m_config(std::move(config)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_config, ignored))
            if (entry.path().filename() != "gtk-3.0")
                std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    std::filesystem::path m_config;
};
}  // namespace

void SetUpGuiTestApp()
{
    wxSetAssertHandler(VaskTestAssertHandler);
    // Logged errors go to stderr: a log dialog would wait for a click nobody makes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The handlers the program registers at start-up, so images decode as they do there.
    AddImageHandler(new wxXPMHandler);
    AddImageHandler(new wxPNGHandler);
    AddImageHandler(new wxJPEGHandler);
    AddImageHandler(new wxGIFHandler);
}

int RunGuiTestMain(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The sound library made on first use fails at once, quietly, instead of reaching the network.
    static const Kivo::SoundLibrary::SLibraryEndpoint closed{"http://127.0.0.1:1/"};
    Kivo::TService<const Kivo::SoundLibrary::SLibraryEndpoint>::Install(&closed);
    const std::filesystem::path home = IsolateEnvironment();
    if (!home.empty())
        ::testing::UnitTest::GetInstance()->listeners().Append(new CFreshSettings(home / "config"));
    const CStrictPlaceholders strictLayouts;
    UseTestFonts(home);
    const int result = wxEntry(argc, argv);
    std::error_code ignored;
    if (!home.empty())
        std::filesystem::remove_all(home, ignored);
    return result;
}

}  // namespace VaskTest
