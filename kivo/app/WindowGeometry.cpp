/*
 * Loads and stores the main window's position, size and maximized flag, and fits them to the
 * displays at hand. Restoring falls back to centred defaults when no complete geometry is stored.
 * Both directions correct the position first and the size second, because the size limit comes
 * from the display that holds the position.
 */
#include "kivo/app/WindowGeometry.h"

#include <algorithm>
#include <wx/config.h>

namespace Kivo {

namespace {
const char* const kPosX = "/Window/PosX";
const char* const kPosY = "/Window/PosY";
const char* const kSizeX = "/Window/SizeX";
const char* const kSizeY = "/Window/SizeY";
const char* const kMaximized = "/Window/IsMaximized";

bool ReadInt(wxConfigBase& config, const char* key, int& out)
{
    // A missing key leaves out as it was, so callers load it with the default beforehand.
    long value = 0;
    if (!config.Read(key, &value))
        return false;
    out = static_cast<int>(value);
    return true;
}

void CentreOn(const SRect& display, SPoint& pos, SSize size)
{
    // Integer division rounds toward zero, as C++ does.
    pos.x = display.x + (display.width - size.width) / 2;
    // A window of 800 x 600 on a 1920 x 1080 display at 0, 0 goes to 560, 240. One larger than the
    // display gets a negative offset and sticks out on both sides.
    pos.y = display.y + (display.height - size.height) / 2;
}
}  // namespace

bool CWindowGeometry::HasWindowGeometry(wxConfigBase& config)
{
    int x = 0, y = 0, w = 0, h = 0;
    return ReadInt(config, kPosX, x) && ReadInt(config, kPosY, y) && x >= 0 && y >= 0 &&
           ReadInt(config, kSizeX, w) && ReadInt(config, kSizeY, h) && w > 0 && h > 0;
}

void CWindowGeometry::ClampToDisplay(const IDisplayList& displays, SPoint pos, SSize& size) const
{
    const auto display = displays.FindDisplay(pos);
    if (!display) {
        size = m_defaultSize;
        return;
    }
    // The minimum wins over the display: with a minimum of 100, a width of 60 becomes 100 even on
    // a display 90 wide.
    size.width = size.width < m_minSize.width ? m_minSize.width : std::min(size.width, display->width);
    size.height =
        size.height < m_minSize.height ? m_minSize.height : std::min(size.height, display->height);
}

void CWindowGeometry::CentreOnDisplay(const IDisplayList& displays, SPoint& pos, SSize size) const
{
    if (const auto display = displays.FindDisplay(pos))
        CentreOn(*display, pos, size);
}

void CWindowGeometry::KeepOnDisplay(const IDisplayList& displays, SPoint& pos)
{
    if (!displays.FindDisplay(pos))
        pos = SPoint{0, 0};
}

void CWindowGeometry::RestoreWindowGeometry(wxConfigBase& config, const IDisplayList& displays,
                                            SPoint& pos, SSize& size, bool* maximized) const
{
    if (!HasWindowGeometry(config)) {
        pos = m_defaultPos;
        size = m_defaultSize;
        CentreOnDisplay(displays, pos, size);
        return;
    }
    if (maximized) {
        bool flag = false;
        *maximized = config.Read(kMaximized, &flag) && flag;
    }
    pos = m_defaultPos;
    ReadInt(config, kPosX, pos.x);
    ReadInt(config, kPosY, pos.y);
    // Must come before ClampToDisplay, which would replace the stored size with the default for a
    // position off the displays.
    KeepOnDisplay(displays, pos);

    size = m_defaultSize;
    ReadInt(config, kSizeX, size.width);
    ReadInt(config, kSizeY, size.height);
    size.width = std::max(size.width, m_minSize.width);
    size.height = std::max(size.height, m_minSize.height);
    ClampToDisplay(displays, pos, size);

    // Applied last, so the maximum has the final word. A -1 in either component switches off the
    // limit for both.
    if (m_maxSize.width != -1 && m_maxSize.height != -1) {
        size.width = std::min(size.width, m_maxSize.width);
        size.height = std::min(size.height, m_maxSize.height);
    }
}

void CWindowGeometry::SaveWindowGeometry(wxConfigBase& config, const IDisplayList& displays,
                                         SPoint pos, SSize size, bool maximized) const
{
    config.Write(kMaximized, maximized);
    // pos and size are copies, so these corrections reach the store but not the caller.
    KeepOnDisplay(displays, pos);
    config.Write(kPosX, static_cast<long>(pos.x));
    config.Write(kPosY, static_cast<long>(pos.y));
    ClampToDisplay(displays, pos, size);
    config.Write(kSizeX, static_cast<long>(size.width));
    config.Write(kSizeY, static_cast<long>(size.height));
}

}  // namespace Kivo
