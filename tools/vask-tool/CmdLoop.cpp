// Loop searches on a zone's stroke, and the zone mapping commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "audio/AStroke.h"
#include "audio/LoopSearch.h"
#include "audio/ProjectAudio.h"
#include "audio/ZoneMapping.h"
#include "project/FileResult.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "tools/vask-tool/ActiveStroke.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/ProjectFolder.h"

namespace {

using VaskTool::ActiveStroke;
using VaskTool::CProjectFolder;

// The options of "loop". The flags record which searches were asked for, because the values can't:
// frame 0 and kind 0 are valid requests.
struct SLoopArgs {
    bool crossing = false, back = false, quiet = false, shortBegin = false, shortLength = false;
    int crossingFrame = 0, quietFrame = 0, kind = 0, cycles = 0;
    // Shared by the crossing and short-begin searches, so one --count sets it for both.
    unsigned count = 1;
    double freq = 0.0;
};

// Starts at index 2, behind PROJECT and ZONEKEY, which the caller has checked are there. Returns
// false for an unknown option or a missing value. An option given twice keeps its last value.
bool ParseLoopArgs(const VaskTool::Args& args, SLoopArgs& a)
{
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& o = args[i];
        const bool hasValue = i + 1 < args.size();
        // Tested before the check for a value, because --back takes none and may be the last word.
        if (o == "--back") {
            a.back = true;
        } else if (!hasValue) {
            // Standing ahead of the options with a value, this keeps each ++i below within the
            // arguments.
            return false;
        } else if (o == "--crossing") {
            a.crossing = true;
            a.crossingFrame = std::atoi(args[++i].c_str());
        } else if (o == "--count") {
            a.count = unsigned(std::strtoul(args[++i].c_str(), nullptr, 10));
        } else if (o == "--quiet") {
            a.quiet = true;
            a.quietFrame = std::atoi(args[++i].c_str());
        } else if (o == "--short-begin") {
            a.shortBegin = true;
            a.kind = std::atoi(args[++i].c_str());
        } else if (o == "--short-length") {
            a.shortLength = true;
            a.cycles = std::atoi(args[++i].c_str());
        } else if (o == "--freq") {
            a.freq = std::atof(args[++i].c_str());
        } else {
            return false;
        }
    }
    // Tested after the loop, so --freq may come before or after --short-length. atof gives 0 for
    // text that is no number, which is refused here just like a missing --freq.
    return !a.shortLength || a.freq != 0.0;
}

// The searches don't depend on each other: each one asked for runs on the same stroke and prints
// its own line, in this fixed order whatever the order of the options.
void RunLoopSearches(const Project::CProject& project, const Project::CStroke& stroke, const SLoopArgs& a)
{
    const std::shared_ptr<NAudio::CAStroke> audio = NAudio::GetAudioStroke(project, stroke);
    std::printf("stroke %d rate %.3f loop-start %d\n", stroke.GetId(), audio->GetSampleRate(), audio->GetLoopStart());
    if (a.crossing) {
        const double x = a.back ? audio->FindZeroCrossingBackward(a.crossingFrame, a.count)
                                : audio->FindZeroCrossingForward(a.crossingFrame, a.count);
        // The crossing can lie between two frames. Half a frame is added before the conversion:
        // 100.6 becomes 101.1, which cut to a whole frame is 101, the nearest one.
        std::printf("crossing %.4f source %.4f\n", x, audio->ToSourcePos(NAudio::FrameNumber(x + 0.5)));
    }
    if (a.quiet) {
        const int32_t f = NAudio::FindNearestQuietFrame(*audio, a.quietFrame).GetFrame();
        std::printf("quiet %d source %.4f\n", f, audio->ToSourcePos(f));
    }
    if (a.shortBegin) {
        const NAudio::ShortLoopBeginResult r = NAudio::FindShortLoopBegin(project, stroke, a.kind, a.count);
        std::printf("short-begin source %.4f past-end %d\n", r.GetLoopStart(), r.IsPastEnd() ? 1 : 0);
    }
    if (a.shortLength) {
        const NAudio::ShortLoopLengthResult r = NAudio::FindShortLoopLength(project, stroke, a.cycles, a.freq);
        // The cycle length is the loop length divided by the cycles asked for: 400 over 4 cycles
        // gives 100. With 0 cycles it is printed as 0 instead of dividing by zero.
        std::printf("short-length source %.4f cycle %.4f past-end %d\n", r.GetLength(),
                    a.cycles != 0 ? r.GetLength() / a.cycles : 0.0, r.IsPastEnd() ? 1 : 0);
    }
}

