// "vask-tool fm ..." and "vask-tool names ...": local files and collections, the name
// rules, the header rewrite, the local file cache and the sound-name registry.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include <wx/filename.h>

#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/LocalFileHeader.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/names/SoundName.h"
#include "kivo/filemanager/names/VersionedName.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/StandardFolders.h"
#include "kivo/filesystem/WriteFailure.h"
#include "tools/vask-tool/Command.h"
#include "tumo/NameHash.h"

namespace {

using namespace Kivo::FileManager;

// Handlers that turn UTF-8 arguments into wxString, make a few library calls and print the outcome
// as text lines. The registration objects at the end connect command names to them; usage errors
// return 2, failures 1 and success 0. The cache command has two stages: the first reads the
// leading options and owns the cache object, the second runs one operation on it, so the cache
// outlives the operation and is destroyed after the last output. Numbers are mostly read with the
// C conversion functions, where text without digits gives 0.
wxString Wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

using VaskTool::Utf8;

// Prints one tab-separated row per file. An unreadable file gets a row on stdout too, with "error"
// as its second column, and doesn't change the exit status of the folder command.
void PrintFile(const CLocalFileRef& file)
{
    int32_t error = 0;
    Kivo::FileStream::CMetaData* meta = file->GetMetaData(&error);
    if (error != 0 || !meta) {
        std::printf("%s\terror\t%s\n", Utf8(file->GetFullPath()).c_str(),
                    Utf8(file->GetOpenErrorMessage()).c_str());
        return;
    }
    // The checksum is printed as it stands, so one with all bits set shows as ffffffff.
    std::printf("%s\tbank=%d\tlocation=%d\tname=%s\tsize=%d\ttype=%s\tversion=%d\tcrc=%08x\n",
                Utf8(file->GetFullPath()).c_str(), meta->GetBank(), meta->GetLocation(),
                Utf8(meta->GetName()).c_str(), meta->GetSize(), Utf8(meta->GetType().ToString()).c_str(),
                meta->GetVersion(), meta->GetCRC());
}

// "--flat" may stand anywhere among the arguments. Everything else is taken as a path, so a
// mistyped option shows up as a path that stat can't find.
int Folder(const VaskTool::Args& args)
{
    bool flat = false;
    wxArrayString paths;
    for (const std::string& a : args) {
        if (a == "--flat")
            flat = true;
        else
            paths.Add(Wx(a));
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: fm folder [--flat] PATH...\n");
        return 2;
    }
    // Only folders and regular files are collected: anything else is named and fails the run.
    int status = 0;
    // This pass only reports. It doesn't filter paths, so one bad path makes the exit status 1
    // while the others are still listed.
    for (const wxString& p : paths) {
        struct stat st;
        // stat follows symbolic links, so a link to a regular file or folder is accepted for what
        // it points to.
        if (::stat(p.fn_str(), &st) != 0) {
            std::fprintf(stderr, "fm folder: %s: %s\n", Utf8(p).c_str(),
                         Utf8(Kivo::FileSystem::SystemErrorText(errno)).c_str());
            status = 1;
        } else if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "fm folder: %s: Not a regular file or folder\n", Utf8(p).c_str());
            status = 1;
        }
    }
    CLocalFileCollection files;
    if (flat) {
        for (const wxString& p : paths)
            files.AddFolder(p, 1);
    } else {
        CLocalFileCollection::AddPaths(paths, files);
    }
    for (uint32_t i = 0; i < files.Size(); ++i)
        PrintFile(files.At(i));
    std::printf("common parent: %s\n", Utf8(files.GetCommonParent()).c_str());
    return status;
}

