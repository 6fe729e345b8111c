// The file verbs of "vask-tool fm run": each calls one command of the file manager, prints
// a non-zero answer, and otherwise lets the run it started go to its end.
#include <cstdio>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "tools/vask-tool/CmdFmRun.h"

namespace {

using namespace VaskTool::FmRun;
using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::TLocations;

// Turns the words of a command line into locations, local files or numbers, calls the matching
// file manager command and prints its outcome. The parsing helpers throw a CLineError on a wrong
// shape, so a command is not started with too few words. Most handlers pass the command's answer
// to Run; the command has already been issued by then, and Run settles it only when the answer was
// zero. List and Deps report and settle on their own, because they go on to print from the model
// the command refreshed, and Info only reads what is already there. The table at the end binds the
// verb names to the handlers.
void Run(CContext& run, const char* verb, int32_t answer)
{
    if (run.Report(verb, answer) == 0)
        run.Settle();
}

// A lower limit only; extra words pass. The form text completes the message "give ...".
void NeedCount(const VaskTool::Args& args, size_t least, const char* form)
{
    if (args.size() < least)
        throw CLineError(std::string("give ") + form);
}

// For verbs that take a partition and nothing else, so an extra word is refused here, unlike in
// NeedCount.
int32_t Partition(const VaskTool::Args& args, const char* form)
{
    if (args.size() != 1)
        throw CLineError(std::string("give ") + form);
    return ParseNumber(args[0], "partition");
}

// The range is half open: from is included and to is not. Upload relies on this to leave out the
// folder at the end by passing args.size() - 1.
TLocations Locations(const VaskTool::Args& args, size_t from, size_t to)
{
    TLocations out;
    for (size_t i = from; i < to; ++i)
        out.push_back(ParseLocation(args[i]));
    return out;
}

// Paths are read as UTF-8 and resolved against the current directory. Whether the files exist is
// not tested here.
CLocalFileCollection Files(const VaskTool::Args& paths)
{
    CLocalFileCollection files;
    for (const std::string& p : paths) {
        wxFileName name(wxString::FromUTF8(p));
        name.MakeAbsolute();
        files.Add(name.GetFullPath());
    }
    return files;
}

// SRC DST pairs; destinations may leave bank and location open when `openDestination`.
void Pairs(const VaskTool::Args& args, const char* form, bool openDestination, TLocations& sources,
           TLocations& destinations)
{
    // An odd count would leave a source without its destination, and an empty list would start a
    // command with nothing to do; both stop before any location is parsed.
    if (args.empty() || args.size() % 2 != 0)
        throw CLineError(std::string("give ") + form);
    for (size_t i = 0; i < args.size(); i += 2) {
        // Both lists grow together, so equal positions belong together: the words A B C D give the
        // sources A, C and the destinations B, D.
        sources.push_back(ParseLocation(args[i]));
        // The number is how many parts the location must have: 1 accepts a bare partition such as
        // "2", while 3 insists on partition, bank and location.
        destinations.push_back(ParseLocation(args[i + 1], openDestination ? 1 : 3));
    }
}

void Info(CContext& run, const VaskTool::Args& args)
{
    if (!args.empty())
        throw CLineError("info takes no arguments");
    const SimInstrument::SIdentity& id = run.Instrument().GetIdentity();
    Kivo::FileManager::CFileManager& fm = run.Manager();
    // The version is one integer with two decimal places folded in: 205 prints as v2.05 and 123 as
    // v1.23.
    std::printf("instrument \"%s\" model %d v%d.%02d file transfer v%d\n", id.product.c_str(), id.modelId,
                id.version / 100, id.version % 100, fm.GetFileTransferVersion());
    std::printf("model \"%s\"\n", Utf8(Kivo::Product::GetCurrentProduct()->GetName()).c_str());
    std::printf("partitions %d\n", fm.GetPartitionCount());
    for (int32_t p = 0; p < fm.GetPartitionCount(); ++p) {
        const Kivo::FileManager::SPartitionInfo& d = fm.GetPartitionConst(p).GetDescriptor();
        const Kivo::FileManager::SPartitionUsage& u = d.m_usage;
        std::printf("partition %d \"%s\" block %u banks %d files %d free %d used %d deleted %d\n", p,
                    Utf8(d.m_name).c_str(), d.m_blockSize, d.m_bankCount, u.m_fileCount, u.m_freeBlocks,
                    u.m_usedBlocks, u.m_deletedBlocks);
        // Both limits apply, so b stays below kMaxBanks even if the descriptor counts more banks
        // than that.
        for (int32_t b = 0; b < d.m_bankCount && b < int32_t(Kivo::FileManager::kMaxBanks); ++b)
            std::printf("bank %d:%d \"%s\" locations %u\n", p, b, Utf8(d.m_banks[size_t(b)].GetLabel()).c_str(),
                        d.m_banks[size_t(b)].GetLocationCount());
    }
}

void List(CContext& run, const VaskTool::Args& args)
{
    const int32_t partition = Partition(args, "list P");
    // A zero answer means only that the refresh was started. The files are printed after Settle,
    // since before it the model could still show the old content.
    if (run.Report("list", run.Manager().GetPartitionState(partition)) != 0)
        return;
    run.Settle();
    run.PrintFiles(partition);
}

void Download(CContext& run, const VaskTool::Args& args)
{
    const char* form = "download P[:B[:L]] [--replace] FILE...";
    // The location and at least one more word. That word may turn out to be --replace, which is
    // why the paths are checked again after the loop.
    NeedCount(args, 2, form);
    Kivo::FileManager::SDownloadDestination destination;
    destination.m_location = ParseLocation(args[0], 1);
    int32_t replace = 0;
    VaskTool::Args paths;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--replace")
            replace = Kivo::FileManager::ICommand::kReplace;
        else
            paths.push_back(args[i]);
    }
    // "download 1 --replace" has the two words asked for above but names no file, and ends here.
    if (paths.empty())
        throw CLineError(std::string("give ") + form);
    const CLocalFileCollection files = Files(paths);
    // Anything but 0 from CheckTypes ends the verb before a transfer is started.
    if (CheckTypes(run, "download", files, destination.m_location) == 0)
        Run(run, "download", run.Manager().Download(destination, files, replace));
}

