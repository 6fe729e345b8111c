#include "project/System.h"

#include <memory>

#include "project/ParamTables.h"

namespace Project {

namespace {

std::unique_ptr<CSystem>& Slot()
{
    static std::unique_ptr<CSystem> instance;
    return instance;
}

}  // namespace

CSystem::CSystem() : m_params(GetSystemTable()) {}

CSystem* CSystem::Get()
{
    return Slot().get();
}

CSystem& CSystem::Create()
{
    if (!Slot()) {
        Slot() = std::make_unique<CSystem>();
    }
    return *Slot();
}

bool CSystem::SetParam(int32_t id, const CParamValue& value)
{
    return SetValueMarked(*this, m_params, id, value) == kSetChanged;
}

}  // namespace Project
