// vask-tool graph labels --rate R --from A --to B [--yscale S --gain G]: the time labels
// and the amplitude labels the graph places for that view and scale.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/panel/graph/core/AxisLabels.h"
#include "tools/vask-tool/Command.h"

namespace {

// Turns a frame range and a rate into time labels, and a scale with its gain into amplitude
// labels, and prints both lists. GraphLabels has ParseLabels fill and check SLabelOptions, then
// passes the values to the Plot label functions. Bad arguments print the usage text and return 2.
bool ToLabelNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

struct SLabelOptions {
    double rate = 0.0;
    double from = 0.0;
    double to = 0.0;
    double yScale = 2.1;
    double gain = 1.0;
    // Frame 0 is a valid value, so whether --from and --to were given is tracked apart from the
    // numbers.
    bool haveFrom = false;
    bool haveTo = false;
};

bool ParseLabels(const VaskTool::Args& args, SLabelOptions& o)
{
    // Arguments are read in pairs. A lone last word is not looked at here; the even-count test in
    // the final return refuses it.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& a = args[i];
        double v = 0.0;
        if (!ToLabelNumber(args[i + 1], v))
            return false;
        if (a == "--rate")
            o.rate = v;
        else if (a == "--from")
            o.from = v, o.haveFrom = true;
        else if (a == "--to")
            o.to = v, o.haveTo = true;
        else if (a == "--yscale")
            o.yScale = v;
        else if (a == "--gain")
            o.gain = v;
        else
            return false;
    }
    // NaN fails these comparisons and infinities lie outside them, so the casts to int32_t in
    // GraphLabels only meet values that fit. A fraction passes and is cut there: 10.7 becomes 10.
    const bool frames = o.from >= INT32_MIN && o.from <= INT32_MAX && o.to >= INT32_MIN && o.to <= INT32_MAX;
    return args.size() % 2 == 0 && o.haveFrom && o.haveTo && frames && o.rate > 0.0 && o.yScale > 0.0 &&
           o.gain > 0.0;
}

int GraphLabels(const VaskTool::Args& args)
{
    SLabelOptions o;
    if (!ParseLabels(args, o)) {
        std::fprintf(stderr, "usage: vask-tool graph labels --rate R --from A --to B [--yscale S --gain G]\n");
        return 2;
    }
    const Plot::STimeLabels time = Plot::MakeTimeLabels(o.rate, {int32_t(o.from), int32_t(o.to)});
    std::printf("tick spacing: %g\n", time.tickSpacing);
    for (const Plot::STimeLabel& label : time.labels)
        std::printf("time %d\t%s\n", label.frame, label.text.utf8_str().data());
    // Half the scale times the gain bounds the axis on both sides; the defaults 2.1 and 1.0 give
    // -1.05 to 1.05.
    const float high = float(o.yScale * 0.5 * o.gain);
    for (const Plot::SAmplitudeLabel& label : Plot::MakeAmplitudeLabels(o.yScale, -high, high, true))
        std::printf("amplitude %g\t%s\n", double(label.value), label.text.utf8_str().data());
    return 0;
}

VaskTool::CRegister graphLabels("graph labels", "--rate R --from A --to B [--yscale S --gain G]", GraphLabels);

}  // namespace
