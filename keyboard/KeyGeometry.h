#pragma once
// The pixel geometry of one keyboard panel: metrics, the outline of every key, fitting to a
// width, the key hit tests, the zone bars with the focused zone's border handles, the
// sample-button row, and the view state the drawing shows. The drawing itself lives in
// keyboard_ui (keyboard/ui/KeyDrawing.cpp). GUI thread only.
#include <array>
#include <memory>
#include <vector>

#include "keyboard/KeyTypes.h"

class wxColour;
class wxDC;

namespace Kbd {

class CZoneLayout;
struct SZoneSample;
struct SDrawFonts;
struct SKeyBed;

// Sixteen button rectangles, how many are in use, and the rectangle of the whole group.
struct SSampleButtonRow {
    static constexpr int kMaxButtons = 16;
    std::array<SRect, kMaxButtons> buttons{};
    int32_t count = 0;
    SRect group;
};

// Lays out n buttons (at most 16) centred over a rectangle, never left of x 4.
void LayoutSampleButtons(SSampleButtonRow& row, const SRect& area, int n);

// The height of the application's top-level window, for the cap on the key height. The
// program installs the toolkit's reader (keyboard_ui); without one there is no top window.
class ITopWindowHeight {
public:
    virtual ~ITopWindowHeight() = default;
    // The outer height in pixels, or a negative value when there is no top window.
    virtual int GetTopWindowHeight() const = 0;
};
// The installed reader's answer, or -1.
int GetTopWindowHeight();

class CKeyGeometry {
public:
    explicit CKeyGeometry(const SKeyRange& keys);

    // ---- Metrics and outlines ----
    const SKeyMetrics& GetMetrics() const { return m_metrics; }
    SKeyMetrics MetricsForKeyWidth(int keyWidth, int barWidth) const;
    bool FitToWidth(SSize available, SKeyMetrics& metrics, SSize& panelSize) const;
    void ApplyMetrics(const SKeyMetrics& metrics);
    void ComputeShapes();
    const SKeyShape& GetShape(int key) const { return m_shapes.at(static_cast<size_t>(key)); }
    int GetMarkerRadius() const { return m_markerRadius; }
    SSize GetBarSize() const { return m_barSize; }
    int GetZoneBarHeight() const { return m_zoneBarHeight; }
    int GetMargin() const { return m_margin; }
    // How far beside the focused zone's border handles a point still grabs them: a quarter of
    // the white key width as of this geometry's last outline computation.
    int GetBorderSlack() const { return m_borderSlack; }
    int GetLowest() const { return m_keys.lowest; }
    int GetHighest() const { return m_keys.highest; }
    bool IsBlack(int key) const { return m_keys.info.at(static_cast<size_t>(key)).kind == 1; }

    // ---- Key hit tests: mode 0 exact, mode 1 also the end keys beside the keyboard ----
    bool KeyAt(SPoint point, int mode, int& key) const;
    int FindKeyByX(int x, int first, int last) const;
    bool IsOnKeyMarker(SPoint point) const;

    // ---- Zones over the keys ----
    SRect GetZoneBar(int lowKey, int highKey) const;
    bool GetZoneHeaderAt(const CZoneLayout& layout, int key, SRect& bar) const;
    bool GetFocusZoneHeader(const CZoneLayout& layout, SRect& bar) const;
    // The low and high border-handle boxes of the focused zone.
    bool GetFocusZoneFrame(const CZoneLayout& layout, SRect& low, SRect& high) const;
    int GetBorderAt(const CZoneLayout& layout, SPoint point) const;
    bool GetFocusFrameTop(const CZoneLayout& layout, int& y) const;
    bool IsOnZoneHeader(const CZoneLayout& layout, SPoint point) const;
    bool IsOnFocusZoneHeader(const CZoneLayout& layout, SPoint point) const;
    void GetZonesInRect(const SRect& rect, const CZoneLayout& layout, std::vector<int>& keys) const;
    void GetStrokesInRect(const SRect& rect, const CZoneLayout& layout, std::vector<int>& indices) const;
    bool GetSampleButtons(const CZoneLayout& layout, SSampleButtonRow& row) const;
    int GetStrokeAt(const CZoneLayout& layout, SPoint point) const;
    int GetStrokePartAt(const CZoneLayout& layout, SPoint point) const;

