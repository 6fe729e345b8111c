// The loop cycle helper on a project stroke over a sine WAV at 44.1 kHz (root key 60).

#include <gtest/gtest.h>

#include <cmath>

#include "SineProject.h"
#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/LoopSearch.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "project/ProjectManager.h"

using namespace NAudio;
using VaskTest::SSineProject;

namespace {

// About 168.56 frames, as key 60 is nine semitones below 440 Hz, near 261.63 Hz. The test sine has
// a period near 100 frames, so results based on the root key and on the measured pitch cannot be
// confused.
const double kRootPeriod = 44100.0 / (440.0 * std::pow(2.0, -9.0 / 12.0));  // key 60, source frames

// Stands in for the user's dialogs: a message box is stored and answered with wxOK at once, and
// the file and folder choosers answer as cancelled.
class CRecordingPrompt : public Kivo::IUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        m_boxes.push_back({text, title, style});
        return wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
    struct SBox {
        wxString text, title;
        long style;
    };
    std::vector<SBox> m_boxes;
};

}  // namespace

TEST(LoopCycleHelper, ShortLoopAtThePlaybackRate)
{
    struct SCase {
        double shortLoop;
        int frames;
        double ratio;
    };
    // The length is converted to 35002 Hz and rounded to whole frames, and the ratio is the exact
    // length over the rounded one. A length of 1.0 becomes 0.794 frames, rounds to 1 and keeps
    // 0.794 as its ratio. Where rounding gives 0 frames the ratio is 1.0, which avoids a division
    // by zero.
    const SCase cases[] = {
        {100.3, 80, 100.3 * 35002.0 / 44100.0 / 80.0},  // 79.607 frames, about -8.5 cents
        {0.6, 0, 1.0},                                   // 0.476 frames: nothing to tune
        {0.0, 0, 1.0},
        {1.0, 1, 35002.0 / 44100.0},
    };
    SSineProject p;
    for (const SCase& c : cases) {
        p.Set(Project::kStrokeLoopLengthShort, c.shortLoop);
        LoopCycleHelper h(p.project, p.Stroke());
        // No case expects -1, so a call that leaves the output unwritten fails the check.
        int32_t frames = -1;
        const double ratio = h.ShortLoopFramesAtPlaybackRate(&frames);
        EXPECT_EQ(frames, c.frames) << c.shortLoop;
        EXPECT_NEAR(ratio, c.ratio, 1e-12) << c.shortLoop;
        // Cents come from a logarithm, so a ratio of 0 for an empty loop would not be finite.
        EXPECT_TRUE(std::isfinite(FrequencyRatioToCents(ratio)));
        EXPECT_DOUBLE_EQ(h.ShortLoopFramesAtPlaybackRate(), ratio);
    }
    p.Set(Project::kStrokeLoopLengthShort, 100.3);
    LoopCycleHelper h(p.project, p.Stroke());
    EXPECT_NEAR(FrequencyRatioToCents(h.ShortLoopFramesAtPlaybackRate()), -8.51, 0.01);
    EXPECT_NEAR(h.ShortLoopFramesAtRate(35002.0), 79.607, 0.001);
    // 441 frames at 44100 Hz last 10 ms, which is 10 frames at 1000 Hz.
    EXPECT_DOUBLE_EQ(h.ConvertToRate(441.0, 1000.0), 10.0);
}

TEST(LoopCycleHelper, WholeCycleChangesAndScaling)
{
    struct SCase {
        double before;
        const char* op;
        double arg;
        double after;
    };
    // For "adjust" the argument is a number of cycles at 441 Hz, 100 frames each: 300 frames are
    // three cycles, and -2 leaves one. For "scale" it is in cents, so 1200 doubles the length. A
    // zero length becomes one root period and the argument is not applied on top.
    const SCase cases[] = {
        {300.0, "adjust", -3, 300.0},  // no cycle would remain: unchanged
        {300.0, "adjust", -2, 100.0},
        {300.0, "adjust", 1, 400.0},
        {40.0, "adjust", 1, 80.0},  // 0.4 cycles rounds to none: counted as one
        {0.0, "adjust", 1, kRootPeriod},
        {0.0, "scale", 5, kRootPeriod},
        {100.0, "scale", 1200, 200.0},
        {100.0, "scale", -1200, 50.0},
        {123.0, "reset", 0, kRootPeriod},
    };
    SSineProject p;
    for (const SCase& c : cases) {
        p.Set(Project::kStrokeLoopLengthShort, c.before);
        LoopCycleHelper h(p.project, p.Stroke());
        const std::string op = c.op;
        if (op == "adjust")
            h.AdjustShortLoopCycles(441.0, int(c.arg));
        else if (op == "scale")
            h.ScaleShortLoop(c.arg);
        else
            h.ResetShortLoopToCycle();
        EXPECT_NEAR(p.Get(Project::kStrokeLoopLengthShort), c.after, 1e-9) << op << " " << c.before;
        // A changed length sends exactly one notification and an unchanged one sends none. The Set
        // above is not counted, otherwise the first case could not expect 0.
        EXPECT_EQ(p.views.Take(), c.before == c.after ? 0u : 1u) << op << " " << c.before;
    }
}

