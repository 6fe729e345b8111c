#include "src/framework/AppIdentity.h"

namespace {

SAppIdentity& Identity()
{
    static SAppIdentity identity;
    return identity;
}

}  // namespace

void SetAppIdentity(const SAppIdentity& identity)
{
    Identity() = identity;
}

const SAppIdentity& GetAppIdentity()
{
    return Identity();
}

wxString GetApplicationName()
{
    return Identity().m_name;
}

wxString FormatVersionString()
{
    // Built by hand so that the decimal point never follows the process locale.
    uint32_t v = Identity().m_version;
    return wxString::Format("v%u.%02u_b%d", v / 100, v % 100, Identity().m_build);
}
