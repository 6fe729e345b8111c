/*
 * Owns the keyboard engines through raw pointers: one live, and a list of replaced ones that
 * panels still use. An engine leaves that list when OnPanelsGone is called for it, or when the
 * home itself is destroyed.
 */
#include "keyboard/EngineHome.h"

#include <algorithm>

#include "keyboard/Engine.h"
#include "kivo/app/Services.h"

namespace Kbd {

namespace {

// Never destroyed: a panel may ask for its engine while the process's static objects go.
CEngineHome& StandIn()
{
    static CEngineHome& home = *new CEngineHome;
    return home;
}

}  // namespace

CEngineHome::~CEngineHome()
{
    delete m_live;
    for (CEngine* engine : m_retired)
        delete engine;
}

CEngineHome& CEngineHome::Get()
{
    return Kivo::TService<CEngineHome>::GetOr(StandIn());
}

void CEngineHome::Replace(CEngine* engine)
{
    if (CEngine* old = m_live) {
        if (old->GetPanels().empty())
            delete old;
        else
            m_retired.push_back(old);
    }
    m_live = engine;
}

bool CEngineHome::Holds(const CEngine* engine) const
{
    return engine && (engine == m_live || std::find(m_retired.begin(), m_retired.end(), engine) != m_retired.end());
}

void CEngineHome::OnPanelsGone(CEngine* engine)
{
    const auto retired = std::find(m_retired.begin(), m_retired.end(), engine);
    // A live engine that was not retired is not found here, so it stays when its last panel goes.
    if (retired == m_retired.end())
        return;
    m_retired.erase(retired);
    delete engine;
}

}  // namespace Kbd
