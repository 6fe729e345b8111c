// The sound library side by side with a peer on the same input, in the same run: a 100 MB
// download from a local Python server against curl -o of the same address; loading and
// registering an index of 20,000 files against Python's ElementTree parsing the same
// document; and queueing every missing file of that index with a title and a size look-up
// for each.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "bench/PythonServer.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace fs = std::filesystem;
using Kivo::SoundLibrary::CSoundLibrary;
using Clock = std::chrono::steady_clock;

namespace {

using Bench::Seconds;

using Bench::Report;

// Reads the whole file into memory through stream-buffer iterators, so no byte is skipped or
// translated. A file that does not open gives an empty vector, not an error.
std::vector<char> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// ru_maxrss is a high-water mark that never falls, in kB on Linux. A difference of two calls
// therefore shows only how far memory went past the earlier peak, and 0 means it stayed below it.
// RUSAGE_SELF leaves out child processes such as curl.
long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}


// Writes the input file, serves it from a local Python server, then lets the engine and curl fetch
// it in turn. Every copy is compared with the served file outside the timed part. Without python3
// the benchmark is skipped and the run goes on.
void BenchDownload(const fs::path& dir)
{
    const fs::path www = dir / "www";
    fs::create_directories(www);
    {
        // The inner block closes the stream, so the file is complete on disk before the server can
        // hand it out.
        std::ofstream out(www / "big.vsmp", std::ios::binary);
        // One block is 1,048,576 bytes, and writing it 100 times gives a file of 104,857,600 bytes
        // without holding it all in memory.
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 + 7);
        for (int i = 0; i < 100; ++i)
            out.write(block.data(), std::streamsize(block.size()));
    }
    Bench::CPythonServer server(www, false);
    if (server.Port() == 0) {
        std::printf("download: python3 did not start, skipped\n");
        return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/big.vsmp";
    // The engine's own server address is port 1 of this machine; the downloads below do not use
    // it, as each passes its full URL. The callback ignores what it is given.
    CSoundLibrary engine(wxString::FromUTF8((dir / "user").string()), "http://127.0.0.1:1/", [](auto) {});
    // Warm the server and the page cache once.
    engine.Download(wxString::FromUTF8((dir / "warm.vsmp").string()), url);
    // Taken after the warm-up, so what the first transfer sets up once is not counted as growth.
    const long rssBefore = PeakRssKb();
    const fs::path served = www / "big.vsmp";
    bool complete = true;
    // The cheap tests come first: a missing file or a different size ends the comparison before
    // both files are read into memory.
    const auto same = [&](const fs::path& got) {
        return fs::exists(got) && fs::file_size(got) == fs::file_size(served) && ReadAll(got) == ReadAll(served);
    };
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            // Removing the last round's copy keeps an old file from passing the check when this
            // download fails.
            fs::remove(dir / "ours.vsmp");
            int32_t result = 0;
            const double t =
                Bench::Time([&] { result = engine.Download(wxString::FromUTF8((dir / "ours.vsmp").string()), url); });
            // Once false, this stays false, so one bad round out of five fails the check after the
            // loop. A result of 0 counts as success.
            complete = complete && result == 0 && same(dir / "ours.vsmp");
            return t;
        },
        [&] {
            fs::remove(dir / "curl.vsmp");
            // With -f curl exits with an error code on an HTTP error instead of saving the error
            // page as the file. The quotes keep the shell from splitting the path or URL.
            const std::string command = "curl -s -f -o '" + (dir / "curl.vsmp").string() + "' '" + url + "'";
            int curlResult = 0;
            // The time covers starting the shell and curl as well as the transfer.
            const double t = Bench::Time([&] { curlResult = std::system(command.c_str()); });
            complete = complete && curlResult == 0 && same(dir / "curl.vsmp");
            return t;
        },
        5);
    const long rssAfter = PeakRssKb();
    Bench::Check(complete, "every download (ours and curl's) equals the served 100 MB file byte for byte");
    Bench::Line("download 100 MB", r, "curl -o", 1.25);
    const double ours = Bench::Stats(r.ours).median, peer = Bench::Stats(r.peer).median;
    // A median of 0.5 s prints as 200 MB/s. The factor is peer time over ours, so above 1 means
    // the engine was faster.
    std::printf("  throughput %.1f MB/s vs %.1f MB/s (%.2fx), peak RSS growth %ld kB\n", 100.0 / ours, 100.0 / peer,
                peer / ours, rssAfter - rssBefore);
}

