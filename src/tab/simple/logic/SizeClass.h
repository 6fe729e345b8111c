#pragma once
// The one-page editor's size classes: the class of a page width and the per-class sizes of its
// controls, as data. No windows here.

#include <array>
#include <string_view>
#include <vector>

namespace TabSimple {

enum : int { kSizeClassCount = 3, kNoSizeClass = 3 };

// 0 below 1250 x scale pixels, 2 from 1350 x scale pixels, 1 between (thresholds truncated).
int SizeClassForWidth(int width, double scale);

struct SSize {
    int width = -1;
    int height = -1;
    bool operator==(const SSize&) const = default;
};

// The pair times scale, rounded half away from zero; a -1 stays -1.
SSize ScaleSize(SSize size, double scale);

// How a row of the size table is applied.
enum class ESizeHow {
    kControl,   // size, min size, class font, sizer laid out
    kSpin,      // the spin control's own size setter, spin font
    kKeepFont,  // size and min size only (a -1 keeps that dimension), sizer laid out
    kNameEdit,  // the name editor: its font first, then size and min size
};

struct SSizeRow {
    std::vector<std::string_view> names;  // layout names
    std::array<SSize, kSizeClassCount> sizes;
    ESizeHow how = ESizeHow::kControl;
};

// The controls resized on a class change, in the order they are resized.
const std::vector<SSizeRow>& SizeTable();

// The monitor box's label in a class.
const char* MonitorLabel(int sizeClass);

}  // namespace TabSimple
