#pragma once
// python3 serving a folder on 127.0.0.1 for the benchmarks; the port is its first line of
// output. With keepAlive the server speaks HTTP/1.1, so a client can reuse its connection.
// The server ends with the benchmark, also when a failed check exits without unwinding.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Bench {

class CPythonServer {
public:
    explicit CPythonServer(const std::filesystem::path& root, bool keepAlive)
    {
        const std::string script = std::string("import functools, http.server, sys\n"
                                               "class Q(http.server.SimpleHTTPRequestHandler):\n") +
                                   (keepAlive ? "    protocol_version = 'HTTP/1.1'\n" : "") +
                                   "    def log_message(self, *a): pass\n"
                                   "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), "
                                   "functools.partial(Q, directory=sys.argv[1]))\n"
                                   "print(s.server_address[1], flush=True)\n"
                                   "s.serve_forever()\n";
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(fds[1], 1);
            close(fds[0]);
            execlp("python3", "python3", "-c", script.c_str(), root.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[32] = {};
        if (out && fgets(line, sizeof(line), out))
            m_port = std::atoi(line);
        if (out)
            fclose(out);
    }
    ~CPythonServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace Bench
