/*
 * Turns the values of the selected strokes into what the page's controls display, along with small
 * conversions and texts. SampleSectionFor does the main work: it asks Shared whether the strokes
 * agree on each parameter and leaves an optional empty where they don't. The functions keep no
 * state, apart from the constant blank text, and the caller's kept value in ShownLoopXFade.
 */
#include "src/tab/simple/logic/ChangeRules.h"

#include <cmath>
#include <cstdlib>

namespace TabSimple {

namespace {

// The value every stroke shares, or none.
template <class Get>
std::optional<double> Shared(const std::vector<SStrokeValues>& strokes, Get get)
{
    // An empty selection counts as no shared value. The comparison is exact, with no tolerance.
    if (strokes.empty())
        return std::nullopt;
    const double first = get(strokes.front());
    for (const SStrokeValues& stroke : strokes)
        if (get(stroke) != first)
            return std::nullopt;
    return first;
}

}  // namespace

int LoopXFadePercentOf(const SStrokeValues& stroke)
{
    if (stroke.shortLoopEnabled != 0.0)
        return int(stroke.loopXFadeShort);
    // Guards the division: a stroke without a long loop reports 0 percent.
    if (stroke.loopLengthLong == 0.0)
        return 0;
    // The fraction is cut off, not rounded: 333 frames of a 1000-frame loop give 33.
    return int(stroke.loopXFadeLengthLong / stroke.loopLengthLong * 100.0);
}

SSampleSection SampleSectionFor(const std::vector<SStrokeValues>& selected, double sampleRate)
{
    SSampleSection out;
    const auto loopShared = Shared(selected, [](const SStrokeValues& s) { return s.loopEnabled; });
    const bool loop = loopShared && *loopShared != 0.0;
    if (loopShared)
        out.loop = *loopShared != 0.0;
    out.loopControlsOn = loop;
    // Loop can be true only with at least one stroke, so this means exactly one.
    out.loopTuneOn = loop && selected.size() <= 1;

    // Cross-fade.
    const auto shortShared = Shared(selected, [](const SStrokeValues& s) { return s.shortLoopEnabled; });
    // Short cross-fades must match exactly. Otherwise, mixed short-loop flags included,
    // percentages are compared.
    if (shortShared && *shortShared != 0.0) {
        if (const auto xfade = Shared(selected, [](const SStrokeValues& s) { return s.loopXFadeShort; }))
            out.loopXFade = int(*xfade);
    } else if (!selected.empty()) {
        // Each stroke is compared with the first, with a tolerance of 1 for the truncation: 33 and
        // 34 show 33, while 33 and 35 show no value.
        const int reference = LoopXFadePercentOf(selected.front());
        bool agree = true;
        for (const SStrokeValues& stroke : selected)
            if (std::abs(LoopXFadePercentOf(stroke) - reference) > 1)
                agree = false;
        if (agree)
            out.loopXFade = reference;
    }

    if (const auto fadeIn = Shared(selected, [](const SStrokeValues& s) { return s.fadeInEnable; }))
        out.fadeIn = *fadeIn != 0.0;

    // Fade-out toggle and spin.
    const auto fadeOut = Shared(selected, [](const SStrokeValues& s) { return s.fadeOutEnable; });
    // With mixed loop flags the toggle is off, since fade-out means a decay time for looped
    // strokes and a length in frames for the others.
    out.fadeOutToggleOn = loopShared.has_value();
    if (fadeOut) {
        out.fadeOut = *fadeOut != 0.0;
        out.fadeOutSpinOn = loopShared.has_value() && *fadeOut != 0.0;
    } else {
        out.fadeOutMixed = loopShared.has_value();
    }
    if (fadeOut) {
        if (loop) {
            // Seconds to milliseconds: 0.25 becomes 250.
            if (const auto decay = Shared(selected, [](const SStrokeValues& s) { return s.loopDecay; }))
                out.fadeOutMs = *decay * 1000.0;
        } else if (sampleRate > 0.0) {
            // Frames to milliseconds: 4410 frames at 44100 Hz give 100. Mixed loop flags also end
            // up here.
            if (const auto length = Shared(selected, [](const SStrokeValues& s) { return s.fadeOutLength; }))
                out.fadeOutMs = *length * 1000.0 / sampleRate;
        }
    }

    if (const auto detune = Shared(selected, [](const SStrokeValues& s) { return s.detune; }))
        out.detune = int(*detune);
    return out;
}

int ShownLoopXFade(int percent, int selectedZones, int& kept)
{
    // With several zones the percentage is ignored and kept is not overwritten.
    if (selectedZones > 1)
        return kept;
    kept = percent;
    return percent;
}

int RootKeyOfPitch(double hz)
{
    if (hz <= 0.0)
        return 0;
    // 880 Hz is 12 semitones above 440 Hz and gives 81.
    return 69 + int(std::lround(12.0 * std::log2(hz / 440.0)));
}

double GainDb(double gain)
{
    // A gain of 1 gives 0 dB, 0.5 about -6.02 dB.
    return 20.0 * std::log10(gain);
}

wxString TransferLabel(bool instrumentReady, bool userFileName)
{
    if (instrumentReady)
        return userFileName ? wxS("SAVE & TRANSFER TO VASK") : wxS("GENERATE & TRANSFER TO VASK");
    return userFileName ? wxS("SAVE") : wxS("GENERATE");
}

const wxString& BlankText()
{
    static const wxString blanks(wxS(' '), 20);
    return blanks;
}

SFileTexts FileTextsFor(const wxString& shortPath, bool blankFolder, bool recording)
{
    SFileTexts out;
    // Either slash ends the folder, which keeps it: "a/b.wav" splits into "a/" and "b.wav".
    const size_t cut = shortPath.find_last_of(wxS("/\\"));
    if (cut == wxString::npos) {
        out.folder = BlankText();
        out.file = shortPath;
        return out;
    }
    out.folder = blankFolder ? BlankText() : shortPath.substr(0, cut + 1);
    out.file = recording ? BlankText() : shortPath.substr(cut + 1);
    return out;
}

SFileTexts NoFileTexts(bool recording)
{
    return {BlankText(), recording ? BlankText() : wxString(wxS("No Audio File Opened"))};
}

std::pair<std::string, std::string> HelpButtonImages(bool tooltipsOn, double scale)
{
    std::string on = tooltipsOn ? "PNG_BTN_TOOLTIP_ENABLE_ON" : "PNG_BTN_TOOLTIP_DISABLE_ON";
    std::string off = tooltipsOn ? "PNG_BTN_TOOLTIP_ENABLE_OFF" : "PNG_BTN_TOOLTIP_DISABLE_OFF";
    if (scale > 1.0) {
        on += "_2X";
        off += "_2X";
    }
    // The off image comes first, as the normal state.
    return {off, on};
}

wxString NameStatusText(int fitStatus)
{
    // 2 is the length warning; higher values show the error text.
    if (fitStatus < 2)
        return wxString();
    return fitStatus == 2 ? wxS("Name is too long for Vask display") : wxS("NameMonitor error");
}

}  // namespace TabSimple
