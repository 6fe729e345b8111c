// The file manager's local-file work side by side with a peer on the same input, in the
// same run: metadata of 2,000 containers plus the lazy CRC of 100 files of 10 MiB against
// a zlib crc32 read loop; loading and writing a cache index of 8,192 files against
// Python's ElementTree; evicting 4,000 files against rm; and renaming a 2,000-file tree
// against restarting the scan after every rename. Alternating rounds (median and spread).
// Checks: every container is found with its size and a CRC (the same every round), both
// written indexes hold all 8,192 entries, the eviction keeps exactly the newest 1,024 files
// and rm removes all 4,000, and both renamings give the same tree.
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

constexpr int kRounds = 5;

// The count of "<entry" in a file.
size_t CountEntries(const fs::path& path)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t count = 0;
    for (size_t at = text.find("<entry"); at != std::string::npos; at = text.find("<entry", at + 1))
        ++count;
    return count;
}

size_t CountFiles(const fs::path& dir)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++count;
    return count;
}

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
    std::vector<uint32_t> firstCrcs;
    bool found = true, sized = true, crcs = true, same = true;
    uint32_t sink = 0;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            std::vector<uint32_t> got;
            int32_t size = -1;
            const auto t0 = Clock::now();
            CLocalFileCollection files;
            files.AddFolder(wxString(small.string()), 1);
            for (uint32_t i = 0; i < files.Size(); ++i) {
                const int32_t s = files.At(i)->GetMetaData()->GetSize();
                sized = sized && s > 0 && (size < 0 || s == size);
                size = s;
            }
            CLocalFileCollection big;
            big.AddFolder(wxString(large.string()), 1);
            for (uint32_t i = 0; i < big.Size(); ++i)
                got.push_back(big.At(i)->GetMetaData()->GetCRC());
            const double t = Seconds(t0);
            found = found && files.Size() == 2000 && big.Size() == 100;
            crcs = crcs && std::none_of(got.begin(), got.end(), [](uint32_t c) { return c == 0xFFFFFFFFu; });
            if (firstCrcs.empty())
                firstCrcs = got;
            same = same && got == firstCrcs;
            return t;
        },
        [&] {
            const auto t0 = Clock::now();
            for (const fs::path& dir : {small, large})
                for (const auto& e : fs::directory_iterator(dir))
                    sink += Bench::ZlibFile(e.path());
            return Seconds(t0);
        },
        kRounds);
    Bench::Check(found, "every round found the 2000 small and 100 large containers");
    Bench::Check(sized, "every small container has the same size");
    Bench::Check(crcs && same, "every large container has a CRC, the same every round");
    Bench::Line("metadata 2000 + lazy CRC 100 x 10 MiB", r, "zlib crc32 loop", -1);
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
    // Alternating rounds, each from the same 8,191-entry index.
    bool loaded = true, written = true, peerWritten = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            fs::copy_file(root / "index.xml", cache / "cache_db.xml", fs::copy_options::overwrite_existing);
            const auto t0 = Clock::now();
            {
                CFileCache cacheLoaded(wxString(cache.string()), 1024);
                loaded = loaded && cacheLoaded.GetEntries().size() == 8192;
            }
            const double t = Seconds(t0);
            written = written && CountEntries(cache / "cache_db.xml") == 8192;
            return t;
        },
        [&] {
            fs::copy_file(root / "index.xml", root / "peer.xml", fs::copy_options::overwrite_existing);
            const double p = RunForNumber(script);
            if (p < 0)
                Bench::Fail("python parsed and wrote the index");
            peerWritten = peerWritten && CountEntries(root / "peer.xml") == 8192;
            return p;
        },
        kRounds);
    Bench::Check(loaded, "every cache load holds the 8192 files");
    Bench::Check(written, "every written index holds 8192 entries");
    Bench::Check(peerWritten, "python's every written index holds 8192 entries");
    Bench::Line("cache Load 8192 + index Write", r, "python ElementTree", -1);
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

// A cache of 5,024 files, the first 4,000 older, and the peer's 4,000 to remove.
void MakeEvictable(const fs::path& root)
{
    const fs::path cache = root / "evict", peer = root / "evict-peer";
    fs::remove_all(cache);
    fs::remove_all(peer);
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
}

void Evict(const fs::path& root)
{
    const fs::path cache = root / "evict", peer = root / "evict-peer";
    bool kept = true, removed = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            MakeEvictable(root);
            CFileCache evicting(wxString(cache.string()), 102400);
            const auto t0 = Clock::now();
            evicting.SetLimit(1024);
            const double t = Seconds(t0);
            // The newest 1,024 stay: the first of them and the last.
            kept = kept && CountFiles(cache / "Data") == 1024 &&
                   fs::exists(cache / "Data" / VaskTest::NumberedName("e", 4000, ".vsmp")) &&
                   fs::exists(cache / "Data" / VaskTest::NumberedName("e", 5023, ".vsmp"));
            return t;
        },
        [&] {
            MakeEvictable(root);
            const std::string rm = "xargs -d '\\n' rm -f < " + (root / "victims.txt").string();
            const auto t0 = Clock::now();
            const int rc = std::system(rm.c_str());
            const double t = Seconds(t0);
            removed = removed && rc == 0 && CountFiles(peer) == 0;
            return t;
        },
        kRounds);
    Bench::Check(kept, "every eviction kept exactly the newest 1024 files");
    Bench::Check(removed, "rm removed all 4000 files every round");
    Bench::Line("evict 4000 files", r, "rm", -1);
}

// A 2,000-file tree of clashing names.
void MakeTree(const fs::path& tree)
{
    {
        fs::remove_all(tree);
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
    }
}

void Sanitize(const fs::path& root)
{
    const fs::path ours = root / "ours" / "t", peer = root / "peer" / "t";
    bool results = true, same = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            MakeTree(ours);
            const auto t0 = Clock::now();
            const int a = Util::SanitizeFileNames(wxString((root / "ours").string()), "t");
            const double t = Seconds(t0);
            results = results && a == 1;
            return t;
        },
        [&] {
            MakeTree(peer);
            const auto t0 = Clock::now();
            const int b = FmTest::LiteralSanitize(wxString(peer.string()));
            const double t = Seconds(t0);
            results = results && b == 1;
            return t;
        },
        kRounds);
    // Each side renamed a fresh tree last.
    same = FmTest::TreeFiles(ours) == FmTest::TreeFiles(peer);
    Bench::Check(results, "both renamings reported success every round");
    Bench::Check(same, "both renamings gave the same tree");
    Bench::Line("rename 2000-file tree", r, "restart per rename", -1);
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
