#pragma once
// Helpers of the GUI test binaries (they run under Xvfb, with no window manager: nothing
// may rely on focus or activation coming from one).
#include <functional>
#include <string>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/testing.h>
#include <wx/window.h>

namespace VaskTest {

// Synthetic mouse and key events, handled at once through ProcessWindowEvent.
// leftDown: the left button is held (for motion, enter and leave).
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& pos, bool leftDown = false);
void SendChar(wxWindow* window, int keyCode);

// Dispatches pending events until done() holds, at most maxRounds times; answers done().
// For wxUIActionSimulator input, which reaches the window through the X server.
bool YieldUntil(const std::function<bool()>& done, int maxRounds = 20000);
// Handles events, sleeping until the next one arrives, until done() holds; answers done().
// For work the toolkit finishes on its own (a file chooser loading its folder). The
// fail-safe only ends a wait for an event that never comes.
bool WaitUntil(const std::function<bool()>& done, int failSafeSeconds = 60);
// Moves the pointer to the window's centre (plus offset) with wxUIActionSimulator and
// clicks the left button; waits until the window has seen the button go up. A click on
// the spot of the one before lands a few pixels off it, so that the two never make a double
// click.
bool SimulateClick(wxWindow* window, const wxPoint& offset = wxPoint());
// Presses and releases a key (with modifiers) through the display with wxUIActionSimulator;
// waits until the application handled the releases, in whichever window has the focus
// by then. False when they never came (no keyboard focus under this display).
bool PressKey(int key, int modifiers = wxMOD_NONE);
// Moves the pointer to a screen position with wxUIActionSimulator and waits until it is
// there; false when it never came.
bool MovePointer(const wxPoint& to);
// Moves the pointer to the display's bottom-right corner and waits until it is there, so
// that no control under it is drawn in its hover state in a screenshot.
bool ParkPointer();

// The window's visible content, copied from the screen (the window must be shown).
wxBitmap RenderWindow(wxWindow* window);
// RenderWindow once the window is more than one colour: a loaded X server can show a window
// before its controls are drawn.
wxBitmap RenderDrawnWindow(wxWindow* window);
wxColour PixelAt(const wxBitmap& bitmap, int x, int y);
// Each channel within tolerance (for anti-aliased edges).
bool ColourNear(const wxColour& a, const wxColour& b, int tolerance = 8);

// A wxTEST_DIALOG expectation that runs an action from inside the modal dialog T (while it
// is open), then ends it with answer:
//   wxTEST_DIALOG(dialog.ShowModal(), VaskTest::TRunInside<wxFileDialog>([&] { ... }));
template <class T>
class TRunInside : public wxExpectModalBase<T, TRunInside<T>> {
public:
    explicit TRunInside(std::function<void()> action, int answer = wxID_CANCEL)
        : m_action(std::move(action)), m_answer(answer)
    {
    }

protected:
    int OnInvoked(T*) const override
    {
        m_action();
        return m_answer;
    }

private:
    std::function<void()> m_action;
    int m_answer;
};

// Writes bitmap as <build>/screenshots/<name>.png for a person to look at (into
// $VASK_SCREENSHOT_DIR instead when that is set).
void WriteScreenshot(const wxBitmap& bitmap, const std::string& name);
// The folder WriteScreenshot writes into.
std::string ScreenshotFolder();

}  // namespace VaskTest
