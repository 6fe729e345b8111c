// "vask-tool apply-loop PROJECT --variation V --seed S [--out P]": copies the focused
// sample's (without a focus the first sample's) loop or stop to every other sample as the loop page's "Apply Loop" does (the
// long length varied by up to V percent, draws from a generator seeded with S), prints each
// sample's resulting loop or stop in source frames and the report, and writes the project
// back (or to P).
// "vask-tool loop-decay PROJECT --lo S --hi S [--out P]": sets the instrument's decay times
// at C1 and C8, spreads them over the samples by key and prints each sample's time.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <wx/filename.h>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "kivo/app/Services.h"
#include "project/FileResult.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Zone.h"
#include "src/tab/logic/LoopEdits.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/ProjectFolder.h"

namespace {

constexpr const char* kApplyUsage = "usage: vask-tool apply-loop PROJECT --variation V --seed S [--out P]\n";
constexpr const char* kDecayUsage = "usage: vask-tool loop-decay PROJECT --lo S --hi S [--out P]\n";

// A finite number, read in the C locale; nothing may follow it.
bool ParseFiniteDouble(const std::string& text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

struct SLoopApplyOptions {
    std::string path, out;
    double a = 0.0, b = 0.0;
    bool hasA = false, hasB = false;
};

// Reads PROJECT and the two named numbers; false on anything else.
bool ReadArgs(const VaskTool::Args& args, const char* nameA, const char* nameB, SLoopApplyOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--out" && hasValue) {
            o.out = args[++i];
        } else if ((arg == nameA || arg == nameB) && hasValue) {
            double value = 0.0;
            if (!ParseFiniteDouble(args[++i], value))
                return false;
            (arg == nameA ? o.a : o.b) = value;
            (arg == nameA ? o.hasA : o.hasB) = true;
        } else if (!arg.empty() && arg[0] != '-' && o.path.empty()) {
            o.path = arg;
        } else {
            return false;
        }
    }
    return !o.path.empty() && o.hasA && o.hasB;
}

int WriteProject(Project::CProject& project, const SLoopApplyOptions& o)
{
    wxFileName outName(wxString::FromUTF8(o.out.empty() ? o.path : o.out));
    outName.MakeAbsolute();
    NAudio::ClearAudioCaches();
    return VaskTool::WriteProjectTo(outName.GetFullPath(), project) ? 0 : 1;
}

int ApplyLoopCommand(const VaskTool::Args& args)
{
    SLoopApplyOptions o;
    if (!ReadArgs(args, "--variation", "--seed", o) || o.a < 0.0 || o.a > 99.0 || o.b < 0.0)
        return std::fprintf(stderr, "%s", kApplyUsage), 2;
    VaskTool::CProjectFolder folder(o.path);
    Project::CProject project;
    if (!folder.Read(project))
        return 1;
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Kivo::TScopedService<NAudio::CStrokeCache> useCache(cache);
    // The focused sample; a project saved without a focus gives its first.
    Project::CStroke* source = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    for (auto zone = project.GetZoneBegin(); !source && zone != project.GetZoneEnd(); ++zone)
        if (!(*zone)->GetStrokes().empty())
            source = (*zone)->GetStrokes().front().get();
    if (!source) {
        std::fprintf(stderr, "%s: no sample\n", o.path.c_str());
        return 1;
    }
    // The loop page's rendering of the source.
    std::shared_ptr<NAudio::CAStroke> rendering = NAudio::GetAudioStrokeCopy(project, *source);
    if (!rendering) {
        std::fprintf(stderr, "%s: the focused sample has no audio\n", o.path.c_str());
        return 1;
    }
    rendering->SetRenderSettings({0, 1, 0, 0, 1, 3, 0, 1, 1, 0});
    auto engine = std::make_shared<std::minstd_rand>(uint32_t(o.b));
    const TabLogic::RandomSource random = [engine] { return uint32_t((*engine)()); };
    TabLogic::SApplyLoopProgress progress;
    const wxString report = TabLogic::ApplyLoopToAll(project, rendering, int32_t(o.a), random, progress);
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
        for (const auto& stroke : (*zone)->GetStrokes()) {
            const int key = (*zone)->GetParam(Project::kZoneRootKey).AsInt();
            if (stroke->GetNumber(Project::kStrokeLoopEnabled) != 0.0) {
                const bool isShort = stroke->GetNumber(Project::kStrokeShortLoopEnabled) != 0.0;
                std::printf("key %d stroke %d %s loop start %.3f length %.3f\n", key, stroke->GetId(),
                            isShort ? "short" : "long", stroke->GetNumber(Project::kStrokeLoopStart),
                            stroke->GetNumber(isShort ? Project::kStrokeLoopLengthShort : Project::kStrokeLoopLengthLong));
            } else {
                std::printf("key %d stroke %d stop %.3f fade-out %.3f\n", key, stroke->GetId(),
                            stroke->GetNumber(Project::kStrokeStop), stroke->GetNumber(Project::kStrokeFadeOutLength));
            }
        }
    }
    if (!report.empty())
        std::printf("%s\n", static_cast<const char*>(report.utf8_str()));
    return WriteProject(project, o);
}

int LoopDecayCommand(const VaskTool::Args& args)
{
    SLoopApplyOptions o;
    if (!ReadArgs(args, "--lo", "--hi", o))
        return std::fprintf(stderr, "%s", kDecayUsage), 2;
    VaskTool::CProjectFolder folder(o.path);
    Project::CProject project;
    if (!folder.Read(project))
        return 1;
    project.SetInstrumentParamValue(Project::kInstLoopDecayLo, Project::CParamValue::Real(o.a));
    project.SetInstrumentParamValue(Project::kInstLoopDecayHi, Project::CParamValue::Real(o.b));
    TabLogic::DistributeLoopDecay(project);
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (const auto& stroke : (*zone)->GetStrokes())
            std::printf("key %d stroke %d decay %.6f s\n", (*zone)->GetParam(Project::kZoneRootKey).AsInt(),
                        stroke->GetId(), stroke->GetNumber(Project::kStrokeLoopDecay));
    return WriteProject(project, o);
}

VaskTool::CRegister applyLoop("apply-loop", "PROJECT --variation V --seed S [--out P]", ApplyLoopCommand);
VaskTool::CRegister loopDecay("loop-decay", "PROJECT --lo S --hi S [--out P]", LoopDecayCommand);

}  // namespace
