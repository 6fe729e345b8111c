// ConvertFiles over 500 Merko 5, 500 Ulvar 2 and 500 Tovin 3 programs in a tmpfs folder (/dev/shm where
// there is one; the temporary folders of the run go there too), the summary answered "Ok",
// against `cp` of the same files in the same run. Aim: under 2 s per 500 programs.
// Then the HTML report of 500 reports of 6 sections of 5 messages against one buffered
// fwrite of the same bytes (aim: at most 2x), and NormalizeReports on them (aim: 10 ms).
// Bundles: a copying "vm5pbundle" of 200 programs and 500 MB of sample files against
// `unzip -q` then `zip -0 -r -q` of the same tree (aim: at most 1.5x; peak temporary disk
// use, aim at most 2x the bundle); a relinking "vt3fb" of 500 programs naming 300
// dependencies against a library index of 5,000 files (aim: under 5 s), with the time
// spent inside the library's calls, which hold its lock. VASK_BENCH_BUNDLE_MB changes the
// 500 MB.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/statvfs.h>

#include <wx/defs.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/stream.h>

#include "bench/BenchTiming.h"
#include "bench/ProgramFileWriter.h"
#include "kivo/app/AppExit.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/zip/Archive.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Tovin3.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ProgramConversion.h"
#include "programs/convert/SoundIdentification.h"
#include "programs/convert/frontend/BundleLibrary.h"
#include "programs/convert/frontend/HtmlReport.h"
#include "programs/convert/frontend/LibrarySoundIdentifier.h"
#include "programs/convert/frontend/ProgramConverter.h"

using namespace Programs;
namespace fs = std::filesystem;