// The project keeps the mode within 0 .. 2, so the 440 Hz of other modes is never reached.
TEST(LoopCycleHelper, LoopPitchByMode)
{
    SSineProject p;  // 441 Hz
    const double root = 440.0 * std::pow(2.0, -9.0 / 12.0);
    // Modes 0 and 2 follow the root key, and mode 1 follows the pitch measured in the audio. Mode
    // 1 stands last so that the checks after the loop run with it still set.
    const std::pair<int, double> cases[] = {{0, root}, {2, root}, {1, 441.0}};
    for (const auto& [mode, pitch] : cases) {
        p.Set(Project::kStrokeShortLoopUsesPitch, mode);
        LoopCycleHelper h(p.project, p.Stroke());
        EXPECT_NEAR(h.GetLoopPitch(), pitch, 0.05) << mode;
    }
    LoopCycleHelper h(p.project, p.Stroke());
    // The root frequency stays that of the key even in mode 1, where the loop pitch is the
    // measured one.
    EXPECT_NEAR(h.GetRootFrequency(), root, 1e-9);
    EXPECT_GT(h.GetPitchConfidence(), 0.85f);
}

// A silent stroke has no estimate ({0, 0}): the loop follows the root key, and a fit stays
// finite.
TEST(LoopCycleHelper, NoEstimateFallsBackToTheRootFrequency)
{
    SSineProject p(0.0);
    p.Set(Project::kStrokeShortLoopUsesPitch, 1);
    p.Set(Project::kStrokeLoopLengthShort, 1000.0);
    LoopCycleHelper h(p.project, p.Stroke());
    // An assertion that stops the test, because the checks below mean nothing if a pitch was
    // found.
    ASSERT_EQ(h.GetEstimatedPitch(), 0.0);
    EXPECT_DOUBLE_EQ(h.GetLoopPitch(), h.GetRootFrequency());
    h.FitLoopToCycles(false);
    const double s = p.Get(Project::kStrokeLoopLengthShort);
    EXPECT_TRUE(std::isfinite(s));
    // 1000 / 168.56 is 5.93, which rounds to 6 cycles or about 1011.4 frames. The 2 % margin is
    // some 20 frames, far less than one cycle.
    EXPECT_NEAR(s, 6 * kRootPeriod, 0.02 * s);  // 1000 frames are about 6 root cycles
}

TEST(LoopCycleHelper, FitToMeasuredCycles)
{
    // The argument is the sine's period in source frames, here 100.227, so a fitted length differs
    // visibly from the round 1000 set below.
    SSineProject p(44100.0 / 440.0);

    p.Set(Project::kStrokeShortLoopUsesPitch, 0);
    p.Set(Project::kStrokeLoopLengthShort, 1000.0);
    LoopCycleHelper(p.project, p.Stroke()).FitLoopToCycles(true);  // mode 0: nothing
    EXPECT_EQ(p.Get(Project::kStrokeLoopLengthShort), 1000.0);
    EXPECT_EQ(p.views.Take(), 0u);

    // The estimate (about 440 Hz): ten measured cycles of 100.227 frames.
    p.Set(Project::kStrokeShortLoopUsesPitch, 1);
    // 1000 / 100.227 is 9.98, so ten cycles are fitted and the length becomes about 1002.27. The
    // tolerance of 0.1 rules out a length left at 1000.
    LoopCycleHelper(p.project, p.Stroke()).FitLoopToCycles(true);
    EXPECT_NEAR(p.Get(Project::kStrokeLoopLengthShort), 10 * 44100.0 / 440.0, 0.1);
    EXPECT_EQ(p.views.Take(), 1u);
}

