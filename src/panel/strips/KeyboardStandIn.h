#pragma once
// An interim key layout with uniform keys: every key of the shown range is equally wide and
// sits side by side from the origin, whatever its colour. It answers what the top panel and
// the strips above the keyboard ask of the real layout (range, key edges, the key's brush,
// hit test, fit to a width, metrics) and stands in until the keyboard panel replaces it.
// GUI thread only.

#include <array>
#include <cstdint>
#include <map>

#include <wx/brush.h>
#include <wx/gdicmn.h>

#include "widgets/HelpText.h"
#include "widgets/PnlCustomBase.h"

namespace Kbd {

// Seven key sizes in pixels before scaling; the first is the white key width.
struct SKeyMetrics {
    std::array<int32_t, 7> m_values{};
    bool operator==(const SKeyMetrics& other) const { return m_values == other.m_values; }
    bool operator!=(const SKeyMetrics& other) const { return !(*this == other); }
};
// The defaults 34, 20, 11, 64, 36, 14, 10.
void InitKeyMetrics(SKeyMetrics& metrics);

class CKeyboardPanelBase {
public:
    CKeyboardPanelBase();

    int GetLowNote() const { return m_low; }
    int GetHighNote() const { return m_high; }
    // x of the key's left and right edge in keyboard coordinates.
    int GetKeyLeft(int key) const;
    int GetKeyRight(int key) const;
    // The brush the keyboard fills the key's zone colour with.
    const wxBrush& GetKey(int key) const;
    // The key under point (keyboard coordinates); false on no key.
    bool GetKeyAt(const wxPoint& point, int& key) const;
    // Fits the shown keys into available: fills metrics and the keyboard's pixel size;
    // true when the metrics differ from those in use.
    bool FitToWidth(const wxSize& available, SKeyMetrics& metrics, wxSize& size) const;
    void ApplyMetrics(const SKeyMetrics& metrics);
    const SKeyMetrics& GetMetrics() const { return m_metrics; }
    void SetOption(uint8_t option) { m_option = option; }
    uint8_t GetOption() const { return m_option; }

    // The uniform layout: keys low..high, the first starting at x0, each keyWidth wide, with
    // gap pixels between neighbours.
    void SetUniformLayout(int low, int high, int x0, int keyWidth, int gap = 0);
    void SetKeyBrush(int key, const wxBrush& brush) { m_brushes[key] = brush; }
    // One key's own edges in place of the uniform ones.
    void SetKeyEdges(int key, int left, int right) { m_edges[key] = {left, right}; }

private:
    int m_low = 36;
    int m_high = 96;
    int m_x0 = 0;
    int m_keyWidth = 12;
    int m_gap = 0;
    uint8_t m_option = 1;
    SKeyMetrics m_metrics;
    std::map<int, wxBrush> m_brushes;
    std::map<int, std::pair<int, int>> m_edges;
};

}  // namespace Kbd

// The keyboard window over the interim layout: draws the keys plainly.
class CPnlKeyboard : public Widgets::CPnlCustomBase, public Kbd::CKeyboardPanelBase {
public:
    CPnlKeyboard() = default;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;
    // Returns the drag-and-drop state to idle (the interim keyboard has none).
    void CancelDrag() { ++m_cancelledDrags; }
    int GetCancelledDrags() const { return m_cancelledDrags; }
    // No key or zone areas yet: every point answers the id without a help text.
    int32_t GetHelpId(const wxPoint&, wxPoint&) const { return Tooltip::IHelpText::kNoArea; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    int m_cancelledDrags = 0;

    wxDECLARE_DYNAMIC_CLASS(CPnlKeyboard);
    wxDECLARE_EVENT_TABLE();
};
