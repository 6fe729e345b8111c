// program new / dump / set / version / upgrade: stored-program files from outside.
#include <cstdio>
#include <optional>
#include <string>

#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "tools/vask-tool/Command.h"

using namespace Programs;

namespace {

// An archive of the file's own format, read from the file; nullopt (with a
// message) when the file cannot be opened or its format has no known layout.
std::optional<CArchive> Load(const std::string& path, int* result)
{
    CArchive probe;
    *result = probe.ReadFile(path);
    if (*result == 1) {
        std::fprintf(stderr, "vask-tool: cannot open %s\n", path.c_str());
        return std::nullopt;
    }
    const ProgramFormatDescriptor* format = FindKnownFormat(probe.GetHeader(), probe.GetVersion());
    if (!format) {
        std::fprintf(stderr, "vask-tool: no layout known for file type '%s' version %u\n",
                     std::string(probe.GetHeader().m_binTag, 4).c_str(), probe.GetHeader().m_binVersion);
        return std::nullopt;
    }
    CArchive archive(*format);
    *result = archive.ReadFile(path);
    return archive;
}

// The pair named "Section" and "Param", or -1 where a name is unknown.
std::pair<int, int> FindPair(const CArchive& archive, const std::string& section, const std::string& param)
{
    const ProgramFormatDescriptor& f = archive.GetFormat();
    std::pair<int, int> found{-1, -1};
    for (int b = 0; b < archive.GetBufferCount(); ++b)
        if (f.m_bufferName(b) == section)
            found.first = b;
    for (int p = 0; found.first >= 0 && p < static_cast<int>(archive.GetBufferTable(found.first).size()); ++p)
        if (f.m_paramName(p) == param)
            found.second = p;
    return found;
}

bool IsFill(const CArchive& archive, int param)
{
    return archive.GetFormat().m_paramName(param) == "XXX_Reserved";
}

int New(const VaskTool::Args& args)
{
    if (args.size() != 2 || (args[0] != "tovin4" && args[0] != "merko5")) {
        std::fprintf(stderr, "usage: vask-tool program new tovin4|merko5 OUT\n");
        return 2;
    }
    CArchive archive(args[0] == "tovin4" ? tovin4::kFormat : merko5::kFormat);
    if (!archive.WriteFile(args[1])) {
        std::fprintf(stderr, "vask-tool: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

int Dump(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool program dump FILE\n");
        return 2;
    }
    int result = 0;
    std::optional<CArchive> archive = Load(args[0], &result);
    if (!archive)
        return 1;
    const ProgramFormatDescriptor& f = archive->GetFormat();
    std::printf("%s\nresult=%d\n%s\n", DescribeProgramHeader(archive->GetHeader()).c_str(), result,
                FormatRevisionText(archive->GetVersion()).c_str());
    for (int b = 0; b < archive->GetBufferCount(); ++b) {
        const ParamTable& table = archive->GetBufferTable(b);
        for (int p = 0; p < static_cast<int>(table.size()); ++p) {
            if (!table[static_cast<size_t>(p)].IsPresent() || IsFill(*archive, p))
                continue;
            std::printf("%s.%s=", f.m_bufferName(b).c_str(), f.m_paramName(p).c_str());
            try {
                std::printf("%d\n", archive->GetParam(b, p));
            } catch (int) {
                std::printf("absent\n");
            }
        }
    }
    return result == 0 ? 0 : 1;
}

int Set(const VaskTool::Args& args)
{
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: vask-tool program set FILE SECTION PARAM VALUE OUT\n");
        return 2;
    }
    int result = 0;
    std::optional<CArchive> archive = Load(args[0], &result);
    if (!archive)
        return 1;
    if (result != 0) {
        std::fprintf(stderr, "vask-tool: %s fails its checksum (result %d)\n", args[0].c_str(), result);
        return 1;
    }
    const auto [buffer, param] = FindPair(*archive, args[1], args[2]);
    int value = 0;
    try {
        size_t used = 0;
        const long long v = std::stoll(args[3], &used, 10);
        if (used != args[3].size() || v < INT32_MIN || v > INT32_MAX)
            throw 0;
        value = static_cast<int>(v);
    } catch (...) {
        std::fprintf(stderr, "vask-tool: '%s' is not a number\n", args[3].c_str());
        return 1;
    }
    if (buffer < 0 || param < 0 || !CArchive::GetParamEntry(archive->GetBufferTable(buffer), param).IsPresent()) {
        std::fprintf(stderr, "vask-tool: %s has no parameter %s\n", args[1].c_str(), args[2].c_str());
        return 1;
    }
    if (!archive->SetParam(buffer, param, value)) {
        const SParamDesc& e = CArchive::GetParamEntry(archive->GetBufferTable(buffer), param);
        std::fprintf(stderr, "vask-tool: %d is outside %s.%s's range %d..%d\n", value, args[1].c_str(),
                     args[2].c_str(), e.m_min, e.m_max);
        return 1;
    }
    if (!archive->WriteFile(args[4])) {
        std::fprintf(stderr, "vask-tool: cannot write %s\n", args[4].c_str());
        return 1;
    }
    return 0;
}

int Version(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool program version FILE\n");
        return 2;
    }
    SProgramVersion version;
    if (!ReadProgramFileVersion(args[0], version)) {
        std::fprintf(stderr, "vask-tool: cannot open %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%s\n", FormatRevisionText(version).c_str());
    return 0;
}

int Upgrade(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool program upgrade FILE OUT\n");
        return 2;
    }
    CArchive archive(merko5::kFormat);
    const int result = archive.ReadFile(args[0]);
    if (result != 0 || std::string(archive.GetHeader().m_binTag, 4) != "vm5p") {
        std::fprintf(stderr, "vask-tool: %s is not a valid Merko 5 program (result %d)\n", args[0].c_str(), result);
        return 1;
    }
    if (!UpgradeMerko5Program(archive)) {
        std::fprintf(stderr, "vask-tool: version %s is not upgraded\n", FormatRevisionText(archive.GetVersion()).c_str());
        return 1;
    }
    if (!archive.WriteFile(args[1])) {
        std::fprintf(stderr, "vask-tool: cannot write %s\n", args[1].c_str());
        return 1;
    }
    std::printf("%s\n", FormatRevisionText(archive.GetVersion()).c_str());
    return 0;
}

const VaskTool::CRegister g_new("program new", "tovin4|merko5 OUT", New);
const VaskTool::CRegister g_dump("program dump", "FILE", Dump);
const VaskTool::CRegister g_set("program set", "FILE SECTION PARAM VALUE OUT", Set);
const VaskTool::CRegister g_version("program version", "FILE", Version);
const VaskTool::CRegister g_upgrade("program upgrade", "FILE OUT", Upgrade);

}  // namespace
