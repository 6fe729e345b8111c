// vask-tool graph curve IN.wav --width W --height H [--from A --to B] [--mode M]
// [--amplitude LO HI]: the waveform curve's points per row and its no-data rectangles, as
// the graph computes them over the audio file reader.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/AFile.h"
#include "src/panel/graph/core/Curve.h"
#include "tools/vask-tool/Command.h"

namespace {

// Parses a command line into a size, a view and a mode, lets Plot::CCurve compute over the audio
// file and prints the outcome as text. GraphCurve is the entry point handed to the registration at
// the end. It sets the view and the row size before Compute, and reads points and no-data
// rectangles only afterwards. The number parsers accept a text only if it is consumed whole. Bad
// arguments return 2, an unreadable file 1 and a printed curve 0.
bool ParseGraphInt(const std::string& text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The empty test is needed because strtol converts nothing from an empty text and leaves end
    // on the terminator, which would otherwise pass as 0. The range is checked before the value is
    // narrowed to int.
    if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int(value);
    return true;
}

bool ToFloat(const std::string& text, float& out)
{
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

struct SGraphOptions {
    std::string path;
    int width = 0;
    int height = 0;
    int from = 0;
    // A negative end stands for the end of the file; GraphCurve puts the frame count in its place.
    int to = -1;
    // Set by --from or --to alone, so either can be left out: --from 100 on a file of 5000 frames
    // gives the view 100 to 5000.
    bool range = false;
    int mode = 0;
    float bottom = -1.0f;
    float top = 1.0f;
};

// The first argument is taken as the path whatever it looks like, so the options have to follow
// it.
bool ParseGraphOptions(const VaskTool::Args& args, SGraphOptions& o)
{
    if (args.empty())
        return false;
    o.path = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // These are tested before args is indexed, which keeps the reads inside the list. An
        // option without its value falls through to the last branch and fails the parse.
        const bool one = i + 1 < args.size();
        const bool two = i + 2 < args.size();
        if (a == "--width" && one && ParseGraphInt(args[i + 1], o.width)) {
            ++i;
        } else if (a == "--height" && one && ParseGraphInt(args[i + 1], o.height)) {
            ++i;
        } else if (a == "--from" && one && ParseGraphInt(args[i + 1], o.from)) {
            o.range = true;
            ++i;
        } else if (a == "--to" && one && ParseGraphInt(args[i + 1], o.to)) {
            o.range = true;
            ++i;
        } else if (a == "--mode" && one && ParseGraphInt(args[i + 1], o.mode)) {
            ++i;
        } else if (a == "--amplitude" && two && ToFloat(args[i + 1], o.bottom) && ToFloat(args[i + 2], o.top)) {
            i += 2;
        } else {
            return false;
        }
    }
    // Width and height start at 0, so this check also makes both options mandatory.
    return o.width > 0 && o.height > 0 && o.width <= 100000 && o.mode >= 0 && o.mode <= 5;
}

void PrintPoints(const char* name, int row, const Plot::SPoint* points, int count)
{
    std::printf("row %d %s:", row, name);
    for (int i = 0; i < count; ++i)
        std::printf(" %d,%d", points[i].x, points[i].y);
    std::printf("\n");
}

int GraphCurve(const VaskTool::Args& args)
{
    SGraphOptions o;
    if (!ParseGraphOptions(args, o)) {
        std::fprintf(stderr, "usage: vask-tool graph curve IN.wav --width W --height H [--from A --to B] "
                             "[--mode M] [--amplitude LO HI]\n");
        return 2;
    }
    auto file = std::make_shared<NAudio::CAFile>(1, wxString::FromUTF8(o.path));
    if (!file->IsValid()) {
        std::fprintf(stderr, "vask-tool: %s: not a readable audio file\n", o.path.c_str());
        return 1;
    }
    const int32_t frames = file->GetEndFrame();
    const SGraphRange view{o.range ? o.from : 0, o.range && o.to >= 0 ? o.to : frames};
    // One row per channel, but one for the single-channel modes, as the plot decides.
    const int rows = o.mode >= 3 ? 1 : file->GetChannelCount();
    Plot::CCurve curve(GraphCurveSpec(0, 5, 1, o.mode), file, rows);
    curve.SetView(view, o.bottom, o.top);
    curve.SetRowSize(o.width, o.height);
    curve.Compute();
    std::printf("frames: %d\nchannels: %d\nrows: %d\nview: %d %d\ncount: %d\n", frames, file->GetChannelCount(),
                curve.GetRows(), view.first, view.last, curve.Count());
    const bool envelope = o.mode == 1 || o.mode == 2;
    // Mode 2 prints a single envelope row whatever the curve's row count; the other modes print
    // each row.
    const int perRow = envelope ? o.mode == 2 ? 1 : curve.GetRows() : curve.GetRows();
    for (int r = 0; r < perRow; ++r) {
        if (envelope) {
            PrintPoints("low", r, curve.RowPoints(r), curve.Count() / 2);
            // An envelope row holds two runs, the low points from its start and the high points
            // from offset width. Count covers both, so a Count of 800 prints 400 of each.
            PrintPoints("high", r, curve.RowPoints(r) + o.width, curve.Count() / 2);
        } else {
            PrintPoints("points", r, curve.RowPoints(r), curve.Count());
        }
    }
    for (const auto& [name, rect] : {std::pair{"left", curve.GetLeftNoData()}, std::pair{"right", curve.GetRightNoData()}})
        std::printf("no data %s: %d %d %d %d\n", name, rect.x, rect.y, rect.width, rect.height);
    return 0;
}

VaskTool::CRegister graphCurve("graph curve",
                               "IN.wav --width W --height H [--from A --to B] [--mode M] [--amplitude LO HI]",
                               GraphCurve);

}  // namespace
