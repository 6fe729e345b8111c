// "vask-tool meta ...": the backup and bundle meta documents from outside: read one, write
// a backup document, and show a bundle's content as the bundle download builds it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kivo/filemanager/feature/BackupMeta.h"
#include "kivo/filemanager/feature/BundleContent.h"
#include "kivo/filemanager/feature/BundleMeta.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/InputCheck.h"

namespace {

// Prints the values of backup and bundle meta documents and creates backup documents from numbers
// given on the command line. The two readers load a document, report a failure on stderr and the
// "loaded" line on stdout. BundleRead goes further and feeds the file list of the meta document
// into a CBundleContent, whose entries it prints once with their kinds and then once for each
// selection through PrintList. The size limit below is not passed to Load; it only goes to
// ReportUnreadable when a load has failed.
constexpr uint64_t kMaxMeta = 64u << 20;  // as the documents' reader takes them

using Kivo::FileManager::Feature::CBackupMeta;
using Kivo::FileManager::Feature::CBundleContent;
using Kivo::FileManager::Feature::CBundleMeta;
using Kivo::FileManager::Feature::SBundleEntry;

using VaskTool::FromUtf8;
// Returns a pointer into one static buffer that the next call overwrites. Use it at most once in a
// printf call, and do not keep the result: two uses in one call would leave both arguments relying
// on the same buffer.
const char* U(const wxString& text)
{
    static std::string buffer;
    buffer = text.utf8_string();
    return buffer.c_str();
}

// The values are printed even after a failed load, so the output keeps the same lines and the
// "loaded" line and exit code tell the two cases apart.
int BackupRead(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool meta backup read PATH\n");
        return 2;
    }
    CBackupMeta meta(FromUtf8(args[0]));
    const bool loaded = meta.Load();
    if (!loaded)
        VaskTool::ReportUnreadable("meta backup read", args[0], kMaxMeta);
    std::printf("loaded: %s\n", loaded ? "yes" : "no");
    for (int i = 0; i < CBackupMeta::kValueCount; ++i)
        std::printf("%s: %d\n", CBackupMeta::GetAttributeName(CBackupMeta::EValue(i)),
                    int(meta.GetValue(CBackupMeta::EValue(i))));
    return loaded ? 0 : 1;
}

int BackupNew(const VaskTool::Args& args)
{
    // PATH and seven numbers. The loop below uses the value's index as the argument's index, so
    // this count and kValueCount have to change together.
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: vask-tool meta backup new PATH V1 V2 V3 V4 V5 V6 V7\n");
        return 2;
    }
    CBackupMeta meta = CBackupMeta::Create(FromUtf8(args[0]));
    // Starts at 1 because args[0] is the path; value 0 is not taken from the command line and
    // stays as Create left it. With V1 in args[1], V1 goes to value 1.
    for (int i = 1; i < CBackupMeta::kValueCount; ++i) {
        int32_t value = 0;
        if (!Kivo::FileManager::Feature::ParseWholeInt32(FromUtf8(args[size_t(i)]), value)) {
            std::fprintf(stderr, "meta backup new: not a number: %s\n", args[size_t(i)].c_str());
            return 2;
        }
        // Values are set in memory only. A later argument that is not a number therefore ends the
        // command before Save is reached.
        meta.SetValue(CBackupMeta::EValue(i), value);
    }
    if (wxString error; !meta.Save(&error)) {
        std::fprintf(stderr, "meta backup new: %s\n", error.utf8_string().c_str());
        return 1;
    }
    return 0;
}

const char* EntryKindName(SBundleEntry::EKind kind)
{
    switch (kind) {
    case SBundleEntry::ListedFile: return "listed file";
    case SBundleEntry::Dependency: return "dependency";
    case SBundleEntry::ListedDependency: return "listed dependency";
    // Catches every kind not named above, so the function returns a printable text for any value.
    default: return "unset";
    }
}

void PrintList(const CBundleContent& content, CBundleContent::EList selection, const char* title)
{
    std::vector<SBundleEntry*> entries;
    content.GetEntries(selection, entries);
    // The title and the names share one line, so an empty selection still prints its title.
    std::printf("%s:", title);
    for (const SBundleEntry* e : entries)
        std::printf(" %s", U(e->GetName()));
    std::printf("\n");
}

int BundleRead(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool meta bundle read PATH\n");
        return 2;
    }
    CBundleMeta meta(FromUtf8(args[0]));
    const bool loaded = meta.Load();
    // The document's own error text is preferred; the general report on the file is used only when
    // Load failed without giving one.
    if (!loaded && !meta.GetError().empty())
        std::fprintf(stderr, "meta bundle read: %s: %s\n", args[0].c_str(), meta.GetError().utf8_str().data());
    else if (!loaded)
        VaskTool::ReportUnreadable("meta bundle read", args[0], kMaxMeta);
    std::printf("loaded: %s\n", loaded ? "yes" : "no");
    // Unlike BackupRead, stops here, so no values or lists are printed for a document that did not
    // load.
    if (!loaded)
        return 1;
    std::printf("version: %u\nproduct: %d\nproduct_version: %d\ncontent_version: %d\nsource: %d\n",
                unsigned(meta.GetVersion()), int(meta.GetProduct()), int(meta.GetProductVersion()),
                int(meta.GetContentVersion()), int(meta.GetSource()));
    std::printf("converted: %s\nconversionCount: %d\nissueCount: %d\n", meta.IsConverted() ? "yes" : "no",
                int(meta.GetConversionCount()), int(meta.GetIssueCount()));
    for (const CBundleMeta::SFile& file : meta.GetFiles()) {
        // One line per file, with its dependencies appended, as in "file: A <- B <- C". Each name
        // gets its own printf because U reuses its buffer.
        std::printf("file: %s", U(file.m_name));
        for (const wxString& dependency : file.m_dependencies)
            std::printf(" <- %s", U(dependency));
        std::printf("\n");
    }
    CBundleContent content(meta.GetFiles(), wxString());
    for (auto it = content.Begin(); it != content.End(); ++it)
        std::printf("entry: %s: %s\n", U((*it)->GetName()), EntryKindName((*it)->GetKind()));
    PrintList(content, CBundleContent::FilesWithDependencies, "files with dependencies");
    PrintList(content, CBundleContent::FilesOnly, "files only");
    PrintList(content, CBundleContent::DependenciesOnly, "dependencies only");
    return 0;
}

VaskTool::CRegister metaBackupRead("meta backup read",
                                   "PATH   the eight values; exit 1 when it does not load", BackupRead);
VaskTool::CRegister metaBackupNew("meta backup new",
                                  "PATH V1..V7   a backup meta document with those values", BackupNew);
VaskTool::CRegister metaBundleRead("meta bundle read",
                                   "PATH   values, files, entry kinds and the three listings", BundleRead);

}  // namespace
