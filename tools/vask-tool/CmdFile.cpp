// file info / file wrap: inspect instrument files and wrap payloads in containers.
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/OpenFileInputStream.h"
#include "kivo/filestream/ResultCode.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/InputCheck.h"

namespace {

using namespace Kivo::FileStream;

// Reads or writes one file at a time through the stream layer, with CMetaData carrying the
// description in both directions. Inspecting opens the file, lets the stream layer fill the
// metadata and prints it as key=value lines. Wrapping goes the other way: it parses options, loads
// the payload, builds the metadata from both and streams the payload to a temporary path that is
// committed last. The handlers are reached through the registration objects at the end, and return
// 2 for a bad command line, 1 for a failure on a file and 0 for success.
const char* StreamKindName(int32_t kind)
{
    switch (kind) {
    case kStreamPlain: return "plain";
    case kStreamContainer: return "container";
    case kStreamPackage: return "package";
    default: return "unknown";
    }
}

// The result and text lines are printed before any failure test, so a file that can't be opened
// still gives those two lines on stdout before the exit code of 1.
int FileInfo(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool file info PATH\n");
        return 2;
    }
    CMetaData meta;
    Kivo::Stream::IInput* raw = nullptr;
    const int32_t result = OpenFileInputStream(wxString::FromUTF8(args[0]), &raw, meta, nullptr, false);
    // Takes ownership of the raw pointer at once, so the early return below frees a stream as
    // well.
    std::unique_ptr<Kivo::Stream::IInput> stream(raw);
    std::printf("result=%d\n", result);
    std::printf("text=%s\n", GetResultText(result).utf8_str().data());
    if (result != kResultOk)
        VaskTool::ReportUnreadable("file info", args[0], INT32_MAX);
    // The pointer is tested besides the result because the cast below dereferences it.
    if (result != kResultOk || !stream)
        return 1;
    const uint32_t crc = meta.GetCRC();
    // A cast to a reference can't yield null: it relies on the opened stream deriving from
    // CVaskFileInputStreamBase and throws std::bad_cast otherwise.
    std::printf("kind=%s\n", StreamKindName(dynamic_cast<CVaskFileInputStreamBase&>(*stream).GetStreamKind()));
    std::printf("bank=%d\n", meta.GetBank());
    std::printf("location=%d\n", meta.GetLocation());
    std::printf("name=%s\n", meta.GetName().utf8_str().data());
    std::printf("size=%d\n", meta.GetSize());
    std::printf("type=%s\n", meta.GetType().ToString().utf8_str().data());
    std::printf("time=%" PRId64 "\n", meta.GetTime());
    std::printf("category=%d\n", meta.GetCategory());
    std::printf("version=%d\n", meta.GetVersion());
    // All bits set stands for no checksum. Other values are padded to eight digits, so 0x1A prints
    // as 0x0000001A.
    if (crc == 0xFFFFFFFFu)
        std::printf("crc32=none\n");
    else
        std::printf("crc32=0x%08" PRIX32 "\n", crc);
    return result == kResultOk ? 0 : 1;
}

// Accepts a 32-bit value in its signed or unsigned spelling and keeps the bits: "-1", "4294967295"
// and "0xFFFFFFFF" all give -1. Base 0 means a 0x prefix reads as hex and a leading 0 as octal, so
// "010" is 8. On failure *out keeps its old value.
bool ParseInt32Bits(const std::string& text, int32_t* out)
{
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used, 0);
        // Comparing the used length with the whole text refuses trailing characters, as in "12x".
        if (used != text.size() || v < INT32_MIN || v > UINT32_MAX)
            return false;
        *out = static_cast<int32_t>(v);
        return true;
    } catch (...) {
        // std::stoll throws for text without digits and for numbers beyond long long; both count
        // as a plain refusal, so an empty option value fails too.
        return false;
    }
}