// The first argument picks the rule and the second is the text it works on. A known rule returns 0
// whatever it makes of the text; only a wrong argument count or an unknown rule gives 2.
int Name(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: fm name valid|file|strip|versioned TEXT\n");
        return 2;
    }
    const wxString text = Wx(args[1]);
    if (args[0] == "valid") {
        std::printf("%s\n", Utf8(Kivo::FileManager::Util::MakeValidName(text)).c_str());
    } else if (args[0] == "file") {
        std::printf("%s\n", Utf8(Kivo::FileManager::Util::MakeValidFileName(text)).c_str());
    } else if (args[0] == "strip") {
        std::printf("%s\n", Utf8(Kivo::FileManager::Util::StripHashSuffix(text)).c_str());
    } else if (args[0] == "versioned") {
        std::wstring first, second, last;
        // The numbers start at -1, so one the parser leaves unset is printed as -1 and can be told
        // from a real 0.
        int32_t major = -1, minor = -1;
        Kivo::FileManager::Util::ParseVersionedName(text.ToStdWstring(), first, second, last, major, minor);
        std::printf("first=%s\nsecond=%s\nlast=%s\nmajor=%d\nminor=%d\n", Utf8(wxString(first)).c_str(),
                    Utf8(wxString(second)).c_str(), Utf8(wxString(last)).c_str(), major, minor);
    } else {
        std::fprintf(stderr, "fm name: unknown rule %s\n", args[0].c_str());
        return 2;
    }
    return 0;
}

int SetLocation(const VaskTool::Args& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: fm set-location FILE BANK LOCATION\n");
        return 2;
    }
    // BANK and LOCATION go through atoi below, which stops at the first character that isn't a
    // digit: "3x" is 3 and "x" is 0.
    const CLocalFileRef file = CLocalFile::Create(Wx(args[0]));
    Kivo::FileSystem::SWriteFailure failure;
    const int32_t result =
        Kivo::FileManager::Util::SetLocalFileLocation(file, std::atoi(args[1].c_str()), std::atoi(args[2].c_str()),
                                                      false, &failure);
    // The numeric result goes to stdout on success and on failure alike; the explanation of a
    // failure goes to stderr.
    std::printf("%d\n", result);
    // The causes are tried from the most specific: a recorded write failure first, then the error
    // from opening the file, and last the text about a missing header, which is also used if the
    // open error has no message.
    if (result != 0 && failure.HasFailed()) {
        std::fprintf(stderr, "fm set-location: cannot write %s\n", Utf8(failure.Describe()).c_str());
    } else if (result != 0) {
        // A file that opened has no open error to tell: it is a plain file without a header.
        const wxString opened = file && file->GetError() != 0 ? file->GetOpenErrorMessage() : wxString();
        std::fprintf(stderr, "fm set-location: %s: %s\n", args[0].c_str(),
                     Utf8(opened.empty() ? wxString("a plain file has no header to rewrite") : opened).c_str());
    }
    return result == 0 ? 0 : 1;
}

