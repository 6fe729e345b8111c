#pragma once
// Runs vask-tool as a user does and captures what it prints.

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace ToolTest {

struct SRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A hang would show as exit code 124 (the guard of coreutils' timeout); an allocation
// above 64 MiB makes the sanitizer build stop with its own report.
inline SRun Tool(const std::string& args)
{
    const std::string command = "ASAN_OPTIONS=detect_leaks=0:handle_sigill=1:max_allocation_size_mb=64 timeout 20 " +
                                Quote(VASK_TOOL) + " " + args + " 2>&1";
    SRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        run.output += buf;
    const int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// As Tool, with what the run wrote to standard error in errors (and not in the output).
inline SRun ToolApart(const std::string& args, std::string& errors)
{
    char path[] = "/tmp/vask-tool-errors-XXXXXX";
    const int fd = ::mkstemp(path);
    errors.clear();
    if (fd < 0)
        return SRun{};
    ::close(fd);
    const std::string command = "ASAN_OPTIONS=detect_leaks=0:handle_sigill=1:max_allocation_size_mb=64 timeout 20 " +
                                Quote(VASK_TOOL) + " " + args + " 2>" + Quote(path);
    SRun run;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            run.output += buf;
        const int status = pclose(p);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (FILE* e = std::fopen(path, "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, e))
            errors += buf;
        std::fclose(e);
    }
    ::unlink(path);
    return run;
}

// Sets an environment variable for the runs started while it lives; then it is as before.
class CToolEnv {
public:
    CToolEnv(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~CToolEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    CToolEnv(const CToolEnv&) = delete;
    CToolEnv& operator=(const CToolEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// Sets VASK_WRITE_FAULT ("write:N" or "close:N") for the runs started while it lives.
class CWriteFault : public CToolEnv {
public:
    CWriteFault(const std::string& kind, int nth) : CToolEnv("VASK_WRITE_FAULT", kind + ":" + std::to_string(nth)) {}
};

// Whether a file (not a folder) was left anywhere under dir.
inline bool HasRegularFile(const std::filesystem::path& dir)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            return true;
    return false;
}

}  // namespace ToolTest
