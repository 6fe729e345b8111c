#pragma once

#include <cmath>

namespace NAudio {

// Modified Bessel function of the first kind, order 0, by its power series.
inline double BesselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 200; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

}  // namespace NAudio
