#include "project/System.h"

#include <memory>

#include "kivo/app/Services.h"
#include "project/ParamTables.h"

namespace Project {

namespace {

// Owns the object Create makes when nothing is installed; it lives until the process exits.
std::unique_ptr<CSystem>& MadeOnFirstUse()
{
    static std::unique_ptr<CSystem> instance;
    return instance;
}

}  // namespace

CSystem::CSystem() : m_params(DefaultParamSet<GetSystemTable>()) {}

CSystem* CSystem::Get()
{
    return Kivo::TService<CSystem>::Get();
}

CSystem& CSystem::Create()
{
    if (CSystem* installed = Get()) {
        return *installed;
    }
    if (!MadeOnFirstUse()) {
        MadeOnFirstUse() = std::make_unique<CSystem>();
    }
    Kivo::TService<CSystem>::Install(MadeOnFirstUse().get());
    return *MadeOnFirstUse();
}

bool CSystem::SetParam(int32_t id, const CParamValue& value)
{
    return SetValueMarked(*this, m_params, id, value) == kSetChanged;
}

}  // namespace Project
