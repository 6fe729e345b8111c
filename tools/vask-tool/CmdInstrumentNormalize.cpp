// "vask-tool instrument normalize PROJECT [--out P]": normalises every sample's gain and the
// instrument gain as the instrument page's "Normalize All" does, from the peaks of the
// samples' renderings, and writes the project back (or to P). Prints the mean and loudest
// peak and each sample's new gain; a project whose samples are silent is left as it is.
#include <cmath>
#include <cstdio>
#include <string>

#include <wx/filename.h>

#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "kivo/app/Services.h"
#include "project/FileResult.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Zone.h"
#include "src/tab/logic/InstrumentEdits.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/ProjectFolder.h"

namespace {

constexpr const char* kNormalizeUsage = "usage: vask-tool instrument normalize PROJECT [--out P]\n";

int NormalizeCommand(const VaskTool::Args& args)
{
    std::string path;
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else if (!args[i].empty() && args[i][0] != '-' && path.empty())
            path = args[i];
        else
            return std::fprintf(stderr, "%s", kNormalizeUsage), 2;
    }
    if (path.empty())
        return std::fprintf(stderr, "%s", kNormalizeUsage), 2;
    // The output path as given, against the folder the tool was started in.
    wxFileName outName(wxString::FromUTF8(out.empty() ? path : out));
    outName.MakeAbsolute();

    VaskTool::CProjectFolder folder(path);
    Project::CProject project;
    if (!folder.Read(project))
        return 1;
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Kivo::TScopedService<NAudio::CStrokeCache> useCache(cache);
    const TabLogic::StrokePeak peakOf = TabLogic::CachedStrokePeaks(project);
    const TabLogic::SNormalizeLevels levels = TabLogic::MeasureNormalizeLevels(project, peakOf);
    std::printf("samples %d, mean peak %.6f, loudest peak %.6f\n", levels.count, double(levels.average),
                double(levels.loudest));
    if (!TabLogic::NormalizeStrokeGains(project, peakOf)) {
        std::printf("silent: nothing changed\n");
    } else {
        for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
            for (const auto& stroke : (*zone)->GetStrokes())
                std::printf("key %d stroke %d gain %.6f (%+.2f dB)\n", (*zone)->GetParam(Project::kZoneRootKey).AsInt(),
                            stroke->GetId(), stroke->GetParam(Project::kStrokeGain).GetNumber(),
                            20.0 * std::log10(stroke->GetParam(Project::kStrokeGain).GetNumber()));
        std::printf("instrument gain %.6f\n", project.GetGain());
    }
    NAudio::ClearAudioCaches();
    return VaskTool::WriteProjectTo(outName.GetFullPath(), project) ? 0 : 1;
}

VaskTool::CRegister instrumentNormalize("instrument normalize", "PROJECT [--out P]", NormalizeCommand);

}  // namespace
