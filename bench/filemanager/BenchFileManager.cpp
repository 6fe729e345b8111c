// The file manager's local-file work side by side with a peer on the same input, in the
// same run: metadata of 2,000 containers plus the lazy CRC of 100 files of 10 MiB against
// a zlib crc32 read loop; loading and writing a cache index of 8,192 files against
// Python's ElementTree; evicting 4,000 files against rm; and renaming a 2,000-file tree
// against restarting the scan after every rename.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "bench/BenchArgs.h"
#include "bench/ZlibPeer.h"
#include "kivo/filemanager/CacheIndex.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filemanager/SanitizeNames.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "tests/kivo/filemanager/LiteralSanitize.h"
#include "tests/support/NumberedName.h"

namespace fs = std::filesystem;
using namespace Kivo::FileManager;
using Clock = std::chrono::steady_clock;

namespace {

using Bench::Seconds;

using Bench::Report;

void WriteContainer(const fs::path& path, int version, size_t bytes)
{
    Kivo::FileStream::CMetaData meta(1, 2, "bench", -1, -1, Kivo::FileStream::CTag("vsmp"), 0, 410, 0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, version);
    std::vector<unsigned char> block(std::min<size_t>(bytes, 1 << 20));
    uint32_t x = 7;
    for (size_t done = 0; done < bytes; done += block.size()) {
        for (auto& b : block) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(x >> 24);
        }
        out.Write(block.data(), std::min(block.size(), bytes - done));
    }
    out.Close();
}

void Metadata(const fs::path& root)
{
    const fs::path small = root / "small", large = root / "large";
    fs::create_directories(small);
    fs::create_directories(large);
    for (int i = 0; i < 2000; ++i)
        WriteContainer(small / VaskTest::NumberedName("s", i, ".vsmp"), 1, 4096);
    for (int i = 0; i < 100; ++i)
        WriteContainer(large / VaskTest::NumberedName("l", i, ".vpno"), 0, 10 << 20);
    for (const fs::path& dir : {small, large})
        for (const auto& e : fs::directory_iterator(dir))
            Bench::ZlibFile(e.path());  // both sides read from the page cache
    auto t0 = Clock::now();
    uint32_t sink = 0;
    CLocalFileCollection files;
    files.AddFolder(wxString(small.string()), 1);
    for (uint32_t i = 0; i < files.Size(); ++i)
        sink += static_cast<uint32_t>(files.At(i)->GetMetaData()->GetSize());
    CLocalFileCollection big;
    big.AddFolder(wxString(large.string()), 1);
    for (uint32_t i = 0; i < big.Size(); ++i)
        sink += big.At(i)->GetMetaData()->GetCRC();
    const double ours = Seconds(t0);
    t0 = Clock::now();
    for (const fs::path& dir : {small, large})
        for (const auto& e : fs::directory_iterator(dir))
            sink += Bench::ZlibFile(e.path());
    const double peer = Seconds(t0);
    Report("metadata 2000 + lazy CRC 100 x 10 MiB", ours, peer, "zlib crc32 loop");
    if (sink == 1)
        std::puts("");
}

// Runs the command and reads a number from the first line it prints; -1 when it fails.
double RunForNumber(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    double value = -1;
    if (std::fscanf(pipe, "%lf", &value) != 1)
        value = -1;
    return ::pclose(pipe) == 0 ? value : -1;
}

// The cache loads an index of 8,191 entries and the 8,192 files of its data folder,
// adopts the one file the index lacks, and writes the index of 8,192 entries when it goes.
// Python parses the same index, appends the same entry and writes it. Python's own time is
// measured inside the interpreter, without its start-up (which varies more than the work).
// GetEntries copies the index: a small part of the measured time.
void CacheIndex(const fs::path& root)
{
    const fs::path cache = root / "cache";
    fs::create_directories(cache / "Data");
    std::ofstream doc(cache / "cache_db.xml");
    doc << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"1\">\n";
    for (int i = 0; i < 8192; ++i) {
        const std::string name = "Sound " + std::to_string(i) + ".vsmp";
        std::ofstream(cache / "Data" / name) << "x";
        if (i == 8191)
            break;
        doc << "  <entry date=\"2024-01-02\" time=\"10:" << (i / 60) % 60 / 10 << (i / 60) % 10 << ":" << (i % 60) / 10
            << i % 10 << "\" name=\"" << name << "\"/>\n";
    }
    doc << "</root>\n";
    doc.close();
    fs::copy_file(cache / "cache_db.xml", root / "index.xml");
    const std::string script =
        "python3 -c \"import time,sys; t=time.perf_counter(); import xml.etree.ElementTree as E; d=E.parse(sys.argv[1]); "
        "E.SubElement(d.getroot(), 'entry', date='2024-01-02', time='12:00:00', name='Sound 8191.vsmp'); "
        "E.indent(d, '  '); d.write(sys.argv[1], encoding='UTF-8', xml_declaration=True); "
        "print(time.perf_counter() - t)\" " +
        (root / "peer.xml").string();
    // Best of five rounds for both, each from the same 8,191-entry index.
    double ours = 1e9, peer = 1e9;
    for (int round = 0; round < 5; ++round) {
        fs::copy_file(root / "index.xml", cache / "cache_db.xml", fs::copy_options::overwrite_existing);
        fs::copy_file(root / "index.xml", root / "peer.xml", fs::copy_options::overwrite_existing);
        const auto t0 = Clock::now();
        {
            CFileCache loaded(wxString(cache.string()), 1024);
            if (loaded.GetEntries().size() != 8192)
                std::puts("cache: the index did not load");
        }
        ours = std::min(ours, Seconds(t0));
        const double p = RunForNumber(script);
        peer = p < 0 ? -1 : std::min(peer, p);
        if (peer < 0)
            break;
    }
    Report("cache Load 8192 + index Write", ours, peer, "python ElementTree");
}

