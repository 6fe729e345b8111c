// The sound lists of 10,000 samples used by 2,000 programs of 8 dependencies each, through
// the HTML writer, timed beside Python writing the same tables from the same data
// (export_reference.py). The number of used samples must agree. Goal: under 2 s.
//
// usage: bench_export [--no-reference]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <wx/init.h>
#include <wx/wfstream.h>

#include "bench/BenchTiming.h"
#include "kivo/filemanager/feature/backup/Export.h"
#include "kivo/filemanager/format/FormatStream.h"
#include "kivo/product/Partition.h"
#include "tests/kivo/filemanager/util/autodelete/AutoDeleteTestModel.h"

namespace {

using namespace AutoDeleteTest;
using namespace FmUtilTest;
using Kivo::FileManager::Feature::Export::CExportCSV;

// The sizes have to fit together: 10,000 samples at 1,000 per bank fill 10 banks, and 2,000
// programs with 8 dependencies make 16,000 references.
constexpr int kSamples = 10000;
constexpr int kPrograms = 2000;
constexpr int kDependencies = 8;
constexpr int kPerBank = 1000;

// Names both the samples and the dependencies that refer to them. The link is by name, so both
// must come from here.
std::string SoundName(int i)
{
    std::string name = "S";
    name += std::to_string(i);
    return name;
}

// Scrambles an index into a repeatable pseudo-random value, so every run gets the same data.
// Distinct inputs give distinct results, and 0 stays 0.
uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    return x;
}

// Writes one partition's list; the count of "Used by" cells.
int WriteList(CModel& model, int32_t partition, Kivo::Product::SPartition& description, const std::string& path)
{
    int result = 0;
    {
        // The inner block destroys the writer and closes the stream before the file is read back;
        // otherwise the count could miss buffered text.
        wxFFileOutputStream out(wxString::FromUTF8(path), "wb");
        Kivo::FileManager::Format::CFormatStreamHTML writer(out, wxString());
        CExportCSV table(uint32_t(partition), &model.m_command, &description);
        result = table.Write(writer);
    }
    if (result != 0)
        return -1;
    std::ifstream in(path);
    std::string line;
    int used = 0;
    // Counts lines, not occurrences: two such cells on one line would add only 1.
    while (std::getline(in, line))
        used += line.find("<td>Used by ") != std::string::npos ? 1 : 0;
    return used;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    const bool reference = !(argc > 1 && std::strcmp(argv[1], "--no-reference") == 0);
    CModel model;
    // 16 banks of 125 slots hold exactly the 2,000 programs; program 130 lands in bank 1, slot 5.
    model.Partition(kProgram).GetBanks().m_bankCount = 16;
    model.Partition(kSampLib).GetBanks().m_bankCount = kSamples / kPerBank;
    model.Partition(kSampLib).GetBanks().m_blockSize = 8192;
    // The samples are what the programs use: their list counts users.
    model.Partition(kSampLib).GetBanks().SetDependencyFlag(false);
    VaskTest::CScratchDir dir;
    std::ofstream data(dir / "data.tsv");
    for (int i = 0; i < kSamples; ++i) {
        // Sizes run from 20,000 to 2,019,999; sample 0 gets 20,000.
        const int32_t size = int32_t(20000 + Mix(uint32_t(i)) % 2000000);
        model.Sound({kSampLib, i / kPerBank, i % kPerBank}, SoundName(i), size);
        // The table for Python gets the same values as the model: an S row with name and size,
        // then P rows with a program and its eight sample names.
        data << "S\t" << SoundName(i) << "\t" << size << "\n";
    }
    for (int p = 0; p < kPrograms; ++p) {
        CFile file = CFakeCommand::MakeFile({kProgram, p / 125, p % 125}, wxString::Format("P%d", p));
        Kivo::Protocol::FileTransfer::TDepList deps;
        data << "P\tP" << p;
        for (int d = 0; d < kDependencies; ++d) {
            // The input to Mix differs for every program and slot, but the remainder can repeat,
            // so a sample may have several users, or be listed twice by one program.
            const std::string name = SoundName(int(Mix(uint32_t(p * kDependencies + d + 77)) % kSamples));
            Kivo::Protocol::FileTransfer::SDepSpec spec;
            spec.m_state = Kivo::FileManager::Util::kDepNamed;
            spec.m_partition = kSampLib;
            spec.m_mode = Kivo::FileManager::Util::kDepByName;
            spec.SetName(name.c_str(), uint32_t(name.size()));
            // Hash of the same name that SetName stores; the two must change together.
            spec.m_reserved = int32_t(Tumo::MurmurHash2(name.c_str()));
            deps.push_back(spec);
            data << "\t" << name;
        }
        data << "\n";
        file.SetDependencies(deps);
        file.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
        model.Partition(kProgram).AddFile(file);
    }
    // Flushes the table to disk before the Python script reads it.
    data.close();

    Kivo::Product::SPartition samples(3, "Samp Lib", "sample");
    samples.m_hidden = false;
    Kivo::Product::SPartition programs(2, "Program", "program");
    programs.m_hidden = false;
    int used = 0;
    int programRows = 0;
    // Covers both lists, and also WriteList's reading back of each file to count its cells.
    const double lists = Bench::Time([&] {
        used = WriteList(model, kSampLib, samples, (dir / "samples.html").string());
        programRows = WriteList(model, kProgram, programs, (dir / "programs.html").string());
    });
    std::printf("export: %d samples, %d programs of %d dependencies: %.3f s (goal under 2 s), %d samples used\n",
                kSamples, kPrograms, kDependencies, lists, used);
    // The program count serves only to detect a failed write; used is the figure compared with
    // Python.
    if (used < 0 || programRows < 0)
        return 1;
    if (!reference)
        return 0;
    const std::string result = (dir / "python.out").string();
    std::string command = "python3 ";
    command += VASK_SOURCE_DIR;
    command += "/bench/export/export_reference.py ";
    command += (dir / "data.tsv").string();
    command += " ";
    command += (dir / "python.html").string();
    command += " > ";
    command += result;
    int status = 0;
    // Includes the start-up of the shell and the Python interpreter.
    const double python = Bench::Time([&] { status = std::system(command.c_str()); });
    std::ifstream in(result);
    // Stays -1 when the result file is missing or empty. That can never match used, which is at
    // least 0 here.
    int pythonUsed = -1;
    in >> pythonUsed;
    // Needs a clean exit as well as equal counts. The exit code follows this agreement, not the 2
    // s goal.
    const bool same = status == 0 && pythonUsed == used;
    std::printf("python: %.3f s; export / python %.3f; used samples %s (%d)\n", python, lists / python,
                same ? "agree" : "DIFFER", pythonUsed);
    return same ? 0 : 1;
}
