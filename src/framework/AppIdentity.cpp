/*
 * Answers with the installed identity or, without one, with an identity built from the build's
 * constants.
 */
#include "src/framework/AppIdentity.h"

#include "VaskVersion.h"
#include "kivo/app/Services.h"

using TIdentityService = Kivo::TService<const Kivo::CAppIdentity>;

void SetAppIdentity(const Kivo::CAppIdentity* identity)
{
    TIdentityService::Install(identity);
}

const Kivo::CAppIdentity& GetAppIdentity()
{
    // Being static, the fallback outlives the call, so a reference to it can be returned.
    static const Kivo::CAppIdentity built(VaskApp::kAppName, VaskApp::kVersion, VaskApp::kBuild,
                                          VaskApp::kTagNumber);
    return TIdentityService::GetOr(built);
}

wxString GetApplicationName()
{
    return GetAppIdentity().GetAppName();
}

wxString FormatVersionString()
{
    // Built by hand so that the decimal point never follows the process locale.
    const Kivo::CAppIdentity& identity = GetAppIdentity();
    const uint32_t v = identity.GetVersion();
    // The remainder is padded to two digits: 405 gives v4.05, not v4.5.
    return wxString::Format("v%u.%02u_b%d", v / 100, v % 100, identity.GetBuild());
}
