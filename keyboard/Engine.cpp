#include "keyboard/Engine.h"

namespace Kbd {
namespace {
CEngine* g_engine = nullptr;
}

CEngine* CEngine::Create(wxWindow* view)
{
    delete g_engine;
    g_engine = new CEngine(view);
    return g_engine;
}

void CEngine::Destroy()
{
    delete g_engine;
    g_engine = nullptr;
}

CEngine* CEngine::Get() { return g_engine; }

void CEngine::OnProjectChanged(Project::CProject&, const Project::CSyncInfo&) { ++m_projectChanges; }
void CEngine::SetKeyPressed(int, bool) { m_calls.emplace_back("SetKeyPressed"); }
void CEngine::SetAllKeysPressed(bool) { m_calls.emplace_back("SetAllKeysPressed"); }
void CEngine::SetKeyMarked(int, bool) { m_calls.emplace_back("SetKeyMarked"); }

}  // namespace Kbd
