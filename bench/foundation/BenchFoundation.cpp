// Timing program for the folder helpers and the worker pool. Subcommands:
//   mktree DIR N        creates N small files in a tree of 100 folders of 10 sub-folders
//   addfolder DIR       recursive CFileCollection::AddFolder, prints seconds and count; the
//                       collection is kept to the end, as the C lister keeps its paths
//   removefolder DIR    RemoveFolder, prints seconds
//   pool                1,472 trivial and 1,472 1-ms jobs: our pool against std::thread workers
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/app/ProcessHeap.h"
#include "kivo/filesystem/FileCollection.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/thread/MultiThreadBase.h"
#include "kivo/thread/ThreadBase.h"
#include "tests/support/NumberedName.h"

namespace {
using Clock = std::chrono::steady_clock;

using Bench::Seconds;

int MakeTree(const std::string& root, long files)
{
    namespace fs = std::filesystem;
    const long perFolder = std::max(1L, files / 1000);
    long made = 0;
    for (int a = 0; made < files; ++a) {
        for (int b = 0; b < 10 && made < files; ++b) {
            const fs::path dir = fs::path(root) / VaskTest::NumberedName("d", a) / VaskTest::NumberedName("s", b);
            fs::create_directories(dir);
            for (long i = 0; i < perFolder && made < files; ++i, ++made)
                std::ofstream(dir / VaskTest::NumberedName("f", i, ".wav")) << 'x';
        }
    }
    return 0;
}

// Jobs run by either pool, counted as they finish.
std::atomic<uint32_t> g_jobsRun{0};

class CJob : public Kivo::Thread::CThreadBase {
public:
    explicit CJob(int sleepMs) : m_sleepMs(sleepMs) {}
    int32_t Run() override
    {
        if (m_sleepMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepMs));
        g_jobsRun.fetch_add(1);
        return 0;
    }

private:
    int m_sleepMs;
};

class CRunner : public Kivo::Thread::CMultiThreadBase {
public:
    CRunner(int sleepMs, wxEventLoopBase& loop) : m_sleepMs(sleepMs), m_loop(loop) {}

protected:
    Kivo::Thread::CThreadBase* CreateJob(uint32_t) override { return new CJob(m_sleepMs); }
    void OnJobDone(Kivo::Thread::CThreadBase*) override {}
    void OnAllJobsDone() override { m_loop.Exit(0); }
    void OnJobFailed(Kivo::Thread::CThreadBase*) override { AbortJobs(1); }
    void OnAborted(int32_t) override { m_loop.Exit(1); }

private:
    int m_sleepMs;
    wxEventLoopBase& m_loop;
};

// ok: the pool reported every job done and every job ran.
double RunOurPool(uint32_t jobs, int sleepMs, bool& ok)
{
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    CRunner runner(sleepMs, *loop);
    g_jobsRun = 0;
    const auto start = Clock::now();
    runner.CreateThreadHandler(jobs);
    runner.StartJobs();
    const int exit = loop->Run();
    const double s = Seconds(start);
    runner.DeleteThreadHandler();
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(60000);
    ok = ok && exit == 0 && g_jobsRun == jobs;
    return s;
}

double RunStdPool(uint32_t jobs, int sleepMs, unsigned threads, bool& ok)
{
    g_jobsRun = 0;
    const auto start = Clock::now();
    std::atomic<uint32_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            while (next.fetch_add(1) < jobs) {
                if (sleepMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
                g_jobsRun.fetch_add(1);
            }
        });
    for (auto& t : pool)
        t.join();
    const double s = Seconds(start);
    ok = ok && g_jobsRun == jobs;
    return s;
}

int Pool()
{
    const uint32_t jobs = 1472;
    const int cpus = wxThread::GetCPUCount();
    const unsigned threads = static_cast<unsigned>(std::min(std::max(cpus, 1), 128));
    for (int sleepMs : {0, 1}) {
        bool oursOk = true, peerOk = true;
        const Bench::SPaired r = Bench::Alternate([&] { return RunOurPool(jobs, sleepMs, oursOk); },
                                                  [&] { return RunStdPool(jobs, sleepMs, threads, peerOk); }, 5);
        Bench::Check(oursOk, "our pool reported every job done and ran all " + std::to_string(jobs));
        Bench::Check(peerOk, "the std::thread pool ran all " + std::to_string(jobs) + " jobs");
        const std::string what = "worker pool, " + std::to_string(jobs) + " jobs of " + std::to_string(sleepMs) +
                                 " ms on " + std::to_string(threads) + " threads";
        Bench::Line(what.c_str(), r, "std::thread pool", -1);
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    // As vask-tool starts.
    Kivo::PrepareHeapForLargeData();
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "mktree" && argc == 4)
        return MakeTree(argv[2], std::atol(argv[3]));
    if (cmd == "addfolder" && argc == 3) {
        const auto start = Clock::now();
        // Kept to the end of the process, as the C lister keeps its paths: the system takes
        // back both, so neither process times freeing what it found.
        auto* files = new Kivo::FileSystem::CFileCollection;
        files->AddFolder(argv[2], 0);
        std::printf("%.4f %u\n", Seconds(start), files->size());
        return 0;
    }
    if (cmd == "removefolder" && argc == 3) {
        const auto start = Clock::now();
        const bool ok = Kivo::FileSystem::RemoveFolder(argv[2]);
        std::printf("%.4f\n", Seconds(start));
        return ok ? 0 : 1;
    }
    if (cmd == "pool")
        return Pool();
    std::fprintf(stderr, "usage: bench-foundation mktree DIR N | addfolder DIR | removefolder DIR | pool\n");
    return 2;
}