    // ---- View state: stored only, the caller asks for the redraw ----
    void SetHoverBorder(int side) { m_hoverBorder = side; }
    void SetHoverKey(int key) { m_hoverKey = key; }
    void SetMarkKey(int key) { m_markKey = key; }
    void SetHoverStroke(int button, bool onIndicator)
    {
        m_hoverButton = button;
        m_hoverIndicator = onIndicator;
    }
    void SetRubberBand(bool shown, const SRect& rect)
    {
        m_rubberBandShown = shown;
        m_rubberBand = rect;
    }
    void SetModifierMark(int kind, SPoint point)
    {
        m_modifierMark = kind;
        m_markPoint = point;
    }
    void SetStyleFlag(bool flag) { m_styleFlag = flag; }
    void SetPanelSize(SSize size) { m_panelSize = size; }

    int GetHoverBorder() const { return m_hoverBorder; }
    int GetHoverKey() const { return m_hoverKey; }
    int GetMarkKey() const { return m_markKey; }
    int GetHoverButton() const { return m_hoverButton; }
    bool IsHoverIndicator() const { return m_hoverIndicator; }
    bool IsRubberBandShown() const { return m_rubberBandShown; }
    const SRect& GetRubberBand() const { return m_rubberBand; }
    int GetModifierMark() const { return m_modifierMark; }
    SPoint GetMarkPoint() const { return m_markPoint; }
    bool GetStyleFlag() const { return m_styleFlag; }
    SSize GetPanelSize() const { return m_panelSize; }

    // ---- Drawing (keyboard_ui) ----
    void DrawAll(const CZoneLayout& layout, wxDC& dc, int width, int height);
    void DrawKey(const CZoneLayout& layout, wxDC& dc, int key) const;
    // The key's octave name at its foot, to read on ground (the key's face).
    void DrawOctaveLabel(wxDC& dc, int key, const wxColour& ground) const;
    // The keyboard's texts (octave names, zone names, sample counts): theme colour `colour`
    // where it reads at 4.5:1 on ground, else that colour lightened or darkened until it does.
    static wxColour TextColour(const wxColour& ground, int colour = 33);
    void DrawZoneBorders(const CZoneLayout& layout, wxDC& dc) const;
    void DrawZoneHeaders(const CZoneLayout& layout, wxDC& dc) const;
    void DrawBorderHandle(wxDC& dc, int x, int y, int side) const;
    void DrawSampleButtons(const CZoneLayout& layout, wxDC& dc) const;
    void DrawSampleButton(wxDC& dc, const SRect& button, int index, const SZoneSample& sample, bool hovered,
                          bool indicatorHovered, bool disabledZone) const;
    void DrawShiftMark(wxDC& dc, SPoint mouse, int width, int height) const;
    void DrawCtrlMark(wxDC& dc, SPoint mouse, int width, int height) const;
    // Whether DrawAll keeps the background, keys and octave labels as one picture, drawn
    // again only when one of them changes (default true); for tests that compare the two.
    void SetKeyBedCache(bool on) { m_keyBedCache = on; }

private:
    void DrawKeyBed(const CZoneLayout& layout, wxDC& dc, int width, int height, const SRect* area = nullptr) const;
    SRect KeyBounds(wxDC& dc, int key) const;
    bool DrawCachedKeyBed(const CZoneLayout& layout, wxDC& dc, int width, int height) const;
    void DrawKeyLeftEdge(wxDC& dc, int key) const;
    // The label and marker fonts at the label height, made once per height (keyboard_ui).
    const SDrawFonts& Fonts() const;

    std::array<SKeyShape, kKeyCount> m_shapes{};
    int m_markerRadius = 0;
    int m_borderSlack = SKeyMetrics{}.whiteKeyWidth / 4;
    const SKeyRange& m_keys;
    SKeyMetrics m_metrics;
    int m_hoverBorder = 2;
    int m_hoverKey = -1;
    int m_markKey = -1;
    int m_hoverButton = kNoButton;
    bool m_hoverIndicator = false;
    bool m_rubberBandShown = false;
    SRect m_rubberBand;
    int m_modifierMark = 0;
    SPoint m_markPoint;
    bool m_styleFlag = true;
    SSize m_barSize;
    SSize m_panelSize;
    int m_zoneBarHeight = 20;
    int m_margin = 1;
    mutable std::shared_ptr<SDrawFonts> m_fonts;
    bool m_keyBedCache = true;
    mutable std::shared_ptr<SKeyBed> m_keyBed;
};

}  // namespace Kbd