TEST(LoopCycleHelper, AFitPastTheEndRevertsToOneRootPeriodAfterItsMessage)
{
    SSineProject p(44100.0 / 440.0);
    CRecordingPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> install(prompt);
    p.Set(Project::kStrokeShortLoopUsesPitch, 1);
    p.Set(Project::kStrokeLoopLengthShort, 1000.0);
    // Ten cycles from 10020 would end near 11022, beyond this end, so the fit cannot be accepted.
    p.Set(Project::kStrokeEnd, 10900.0);  // the loop starts at 10020

    // With false a failed fit is silent and keeps the length. The same state is then tried with
    // true, which shows the message and stores the root period.
    LoopCycleHelper(p.project, p.Stroke()).FitLoopToCycles(false);
    EXPECT_EQ(p.Get(Project::kStrokeLoopLengthShort), 1000.0);
    EXPECT_TRUE(prompt.m_boxes.empty());

    LoopCycleHelper(p.project, p.Stroke()).FitLoopToCycles(true);
    ASSERT_EQ(prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_boxes[0].text, "Could not determine cycle time!\nReverted to nominal loop length...");
    EXPECT_EQ(prompt.m_boxes[0].title, "Message");
    EXPECT_TRUE(prompt.m_boxes[0].style & wxOK);
    EXPECT_NEAR(p.Get(Project::kStrokeLoopLengthShort), kRootPeriod, 1e-9);
}

TEST(LoopCycleHelper, SnapshotOfTheMarkers)
{
    SSineProject p;
    // About 12.6 source frames. The helper's members count frames at 35002 Hz, while the project
    // stores source frames.
    p.Set(Project::kStrokeLoopLengthShort, 10.0 * 44100.0 / 35002.0);  // 10 frames at 35002 Hz
    // A percentage of the short loop: 25 % of 10 frames is 2.5, which has to round up to 3 and not
    // be cut to 2.
    p.Set(Project::kStrokeLoopXFadeShort, 25);
    p.Set(Project::kStrokeStop, 60000.0);
    LoopCycleHelper looped(p.project, p.Stroke());
    EXPECT_TRUE(looped.IsLoopEnabled());
    EXPECT_EQ(looped.m_loopLengthShort, 10);
    EXPECT_EQ(looped.m_loopXFadeShort, 3);  // (int)(250 / 100.0 + 0.5)
    EXPECT_EQ(looped.GetLoopOrStop(), looped.m_loopStart);
    // 10020 source frames are about 7952.8 at 35002 Hz. Half a frame of tolerance allows for
    // rounding to a whole frame and nothing more.
    EXPECT_NEAR(looped.m_loopStart, 10020.0 * 35002.0 / 44100.0, 0.5);
    EXPECT_NEAR(looped.GetStop(), 60000.0 * 35002.0 / 44100.0, 0.5);
    EXPECT_EQ(looped.m_begin, 0);

    p.Set(Project::kStrokeLoopEnabled, 0.0);
    // Built after the loop is switched off, so it starts from the new setting. Without a loop,
    // GetLoopOrStop gives the stop marker in place of the loop start.
    LoopCycleHelper plain(p.project, p.Stroke());
    EXPECT_FALSE(plain.IsLoopEnabled());
    EXPECT_EQ(plain.GetLoopOrStop(), plain.GetStop());
}

// Each setter writes one parameter in source frames, as one change notification; the loop
// setters go through the marker rules (the secondary start follows a loop start set below it).
TEST(LoopCycleHelper, SettersWriteSourceFrames)
{
    SSineProject p;
    // Chosen to lie above the new loop start: frame 5000 at 35002 Hz is about 6299.6 in source
    // frames, so the secondary start has to be pulled down from 8000.
    p.Set(Project::kStrokeStartSecondary, 8000.0);
    // Longer than the loop set below, whose 2000 frames are about 2520 source frames. The
    // crossfade therefore has to shrink to the loop length.
    p.Set(Project::kStrokeLoopXFadeLengthLong, 5000.0);
    LoopCycleHelper h(p.project, p.Stroke());
    // Expected values come from the stroke's own conversions, so they can be compared as exact
    // doubles.
    const std::shared_ptr<CAStroke> audio = GetAudioStroke(p.project, p.Stroke());

    h.SetLoopStart(5000);
    EXPECT_DOUBLE_EQ(p.Get(Project::kStrokeLoopStart), audio->ToSourcePos(5000));
    EXPECT_DOUBLE_EQ(p.Get(Project::kStrokeStartSecondary), audio->ToSourcePos(5000));
    // Two parameters have changed, yet the views hear of it once.
    EXPECT_EQ(p.views.Take(), 1u);

    h.SetLoopLength(2000);
    EXPECT_DOUBLE_EQ(p.Get(Project::kStrokeLoopLengthLong), audio->FramesToLength(2000));
    EXPECT_DOUBLE_EQ(p.Get(Project::kStrokeLoopXFadeLengthLong), audio->FramesToLength(2000));
    EXPECT_EQ(p.views.Take(), 1u);

    h.SetStop(30000);
    EXPECT_DOUBLE_EQ(p.Get(Project::kStrokeStop), audio->ToSourcePos(30000));
    EXPECT_EQ(p.views.Take(), 1u);

    h.SetLoopXFade(300);
    EXPECT_DOUBLE_EQ(p.Get(Project::kStrokeLoopXFadeLengthLong), audio->FramesToLength(300));
    EXPECT_EQ(p.views.Take(), 1u);
    h.SetFadeOutLength(700);
    EXPECT_DOUBLE_EQ(p.Get(Project::kStrokeFadeOutLength), audio->FramesToLength(700));
    EXPECT_EQ(p.views.Take(), 1u);
}