int FileWrap(const VaskTool::Args& args)
{
    // The map is both the set of known options and their defaults. Values stay text until the
    // whole command line has been read.
    std::map<std::string, std::string> opts = {{"--format", "1"}, {"--tag", ""},       {"--bank", "-1"},
                                               {"--location", "-1"}, {"--category", "-1"}, {"--version", "-1"},
                                               {"--name", ""}};
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        // A known option takes the next argument whatever it looks like, so "--name --tag" sets
        // the name to "--tag". If repeated, the last value wins. A known option in last place has
        // no value and falls through to the error branch.
        if (opts.count(args[i]) && i + 1 < args.size()) {
            opts[args[i]] = args[i + 1];
            ++i;
        }
        else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "vask-tool file wrap: unknown or incomplete option %s\n", args[i].c_str());
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    int32_t format = 0, bank = 0, location = 0, category = 0, version = 0;
    if (files.size() != 2 || !ParseInt32Bits(opts["--format"], &format) || (format != 0 && format != 1) ||
        !ParseInt32Bits(opts["--bank"], &bank) || !ParseInt32Bits(opts["--location"], &location) ||
        !ParseInt32Bits(opts["--category"], &category) || !ParseInt32Bits(opts["--version"], &version)) {
        std::fprintf(stderr, "usage: vask-tool file wrap [--format 0|1] [--tag T] [--bank B] [--location L] "
                             "[--category C] [--version V] [--name N] IN OUT\n");
        return 2;
    }
    // The metadata holds the payload size as a signed 32-bit number.
    std::vector<uint8_t> payload;
    wxString error;
    // The INT32_MAX limit is what makes the later cast of payload.size() to int32_t lossless.
    if (!Kivo::FileSystem::ReadInputFile(wxString::FromUTF8(files[0]), INT32_MAX, payload, error)) {
        std::fprintf(stderr, "vask-tool file wrap: %s: %s\n", files[0].c_str(), error.utf8_str().data());
        return 1;
    }
    // Tested before the target object exists, so an empty payload ends the run before anything is
    // done about the output path.
    if (payload.empty()) {
        std::fprintf(stderr, "vask-tool file wrap: %s: File is empty\n", files[0].c_str());
        return 1;
    }
    // The name is kept in the metadata only; a container takes its name from its file.
    CMetaData meta(bank, location, wxString::FromUTF8(opts["--name"]), -1, static_cast<int32_t>(payload.size()),
                   CTag(wxString::FromUTF8(opts["--tag"])), kTimeUnset, version, category);
    // The container is written beside the target and replaces it only when complete.
    Kivo::FileSystem::CSafeWrite target(wxString::FromUTF8(files[1]));
    if (!target.IsOk()) {
        std::fprintf(stderr, "vask-tool file wrap: %s\n", target.GetErrorText().utf8_str().data());
        return 1;
    }
    // The stream is given the temporary path, not OUT; OUT is dealt with by Commit, after the
    // stream has been closed.
    DUZOFileOutputStream out(target.GetTempPath(), &meta, format);
    if (out.GetStatus() == kResultOk && !payload.empty())
        out.Write(payload.data(), payload.size());
    // A short write counts as a failure even if the status is still ok.
    const bool written = out.GetStatus() == kResultOk && out.LastWrite() == payload.size();
    // Close runs only after a complete write, and its own failure also blocks the commit.
    const bool closed = written && out.Close();
    // The status is read after Close. The fallback covers a short write or a failed Close that
    // left the status at ok, which would otherwise be reported as success.
    int32_t result = out.GetStatus() != kResultOk ? out.GetStatus() : kResultStreamWriteError;
    if (closed)
        result = kResultOk;
    if (closed && !target.Commit()) {
        std::fprintf(stderr, "vask-tool file wrap: %s\n", target.GetErrorText().utf8_str().data());
        return 1;
    }
    // A failure is told on the error stream, never as "Success", with the system's reason
    // where there is one.
    const wxString text = !closed && out.GetSystemError() != 0
                              ? Kivo::FileSystem::SystemErrorText(out.GetSystemError())
                              : GetResultText(result);
    std::fprintf(closed ? stdout : stderr, "result=%d\ntext=%s\n", result, text.utf8_str().data());
    if (!closed && out.GetSystemError() != 0)
        std::fprintf(stderr, "vask-tool file wrap: %s: %s\n", files[1].c_str(),
                     Kivo::FileSystem::SystemErrorText(out.GetSystemError()).utf8_str().data());
    return closed ? 0 : 1;
}

const VaskTool::CRegister fileInfo("file info", "PATH", FileInfo);
const VaskTool::CRegister fileWrap("file wrap",
                                 "[--format 0|1] [--tag T] [--bank B] [--location L] [--category C] "
                                 "[--version V] [--name N] IN OUT",
                                 FileWrap);

}  // namespace
