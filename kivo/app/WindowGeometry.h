#pragma once
// Main-window geometry: defaults, limits and the "/Window" group of the configuration store.

#include "kivo/app/DisplayList.h"

class wxConfigBase;

namespace Kivo {

class CWindowGeometry {
public:
    CWindowGeometry() = default;

    void SetDefaultPosition(SPoint p) { m_defaultPos = p; }
    void SetDefaultFrameSize(SSize s) { m_defaultSize = s; }
    void SetMinFrameSize(SSize s) { m_minSize = s; }
    void SetMaxFrameSize(SSize s) { m_maxSize = s; }
    SPoint GetDefaultPosition() const { return m_defaultPos; }
    SSize GetDefaultFrameSize() const { return m_defaultSize; }
    SSize GetMinFrameSize() const { return m_minSize; }
    SSize GetMaxFrameSize() const { return m_maxSize; }

    // True when PosX/PosY (>= 0) and SizeX/SizeY (> 0) are all stored.
    static bool HasWindowGeometry(wxConfigBase& config);

    // Off every display: the default size; else each component raised to the minimum
    // or lowered to the display's extent.
    void ClampToDisplay(const IDisplayList& displays, SPoint pos, SSize& size) const;
    // Centres the size on the display of the position; unchanged when it has none.
    void CentreOnDisplay(const IDisplayList& displays, SPoint& pos, SSize size) const;
    // A position off every display becomes 0, 0.
    static void KeepOnDisplay(const IDisplayList& displays, SPoint& pos);

    // maximized may be null; it is written only when a complete geometry is stored.
    void RestoreWindowGeometry(wxConfigBase& config, const IDisplayList& displays, SPoint& pos,
                               SSize& size, bool* maximized) const;
    void SaveWindowGeometry(wxConfigBase& config, const IDisplayList& displays, SPoint pos,
                            SSize size, bool maximized) const;

private:
    SPoint m_defaultPos{0, 0};
    SSize m_defaultSize{800, 600};
    SSize m_minSize{100, 50};
    SSize m_maxSize{-1, -1};  // -1, -1: no maximum
};

}  // namespace Kivo
