// vask-tool codec generate: a project encoded into its sample file by the encode jobs,
// as the program's generate command does it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "codec/Project2Struct.h"
#include "kivo/codec/util/EncodeBundle.h"
#include "kivo/codec/util/EncodeResult.h"
#include "kivo/thread/ThreadBase.h"
#include "project/FileReader.h"
#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/InputCheck.h"

namespace {

using namespace Kivo::Codec::Util;

// Turns the command line into one encode run and a key=value report on standard output.
// CodecGenerate makes the paths absolute, reads the project with the working directory moved to
// its folder, converts it and hands the items to RunEncode. RunEncode blocks on an event loop
// until CListener stores the result and ends that loop. Statistics are read from the bundle only
// after a result of 0. The exit status is 2 for bad arguments, 1 for any other failure and 0 for
// success.
struct SCodecGenerateOptions {
    std::string project;
    int versionIndex = Codec::kDefaultCodecVersionIndex;
    int jobs = 0;
    std::string out;
};

// An option is recognised only when a value follows it, so a trailing "--jobs" falls through to
// the refusal, as does a second project path.
bool ParseCodecGenerateOptions(const VaskTool::Args& args, SCodecGenerateOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--version-index" && hasValue)
            o.versionIndex = std::atoi(args[++i].c_str());
        else if (a == "--jobs" && hasValue)
            o.jobs = std::atoi(args[++i].c_str());
        else if (a == "--out" && hasValue)
            o.out = args[++i];
        else if (o.project.empty() && a.rfind("--", 0) != 0)
            o.project = a;
        else
            return false;
    }
    // Tested after the loop, so the default and the last of several repeated options are held to
    // the same limits; an index of 5 or -1 is refused.
    return !o.project.empty() && o.versionIndex >= 0 && o.versionIndex <= 4 && o.jobs >= 0;
}

class CListener : public INotifyEncode {
public:
    explicit CListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnEncodeFinished(int32_t result) override
    {
        // Stored before the loop is told to end, because RunEncode reads it as soon as Run
        // returns.
        m_result = result;
        m_loop.Exit(0);
    }
    // Holds -100 until the report arrives, which the test against 0 in RunEncode takes as a
    // failure.
    int32_t m_result = -100;

private:
    wxEventLoopBase& m_loop;
};

void PrintResult(int32_t result)
{
    // The cast is needed because printf is variadic and must be given a plain char pointer, not a
    // buffer object. The temporary buffer lives until the call has returned.
    std::printf("result=%d\ntext=%s\n", result, static_cast<const char*>(EncodeResultText(result).utf8_str()));
}

// A failure's reason on the error stream: the system's when the file could not be written.
void PrintFailure(int32_t result, const CEncodeBundle& bundle)
{
    const wxString reason = bundle.GetErrorText().empty() ? EncodeResultText(result) : bundle.GetErrorText();
    std::fprintf(stderr, "codec generate: %s\n", static_cast<const char*>(reason.utf8_str()));
}

void PrintStats(const CEncodeBundle& bundle)
{
    SEncodeStats s;
    bundle.GetStats(s);
    std::printf("raw_bytes=%u\ncoded_bytes=%u\ncoded_percent=%.0f\n", s.m_rawBytes, s.m_codedBytes, s.m_codedPercent);
    std::printf("ratio_range=%.6f %.6f\n", s.m_smallestRatio, s.m_largestRatio);
    std::printf("orders=");
    // Stops at 16 values even when the count is larger. The separator goes before each value but
    // the first, so 0.5 and 0.25 print as "0.500 0.250".
    for (uint32_t i = 0; i < s.m_orderCount && i < 16; ++i)
        std::printf("%s%.3f", i ? " " : "", s.m_orders[i]);
    std::printf("\nwidths=");
    for (uint32_t i = 0; i < s.m_widthCount && i < 16; ++i)
        std::printf("%s%.3f", i ? " " : "", s.m_widths[i]);
    std::printf("\n");
    for (const auto& [id, precision] : bundle.GetFinalPrecisions())
        std::printf("stroke %d precision %d\n", id, precision);
}

