// ConvertFiles over 500 Merko 5, 500 Ulvar 2 and 500 Tovin 3 programs in a tmpfs folder (/dev/shm where
// there is one; the temporary folders of the run go there too), the summary answered "Ok",
// against `cp` of the same files in the same run. Aim: under 2 s per 500 programs.
// Then the HTML report of 500 reports of 6 sections of 5 messages against one buffered
// fwrite of the same bytes (aim: at most 2x), and NormalizeReports on them (aim: 10 ms).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/stream.h>

#include "bench/BenchTiming.h"
#include "kivo/app/AppExit.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ProgramConversion.h"
#include "programs/convert/SoundIdentification.h"
#include "programs/convert/frontend/HtmlReport.h"
#include "programs/convert/frontend/ProgramConverter.h"

using namespace Programs;
namespace fs = std::filesystem;

namespace {

// Answers the summary with "Ok".
class COkPrompt : public Kivo::IUserPrompt {
public:
    int MessageBox(const wxString&, const wxString&, long) override { return wxOK; }
    int LabelledBox(const Kivo::SLabelledBox&) override { return wxNO; }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
};

fs::path ScratchRoot()
{
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    return fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
}

// Every sound counts as known without an item for the model: no library is reached.
class CKnownSounds : public ISoundIdentifier {
public:
    int Identify(int32_t& hashOut, int32_t hash, int32_t, std::string& name) override
    {
        hashOut = hash;
        name = "known";
        return 3;
    }
};

void CompareConversion(const fs::path& dir, const char* what, const ProgramFormatDescriptor& format, const char* ext,
                       int model = kModelMerko6)
{
    const fs::path src = dir / ext, copy = dir / (std::string(ext) + "-cp");
    fs::create_directories(src);
    CArchive a(format);
    Kivo::FileManager::CLocalFileCollection inputs;
    for (int i = 0; i < 500; ++i) {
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
            fs::remove_all(copy);
            failures += std::system(cmd.c_str()) != 0;
        },
        3);
    std::printf("ConvertFiles, 500 %s programs: %.1f ms | cp -r: %.1f ms | ratio %.2fx%s%s\n", what, ours * 1e3,
                cp * 1e3, ours / cp, ours < 2.0 ? "" : " (over the 2 s aim)", failures ? " (FAILURES)" : "");
}

std::vector<programConverter::SProgramReport> ManyReports()
{
    const char* sections[] = {"Piano A", "Piano B", "Synth A", "Synth B", "Effects", "Global"};
    std::vector<programConverter::SProgramReport> reports;
    for (int i = 0; i < 500; ++i) {
        std::string name = "Program ";
        name += std::to_string(i);
        programConverter::SProgramReport report(name);
        report.m_result = i % 3 == 0 ? 0 : 1;
        for (const char* section : sections) {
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

void CompareReport(const fs::path& dir)
{
    std::vector<programConverter::SProgramReport> reports = ManyReports();
    // Each timed run normalises a fresh copy made beforehand.
    std::vector<std::vector<programConverter::SProgramReport>> copies(5, reports);
    size_t next = 0;
    const double normalise = Bench::BestSeconds([&] { programConverter::NormalizeReports(copies[next++]); }, 5);
    programConverter::NormalizeReports(reports);
    fs::create_directories(dir);
    const wxString path = wxString::FromUTF8((dir / "Conversion-Report.html").string());
    bool ok = true;
    const double ours = Bench::BestSeconds([&] { ok = ok && programConverter::WriteReport(reports, path); }, 5);
    // The page alone, without the file and its flush to the disk.
    const double inMemory = Bench::BestSeconds(
        [&] {
            wxCountingOutputStream sink;
            ok = ok && programConverter::WriteReport(reports, sink);
        },
        5);
    wxMemoryOutputStream memory;
    programConverter::WriteReport(reports, memory);
    std::string bytes(memory.GetLength(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    const std::string plain = (dir / "plain.html").string();
    const double fwriteSeconds = Bench::BestSeconds(
        [&] {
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
    std::printf("HTML report, 500 reports into a counting stream: %.2f ms | the writer alone: %.2f ms\n",
                inMemory * 1e3, writerOnly * 1e3);
    std::printf("NormalizeReports, 500 reports: %.2f ms%s\n", normalise * 1e3,
                normalise < 0.010 ? "" : " (over the 10 ms aim)");
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path dir = ScratchRoot() / "vask-bench-program-converter";
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    // The run's temporary folders on the same file system.
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    wxInitializer init(argc, argv);
    COkPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    programConverter::CProgramConverter::SetYieldHook([] {});
    CompareConversion(dir, "Merko 5", merko5::kProgramFormat, "vm5p");
    CompareConversion(dir, "Ulvar 2", ulvar2::kProgramFormat, "vu2p");
    CKnownSounds sounds;
    SetSoundIdentifier(&sounds);
    CompareConversion(dir, "Tovin 3 (3.04)", tovin3::kProgramFormat, "vt3f", kModelTovin4);
    SetSoundIdentifier(nullptr);
    CompareReport(dir / "report");
    fs::remove_all(dir);
    return 0;
}
