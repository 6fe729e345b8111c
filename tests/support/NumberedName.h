#pragma once
// stem + number + extension ("s", 3, ".vsmp" gives "s3.vsmp"), appended piece by piece:
// gcc 12 at -O2 reports `"s" + std::to_string(n)` as an overflow it is not. Header-only,
// so the benchmarks use it too.

#include <string>

namespace VaskTest {

inline std::string NumberedName(const std::string& stem, long long number, const std::string& extension = "")
{
    std::string name = stem;
    name += std::to_string(number);
    name += extension;
    return name;
}

}  // namespace VaskTest