// Builds an index with one file per instrument, half in a piano library and half in a sample
// library, in banks of 100. For 20,000 files that is 100 banks in each library. The divisions
// round down, so a count that is not a multiple of 200 gives fewer files: 250 gives 200.
std::string MakeIndex(int files)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel datetime=\"bench\">\n"
                      "<supported_devices><sample version=\"5\" supported_devices=\"12,14\"/></supported_devices>\n"
                      "<sound_libraries>\n";
    const int perBank = 100;
    for (int lib = 0; lib < 2; ++lib) {
        xml += lib == 0 ? "<lib name=\"Pianos\" type=\"piano\">\n" : "<lib name=\"Samples\" type=\"sample\">\n";
        for (int b = 0; b < files / 2 / perBank; ++b) {
            xml += "<bank name=\"Bank " + std::to_string(b) + "\" category=\"" + std::to_string(b) + ",1\">\n";
            for (int i = 0; i < perBank; ++i) {
                // Library, bank and position together make each name and URL unique, such as
                // 1_0_42, so no two entries stand for the same file.
                const std::string n = std::to_string(lib) + "_" + std::to_string(b) + "_" + std::to_string(i);
                const std::string ext = lib == 0 ? ".vpno" : ".vsmp";
                xml += "<instrument name=\"Sound " + n + "\" description=\"d\"><item version=\"5." +
                       std::to_string(i % 10) + "\"><file size_description=\"Lrg\" url=\"http://127.0.0.1:1/lib/Sound_" +
                       n + "_5." + std::to_string(i % 10) + ext + "\" size_kb=\"" + std::to_string(100 + i) +
                       "\"/></item></instrument>\n";
            }
            xml += "</bank>\n";
        }
        xml += "</lib>\n";
    }
    return xml + "</sound_libraries>\n</ostrel>\n";
}

// Times loading and name registration as one step against Python, then splits the time up, then
// times the queueing on the same loaded engine. The order matters: the later steps work on the
// index that LoadIndex read.
void BenchIndex(const fs::path& dir)
{
    const fs::path user = dir / "index";
    fs::create_directories(user);
    CSoundLibrary engine(wxString::FromUTF8(user.string()), "http://127.0.0.1:1/", [](auto) {});
    // The start-up update has nothing to read; the timed load is the first.
    engine.StopWorker();
    {
        std::ofstream out(user / "ostrel.xml", std::ios::binary);
        out << MakeIndex(20000);
    }
    auto t0 = Clock::now();
    engine.LoadIndex();
    const double load = Seconds(t0);
    // Runs on the same clock as LoadIndex; its own share is found below by subtracting load from
    // ours.
    engine.RegisterLibraryNames();
    const double ours = Seconds(t0);

    // Python times only the parse and prints it, so starting the interpreter and importing the
    // module do not count against it.
    const std::string command = "python3 -c \"import sys, time, xml.etree.ElementTree as ET\n"
                                "t = time.perf_counter(); ET.parse(sys.argv[1]); print(time.perf_counter() - t)\" '" +
                                (user / "ostrel.xml").string() + "'";
    double peer = 0.0;
    if (FILE* p = popen(command.c_str(), "r")) {
        // If Python is missing or prints no number, the peer time stays 0.
        if (std::fscanf(p, "%lf", &peer) != 1)
            peer = 0.0;
        pclose(p);
    }
    Report("LoadIndex + RegisterLibraryNames 20k (aim <= 1.0)", ours, peer, "ElementTree");
    std::printf("  of which LoadIndex %.3f s, RegisterLibraryNames %.3f s\n", load, ours - load);
    {
        auto t1 = Clock::now();
        // Reads the same file again without the engine, to show how the time divides between
        // parsing the document and turning it into records.
        Kivo::SoundLibrary::CIndexTree document;
        document.LoadFile(wxString::FromUTF8((user / "ostrel.xml").string()));
        const double docTime = Seconds(t1);
        Kivo::SoundLibrary::SIndexData data;
        std::vector<wxString> errors;
        Kivo::SoundLibrary::CIndexReader(data, errors).Read(document);
        std::printf("  the reader alone: document %.3f s, records %.3f s\n", docTime, Seconds(t1) - docTime);
    }

    const Kivo::SoundLibrary::SIndexData index = engine.GetIndex();
    // The URLs are gathered before the clock restarts, so walking the index is not part of the
    // queueing time.
    std::vector<wxString> urls;
    for (const auto& library : index.libraries)
        for (const auto& bank : library.banks)
            for (const auto& instrument : bank.instruments)
                for (const auto& item : instrument.items)
                    for (const auto& file : item.files)
                        urls.push_back(file.url);
    t0 = Clock::now();
    engine.QueueMissingDownloads();
    // Summing sizes and title lengths gives every look-up a result that is used and printed.
    int64_t total = 0;
    for (const wxString& url : urls) {
        wxString title;
        engine.DescribeFile(title, url, nullptr, nullptr);
        total += engine.GetFileSize(url) + int64_t(title.length());
    }
    const double queued = Seconds(t0);
    std::printf("%-44s ours %8.3f s  (aim <= 2 s: %s; %zu files, %lld)\n", "QueueMissingDownloads + 20k look-ups",
                queued, queued <= 2.0 ? "met" : "not met", urls.size(), static_cast<long long>(total));
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vask-bench-library-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root)
        return 1;
    const fs::path dir(root);
    BenchIndex(dir);
    BenchDownload(dir);
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // end a finished run with an exception.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