namespace {

// Answers the summary with "Ok".
class COkPrompt : public Kivo::IUserPrompt {
public:
    // Every question gets an answer at once, so the conversion never waits for a user: the
    // choosers report that nothing was chosen, and the labelled box gets "No".
    int MessageBox(const wxString&, const wxString&, long) override { return wxOK; }
    int LabelledBox(const Kivo::SLabelledBox&) override { return wxNO; }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
};

fs::path ScratchRoot()
{
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    // The error_code form makes a missing /dev/shm a plain false rather than an exception, and the
    // usual temporary folder is used.
    return fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
}

// Every sound counts as known without an item for the model: no library is reached.
class CKnownSounds : public ISoundIdentifier {
public:
    // Hands the hash back unchanged with a fixed name, so the cost of looking up sounds stays out
    // of the conversion times.
    int Identify(int32_t& hashOut, int32_t hash, int32_t, std::string& name) override
    {
        hashOut = hash;
        name = "known";
        return 3;
    }
};

// Writes 500 programs of one format, then times ConvertFiles and cp over them, best of three each.
// The prompt and the yield hook must be in place before the call, as main arranges. ext is both
// folder name and suffix, so each format keeps its own folders under dir.
void CompareConversion(const fs::path& dir, const char* what, const ProgramFormatDescriptor& format, const char* ext,
                       int model = kModelMerko6)
{
    const fs::path src = dir / ext, copy = dir / (std::string(ext) + "-cp");
    fs::create_directories(src);
    CArchive a(format);
    Kivo::FileManager::CLocalFileCollection inputs;
    for (int i = 0; i < 500; ++i) {
        // The archive is reused; the entry number is what differs from one file to the next.
        a.GetHeader().m_entry = static_cast<int16_t>(i);
        std::string name = "p";
        name += std::to_string(i);
        name += '.';
        name += ext;
        a.WriteFile((src / name).string());
        inputs.Add(wxString::FromUTF8((src / name).string()));
    }
    programConverter::CProgramConverter& converter = programConverter::CProgramConverter::GetInstance();
    int failures = 0;
    const double ours = Bench::BestSeconds(
        [&] {
            Kivo::FileManager::CLocalFileCollection outputs;
            // Two checks per run: a result above 1 is a failure, and so is any number of outputs
            // other than 500. The total covers the copies too and marks the printed line.
            failures += converter.ConvertFiles(wxS("program"), model, inputs, outputs) > 1;
            failures += outputs.Size() != 500;
            // Each run's temporary folders go, as they would at the program's exit.
            Kivo::CAppExit::RunAll();
        },
        3);
    std::string cmd = "cp -r '";
    cmd += src.string();
    cmd += "' '";
    cmd += copy.string();
    cmd += "'";
    const double cp = Bench::BestSeconds(
        [&] {
            // Without this the second cp -r would place the source folder inside the first copy.
            fs::remove_all(copy);
            failures += std::system(cmd.c_str()) != 0;
        },
        3);
    std::printf("ConvertFiles, 500 %s programs: %.1f ms | cp -r: %.1f ms | ratio %.2fx%s%s\n", what, ours * 1e3,
                cp * 1e3, ours / cp, ours < 2.0 ? "" : " (over the 2 s aim)", failures ? " (FAILURES)" : "");
}

// Builds 500 * 6 * 5 = 15,000 messages with fixed texts, so every run of the benchmark formats the
// same page.
std::vector<programConverter::SProgramReport> ManyReports()
{
    const char* sections[] = {"Piano A", "Piano B", "Synth A", "Synth B", "Effects", "Global"};
    std::vector<programConverter::SProgramReport> reports;
    for (int i = 0; i < 500; ++i) {
        std::string name = "Program ";
        name += std::to_string(i);
        programConverter::SProgramReport report(name);
        // Mixes both results: 167 of the 500 reports (0, 3, ... 498) get 0 and the other 333 get
        // 1.
        report.m_result = i % 3 == 0 ? 0 : 1;
        for (const char* section : sections) {
            // The reference stays good because no section is added to the report while its five
            // messages are appended.
            auto& messages = report.FindOrAddSection(section).m_messages;
            for (int m = 0; m < 5; ++m) {
                std::string message = "Edt_Syn_kParameter";
                message += std::to_string(m);
                message += " value 127 out of range, set to 100";
                messages.push_back(message);
            }
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

// Measures the report in layers: normalising, writing to a file, writing to a stream that just
// counts, one fwrite of the finished page, and the table writer without the work of building cell
// texts. Comparing the layers shows where the time goes. The best of five runs counts in each.
void CompareReport(const fs::path& dir)
{
    std::vector<programConverter::SProgramReport> reports = ManyReports();
    // Each timed run normalises a fresh copy made beforehand.
    std::vector<std::vector<programConverter::SProgramReport>> copies(5, reports);
    // Normalising works in place, so a second pass over the same reports would measure finished
    // data. The number of copies must be at least the number of runs, five here, or next would
    // pass the end.
    size_t next = 0;
    const double normalise = Bench::BestSeconds([&] { programConverter::NormalizeReports(copies[next++]); }, 5);
    // The pages below are written from normalised reports too.
    programConverter::NormalizeReports(reports);
    fs::create_directories(dir);
    const wxString path = wxString::FromUTF8((dir / "Conversion-Report.html").string());
    bool ok = true;
    // ok stays false after one failure, and the && then skips the later writes, so the times mean
    // nothing once the line says FAILED.
    const double ours = Bench::BestSeconds([&] { ok = ok && programConverter::WriteReport(reports, path); }, 5);
    // The page alone, without the file and its flush to the disk.
    const double inMemory = Bench::BestSeconds(
        [&] {
            // This stream counts the bytes and throws them away, which leaves the cost of
            // producing the page.
            wxCountingOutputStream sink;
            ok = ok && programConverter::WriteReport(reports, sink);
        },
        5);
    // Renders the page once into memory, untimed, to get the exact bytes for the fwrite
    // comparison.
    wxMemoryOutputStream memory;
    programConverter::WriteReport(reports, memory);
    std::string bytes(memory.GetLength(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    const std::string plain = (dir / "plain.html").string();
    const double fwriteSeconds = Bench::BestSeconds(
        [&] {
            // "wb" empties the file on each run, so every run writes the full page from the start.
            FILE* f = std::fopen(plain.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        },
        5);
    std::printf("HTML report, 500 reports (%zu bytes): %.2f ms | one fwrite: %.2f ms | ratio %.2fx%s%s\n",
                bytes.size(), ours * 1e3, fwriteSeconds * 1e3, ours / fwriteSeconds,
                ours <= 2 * fwriteSeconds ? "" : " (over the 2x aim)", ok ? "" : " (FAILED)");
    // The table writer alone, its cell texts made beforehand: what the report adds on top.
    std::vector<std::vector<wxString>> cells;
    // One row per report: the program's name, then a cell per section with its messages joined by
    // ", ". The conversion to wxString happens here as well, outside the timing.
    for (const auto& report : reports) {
        std::vector<wxString> row = {wxString::FromUTF8(report.m_programName)};
        for (const auto& section : report.m_sections) {
            std::string joined;
            for (const std::string& m : section.m_messages) {
                if (!joined.empty())
                    joined += ", ";
                joined += m;
            }
            row.push_back(wxString::FromUTF8(joined));
        }
        cells.push_back(std::move(row));
    }
    const double writerOnly = Bench::BestSeconds(
        [&] {
            wxCountingOutputStream sink;
            // The writer's calls nest: rows go between BeginDocument and EndDocument, cells
            // between BeginRow and EndRow.
            programConverter::htmlReport::CReportStream stream(sink, wxS("Program Conversion Report"));
            stream.BeginDocument();
            for (const auto& row : cells) {
                stream.BeginRow();
                for (const wxString& cell : row)
                    stream.AddCell(cell);
                stream.EndRow();
            }
            stream.EndDocument();
        },
        5);
    // The gap between the two numbers is what joining and converting the cell texts costs.
    std::printf("HTML report, 500 reports into a counting stream: %.2f ms | the writer alone: %.2f ms\n",
                inMemory * 1e3, writerOnly * 1e3);
    // normalise is in seconds, so the 10 ms aim is 0.010.
    std::printf("NormalizeReports, 500 reports: %.2f ms%s\n", normalise * 1e3,
                normalise < 0.010 ? "" : " (over the 10 ms aim)");
}


struct SQuietZip : Kivo::Zip::IZip {
    int OnZipProgress(double) override { return 0; }
};

// Takes the path's bytes as UTF-8, so the result does not depend on the locale.
wxString Wx(const fs::path& p)
{
    return wxString::FromUTF8(p.string());
}

// The most the file system under the folder grows while it runs, sampled every
// millisecond from its block counts (a walk of the tree would count a file that moves
// between two folders twice).
class CPeakWatcher {
public:
    explicit CPeakWatcher(fs::path dir) : m_dir(std::move(dir)), m_base(Used()), m_thread([this] { Watch(); }) {}
    // A std::thread destroyed while still joinable ends the program, so the destructor stops it
    // when nobody called Stop.
    ~CPeakWatcher() { Stop(); }
    // Ends the sampling and gives the peak in bytes above the start. It can be called again, as
    // the destructor does: the thread is then no longer joinable and the same peak comes back.
    uint64_t Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peak;
    }

private:
    uint64_t Used() const
    {
        struct statvfs info {};
        if (statvfs(m_dir.c_str(), &info) != 0)
            return 0;
        // Blocks in use times the block size: 1000 blocks with 400 free at 4096 bytes give 600 *
        // 4096 = 2,457,600. The cast makes the product 64 bits wide.
        return uint64_t(info.f_blocks - info.f_bfree) * info.f_frsize;
    }
    void Watch()
    {
        while (!m_stop) {
            const uint64_t used = Used();
            // The values are unsigned, so without this test a file system that shrank below the
            // start would wrap to a huge peak. A failed reading, 0, is passed over the same way.
            if (used > m_base)
                m_peak = std::max<uint64_t>(m_peak, used - m_base);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The order of the members matters, as they are initialised in it: m_base is measured through
    // m_dir, and the thread comes last because it uses all the others as soon as it starts.
    fs::path m_dir;
    uint64_t m_base;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_peak{0};
    std::thread m_thread;
};

// Writes the tree's files and its "meta.xml" into a bundle.
bool PackBundle(const fs::path& src, const fs::path& bundle)
{
    // The list is complete before the archive is created, and both callers put the bundle outside
    // src, so it cannot contain itself. Folders are left out; names are stored relative to src.
    std::vector<wxString> files;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file())
            files.push_back(Wx(e.path()));
    SQuietZip quiet;
    // The zip archive, not the CArchive of Programs that writes program files.
    Kivo::Zip::CArchive zip(Wx(bundle), quiet);
    return zip.Create(files, Wx(src)) == Kivo::Zip::kZipOk;
}

// Builds a bundle of 200 programs and 100 samples, converts it twice and sets the better time
// against unzip and zip on the same bundle. tmp must be where the converter puts its temporary
// files, since the disk use is watched there.
void CompareCopyingBundle(const fs::path& dir, const fs::path& tmp)
{
    using Kivo::FileManager::Feature::CBundleMeta;
    const char* mbText = std::getenv("VASK_BENCH_BUNDLE_MB");
    // Text that is not a number gives 0 from atoi and is raised to 1, so the samples never come
    // out empty.
    const int megabytes = mbText ? std::max(1, std::atoi(mbText)) : 500;
    const fs::path src = dir / "copying-src";
    const int sampleCount = 100;
    // The cast comes first so that the product is not computed in int, which 2048 MB would
    // overflow. 500 MB gives 5,242,880 bytes per sample.
    const size_t sampleBytes = size_t(megabytes) * 1024 * 1024 / sampleCount;
    fs::create_directories(src / "Samples");
    // Sample data does not compress: a xorshift stream.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // The extra word covers sizes that are not a multiple of 8; the write below takes exactly
    // sampleBytes from the block.
    std::vector<uint64_t> block(sampleBytes / 8 + 1);
    for (int i = 0; i < sampleCount; ++i) {
        for (uint64_t& word : block) {
            // The state carries over from sample to sample, so no two files are alike. It must
            // start non-zero, because these shifts turn 0 into 0 again.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        std::ofstream out(src / "Samples" / ("Sample " + std::to_string(i) + ".vsmp"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(sampleBytes));
    }
    CArchive program(merko5::kProgramFormat);
    CBundleMeta meta = CBundleMeta::Create(Wx(src / "meta.xml"));
    meta.SetVersion(1);
    meta.SetProduct(kModelMerko6);
    meta.SetSource(0);
    for (int i = 0; i < 200; ++i) {
        const std::string name = "Programs/P" + std::to_string(i) + ".vm5p";
        fs::create_directories(src / "Programs");
        program.WriteFile((src / name).string());
        wxArrayString deps;
        // Three samples in a row, wrapping at 100: program 33 names 99, 0 and 1. The 600
        // references name every sample six times, so the converter meets shared dependencies.
        for (int k = 0; k < 3; ++k)
            deps.Add(wxString::FromUTF8("Samples/Sample " + std::to_string((i * 3 + k) % sampleCount) + ".vsmp"));
        meta.AddFile(wxString::FromUTF8(name), deps);
    }
    const fs::path bundle = dir / "Copying.vm5pbundle";
    // Save comes first, since packing picks up "meta.xml" from the folder like any other file.
    if (!meta.Save() || !PackBundle(src, bundle)) {
        std::printf("copying bundle: could not build the input (FAILED)\n");
        return;
    }
    // From here on the bundle is the one copy of the data, which halves the space the run needs.
    fs::remove_all(src);
    const uint64_t bundleBytes = fs::file_size(bundle);

    programConverter::CProgramConverter& converter = programConverter::CProgramConverter::GetInstance();
    int code = 0;
    uint64_t peak = 0;
    // Best takes the time the function returns, unlike BestSeconds, which times the whole call.
    // That keeps the clean-up and the watcher's start and stop out of the result.
    const double ours = Bench::Best(
        [&] {
            // Removes temporary files left by earlier conversions before the watcher takes its
            // starting level; freeing them later would hide part of the growth.
            Kivo::CAppExit::RunAll();
            CPeakWatcher watcher(tmp);
            Kivo::FileManager::CLocalFileCollection outputs;
            const double seconds = Bench::Time([&] {
                code = converter.ConvertBundle(kModelMerko6, Kivo::FileManager::CLocalFile::Create(Wx(bundle)), outputs);
            });
            // Read before the clean-up below, and kept as the larger of the two runs.
            peak = std::max(peak, watcher.Stop());
            Kivo::CAppExit::RunAll();
            return seconds;
        },
        2);
    const fs::path peerDir = dir / "peer";
    // The && chain stops at the first failing step and passes its code on. The old peer.zip has to
    // go because zip adds to an existing archive. -0 stores the files without compressing them.
    std::string command = "cd '" + dir.string() + "' && rm -rf peer peer.zip && unzip -q '" + bundle.string() +
                          "' -d peer && cd peer && zip -0 -r -q ../peer.zip .";
    int peerCode = 0;
    const double peer = Bench::BestSeconds([&] { peerCode |= std::system(command.c_str()); }, 2);
    fs::remove_all(peerDir);
    fs::remove(dir / "peer.zip");
    fs::remove(bundle);
    std::printf("ConvertBundle, copying, 200 programs, %d MB of samples: %.2f s | unzip -q + zip -0 -r -q: %.2f s | "
                "ratio %.2fx%s%s\n",
                megabytes, ours, peer, ours / peer, ours <= 1.5 * peer ? "" : " (over the 1.5x aim)",
                code > 1 || peerCode ? " (FAILURES)" : "");
    // Bytes to MB by 1048576. For a bundle of 500 MB the aim allows a peak of 1000 MB.
    std::printf("  peak temporary disk use %.0f MB = %.2fx the bundle's %.0f MB%s\n", double(peak) / 1048576.0,
                double(peak) / double(bundleBytes), double(bundleBytes) / 1048576.0,
                peak <= 2 * bundleBytes ? "" : " (over the 2x aim)");
}

// Times every library call the relinking makes; each holds the library's lock throughout.
class CTimedLibrary : public programConverter::IBundleLibrary, public ISoundIdentifier {
public:
    // Totals over all calls; byCall splits the same numbers by method name into a count and
    // seconds. They are never reset, so one object serves one measurement.
    double seconds = 0;
    int calls = 0;

    std::map<std::string, std::pair<int, double>> byCall;

    // Runs f and books its time under what. The result is kept by value so that the clock stops
    // before it is returned, which also means that f must return something.
    template <class F>
    auto Timed(const char* what, F f)
    {
        ++calls;
        const auto t0 = std::chrono::steady_clock::now();
        auto result = f();
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += spent;
        byCall[what].first += 1;
        byCall[what].second += spent;
        return result;
    }

    // This and the methods below pass their arguments on unchanged, so the conversion behaves as
    // with the real library and the cost of the measurement is a map lookup and two clock readings
    // per call.
    int32_t IdentifySoundByName(wxString& name, const wxString& soundName, int32_t deviceId) override
    {
        return Timed("IdentifySoundByName", [&] { return m_library.IdentifySoundByName(name, soundName, deviceId); });
    }
    wxString GetFileUrl(const wxString& name) override
    {
        return Timed("GetFileUrl", [&] { return m_library.GetFileUrl(name); });
    }
    bool FindItemByFileName(const wxString& name, int32_t keepExtension, int32_t exact) override
    {
        return Timed("FindItemByFileName", [&] { return m_library.FindItemByFileName(name, keepExtension, exact); });
    }
    bool IsDownloaded(const wxString& urlOrName) override
    {
        return Timed("IsDownloaded", [&] { return m_library.IsDownloaded(urlOrName); });
    }
    int32_t AddToLocalCache(const wxString& path) override
    {
        return Timed("AddToLocalCache", [&] { return m_library.AddToLocalCache(path); });
    }
    int Identify(int32_t& hashOut, int32_t hash, int32_t deviceId, std::string& name) override
    {
        return Timed("Identify", [&] { return m_sounds.Identify(hashOut, hash, deviceId, name); });
    }

private:
    // The process's own library, borrowed by reference, and an identifier of this object's own.
    // Having both behind one class puts lookups by name and by hash into the same totals.
    programConverter::IBundleLibrary& m_library = programConverter::GetProcessBundleLibrary();
    programConverter::CLibrarySoundIdentifier m_sounds;
};

// Builds a library index as XML text: banks of 100 sounds, so 5000 gives 50 banks with Sound_0 to
// Sound_4999. A count that is not a multiple of 100 is rounded down.
std::string RelinkIndex(int files)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel datetime=\"bench\">\n"
                      "<supported_devices><sample version=\"5\" supported_devices=\"46\"/></supported_devices>\n"
                      "<sound_libraries>\n<lib name=\"Samples\" type=\"sample\">\n";
    for (int b = 0; b < files / 100; ++b) {
        xml += "<bank name=\"Bank " + std::to_string(b) + "\" category=\"" + std::to_string(b % 8) + ",1\">\n";
        for (int i = 0; i < 100; ++i) {
            const std::string n = std::to_string(b * 100 + i);
            // The shown name has a space and the file name an underscore: "Sound 16" against
            // Sound_16. The dependencies of the bundle are named after the file.
            xml += "<instrument name=\"Sound " + n + "\"><item version=\"5.0\"><file url=\"http://127.0.0.1:1/lib/Sound_" +
                   n + ".vsmp4\" size_kb=\"10\"/></item></instrument>\n";
        }
        xml += "</bank>\n";
    }
    return xml + "</lib>\n</sound_libraries>\n</ostrel>\n";
}

// Sets up a library from a generated index, packs a bundle whose samples are partly in that
// library, and times one conversion with every library call going through CTimedLibrary.
void BenchRelinkingBundle(const fs::path& dir)
{
    using Kivo::FileManager::Feature::CBundleMeta;
    using Kivo::SoundLibrary::CSoundLibrary;
    const fs::path user = dir / "library";
    fs::create_directories(user);
    CSoundLibrary engine(Wx(user), "http://127.0.0.1:1/", [](auto) {});
    // The worker is stopped before the index file is written; the index is then loaded by the
    // direct calls below.
    engine.StopWorker();
    {
        // The block closes the stream, so the whole index is on disk when LoadIndex reads it.
        std::ofstream out(user / "ostrel.xml", std::ios::binary);
        out << RelinkIndex(5000);
    }
    // The index has to be loaded before its names can be registered.
    engine.LoadIndex();
    engine.RegisterLibraryNames();
    // Declared after the engine and so destroyed before it: the service is withdrawn while the
    // engine still exists.
    Kivo::TScopedService<CSoundLibrary> libraryGuard(engine);

    // 300 dependencies, two in three named after library sounds; each program names three.
    const fs::path src = dir / "relink-src";
    fs::create_directories(src / "Samples");
    std::vector<std::string> deps;
    for (int d = 0; d < 300; ++d) {
        // 0 gives Sound_0, 1 gives Sound_16 and 2 gives "Own Sample 2". The highest library name
        // is Sound_4768 (298 * 16), still inside the index of 5000.
        const std::string name = d % 3 == 2 ? "Own Sample " + std::to_string(d) : "Sound_" + std::to_string(d * 16);
        deps.push_back("Samples/" + name + ".vsmp");
        // The content is the file's own name, so the samples are tiny and differ from each other.
        std::ofstream(src / deps.back(), std::ios::binary) << name;
    }
    CArchive program(tovin3::kProgramFormat);
    CBundleMeta meta = CBundleMeta::Create(Wx(src / "meta.xml"));
    meta.SetVersion(1);
    meta.SetProduct(kModelTovin4);
    meta.SetSource(0);
    fs::create_directories(src / "Programs");
    for (int i = 0; i < 500; ++i) {
        const std::string name = "Programs/P" + std::to_string(i) + ".vt3f";
        program.WriteFile((src / name).string());
        wxArrayString named;
        // Program 0 names dependencies 0, 1 and 2, and program 100 starts again at 0. The 1500
        // references name each dependency five times.
        for (int k = 0; k < 3; ++k)
            named.Add(wxString::FromUTF8(deps[size_t(i * 3 + k) % deps.size()]));
        meta.AddFile(wxString::FromUTF8(name), named);
    }
    const fs::path bundle = dir / "Relinking.vt3fb";
    // As with the copying bundle, "meta.xml" must be saved before the folder is packed.
    if (!meta.Save() || !PackBundle(src, bundle)) {
        std::printf("relinking bundle: could not build the input (FAILED)\n");
        return;
    }
    fs::remove_all(src);

    CTimedLibrary timed;
    // The same object takes both roles, since the converter asks for sounds and for library files
    // through separate interfaces.
    SetSoundIdentifier(&timed);
    programConverter::CProgramConverter& converter = programConverter::CProgramConverter::GetInstance();
    converter.SetBundleLibrary(&timed);
    int code = 0;
    size_t outputCount = 0;
    // A single run rather than the best of several, so the time and the totals in timed describe
    // the same conversion.
    const double seconds = Bench::Time([&] {
        Kivo::FileManager::CLocalFileCollection outputs;
        code = converter.ConvertBundle(kModelTovin4, Kivo::FileManager::CLocalFile::Create(Wx(bundle)), outputs);
        // Copied out because the collection ends with the function. One bundle in must give one
        // bundle out, which the printed line checks.
        outputCount = outputs.Size();
    });
    // Both setters were given the address of a local object, so they are cleared before it goes
    // out of scope.
    converter.SetBundleLibrary(nullptr);
    SetSoundIdentifier(nullptr);
    Kivo::CAppExit::RunAll();
    std::printf("ConvertBundle, relinking, 500 programs, 300 dependencies, index of 5,000 files: %.2f s%s%s\n",
                seconds, seconds < 5.0 ? "" : " (over the 5 s aim)", code > 1 || outputCount != 1 ? " (FAILED)" : "");
    std::printf("  inside the library's calls (its lock held): %.1f ms over %d calls\n", timed.seconds * 1e3,
                timed.calls);
    // The map is ordered by method name, so the lines come in the same order in every run.
    for (const auto& [what, spent] : timed.byCall)
        std::printf("    %s: %d calls, %.1f ms\n", what.c_str(), spent.first, spent.second * 1e3);
}

}  // namespace

int main(int argc, char** argv)
{
    Bench::InstallProgramFileWriterForBench();
    const fs::path dir = ScratchRoot() / "vask-bench-program-converter";
    fs::remove_all(dir);
    // Created before TMPDIR points to it, since temporary files can be made just in a folder that
    // exists.
    fs::create_directories(dir / "tmp");
    // The run's temporary folders on the same file system.
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    // Comes after TMPDIR is set, so nothing the library or the converter does can pick up the old
    // folder first.
    wxInitializer init(argc, argv);
    COkPrompt prompt;
    // The guard is declared after the prompt, so it withdraws the service before the prompt is
    // destroyed.
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    // An empty hook: there is no window whose events would need handling during a conversion.
    programConverter::CProgramConverter::SetYieldHook([] {});
    CompareConversion(dir, "Merko 5", merko5::kProgramFormat, "vm5p");
    CompareConversion(dir, "Ulvar 2", ulvar2::kProgramFormat, "vu2p");
    CKnownSounds sounds;
    // In place just for the Tovin programs and cleared right after, so the relinking part can set
    // its own identifier.
    SetSoundIdentifier(&sounds);
    CompareConversion(dir, "Tovin 3 (3.04)", tovin3::kProgramFormat, "vt3f", kModelTovin4);
    SetSoundIdentifier(nullptr);
    CompareReport(dir / "report");
    // The watcher gets the folder TMPDIR names, which is where the converter's temporary files go.
    CompareCopyingBundle(dir, dir / "tmp");
    BenchRelinkingBundle(dir);
    fs::remove_all(dir);
    return 0;
}
