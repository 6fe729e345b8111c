/*
 * Formats seconds for display and reads such texts back, using the charconv functions in both
 * directions. ParseTime picks the unit, strips it together with the blanks, and leaves the strict
 * number check to ReadNumber. The caller's variable is written only on success.
 */
#include "src/tab/logic/TimeText.h"

#include <charconv>
#include <cmath>

namespace TabLogic {

namespace {

std::string Without(const std::string& text, const std::string& part)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // An empty part would match everywhere without moving on, so it is excluded to keep the
        // loop finite.
        if (!part.empty() && text.compare(i, part.size(), part) == 0) {
            i += part.size();
            continue;
        }
        if (text[i] != ' ')
            out += text[i];
        ++i;
    }
    return out;
}

// The whole text as a finite number, in the C locale whatever the process locale is.
bool ReadNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a leading minus but no plus.
    if (*first == '+')
        ++first;
    double read = 0.0;
    const auto [end, error] = std::from_chars(first, last, read, std::chars_format::general);
    // Comparing end with last refuses trailing characters, as in "12x". std::from_chars also reads
    // "inf" and "nan", hence the finite test.
    if (error != std::errc() || end != last || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

}  // namespace

std::string FormatTime(double seconds)
{
    // Written without the process locale, so the decimal mark is always a point.
    const bool ms = seconds < 1.0;
    // Holds the largest double in fixed form: a sign, 309 digits, the point and 5 decimals.
    char buffer[400];
    // 0.25 becomes "250.00ms" and 1.5 becomes "1.50000s"; negative values fall under milliseconds.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ms ? seconds * 1000.0 : seconds,
                                      std::chars_format::fixed, ms ? 2 : 5);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    text += ms ? "ms" : "s";
    return text;
}

bool ParseTime(const std::string& text, double& seconds)
{
    double value = 0.0;
    // Tested before seconds, since taking only the "s" out of "250ms" would leave "250m", which is
    // no number.
    if (text.find("ms") != std::string::npos) {
        if (!ReadNumber(Without(text, "ms"), value))
            return false;
        seconds = value / 1000.0;
        return true;
    }
    if (!ReadNumber(Without(text, "s"), value))
        return false;
    seconds = value;
    return true;
}

}  // namespace TabLogic