// args is the whole command line and at is the index of the operation word, which the caller has
// checked to be in range. For "--folder D get N 0x1 OUT", at is 2 and rest is 6 - 2 - 1 = 3, so
// the operands are args[3] to args[5].
int CacheCommand(CFileCache& cache, const VaskTool::Args& args, size_t at)
{
    const std::string op = args[at];
    const size_t rest = args.size() - at - 1;
    int32_t result = 0;
    // A failure's reason goes to the error stream as well.
    const auto failed = [](const std::string& what, const wxString& text) {
        std::fprintf(stderr, "fm cache: %s: %s\n", what.c_str(), Utf8(text).c_str());
    };
    if (op == "add" && rest >= 1) {
        // Files are handled one by one and a failure doesn't stop the rest.
        for (size_t i = at + 1; i < args.size(); ++i) {
            // Only a regular file is copied in: a pipe would hang the copy, a device never ends.
            const uint64_t limit = INT32_MAX;
            const auto check = Kivo::FileSystem::CheckInputFile(Wx(args[i]), limit);
            if (check.result != Kivo::FileSystem::EInputFile::kOk) {
                std::printf("%s\t%s\n", args[i].c_str(),
                            Utf8(Kivo::FileSystem::DescribeInputFile(check, limit)).c_str());
                failed(args[i], Kivo::FileSystem::DescribeInputFile(check, limit));
                // Keeps the first failure: outcomes 0, 6, 1 leave result at 6. A refused input
                // counts as 1.
                result = result ? result : 1;
                continue;
            }
            const int32_t r = cache.Add(CLocalFile::Create(Wx(args[i])));
            wxString text = CFileCache::GetStatusText(r);
            // Status 6 is the one code with a more exact reason in the cache, read straight after
            // the Add it belongs to. A 6 without such text keeps the general wording.
            if (r == 6 && !cache.GetLastErrorText().empty())
                text = "Write error: " + cache.GetLastErrorText();
            std::printf("%s\t%s\n", args[i].c_str(), Utf8(text).c_str());
            if (r != 0)
                failed(args[i], text);
            result = result ? result : r;
        }
    } else if (op == "list" && rest == 0) {
        for (const auto& [name, millis] : cache.GetEntries()) {
            // The entry's time is in milliseconds since 1970, which wxDateTime takes as a
            // wxLongLong. The braces matter: with parentheses this line would declare a function.
            const wxDateTime stamp{wxLongLong(millis)};
            std::printf("%s\t%s\n", Utf8(name).c_str(), Utf8(stamp.Format("%Y-%m-%d %H:%M:%S")).c_str());
        }
    } else if (op == "get" && rest == 3) {
        // The checksum may be given in hex with 0x or in decimal. The cast keeps the bits, so
        // 0xFFFFFFFF becomes -1 in the signed key.
        const SCacheKey key{Wx(args[at + 1]), static_cast<int32_t>(std::strtoul(args[at + 2].c_str(), nullptr, 0))};
        result = cache.CopyFromCache(key, CLocalFile::Create(Wx(args[at + 3])), false);
        std::printf("%s\n", Utf8(CFileCache::GetStatusText(result)).c_str());
        if (result != 0)
            failed(args[at + 1], CFileCache::GetStatusText(result));
    } else if (op == "remove" && rest == 1) {
        // RemoveFile takes a file object, so the bare name is first joined to the cache's data
        // folder.
        const wxString path = cache.GetDataFolder() + wxFileName::GetPathSeparator() + Wx(args[at + 1]);
        result = cache.RemoveFile(CLocalFile::Create(path));
        std::printf("%s\n", Utf8(CFileCache::GetStatusText(result)).c_str());
        if (result != 0)
            failed(args[at + 1], CFileCache::GetStatusText(result));
    } else {
        // Reached for an unknown operation and also for a known one with the wrong number of
        // operands, such as "list x".
        std::fprintf(stderr, "usage: fm cache --folder DIR [--limit MIB] add FILE... | list | get NAME CRC DEST | "
                             "remove NAME\n");
        return 2;
    }
    // Printed after a failed operation as well; any nonzero result is then reduced to exit code 1.
    std::printf("used: %llu MiB\n", static_cast<unsigned long long>(cache.GetUsedMiB()));
    return result == 0 ? 0 : 1;
}

// Options come in name and value pairs before the operation word. For "--folder D --limit 500
// list", i moves 0, 2, 4 and stops at 4, the index of "list".
int Cache(const VaskTool::Args& args)
{
    wxString folder;
    uint32_t limit = CFileCache::kMinLimit;
    size_t i = 0;
    // Needing a following argument guarantees that args[i + 1] exists, and also ends the loop on a
    // lone last word, which is then taken as the operation.
    for (; i + 1 < args.size(); i += 2) {
        if (args[i] == "--folder")
            folder = Wx(args[i + 1]);
        else if (args[i] == "--limit")
            limit = static_cast<uint32_t>(std::strtoul(args[i + 1].c_str(), nullptr, 10));
        else
            break;
    }
    // i reaches the argument count when no operation word follows the options; stopping here keeps
    // the args[at] access in CacheCommand within range.
    if (folder.empty() || i >= args.size()) {
        std::fprintf(stderr, "usage: fm cache --folder DIR [--limit MIB] add FILE... | list | get NAME CRC DEST | "
                             "remove NAME\n");
        return 2;
    }
    // The index is written when the cache goes, at the end of this block.
    CFileCache cache(folder, limit);
    return CacheCommand(cache, args, i);
}

