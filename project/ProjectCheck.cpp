// The structure check of an opened project: stroke marker order, two repairs, one warning.

#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/StrokeEdit.h"
#include "project/StrokeLoop.h"

namespace Project {

namespace {

// Reads a stroke's position markers into one snapshot, tests their order and repairs two kinds of
// disorder. CheckProject walks each zone's strokes, hands the snapshot that failed a test on to
// Repair, and shows a message box after the walk if its warning flag is set. RepairStrokeMarkers
// runs the same repairs on a single stroke without the tests or the message. A snapshot does not
// follow later edits, so it has to be taken anew once a stroke has changed.
struct SMarkers {
    double begin, start, start2, loopStart, loopEnd, stop, end;
    bool loopOn;

    explicit SMarkers(const CStroke& s)
        : begin(s.GetParam(kStrokeBegin).GetNumber()), start(s.GetParam(kStrokeStart).GetNumber()),
          start2(s.GetParam(kStrokeStartSecondary).GetNumber()), loopStart(s.GetParam(kStrokeLoopStart).GetNumber()),
          stop(s.GetParam(kStrokeStop).GetNumber()), end(s.GetParam(kStrokeEnd).GetNumber()),
          loopOn(s.GetParam(kStrokeLoopEnabled).GetNumber() != 0)
    {
        // Derived from the whole stroke, not read from one parameter, so it is filled in after the
        // plain markers.
        loopEnd = LoopEndOf(s);
    }
};

// Runs the tests in order; answers the number failed and leaves the last label.
int RunTests(const SMarkers& m, wxString& label)
{
    struct STest {
        bool failed;
        const char* label;
    };
    // A row is true when its rule is broken. The last two exclude each other through loopOn, so
    // one stroke can fail five rows at most.
    const STest tests[] = {
        {m.begin > m.start, "begin > start"},
        {m.loopEnd > m.stop, "loopStop > stop"},
        {m.start > m.start2 - 92, "start > start2"},
        {m.start2 > m.loopStart, "start2 > loopBegin"},
        {m.loopOn && m.loopEnd > m.end, "loopBegin + len > end"},
        {!m.loopOn && m.stop > m.end, "stop > end"},
    };
    int failed = 0;
    for (const STest& test : tests) {
        if (test.failed) {
            ++failed;
            label = test.label;
        }
    }
    return failed;
}

// The repairs, from the values read before any of them; true when one was made.
bool Repair(CProject& project, CStroke& stroke, const SMarkers& m)
{
    bool repaired = false;
    CStrokeEdit edit(project, stroke);
    // Comparing the answer with the stop that was read keeps an unchanged stroke from being
    // edited.
    const double stop = StopForLoop(m.stop, m.loopEnd, m.end);
    if (stop != m.stop) {
        edit.SetParam(kStrokeStop, CParamValue::Real(stop));
        repaired = true;
    }
    if (m.start > m.start2 - 92 || m.start2 > m.loopStart) {
        // Halfway between start and loop start: start 1000, secondary start 1050 and loop start
        // 3000 fail the test (1000 > 958) and give 2000.
        edit.SetParam(kStrokeStartSecondary, CParamValue::Real((m.loopStart + m.start) * 0.5));
        repaired = true;
    }
    return repaired;
}

}  // namespace

bool RepairStrokeMarkers(CProject& project, CStroke& stroke)
{
    // The snapshot is taken at the call, so the repair works from the stroke's present values.
    return Repair(project, stroke, SMarkers(stroke));
}

void CProjectManager::CheckProject(const SProgressRange& range)
{
    const int64_t total = m_project->GetStrokeCount();
    int64_t done = 0;
    int failedCount = 0;
    bool warning = false;
    wxString report;
    for (auto zone = m_project->GetZoneBegin(); zone != m_project->GetZoneEnd(); ++zone) {
        for (auto it = (*zone)->StrokeBegin(); it != (*zone)->StrokeEnd(); ++it) {
            const SMarkers markers(**it);
            const int failed = RunTests(markers, report);
            if (failed > 0) {
                failedCount += failed;
                report += wxString::Format(" - root key %d  [tot:%d]", (*zone)->GetParam(kZoneRootKey).AsInt(),
                                           failedCount);
                warning = !Repair(*m_project, **it, markers);
            }
            // Counts strokes that passed as well, so progress moves evenly through the project.
            range.Report(++done, total);
        }
    }
    if (warning) {
        Prompt().MessageBox(wxString::Format("Found Bad Sample Pointers in Project [%s]", report),
                            "Document structure warning", wxOK | wxICON_ERROR);
    }
}

}  // namespace Project