// Runs the encode jobs to their report on a console event loop.
int32_t RunEncode(const Codec::CodecVersion& version, const wxString& target, Codec::CProject2Struct& input, int jobs)
{
    // Loop, listener and bundle are destroyed in the reverse of this order: the bundle goes before
    // the listener it reports to, and the listener before the loop it ends.
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    CListener listener(*loop);
    CEncodeBundle bundle(version, target, nullptr, &listener);
    bundle.SetMaxThreads(jobs);
    const int32_t started = bundle.Start(input.GetSmpFile(), input.GetItems());
    // A run that did not start is reported here without entering the loop, which would otherwise
    // wait for a report.
    if (started != 0) {
        PrintResult(started);
        PrintFailure(started, bundle);
        return started;
    }
    loop->Run();
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
    PrintResult(listener.m_result);
    std::printf("output=%s\n", static_cast<const char*>(target.utf8_str()));
    if (listener.m_result == 0)
        PrintStats(bundle);
    else
        PrintFailure(listener.m_result, bundle);
    return listener.m_result;
}

int CodecGenerate(const VaskTool::Args& args)
{
    SCodecGenerateOptions o;
    if (!ParseCodecGenerateOptions(args, o)) {
        std::fprintf(stderr, "usage: vask-tool codec generate PROJECT [--version-index 0..4] [--jobs N] [--out DIR]\n");
        return 2;
    }
    wxFileName in(wxString::FromUTF8(o.project));
    // Must come before the working directory changes, or a relative path would be resolved against
    // the wrong folder.
    in.MakeAbsolute();
    wxString folder = o.out.empty() ? in.GetPath() : wxString::FromUTF8(o.out);
    if (!o.out.empty()) {
        // DirName takes the whole text as a folder, so GetPath keeps its last part. With /home/u
        // as the working directory, "kits" becomes "/home/u/kits".
        wxFileName dir = wxFileName::DirName(folder);
        dir.MakeAbsolute();
        folder = dir.GetPath();
    }
    const wxString cwd = wxGetCwd();
    // Media paths are resolved against the project file's own folder.
    wxSetWorkingDirectory(in.GetPath());
    Project::CProject project;
    const int rc = Project::ReadProjectFile(in.GetFullPath(), project);
    // Stays 1 unless RunEncode or the handler below replaces it, so an unreadable project and a
    // cancelled conversion both exit with 1.
    int32_t result = 1;
    if (rc != Project::kFileOk) {
        std::fprintf(stderr, "codec generate: %s: %s\n", o.project.c_str(),
                     static_cast<const char*>(Project::GetFileResultText(rc).utf8_str()));
        if (rc == Project::kFileOpenError)
            VaskTool::ReportUnreadable("codec generate", o.project, Project::kMaxProjectFileBytes);
    } else {
        const Codec::CodecVersion version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), o.versionIndex);
        // GetName leaves out the extension: a project "kit.abc" with the folder "/tmp/o" gives the
        // base "/tmp/o/kit".
        Codec::EncodeOutputNames names(version, folder + wxFileName::GetPathSeparator() + in.GetName());
        // A killed earlier run of this command left its temporary file beside the target.
        CEncodeBundle::RemoveLeftover(names.GetFileName());
        Codec::CProject2Struct input(version, project, nullptr);
        // Each job builds and renders its stroke and drops it once coded: never all at once.
        input.SetDeferredRendering(true);
        try {
            if (input.Convert(names) == 0)
                result = RunEncode(version, names.GetFileName(), input, o.jobs);
            else
                std::fprintf(stderr, "codec generate: the conversion was cancelled\n");
        } catch (const std::exception& e) {
            // Nothing was encoded: no job was started.
            std::fprintf(stderr, "codec generate: %s\n", e.what());
            result = kEncodeFailed;
            PrintResult(result);
        }
        input.GetItems().clear();
    }
    // Also reached after an exception from the conversion, since the handler above does not
    // rethrow.
    wxSetWorkingDirectory(cwd);
    return result == 0 ? 0 : 1;
}

// The argument text is repeated in the usage message of CodecGenerate; change both together.
VaskTool::CRegister codecGenerate("codec generate",
                                  "PROJECT [--version-index 0..4] [--jobs N] [--out DIR]", CodecGenerate);

}  // namespace
