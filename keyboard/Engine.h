#pragma once
// The keyboard engine: one per program, made by the view. It keeps the per-key flags; the
// keyboard drawing comes later. Calls are recorded (tests). GUI thread only.

#include <string>
#include <vector>

class wxWindow;

namespace Project {
class CProject;
class CSyncInfo;
}  // namespace Project

namespace Kbd {

class CEngine {
public:
    static CEngine* Create(wxWindow* view);
    static void Destroy();
    static CEngine* Get();

    void OnProjectChanged(Project::CProject& project, const Project::CSyncInfo& info);
    void SetKeyPressed(int key, bool pressed);
    void SetAllKeysPressed(bool pressed);
    void SetKeyMarked(int key, bool marked);

    wxWindow* GetView() const { return m_view; }
    int GetProjectChangeCount() const { return m_projectChanges; }
    const std::vector<std::string>& GetCalls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    explicit CEngine(wxWindow* view) : m_view(view) {}

    wxWindow* m_view;
    std::vector<std::string> m_calls;
    int m_projectChanges = 0;
};

}  // namespace Kbd
