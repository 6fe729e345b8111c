#pragma once
// A JACK dummy server for the optional device tests: started by the test, stopped by its own
// process id, and found among PortAudio's host APIs.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kivo/audio/AudioSystem.h"

extern char** environ;

namespace VaskTest {

inline constexpr char kJackApi[] = "JACK Audio Connection Kit";

inline bool OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string file = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A JACK dummy server started by the test and stopped by its own process id.
class CJackServer {
public:
    CJackServer()
    {
        const char* argv[] = {"jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "512", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, "jackd", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CJackServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool IsStarted() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

inline int FindJackApi(const Kivo::Audio::IAudioBackend& b)
{
    for (int i = 0; i < b.GetHostApiCount(); ++i)
        if (b.GetHostApiInfo(i)->name == kJackApi && b.GetHostApiInfo(i)->deviceCount > 0)
            return i;
    return -1;
}

// Waits at most 10 s for the server to take clients: the index of its host API, or -1.
inline int WaitForJack(Kivo::Audio::CAudioSystem& sys)
{
    int api = -1;
    for (int tries = 0; tries < 50 && (api = FindJackApi(sys.GetBackend())) < 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sys.Reinitialize();
    }
    return api;
}

}  // namespace VaskTest