// Returns 2 for bad arguments, and 1 when the project can't be read or the key has no stroke. The
// project is only read, not written back.
int Loop(const VaskTool::Args& args)
{
    SLoopArgs a;
    if (args.size() < 2 || !ParseLoopArgs(args, a)) {
        std::fprintf(stderr, "usage: vask-tool loop PROJECT ZONEKEY [--crossing FRAME [--count N] [--back]] "
                             "[--quiet FRAME] [--short-begin 0|1|2|3 [--count N]] [--short-length CYCLES --freq HZ]\n");
        return 2;
    }
    CProjectFolder folder(args[0]);
    Project::CProject project;
    if (!folder.Read(project))
        return 1;
    const Project::CZone* zone = project.GetZoneByRootKey(std::atoi(args[1].c_str()));
    // A missing zone and a zone without an active stroke both end as a null stroke and share the
    // message below.
    const Project::CStroke* stroke = zone ? ActiveStroke(*zone) : nullptr;
    if (!stroke) {
        std::fprintf(stderr, "no stroke at key %s\n", args[1].c_str());
        return 1;
    }
    RunLoopSearches(project, *stroke, a);
    // Called once the searches are over; the shared pointer to the audio held in RunLoopSearches
    // has been released by then.
    NAudio::ClearAudioCaches();
    return 0;
}

// Maps the zones again, lists the new start of each stroke and writes the project back.
int Remap(const VaskTool::Args& args)
{
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: vask-tool remap PROJECT MEDIAID STARTKEY INTERVAL\n");
        return 2;
    }
    const int interval = std::atoi(args[3].c_str());
    // Decided before the project is opened, so an interval of 0 succeeds without reading or
    // writing a file. Text that is no number counts as 0 too.
    if (interval == 0) {
        std::printf("Nothing to do since remap interval is 0.\n");
        return 0;
    }
    CProjectFolder folder(args[0]);
    Project::CProject project;
    if (!folder.Read(project))
        return 1;
    const NAudio::AutoMapResult r =
        NAudio::AutoMapZones(project, std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), interval);
    std::printf("%d %s\n", r.IsSuccess() ? 1 : 0, static_cast<const char*>(r.message.utf8_str()));
    // Leaves before folder.Write, so a mapping that failed is not saved.
    if (!r.IsSuccess())
        return 1;
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
        for (auto s = (**z).StrokeBegin(); s != (**z).StrokeEnd(); ++s)
            std::printf("key %d stroke %d start %.0f\n", (**z).GetInt(Project::kZoneRootKey), (**s).GetId(),
                        (**s).GetNumber(Project::kStrokeStart));
    return folder.Write(project) ? 0 : 1;
}

// Changes which zones are enabled, lists them with their key ranges and writes the project back.
int EnableByInterval(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool enable-by-interval PROJECT K\n");
        return 2;
    }
    CProjectFolder folder(args[0]);
    Project::CProject project;
    if (!folder.Read(project))
        return 1;
    {
        // The block closes the scope before the zones are printed and written. The ranges are
        // recomputed inside it, after the enabling, so that they follow the new set of enabled
        // zones.
        Project::CSyncScope scope(project, 0);
        NAudio::EnableZonesByInterval(project, std::atoi(args[1].c_str()));
        NAudio::RecomputeZoneRanges(project);
    }
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
        std::printf("key %d enabled %d range %d-%d\n", (**z).GetInt(Project::kZoneRootKey),
                    (**z).GetInt(Project::kZoneIsEnabled), (**z).GetInt(Project::kZoneBtmNote),
                    (**z).GetInt(Project::kZoneTopNote));
    // The list is already printed at this point; the exit code alone tells whether the project was
    // written as well.
    return folder.Write(project) ? 0 : 1;
}

// The option text repeats the usage message in Loop, so a new option has to be added in both
// places.
VaskTool::CRegister loop("loop",
                         "PROJECT ZONEKEY [--crossing FRAME [--count N] [--back]] [--quiet FRAME] "
                         "[--short-begin 0|1|2|3 [--count N]] [--short-length CYCLES --freq HZ]",
                         Loop);
VaskTool::CRegister remap("remap", "PROJECT MEDIAID STARTKEY INTERVAL", Remap);
VaskTool::CRegister enableByInterval("enable-by-interval", "PROJECT K", EnableByInterval);

}  // namespace
