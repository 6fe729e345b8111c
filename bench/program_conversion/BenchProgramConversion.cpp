// ConvertProgramFile over 500 Merko 5 and 500 Ulvar 2 programs in a tmpfs folder (/dev/shm
// where there is one), against `cp` of the same files in the same run. Aim: under 1 s
// per 500 programs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ProgramFileWriter.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ProgramConversion.h"

using namespace Programs;
namespace fs = std::filesystem;

namespace {

fs::path ScratchRoot()
{
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    // The error_code form returns false instead of throwing when the folder is missing, which
    // leads to the usual temporary folder.
    return fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
}

// Writes 500 programs, then takes the best of three conversions and the best of three copies. ext
// names both the source folder and the file suffix, so two formats under one dir need different
// ones.
void Compare(const fs::path& dir, const char* what, const ProgramFormatDescriptor& format, const char* ext,
             int levelSection, int levelParam)
{
    const fs::path src = dir / ext, out = dir / (std::string(ext) + "-out"), copy = dir / (std::string(ext) + "-cp");
    fs::create_directories(src);
    CArchive a(format);
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        // One archive is reused and just these two values change from file to file. The level runs
        // through 0 to 127 and starts again, so program 130 gets 2.
        a.GetHeader().m_entry = static_cast<int16_t>(i);
        a.SetParam(levelSection, levelParam, i % 128);
        std::string name = "p";
        name += std::to_string(i);
        names.push_back(name);
        a.WriteFile((src / (name + "." + ext)).string());
    }
    int failures = 0;
    const double ours = Bench::BestSeconds(
        [&] {
            // Clearing the old output is part of the measured time, here and in the copy below, so
            // both sides carry that cost.
            fs::remove_all(out);
            fs::create_directories(out);
            for (const std::string& n : names) {
                programConverter::SProgramReport report(n);
                // A result of 0 or 1 is accepted; a higher one counts as a failure.
                failures += ConvertProgramFile((out / (n + ".vm6p")).string(), (src / (n + "." + ext)).string(),
                                               report, 0) > 1;
            }
        },
        3);
    std::string cmd = "cp -r '";
    cmd += src.string();
    cmd += "' '";
    cmd += copy.string();
    cmd += "'";
    const double cp = Bench::BestSeconds(
        [&] {
            // The target must be gone: cp -r into an existing folder would put the source inside
            // it instead of beside it.
            fs::remove_all(copy);
            failures += std::system(cmd.c_str()) != 0;
        },
        3);
    std::printf("500 %s programs converted: %.1f ms | cp -r: %.1f ms | ratio %.2fx%s%s\n", what, ours * 1e3,
                cp * 1e3, ours / cp, ours < 1.0 ? "" : " (over the 1 s aim)", failures ? " (FAILURES)" : "");
}

}  // namespace

int main()
{
    Bench::InstallProgramFileWriterForBench();
    const fs::path dir = ScratchRoot() / "vask-bench-program-conversion";
    // Clears what an interrupted run may have left, so no old files are copied or counted.
    fs::remove_all(dir);
    Compare(dir, "Merko 5", merko5::kProgramFormat, "vm5p", merko5::PianoA, merko5::Edt_Pno_kLevel);
    Compare(dir, "Ulvar 2", ulvar2::kProgramFormat, "vu2p", ulvar2::PnoA, ulvar2::Edt_Pno_kLayerLevel);
    fs::remove_all(dir);
    return 0;
}