void Bank(CContext& run, const VaskTool::Args& args)
{
    NeedCount(args, 3, "bank P B|all FILE...");
    const int32_t partition = ParseNumber(args[0], "partition");
    // The value -2 means the whole partition, and it goes unchanged into both the type check and
    // DownloadBank.
    const int32_t bank = args[1] == "all" ? -2 : ParseNumber(args[1], "bank");
    // NeedCount has made sure of three words, so skipping partition and bank leaves at least one
    // path.
    const VaskTool::Args paths(args.begin() + 2, args.end());
    const CLocalFileCollection files = Files(paths);
    if (CheckTypes(run, "bank", files, SFileLocation(partition, bank, -1)) == 0)
        Run(run, "bank", run.Manager().DownloadBank(files, partition, bank));
}

void Upload(CContext& run, const VaskTool::Args& given)
{
    const char* form = "upload P:B:L... DIR [--mode 0|1|2]";
    VaskTool::Args args;
    int32_t mode = 0;
    // The mode option may stand anywhere among the words; what remains must be the locations
    // followed by the folder.
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--mode" && i + 1 < given.size()) {
            mode = ParseNumber(given[++i], "mode");
            if (mode < 0 || mode > 2)
                throw CLineError(std::string("give ") + form);
        } else {
            args.push_back(given[i]);
        }
    }
    // Counted after the mode option is gone. Two words guarantee one location and a folder, which
    // is what args.back() and args.size() - 1 below depend on.
    NeedCount(args, 2, form);
    const TLocations locations = Locations(args, 0, args.size() - 1);
    // DirName treats the whole text as a directory; the plain wxFileName constructor would take
    // the last part of "out/files" for a file name, and GetPath would then lose it.
    wxFileName folder = wxFileName::DirName(wxString::FromUTF8(args.back()));
    folder.MakeAbsolute();
    Run(run, "upload", run.Manager().Upload(locations, mode, folder.GetPath()));
}

void Delete(CContext& run, const VaskTool::Args& args)
{
    NeedCount(args, 1, "delete P:B:L...");
    Run(run, "delete", run.Manager().Delete(Locations(args, 0, args.size())));
}

void Move(CContext& run, const VaskTool::Args& args)
{
    TLocations from, to;
    Pairs(args, "move P:B:L P:B:L [...]", false, from, to);
    Run(run, "move", run.Manager().Move(from, to));
}

void Swap(CContext& run, const VaskTool::Args& args)
{
    TLocations a, b;
    Pairs(args, "swap P:B:L P:B:L [...]", false, a, b);
    Run(run, "swap", run.Manager().Swap(a, b));
}

void Copy(CContext& run, const VaskTool::Args& args)
{
    TLocations from, to;
    // Only copy allows an open destination; move and swap need both places in full.
    Pairs(args, "copy P:B:L P[:B[:L]] [...]", true, from, to);
    Run(run, "copy", run.Manager().Copy(from, to));
}

