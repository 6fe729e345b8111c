// "vask-tool fm check": the download checks of local files against one partition of a
// model of the catalogue, with one partition model per partition of it and no instrument.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/ModelsOnlyCommand.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/product/ProductFactory.h"
#include "tools/vask-tool/Command.h"

namespace {

using namespace Kivo::FileManager;
using Kivo::Protocol::FileTransfer::SFileLocation;

// Makes a product current from a model id, copies its partition names into a vector and judges
// each file against one of those partitions. Order matters: the product must be current before its
// partitions are read, and a name's position in the vector is the partition number used by the
// checks. The list class holds a reference to that vector, not a copy, so the vector must outlive
// it; an index out of range throws from at(). All paths are vetted before the report starts, after
// which failures are gathered in the exit status file by file.
class CNameList final : public Kivo::Product::IPartitionList {
public:
    explicit CNameList(const std::vector<wxString>& names) : m_names(names) {}
    int32_t GetPartitionCount() const override { return int32_t(m_names.size()); }
    wxString GetPartitionName(int32_t index) const override { return m_names.at(size_t(index)); }
    void SetPostInfoHook(int32_t, Kivo::Product::IPostInfoHook*) const override {}

private:
    const std::vector<wxString>& m_names;
};

// Model id current at its recommended OS version; the first keyboard variant it takes.
bool MakeModelIdCurrent(int32_t modelId)
{
    uint32_t lowest = 0, recommended = 0;
    // An unknown model id ends here, before any attempt to change the current product.
    if (!Kivo::Product::GetModelVersionRange(modelId, lowest, recommended))
        return false;
    // Variant 0 is tried before 1 and the first that is accepted stays current. The caps are built
    // afresh each turn, so nothing carries over from a refused attempt. The result is false if
    // both are refused.
    for (uint32_t variant : {0u, 1u}) {
        Kivo::Product::SCaps caps;
        caps.m_modelId = modelId;
        caps.m_osVersion = recommended;
        caps.m_build = Kivo::Product::kOpenVersion;
        caps.m_keyboardVariant = variant;
        if (Kivo::Product::SetCurrentProduct(caps) == 0)
            return true;
    }
    return false;
}

// Keeps a message on one output line by showing each line break as a backslash and an n. It works
// on a copy because Replace changes the string in place.
std::string Line(const wxString& text)
{
    wxString copy = text;
    copy.Replace("\n", "\\n");
    return copy.utf8_string();
}

// Takes decimal text that is used up entirely, so "12x" fails at the x. Empty text needs its own
// test, because strtol then leaves end on the terminating zero, which looks like success. out is
// written even on failure.
bool ParseLong(const std::string& text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == 0;
}

// Works on a copy of the arguments so that a leading "--bank B" can be cut off. After that the
// positions are fixed: args[0] is "--model", args[1] its id, args[2] the partition and args[3]
// onwards the files.
int Check(const VaskTool::Args& input)
{
    // --bank B: the target bank of the download check (default -1, the header's bank).
    VaskTool::Args args = input;
    long bank = -1;
    if (args.size() >= 2 && args[0] == "--bank") {
        // A bad bank number empties the list, which makes the size test below fail and print the
        // usage text.
        if (!ParseLong(args[1], bank))
            args.clear();
        else
            args.erase(args.begin(), args.begin() + 2);
    }
    long model = 0;
    if (args.size() < 4 || args[0] != "--model" || !ParseLong(args[1], model)) {
        std::fprintf(stderr, "usage: vask-tool fm check [--bank B] --model ID PARTITION FILE...\n");
        return 2;
    }
    if (!MakeModelIdCurrent(int32_t(model))) {
        std::fprintf(stderr, "vask-tool fm check: model %ld is not supported\n", model);
        return 1;
    }
    // Dereferenced without a test because the call above has just made a product current.
    Kivo::Product::CProductBase& product = *Kivo::Product::GetCurrentProduct();
    std::vector<wxString> names;
    for (const auto& [name, partition] : product.GetPartitions())
        names.push_back(name);
    Kivo::FileManager::Util::CModelsOnlyCommand command;
    // The command gets its partitions in the order of the names vector, so an index found there
    // means the same partition in the command and in the product's list.
    for (const wxString& name : names) {
        SPartitionInfo info;
        info.m_name = name;
        command.AddPartition(info);
    }
    // The temporary list refers to names and lasts until this call returns.
    product.OnPartitionList(CNameList(names));
    const Kivo::FileManager::Util::CCommandRef ref(&command);
    const wxString target = wxString::FromUTF8(args[2]);
    int32_t partition = -1;
    // The name must match exactly, including case; partition stays -1 if none does.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == target)
            partition = int32_t(i);
    if (partition < 0) {
        std::fprintf(stderr, "vask-tool fm check: %s has no partition \"%s\"\n", product.GetName().utf8_string().c_str(),
                     args[2].c_str());
        return 1;
    }
    // A file that is no regular file, or too large, is never looked into.
    for (size_t i = 3; i < args.size(); ++i) {
        const uint64_t limit = INT32_MAX;
        const auto check = Kivo::FileSystem::CheckInputFile(wxString::FromUTF8(args[i]), limit);
        if (check.result != Kivo::FileSystem::EInputFile::kOk) {
            std::fprintf(stderr, "vask-tool fm check: %s: %s\n", args[i].c_str(),
                         Kivo::FileSystem::DescribeInputFile(check, limit).utf8_string().c_str());
            return 1;
        }
    }
    std::printf("model: %s\n", product.GetName().utf8_string().c_str());
    int status = 0;
    for (size_t i = 3; i < args.size(); ++i) {
        // A new collection for each file, so each is checked alone and its answer doesn't depend
        // on the others.
        CLocalFileCollection files;
        files.Add(wxString::FromUTF8(args[i]));
        // A file that cannot be read as an instrument file fails the run; a refusal by the
        // partition's rules is an answer.
        int32_t openError = 0;
        // Called for its error code alone; the returned stream isn't used. The checks below run
        // even if this fails, so an unreadable file still gets its full set of lines.
        files.At(0)->GetStream(&openError, true);
        const bool unreadable = openError != 0;
        if (unreadable) {
            std::fprintf(stderr, "vask-tool fm check: %s: %s\n", args[i].c_str(),
                         Line(files.At(0)->GetOpenErrorMessage()).c_str());
            status = 1;
        }
        // The open error message has been taken by now; the checks below go on with the same file
        // object after this reset.
        files.At(0)->Reset();
        wxString text;
        const bool accepted = Kivo::FileManager::Util::CheckFileExtensions(ref, partition, files, text);
        std::printf("file: %s\n", args[i].c_str());
        std::printf("extensions: %s\n", accepted ? "ok" : ("refused: " + Line(text)).c_str());
        // Both checks write to the same string, so a refusal from the first must not show up in
        // the download line.
        text.clear();
        const int32_t code = Kivo::FileManager::Util::CheckDownloadFiles(
            ref, SFileLocation(partition, int32_t(bank), -1), files, text);
        std::printf("download: %d %s\n", code, Line(text).c_str());
        // Bytes that open but hold no instrument file stream are no instrument file either.
        if (code == ICommand::kLocalFileError && !unreadable) {
            std::fprintf(stderr, "vask-tool fm check: %s: %s\n", args[i].c_str(), Line(text).c_str());
            status = 1;
        }
        wxString belongs;
        if (!Kivo::FileManager::Util::FindPartitionForExtension(ref, files.At(0)->GetExt(), belongs))
            belongs = "(none)";
        std::printf("belongs in: %s\n", belongs.utf8_string().c_str());
    }
    return status;
}

VaskTool::CRegister fmCheck("fm check", "[--bank B] --model ID PARTITION FILE...", Check);

}  // namespace
