/*
 * Keeps the limits object in the service registry and derives the gain factors and program texts.
 */
#include "src/framework/Limits.h"

#include <cmath>

#include "kivo/app/Services.h"
#include "src/framework/AppIdentity.h"

CLimits::CLimits() : m_lowKey(kLowKey), m_highKey(kHighKey) {}

CLimits* CLimits::Get()
{
    return Kivo::TService<CLimits>::Get();
}

const CLimits& CLimits::GetOrDefault()
{
    if (CLimits* limits = Get()) {
        return *limits;
    }
    static const CLimits standard;
    return standard;
}

double CLimits::GetMaxGain() const
{
    // This is 9 dB as an amplitude factor: 10^(9/20), about 2.82. The minimum is its reciprocal,
    // about 0.35.
    return std::pow(10.0, 0.45);
}

double CLimits::GetMinGain() const
{
    return std::pow(10.0, -0.45);
}

wxString CLimits::GetProductName() const
{
    return GetApplicationName();
}

wxString CLimits::FormatVersionString() const
{
    // Without the leading colons the member would call itself.
    return ::FormatVersionString();
}

void CreateLimits()
{
    // Install hands back the previous instance, which is deleted here.
    delete Kivo::TService<CLimits>::Install(new CLimits());
}

void DeleteLimits()
{
    delete Kivo::TService<CLimits>::Install(nullptr);
}