void Rename(CContext& run, const VaskTool::Args& args)
{
    NeedCount(args, 2, "rename P:B:L NAME");
    // Every word after the location belongs to the name, joined by single spaces: "rename 0:1:2 My
    // Song" sends "My Song".
    std::string name = args[1];
    for (size_t i = 2; i < args.size(); ++i)
        name += " " + args[i];
    wxArrayString names;
    names.Add(wxString::FromUTF8(name));
    // The first argument selects the property to set: 1 is the name, and the category 0 is only
    // there to give the list its entry for this location. Category does the reverse with 2.
    Run(run, "rename", run.Manager().SetFileProps(1, {ParseLocation(args[0])}, names, {0}));
}

void Category(CContext& run, const VaskTool::Args& args)
{
    if (args.size() != 2)
        throw CLineError("give category P:B:L N");
    const SFileLocation location = ParseLocation(args[0]);
    wxArrayString names;
    // An empty entry keeps the name list as long as the location list; with selector 2 the
    // category is what gets set.
    names.Add(wxString());
    Run(run, "category", run.Manager().SetFileProps(2, {location}, names, {ParseNumber(args[1], "category")}));
}

void Erase(CContext& run, const VaskTool::Args& args)
{
    Run(run, "erase", run.Manager().Erase(Partition(args, "erase P")));
}

void Format(CContext& run, const VaskTool::Args& args)
{
    Run(run, "format", run.Manager().Format(Partition(args, "format P")));
}

// The text of a record as the views show it: the noun of its partition fills "(No ...)".
std::string DepSpecText(CContext& run, const Kivo::Protocol::FileTransfer::SDepSpec& spec)
{
    Kivo::FileManager::CFileManager& fm = run.Manager();
    // A dependency can name a partition this instrument does not have. Neither partition lookup is
    // made then, and the text is built with an empty name and noun.
    const bool known = spec.m_partition >= 0 && spec.m_partition < fm.GetPartitionCount();
    const wxString name = known ? fm.GetPartitionConst(spec.m_partition).GetName() : wxString();
    const wxString noun = known ? Kivo::FileManager::Util::ModelPartition(spec.m_partition).GetItemNoun() : wxString();
    return Utf8(Kivo::FileManager::Util::CDependency(&fm, &spec, name, noun).GetText());
}

void Deps(CContext& run, const VaskTool::Args& args)
{
    if (args.size() != 1)
        throw CLineError("give deps P:B:L");
    const SFileLocation location = ParseLocation(args[0]);
    Kivo::FileManager::CFileManager& fm = run.Manager();
    if (run.Report("deps", fm.GetDependency({location})) != 0)
        return;
    // The file is looked up after this, so the pointer comes from the model as it stands once the
    // dependencies have been read.
    run.Settle();
    Kivo::Protocol::FileTransfer::CFile* file = nullptr;
    // The request has already run at this point, so a missing file becomes a line of output and
    // not a CLineError.
    if (location.m_partition >= fm.GetPartitionCount() ||
        fm.GetPartitionConst(location.m_partition).GetFileAtLocation(location, file) != 0 || !file) {
        std::printf("deps: no file at %s\n", LocationText(location).c_str());
        return;
    }
    Kivo::Protocol::FileTransfer::TDepList found, missing;
    const int32_t answer = Kivo::FileManager::Util::SplitDependencies(fm.GetCommandRef(), *file, found, missing);
    // A failed split does not end the verb; both lists are still printed with whatever they hold.
    if (answer != 0)
        std::printf("deps: split answer %d\n", answer);
    for (const auto& spec : found)
        std::printf("found %d \"%s\"\n", spec.m_partition, DepSpecText(run, spec).c_str());
    for (const auto& spec : missing)
        std::printf("missing %d \"%s\"\n", spec.m_partition, DepSpecText(run, spec).c_str());
}

const CVerb fileVerbs[] = {
    {"info", "(the instrument, the model and every partition with its banks)", Info},
    {"list", "P  (refresh the partition and print its files)", List},
    {"download", "P[:B[:L]] [--replace] FILE...  (send local files; --replace replaces same-named files)", Download},
    {"bank", "P B|all FILE...  (replace a bank, or with all the whole partition, by the files)", Bank},
    {"upload", "P:B:L... DIR [--mode 0|1|2]  (fetch files into DIR: flat, per bank name, per bank label)", Upload},
    {"delete", "P:B:L...", Delete},
    {"move", "P:B:L P:B:L [P:B:L P:B:L...]  (source, destination pairs)", Move},
    {"swap", "P:B:L P:B:L [P:B:L P:B:L...]", Swap},
    {"copy", "P:B:L P[:B[:L]] [...]  (an open destination gets a free location)", Copy},
    {"rename", "P:B:L NAME", Rename},
    {"category", "P:B:L N", Category},
    {"erase", "P  (clean the partition's deleted space)", Erase},
    {"format", "P", Format},
    {"deps", "P:B:L  (read the file's dependencies; print them found and missing)", Deps},
};

}  // namespace
