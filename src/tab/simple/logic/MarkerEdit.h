#pragma once
// One marker edit of one stroke: set markers on the snapshot, and when the edit goes out of
// scope (or Commit is called) the markers are made consistent and written in one change.
// GUI thread only.

#include <memory>
#include <optional>

#include "src/tab/simple/logic/MarkerCommit.h"
#include "src/tab/simple/logic/Markers.h"

namespace NAudio {
class CAData;
}
namespace Project {
class CProject;
class CStroke;
}  // namespace Project

namespace TabSimple {

class CMarkerEdit {
public:
    // rendering: the shared rendering of the stroke's media file (its rate and frame count).
    // noSnap: keep the loop length as dragged instead of whole pitch periods. undoSkip: the
    // change is not recorded as its own undo step (a drag records one step at its drop).
    // xfadePercent: the page's current loop cross-fade, written unless SetXFadePercent changes it.
    CMarkerEdit(Project::CProject& project, Project::CStroke& stroke, std::shared_ptr<NAudio::CAData> rendering,
                bool noSnap, bool undoSkip, int mode, int xfadePercent);
    // Commits, also when an exception leaves the scope.
    ~CMarkerEdit();
    CMarkerEdit(const CMarkerEdit&) = delete;
    CMarkerEdit& operator=(const CMarkerEdit&) = delete;

    SMarkers& Markers() { return m_markers; }
    void SetStart(double frame) { m_markers.SetStart(frame); }
    void SetLoopStart(double frame) { m_markers.SetLoopStart(frame); }
    void SetEnd(double frame) { m_markers.SetEnd(frame); }
    void SetLoopOn(bool on) { m_markers.SetLoopOn(on); }
    void SetXFadePercent(int percent) { m_markers.SetXFadePercent(percent); }

    // Writes once; later calls answer the same. Nothing is written without a valid focus,
    // without a usable rendering or when the markers cannot be made consistent.
    const std::optional<SMarkerWrite>& Commit();

private:
    double SnapLength(double length, double rate) const;
    void Write(const SMarkerWrite& write);

    Project::CProject& m_project;
    Project::CStroke& m_stroke;
    std::shared_ptr<NAudio::CAData> m_rendering;
    bool m_noSnap;
    bool m_undoSkip;
    SMarkers m_markers;
    bool m_committed = false;
    std::optional<SMarkerWrite> m_written;
};

}  // namespace TabSimple
