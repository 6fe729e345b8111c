#pragma once
// Where a loop may start. Every place that places or checks a loop start asks here.

namespace Project {

// A loop start lies from lower (the start; the second start once the markers are ordered) to
// upper (the end; the stop when the loop ends there). Lower is tested first: with crossed
// bounds a value below lower gives lower, any other upper. A value that is no number stays.
template <class T>
constexpr T ClampLoopStart(T value, T lower, T upper)
{
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

}  // namespace Project
