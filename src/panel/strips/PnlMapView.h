#pragma once
// The level map of the instrument page: over the keyboard, each enabled zone as a box over
// its keys and in it one line per sample at its loudness, in dB against the loudest enabled
// sample on a fixed scale (+14 dB at the top, -20 dB at the bottom, grid from +12 to -18 dB).
// A left click focuses the zone under the pointer. GUI thread only.

#include <array>
#include <memory>
#include <vector>

#include "src/panel/logic/ZoneLevels.h"
#include "widgets/PnlCustomBase.h"

namespace Kbd {
class CKeyboardPanelBase;
}
namespace Strip {
class IKeyLayout;
class CKeyboardLayout;
}
namespace Project {
class CProject;
}

class CPnlMapView : public Widgets::CPnlCustomBase {
public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    CPnlMapView();
    ~CPnlMapView() override;

    // The key layout the boxes line up with (not owned).
    void SetKeyboard(Kbd::CKeyboardPanelBase* keyboard);
    // Any key layout in place of a keyboard's (not owned).
    void SetKeyLayout(const Strip::IKeyLayout* layout);
    // The largest peak of the enabled samples becomes the 0 dB reference; repaints.
    void RefreshLevels();
    void DestroyChildren();
    void OnProjectOpened() {}

    // The row of a level ratio in a strip h high; Strip::kNoRow for NaN (no line).
    static int LevelToY(double ratio, int h);

    // Paints the map into dc for a strip of w × h (what the paint handler does). The boxes
    // and lines are set in a pixel buffer that goes to dc in one draw; a picture the buffer
    // cannot give alike (patterned brushes, a scaled dc, labels reaching the boxes) is drawn
    // call by call.
    void Draw(wxDC& dc, int w, int h);

    // The project shown (null: the current one) and where peaks come from (default: the
    // audio engine's cached peaks); for tests.
    void SetProject(Project::CProject* project) { m_project = project; }
    void SetPeakSource(ZoneLevels::PeakOf peakOf) { m_peakOf = std::move(peakOf); }
    double GetMaxPeak() const { return m_maxPeak; }
    const std::array<int, 6>& GetGridY() const { return m_gridY; }
    // Whether Draw may use the pixel buffer (default true), and whether the last one did;
    // for tests that hold the two pictures side by side.
    void SetBuffered(bool buffered) { m_buffered = buffered; }
    bool GetLastDrawBuffered() const { return m_lastBuffered; }

private:
    Project::CProject* Project() const;
    ZoneLevels::PeakOf Peaks() const;
    void DrawFrame(wxDC& dc, int w, int h, int x0, int x1);
    void DrawLabels(wxDC& dc, int x0);
    void DrawZone(wxDC& dc, const ZoneLevels::SZone& zone, int h);
    bool DrawBuffered(wxDC& dc, int w, int h, const std::vector<ZoneLevels::SZone>& zones);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);

    std::array<int, 6> m_gridY{};
    const Strip::IKeyLayout* m_keyboard = nullptr;
    std::unique_ptr<Strip::CKeyboardLayout> m_ownLayout;
    double m_maxPeak = 1.0;
    Project::CProject* m_project = nullptr;
    ZoneLevels::PeakOf m_peakOf;
    bool m_buffered = true;
    bool m_lastBuffered = false;

    wxDECLARE_DYNAMIC_CLASS(CPnlMapView);
    wxDECLARE_EVENT_TABLE();
};
