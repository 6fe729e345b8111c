/*
 * Owns the progress instances in creation order and treats the last one made as current.
 */
#include "src/framework/globalprogress/ProgressStack.h"

#include "kivo/app/Services.h"
#include "src/framework/globalprogress/Progress.h"

namespace Progress {

CProgressStack::CProgressStack() = default;
CProgressStack::~CProgressStack() = default;

CProgressStack& CProgressStack::Get()
{
    static CProgressStack standIn;
    return Kivo::TService<CProgressStack>::GetOr(standIn);
}

CProgress* CProgressStack::Push()
{
    m_instances.push_back(std::make_unique<CProgress>());
    return m_instances.back().get();
}

CProgress* CProgressStack::Top() const
{
    return m_instances.empty() ? nullptr : m_instances.back().get();
}

void CProgressStack::DetachPanel(IProgressPanel* panel)
{
    // Earlier instances are checked too: one of them may still drive the panel being destroyed and
    // would keep a dangling pointer.
    for (auto& instance : m_instances)
        if (instance->GetPanel() == panel)
            instance->SetPanel(nullptr);
}

}  // namespace Progress