int NamesParse(const VaskTool::Args& args)
{
    // "--ext" is recognised only in first place, and then raises the expected count to two, so
    // "--ext" alone ends in the usage text and args.back() below is the name in both forms.
    const bool ext = !args.empty() && args[0] == "--ext";
    if (args.size() != (ext ? 2u : 1u)) {
        std::fprintf(stderr, "usage: names parse [--ext] NAME\n");
        return 2;
    }
    const Kivo::FileManager::Util::SSoundName s = Kivo::FileManager::Util::ParseSoundName(args.back(), ext);
    std::printf("base=%s\nsize=%s\nversion=%s\nmajor=%d\nminor=%d\nextension=%s\nnumber=%d\n", s.base.c_str(),
                s.sizeTag.c_str(), s.version.c_str(), s.major, s.minor, s.extension.c_str(), s.GetVersionNumber());
    return 0;
}

int NamesLookup(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: names lookup TABLE HASH\n");
        return 2;
    }
    int table = -1;
    // TABLE is tried as a table name first and read as a number only if no such name is known.
    if (!Kivo::FileManager::Util::CSniffedNames::GetTable(Wx(args[0]), table))
        table = std::atoi(args[0].c_str());
    // The user's learned names are read, never written.
    Kivo::FileManager::Util::CSniffedNames names(Kivo::FileSystem::GetUserDataFolder() + "/sniffed_names.xml");
    names.Load();
    // Base 0 accepts the 0x form that "names hash" prints. An empty name is the sign that nothing
    // was found.
    const std::string name = names.GetName(table, static_cast<uint32_t>(std::strtoul(args[1].c_str(), nullptr, 0)));
    if (name.empty()) {
        // A placeholder still goes to stdout, so a reader of the output gets one line per lookup;
        // the failure shows in the exit code and on stderr.
        std::printf("(Unknown)\n");
        std::fprintf(stderr, "names lookup: no name for %s in table %s\n", args[1].c_str(), args[0].c_str());
        return 1;
    }
    std::printf("%s\n", name.c_str());
    return 0;
}

// The name hash over TEXT's Windows-1252 bytes; a text without that form
// hashes as the empty text.
int NamesHash(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: names hash TEXT\n");
        return 2;
    }
    std::string bytes;
    // Clearing drops anything a failed conversion may have left in bytes, so the result doesn't
    // depend on where it stopped.
    if (!Tumo::Utf8ToWindows1252(args[0], bytes))
        bytes.clear();
    std::printf("0x%08X\n", Tumo::MurmurHash2(bytes));
    return 0;
}

// These constructors run during static initialisation and are the handlers' only link to a command
// name here; removing one removes its command.
VaskTool::CRegister fmFolder("fm folder", "[--flat] PATH...", Folder);
VaskTool::CRegister fmName("fm name", "valid|file|strip|versioned TEXT", Name);
VaskTool::CRegister fmSetLocation("fm set-location", "FILE BANK LOCATION", SetLocation);
VaskTool::CRegister fmCache("fm cache",
                            "--folder DIR [--limit MIB] add FILE... | list | get NAME CRC DEST | remove NAME",
                            Cache);
VaskTool::CRegister namesParse("names parse", "[--ext] NAME", NamesParse);
VaskTool::CRegister namesLookup("names lookup", "TABLE HASH", NamesLookup);
VaskTool::CRegister namesHash("names hash", "TEXT", NamesHash);

}  // namespace
