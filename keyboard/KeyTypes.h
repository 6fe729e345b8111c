#pragma once
// Plain value types of the keyboard: points, rectangles, key tables, metrics and outlines,
// and pens and brushes as theme colour indices (turned into toolkit objects at the window
// edge). No toolkit types, so the keyboard's logic runs without a display.
#include <array>
#include <cstdint>

namespace Kbd {

// Keys 0..126 (MIDI note numbers); -1 stands for no key.
constexpr int kKeyCount = 127;
// Sample-button index meaning "none".
constexpr int kNoButton = 17;

struct SPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SPoint&) const = default;
};

struct SSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const SSize&) const = default;
};

struct SRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const SRect&) const = default;

    int32_t Right() const { return x + width - 1; }
    int32_t Bottom() const { return y + height - 1; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // Inclusive of the first and exclusive of the last column and row.
    bool Contains(SPoint p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // An overlap of positive width and height.
    bool Intersects(const SRect& o) const
    {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

// A colour of the theme by index, optionally darkened; -1 is the stock black, -2 white.
struct SColourRef {
    static constexpr int32_t kBlack = -1;
    static constexpr int32_t kWhite = -2;
    int32_t index = 0;
    double darken = 1.0;
    bool operator==(const SColourRef&) const = default;
};

enum class EBrushStyle : int32_t {
    kSolid = 0,
    kForwardHatch = 1,  // forward diagonal lines
    kTransparent = 2,
};

struct SPen {
    SColourRef colour;
    int32_t width = 1;
    bool operator==(const SPen&) const = default;
};

struct SBrush {
    SColourRef colour;
    EBrushStyle style = EBrushStyle::kSolid;
    bool operator==(const SBrush&) const = default;
};

struct SKeyInfo {
    int32_t kind = 0;      // 0 white, 1 black
    int32_t position = 0;  // in half white-key widths from the first key of the same kind
    bool operator==(const SKeyInfo&) const = default;
};

struct SKeyRange {
    int32_t lowest = 17;
    int32_t highest = 106;
    std::array<SKeyInfo, kKeyCount> info{};
};

struct SKeyMetrics {
    int32_t leftMargin = 34;
    int32_t headerHeight = 20;
    int32_t zoneBarHeight = 11;
    int32_t whiteKeyHeight = 64;
    int32_t blackKeyHeight = 36;
    int32_t whiteKeyWidth = 14;
    int32_t labelHeight = 10;
    bool operator==(const SKeyMetrics&) const = default;
};

// Writes the default metrics.
void InitKeyMetrics(SKeyMetrics& metrics);

// pt0 top-left, pt1/pt2 inner and outer corner of the left notch, pt3 bottom-left,
// pt4 bottom-right, pt5/pt6 outer and inner corner of the right notch, pt7 top-right,
// pt8 the centre of the marker and label.
struct SKeyShape {
    std::array<SPoint, 9> pt{};
    bool operator==(const SKeyShape&) const = default;
};

// Answers whether a key is black; the zone layouts hold the engine through it.
class IVisualState {
public:
    virtual SKeyInfo GetKeyInfo(int key) const = 0;
    virtual ~IVisualState() = default;
};

// A keyboard window as the engine sees it. The slot order is fixed.
class IKeyboardPnl {
public:
    virtual void Invalidate() = 0;
    virtual void Freeze() = 0;
    virtual void Thaw() = 0;
    virtual void UpdateHover() = 0;
    virtual ~IKeyboardPnl() = default;
};

enum class EPreviewOp : int32_t {
    kMove = 0,
    kCopy = 1,
    kRemove = 2,
};

enum class EPreviewSubject : int32_t {
    kZoneHeader = 0,
    kZoneRoot = 1,
    kSample = 2,
};

}  // namespace Kbd
