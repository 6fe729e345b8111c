// The "suggest" and "autodelete" lines of "vask-tool fm run": the suggested file list over
// the run's partition models (list the partition first). No sound library takes part in a
// run, so every candidate counts as one the library cannot deliver again.
#include <cstdio>
#include <set>
#include <string>

#include <wx/filename.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/autodelete/AutoDeletePlan.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/WriteFailure.h"
#include "tools/vask-tool/CmdFmRun.h"

namespace {

using namespace VaskTool::FmRun;
using Kivo::FileManager::Util::CSuggestedFileList;
using Kivo::Protocol::FileTransfer::CFile;

// Parses the arguments two verbs share into one request, runs the suggested file list over one
// partition of the run's file manager, and prints what the list decided. Both handlers go through
// ParseSuggestRequest, which throws a CLineError on bad input before any analysis starts, and then
// call AnalyzePartition and Build in that order, because entries, picks and the report are read
// from the built list. Suggest prints the decision stage by stage, while AutoDelete prints a
// summary and copies the report to the path the caller named.
struct SSuggestRequest {
    int32_t partition = -1;
    int64_t bytes = 0;
    std::set<wxString> exclude;
    // File pointers taken from the partition models and compared by address; this code never frees
    // them.
    std::set<const CFile*> disregard;
    std::string out;
};

// Takes a number only when it fills the whole text: "4096" passes, while "4096k" leaves used at 4
// of 5 characters and throws. A leading minus sign is accepted, as std::stoll accepts it.
int64_t ParseBytes(const std::string& text)
{
    size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        // Text without digits and values beyond long long both make stoll throw; a zero here sends
        // them to the same error as trailing characters.
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw CLineError("bad byte count '" + text + "'");
    return value;
}

// Options are taken out first and the remaining words counted afterwards, so "1 --exclude A 5000"
// still yields partition 1 and 5000 bytes. The form text completes the error message, and withOut
// demands a third word, the output path.
SSuggestRequest ParseSuggestRequest(CContext& run, const VaskTool::Args& args, const char* form, bool withOut)
{
    SSuggestRequest request;
    std::vector<std::string> plain;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option in last place has no value and falls through to the plain words; for suggest,
        // "1 5000 --exclude" then counts three words and is refused.
        if (args[i] == "--exclude" && i + 1 < args.size()) {
            request.exclude.insert(wxString::FromUTF8(args[++i]));
        } else if (args[i] == "--disregard" && i + 1 < args.size()) {
            const SFileLocation at = ParseLocation(args[++i]);
            Kivo::FileManager::CFileManager& fm = run.Manager();
            CFile* file = nullptr;
            // The range test comes first so that GetPartitionConst is not called with an index
            // outside the model. Since file starts as null, an answer of 0 that sets no file is
            // caught as well.
            if (at.m_partition < 0 || at.m_partition >= fm.GetPartitionCount() ||
                fm.GetPartitionConst(at.m_partition).GetFileAtLocation(at, file) != 0 || !file)
                throw CLineError("no file at " + LocationText(at));
            request.disregard.insert(file);
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != (withOut ? 3u : 2u))
        throw CLineError(std::string("give ") + form);
    request.partition = ParseNumber(plain[0], "partition");
    // The handlers pass this index to GetPartitionConst without another test, so it has to be in
    // range here.
    if (request.partition < 0 || request.partition >= run.Manager().GetPartitionCount())
        throw CLineError("no partition " + plain[0]);
    request.bytes = ParseBytes(plain[1]);
    if (withOut)
        request.out = plain[2];
    return request;
}

std::unique_ptr<CSuggestedFileList> MakeList()
{
    return std::make_unique<CSuggestedFileList>([](const wxString&) { return false; });
}

void Suggest(CContext& run, const VaskTool::Args& args)
{
    const SSuggestRequest request =
        ParseSuggestRequest(run, args, "suggest P BYTES [--exclude NAME]... [--disregard P:B:L]...", false);
    Kivo::FileManager::CFileManager& fm = run.Manager();
    const Kivo::FileManager::CPartition& partition = fm.GetPartitionConst(request.partition);
    // Results in the list are looked up by the descriptor's index, not by the partition number
    // given on the line.
    const uint32_t id = uint32_t(partition.GetDescriptor().m_index);
    auto list = MakeList();
    list->AnalyzePartition(&fm, partition, request.exclude);
    // Positive when space is missing: a request of 5000 bytes with 3000 available gives 2000. With
    // enough room it is zero or negative.
    const int64_t shortfall = request.bytes - CSuggestedFileList::AvailableSpace(partition);
    std::printf("suggest partition %d unit %u overhead %u available %lld\n", request.partition,
                partition.GetDescriptor().m_blockSize, partition.GetDescriptor().m_fileOverhead,
                static_cast<long long>(CSuggestedFileList::AvailableSpace(partition)));
    // These keys are computed for every candidate before Build runs; the pick lines further down
    // print the key stored in each record instead.
    for (const auto& record : list->GetCandidates(id)) {
        std::printf("candidate %s \"%s\" size %d allocated %llu key 0x%llx users %zu\n",
                    LocationText(record->m_file->GetFileLocation()).c_str(), Utf8(record->m_file->GetName()).c_str(),
                    record->m_file->GetSize(), static_cast<unsigned long long>(record->m_allocated),
                    static_cast<unsigned long long>(list->ComputeKey(*record, id, shortfall)), record->m_users.size());
    }
    const int32_t answer = list->Build(partition, request.disregard, request.bytes);
    // The entries are the final answer, so a pick whose file is not among them was dropped again.
    // With picks A, B, C and entries A, C, only B gets a trim line.
    std::set<const CFile*> kept;
    for (const auto& entry : list->GetEntries())
        kept.insert(entry.m_file);
    for (const auto& record : list->GetPicked(id))
        std::printf("pick \"%s\" key 0x%llx\n", Utf8(record->m_file->GetName()).c_str(),
                    static_cast<unsigned long long>(record->m_key));
    for (const auto& record : list->GetPicked(id))
        if (!kept.count(record->m_file))
            std::printf("trim \"%s\"\n", Utf8(record->m_file->GetName()).c_str());
    std::printf("suggest answer %d shortfall %lld freed %lld:", answer, static_cast<long long>(shortfall),
                static_cast<long long>(list->GetFreed(id)));
    for (const auto& entry : list->GetEntries())
        std::printf(" \"%s\"", Utf8(entry.m_file->GetName()).c_str());
    std::printf("\n");
}

void AutoDelete(CContext& run, const VaskTool::Args& args)
{
    const SSuggestRequest request = ParseSuggestRequest(run, args, "autodelete P BYTES OUT.html", true);
    Kivo::FileManager::CFileManager& fm = run.Manager();
    const Kivo::FileManager::CPartition& partition = fm.GetPartitionConst(request.partition);
    auto list = MakeList();
    list->AnalyzePartition(&fm, partition, request.exclude);
    list->Build(partition, request.disregard, request.bytes);
    // The summary is printed before the report is attempted, so it appears even when writing the
    // report fails.
    std::printf("autodelete uncovered %d\n", list->HasUncoveredShortfall() ? 1 : 0);
    const wxString lines = Kivo::FileManager::Util::FormatShortfallLines(*list, &fm);
    if (!lines.empty())
        std::printf("%s\n", Utf8(lines).c_str());
    Kivo::FileSystem::SWriteFailure failure;
    const wxString report = list->ShowAutoDeleteList(&failure);
    wxFileName out(wxString::FromUTF8(request.out));
    out.MakeAbsolute();
    // Starts with the reason the report could not be made. If there is a report, CopyFileSafely
    // receives the same string to fill, so one error message serves both failures.
    wxString reason = failure.Describe();
    if (report.empty() || !Kivo::FileSystem::CopyFileSafely(report, out.GetFullPath(), true, &reason))
        throw CLineError("the report could not be written to " + request.out + (reason.empty() ? "" : ": " + Utf8(reason)));
    std::printf("autodelete report %s\n", Utf8(out.GetFullPath()).c_str());
}

const CVerb suggestVerbs[] = {
    {"suggest",
     "P BYTES [--exclude NAME]... [--disregard P:B:L]...  (the files to delete for BYTES: candidates with their "
     "keys, picks, trims, the answer)",
     Suggest},
    {"autodelete", "P BYTES OUT.html  (the auto delete summary, then its report written to OUT.html)", AutoDelete},
};

}  // namespace
