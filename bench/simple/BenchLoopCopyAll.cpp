// The one-page editor's loop copy to all samples over a full zone of 16 samples on every
// key of the range (the most strokes a project takes) against the same writes made without the page: per
// stroke the fade-out switch and loop decay, one marker commit through TabSimple::CMarkerEdit and the loop-decay flag, then the
// instrument's flag, all in one change scope (aim <= 1.1x). Before every round the focused
// stroke's loop moves, so that each copy writes every stroke. Checks: one change notification
// per copy, and every other stroke carries the focused stroke's loop offset afterwards.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include "audio/ThumbFileCache.h"
#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/Limits.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/Theme.h"

namespace {

using namespace Project;

constexpr int kRounds = 9;
// Both end keys count, hence the + 1: a range of 21 to 108 would give 88 zones. BenchLoopCopy adds
// z to kLowKey, so its last zone falls on kHighKey.
constexpr int kZones = CLimits::kHighKey - CLimits::kLowKey + 1;
constexpr int kStrokesPerZone = CLimits::kMaxStrokesPerZone;

// Does nothing but count OnSync calls. BenchLoopCopy compares m_syncs before and after a copy, so
// the total since the start doesn't matter.
class CCountingView : public IView {
public:
    void OnSync(CProject&, const CSyncInfo&) override { ++m_syncs; }
    void OnProjectOpen(CProject&) override {}
    void OnProjectClose(CProject&) override {}
    int m_syncs = 0;
};

// The per-stroke loop-decay flag and the instrument's flag both come from this test, and any
// nonzero value counts as on.
bool BothOn(const CStroke& stroke)
{
    return stroke.GetNumber(kStrokeFadeOutEnable) != 0.0 && stroke.GetNumber(kStrokeLoopEnabled) != 0.0;
}

// The same writes as the page's loop copy, made directly.
void CopyLoopWithoutThePage(CProject& project)
{
    CStroke& focused = *project.GetFocusStroke();
    // The page's current cross-fade is the focused stroke's once the page shows it.
    const TabSimple::SMarkers source(focused, 0, TabSimple::LoopXFadePercentOf(focused));
    // Kept relative to the stroke's start, so that each target gets the loop at the same distance
    // from its own start, wherever that lies.
    const double offset = source.GetLoopStart() - source.GetStart();
    const bool fadeOut = focused.GetNumber(kStrokeFadeOutEnable) != 0.0;
    const double decay = focused.GetNumber(kStrokeLoopDecay);
    // The focused stroke is left out by id. The pointers refer to strokes the project holds, so no
    // stroke may be removed while this list is in use.
    std::vector<CStroke*> others;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd(); ++stroke)
            if ((*stroke)->GetId() != focused.GetId())
                others.push_back(&**stroke);
    // Stays open until the function returns, so the stroke writes and the instrument's flag at the
    // end share one change scope.
    CSyncScope scope(project);
    for (CStroke* stroke : others) {
        project.SetStrokeParamValue(*stroke, kStrokeFadeOutEnable, CParamValue::Flag(fadeOut));
        project.SetStrokeParamValue(*stroke, kStrokeLoopDecay, CParamValue::Real(decay));
        {
            const CMediaFile* media = project.GetMediaFile(stroke->GetInt(kStrokeFileID));
            // The inner braces end this edit's lifetime before BothOn reads the stroke below.
            TabSimple::CMarkerEdit edit(
                project, *stroke,
                NAudio::GetThumbFileCache().GetThumbFile(uint32_t(stroke->GetInt(kStrokeFileID)), media->GetFullName()),
                false, false, 0, source.GetXFadePercent());
            // With a source offset of 21687 frames, a stroke starting at 0 gets its loop at 21687
            // and one starting at 100 gets it at 21787. The end then follows from the same start
            // plus the source's loop length.
            const double start = edit.Markers().GetStart() + offset;
            edit.SetLoopOn(source.IsLoopOn());
            edit.SetLoopStart(start);
            edit.SetEnd(start + source.GetLoopLength());
            edit.SetXFadePercent(source.GetXFadePercent());
        }
        // Must come after the fade-out switch and the marker edit, because BothOn reads the
        // stroke's current values rather than the source's.
        project.SetStrokeParamValue(*stroke, kStrokeLoopDecayEnabled, CParamValue::Flag(BothOn(*stroke)));
    }
    // Looks at the focused stroke too, unlike the loop above. Both loop conditions test any, so
    // the search ends at the first stroke with both switches on.
    bool any = false;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd() && !any; ++zone)
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd() && !any; ++stroke)
            any = BothOn(**stroke);
    project.SetInstrumentParamValue(kInstLoopDecayEnabled, CParamValue::Flag(any));
}

