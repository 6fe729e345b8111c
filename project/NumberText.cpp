/*
 * Reads a real in the C locale, so that the decimal point is a dot whatever locale the program
 * runs in.
 */
#include "project/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace Project::NumberText {

namespace {

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

bool ParseRealAscii(std::string& narrow, double& value)
{
    const char* begin = narrow.c_str();
    char* end = nullptr;
    // strtod does not clear errno, so an earlier ERANGE would be taken for this call's.
    errno = 0;
    double v = strtod_l(begin, &end, CLocale());
    if (end == begin) {
        return false;
    }
    // ERANGE can also report underflow: 1e999 is refused here, while 1e-999 passes as zero.
    if (errno == ERANGE && std::isinf(v)) {
        return false;  // too large for a double
    }
    value = v;
    return true;
}

}  // namespace Project::NumberText
