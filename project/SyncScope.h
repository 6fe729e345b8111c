#pragma once
// A bracket guard: every editing operation opens one; the outermost end of a project's
// nested scopes sends one notification. GUI thread only.

#include <cstdint>
#include <vector>

namespace Project {

class CProject;

class CSyncScope {
public:
    // Mode 1 asks for delivery at once; any other value posts.
    explicit CSyncScope(CProject& project, int32_t mode = 0);
    ~CSyncScope();
    CSyncScope(const CSyncScope&) = delete;
    CSyncScope& operator=(const CSyncScope&) = delete;

    // A cancelled scope ends without touching its project.
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }
    CProject* GetProject() const { return m_project; }

    // Cancels every live scope of the project (the project is going away).
    static void CancelScopesOf(const CProject* project);
    // The live scopes of all projects, oldest first.
    static const std::vector<CSyncScope*>& GetStack();

private:
    CProject* m_project;
    int32_t m_mode;
    bool m_cancelled = false;
};

}  // namespace Project
