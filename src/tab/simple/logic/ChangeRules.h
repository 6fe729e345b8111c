#pragma once
// The one-page editor's value rules over the selected strokes: what the sample controls show
// when several strokes are selected (shared values, mixed marks, no values), and the texts
// of the change handling. No windows here.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace TabSimple {

// The parameters of one selected stroke the sample section reads.
struct SStrokeValues {
    double loopEnabled = 0.0;
    double shortLoopEnabled = 0.0;
    double loopXFadeShort = 0.0;
    double loopXFadeLengthLong = 0.0;
    double loopLengthLong = 0.0;
    double fadeInEnable = 0.0;
    double fadeOutEnable = 0.0;
    double fadeOutLength = 0.0;  // frames
    double loopDecay = 0.0;      // seconds
    double detune = 0.0;
};

struct SSampleSection {
    std::optional<bool> loop;  // none: mixed
    bool loopControlsOn = false;
    bool loopTuneOn = false;
    std::optional<int> loopXFade;  // none: no value
    std::optional<bool> fadeIn;    // none: mixed
    bool fadeOutToggleOn = false;
    std::optional<bool> fadeOut;     // the toggle's value; none: mixed or left as it is
    bool fadeOutMixed = false;       // the toggle shows the mixed mark
    bool fadeOutSpinOn = false;
    std::optional<double> fadeOutMs;  // none: no value
    std::optional<int> detune;        // none: no value
};

// The cross-fade percentage of one stroke: its short cross-fade when the short loop is on,
// else the long cross-fade as a whole percentage of the long loop.
int LoopXFadePercentOf(const SStrokeValues& stroke);

// selected: the selected strokes in selection order; sampleRate: the focused file's rate.
SSampleSection SampleSectionFor(const std::vector<SStrokeValues>& selected, double sampleRate);

// What the cross-fade spin shows for a percentage: with one zone selected the percentage, which
// becomes the kept one; with more zones the kept one.
int ShownLoopXFade(int percent, int selectedZones, int& kept);

// The key of a pitch in Hz: 69 plus the semitones from 440 Hz, rounded half away from zero;
// 0 for no pitch.
int RootKeyOfPitch(double hz);

// The focused stroke's gain as decibels.
double GainDb(double gain);

// The transfer button's label.
wxString TransferLabel(bool instrumentReady, bool userFileName);

// The folder and file texts from a shortened path; blankFolder: the file lies in a folder the
// user does not choose (temporary or the project's media folder).
struct SFileTexts {
    wxString folder;
    wxString file;
};
SFileTexts FileTextsFor(const wxString& shortPath, bool blankFolder, bool recording);
// Without a sample.
SFileTexts NoFileTexts(bool recording);
const wxString& BlankText();

// The help button's image pair {normal, hover} for the tooltip setting; "_2X" above scale 1.
std::pair<std::string, std::string> HelpButtonImages(bool tooltipsOn, double scale);

// The name field's warning for the instrument display's fit status (0 and 1: none).
wxString NameStatusText(int fitStatus);

}  // namespace TabSimple
