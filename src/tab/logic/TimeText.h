#pragma once
// The time texts of the wave pages: "%.2fms" below one second, "%.5fs" from one second up,
// and the reader of such texts (a text with "ms" is milliseconds, any other seconds).

#include <string>

namespace TabLogic {

std::string FormatTime(double seconds);
// Blanks and the unit letters are ignored; the number is read in the C locale. False for a
// text that is not wholly a finite number.
bool ParseTime(const std::string& text, double& seconds);

}  // namespace TabLogic
