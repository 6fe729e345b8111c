/*
 * Drives windows in GUI tests and reads back what they drew. SendMouse and SendChar hand a made-up
 * event straight to the window, while SimulateClick, PressKey and MovePointer go through the
 * display and pump events with YieldUntil until the effect shows. WaitUntil sleeps between events
 * instead of spinning. RenderWindow copies the pixels from the screen for the checks and
 * screenshots.
 */
#include "tests/support/GuiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/time.h>
#include <wx/uiaction.h>

namespace VaskTest {

void SendMouse(wxWindow* window, wxEventType type, const wxPoint& pos, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(pos);
    // A press counts as button down even if the caller left leftDown false. A release keeps the
    // caller's value.
    event.m_leftDown = leftDown || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_LEFT_DCLICK)
        event.m_clickCount = type == wxEVT_LEFT_DCLICK ? 2 : 1;
    window->ProcessWindowEvent(event);
}

void SendChar(wxWindow* window, int keyCode)
{
    wxKeyEvent event(wxEVT_CHAR);
    event.SetEventObject(window);
    event.m_keyCode = keyCode;
    event.m_uniChar = keyCode;
    window->ProcessWindowEvent(event);
}

bool YieldUntil(const std::function<bool()>& done, int maxRounds)
{
    // A condition that already holds dispatches nothing. One that never holds runs exactly
    // maxRounds rounds, which callers below use to drain events for 50 rounds.
    for (int i = 0; i < maxRounds && !done(); ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    return done();
}

bool WaitUntil(const std::function<bool()>& done, int failSafeSeconds)
{
    wxGUIEventLoop ownLoop;
    std::unique_ptr<wxEventLoopActivator> activate;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Dispatching needs an active loop: the caller's is used if there is one, otherwise ownLoop is
    // active until the return. The activator is declared after ownLoop, so it is destroyed first.
    if (!loop) {
        activate = std::make_unique<wxEventLoopActivator>(&ownLoop);
        loop = &ownLoop;
    }
    const wxLongLong failSafe = wxGetUTCTimeMillis() + wxLongLong(failSafeSeconds) * 1000;
    while (!done() && wxGetUTCTimeMillis() < failSafe) {
        wxTheApp->ProcessPendingEvents();
        // Wakes after 250 ms even without an event, so the deadline is still checked when nothing
        // arrives.
        loop->DispatchTimeout(250);
    }
    return done();
}

bool SimulateClick(wxWindow* window, const wxPoint& offset)
{
    bool released = false;
    auto onUp = [&released](wxMouseEvent& e) {
        released = true;
        // Lets the window's own handlers see the release as well.
        e.Skip();
    };
    window->Bind(wxEVT_LEFT_UP, onUp);
    wxUIActionSimulator sim;
    const wxRect rect = window->GetScreenRect();
    wxPoint at = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2) + offset;
    // The toolkit makes a press within 5 pixels of the last one a double click when it comes
    // soon enough, however long the test took between them: a click on the same spot lands
    // 6 pixels lower (or higher, where the window ends) and stays one click.
    static wxPoint lastClick(-100, -100);
    // After a click at y 100, an aim at 103 moves to 106, or to 94 when 106 would not lie above
    // the window's bottom edge.
    if (std::abs(at.x - lastClick.x) <= 5 && std::abs(at.y - lastClick.y) <= 5)
        at.y = lastClick.y + (lastClick.y + 6 < rect.GetBottom() ? 6 : -6);
    lastClick = at;
    sim.MouseMove(at);
    // Gives the window time to handle the motion before the press arrives.
    YieldUntil([] { return false; }, 50);
    sim.MouseClick();
    const bool ok = YieldUntil([&released] { return released; });
    // The handler refers to the local released, so it must be gone before the return, also when
    // the wait failed.
    window->Unbind(wxEVT_LEFT_UP, onUp);
    return ok;
}

namespace {

// Counts the key releases the application handles.
class CKeyUpCounter : public wxEventFilter {
public:
    CKeyUpCounter() { wxEvtHandler::AddFilter(this); }
    ~CKeyUpCounter() override { wxEvtHandler::RemoveFilter(this); }
    CKeyUpCounter(const CKeyUpCounter&) = delete;
    CKeyUpCounter& operator=(const CKeyUpCounter&) = delete;
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_UP)
            ++m_count;
        // The filter only counts; the event goes on to its handlers as usual.
        return Event_Skip;
    }
    int m_count = 0;
};

}  // namespace

bool PressKey(int key, int modifiers)
{
    CKeyUpCounter ups;
    // One release for the key and one for each modifier bit: Ctrl+Shift+A expects 3.
    const int expected = 1 + __builtin_popcount(static_cast<unsigned>(modifiers));
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    const bool ok = YieldUntil([&ups, expected] { return ups.m_count >= expected; });
    // Whatever the releases still queued.
    YieldUntil([] { return !wxTheApp->HasPendingEvents(); });
    return ok;
}

bool MovePointer(const wxPoint& to)
{
    wxUIActionSimulator().MouseMove(to);
    return YieldUntil([to] { return wxGetMousePosition() == to; });
}

bool ParkPointer()
{
    // Positions count from 0, so on a 1280 by 1024 display the corner is (1279, 1023).
    const bool there = MovePointer(wxPoint(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1));
    // The leave notices of the windows the pointer left.
    YieldUntil([] { return false; }, 50);
    return there;
}

wxBitmap RenderWindow(wxWindow* window)
{
    // Paints what is still invalid first, or the copy would show old content.
    window->Update();
    const wxSize size = window->GetClientSize();
    // A bitmap needs at least one pixel each way, even for a window with an empty client area.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    wxClientDC source(window);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    // Releases the bitmap from the DC before the caller uses it.
    target.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap RenderDrawnWindow(wxWindow* window)
{
    wxBitmap shot;
    YieldUntil([&] {
        shot = RenderWindow(window);
        const wxImage image = shot.ConvertToImage();
        const unsigned char* rgb = image.GetData();
        const size_t bytes = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
        // Compares each pixel with the first, three bytes at a time. A window that really is one
        // colour uses up all the rounds, and its last shot is returned.
        for (size_t i = 3; i < bytes; i += 3) {
            if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2])
                return true;
        }
        return false;
    });
    return shot;
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    // Converts the whole bitmap on each call; x and y must lie inside it.
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool ColourNear(const wxColour& a, const wxColour& b, int tolerance)
{
    // The limit is inclusive: with tolerance 8, a channel of 100 matches 108 but not 109.
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

std::string ScreenshotFolder()
{
    // VASK_SCREENSHOT_DIR redirects a run (the render-twice comparison uses it).
    const char* redirect = std::getenv("VASK_SCREENSHOT_DIR");
    // A variable set to an empty string counts as not set.
    if (redirect && *redirect)
        return redirect;
    return (std::filesystem::path(VASK_BUILD_DIR) / "screenshots").string();
}

void WriteScreenshot(const wxBitmap& bitmap, const std::string& name)
{
    const std::filesystem::path folder(ScreenshotFolder());
    std::filesystem::create_directories(folder);
    bitmap.ConvertToImage().SaveFile(wxString::FromUTF8((folder / (name + ".png")).string()), wxBITMAP_TYPE_PNG);
}

}  // namespace VaskTest