// The forms without a project work on the project manager's current project.
TEST(LoopCycleHelper, CurrentProjectForms)
{
    VaskTest::CScratchDir dir;
    // Held by pointer so that the test can destroy the manager midway and go on without a current
    // project.
    auto manager = std::make_unique<Project::CProjectManager>(nullptr);
    Project::CProject& project = manager->GetProject();
    const auto wav = dir / "a.wav";
    std::vector<int32_t> pcm(44100);
    // One period is 100 frames, thus 441 Hz. The amplitude is just under half of the 24-bit range,
    // so nothing clips.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int32_t(std::lround(4000000.0 * std::sin(2.0 * M_PI * double(i) / 100.0)));
    VaskTest::WriteWav(wav, pcm, 1, 24, 44100);
    const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
    const int id = project.CreateStroke(media, 0.5, 60, 0, 0.0, 44100.0, -1.0, -1.0, true, 10020.0, 20000.0, true,
                                        Project::ESearch::kUp, true);
    Project::CStroke& stroke = *project.GetStroke(id);

    LoopCycleHelper byStroke(stroke);
    LoopCycleHelper byAudio(GetAudioStroke(project, stroke));
    EXPECT_EQ(byStroke.m_loopStart, byAudio.m_loopStart);
    EXPECT_EQ(byStroke.GetStop(), byAudio.GetStop());
    byAudio.SetStop(30000);
    // The write made through the helper built from audio alone has to reach the project's own
    // stroke.
    EXPECT_DOUBLE_EQ(stroke.GetNumber(Project::kStrokeStop), GetAudioStroke(project, stroke)->ToSourcePos(30000));
    EXPECT_NEAR(FindShortLoopLength(stroke, 10, 441.0).GetLength(), 1000.0, 0.1);
    const std::shared_ptr<CAStroke> audio = GetAudioStroke(project, stroke);
    // `stroke` refers into the manager's project and must not be used after the reset. The copy
    // and the shared audio are taken beforehand to outlive it.
    Project::CStroke orphan(stroke);
    manager.reset();

    // No current project: no stroke to work on, every question answers, nothing is written.
    EXPECT_TRUE(FindShortLoopLength(orphan, 10, 441.0).IsPastEnd());
    // Kept to prove at the end that none of the setters below wrote to the orphan.
    const double stop = orphan.GetNumber(Project::kStrokeStop);
    LoopCycleHelper withoutProject(audio);
    LoopCycleHelper withoutProjectByStroke(orphan);
    LoopCycleHelper withoutAudio(std::shared_ptr<CAStroke>{});
    // Three ways to lack something: audio without a project, a stroke without a project, and no
    // audio at all. Each must accept every call, and 1.0 is the ratio that changes no pitch.
    for (LoopCycleHelper* h : {&withoutProject, &withoutProjectByStroke, &withoutAudio}) {
        EXPECT_EQ(h->GetStop(), 0);
        EXPECT_EQ(h->GetLoopOrStop(), 0);
        h->SetStop(1000);
        h->SetLoopLength(500);
        h->ScaleShortLoop(10.0);
        h->AdjustShortLoopCycles(441.0, 1);
        h->ResetShortLoopToCycle();
        h->FitLoopToCycles(true);
        EXPECT_EQ(h->ShortLoopFramesAtPlaybackRate(), 1.0);
    }
    // Without audio there is no root key and no source rate to convert from, so both answers are
    // 0.
    EXPECT_EQ(withoutAudio.GetRootFrequency(), 0.0);
    EXPECT_EQ(withoutAudio.ConvertToRate(441.0, 1000.0), 0.0);
    EXPECT_EQ(orphan.GetNumber(Project::kStrokeStop), stop);
}
