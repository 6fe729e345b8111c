// "vask-tool spin format|step" and "vask-tool note": the unit-aware spin control's text and
// next value, and the note control's answer to a typed text, through their value classes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/framework/NoteNames.h"
#include "tools/vask-tool/Command.h"
#include "widgets/logic/NoteEntry.h"
#include "widgets/logic/SpinCustomValue.h"

namespace {

// The text counts as a number only when strtod used it to its last character: "1e3" passes, "12x"
// and an empty text fail. The isfinite test refuses "inf", "nan" and an overflow such as "1e999".
// The value is overwritten even on failure, so callers look at the result first.
bool ReadNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// Goes through double, so "12.0" and "1e3" pass as 12 and 1000 while "1.5" fails. The limit of 1e9
// keeps the cast inside int; on failure the caller's value is untouched.
bool ReadInt(const std::string& text, int& value)
{
    double number = 0.0;
    if (!ReadNumber(text, number) || number != std::trunc(number) || std::abs(number) > 1e9)
        return false;
    value = static_cast<int>(number);
    return true;
}

int SpinFormat(const VaskTool::Args& args)
{
    int kind = 0;
    double value = 0.0;
    int mark = 0;
    const bool noValue = args.size() == 4 && args[2] == "--novalue";
    // The size test comes first, so args[0] and args[1] exist when they are parsed; args[3] is
    // parsed only in the four-word form.
    if ((args.size() != 2 && !noValue) || !ReadInt(args[0], kind) || !ReadNumber(args[1], value) ||
        (noValue && !ReadInt(args[3], mark))) {
        std::fprintf(stderr, "usage: spin format KIND VALUE [--novalue MARK]\n");
        return 2;
    }
    const wxString text = Widgets::CSpinCustomValue::FormatValue(kind, value, noValue, mark);
    std::printf("%s\n", text.utf8_str().data());
    return 0;
}

// Limits wide enough for every unit unless given.
int SpinStep(const VaskTool::Args& args)
{
    Widgets::CSpinCustomValue spin;
    int kind = 0;
    double value = 0.0;
    double step = 0.0;
    double min = -1e9;
    double max = 1e9;
    bool ok = args.size() >= 4 && ReadInt(args[0], kind) && ReadNumber(args[1], value) && ReadNumber(args[2], step) &&
              (args[3] == "up" || args[3] == "down");
    // Options come in pairs: a name without a value fails, and a repeated option overrides the
    // earlier one.
    for (size_t i = 4; ok && i < args.size(); i += 2) {
        ok = i + 1 < args.size() && ((args[i] == "--min" && ReadNumber(args[i + 1], min)) ||
                                     (args[i] == "--max" && ReadNumber(args[i + 1], max)));
    }
    if (!ok || min > max) {
        std::fprintf(stderr, "usage: spin step KIND VALUE STEP up|down [--min X] [--max Y]\n");
        return 2;
    }
    spin.Setup(kind, min, max, step, false, 0);
    spin.SetValue(value);
    const bool stepped = args[3] == "up" ? spin.Increment() : spin.Decrement();
    // Ten significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. A step that was not
    // taken still exits 0 and adds a third column.
    std::printf("%.10g\t%s%s\n", spin.m_value, spin.FormatValue().utf8_str().data(), stepped ? "" : "\t(no step)");
    return 0;
}

int Note(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: note TEXT\n");
        return 2;
    }
    int note = 0;
    const wxString text = wxString::FromUTF8(args[0].c_str());
    // "waiting" and "rejected" are valid answers to the typed text, so they exit 0; only a parsed
    // note goes on to the range test.
    switch (Widgets::CNoteEntry::ParseTyped(text, note)) {
    case Widgets::CNoteEntry::EParse::kWaiting:
        std::printf("waiting\n");
        return 0;
    case Widgets::CNoteEntry::EParse::kNotANote:
        std::printf("rejected\n");
        return 0;
    case Widgets::CNoteEntry::EParse::kNote:
        break;
    }
    // The range of the process's limits, the standard one in the tool.
    Widgets::CNoteEntry entry;
    // A well-formed note outside the limits gives the same word as a text that is no note.
    if (!entry.SelectNote(note).m_inRange) {
        std::printf("rejected\n");
        return 0;
    }
    std::printf("%d %s\n", note, NoteNameFromNumber(note).utf8_str().data());
    return 0;
}

// The constructors register before main() runs. The dispatcher strips the matched words, so
// args[0] is KIND here, not "spin".
VaskTool::CRegister spinFormat("spin format", "KIND VALUE [--novalue MARK]", SpinFormat);
VaskTool::CRegister spinStep("spin step", "KIND VALUE STEP up|down [--min X] [--max Y]", SpinStep);
VaskTool::CRegister note("note", "TEXT", Note);

}  // namespace
