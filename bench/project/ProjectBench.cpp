// Times reading and writing the largest project: 92 zones of 16 strokes, one media file per
// stroke. Usage: project_bench FILE [ROUNDS]. Writes FILE, then prints the median times.
// project_bench read FILE [TIMES] reads FILE once (or TIMES times) and checks it holds the
// largest project's strokes (timed from outside, against a C line counter).
// project_bench inproc FILE [ROUNDS] times the read against a line count of the same file
// in this process (64 KiB reads and memchr, as the C counter does), in alternating rounds.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "bench/project/LargestProject.h"
#include "kivo/app/ProcessHeap.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

using namespace Project;

using ProjectBench::Median;
using ProjectBench::TimeMs;

namespace {

std::unique_ptr<CProject> MakeLargest()
{
    auto project = std::make_unique<CProject>();
    ProjectBench::FillLargest(*project, ProjectBench::SamplePath, [](CStroke& stroke, int s) {
        stroke.SetParamRaw(kStrokeEnd, CParamValue::Real(96000.5 + s));
        stroke.SetParamRaw(kStrokeIsEnabled, CParamValue::Flag(true));
    });
    return project;
}

// The newlines of the file, read as the C line counter reads it; -1 when it cannot be read.
long CountLines(const char* path)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    static char buffer[1 << 16];
    long lines = 0;
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        const char* p = buffer;
        const char* end = buffer + got;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
            ++lines;
            ++p;
        }
    }
    close(fd);
    return got < 0 ? -1 : lines;
}

int InProcess(const char* file, int rounds)
{
    const wxString path = wxString::FromUTF8(file);
    const long expected = CountLines(file);
    Bench::Check(expected > 0, "the file has lines (" + std::to_string(expected) + ")");
    bool readOk = true, countOk = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            CProject back;
            const int rc = ReadProjectFile(path, back);
            readOk = readOk && rc == 0 && back.GetStrokeCount() == ProjectBench::kStrokes;
            return Bench::Seconds(t0);
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            countOk = countOk && CountLines(file) == expected;
            return Bench::Seconds(t0);
        },
        rounds);
    Bench::Check(readOk, "every read found the project's " + std::to_string(ProjectBench::kStrokes) + " strokes");
    Bench::Check(countOk, "every count found the file's lines");
    const std::string what = "read the largest project, " + std::to_string(expected) + " lines (in process)";
    Bench::Line(what.c_str(), r, "line count", 2.0, "ms", 1e3);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program and vask-tool start.
    Kivo::PrepareHeapForLargeData();
    wxInitializer init(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: project_bench FILE [ROUNDS]\n");
        return 2;
    }
    if (std::string(argv[1]) == "read" && (argc == 3 || argc == 4)) {
        // A count of reads after the file (for a profile); one by default.
        const int times = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
        for (int i = 0; i < times; ++i) {
            CProject back;
            const int rc = ReadProjectFile(wxString::FromUTF8(argv[2]), back);
            if (rc != 0 || back.GetStrokeCount() != ProjectBench::kStrokes) {
                std::fprintf(stderr, "project_bench: result %d, %d strokes\n", rc, int(back.GetStrokeCount()));
                return 1;
            }
            if (i + 1 == times)
                std::printf("strokes %d\n", int(back.GetStrokeCount()));
        }
        return 0;
    }
    if (std::string(argv[1]) == "inproc" && (argc == 3 || argc == 4)) {
        return InProcess(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 9);
    }
    const wxString path = wxString::FromUTF8(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    std::unique_ptr<CProject> project = MakeLargest();
    std::vector<double> writes, reads;
    int rc = 0;
    for (int i = 0; i < rounds && rc == 0; ++i) {
        writes.push_back(TimeMs([&] { rc = WriteProjectFile(path, *project); }));
    }
    for (int i = 0; i < rounds && rc == 0; ++i) {
        CProject back;
        reads.push_back(TimeMs([&] { rc = ReadProjectFile(path, back); }));
        if (rc == 0 && back.GetStrokeCount() != ProjectBench::kStrokes) {
            rc = -1;
        }
    }
    if (rc != 0) {
        std::fprintf(stderr, "project_bench: result %d\n", rc);
        return 1;
    }
    std::printf("write_ms %.2f\nread_ms %.2f\n", Median(writes), Median(reads));
    return 0;
}
