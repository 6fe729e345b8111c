// One marker edit of a stroke, as a drag or a command of the one-page editor makes it.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "audio/ProjectAudio.h"
#include "audio/ThumbFileCache.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/ProjectFolder.h"

namespace {

// Applies marker options to one stroke of a project, prints the values that were written and saves
// the project through the folder it was read from. ParseMarkerArgs stores the options as
// optionals, so a marker that was not mentioned stays distinct from one set to 0. Markers then
// passes the given values to a CMarkerEdit, and Commit decides whether there is a result. Only a
// committed result is printed by PrintWritten and saved. The exit code is 2 for bad arguments, 1
// for a failed read, lookup or write, and 0 otherwise, also when nothing was written.
constexpr const char* kMarkersUsage =
    "PROJECT STROKE-ID [--mode 0|1] [--start F] [--loop-start F] [--end F] [--loop on|off] [--xfade P] [--snap]";

struct SMarkerArgs {
    int mode = 0;
    std::optional<double> start, loopStart, end;
    std::optional<bool> loop;
    std::optional<int> xfade;
    bool snap = false;
};

// The whole text must be consumed: "12x" fails because end stops at the x. The separate empty test
// is needed because strtod leaves end on the terminator of an empty text, which would otherwise
// pass as 0.
bool ParseDouble(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty();
}

bool ParseMarkerArgs(const VaskTool::Args& args, SMarkerArgs& a)
{
    // Starts at 2 because PROJECT and STROKE-ID come first. A repeated option overwrites the
    // earlier value.
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& o = args[i];
        if (o == "--snap") {
            a.snap = true;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        const std::string& v = args[++i];
        double n = 0.0;
        // Has to come before the number parse, since its value is a word that ParseDouble would
        // refuse.
        if (o == "--loop") {
            if (v != "on" && v != "off")
                return false;
            a.loop = v == "on";
        } else if (!ParseDouble(v, n)) {
            return false;
        } else if (o == "--mode") {
            if (n != 0.0 && n != 1.0)
                return false;
            a.mode = int(n);
        } else if (o == "--start") {
            a.start = n;
        } else if (o == "--loop-start") {
            a.loopStart = n;
        } else if (o == "--end") {
            a.end = n;
        } else if (o == "--xfade") {
            // The range is tested before the conversion to int, which drops the fraction: 12.9
            // becomes 12.
            if (n < -1000.0 || n > 1000.0)
                return false;
            a.xfade = int(n);
        } else {
            return false;
        }
    }
    return true;
}

void PrintValue(const char* name, double value) { std::printf("%s %.6f\n", name, value); }

void PrintWritten(const TabSimple::SMarkerWrite& w)
{
    using Project::CStroke;
    PrintValue(CStroke::GetParamName(Project::kStrokeBegin), w.begin);
    PrintValue(CStroke::GetParamName(Project::kStrokeEnd), w.end);
    PrintValue(CStroke::GetParamName(Project::kStrokeStart), w.start);
    PrintValue(CStroke::GetParamName(Project::kStrokeStartSecondary), w.startSecondary);
    PrintValue(CStroke::GetParamName(Project::kStrokeLoopEnabled), w.loopOn ? 1.0 : 0.0);
    PrintValue(CStroke::GetParamName(Project::kStrokeLoopStart), w.loopStart);
    PrintValue(CStroke::GetParamName(Project::kStrokeShortLoopEnabled), w.shortLoop ? 1.0 : 0.0);
    // The short-loop flag picks the parameter name under which the one loopLength is printed. The
    // percentage appears only for a short loop, while the crossfade in frames is printed for both
    // kinds.
    if (w.shortLoop) {
        PrintValue(CStroke::GetParamName(Project::kStrokeLoopLengthShort), w.loopLength);
        PrintValue(CStroke::GetParamName(Project::kStrokeLoopXFadeShort), w.xfadePercent);
    } else {
        PrintValue(CStroke::GetParamName(Project::kStrokeLoopLengthLong), w.loopLength);
    }
    PrintValue(CStroke::GetParamName(Project::kStrokeStop), w.stop);
    PrintValue(CStroke::GetParamName(Project::kStrokeLoopXFadeLengthLong), w.xfadeFrames);
}

int Markers(const VaskTool::Args& args)
{
    SMarkerArgs a;
    if (args.size() < 2 || !ParseMarkerArgs(args, a)) {
        std::fprintf(stderr, "usage: vask-tool markers %s\n", kMarkersUsage);
        return 2;
    }
    VaskTool::CProjectFolder folder(args[0]);
    Project::CProject project;
    if (!folder.Read(project))
        return 1;
    Project::CStroke* stroke = project.GetStroke(std::atoi(args[1].c_str()));
    const Project::CMediaFile* media = stroke ? project.GetMediaFile(stroke->GetInt(Project::kStrokeFileID)) : nullptr;
    if (!stroke || !media) {
        std::fprintf(stderr, "no stroke %s with a media file\n", args[1].c_str());
        return 1;
    }
    project.FocusStroke(stroke->GetId(), true);
    std::shared_ptr<NAudio::CAData> rendering =
        NAudio::GetThumbFileCache().GetThumbFile(uint32_t(media->GetId()), media->GetFullName());
    // Without --xfade the edit receives the percentage read from the stroke, not a fixed default.
    const int xfade = a.xfade.value_or(TabSimple::LoopXFadePercentOf(*stroke));
    bool written = false;
    {
        TabSimple::CMarkerEdit edit(project, *stroke, rendering, !a.snap, false, a.mode, xfade);
        // The setters run in this fixed order, whatever the order on the command line.
        if (a.start)
            edit.SetStart(*a.start);
        if (a.loopStart)
            edit.SetLoopStart(*a.loopStart);
        if (a.end)
            edit.SetEnd(*a.end);
        if (a.loop)
            edit.SetLoopOn(*a.loop);
        if (const auto& w = edit.Commit()) {
            PrintWritten(*w);
            written = true;
        } else {
            std::printf("nothing written\n");
        }
    }
    NAudio::GetThumbFileCache().Clear();
    NAudio::ClearAudioCaches();
    // The project is saved only after a commit; with nothing written the save is skipped and the
    // result is 0.
    return written && !folder.Write(project) ? 1 : 0;
}

VaskTool::CRegister markers("markers", kMarkersUsage, Markers);

}  // namespace
