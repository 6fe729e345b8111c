#include "kivo/app/AppExit.h"

#include <algorithm>
#include <vector>

namespace Kivo {

namespace {
std::vector<CAppExit*>& Hooks()
{
    static std::vector<CAppExit*> hooks;
    return hooks;
}
}  // namespace

CAppExit::CAppExit()
{
    Hooks().push_back(this);
}

// A hook that dies before the exit (a test fixture, an early shutdown) must not
// leave a dangling entry behind.
CAppExit::~CAppExit()
{
    auto& hooks = Hooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
}

void CAppExit::RunAll()
{
    // A hook may register further hooks while it runs; those run too, in order.
    auto& hooks = Hooks();
    for (size_t i = 0; i < hooks.size(); ++i)
        hooks[i]->OnExit();
    hooks.clear();
}

size_t CAppExit::GetCount()
{
    return Hooks().size();
}

}  // namespace Kivo