void MakeSparse(const fs::path& path, off_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (::ftruncate(fd, bytes) != 0)
            std::perror("ftruncate");
        ::close(fd);
    }
}

void Evict(const fs::path& root)
{
    const fs::path cache = root / "evict", peer = root / "evict-peer";
    fs::create_directories(cache / "Data");
    fs::create_directories(peer);
    std::ofstream doc(cache / "cache_db.xml");
    doc << "<root version=\"1\">\n";
    std::ofstream list(root / "victims.txt");
    for (int i = 0; i < 5024; ++i) {
        const std::string name = VaskTest::NumberedName("e", i, ".vsmp");
        MakeSparse(cache / "Data" / name, 1 << 20);
        // Older stamps for the first 4,000: they go.
        doc << "<entry date=\"" << (i < 4000 ? "2024-01-01" : "2024-02-01") << "\" time=\"00:00:00\" name=\"" << name
            << "\"/>\n";
        if (i < 4000) {
            MakeSparse(peer / name, 1 << 20);
            list << (peer / name).string() << "\n";
        }
    }
    doc << "</root>\n";
    doc.close();
    list.close();
    CFileCache evicting(wxString(cache.string()), 102400);
    auto t0 = Clock::now();
    evicting.SetLimit(1024);
    const double ours = Seconds(t0);
    const std::string rm = "xargs -d '\\n' rm -f < " + (root / "victims.txt").string();
    t0 = Clock::now();
    const int rc = std::system(rm.c_str());
    const double peerTime = Seconds(t0);
    Report("evict 4000 files", ours, rc == 0 ? peerTime : -1, "rm");
}

void Sanitize(const fs::path& root)
{
    const fs::path ours = root / "ours" / "t", peer = root / "peer" / "t";
    for (const fs::path& tree : {ours, peer})
        for (int folder = 0; folder < 20; ++folder) {
            fs::create_directories(tree / VaskTest::NumberedName("f", folder));
            for (int i = 0; i < 100; ++i) {
                // Groups of equal names and "#n" names. The names end in a letter: a used
                // name ending in a number of 999 or more has no unique form.
                const int id = folder * 100 + i;
                std::string name = "Sound " + std::to_string(id) + " x";
                if (id % 16 == 1)
                    name = "Sound " + std::to_string(id - 1) + " x#2";
                else if (id % 16 < 5)
                    name = "Shared " + std::to_string(id / 16);
                std::ofstream(tree / VaskTest::NumberedName("f", folder) / (name + ".vsmp")) << id;
            }
        }
    auto t0 = Clock::now();
    const int a = Util::SanitizeFileNames(wxString((root / "ours").string()), "t");
    const double oursTime = Seconds(t0);
    t0 = Clock::now();
    const int b = FmTest::LiteralSanitize(wxString(peer.string()));
    const double peerTime = Seconds(t0);
    if (a != 1 || b != 1 || FmTest::TreeFiles(ours) != FmTest::TreeFiles(peer))
        std::printf("sanitize: results differ (%d, %d)\n", a, b);
    Report("rename 2000-file tree", oursTime, peerTime, "restart per rename");
}

}  // namespace

// With arguments, only the named measures run (metadata, cache, evict, sanitize).
int main(int argc, char** argv)
{
    wxInitializer init;
    const fs::path root = fs::temp_directory_path() / ("vask-bench-fm-" + std::to_string(getpid()));
    fs::create_directories(root);
    const auto wanted = [argc, argv](const char* name) { return Bench::Wanted(argc, argv, name); };
    if (wanted("metadata"))
        Metadata(root);
    if (wanted("cache"))
        CacheIndex(root);
    if (wanted("evict"))
        Evict(root);
    if (wanted("sanitize"))
        Sanitize(root);
    fs::remove_all(root);
    return 0;
}
