// The suggested file list's analysis and build on 10,000 candidates used by 2,000 programs of
// 8 dependencies, with 5 MB and 500 MB missing, timed beside the reference of its rules
// (tests/data/autodelete/suggest_reference.py) on the same data; the picks must agree.
//
// usage: bench_autodelete [--no-reference]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "tests/kivo/filemanager/util/autodelete/AutoDeleteTestModel.h"

namespace {

using namespace AutoDeleteTest;
using namespace FmUtilTest;

// The 10,000 candidates fill 10 banks of 1,000, and the programs hold 2,000 * 8 = 16,000
// references to them.
constexpr int kCandidates = 10000;
constexpr int kPrograms = 2000;
constexpr int kDependencies = 8;
constexpr int kPerBank = 1000;

std::string SoundName(int i)
{
    std::string name("S");
    name += std::to_string(i);
    return name;
}

// Spreads neighbouring numbers over the 32-bit range with wrapping unsigned arithmetic. It has no
// state, so sizes and dependencies are the same on each run. Zero stays zero, which gives
// candidate 0 the smallest size, 20,000.
uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    return x;
}

// Adds the quotes and escapes nothing, so names must hold no quote, backslash or control
// character. The generated ones are a letter and digits.
std::string JsonText(const wxString& text)
{
    std::string quoted("\"");
    quoted += text.ToStdString();
    quoted += '"';
    return quoted;
}

}  // namespace

