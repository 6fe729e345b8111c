/*
 * Resolves the manager, project and host on demand; a part given to the constructor wins over the
 * installed one.
 */
#include "src/tab/logic/PageContext.h"

#include "kivo/app/GuiHost.h"
#include "project/ProjectManager.h"

namespace TabLogic {

Project::CProjectManager* CPageContext::Manager() const
{
    return m_manager ? m_manager : Project::CProjectManager::Get();
}

Project::CProject* CPageContext::CurrentProject() const
{
    Project::CProjectManager* manager = Manager();
    // Having no manager is a normal state, so the null is passed on to the caller.
    return manager ? &manager->GetProject() : nullptr;
}

Kivo::IGuiHost& CPageContext::Host() const { return m_host ? *m_host : Kivo::GetGuiHost(); }

}  // namespace TabLogic