void BenchLoopCopy(wxFrame* frame, const wxString& wav)
{
    CCountingView view;
    CProjectManager manager(&view);
    CProject& project = manager.GetProject();
    const int media = project.AddMediaFile(CMediaFile(wav));
    Bench::Check(media >= 0, "the recording is a media file");
    const double n = 44100.0;
    // -1 means no stroke yet; the first one created becomes the source of every copy.
    int32_t focusId = -1;
    for (int z = 0; z < kZones; ++z)
        for (int s = 0; s < kStrokesPerZone; ++s) {
            const int id = project.CreateStroke(media, 0.5, CLimits::kLowKey + z, 0, 0.0, n, 0.0, n, true, n / 2.0, n / 4.0,
                                                true, ESearch::kUp, true);
            if (focusId < 0)
                focusId = id;
        }
    int strokes = 0;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        strokes += (*zone)->GetStrokeCount();
    Bench::Check(project.GetZoneCount() == kZones && strokes == kZones * kStrokesPerZone,
                 std::to_string(kZones) + " zones of " + std::to_string(kStrokesPerZone) + " strokes (" + std::to_string(project.GetZoneCount()) + " zones, " +
                     std::to_string(strokes) + " strokes)");
    project.FocusStroke(focusId, false);
    // BothOn needs this switch as well as the loop one.
    project.SetStrokeParamValue(focusId, kStrokeFadeOutEnable, CParamValue::Flag(true));

    auto* page = new CTabSimple;
    page->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);

    // Each round starts from a moved loop of the focused stroke, so that every stroke is written.
    int round = 0;
    // Both sides call this before timing, so neither copies a loop that the previous copy has
    // already put in place.
    auto moveSource = [&] {
        ++round;
        CStroke& focused = *project.GetStroke(focusId);
        // Snapping is off here, and the edit is committed explicitly before the decay is written.
        TabSimple::CMarkerEdit edit(project, focused, NAudio::GetThumbFileCache().GetThumbFile(uint32_t(media), wav),
                                    true, false, 1, TabSimple::LoopXFadePercentOf(focused));
        // Call 1 gives 22050 - 400 + 37 = 21687, call 19 gives 22353 and call 20 wraps to 21650.
        // The length has its own cycle of 7, from 11025 to 11091 frames, so a start and length
        // pair comes back only after 140 calls.
        const double start = n / 2.0 - 400.0 + 37.0 * (round % 20);
        edit.SetLoopStart(start);
        edit.SetEnd(start + n / 4.0 + 11.0 * (round % 7));
        edit.Commit();
        // Rises by 0.01 per call without wrapping, so the decay differs from the previous call's
        // even where a marker value repeats.
        project.SetStrokeParamValue(focusId, kStrokeLoopDecay, CParamValue::Real(0.5 + 0.01 * round));
    };
    // Change notifications are posted: they arrive with the pending events.
    auto deliver = [] {
        // Handling one event may post another, so the queue is worked through several times.
        // Passing true to Yield makes a nested call return quietly.
        for (int i = 0; i < 20; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
        }
    };
    bool oneNotification = true;
    auto ours = [&] {
        // The move's own notifications are delivered before the count is taken, otherwise they
        // would be added to the copy's.
        moveSource();
        deliver();
        const int before = view.m_syncs;
        // Only the menu call is timed; the delivery that follows stays outside the figure, as it
        // does for the peer.
        const double seconds = Bench::Time([&] { page->OnMenuLoopCopyAll(); });
        deliver();
        // One round with no notification, or with two, turns this false for good.
        oneNotification = oneNotification && view.m_syncs == before + 1;
        return seconds;
    };
    auto peer = [&] {
        moveSource();
        deliver();
        const double seconds = Bench::Time([&] { CopyLoopWithoutThePage(project); });
        deliver();
        return seconds;
    };
    const Bench::SPaired r = Bench::Alternate(ours, peer, kRounds);

    // The last round may have ended with the direct copy, so the page copies once more and the
    // strokes checked below were last copied by it.
    page->OnMenuLoopCopyAll();
    const TabSimple::SMarkers source(*project.GetStroke(focusId), 0, 0);
    const double offset = source.GetLoopStart() - source.GetStart();
    int copied = 0;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd(); ++stroke) {
            const TabSimple::SMarkers m(**stroke, 0, 0);
            // Adds 1 for each stroke that passes every test. The offset may be off by less than
            // 150 frames: against 21687, 21800 passes and 21837 does not. The decay is copied as
            // it is, so it must match exactly.
            copied += (*stroke)->GetId() != focusId && m.IsLoopOn() &&
                      std::abs(m.GetLoopStart() - m.GetStart() - offset) < 150.0 &&
                      (*stroke)->GetNumber(kStrokeLoopDecay) == project.GetStroke(focusId)->GetNumber(kStrokeLoopDecay);
        }
    Bench::Check(oneNotification, "one change notification per copy");
    Bench::Check(copied == strokes - 1, "every other stroke carries the copied loop (" + std::to_string(copied) + " of " +
                                           std::to_string(strokes - 1) + ")");
    const std::string what = "loop copy to " + std::to_string(strokes) + " strokes by the page";
    Bench::Line(what.c_str(), r, "the same marker commits without the page", 1.1, "ms", 1e3);
    page->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        // SetActiveTarget returns the previous target, which the caller then owns, hence the
        // delete. Messages now go to stderr.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        if (argc != 2) {
            std::fprintf(stderr, "usage: bench_simple_loop_copy TAKE.wav\n");
            return false;
        }
        wxInitAllImageHandlers();
        // Declared before useClock, so it outlives its registration as a service.
        Kivo::CManualClock clock;
        Kivo::TScopedService<Kivo::IClock> useClock(clock);
        Widgets::CTheme* theme = new Widgets::CTheme;
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1500, 950));
        frame->Show();
        BenchLoopCopy(frame, argv[1]);
        frame->Destroy();
        // Destroy only schedules a top-level window for deletion. With no main loop running, this
        // call carries the deletion out, before the theme is deleted.
        wxTheApp->ProcessIdle();
        delete theme;
        return false;
    }
};

// Supplies the code that creates CBenchApp but no main, so the main below has to call wxEntry
// itself.
wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // OnInit runs the benchmark and answers false: there is no main loop to enter.
    wxEntry(argc, argv);
    return 0;
}
