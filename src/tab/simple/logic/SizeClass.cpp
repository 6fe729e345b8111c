/*
 * Maps a page width to one of three size classes and holds the control sizes for each class as
 * data. SizeClassForWidth gives 0, 1 or 2, which matches the order of the three sizes in a
 * SizeTable row, and ScaleSize multiplies such a pair by a scale. The functions only compute and
 * look up; applying a row according to its ESizeHow is left to the caller.
 */
#include "src/tab/simple/logic/SizeClass.h"

#include <cmath>

namespace TabSimple {

int SizeClassForWidth(int width, double scale)
{
    // At scale 1.5 the limits are 1875 and 2025: a width of 1874 is class 0, 1875 to 2024 class 1,
    // and 2025 class 2.
    const int narrow = int(1250.0 * scale);
    const int wide = int(1350.0 * scale);
    if (width < narrow)
        return 0;
    if (width >= wide)
        return 2;
    return 1;
}

SSize ScaleSize(SSize size, double scale)
{
    // The -1 is tested before scaling because at scale 2 it would turn into -2 and lose its
    // meaning. At 1.25 the pair {90, -1} becomes {113, -1}, as 112.5 rounds up.
    auto one = [scale](int value) { return value == -1 ? -1 : int(std::lround(value * scale)); };
    return {one(size.width), one(size.height)};
}

// Widths of the text-bearing boxes and the free-space text are wide enough for their labels in
// the theme's fonts (DejaVu Sans): "THRESHOLD", "LEVEL ENVELOPE", "Free n/a".
const std::vector<SSizeRow>& SizeTable()
{
    using H = ESizeHow;
    // Built once on the first call, so the returned reference stays valid for later callers. The
    // names are views of string literals, which outlive the table; a view of a temporary string
    // would dangle.
    static const std::vector<SSizeRow> table = {
        {{"ID_BUTTON_PLAYSIMPLE", "ID_BUTTON_RECORD"}, {{{35, 23}, {40, 27}, {40, 27}}}, H::kControl},
        {{"ID_SLIDER_VOLUME"}, {{{40, 21}, {120, 23}, {120, 23}}}, H::kControl},
        {{"ID_TOGGLEBUTTON_ALL_X", "ID_TOGGLEBUTTON_SAMPLE", "ID_TOGGLEBUTTON_START", "ID_TOGGLEBUTTON_LOOP"},
         {{{70, 23}, {90, 27}, {90, 27}}},
         H::kControl},
        {{"ID_SPIN_FADEOUT", "ID_SPIN_SAMPLE_GAIN", "ID_SPIN_SIMPLE_DETUNE", "ID_SPIN_LOOP_XFADE", "ID_SPIN_ROOT_KEY"},
         {{{81, 23}, {105, 27}, {125, 27}}},
         H::kSpin},
        {{"ID_TOGGLEBUTTON_MONITOR"}, {{{75, 23}, {125, 27}, {125, 27}}}, H::kControl},
        {{"ID_CHECKBOX_DYNAMICS"}, {{{90, 23}, {110, 27}, {110, 27}}}, H::kControl},
        {{"ID_CHECKBOX_LOOP_QUANTIZE", "ID_CHECKBOX_LOOP_OUTLINE"}, {{{125, 23}, {165, 27}, {165, 27}}}, H::kControl},
        {{"ID_BUTTON_LOOP_TUNE_PLUS", "ID_BUTTON_LOOP_TUNE_MINUS"}, {{{25, 23}, {30, 27}, {30, 27}}}, H::kControl},
        {{"ID_TOGGLEBUTTON_FADEIN", "ID_TOGGLEBUTTON_FADEOUT"}, {{{35, 23}, {50, 27}, {50, 27}}}, H::kControl},
        {{"ID_TOGGLEBUTTON_UNPITCHED", "ID_TOGGLEBUTTON_LOOP_ENABLE", "ID_BUTTON_REMOVE_ZONE", "ID_BUTTON_ZONE_SELECT",
          "ID_BUTTON_ZONE_SELECT_ALL"},
         {{{40, 23}, {45, 27}, {45, 27}}},
         H::kControl},
        {{"ID_BUTTON_SAMPLE_TRANSFER", "ID_BUTTON_CANCEL"}, {{{210, 23}, {230, 27}, {230, 27}}}, H::kControl},
        // As wide at every size: "Size 88.8 MB" keeps its prefix in the smallest window too.
        {{"ID_TEXT_INSTR_SIZE", "ID_TEXT_AVAILABLE_SPACE"}, {{{90, -1}, {90, -1}, {90, -1}}}, H::kKeepFont},
        {{"ID_PROGRESS_SMOOTH"}, {{{210, 6}, {230, 6}, {230, 6}}}, H::kKeepFont},
        {{"ID_BUTTON_MANAGE_VASK"}, {{{160, 23}, {200, 27}, {200, 27}}}, H::kControl},
        {{"ID_TEXT_CTRL_CUSTOM"}, {{{150, 23}, {250, 27}, {250, 27}}}, H::kNameEdit},
        {{"ID_COMBO_CATEGORY"}, {{{120, 23}, {160, 27}, {160, 27}}}, H::kControl},
        {{"ID_COMBO_WAVFILE"}, {{{150, 23}, {230, 27}, {290, 27}}}, H::kControl},
        {{"ID_TEXT_FADE", "ID_TEXT_FADEOUT", "ID_TEXT_UNPITCHED", "ID_TEXT_ROOT_KEY", "ID_TEXT_LOOP_ENABLE",
          "ID_TEXT_LOOP_ADJUST", "ID_TEXT_LOOP_XFADE", "ID_TEXT_LEVEL", "ID_TEXT_TUNE", "ID_TEXT_SELECT_ZONE",
          "ID_TEXT_SELECT_ZONE_ALL", "ID_TEXT_REMOVE_ZONE", "ID_TEXT_INSTR_NAME", "ID_TEXT_DYNAMICS",
          "ID_TEXT_INSTR_CATEGORY"},
         {{{-1, -1}, {-1, -1}, {-1, -1}}},
         H::kControl},
    };
    return table;
}

const char* MonitorLabel(int sizeClass)
{
    // Any class but 0 gets the long word, kNoSizeClass included.
    return sizeClass == 0 ? "THRESH" : "THRESHOLD";
}

}  // namespace TabSimple
