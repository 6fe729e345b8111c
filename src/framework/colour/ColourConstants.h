#pragma once
// The fixed colours of the user interface as plain values: the curve colours, the named
// colour references of the waveform graph and the keyboard panel, and the plain pen and
// brush descriptions built from them. The numbered theme colours are the theme's table
// (widgets/logic/ThemeColours.h). Built once, on first use, in the order base colours,
// derived colours, theme table; never changed. Any thread.

#include "kivo/widget/ButtonColours.h"

namespace GuiColours {

using Kivo::Widget::SRgba;

constexpr int kCurveColourCount = 6;
constexpr int kNamedColourCount = 17;

// Curve colour 0..5; any other index gives curve colour 3.
const SRgba& CurveColour(int index);
// Named reference 1..17; any other number gives reference 1.
const SRgba& NamedColour(int reference);
// Entry 0..70 of the theme's table.
const SRgba& ThemeColour(int index);
// Builds every constant now (the first use of any of them does it too).
void InitColourConstants();

enum class EPenStyle { kNone, kSolid, kTransparent, kDot };
enum class EBrushStyle { kDefault, kSolid, kTransparent, kForwardDiagonalHatch };

// A pen as a plain value; kNone is the empty (invalid) pen.
struct SPenSpec {
    SRgba m_colour;
    int m_width = 1;
    EPenStyle m_style = EPenStyle::kNone;
    bool operator==(const SPenSpec&) const = default;
};

// A brush as a plain value; kDefault is the toolkit's default brush.
struct SBrushSpec {
    SRgba m_colour;
    EBrushStyle m_style = EBrushStyle::kDefault;
    bool operator==(const SBrushSpec&) const = default;
};

inline SPenSpec SolidPen(const SRgba& colour) { return {colour, 1, EPenStyle::kSolid}; }
inline SBrushSpec SolidBrush(const SRgba& colour) { return {colour, EBrushStyle::kSolid}; }

// The three transparent-pen constants (the toolkit's stock transparent pen).
constexpr int kTransparentPenCount = 3;
const SPenSpec& TransparentPen(int index);

}  // namespace GuiColours
