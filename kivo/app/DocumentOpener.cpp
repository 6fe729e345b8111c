/*
 * Forwards a document to the installed opener. The xdg-open one spawns a child process and leaves
 * the waiting to a detached thread, so the GUI thread does not block on it.
 */
#include "kivo/app/DocumentOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

#include "kivo/app/UserPrompt.h"

extern char** environ;

namespace Kivo {

void OpenDocument(const wxString& path)
{
    if (IDocumentOpener* opener = TService<IDocumentOpener>::Get())
        opener->OpenDocument(path);
}

pid_t CXdgDocumentOpener::Launch(const wxString& path)
{
    const wxScopedCharBuffer native = path.fn_str();
    std::string program = "xdg-open";
    // The argument array needs writable characters, so both strings are local copies that live
    // until the spawn call returns.
    std::string argument(native.data(), native.length());
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

void CXdgDocumentOpener::OpenDocument(const wxString& path)
{
    const pid_t pid = Launch(path);
    if (pid <= 0) {
        GetUserPrompt().MessageBox(path + " cannot be opened: the desktop's opener (xdg-open) could not be started.",
                                   "Open", wxOK | wxICON_ERROR);
        return;
    }
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; without the retry the finished child would stay a
        // zombie.
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace Kivo
