// "vask-tool zip ...": pack files into a zip archive, unpack one, and list the entries as
// the archive stores them (sizes, DOS times and the odd-second field of both headers).
#include <cstdio>
#include <string>
#include <vector>

#include "kivo/zip/Archive.h"
#include "kivo/zip/Directory.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/InputCheck.h"

namespace {

// 4 GiB, widened before the shift because 1 << 32 does not fit an int. It is used only when
// explaining why an archive could not be read.
constexpr uint64_t kMaxArchive = uint64_t(1) << 32;

// CArchive takes a listener; this one prints nothing and answers 0 to each progress call, so
// stdout holds only the command's result.
struct SQuietListener : Kivo::Zip::IZip {
    int OnZipProgress(double) override { return 0; }
};

using VaskTool::FromUtf8;

// The same number is printed as a word here and returned as the exit code by Create and Extract.
const char* ResultText(int result)
{
    switch (result) {
    case 0: return "ok";
    case 2: return "cancelled";
    default: return "failed";
    }
}

// ARCHIVE and BASE are required, but the file list may be empty and is then handed on as it is.
int Create(const VaskTool::Args& args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vask-tool zip create ARCHIVE BASE FILE...\n");
        return 2;
    }
    std::vector<wxString> files;
    for (size_t i = 2; i < args.size(); ++i)
        files.push_back(FromUtf8(args[i]));
    SQuietListener listener;
    Kivo::Zip::CArchive archive(FromUtf8(args[0]), listener);
    const int result = archive.Create(files, FromUtf8(args[1]));
    // Only result 1 is explained on stderr; a cancelled run just prints its word. The converted
    // text lives until the end of the full expression, so its pointer is valid during the call.
    if (result == 1)
        std::fprintf(stderr, "zip create: %s\n",
                     archive.GetError().empty() ? "failed" : archive.GetError().utf8_str().data());
    std::printf("%s\n", ResultText(result));
    return result;
}

int Extract(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool zip extract ARCHIVE DIR\n");
        return 2;
    }
    SQuietListener listener;
    Kivo::Zip::CArchive archive(FromUtf8(args[0]), listener);
    const int result = archive.Extract(FromUtf8(args[1]));
    // Reasons are tried from the most exact to the most general: the archive's own text, then a
    // problem with the path, then the damaged-or-refused line. ReportUnreadable prints its reason
    // while the condition is evaluated, so the last branch runs only when it had nothing to say.
    if (result == 1 && !archive.GetError().empty())
        std::fprintf(stderr, "zip extract: %s\n", archive.GetError().utf8_str().data());
    else if (result == 1 && !VaskTool::ReportUnreadable("zip extract", args[0], kMaxArchive))
        std::fprintf(stderr, "zip extract: %s: the archive is damaged or an entry was refused\n", args[0].c_str());
    std::printf("%s\n", ResultText(result));
    return result;
}

// Only a field of exactly one character is shown; an empty or longer one becomes "-", which keeps
// the column filled.
std::string ExtraFlag(const std::string& extra)
{
    return extra.size() == 1 ? extra : "-";
}

int ZipList(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool zip list ARCHIVE\n");
        return 2;
    }
    std::vector<Kivo::Zip::SDirectoryEntry> entries;
    // The result of ReportUnreadable is not used: when the path is at fault, its reason is printed
    // first and the general line follows.
    if (!Kivo::Zip::ReadDirectory(FromUtf8(args[0]), entries)) {
        VaskTool::ReportUnreadable("zip list", args[0], kMaxArchive);
        std::fprintf(stderr, "zip list: %s: not a readable zip archive\n", args[0].c_str());
        return 1;
    }
    std::printf("name\tsize\tdos time\tlocal flag\tcentral flag\n");
    for (const Kivo::Zip::SDirectoryEntry& e : entries) {
        // DOS fields are packed: date 0x5A21 gives 45, 1 and 1, thus 2025-01-01; time 0x6C3D gives
        // 13, 33 and 29, thus 13:33:58. Seconds are stored halved, so an odd second can't show in
        // this column.
        const unsigned t = e.m_dosTime, d = e.m_dosDate;
        std::printf("%s\t%llu\t%04u-%02u-%02u %02u:%02u:%02u\t%s\t%s\n", e.m_name.utf8_str().data(),
                    static_cast<unsigned long long>(e.m_size), 1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11,
                    (t >> 5) & 63, (t & 31) * 2, ExtraFlag(e.m_localExtra).c_str(),
                    ExtraFlag(e.m_centralExtra).c_str());
    }
    return 0;
}

// The texts after the argument names are part of the usage string, so "help" prints them too.
VaskTool::CRegister zipCreate("zip create", "ARCHIVE BASE FILE...   entries stored, names relative to BASE", Create);
VaskTool::CRegister zipExtract("zip extract", "ARCHIVE DIR   exit 0 ok, 1 failed or refused, 2 cancelled", Extract);
VaskTool::CRegister zipList("zip list", "ARCHIVE   name, size, DOS time, local and central time flag", ZipList);

}  // namespace
