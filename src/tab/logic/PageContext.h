#pragma once
// What an editor page uses of the process: the project manager, its current project and the
// GUI host. The view builds one and hands each page a copy. A part given as null stands for
// the installed one, looked up at each call: the frame makes its manager after the view's
// pages and drops it before them, and tests install their host after a page is made.
// GUI thread only.

namespace Kivo {
class IGuiHost;
}

namespace Project {
class CProject;
class CProjectManager;
}  // namespace Project

namespace TabLogic {

class CPageContext {
public:
    // Over the installed manager and host.
    CPageContext() = default;
    // Over manager and host, either null for the installed one.
    CPageContext(Project::CProjectManager* manager, Kivo::IGuiHost* host) : m_manager(manager), m_host(host) {}

    // The manager, or null while none is installed.
    Project::CProjectManager* Manager() const;
    // The manager's project, or null without a manager.
    Project::CProject* CurrentProject() const;
    // The host; the stand-in until the application installs its own.
    Kivo::IGuiHost& Host() const;

private:
    Project::CProjectManager* m_manager = nullptr;
    Kivo::IGuiHost* m_host = nullptr;
};

}  // namespace TabLogic
