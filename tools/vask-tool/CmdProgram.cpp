// program new / dump / set / version / upgrade / convert: stored-program files from outside.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "kivo/filesystem/InputFile.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ProgramConversion.h"
#include "programs/convert/ResultCodes.h"
#include "programs/convert/tovin3/Tovin3Upgrade.h"
#include "tools/vask-tool/Command.h"

namespace {

using namespace Programs;

// A program file is a regular file of at most the archive's size with a whole header and
// version; anything else (a folder, a pipe, a device, an empty or cut file) is refused
// before it is opened.
bool CheckProgramFile(const std::string& path)
{
    const uint64_t limit = CArchive::kMaxFileBytes;
    const auto check = Kivo::FileSystem::CheckInputFile(wxString::FromUTF8(path), limit);
    if (check.result != Kivo::FileSystem::EInputFile::kOk) {
        std::fprintf(stderr, "vask-tool: %s: %s\n", path.c_str(),
                     static_cast<const char*>(Kivo::FileSystem::DescribeInputFile(check, limit).utf8_str()));
        return false;
    }
    // Writes a default header into a string just to learn its length, so the minimum follows the
    // header writer instead of a fixed number. The 4 added below is for the version that follows
    // the header.
    std::ostringstream header;
    WriteProgramHeader(header, SArchiveHeader());
    if (check.size < header.str().size() + 4) {
        std::fprintf(stderr, "vask-tool: %s: not a program file (%llu bytes)\n", path.c_str(),
                     static_cast<unsigned long long>(check.size));
        return false;
    }
    return true;
}

// An archive of the file's own format, read from the file; nullopt (with a
// message) when the file cannot be opened or its format has no known layout.
std::optional<CArchive> Load(const std::string& path, int* result)
{
    if (!CheckProgramFile(path))
        return std::nullopt;
    // The first read uses an archive without a chosen format, only to obtain the header and
    // version that select the layout. The file is then read again into an archive built for that
    // layout.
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
    // The result of this second read is left to the caller, and the archive is returned even when
    // it is nonzero. Dump still prints such a file, while Set refuses it.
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
    // Runs only once the section is known, and no further than that section's table. Parameter
    // names depend on the position alone, not on the section, so a match does not show that the
    // section has the parameter; Set checks IsPresent for that.
    for (int p = 0; found.first >= 0 && p < static_cast<int>(archive.GetBufferTable(found.first).size()); ++p)
        if (f.m_paramName(p) == param)
            found.second = p;
    return found;
}

// Fill is recognized by its name alone. Dump leaves these positions out of its listing.
bool IsFill(const CArchive& archive, int param)
{
    return archive.GetFormat().m_paramName(param) == "XXX_Reserved";
}

// The format names appear here, in the map in New and in the registration of "program new"; a new
// format has to be added to all three.
const char* const kNewUsage = "usage: vask-tool program new tovin4|merko5|tovin3|tovin3v2|merko6|ulvar2 OUT "
                              "[--version M.mm]\n";

// "M.mm" with a two-digit minor; false for anything else.
bool ParseVersion(const std::string& text, SProgramVersion& out)
{
    // Taking "3.04", the dot is at 1 and the length is 4, so the difference is 3: the dot and two
    // digits. A leading dot, a second dot and any other character are refused, so both parts hold
    // only digits when they reach stoul.
    const size_t dot = text.find('.');
    if (dot == 0 || dot == std::string::npos || text.size() - dot != 3 ||
        text.find_first_not_of("0123456789.") != std::string::npos || text.find('.', dot + 1) != std::string::npos)
        return false;
    const unsigned long major = std::stoul(text.substr(0, dot));
    const unsigned long minor = std::stoul(text.substr(dot + 1));
    // Keeps major * 100 + minor within 16 bits: 3.04 gives 304, 655.35 gives 65535 and still
    // passes, and 655.36 is refused.
    if (major * 100 + minor > 0xFFFF)
        return false;
    out = SProgramVersion(static_cast<uint16_t>(major), static_cast<uint16_t>(minor));
    return true;
}

// A new program of the named format; --version stamps payload and header, so
// that fixtures of older program versions can be made. Earlier-layout Tovin 3
// programs are Tovin 3 files of a 2.xx version and need one.
int New(const VaskTool::Args& args)
{
    static const std::map<std::string, const ProgramFormatDescriptor*> formats = {
        {"tovin4", &tovin4::kProgramFormat}, {"merko5", &merko5::kProgramFormat},
        {"tovin3", &tovin3::kProgramFormat}, {"tovin3v2", &tovin3v2::kProgramFormat},
        {"merko6", &merko6::kProgramFormat}, {"ulvar2", &ulvar2::kProgramFormat}};
    // An empty argument list is mapped to end(), so args[0] is not touched and the usage text
    // covers this case too.
    const auto format = args.empty() ? formats.end() : formats.find(args[0]);
    const bool versioned = args.size() == 4 && args[2] == "--version";
    if (format == formats.end() || (args.size() != 2 && !versioned)) {
        std::fprintf(stderr, "%s", kNewUsage);
        return 2;
    }
    CArchive archive(*format->second);
    // The format's own version stands unless --version replaces it.
    SProgramVersion version = archive.GetVersion();
    if (versioned && !ParseVersion(args[3], version)) {
        std::fprintf(stderr, "vask-tool: '%s' is not a version M.mm\n", args[3].c_str());
        return 2;
    }
    // Checked after parsing, so it also applies to the default version when --version is missing.
    // The minor must be at least 1, which refuses 2.00.
    if (args[0] == "tovin3v2") {
        if (version.m_major != 2 || version.m_minor < 1) {
            std::fprintf(stderr, "vask-tool: tovin3v2 programs need --version 2.01 to 2.99\n");
            return 2;
        }
        // The tag is four bytes without a terminator, hence memcpy here and the explicit length of
        // 4 wherever the tag is read into a string.
        std::memcpy(archive.GetHeader().m_binTag, "vt3f", 4);
    }
    archive.SetVersion(version);
    archive.GetHeader().m_binVersion = version.Encode();
    if (!archive.WriteFile(args[1])) {
        std::fprintf(stderr, "vask-tool: %s\n", archive.GetWriteError().c_str());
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
    // The header and the read result are printed before the parameters, so a file with a nonzero
    // result still gives a full listing; only the exit code changes.
    std::printf("%s\nresult=%d\n%s\n", DescribeProgramHeader(archive->GetHeader()).c_str(), result,
                FormatRevisionText(archive->GetVersion()).c_str());
    for (int b = 0; b < archive->GetBufferCount(); ++b) {
        const ParamTable& table = archive->GetBufferTable(b);
        for (int p = 0; p < static_cast<int>(table.size()); ++p) {
            // Positions the section does not have and fill positions are skipped, so the lines
            // name real parameters only.
            if (!table[static_cast<size_t>(p)].IsPresent() || IsFill(*archive, p))
                continue;
            std::printf("%s.%s=", f.m_bufferName(b).c_str(), f.m_paramName(p).c_str());
            // GetParam can throw an int. The name is already printed by then, so the handler
            // completes the line with "absent" and the listing goes on.
            try {
                std::printf("%d\n", archive->GetParam(b, p));
            } catch (int) {
                std::printf("absent\n");
            }
        }
    }
    return result == 0 ? 0 : 1;
}

// FILE, then one or more SECTION PARAM VALUE edits, then OUT; nothing is written when any edit fails.
int Set(const VaskTool::Args& args)
{
    // FILE and OUT take two arguments and each edit takes three: 5 arguments make one edit, 8 make
    // two, and 6 or 7 are refused.
    if (args.size() < 5 || (args.size() - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: vask-tool program set FILE SECTION PARAM VALUE [SECTION PARAM VALUE]... OUT\n");
        return 2;
    }
    int result = 0;
    std::optional<CArchive> archive = Load(args[0], &result);
    if (!archive)
        return 1;
    // An edit would be saved into a new file, so a source with a nonzero result is refused here,
    // although Dump lists it.
    if (result != 0) {
        std::fprintf(stderr, "vask-tool: %s fails its checksum (result %d)\n", args[0].c_str(), result);
        return 1;
    }
    // The edits change the archive in memory, in the order given, so a later edit of the same
    // parameter wins. The condition stops before OUT: with 5 arguments i is 1 and then 4, where 4
    // + 1 is no longer below 5.
    for (size_t i = 1; i + 1 < args.size(); i += 3) {
        const std::string& section = args[i];
        const std::string& name = args[i + 1];
        const std::string& text = args[i + 2];
        const auto [buffer, param] = FindPair(*archive, section, name);
        int value = 0;
        try {
            size_t used = 0;
            const long long v = std::stoll(text, &used, 10);
            // stoll stops quietly at the first character that is not a digit, so "12x" is caught
            // by comparing the used length. The throw joins stoll's own exceptions in the handler
            // below, which gives one message for bad text and for values outside 32 bits.
            if (used != text.size() || v < INT32_MIN || v > INT32_MAX)
                throw 0;
            value = static_cast<int>(v);
        } catch (...) {
            std::fprintf(stderr, "vask-tool: '%s' is not a number\n", text.c_str());
            return 1;
        }
        // The negative indexes from FindPair are tested first, because GetBufferTable and
        // GetParamEntry must not be called with them.
        if (buffer < 0 || param < 0 || !CArchive::GetParamEntry(archive->GetBufferTable(buffer), param).IsPresent()) {
            std::fprintf(stderr, "vask-tool: %s has no parameter %s\n", section.c_str(), name.c_str());
            return 1;
        }
        // A refused value is reported with the limits from the table entry, and returning here
        // leaves OUT unwritten.
        if (!archive->SetParam(buffer, param, value)) {
            const SParamDesc& e = CArchive::GetParamEntry(archive->GetBufferTable(buffer), param);
            std::fprintf(stderr, "vask-tool: %d is outside %s.%s's range %d..%d\n", value, section.c_str(),
                         name.c_str(), e.m_min, e.m_max);
            return 1;
        }
    }
    if (!archive->WriteFile(args.back())) {
        std::fprintf(stderr, "vask-tool: %s\n", archive->GetWriteError().c_str());
        return 1;
    }
    return 0;
}

// Needs no known layout: the version is read directly and no format is looked up, unlike in Dump
// and Set.
int ProgramVersion(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool program version FILE\n");
        return 2;
    }
    SProgramVersion version;
    if (!CheckProgramFile(args[0]))
        return 1;
    if (!ReadProgramFileVersion(args[0], version)) {
        std::fprintf(stderr, "vask-tool: cannot open %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%s\n", FormatRevisionText(version).c_str());
    return 0;
}

// A Tovin 3 program of either layout becomes a current 3.04 program; a
// version-0 container's trailer is dropped.
int UpgradeTovin3File(const std::string& path, const std::string& out)
{
    CArchive probe;
    if (probe.ReadFile(path) != 0) {
        std::fprintf(stderr, "vask-tool: %s is not a valid Tovin 3 program\n", path.c_str());
        return 1;
    }
    // Major version 2 selects the earlier layout; any other version is read with the current one.
    const bool earlier = probe.GetVersion().m_major == 2;
    CArchive archive(earlier ? tovin3v2::kProgramFormat : tovin3::kProgramFormat);
    // Must be taken before ReadFile, while the payload still has the size its format gives it.
    // Afterwards it may be longer, by the trailer, and is cut back to this size; a shorter payload
    // is refused, since resizing would only pad it.
    const size_t payloadSize = archive.GetPayload().size();
    if (archive.ReadFile(path) != 0 || archive.GetPayload().size() < payloadSize) {
        std::fprintf(stderr, "vask-tool: %s is not a valid Tovin 3 program\n", path.c_str());
        return 1;
    }
    archive.GetPayload().resize(payloadSize);
    programConverter::SProgramReport report(std::filesystem::path(path).stem().string());
    if (!UpgradeTovin3Program(archive, report, 0)) {
        std::fprintf(stderr, "vask-tool: version %s is not upgraded\n",
                     FormatRevisionText(probe.GetVersion()).c_str());
        // When the upgrade fails, the messages collected in the report are printed, each with its
        // section's name.
        for (const programConverter::SReportSection& section : report.m_sections)
            for (const std::string& message : section.m_messages)
                std::fprintf(stderr, "%s: %s\n", section.m_name.c_str(), message.c_str());
        return 1;
    }
    if (!archive.WriteFile(out)) {
        std::fprintf(stderr, "vask-tool: %s\n", archive.GetWriteError().c_str());
        return 1;
    }
    // Printed from the archive after the upgrade, so this is the new version, not the one found in
    // the source.
    std::printf("%s\n", FormatRevisionText(archive.GetVersion()).c_str());
    return 0;
}

// Merko 5, Ulvar 2 and Tovin 3 programs are upgraded in place, chosen by file type.
int Upgrade(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool program upgrade FILE OUT\n");
        return 2;
    }
    if (!CheckProgramFile(args[0]))
        return 1;
    CArchive probe;
    int result = probe.ReadFile(args[0]);
    const std::string tag(probe.GetHeader().m_binTag, 4);
    const bool ulvar = tag == "vu2p";
    // Handed over before the test below, which would refuse this tag. UpgradeTovin3File opens the
    // file again and picks the layout by version.
    if (result == 0 && tag == "vt3f")
        return UpgradeTovin3File(args[0], args[1]);
    // After this test the tag is one of two, so the single flag is enough to choose both the
    // layout and the upgrade function.
    if (result != 0 || (!ulvar && tag != "vm5p")) {
        std::fprintf(stderr, "vask-tool: %s is not a valid Merko 5, Ulvar 2 or Tovin 3 program (result %d)\n",
                     args[0].c_str(), result);
        return 1;
    }
    CArchive archive(ulvar ? ulvar2::kProgramFormat : merko5::kProgramFormat);
    result = archive.ReadFile(args[0]);
    // The short-circuit matters: the upgrade function changes the archive and runs only on one
    // that was read without an error.
    if (result != 0 || !(ulvar ? UpgradeUlvar2Program(archive) : UpgradeMerko5Program(archive))) {
        std::fprintf(stderr, "vask-tool: version %s is not upgraded\n",
                     FormatRevisionText(archive.GetVersion()).c_str());
        return 1;
    }
    if (!archive.WriteFile(args[1])) {
        std::fprintf(stderr, "vask-tool: %s\n", archive.GetWriteError().c_str());
        return 1;
    }
    std::printf("%s\n", FormatRevisionText(archive.GetVersion()).c_str());
    return 0;
}

// One program file into another model's (or upgraded in place), chosen by the two
// extensions: the code and its text, the report's result and every section with
// its messages, one message a line.
int Convert(const VaskTool::Args& args)
{
    // The flag counts only as the third argument; any other third argument leads to the usage
    // text.
    const bool fromBundle = args.size() == 3 && args[2] == "--from-bundle";
    if (args.size() != 2 && !fromBundle) {
        std::fprintf(stderr, "usage: vask-tool program convert SRC TARGET [--from-bundle]\n");
        return 2;
    }
    if (!CheckProgramFile(args[0]))
        return 1;
    // The report takes the file name without folder and extension, so "dir/Bass.ext" gives "Bass".
    programConverter::SProgramReport report(std::filesystem::path(args[0]).stem().string());
    std::string writeError;
    // The target comes first and the source second, the reverse of the command line. A write error
    // comes back separately from the code and goes to stderr, while the report is printed in
    // either case.
    const int code = ConvertProgramFile(args[1], args[0], report, fromBundle ? 1 : 0, &writeError);
    if (!writeError.empty())
        std::fprintf(stderr, "program convert: %s\n", writeError.c_str());
    std::printf("code=%d\ntext=%s\nreport=%d\n", code, ConversionResultText(code).c_str(), report.m_result);
    for (const programConverter::SReportSection& section : report.m_sections) {
        std::printf("[%s]\n", section.m_name.c_str());
        // Works on a copy, so trailing line breaks can be removed without changing the report; a
        // message made only of them prints as an empty line.
        for (std::string message : section.m_messages) {
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            std::printf("%s\n", message.c_str());
        }
    }
    // The exit code follows the conversion code alone, not the report's result printed above.
    return IsConversionSuccess(code) ? 0 : 1;
}

// The handlers read their first operand from args[0], so the arguments they receive begin after
// the two words of the command name.
const VaskTool::CRegister programNew("program new", "tovin4|merko5|tovin3|tovin3v2|merko6|ulvar2 OUT [--version M.mm]",
                                New);
const VaskTool::CRegister programDump("program dump", "FILE", Dump);
const VaskTool::CRegister programSet("program set", "FILE SECTION PARAM VALUE [SECTION PARAM VALUE]... OUT", Set);
const VaskTool::CRegister programVersion("program version", "FILE", ProgramVersion);
const VaskTool::CRegister programUpgrade("program upgrade", "FILE OUT", Upgrade);
const VaskTool::CRegister programConvert("program convert", "SRC TARGET [--from-bundle]", Convert);

}  // namespace