// Builds the model once, then makes, times and checks a list for both missing amounts. The exit
// code is 1 when the picks differ for either amount; with --no-reference nothing is compared and
// it is 0.
int main(int argc, char** argv)
{
    wxInitializer init;
    const bool reference = !(argc > 1 && std::strcmp(argv[1], "--no-reference") == 0);
    CModel model;
    // Programs live in 16 banks of 125; each names 8 sounds.
    model.Partition(kProgram).GetBanks().m_bankCount = 16;
    model.Partition(kSampLib).GetBanks().m_bankCount = kCandidates / kPerBank;
    std::vector<std::vector<std::pair<int, std::string>>> usersOf(kCandidates);
    // Candidate 2345 lands in bank 2 at location 345. Sizes run from 20,000 to 2,019,999.
    for (int i = 0; i < kCandidates; ++i)
        model.Sound({kSampLib, i / kPerBank, i % kPerBank}, SoundName(i), int32_t(20000 + Mix(uint32_t(i)) % 2000000));
    for (int p = 0; p < kPrograms; ++p) {
        // Program 130 goes to bank 1, location 5.
        CFile file = CFakeCommand::MakeFile({kProgram, p / 125, p % 125}, wxString::Format("P%d", p));
        Kivo::Protocol::FileTransfer::TDepList deps;
        for (int d = 0; d < kDependencies; ++d) {
            // The number passed to Mix differs for each program and slot, but two of them can
            // still land on the same sound, so a program may name a sound twice and some sounds
            // may have no user.
            const int sound = int(Mix(uint32_t(p * kDependencies + d + 77)) % kCandidates);
            const std::string name = SoundName(sound);
            Kivo::Protocol::FileTransfer::SDepSpec spec;
            spec.m_state = Kivo::FileManager::Util::kDepNamed;
            spec.m_partition = kSampLib;
            spec.m_mode = Kivo::FileManager::Util::kDepByName;
            spec.SetName(name.c_str(), uint32_t(name.size()));
            // The hash is taken over the same characters that SetName received, so name and hash
            // describe one sound.
            spec.m_reserved = int32_t(Tumo::MurmurHash2(name.c_str()));
            deps.push_back(spec);
        }
        file.SetDependencies(deps);
        file.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
        model.Partition(kProgram).AddFile(file);
    }
    std::set<wxString> inLibrary;
    // Every third sound counts as being in the library: 0, 3, up to 9999, which makes 3,334 names.
    for (int i = 0; i < kCandidates; i += 3)
        inLibrary.insert(SoundName(i));

    VaskTest::CScratchDir dir;
    int failures = 0;
    for (const int64_t missing : {int64_t(5) * 1000 * 1000, int64_t(500) * 1000 * 1000}) {
        // A new list for each amount keeps the picks for 5 MB out of the run for 500 MB. Analysis
        // comes before the build and is timed apart from it.
        auto list = model.MakeList(inLibrary);
        const double analyze = Bench::Time(
            [&] { list->AnalyzePartition(&model.m_command, model.Partition(kSampLib), {}); });
        int32_t answer = 0;
        const double build = Bench::Time([&] { answer = list->Build(model.Partition(kSampLib), {}, missing); });
        std::printf("list: %lld bytes missing: analyse %.3f s, build %.3f s, %zu picks, answer %d\n",
                    static_cast<long long>(missing), analyze, build, list->GetCount(), answer);
        if (!reference)
            continue;

        // The same data for the reference.
        const std::filesystem::path scenario = dir / "scenario.json";
        {
            // The enclosing block closes the stream, so the whole scenario is on file before the
            // script opens it.
            std::ofstream out(scenario);
            out << "{\"partition\": " << kSampLib << ", \"unit\": 1024, \"overhead\": 0, \"available\": 0, "
                << "\"required\": " << missing << ", \"candidates\": [\n";
            const CPartition& samples = model.Partition(kSampLib);
            bool first = true;
            for (auto it = samples.FilesBegin(); it != samples.FilesEnd(); ++it) {
                const CFile& file = *it->second;
                const SFileLocation& at = file.GetFileLocation();
                // The separator goes in front of each entry but the first, because JSON allows no
                // comma after the last one.
                out << (first ? "" : ",\n") << "{\"name\": " << JsonText(file.GetName()) << ", \"bank\": " << at.m_bank
                    << ", \"location\": " << at.m_location << ", \"size\": " << file.GetSize()
                    << ", \"library\": " << (inLibrary.count(file.GetName()) ? "true" : "false") << ", \"users\": [";
                // The users are looked up afresh from the model, outside the timed parts, so the
                // script gets the program references without relying on the list under test.
                Kivo::FileManager::TLocations users;
                Kivo::FileManager::Util::GetUsers(model.Ref(), at, users);
                for (size_t u = 0; u < users.size(); ++u) {
                    const CFile* user = model.FileAt(users[u]);
                    out << (u ? ", " : "") << "{\"name\": " << JsonText(user->GetName())
                        << ", \"partition\": " << users[u].m_partition << ", \"bank\": " << users[u].m_bank
                        << ", \"location\": " << users[u].m_location << "}";
                }
                out << "]}";
                first = false;
            }
            out << "]}\n";
        }
        const std::filesystem::path result = dir / "reference.json";
        const std::string command = "python3 " + std::string(VASK_SOURCE_DIR) +
                                    "/tests/data/autodelete/suggest_reference.py " + scenario.string() + " > " +
                                    result.string();
        int status = 0;
        // This time includes starting the shell and the interpreter, reading the scenario and
        // writing the result, and so does the ratio printed below.
        const double python = Bench::Time([&] { status = std::system(command.c_str()); });
        std::ifstream in(result);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string expected;
        // Lays the picks out as the script's indented JSON does, one quoted name to a line with a
        // comma after it. The text comparison therefore checks the order of the picks as well as
        // their names.
        for (const auto& entry : list->GetEntries()) {
            expected += "  \"";
            expected += entry.m_file->GetName().ToStdString();
            expected += "\",\n";
        }
        // The 11 skipped below is the length of this search text, newline included. The two must
        // change together.
        const size_t picks = text.find("\"picks\": [\n");
        const size_t end = text.find(" ]", picks);
        std::string got = picks == std::string::npos ? std::string() : text.substr(picks + 11, end - picks - 11);
        // The last name in a JSON array has no comma, while expected has one after each name. For
        // picks S1 and S2 the cut text ends in "S2" and a newline, and the comma goes in before
        // that newline.
        if (!got.empty() && got.back() == '\n' && got.size() >= 2 && got[got.size() - 2] == '"')
            got.insert(got.size() - 1, ",");
        // The status has to count too: a script that fails without output leaves got empty, which
        // would equal an empty list of picks.
        const bool same = status == 0 && got == expected;
        failures += same ? 0 : 1;
        std::printf("reference: %.3f s; list / reference %.3f; picks %s\n", python, (analyze + build) / python,
                    same ? "agree" : "DIFFER");
    }
    return failures == 0 ? 0 : 1;
}
