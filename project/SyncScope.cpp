/*
 * Keeps a stack of the live scopes, so that a project going away can cancel those that point to
 * it. A scope enters the stack and opens its project's sync; at its end it closes the sync, unless
 * cancelled, and leaves the stack.
 */
#include "project/SyncScope.h"

#include <algorithm>

#include "project/Project.h"

namespace Project {

namespace {

std::vector<CSyncScope*>& Stack()
{
    static std::vector<CSyncScope*> stack;
    return stack;
}

}  // namespace

CSyncScope::CSyncScope(CProject& project, int32_t mode) : m_project(&project), m_mode(mode)
{
    Stack().push_back(this);
    m_project->BeginSync();
}

CSyncScope::~CSyncScope()
{
    if (!m_cancelled) {
        m_project->EndSync(m_mode);
    }
    std::vector<CSyncScope*>& stack = Stack();
    auto it = std::find(stack.begin(), stack.end(), this);
    if (it != stack.end()) {
        stack.erase(it);
    }
}

void CSyncScope::CancelScopesOf(const CProject* project)
{
    for (CSyncScope* scope : Stack()) {
        if (scope->m_project == project) {
            scope->Cancel();
        }
    }
}

const std::vector<CSyncScope*>& CSyncScope::GetStack()
{
    return Stack();
}

}  // namespace Project
