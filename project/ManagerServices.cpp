// The installed shell services.

#include "project/ManagerServices.h"

#include "kivo/app/Services.h"

namespace Project {

IAppShell& GetAppShell()
{
    static CNullAppShell standIn;
    return Kivo::TService<IAppShell>::GetOr(standIn);
}

}  // namespace Project
