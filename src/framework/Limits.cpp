#include "src/framework/Limits.h"

#include <cmath>
#include <memory>

#include "kivo/app/Services.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/NoteNames.h"

namespace {

// Owns the instance that CreateLimits installs in the registry.
std::unique_ptr<CLimits>& Slot()
{
    static std::unique_ptr<CLimits> instance;
    return instance;
}

}  // namespace

CLimits::CLimits() : m_lowKey(NoteNumberFromName("F0")), m_highKey(NoteNumberFromName("C8")) {}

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
    return ::FormatVersionString();
}

void CreateLimits()
{
    Slot() = std::make_unique<CLimits>();
    Kivo::TService<CLimits>::Install(Slot().get());
}

void DeleteLimits()
{
    Kivo::TService<CLimits>::Install(nullptr);
    Slot().reset();
}
