#pragma once
// The program as vask-harness runs it: the same application object, frame and start-up,
// with the simulated instrument on the simulated USB bus as the USB backend, the null audio
// backend and, when given, another sound-library endpoint.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kivo/app/Clock.h"
#include "src/main/App.h"

class wxWindow;
namespace Kivo::FileManager::View {
class CLibrarianCtrl;
}

class wxImage;

namespace VaskHarness {

class CTimingReport;

struct SAppOptions {
    bool sim = false;
    std::string simDir;  // empty: a fresh store, not saved
    std::optional<int32_t> simModel;
    std::optional<uint32_t> contentVersion;  // the instrument's content version, when given
    std::string libraryUrl;  // empty: the program's own endpoint
    std::string shot;        // a PNG of the main frame once connected and idle
    std::string project;     // passed on as the program's command-line argument
    bool timing = false;     // report the GUI thread's timer gaps and key repaints (TimingReport.h)
    // Without sim: the instrument on USB through the program's own port manager; the run
    // ends with "No instrument connected" when none is synchronised within the scan time.
    bool usb = false;
};

class CHarnessApp : public CApp {
public:
    CHarnessApp();
    ~CHarnessApp() override;
    bool OnInit() override;
    int OnExit() override;
    // Prints the end of each instrument transfer, and each error or cancel (a generation's
    // too), as "download: STATE TEXT", then, once the program has handled it, the one-page
    // editor's status line as "status-line: TEXT".
    int FilterEvent(wxEvent& event) override;

    // Set before the toolkit makes the application.
    static SAppOptions& Options();
    // Set by the run: non-zero when the simulated store could not be read or written.
    static int& Result();
    // Run once the instrument is synchronised and the program idle, in place of the shot.
    static std::function<void()>& AfterConnect();
    // Run once after the program's start-up, before the simulated instrument is plugged in.
    static std::function<void()>& AfterStart();
    // Writes the frame as it shows on the screen to file and prints "shot: FILE"; a failure
    // is told on stderr and sets Result().
    static void WriteFrameShot(wxWindow* frame, const std::string& file);
    // Writes the picture as a PNG file, its folder made when missing ("shot: FILE"); a
    // picture that cannot be written is reported with its reason and fails the run.
    static bool SaveShot(const wxImage& image, const std::string& file);
    // Writes the frame's picture once filled() holds with nothing queued in the program, then
    // each window of rows has been painted after that, and the program is idle again; done(true)
    // follows. When that has not come within a minute, nothing is written: the failure is told
    // on stderr, Result() is set and done(false) follows. One such wait at a time.
    static void ShotWhenFilled(wxWindow* frame, const std::string& file, std::function<bool()> filled,
                               std::function<std::vector<wxWindow*>()> rows, std::function<void(bool)> done);
    // Whether each list holds as many files as its partition does on the instrument, the
    // protocol manager having nothing more under way (lists without a connection count as
    // filled).
    static bool ListsHoldPartitions(const std::vector<Kivo::FileManager::View::CLibrarianCtrl*>& lists);
    // Puts the project's modified flag back as it was before the run, then closes the frame.
    static void CloseKeeping(wxWindow* frame, bool modified);

private:
    struct SOverrides;

    void OnSynchronised(wxCommandEvent& event);
    void OnIdleAfterConnect(wxIdleEvent& event);
    void WriteShot();

    std::unique_ptr<SOverrides> m_overrides;
    std::unique_ptr<Kivo::ITimer> m_scanLimit;
    std::unique_ptr<CTimingReport> m_timing;
    bool m_shotDue = false;
    bool m_connected = false;
};

}  // namespace VaskHarness
